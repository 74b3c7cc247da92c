// The program: one running copy per program folder.
#include <QApplication>

#include <memory>

#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/ArquivoAtomico.h"
#include "platform/os/ProgramFolder.h"
#include "platform/os/SingleInstance.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EsperaBanco.h"
#include "platform/ui/TerminationSignal.h"
#include "platform/ui/TraducoesQt.h"
#include "pos/vendas/uPesqProdutos.h"
#include "pos/principal/uPrincipal.h"
#include "app/uRegistro.h"
#include "pos/rest/uServerComandas.h"
#include "pos/core/uServidorRest.h"
#include "pos/core/udm.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/receb/uDMRest.h"
#include "pos/relatorios/udmrel.h"

int main(int argc, char** argv) {
    // Before any thread starts: SIGTERM ends the program whatever is on
    // screen, even the first dialog, whatever the database client installs.
    BlockTerminationSignals();
    UsaLocaleBrasileiro();
    QApplication app(argc, argv);
    ExitOnTerminationSignal();
    // Before the first database call, gone after the last: the windows
    // paint while a statement waits on the network.
    TEsperaBanco esperaBanco;
    // The title of the plain messages and of any window without its own.
    QApplication::setApplicationName("PDV Vantora");
    CarregarTraducoesQt(app);

    SingleInstance instancia(ProgramFolder() + "pdv.lock");
    if (!instancia.Acquire()) {
        Dialogs().MessageBox("Este programa já está aberto!", "Programa já aberto", DialogButtons::Ok,
                             DialogIcon::None);
        return 0;
    }

    // The writes of files (settings, fiscal documents) note their
    // temporaries beside the program; those a kill cut short are removed.
    arquivo::AnotarGravacoesEm(ProgramFolder() + ".gravacoes");
    arquivo::RemoverTemporarios();
    RegistrarStrToTpEventoNFe();

    std::unique_ptr<TDM> dm;
    try {
        dm = std::make_unique<TDM>();
    } catch (const std::exception& e) {
        // Settings that cannot be read or written: nothing can run without them.
        Dialogs().ShowTyped(MessageType::Error, e.what());
        return 1;
    }
    if (dm->ConexaoFalhou()) return 1;
    TDMRest fidelidade(dm->rota, dm->Banco, dm->transacao);
    dm->DMRest = &fidelidade;

    // Start-up order: report module, main window, REST server, product search.
    // Showing the main window starts the login.
    Tdmrel relatorios(*dm);
    TfPrincipal principal;
    RegistraVisoesEFormularios(principal);
    TServerComandas servidor(*dm);
    DefineServidorRest(&servidor);
    TfPesqProdutos pesquisaProdutos;
    principal.showMaximized();
    int resultado = app.exec();
    DefineServidorRest(nullptr);
    return resultado;
}
