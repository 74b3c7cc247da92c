// Goods receipt on a real database: lines gathered and saved together (any
// number of them) with the stock moved by the database, deletion moving it
// back, the edit page, searches, the product picker and the errors.
#include <QComboBox>
#include <QLineEdit>
#include <QDateEdit>
#include <QLabel>
#include <QTabWidget>
#include <QTest>

#include "backoffice/estoque/cadEntrada.h"
#include "backoffice/estoque/cons_produtos_entrada.h"
#include "pos/comum/uGradeDados.h"
#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

class Entrada : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        Esvazia("entrada");
        GravaTodos({"delete from produtos", "delete from fornecedores",
                    "insert into fornecedores (codigo, nome) values (1, 'ATACADO BOM PRECO')",
                    "insert into fornecedores (codigo, nome) values (2, 'DISTRIBUIDORA D''OESTE')",
                    "insert into produtos (codigo, nome, custo, estoque, barras) values (10, 'CERVEJA LATA', 3.50, 0, '7891000100103')",
                    "insert into produtos (codigo, nome, custo, estoque, barras) values (20, 'REFRIGERANTE 2L', 10.00, 5, '7894900011517')",
                    "insert into produtos (codigo, nome, custo, estoque, barras) values (30, 'AGUA MINERAL', 1.20, 0, '7896000000030')"});
        f_ = std::make_unique<TfcadEntrada>(*dm_, nullptr);
        f_->FormShow();
    }
    void TearDown() override {
        f_.reset();
        CadastroTeste::TearDown();
    }
    // Types the product (Enter looks it up) and processes one line with the
    // quantity and cost typed as a person types them ("1,5").
    void Linha(const std::string& produto, const std::string& quant, const std::string& custo) {
        Digita(f_->edtprod, produto);
        Tecla(f_->edtprod, Qt::Key_Return);
        Digita(f_->edtquant, quant);
        Digita(f_->edtcusto, custo);
        f_->btnincprod->click();
    }
    static std::string Estoque(int produto) {
        return Consulta("select estoque from produtos where codigo = " + std::to_string(produto));
    }
    std::unique_ptr<TfcadEntrada> f_;
};

TEST_F(Entrada, TrezentasLinhasGravadasJuntasMovemOEstoque) {
    f_->acoes(1);
    f_->edtnota->setText("NF 123");
    const char* produtos[] = {"10", "20", "30"};
    for (int i = 0; i < 300; ++i) {
        dialogos_->QueueAnswer(DialogResult::Yes);  // a cost that differs from the registration
        Linha(produtos[i % 3], "1,5", "2,25");
    }
    ASSERT_EQ(f_->tbitens.RecordCount(), 300);
    f_->acoes(4);
    EXPECT_EQ(Committed("select count(*) from entrada"), "300");
    EXPECT_EQ(Committed("select sum(ptotal) from entrada"), "1014.00");  // 300 x 3.38 (1.5 x 2.25 rounded)
    EXPECT_EQ(Estoque(10), "150.000");
    EXPECT_EQ(Estoque(20), "155.000");
    EXPECT_EQ(Estoque(30), "150.000");
    EXPECT_EQ(f_->tbitens.RecordCount(), 0);
    EXPECT_EQ(f_->pgPaginas->currentWidget(), f_->pgConsulta);
    EXPECT_FALSE(f_->GravarVisivel());
    EXPECT_EQ(Committed("select distinct nota || '|' || fornecedor from entrada"), "NF 123|1");
    // The cost confirmed for each product is now its registered cost.
    EXPECT_EQ(Committed("select count(*) from produtos where custo = 2.25"), "3");
}

TEST_F(Entrada, ExcluirDevolveOEstoque) {
    f_->acoes(1);
    Linha("10", "24", "3,50");
    Linha("10", "6", "3,50");  // the same product twice: two lines, two entries
    f_->acoes(4);
    EXPECT_EQ(Committed("select count(*) from entrada"), "2");
    EXPECT_EQ(Estoque(10), "30.000");
    Pesquisa(*f_, 3, "bom preco");
    EXPECT_EQ(Total(*f_), "Total de Registros Encontrados = 2");
    dialogos_->QueueAnswer(DialogResult::No);
    f_->acoes(5);
    EXPECT_EQ(Committed("select count(*) from entrada"), "2");
    dialogos_->QueueAnswer(DialogResult::Yes);
    f_->acoes(5);
    EXPECT_EQ(UltimoDialogo(), "Confirma a exclusão da Entrada?");
    EXPECT_EQ(Committed("select count(*) from entrada"), "1");
    EXPECT_EQ(Estoque(10), Committed("select quant from entrada"));
}

TEST_F(Entrada, CustoIgualNaoPerguntaEOConfirmadoAjustaOCadastro) {
    f_->acoes(1);
    Linha("20", "1", "10,00");  // as registered
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(f_->tbitens.RecordCount(), 1);
    EXPECT_EQ(f_->lblTotalNota->text(), "Total da Nota: 10,00");
    dialogos_->QueueAnswer(DialogResult::No);
    Linha("20", "1", "10,01");
    EXPECT_EQ(UltimoDialogo(), "O valor do custo difere do cadastro! Confirma ajustar cadastro?");
    EXPECT_EQ(f_->tbitens.RecordCount(), 1);
    // The grid's menu: one line, then all; the invoice total follows.
    Linha("20", "2", "10,00");
    Linha("20", "3", "10,00");
    EXPECT_EQ(f_->lblTotalNota->text(), "Total da Nota: 60,00");
    f_->ExcluiItem();
    EXPECT_EQ(f_->tbitens.RecordCount(), 2);
    EXPECT_EQ(f_->lblTotalNota->text(), "Total da Nota: 30,00");
    f_->ExcluiTodos();
    EXPECT_EQ(f_->tbitens.RecordCount(), 0);
    EXPECT_EQ(f_->lblTotalNota->text(), "Total da Nota: 0,00");

    // Yes: the line goes in, and saving it makes 12,40 the product's cost;
    // a line of another product at its own cost leaves that one as it was.
    dialogos_->QueueAnswer(DialogResult::Yes);
    Linha("20", "4", "12,40");
    Linha("10", "1", "3,50");
    EXPECT_EQ(Committed("select custo from produtos where codigo = 20"), "10.00") << "not before the save";
    f_->acoes(4);
    EXPECT_EQ(Linhas("select codigo, custo from produtos where codigo in (10, 20) order by codigo"),
              (std::vector<std::string>{"10|3.50", "20|12.40"}));
    EXPECT_EQ(Committed("select sum(ptotal) from entrada"), "53.10");
}

// Quantities and costs are read by the one pt-BR reader: what is no number,
// has more places than the field keeps, or is out of range never becomes a line.
TEST_F(Entrada, QuantidadeECustoRecusados) {
    f_->acoes(1);
    const struct {
        const char* quant;
        const char* custo;
        const char* mensagem;
    } casos[] = {
        {"0.500", "3,50", "Quantidade: '0.500' não é um número válido."},
        {"1,2345", "3,50", "Quantidade: '1,2345' tem mais de 3 casas decimais."},
        {"0", "3,50", "Quantidade: informe um valor de 0,001 a 9.999.999,999."},
        {"-2", "3,50", "Quantidade: informe um valor de 0,001 a 9.999.999,999."},
        {"1", "3,505", "Custo Unitário: '3,505' tem mais de 2 casas decimais."},
        {"1", "-3,50", "Custo Unitário: informe um valor de 0,00 a 999.999,99."},
        {"1", "8.00", "Custo Unitário: '8.00' não é um número válido."},
        {"1", "1.000.000,00", "Custo Unitário: informe um valor de 0,00 a 999.999,99."},
    };
    for (const auto& c : casos) {
        Linha("10", c.quant, c.custo);
        EXPECT_EQ(UltimoDialogo(), c.mensagem) << c.quant << " " << c.custo;
        EXPECT_EQ(f_->tbitens.RecordCount(), 0) << c.quant << " " << c.custo;
        EXPECT_EQ(f_->edtTotal->text(), "") << "no total of a value that is refused";
    }
    // The decimal comma, whatever the machine's locale: 8,00 is eight.
    Digita(f_->edtcusto, "8,00");
    Digita(f_->edtquant, "2");
    EXPECT_EQ(f_->edtTotal->text(), "16,00");
}

// Tab out of the code field looks the product up as Enter does; a code that
// finds nothing leaves no product behind.
TEST_F(Entrada, CodigoSemEnterTambemProcuraOProduto) {
    f_->acoes(1);
    Digita(f_->edtprod, "30");
    emit f_->edtprod->editingFinished();
    EXPECT_EQ(f_->lblProduto->text(), "AGUA MINERAL");
    EXPECT_EQ(f_->edtcusto->text(), "1,20");
    Digita(f_->edtquant, "12");
    f_->btnincprod->click();
    ASSERT_EQ(f_->tbitens.RecordCount(), 1) << UltimoDialogo();
    EXPECT_EQ(f_->tbitens.FieldByName("codprod").AsInteger(), 30);

    f_->EscolheProduto = [](const std::string&) { return std::optional<int>(); };
    Digita(f_->edtprod, "777");
    emit f_->edtprod->editingFinished();
    f_->btnincprod->click();
    EXPECT_EQ(UltimoDialogo(), "Informe o produto.");
    EXPECT_EQ(f_->tbitens.RecordCount(), 1);
}

TEST_F(Entrada, GrandesNumerosAspasEBarras) {
    f_->acoes(1);
    f_->cbxFornecedores->setCurrentText("DISTRIBUIDORA D'OESTE");
    f_->edtnota->setText("NF D'AGUA 1");
    dialogos_->QueueAnswer(DialogResult::Yes);
    Linha("7896000000030", "1.234,5", "1.500,75");  // by bar code
    EXPECT_EQ(f_->edtTotal->text().toStdString(), "1.852.675,88");
    f_->acoes(4);
    EXPECT_EQ(Linhas("select produto, quant, punit, ptotal, nota, fornecedor from entrada"),
              std::vector<std::string>{"30|1234.500|1500.75|1852675.88|NF D'AGUA 1|2"});
    EXPECT_EQ(Estoque(30), "1234.500");
}

TEST_F(Entrada, AlteracaoMantemOuTrocaOProduto) {
    f_->acoes(1);
    Linha("10", "10", "3,50");
    f_->acoes(4);
    Pesquisa(*f_, 0, Committed("select codigo from entrada"));
    ASSERT_EQ(Total(*f_), "Total de Registros Encontrados = 1");

    // Nothing of the product touched: it stays; a new quantity and invoice.
    f_->acoes(2);
    EXPECT_EQ(f_->pgPaginas->currentWidget(), f_->pgAlteracao);
    EXPECT_EQ(f_->lblProdutoAlt->text(), "CERVEJA LATA");
    EXPECT_EQ(f_->edtquantAlt->text(), "10,000");
    Digita(f_->edtquantAlt, "1.200");
    f_->edtNotaAlt->setText("NF O'BRIEN");
    dialogos_->QueueAnswer(DialogResult::Yes);
    f_->acoes(4);
    EXPECT_EQ(UltimoDialogo(), "Atualização realizada com sucesso!");
    EXPECT_EQ(Linhas("select produto, quant, ptotal, nota from entrada"),
              std::vector<std::string>{"10|1200.000|4200.00|NF O'BRIEN"});
    EXPECT_EQ(Estoque(10), "1200.000");

    // Another product looked up on the edit page: the entry and both stocks move.
    f_->acoes(2);
    f_->edtcodprodalt->setText("30");
    f_->ProcuraProduto();
    Digita(f_->edtquantAlt, "1.200");
    Digita(f_->edtcustoAlt, "3,50");
    dialogos_->QueueAnswer(DialogResult::Yes);
    f_->acoes(4);
    EXPECT_EQ(Committed("select produto from entrada"), "30");
    EXPECT_EQ(Estoque(10), "0.000");
    EXPECT_EQ(Estoque(30), "1200.000");
}

TEST_F(Entrada, PesquisasEPrimeiraLista) {
    f_->acoes(1);
    f_->edtnota->setText("A-1");
    Linha("10", "1", "3,50");
    f_->edtnota->setText("B-2");
    Linha("30", "1", "1,20");
    f_->acoes(4);
    TfcadEntrada outra(*dm_, nullptr);
    outra.FormShow();
    EXPECT_EQ(Total(outra), "Total de Registros Encontrados = 1");  // the highest code
    EXPECT_EQ(outra.Opcao(), 1);
    EXPECT_EQ(outra.lblDica->text().toStdString().rfind("A data deve ser informada neste formato: ", 0), 0u);
    const struct {
        int opcao;
        std::string texto;
        int achados;
    } casos[] = {{0, "abc", 0}, {1, FormatBR::Data(Date()), 2}, {1, "01/01/2001", 0},
                 {2, "b-", 1},  {2, "'", 0},                     {3, "atacado", 2},     {3, "x' or '1'='1", 0}};
    for (const auto& c : casos) {
        Pesquisa(outra, c.opcao, c.texto);
        EXPECT_EQ(Total(outra), "Total de Registros Encontrados = " + std::to_string(c.achados))
            << c.opcao << " " << c.texto;
    }
}

// Each list the search shows is measured again: after a first list of a
// long supplier and small totals, a list of large totals shows every
// number and date whole (no "120…"), and the supplier's column is back to
// what its new rows need.
TEST_F(Entrada, CadaListaMedeSuasColunas) {
    GravaTodos({"insert into fornecedores (codigo, nome) values (3, 'COMERCIAL DE BEBIDAS E ALIMENTOS DO VALE DO PARAIBA LTDA')",
                "insert into entrada (data, produto, quant, punit, nota, fornecedor) values (current_date, 30, 1, 1.2, 'P-1', 3)",
                "insert into entrada (data, produto, quant, punit, nota, fornecedor) values "
                "(current_date, 20, 1234.5, 987.65, 'G-1', 1)",
                "update entrada set ptotal = quant * punit"});
    TGradeDados& grade = *f_->dbgrd1;
    const auto cortadas = [&grade] {
        std::string cortes;
        const TModeloDados& m = grade.Modelo();
        for (int c = 0; c < m.columnCount(); ++c)
            for (int l = 0; l < m.rowCount(); ++l)
                if (grade.columnWidth(c) < grade.sizeHintForIndex(m.index(l, c)).width())
                    cortes += m.Colunas()[static_cast<size_t>(c)].campo + " \"" + m.Texto(l, c) + "\" ";
        return cortes;
    };
    const auto coluna = [&grade](const std::string& campo) {
        const auto& colunas = grade.Modelo().Colunas();
        for (size_t c = 0; c < colunas.size(); ++c)
            if (colunas[c].campo == campo) return static_cast<int>(c);
        return -1;
    };
    const int fornecedor = coluna("FORNECEDOR");
    ASSERT_GE(fornecedor, 0);
    Pesquisa(*f_, 2, "P-1");
    ASSERT_EQ(Total(*f_), "Total de Registros Encontrados = 1");
    EXPECT_EQ(cortadas(), "");
    const int largo = grade.columnWidth(fornecedor);
    Pesquisa(*f_, 2, "G-1");
    ASSERT_EQ(Total(*f_), "Total de Registros Encontrados = 1");
    EXPECT_EQ(grade.Modelo().Texto(0, coluna("PTOTAL")), "1.219.253,93");
    EXPECT_EQ(cortadas(), "");
    EXPECT_LT(grade.columnWidth(fornecedor), largo);
}

// A date that is no date is refused with the reason; the list stays as it was.
TEST_F(Entrada, DataInvalidaRecusada) {
    f_->acoes(1);
    f_->edtnota->setText("A-1");
    Linha("10", "1", "3,50");
    f_->acoes(4);
    Pesquisa(*f_, 3, "atacado");
    ASSERT_EQ(Total(*f_), "Total de Registros Encontrados = 1");
    const std::string formato = " A data deve ser informada neste formato: " + FormatBR::Data(Date());
    for (const std::string texto : {"32/13/2026", "ontem", "31/02/2026", "15/12", ""}) {
        dialogos_->ClearShown();
        Pesquisa(*f_, 1, texto);
        EXPECT_EQ(UltimoDialogo(), (texto.empty() ? std::string("Informe a data da entrada.")
                                                  : "'" + texto + "' não é uma data válida.") + formato);
        EXPECT_EQ(Total(*f_), "Total de Registros Encontrados = 1") << texto;
        EXPECT_EQ(dm_->qentradas.FieldByName("NOTA").AsString(), "A-1") << texto;
    }
}

// A save shows the entries saved in the list, the first of them selected,
// whatever the list showed before, and says so; the stock moved once.
TEST_F(Entrada, NovaEntradaAparecePresaENaLista) {
    Grava("update produtos set estoque = 46 where codigo = 20");
    Pesquisa(*f_, 3, "d'oeste");  // a search the new entries are no part of
    ASSERT_EQ(Total(*f_), "Total de Registros Encontrados = 0");
    f_->acoes(1);
    f_->edtnota->setText("NF 77");
    Linha("20", "12", "10,00");
    EXPECT_EQ(Gravar(*f_), "Entrada nº 1 gravada (total de R$ 120,00). O estoque foi atualizado.");
    EXPECT_EQ(Estoque(20), "58.000");
    EXPECT_EQ(f_->pgPaginas->currentWidget(), f_->pgConsulta);
    EXPECT_EQ(Total(*f_), "Total de Registros Encontrados = 1");
    EXPECT_EQ(dm_->qentradas.FieldByName("CODIGO").AsInteger(), 1);
    EXPECT_EQ(f_->dbgrd1->currentIndex().row(), 0);
    EXPECT_EQ(f_->dbgrd1->Modelo().Texto(0, 0), "1");

    // Two lines; the list of today's entries holds them: it stays, the
    // first new one selected.
    Pesquisa(*f_, 1, FormatBR::Data(Date()));
    f_->acoes(1);
    Linha("10", "1", "3,50");
    Linha("30", "2", "1,20");
    EXPECT_EQ(Gravar(*f_), "Entradas nº 2 a 3 gravadas (total de R$ 5,90). O estoque foi atualizado.");
    EXPECT_EQ(Total(*f_), "Total de Registros Encontrados = 3");
    EXPECT_EQ(dm_->qentradas.FieldByName("CODIGO").AsInteger(), 2);
    EXPECT_EQ(f_->dbgrd1->Modelo().Texto(f_->dbgrd1->currentIndex().row(), 0), "2");
    EXPECT_EQ(Committed("select count(*) from entrada"), "3");
}

TEST_F(Entrada, ErrosAoProcessarEGravar) {
    f_->acoes(1);
    f_->acoes(4);
    EXPECT_EQ(UltimoDialogo(), "Não existe ítens a serem processados!");

    // A supplier name that is not registered: no line.
    f_->cbxFornecedores->setEditable(true);
    f_->cbxFornecedores->setCurrentText("NINGUEM");
    f_->edtprod->setText("10");
    f_->ProcuraProduto();
    f_->btnincprod->click();
    EXPECT_EQ(f_->tbitens.RecordCount(), 0);
    EXPECT_NE(UltimoDialogo().find("Fornecedor não cadastrado"), std::string::npos) << UltimoDialogo();

    // Enter in the code field looks the product up (by code or bar code).
    f_->cbxFornecedores->setCurrentIndex(0);
    Digita(f_->edtprod, "7891000100103");
    Tecla(f_->edtprod, Qt::Key_Return);
    EXPECT_EQ(f_->edtprod->text(), "7891000100103");
    EXPECT_EQ(f_->lblProduto->text(), "CERVEJA LATA");
    EXPECT_EQ(f_->edtcusto->text(), "3,50");

    // A product not found opens the picker with the code; its choice is looked up.
    std::string pedido;
    f_->EscolheProduto = [&pedido](const std::string& texto) {
        pedido = texto;
        return std::optional<int>(20);
    };
    f_->edtprod->setText("777");
    f_->ProcuraProduto();
    EXPECT_EQ(pedido, "777");
    EXPECT_EQ(f_->edtprod->text(), "20");
    EXPECT_EQ(f_->lblProduto->text(), "REFRIGERANTE 2L");
    EXPECT_EQ(f_->vcodprod, 20);
}

TEST_F(Entrada, SeletorDeProdutos) {
    Tfcons_produtos_entrada p(*dm_, "lata", nullptr);
    p.FormShow();  // searches at once by description
    EXPECT_EQ(dm_->qProdutos.RecordCount(), 1);
    const struct {
        int campo;
        const char* texto;
        int achados;
    } casos[] = {{0, "a", 3}, {1, "20", 1}, {2, "789490", 1}, {0, "x' or '1'='1", 0}, {1, "999999", 0}};
    for (const auto& c : casos) {
        p.cbxCampo->setCurrentIndex(c.campo);
        p.edtValor->setText(c.texto);
        Tecla(p.edtValor, Qt::Key_Return);
        EXPECT_EQ(dm_->qProdutos.Active() ? dm_->qProdutos.RecordCount() : -1, c.achados) << c.texto;
    }
    // No row: "Incluir" does nothing.
    p.btnIncluirClick();
    EXPECT_FALSE(p.Escolhido());
    // A code that is no whole number.
    p.cbxCampo->setCurrentIndex(1);
    p.edtValor->setText("2x");
    Tecla(p.edtValor, Qt::Key_Return);
    EXPECT_EQ(UltimoDialogo(), "Verifique o código Informado!");
    EXPECT_FALSE(dm_->qProdutos.Active());
    // Enter on the grid picks the current row.
    p.edtValor->setText("30");
    Tecla(p.edtValor, Qt::Key_Return);
    Tecla(p.grdProdutos, Qt::Key_Return);
    EXPECT_EQ(p.Escolhido(), std::optional<int>(30));
}

// The arrows and the page keys in the search box go on in the list.
TEST_F(Entrada, SetasEPaginasDaPesquisaVaoParaALista) {
    f_->show();
    QApplication::setActiveWindow(f_.get());
    ASSERT_TRUE(QTest::qWaitForWindowActive(f_.get()));
    f_->acoes(6);
    for (int tecla : {Qt::Key_Down, Qt::Key_Up, Qt::Key_PageDown, Qt::Key_PageUp}) {
        f_->edtValorPesquisa->setFocus();
        ASSERT_TRUE(f_->edtValorPesquisa->hasFocus());
        Tecla(f_->edtValorPesquisa, tecla);
        EXPECT_TRUE(f_->dbgrd1->hasFocus()) << tecla;
    }
}

} // namespace
