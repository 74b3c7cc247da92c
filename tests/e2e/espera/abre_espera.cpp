// The messages of a save held by another connection, on the real display,
// for the real-display scenario (espera.sh), on a fresh database of its own:
//
//   abre_espera
//
// 1. Another connection is in the middle of an NFC-e number draw: this one's
//    draw shows, while it waits, who holds the numbering ("Aguarde"); the
//    line "solta" on standard input ends the other draw, and the number
//    drawn is printed ("sorteado: N").
// 2. Another connection holds the settings row: a save under the handler
//    guard is refused saying who holds it and what to do ("Erro").
// 3. The open register has paid orders without an NFC-e: the warning the
//    start and the closing give ("Aviso").
#include <QApplication>
#include <QTimer>

#include <iostream>
#include <string>
#include <thread>

#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/AvisoEspera.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/EsperaBanco.h"
#include "platform/ui/TraducoesQt.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/nfce/uPedidosSemNFCe.h"
#include "pos/nfce/uRotinasNFCe.h"
#include "tests/e2e/BancoRunner.h"
#include "tests/support/TempDatabase.h"

namespace {

void Semeia(TDbConnection& c) {
    for (const char* sql : {
             "insert into configuracao (codigo, empresa, geral_nfce, geral_lote, geral_serie, ws_ambiente) "
             "values (1, 'BAR E RESTAURANTE BOA MESA LTDA', 100, 20, 1, 2)",
             "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
             "values (5, current_date, '08:00:00', 1, 'A', 100)",
             "insert into formapagto (codigo, descricao, tipo, nfce) values (2, 'CARTÃO CRÉDITO', 0, 'S')",
             "insert into pedido (codigo, data, hora, cliente, apagar, caixa) values (1357, current_date, "
             "'14:02:00', 12, 39.60, 5)",
             "insert into pedido (codigo, data, hora, cliente, apagar, caixa) values (1361, current_date, "
             "'15:45:00', 4, 1250, 5)",
             "insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, 39.60, 5, 1357, 1)",
             "insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, 1250, 5, 1361, 1)",
         })
        Executa(c, sql);
}

// Another terminal's save of the settings row, in progress until `fim`.
class TOutroTerminal {
public:
    explicit TOutroTerminal(TempDatabase& banco) : conexao_(banco.Connect()), transacao_(*conexao_) {
        TDbQuery q(*conexao_, &transacao_);
        q.SetSQL("update configuracao set geral_nfce = geral_nfce + 1, geral_lote = geral_lote + 1");
        q.ExecSQL();
    }
    void Termina() {
        transacao_.Rollback();
        conexao_->Disconnect();
    }

private:
    std::unique_ptr<TDbConnection> conexao_;
    TDbTransaction transacao_;
};

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    CarregarTraducoesQt(app);
    TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    PreparaBanco(banco, Semeia);
    TDM dm(banco.Folder() + "/");
    if (dm.ConexaoFalhou()) return 1;
    dm.vMEI = "N";
    TEsperaBanco espera;
    QTimer::singleShot(0, [&] {
        {
            TOutroTerminal sorteio(banco);
            std::thread solta([&] {
                std::string linha;
                while (std::getline(std::cin, linha) && linha != "solta") {
                }
                sorteio.Termina();
            });
            TAvisoEspera aviso;
            TDbTransaction numeracao(dm.Banco);
            const TNumeroNFCe n = ProximaNFCe(numeracao, [&](const std::string& texto) { aviso.Mostra(texto); });
            solta.join();
            std::cout << "sorteado: " << n.Numero << std::endl;
        }
        {
            TOutroTerminal gravacao(banco);
            dm.transacao.LockTimeout = 1;
            ExecutaComGuarda([&] {
                TDbQuery q(dm.Banco, &dm.transacao);
                q.SetSQL("update configuracao set empresa = 'BAR BOA MESA'");
                q.ExecSQL();
            });
            gravacao.Termina();
        }
        // As the main window asks it at the start and at the closing.
        Dialogs().MessageBox(AvisoPedidosSemNFCe(PedidosSemNFCe(dm.transacao, 5)), "Pedidos sem NFC-e",
                             DialogButtons::YesNo, DialogIcon::Warning);
        app.quit();
    });
    return app.exec();
}
