// Opens the settings form on a fresh database of its own, with the fake tax
// authority on 127.0.0.1 and the test PKI's certificate in the store (with a
// second file the settings' password does not open), for the real-display
// scenario (configuracao.sh):
//
//   abre_configuracao ARQUIVO_POSICOES
//
// While the form is open, ARQUIVO_POSICOES holds one line per visible named
// control of every window (the answer window too): its object name and the
// screen point at its centre, so the script clicks real controls. The
// dialogs are Qt's own. The settings row starts without the state of the tax
// authority's services and with a service rate of four places. When the form
// closes, the saved company name, city (name, state and municipality code),
// services' state, service rate and the rota.ini keys of the REST server are
// printed (of its pair, generated before the form opens, whether it is the
// one generated and whether it was seen; never the password).
#include <QApplication>
#include <QWidget>

#include <filesystem>
#include <iostream>

#include "backoffice/config/cadConfiguracao.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/IniFile.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/TraducoesQt.h"
#include "pos/core/udm.h"
#include "pos/rest/uParDoApp.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/TempDatabase.h"
#include "tests/e2e/BancoRunner.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/e2e/PosicoesControles.h"

namespace {

namespace fs = std::filesystem;

std::string Consulta(TDbConnection& c, const std::string& sql) {
    TDbQuery q(c);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? "" : q.Fields(0).AsString();
}


} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 2) {
        std::cerr << "uso: abre_configuracao ARQUIVO_POSICOES\n";
        return 2;
    }
    CarregarTraducoesQt(app);
    TInstalacaoFiscalTeste instalacao("configuracao-e2e");
    const fs::path pasta = instalacao.Pasta();
    fs::copy_file(instalacao.Pki().ClientePfx, pasta / "store" / "empresa.pfx");
    // A branch's file under another password: listed as not opening.
    SaidaComando("openssl pkcs12 -export -in " + Aspas(instalacao.Pki().ClienteCert) + " -inkey " +
                 Aspas(instalacao.Pki().ClienteChave) + " -passout pass:Filial#2024 -out " +
                 Aspas((pasta / "store" / "filial.pfx").string()));
    TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    const auto semeia = [&](TDbConnection& c) {
        Executa(c, "insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0)");
        Executa(c,
                "insert into configuracao (codigo, empresa, fantasia, cnpj, endereco, numero, bairro, cidade, uf, "
                "codcidade, cep, servico, vcouvert, mensagem, ws_ambiente, wsssl, geral_serie, geral_idtoken, "
                "geral_token, cert_senha, cert_serie, arq_dirnfe, geral_dirschemas, smtphost, smtpsenha) values "
                "(1, 'BAR E RESTAURANTE BOA MESA LTDA', 'Boa Mesa', '11.222.333/0001-81', 'RUA AUGUSTA', '1500', "
                "'CONSOLAÇÃO', 'São Paulo', 'SP', '3550308', 1304001, 10.125, 5, 'VOLTE SEMPRE', 2, 5, 2, '1', "
                "'0123456789ABCDEF0123456789ABCDEF0123', '" + std::string(TPkiTeste::Senha) + "', '" +
                    instalacao.Pki().ClienteSerie + "', '" + (pasta / "nfe").string() + "', '" PDV_SOURCE_DIR
                "/resources/schemas/PL_010_V1.30', 'smtp.boamesa.com.br', 'Smtp#Segredo')");
    };
    PreparaBanco(banco, semeia, "; outro programa\r\n[OUTRO]\r\nChave=1\r\n");
    // The app's pair, as the REST server's first start generates it.
    TParDoApp::TOrigem origem{};
    const TParDoApp par = TParDoApp::Garante(banco.Folder() + "/rota.ini", origem);
    {
        TDM dm(banco.Folder() + "/");
        if (dm.ConexaoFalhou()) return 1;
        dm.NFCe.SSL().PastaCertificados = (pasta / "store").string();
        dm.NFCe.Configuracoes().Arquivos().SetIniServicos((pasta / "FiscNFeServicos.ini").string());
        TfcadConfiguracao form(dm, nullptr);
        const QString posicoes = QString::fromLocal8Bit(argv[1]);
        ExecutaMostrandoPosicoes(form, posicoes);
        std::cout << "empresa: " << Consulta(dm.Banco, "select empresa from configuracao") << std::endl;
        std::cout << "cidade: " << Consulta(dm.Banco, "select cidade || '|' || uf || '|' || codcidade from configuracao")
                  << std::endl;
        std::cout << "ws_uf: " << Consulta(dm.Banco, "select ws_uf from configuracao") << std::endl;
        std::cout << "servico: " << Consulta(dm.Banco, "select servico from configuracao") << std::endl;
    }
    const TIniFile rota(banco.Folder() + "/rota.ini");
    std::cout << "RDW.Porta: " << rota.ReadString("RDW", "Porta", "") << std::endl;
    std::cout << "OUTRO.Chave: " << rota.ReadString("OUTRO", "Chave", "") << std::endl;
    std::cout << "RDW.Usuario: " << (rota.ReadString("RDW", "Usuario", "") == par.Usuario ? "o gerado" : "outro")
              << std::endl;
    std::cout << "RDW.Senha: " << (rota.ReadString("RDW", "Senha", "") == par.Senha ? "a gerada" : "outra") << std::endl;
    std::cout << "par visto: " << (TParDoApp::Visto(banco.Folder() + "/rota.ini") ? "sim" : "não") << std::endl;
    return 0;
}
