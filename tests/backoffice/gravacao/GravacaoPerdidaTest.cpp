// The back office's writes with the answer to their commit lost on the way
// back (the terminal reaches the server through a relay that cuts the
// connection once the server has done the work): a product, a user, a
// payment form and a bill through the registration base, a product's
// delete, a bill paid, a goods receipt with its stock moves, a stock adjustment, a combo item and
// the settings.
// Whatever became of the write, the user is told, the screen shows what the
// server holds, and the next click stores nothing twice (stock counted once).
#include <QLineEdit>

#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "backoffice/cadastros/cadFormasPagto.h"
#include "backoffice/cadastros/cadProdutos.h"
#include "backoffice/cadastros/cadUsuarios.h"
#include "backoffice/config/cadConfiguracao.h"
#include "backoffice/estoque/ImportacaoNCM.h"
#include "backoffice/estoque/cadEntrada.h"
#include "backoffice/financeiro/cadApagar.h"
#include "backoffice/pesquisas/uPesqProdutosCombo.h"
#include "platform/db/EDatabaseError.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uGuarda.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"
#include "tests/support/pos/ComRepasse.h"

namespace {

class GravacaoPerdida : public ComRepasse<CadastroTeste>, public ::testing::WithParamInterface<int> {
protected:
    // A writing action of the back office: how it is made ready, the click
    // that writes (the same click the user repeats), the rows it stores,
    // what the user is told when it was stored although its answer was lost,
    // whether what was typed is still on screen (none: nothing is typed on
    // the screen itself), and a stock it moves with its value once moved.
    struct TAcao {
        std::string nome;
        std::function<void(GravacaoPerdida&)> prepara;
        std::function<void(GravacaoPerdida&)> clica;
        std::string linhas;
        std::string gravada;
        std::function<bool(GravacaoPerdida&)> digitado;
        std::string estoque;
        std::string estoqueUmaVez;
    };

    static std::vector<TAcao> Acoes() {
        return {
            {"produto",
             [](GravacaoPerdida& t) {
                 auto& f = t.Abre<TfcadProdutos>();
                 f.acoes(1);
                 Digita(f.dbedtNOME, "PASTEL DE QUEIJO");
                 t.dm_->qProdutos.FieldByName("GRUPO").SetInteger(1);
                 t.dm_->qProdutos.FieldByName("FORNECEDOR").SetInteger(1);
             },
             [](GravacaoPerdida& t) { t.Form<TfCadastroBase>().acoes(4); },
             "select count(*) from produtos where nome = 'PASTEL DE QUEIJO'",
             "O produto foi gravado (a conexão caiu depois da gravação).",
             [](GravacaoPerdida& t) {
                 auto& f = t.Form<TfcadProdutos>();
                 return f.GravarVisivel() && f.dbedtNOME->text() == "PASTEL DE QUEIJO";
             },
             "", ""},
            {"usuário",
             [](GravacaoPerdida& t) {
                 auto& f = t.Abre<TfcadUsuarios>();
                 f.acoes(1);
                 Digita(f.edtLOGIN, "bia");
                 Digita(f.edtSENHA, "abc");
             },
             [](GravacaoPerdida& t) { t.Form<TfCadastroBase>().acoes(4); },
             "select count(*) from usuarios where login = 'BIA'",
             "O usuário foi gravado (a conexão caiu depois da gravação).",
             [](GravacaoPerdida& t) {
                 auto& f = t.Form<TfcadUsuarios>();
                 return f.GravarVisivel() && f.edtLOGIN->text() == "BIA";
             },
             "", ""},
            {"forma de pagamento",
             [](GravacaoPerdida& t) {
                 auto& f = t.Abre<TfcadFormasPagto>();
                 f.acoes(1);
                 Digita(f.dbedtDESCRICAO, "vale refeição");
             },
             [](GravacaoPerdida& t) { t.Form<TfCadastroBase>().acoes(4); },
             "select count(*) from formapagto where descricao = 'VALE REFEIÇÃO'",
             "A forma de pagamento foi gravada (a conexão caiu depois da gravação).",
             [](GravacaoPerdida& t) {
                 auto& f = t.Form<TfcadFormasPagto>();
                 return f.GravarVisivel() && f.dbedtDESCRICAO->text() == "VALE REFEIÇÃO";
             },
             "", ""},
            {"conta a pagar",
             [](GravacaoPerdida& t) {
                 auto& f = t.AbreApagar();
                 f.acoes(1);
                 Digita(f.dbedtNOMEFOR, "gás sa");
                 f.dbedtVENCIMENTO->setCursorPosition(0);
                 Digita(f.dbedtVENCIMENTO, "20032025");
                 Digita(f.dbedtVALOR, "80,00");
             },
             [](GravacaoPerdida& t) { t.Form<TfcadApagar>().acoes(4); },
             "select count(*) from apagar where nomefor = 'GÁS SA'",
             "A conta a pagar foi gravada (a conexão caiu depois da gravação).",
             [](GravacaoPerdida& t) {
                 auto& f = t.Form<TfcadApagar>();
                 return f.GravarVisivel() && f.dbedtNOMEFOR->text() == "GÁS SA";
             },
             "", ""},
            {"pagamento de conta",
             [](GravacaoPerdida& t) {
                 auto& f = t.AbreApagar();
                 ASSERT_TRUE(t.dm_->qApagar.Locate("CODIGO", TDbValue(1)));
                 f.btnPagar->click();
                 Digita(f.edtAcrescimo, "2,50");
             },
             [](GravacaoPerdida& t) {
                 t.dialogos_->QueueAnswer(DialogResult::Yes);
                 t.Form<TfcadApagar>().btnConfirmar->click();
             },
             "select count(*) from apagar where datapag is not null and pago = 52.50",
             "O pagamento de R$ 52,50 da conta 1 foi gravado (a conexão caiu depois da gravação).",
             [](GravacaoPerdida& t) {
                 auto& f = t.Form<TfcadApagar>();
                 return f.pnlPagamento->isVisibleTo(&f) && f.edtAcrescimo->text() == "2,50" &&
                        t.dm_->qApagar.FieldByName("DATAPAG").IsNull();
             },
             "", ""},
            {"entrada de estoque",
             [](GravacaoPerdida& t) {
                 auto& f = t.Abre<TfcadEntrada>();
                 f.acoes(1);
                 f.edtnota->setText("NF 77");
                 Digita(f.edtprod, "10");
                 Tecla(f.edtprod, Qt::Key_Return);
                 Digita(f.edtquant, "5");
                 Digita(f.edtcusto, "10,00");
                 f.btnincprod->click();
                 ASSERT_EQ(f.tbitens.RecordCount(), 1);
             },
             [](GravacaoPerdida& t) { t.Form<TfcadEntrada>().acoes(4); },
             "select count(*) from entrada where nota = 'NF 77'",
             "A entrada de R$ 50,00 foi gravada (a conexão caiu depois da gravação).",
             [](GravacaoPerdida& t) { return t.Form<TfcadEntrada>().tbitens.RecordCount() == 1; },
             "select estoque from produtos where codigo = 10", "5.000"},
            {"ajuste de estoque",
             [](GravacaoPerdida& t) {
                 auto& f = t.Abre<TfcadProdutos>();
                 Pesquisa(f, 0, "3");
             },
             [](GravacaoPerdida& t) {
                 t.dialogos_->QueueInput("-2");
                 t.Form<TfcadProdutos>().btAlteraQuantClick();
             },
             "select count(*) from entrada where nota = 'AJUSTE'",
             "O ajuste de -2,000 no estoque de CERVEJA LATA foi gravado (a conexão caiu depois da gravação).",
             nullptr,
             "select estoque from produtos where codigo = 3", "8.000"},
            {"item de combo",
             [](GravacaoPerdida& t) {
                 auto& f = t.Abre<TfcadProdutos>();
                 f.ExibeModal = [&t](QDialog& d) {
                     d.show();
                     auto* p = qobject_cast<TfPesqProdutosCombo*>(&d);
                     ASSERT_TRUE(p);
                     p->SetOpcao(0);
                     p->edtValorPesquisa->setText("3");
                     p->btnlocalizarClick();
                     t.dialogos_->QueueInput("2");
                     p->btnSelecionarClick();
                     d.close();
                 };
                 Pesquisa(f, 0, "7");
             },
             [](GravacaoPerdida& t) { t.Form<TfcadProdutos>().btAdicionarComboClick(); },
             "select count(*) from it_combo where produto = 7 and coditem = 3",
             "O item CERVEJA LATA (2,000) do combo foi gravado (a conexão caiu depois da gravação).", nullptr,
             "", ""},
            // The settings row saved again with the same values changes
            // nothing: a repeat would be harmless, and is not made either.
            {"configuração",
             [](GravacaoPerdida& t) {
                 auto& f = t.Abre<TfcadConfiguracao>();
                 f.btnEditarClick();
                 auto* empresa = f.findChild<QLineEdit*>("edtEMPRESA");
                 ASSERT_TRUE(empresa);
                 empresa->setText("BAR NOVO");
                 empresa->editingFinished();
             },
             [](GravacaoPerdida& t) { t.Form<TfcadConfiguracao>().advglwbtnbgravarClick(); },
             "select count(*) from configuracao where empresa = 'BAR NOVO'",
             "A configuração foi gravada (a conexão caiu depois da gravação).",
             [](GravacaoPerdida& t) {
                 return t.dm_->qConfig.State() == TDataSetState::Edit &&
                        t.Form<TfcadConfiguracao>().findChild<QLineEdit*>("edtEMPRESA")->text() == "BAR NOVO";
             },
             "", ""},
            // A delete names the record it removes.
            {"exclusão de produto",
             [](GravacaoPerdida& t) {
                 auto& f = t.Abre<TfcadProdutos>();
                 Pesquisa(f, 0, "10");
             },
             [](GravacaoPerdida& t) {
                 t.dialogos_->QueueAnswer(DialogResult::Yes);
                 t.Form<TfCadastroBase>().acoes(5);
             },
             "select count(*) from rdb$database where not exists (select 1 from produtos where codigo = 10)",
             "A exclusão do produto CERVEJA GARRAFA (código 10) foi gravada (a conexão caiu depois da gravação).",
             nullptr, "", ""},
        };
    }

    void TearDown() override {
        form_.reset();
        ComRepasse::TearDown();
    }

    // The form of type T made and shown as the menu does.
    template <class T, class... A>
    T& Abre(A&&... a) {
        auto f = std::make_unique<T>(*dm_, std::forward<A>(a)..., nullptr);
        T& r = *f;
        form_ = std::move(f);
        if constexpr (requires { r.FormShow(); }) r.FormShow();
        r.show();
        return r;
    }
    // Bills to pay with a register open, number 7.
    TfcadApagar& AbreApagar() {
        return Abre<TfcadApagar>(TCaixaApagar{[] { return std::string("S"); }, [] { return 7; }});
    }
    template <class T>
    T& Form() {
        return static_cast<T&>(*form_);
    }

    // A clean start for the action (the records it uses, none of its rows),
    // made ready, the cut armed by `arma`, then the click, which the relay cut.
    void CortaNa(const TAcao& acao, const std::function<void()>& arma) {
        GravaTodos({"delete from it_combo", "delete from entrada", "delete from produtos", "delete from grupos",
                    "delete from fornecedores", "delete from usuarios", "delete from formapagto",
                    "delete from apagar", "insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
                    "insert into fornecedores (codigo, nome) values (1, 'DISTRIBUIDORA NORTE')",
                    "insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, estoque, "
                    "ativo) values (3, '000003', 'CERVEJA LATA', 'CERVEJA', 1, 1, 3.25, 6, 10, 'S')",
                    "insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, estoque, "
                    "ativo) values (7, '000007', 'FRITAS', 'FRITAS', 1, 1, 8, 20, 0, 'S')",
                    "insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, estoque, "
                    "ativo) values (10, '000010', 'CERVEJA GARRAFA', 'CERVEJA', 1, 1, 10, 15, 0, 'S')",
                    "insert into apagar (codigo, vencimento, nomefor, referencia, valor) values "
                    "(1, '2020-01-10', 'LUZ SA', 'ENERGIA', 50.00)",
                    "update configuracao set empresa = 'BAR DO ZE', endereco = 'RUA A', servico = 10, vcouvert = 0, "
                    "danfe_copias = 1, promocao = 1, visitas = 0, descpromo = 0, pontovalor = 0, limitepontos = 0, "
                    "aliquota_simples = 0"});
        Grava("set generator gen_produtos to 10");
        ASSERT_NO_FATAL_FAILURE(acao.prepara(*this));
        dialogos_->ClearShown();
        arma();
        Clica(acao);
        ASSERT_TRUE(repasse_->Cortou());
    }
    void Clica(const TAcao& acao) { acao.clica(*this); }
    // The rows of the action and, when it moves stock, the stock once moved.
    void UmaVez(const TAcao& acao) {
        EXPECT_EQ(Consulta(acao.linhas), "1") << Dialogos();
        if (!acao.estoque.empty()) {
            EXPECT_EQ(Consulta(acao.estoque), acao.estoqueUmaVez);
        }
    }
    // After a record save in doubt found stored, a registration form's list
    // shows the record stored, current (a record save: the count of
    // `linhas` is of its table's rows).
    void MostraOGravado(const TAcao& acao) {
        static const std::set<std::string> registros = {"produto", "usuário", "forma de pagamento", "conta a pagar",
                                                        "entrada de estoque"};
        auto* f = dynamic_cast<TfCadastroBase*>(form_.get());
        if (!f || !registros.contains(acao.nome)) return;
        std::string gravado = acao.linhas;
        gravado.replace(0, std::string("select count(*)").size(), "select max(codigo)");
        const TModeloDados& lista = f->dbgrd1->Modelo();
        int coluna = 0;
        while (coluna < lista.columnCount() && lista.Colunas()[static_cast<size_t>(coluna)].campo != "CODIGO") ++coluna;
        ASSERT_LT(coluna, lista.columnCount());
        ASSERT_GE(f->dbgrd1->currentIndex().row(), 0);
        EXPECT_EQ(std::stoi(lista.Texto(f->dbgrd1->currentIndex().row(), coluna)), std::stoi(Consulta(gravado)));
    }
    bool Contou(const std::string& texto) const { return dialogos_->Showed(texto); }
    std::string Dialogos() const { return dialogos_->ShownTexts(); }
    const TAcao& Acao() const {
        static const std::vector<TAcao> acoes = Acoes();
        return acoes[static_cast<size_t>(GetParam())];
    }

    std::unique_ptr<QDialog> form_;
};

// Stored, the answer lost, the server answering the layer's question at
// once: one row (the stock moved once), the user told it was stored.
TEST_P(GravacaoPerdida, StoredWithTheAnswerLostIsKeptOnce) {
    const TAcao& acao = Acao();
    CortaNa(acao, [&] { CortaQuandoGravado(acao.linhas); });
    UmaVez(acao);
    EXPECT_TRUE(Contou(acao.gravada)) << Dialogos();
    if (acao.digitado) {
        EXPECT_FALSE(acao.digitado(*this)) << "still as typed, in editing";
    }
}

// Stored, the answer lost and the server out of reach: the user reads that
// it is not known yet; the same click once the server is back asks it
// first, tells what was stored and stores nothing again.
TEST_P(GravacaoPerdida, InDoubtTheNextClickAsksAndStoresNothingTwice) {
    const TAcao& acao = Acao();
    CortaNa(acao, [&] { CortaQuandoGravadoEmDuvida(acao.linhas); });
    EXPECT_TRUE(Contou("Não se sabe ainda se a gravação chegou ao servidor")) << Dialogos();
    UmaVez(acao);

    dialogos_->ClearShown();
    Clica(acao);
    UmaVez(acao);
    EXPECT_TRUE(Contou(acao.gravada)) << Dialogos();
    if (acao.digitado) {
        EXPECT_FALSE(acao.digitado(*this)) << "still as typed, in editing";
    }
    MostraOGravado(acao);
}

// Cut after the unit's work and before its commit: nothing stored (no stock
// moved), the user told so; what was typed stays, and the same click stores
// it once.
TEST_P(GravacaoPerdida, CutBeforeTheCommitKeepsWhatWasTypedAndTheNextClickStoresIt) {
    const TAcao& acao = Acao();
    std::string estoqueAntes;
    if (!acao.estoque.empty()) estoqueAntes = Consulta(acao.estoque);
    CortaNa(acao, [&] { CortaNaIdentidade(); });
    EXPECT_EQ(Consulta(acao.linhas), "0");
    if (!acao.estoque.empty()) {
        EXPECT_EQ(Consulta(acao.estoque), estoqueAntes);
    }
    EXPECT_TRUE(Contou("Conexão com o banco de dados perdida")) << Dialogos();
    EXPECT_TRUE(Contou("Nada foi gravado")) << Dialogos();
    if (acao.digitado) {
        EXPECT_TRUE(acao.digitado(*this));
    }

    dialogos_->ClearShown();
    Clica(acao);
    UmaVez(acao);
    if (acao.digitado) {
        EXPECT_FALSE(acao.digitado(*this)) << Dialogos();
    }
}

INSTANTIATE_TEST_SUITE_P(AcoesDoBackOffice, GravacaoPerdida, ::testing::Range(0, 10));

using EntradaEmDuvidaReinicio = GravacaoPerdida;

// A goods receipt in doubt given up (the form closed) and the program
// started again while the server is away: once it answers, the first action
// tells it, once, and the stock was moved once.
TEST_F(EntradaEmDuvidaReinicio, AnEntryInDoubtIsToldOnceAfterARestart) {
    const TAcao entrada = Acoes()[5];
    ASSERT_EQ(entrada.nome, "entrada de estoque");
    repasse_->RecusaNovas(true);
    CortaNa(entrada, [&] { CortaQuandoGravado(entrada.linhas); });
    form_.reset();
    dm_.reset();  // the program ends while the server is away

    ReiniciaEContaUmaVez(entrada.gravada);
    UmaVez(entrada);
}

using ImportacaoNCMEmDuvida = GravacaoPerdida;

// The NCM table's import in doubt when the program ends: once the server
// answers, the first action names the import it stored.
TEST_F(ImportacaoNCMEmDuvida, AnImportInDoubtIsToldByNameAfterARestart) {
    Grava("delete from ncm");
    TTabelaIBPT tabela;
    tabela.versao = "25.2.F";
    tabela.linhas = {{"01012100", 0, 0, "Cavalos", 0.1, 0.2, 0.3, 0}, {"01019000", 0, 0, "Asininos", 0.1, 0.2, 0.3, 0}};
    repasse_->RecusaNovas(true);
    CortaQuandoGravado("select count(*) from ncm where codigo = '01019000'");
    EXPECT_THROW(SubstituiTabelaNCM(dm_->Banco, tabela), EDbCommitInDoubt);
    ASSERT_TRUE(repasse_->Cortou());
    dm_.reset();  // the program ends while the server is away

    ReiniciaEContaUmaVez("A importação da tabela NCM (versão 25.2.F) foi gravada (a conexão caiu depois da gravação).");
    EXPECT_EQ(Consulta("select count(*) from ncm"), "2");
}

} // namespace
