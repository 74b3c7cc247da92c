// Opens one report screen, or the dashboard, on a fresh database of its own
// for the real-display scenario (relatorios.sh):
//
//   abre_relatorio CLASSE ARQUIVO_POSICOES
//
// The database holds today's sales, losses, cancellations, stock entries
// and an open register with its orders and open tabs, so each screen's
// default period lists something; a second, closed register has nothing (the
// empty dashboard, TfDashBoardVazio). While the window is open,
// ARQUIVO_POSICOES holds one line per visible named control (its object
// name and the screen point at its centre). The dialogs are Qt's own. The
// dashboard's refreshes by its timer are printed, "atualizado" each.
#include <QApplication>
#include <QDialog>
#include <QTimer>
#include <QVBoxLayout>
#include <QWidget>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <string>

#include "backoffice/dashboard/uDashBoard.h"
#include "backoffice/relatorios/uFiltraFichaProd.h"
#include "backoffice/relatorios/uconsCancelamentos.h"
#include "backoffice/relatorios/uconsComGarcon.h"
#include "backoffice/relatorios/uconsCompras.h"
#include "backoffice/relatorios/uconsMaisVendidos.h"
#include "backoffice/relatorios/uconsPerdas.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/TraducoesQt.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"
#include "tests/support/TempDatabase.h"
#include "tests/e2e/BancoRunner.h"
#include "tests/e2e/PosicoesControles.h"

namespace {

using TFabrica = std::function<std::unique_ptr<QWidget>(TDM&, Tdmrel&)>;

template <class Tela>
TFabrica Tela_() {
    return [](TDM& dm, Tdmrel& rel) { return std::make_unique<Tela>(dm, rel); };
}

// The dashboard of register `caixa` in a window of its own, as the main
// window's central panel holds it; Escape closes it.
TFabrica JanelaDashBoard(int caixa) {
    return [caixa](TDM& dm, Tdmrel&) -> std::unique_ptr<QWidget> {
        auto janela = std::make_unique<QDialog>();
        janela->setWindowTitle("DashBoard");
        auto* l = new QVBoxLayout(janela.get());
        l->setContentsMargins(0, 0, 0, 0);
        auto* d = new TfDashBoard(dm, [caixa] { return caixa; }, janela.get());
        l->addWidget(d);
        janela->resize(1340, 660);
        return janela;
    };
}

const std::map<std::string, TFabrica>& Telas() {
    static const std::map<std::string, TFabrica> t = {
        {"TfconsPerdas", Tela_<TfconsPerdas>()},
        {"TfconsCancelamentos", Tela_<TfconsCancelamentos>()},
        {"TfconsMaisVendidos", Tela_<TfconsMaisVendidos>()},
        {"TfconsComGarcon", Tela_<TfconsComGarcon>()},
        {"TfconsCompras", Tela_<TfconsCompras>()},
        {"TfFiltraFichaProd", [](TDM& dm, Tdmrel&) { return std::make_unique<TfFiltraFichaProd>(dm); }},
        {"TfDashBoard", JanelaDashBoard(1)},
        // A register with nothing sold and nothing open.
        {"TfDashBoardVazio", JanelaDashBoard(2)},
    };
    return t;
}

void Semeia(TDbConnection& c) {
    TDbTransaction t(c);
    TDbQuery q(c, &t);
    auto x = [&q](const std::string& sql) {
        q.SetSQL(sql);
        q.ExecSQL();
    };
    x("insert into configuracao (codigo, empresa, cnpj) values (1, 'Bar do Zé Ltda', '12.345.678/0001-90')");
    x("insert into grupos (codigo, nome) values (1, 'Bebidas')");
    x("insert into fornecedores (codigo, nome, cpfcnpg, contato, telefone) values (1, 'Atacado Sul', "
      "'11.222.333/0001-44', 'Rita', '(96)3222-1000')");
    const char* nomes[] = {"Cerveja Long Neck", "Chope 500 ml", "Porção de Fritas", "Picanha na Chapa",
                           "Refrigerante Lata", "Caipirinha", "Água Mineral", "Isca de Peixe"};
    for (int p = 1; p <= 8; ++p)
        x("insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, minimo, ideal, maximo) "
          "values (" + std::to_string(p) + ", '789000" + std::to_string(p) + "', '" + nomes[p - 1] + "', '" +
          std::string(nomes[p - 1]).substr(0, 15) + "', 1, 1, " + std::to_string(2 * p) + ", " +
          std::to_string(6 * p + 3) + ".90, 5, 10, 20)");
    const char* garcons[] = {"Ana", "Bruno", "Carla", "Diego"};
    for (int g = 1; g <= 4; ++g)
        x("insert into garcon (codigo, nome, comissao) values (" + std::to_string(g) + ", '" + garcons[g - 1] +
          "', 10)");
    x("insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0)");
    x("insert into formapagto (codigo, descricao, tipo) values (2, 'CARTÃO DE CRÉDITO', 0)");
    x("insert into formapagto (codigo, descricao, tipo) values (3, 'PIX', 0)");
    x("insert into clientes (codigo, nome, tipo) values (5, 'Mesa 5', 1)");
    x("insert into caixa (codigo, dataabertura, horaabertura, sit) values (1, current_date, '18:00:00', 'A')");
    x("insert into caixa (codigo, dataabertura, horaabertura, sit) values (2, current_date - 1, '18:00:00', 'F')");
    x("insert into entrada (codigo, data, produto, quant, punit, ptotal, nota, fornecedor) "
      "values (1, current_date - 2, 1, 48, 3.50, 168, 'NF 4512', 1)");
    for (int o = 1; o <= 40; ++o) {
        const int p1 = 1 + o % 8, p2 = 1 + (o * 3) % 8, g = 1 + o % 4;
        for (int p : {p1, p2})
            x("insert into itenspedido (codigo, data, hora, produto, punitario, quantidade, garcon, pedido) values "
              "(0, current_date, '20:00:00', " + std::to_string(p) + ", " + std::to_string(6 * p + 3) + ".90, " +
              std::to_string(1 + o % 3) + ", " + std::to_string(g) + ", " + std::to_string(o) + ")");
        x("insert into pedido select " + std::to_string(o) + ", current_date, '21:00:00', 5, sum(ptotal), 0, 0, "
          "sum(ptotal), sum(ptotal), 0, 1, 0, 0, 2 from itenspedido where pedido = " + std::to_string(o));
        x("insert into pagcaixa select " + std::to_string(1 + o % 3) + ", apagar, 1, codigo, 1 from pedido where "
          "codigo = " + std::to_string(o));
    }
    x("insert into perdas (codigo, data, hora, cliente, garcon, produto, punitario, quantidade, ptotal, caixa) "
      "values (1, current_date, '23:00:00', 5, 1, 1, 9.90, 2, 19.80, 1)");
    x("insert into pedidoscanc (codigo, data, hora, cliente, garcon, produto, quantidade, punitario, ptotal, mesa, "
      "datacanc, horacanc, responsavel, caixa) values (1, current_date, '20:00:00', 5, 2, 4, 1, 27.90, 27.90, 5, "
      "current_date, '20:05:00', 'gerente', 1)");
    for (int i = 0; i < 6; ++i)
        x("insert into pedidotemp (cliente, garcon, produto, quantidade, caixa) values (" + std::to_string(100 + i % 3) +
          ", " + std::to_string(1 + i % 4) + ", " + std::to_string(1 + i) + ", 2, 1)");
    x("update produtos set estoque = codigo * 2");
    t.Commit();
}


} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    if (argc != 3 || !Telas().count(argv[1])) {
        std::cerr << "uso: abre_relatorio CLASSE ARQUIVO_POSICOES\n";
        return 2;
    }
    CarregarTraducoesQt(app);
    TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    PreparaBanco(banco, Semeia);
    {
        TDM dm(banco.Folder() + "/");
        if (dm.ConexaoFalhou()) return 1;
        Tdmrel rel(dm);
        auto tela = Telas().at(argv[1])(dm, rel);
        // Each refresh of the dashboard by its timer is told ("atualizado"),
        // after the refresh's own slot has run.
        if (auto* relogio = tela->findChild<QTimer*>("Trelod"))
            QObject::connect(relogio, &QTimer::timeout, [] { std::cout << "atualizado" << std::endl; });
        const QString posicoes = QString::fromLocal8Bit(argv[2]);
        ExecutaMostrandoPosicoes(static_cast<QDialog&>(*tela), posicoes);
    }
    return 0;
}
