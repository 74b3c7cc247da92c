// Accounts payable on a real database with a fixed "today": the lists by due
// state and period, payments (amount, register booking, refusals), what the
// register closing reads, and the landscape list read back from its PDF.
#include <QCheckBox>
#include <QDateEdit>
#include <QFrame>

#include <filesystem>
#include <map>

#include "backoffice/financeiro/cadApagar.h"
#include "backoffice/financeiro/urelApagar.h"
#include "pos/comum/uGradeDados.h"
#include "platform/DateTime.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"
#include "tests/support/LeituraPdf.h"

namespace {

// 15/03/2025 is "today" for every test.
const TDateTime Hoje = EncodeDate(2025, 3, 15);

class Apagar : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        Esvazia("apagar");
        GravaTodos({"insert into apagar (codigo, vencimento, nomefor, referencia, valor) values "
                    "(1, '2025-03-10', 'LUZ SA', 'ENERGIA FEV', 100.00)",
                    "insert into apagar (codigo, vencimento, nomefor, referencia, valor) values "
                    "(2, '2025-03-15', 'AGUA SA', 'AGUA MAR', 250.40)",
                    "insert into apagar (codigo, vencimento, nomefor, referencia, valor) values "
                    "(3, '2025-03-16', 'ALUGUEL LTDA', 'ALUGUEL ABR', 1500.00)",
                    "insert into apagar (codigo, vencimento, nomefor, referencia, valor, datapag, pago, caixa) values "
                    "(4, '2025-03-01', 'GAS SA', 'GAS', 80.00, '2025-03-02', 80.00, 'N')"});
        TCaixaApagar caixa;
        caixa.vcaixaaberto = [this] { return caixaAberto_; };
        caixa.vncaixa = [] { return 7; };
        f_ = std::make_unique<TfcadApagar>(*dm_, caixa, nullptr);
        f_->Hoje = [] { return Hoje; };
        f_->FormShow();
    }
    void TearDown() override {
        f_.reset();
        CadastroTeste::TearDown();
    }
    std::vector<std::string> Codigos() {
        std::vector<std::string> r;
        TDbDataSet& q = dm_->qApagar;
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("CODIGO").AsString());
        std::sort(r.begin(), r.end());
        return r;
    }
    void Periodo(int diaIni, int diaFim) {
        f_->edataini->setDate(QDate(2025, 3, diaIni));
        f_->edatafim->setDate(QDate(2025, 3, diaFim));
    }
    void Vai(int codigo) { ASSERT_TRUE(dm_->qApagar.Locate("CODIGO", TDbValue(codigo))); }
    // Pays the current bill with the panel's values; Yes to the question.
    void Paga(const std::string& acrescimo, const std::string& desconto, bool noCaixa) {
        f_->btnPagarClick();
        Digita(f_->edtAcrescimo, acrescimo);
        Digita(f_->edtDesconto, desconto);
        f_->ckCaixa->setChecked(noCaixa);
        dialogos_->QueueAnswer(DialogResult::Yes);
        f_->btnConfirmarClick();
    }
    std::string caixaAberto_ = "S";
    std::unique_ptr<TfcadApagar> f_;
};

TEST_F(Apagar, ListasPorSituacaoEPeriodo) {
    // On show: unpaid, due today or earlier; not tomorrow's, not the paid one.
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"1", "2"}));
    EXPECT_EQ(Total(*f_), "Total de Registros Encontrados = 2");
    // The period starts at the oldest unpaid bill, so the overdue one is in it.
    EXPECT_EQ(f_->edataini->date(), QDate(2025, 3, 10));
    EXPECT_EQ(f_->edatafim->date(), QDate(2025, 3, 15));
    f_->btnVencidas->click();
    EXPECT_EQ(Codigos(), (std::vector<std::string>{"1"}));
    EXPECT_EQ(Total(*f_), "Total de Registros Encontrados = 1");

    const struct {
        QPushButton* botao;
        int ini, fim;
        std::vector<std::string> codigos;
        std::string filtro;
    } casos[] = {
        {f_->btnTodas, 1, 31, {"1", "2", "3", "4"}, "Todas : Período de 01/03/2025 até 31/03/2025"},
        // Overdue: unpaid inside the period and due before today; not today's, not later ones.
        {f_->btnVencidas, 1, 31, {"1"}, "Vencidas : Período de 01/03/2025 até 31/03/2025"},
        {f_->btnVencidas, 11, 20, {}, "Vencidas : Período de 11/03/2025 até 20/03/2025"},
        {f_->btnVencendoHoje, 1, 1, {"2"}, "Vencendo Hoje : 15/03/2025"},
        {f_->btnPagas, 1, 31, {"4"}, "Pagas : Período de 01/03/2025 até 31/03/2025"},
        {f_->btnPagas, 3, 31, {}, "Pagas : Período de 03/03/2025 até 31/03/2025"},
    };
    // Each list's columns fit what it shows: 1.500,00 appears only with "Todas".
    Periodo(1, 31);
    f_->btnTodas->click();
    int coluna = 0;
    while (coluna < f_->dbgrd1->model()->columnCount() &&
           f_->dbgrd1->model()->headerData(coluna, Qt::Horizontal).toString() != "Valor")
        ++coluna;
    ASSERT_LT(coluna, f_->dbgrd1->model()->columnCount());
    EXPECT_GE(f_->dbgrd1->columnWidth(coluna), f_->dbgrd1->fontMetrics().horizontalAdvance("1.500,00"));
    for (const auto& c : casos) {
        Periodo(c.ini, c.fim);
        c.botao->click();
        EXPECT_EQ(Codigos(), c.codigos) << c.filtro;
        EXPECT_EQ(Total(*f_), "Total de Registros Encontrados = " + std::to_string(c.codigos.size())) << c.filtro;
        EXPECT_EQ(f_->Relatorio().lblFiltro, c.filtro);
    }
}

TEST_F(Apagar, CoresDaLista) {
    f_->btnTodas->click();
    Periodo(1, 31);
    f_->btnTodas->click();
    auto& modelo = f_->dbgrd1->Modelo();
    std::map<std::string, QColor> cores, textos;
    for (int r = 0; r < modelo.rowCount(); ++r) {
        const int registro = modelo.Registro(r);
        cores[dm_->qApagar.RowAt(registro)[0].AsString()] = modelo.CorDaLinha(registro);
        textos[dm_->qApagar.RowAt(registro)[0].AsString()] =
            modelo.data(modelo.index(r, 0), Qt::ForegroundRole).value<QColor>();
    }
    EXPECT_EQ(cores["1"], QColor(230, 60, 60));   // overdue
    EXPECT_EQ(cores["2"], QColor(Qt::yellow));    // due today
    EXPECT_FALSE(cores["3"].isValid());           // due later
    EXPECT_EQ(cores["4"], QColor(0, 160, 0));     // paid
    // Readable text on each: white on red and green, black on yellow.
    EXPECT_EQ(textos["1"], QColor(Qt::white));
    EXPECT_EQ(textos["2"], QColor(Qt::black));
    EXPECT_FALSE(textos["3"].isValid());
    EXPECT_EQ(textos["4"], QColor(Qt::white));
    // A selected row of a list without the focus: black on white.
    EXPECT_EQ(f_->dbgrd1->palette().color(QPalette::Inactive, QPalette::Highlight), QColor(Qt::white));
    EXPECT_EQ(f_->dbgrd1->palette().color(QPalette::Inactive, QPalette::HighlightedText), QColor(Qt::black));
}

TEST_F(Apagar, PagamentoComAcrescimoEDescontoNoCaixa) {
    Vai(1);
    f_->btnPagarClick();
    EXPECT_TRUE(f_->pnlPagamento->isVisibleTo(f_.get()));
    EXPECT_EQ(f_->edtApagar->text().toStdString(), "100,00");
    EXPECT_EQ(f_->edtDatapag->date(), QDate(2025, 3, 15));
    Digita(f_->edtAcrescimo, "2,50");
    Digita(f_->edtDesconto, "10");
    EXPECT_EQ(f_->edtApagar->text().toStdString(), "92,50");
    // No to the question: nothing changes and the panel stays.
    dialogos_->QueueAnswer(DialogResult::No);
    f_->btnConfirmarClick();
    EXPECT_EQ(UltimoDialogo(), "Confirma o pagamento da conta?");
    EXPECT_EQ(Committed("select datapag from apagar where codigo = 1"), "");
    dialogos_->QueueAnswer(DialogResult::Yes);
    f_->btnConfirmarClick();
    EXPECT_FALSE(f_->pnlPagamento->isVisibleTo(f_.get()));
    EXPECT_EQ(Linhas("select datapag, acrescimo, desconto, pago, caixa, codcaixa from apagar where codigo = 1"),
              std::vector<std::string>{"2025-03-15|2.50|10.00|92.50|S|7"});

    // Paid already.
    f_->btnPagarClick();
    EXPECT_EQ(UltimoDialogo(), "Conta já paga!");
}

TEST_F(Apagar, ValoresDoPagamentoAnteriorECaixaNaoMarcado) {
    Vai(1);
    Paga("5", "1", true);
    // The next payment opens with the surcharge and discount as they stand.
    Vai(2);
    f_->btnPagarClick();
    EXPECT_EQ(f_->edtApagar->text().toStdString(), "254,40");
    f_->btnCancelarPagClick();
    EXPECT_FALSE(f_->pnlPagamento->isVisibleTo(f_.get()));
    Paga("0", "0", false);
    EXPECT_EQ(Linhas("select pago, caixa, codcaixa from apagar where codigo = 2"),
              std::vector<std::string>{"250.40|N|7"});
    // What the register closing subtracts: booked payments of register 7 only.
    EXPECT_EQ(Committed("select sum(a.pago) from apagar a where a.codcaixa = 7 and a.caixa = 'S'"), "104.00");
}

// Whether a payment was taken from the register is shown as the user reads
// it: a tick on the record's page (never changed there, not even while the
// bill is edited: the payment sets it), "Sim"/"Não" in the list.
TEST_F(Apagar, LancarNoCaixaMostradoComoMarca) {
    Vai(1);
    Paga("0", "0", true);
    Periodo(1, 16);
    f_->btnTodasClick();
    Vai(1);
    EXPECT_TRUE(f_->dbchkCAIXA->isChecked());
    EXPECT_FALSE(f_->dbchkCAIXA->isEnabled());
    f_->acoes(2);
    EXPECT_FALSE(f_->dbchkCAIXA->isEnabled());
    f_->acoes(3);
    Vai(4);
    EXPECT_FALSE(f_->dbchkCAIXA->isChecked());

    const TModeloDados& m = f_->dbgrd1->Modelo();
    int codigo = -1, caixa = -1;
    for (size_t c = 0; c < m.Colunas().size(); ++c) {
        if (m.Colunas()[c].campo == "CODIGO") codigo = static_cast<int>(c);
        if (m.Colunas()[c].campo == "CAIXA") caixa = static_cast<int>(c);
    }
    ASSERT_GE(caixa, 0);
    EXPECT_EQ(m.headerData(caixa, Qt::Horizontal).toString().toStdString(), "Lançar no Caixa");
    std::map<int, std::string> lancada;
    for (int l = 0; l < m.rowCount(); ++l) lancada[std::stoi(m.Texto(l, codigo))] = m.Texto(l, caixa);
    EXPECT_EQ(lancada[1], "Sim");
    EXPECT_EQ(lancada[4], "Não");
}

TEST_F(Apagar, PagamentosRecusados) {
    Vai(1);
    caixaAberto_ = "N";
    Paga("0", "0", true);
    EXPECT_EQ(UltimoDialogo(), "Não existe Caixa aberto!");
    EXPECT_TRUE(f_->pnlPagamento->isVisibleTo(f_.get()));
    // A discount larger than the bill would make a negative payment.
    f_->ckCaixa->setChecked(false);
    Digita(f_->edtDesconto, "150");
    dialogos_->QueueAnswer(DialogResult::Yes);
    f_->btnConfirmarClick();
    EXPECT_NE(UltimoDialogo().find("desconto não pode ser maior"), std::string::npos) << UltimoDialogo();
    EXPECT_EQ(Committed("select count(*) from apagar where datapag is not null"), "1");
}

// The panel belongs to the bill it was opened for: the rest of the screen is
// locked while it is open, and the bill is read again on "Confirmar".
TEST_F(Apagar, PainelDePagamentoPresoAUmaConta) {
    Vai(1);
    f_->btnPagarClick();
    for (QWidget* w : {static_cast<QWidget*>(f_->advglwbtnbincluir), static_cast<QWidget*>(f_->btnnext),
                       static_cast<QWidget*>(f_->dbgrd1), static_cast<QWidget*>(f_->btnPagar)})
        EXPECT_FALSE(w->isEnabled()) << w->objectName().toStdString();
    // "Incluir" reached anyway (its shortcut) starts nothing while the panel is open.
    f_->acoes(1);
    EXPECT_EQ(dm_->qApagar.State(), TDataSetState::Browse);
    EXPECT_EQ(dm_->qApagar.FieldByName("CODIGO").AsInteger(), 1);

    // Another terminal pays the bill meanwhile: it is not paid a second time.
    Grava("update apagar set datapag = '2025-03-14', pago = 100, caixa = 'S', codcaixa = 3 where codigo = 1");
    dialogos_->QueueAnswer(DialogResult::Yes);
    f_->btnConfirmarClick();
    EXPECT_EQ(UltimoDialogo(), "Conta já paga!");
    EXPECT_EQ(Linhas("select datapag, pago, codcaixa from apagar where codigo = 1"),
              std::vector<std::string>{"2025-03-14|100.00|3"});
    EXPECT_FALSE(f_->pnlPagamento->isVisibleTo(f_.get()));
    EXPECT_TRUE(f_->advglwbtnbincluir->isEnabled());

    // A new bill, then the panel's Confirmar: nothing is paid without "Gravar".
    f_->acoes(1);
    Digita(f_->dbedtNOMEFOR, "nova");
    f_->btnConfirmarClick();
    f_->acoes(3);
    EXPECT_EQ(Committed("select count(*) from apagar where nomefor = 'NOVA'"), "0");
}

// Amounts out of range are refused with a message, by the form and by the database.
TEST_F(Apagar, ValoresForaDaFaixaRecusados) {
    const struct {
        const char* valor;
        const char* mensagem;
    } casos[] = {
        {"-100,00", "O campo \"Valor\" deve ser maior que 0,00 e até 999.999.999,99."},
        {"0", "O campo \"Valor\" deve ser maior que 0,00 e até 999.999.999,99."},
        {"1.000.000.000,00", "O campo \"Valor\" deve ser maior que 0,00 e até 999.999.999,99."},
        {"10,505", "\"10,505\" não é um valor válido para o campo \"Valor\": informe um número com no máximo 2 casas decimais."},
    };
    for (const auto& c : casos) {
        f_->acoes(1);
        Digita(f_->dbedtNOMEFOR, "conta");
        f_->dbedtVENCIMENTO->setCursorPosition(0);
        Digita(f_->dbedtVENCIMENTO, "20032025");
        Digita(f_->dbedtVALOR, c.valor);
        f_->acoes(4);
        EXPECT_NE(UltimoDialogo().find(c.mensagem), std::string::npos) << c.valor << ": " << UltimoDialogo();
        f_->acoes(3);
    }
    EXPECT_EQ(Committed("select count(*) from apagar where nomefor = 'CONTA'"), "0");
    // The surcharge of the panel: a decimal comma, never a hundred times more.
    Vai(1);
    f_->btnPagarClick();
    Digita(f_->edtAcrescimo, "10,50");
    EXPECT_EQ(f_->edtApagar->text().toStdString(), "110,50");
    Digita(f_->edtAcrescimo, "-5");
    EXPECT_EQ(f_->edtApagar->text().toStdString(), "");
    f_->btnConfirmar->click();
    EXPECT_EQ(UltimoDialogo(), "Acréscimo: informe um valor de 0,00 a 999.999.999,99.");
    EXPECT_EQ(Committed("select count(*) from apagar where datapag is not null"), "1");
    EXPECT_THROW(Grava("update apagar set valor = -1 where codigo = 2"), std::exception);
}

TEST_F(Apagar, IncluirGravarEExcluir) {
    f_->acoes(1);
    EXPECT_FALSE(f_->btnPagar->isEnabled());
    Digita(f_->dbedtNOMEFOR, "internet rapida");
    Digita(f_->dbedtVALOR, "199,90");
    f_->dbedtVENCIMENTO->setCursorPosition(0);
    Digita(f_->dbedtVENCIMENTO, "20032025");
    Digita(f_->dbedtREFERENCIA, "plano mensal");
    f_->acoes(4);
    ASSERT_TRUE(f_->btnPagar->isEnabled()) << UltimoDialogo();
    EXPECT_EQ(Linhas("select codigo, vencimento, nomefor, valor, acrescimo, desconto, pago, caixa from apagar "
                     "where codigo = 5"),
              std::vector<std::string>{"5|2025-03-20|INTERNET RAPIDA|199.90|0.00|0.00|0.00|N"});
    dialogos_->QueueAnswer(DialogResult::Yes);
    f_->acoes(5);
    EXPECT_EQ(UltimoDialogo(), "Confirma a exclusão da conta?");
    EXPECT_EQ(Committed("select count(*) from apagar where codigo = 5"), "0");
}

TEST_F(Apagar, RelatorioEmPaisagemComTotais) {
    Periodo(1, 31);
    f_->btnTodas->click();
    TrelApagar& r = f_->Relatorio();
    r.Agora = [] { return EncodeDateTime(2025, 3, 15, 9, 30, 0); };
    const std::string pdf = pasta_ + "apagar.pdf";
    r.rel.SalvarPDF(pdf);
    const auto [largura, altura] = TamanhoPdf(pdf);
    EXPECT_GT(largura, altura);
    const std::string texto = TextoPdf(pdf);
    for (const char* esperado :
         {"RELATÓRIO DE CONTAS A PAGAR", "Todas : Período de 01/03/2025 até 31/03/2025", "Emitido: 15/03/2025 09:30:00",
          "Vencimento", "Fornecedor", "Referência", "Acréscimo", "Data Pagto", "ALUGUEL LTDA", "ENERGIA FEV",
          "1.930,40", "80,00", "Listados 4 Registros", "02/03/2025"})
        EXPECT_NE(texto.find(esperado), std::string::npos) << esperado << "\n" << texto;
}

} // namespace
