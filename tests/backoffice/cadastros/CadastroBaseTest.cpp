// The registration family's shared behaviour, on the finishing notes form:
// first display, insert/edit/cancel/save/delete with what gets committed,
// and the search.
#include "backoffice/cadastros/cadAcabamento.h"

#include <QTest>
#include <QWindow>
#include <QStackedWidget>
#include <QTabWidget>

#include "pos/comum/uGradeDados.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

class CadastroBase : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        Esvazia("acabamento");
    }
    void Acabamentos(const std::vector<std::pair<int, std::string>>& linhas) {
        std::vector<std::string> sql;
        for (auto& [codigo, descricao] : linhas)
            sql.push_back("insert into acabamento values (" + std::to_string(codigo) + ", " + Literal(descricao) + ")");
        GravaTodos(sql);
    }
    std::vector<std::string> Codigos(TfCadastroBase& f) {
        std::vector<std::string> r;
        TDbDataSet& q = dm_->qAcabamento;
        for (q.First(); !q.Eof(); q.Next()) r.push_back(q.FieldByName("DESCRICAO").AsString());
        return r;
    }
};

TEST_F(CadastroBase, PrimeiraExibicaoMostraSoORegistroDeMaiorCodigo) {
    Acabamentos({{1, "SEM CEBOLA"}, {5, "BEM PASSADO"}, {3, "SEM SAL"}});
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    EXPECT_EQ(f.windowTitle(), "Acabamentos");
    EXPECT_EQ(f.lbl1->text(), "Acabamentos");
    EXPECT_EQ(f.dbedtCODIGO->text(), "0005");
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "BEM PASSADO");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
    EXPECT_EQ(f.dbgrd1->model()->rowCount(), 1);
    EXPECT_EQ(f.pgPaginas->currentWidget(), f.pgCadastro);
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_FALSE(f.btnprior->isEnabled());
    EXPECT_FALSE(f.btnnext->isEnabled());
    EXPECT_TRUE(f.dbedtDESCRICAO->isReadOnly());  // browsing: "Alterar" first

    f.FormClose();
    EXPECT_FALSE(dm_->qAcabamento.Active());
    EXPECT_EQ(dm_->qAcabamento.SQL(), "select * from acabamento");  // the base statement is back
}

// With no record shown (an empty table, a search that found nothing) there
// is nothing to change or delete: "Alterar" and "Excluir" rest, and do
// nothing if reached; "Incluir" starts a new record. A search that finds
// one gives them back.
TEST_F(CadastroBase, SemRegistroNadaAAlterar) {
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "");
    EXPECT_FALSE(f.advglwbtnbalterar->isEnabled());
    EXPECT_FALSE(f.advglwbtnbexcluir->isEnabled());
    f.acoes(5);  // nothing to delete: no question, no error
    f.acoes(2);
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Browse);
    EXPECT_FALSE(f.GravarVisivel());

    Acabamentos({{1, "SEM CEBOLA"}});
    Pesquisa(f, 1, "cebola");
    EXPECT_TRUE(f.advglwbtnbalterar->isEnabled());
    EXPECT_TRUE(f.advglwbtnbexcluir->isEnabled());
    Pesquisa(f, 1, "nada assim");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 0");
    EXPECT_FALSE(f.advglwbtnbalterar->isEnabled());
    EXPECT_FALSE(f.advglwbtnbexcluir->isEnabled());
    f.acoes(2);  // a blank record is not opened for changing
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Browse);
    EXPECT_FALSE(f.GravarVisivel());
    f.acoes(1);
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Insert);
    EXPECT_TRUE(f.GravarVisivel());
    EXPECT_EQ(f.pnlBotoes->currentWidget(), f.pgravar);  // covers the button column
    Digita(f.dbedtDESCRICAO, "bem passado");
    EXPECT_EQ(Gravar(f), "");
    EXPECT_TRUE(f.advglwbtnbalterar->isEnabled());
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 1");
}

TEST_F(CadastroBase, IncluirEGravarDaOProximoCodigoEConfirma) {
    Acabamentos({{1, "SEM CEBOLA"}, {7, "BEM PASSADO"}});
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    EXPECT_EQ(f.pgPaginas->currentWidget(), f.pgCadastro);
    EXPECT_TRUE(f.GravarVisivel());
    EXPECT_FALSE(f.dbedtDESCRICAO->isReadOnly());
    EXPECT_TRUE(f.dbedtCODIGO->isReadOnly());
    Digita(f.dbedtDESCRICAO, "ao ponto");
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "AO PONTO");
    f.acoes(4);
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Browse);
    EXPECT_EQ(f.dbedtCODIGO->text(), "0008");
    EXPECT_EQ(Committed("select descricao from acabamento where codigo = 8"), "AO PONTO");

    f.acoes(1);
    Digita(f.dbedtDESCRICAO, "mal passado");
    f.acoes(4);
    EXPECT_EQ(Committed("select descricao from acabamento where codigo = 9"), "MAL PASSADO");

    // Editing an existing one keeps its code.
    f.acoes(2);
    Digita(f.dbedtDESCRICAO, "MUITO MAL PASSADO");
    f.acoes(4);
    EXPECT_EQ(Committed("select descricao from acabamento where codigo = 9"), "MUITO MAL PASSADO");
    EXPECT_EQ(Committed("select count(*) from acabamento"), "4");
    EXPECT_TRUE(dialogos_->Shown().empty());
}

TEST_F(CadastroBase, CancelarNaoConfirmaNada) {
    Acabamentos({{2, "SEM GELO"}});
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.dbedtDESCRICAO, "COM GELO");
    f.acoes(3);
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "SEM GELO");
    f.acoes(2);
    Digita(f.dbedtDESCRICAO, "OUTRO");
    f.acoes(3);
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "SEM GELO");
    dm_->transacao.CommitRetaining();  // even a later commit finds nothing pending
    EXPECT_EQ(Linhas("select codigo, descricao from acabamento"), std::vector<std::string>{"2|SEM GELO"});
}

TEST_F(CadastroBase, ExcluirPerguntaEConfirmaSoNoSim) {
    Acabamentos({{1, "SEM CEBOLA"}, {2, "SEM GELO"}});
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    f.acoes(5);  // no answer queued: No, the default
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Question);
    EXPECT_EQ(dialogos_->Shown()[0].title, "Exclusão");
    EXPECT_EQ(dialogos_->Shown()[0].text, "Confirma a exclusão do registro?");
    EXPECT_EQ(Committed("select count(*) from acabamento"), "2");

    dialogos_->QueueAnswer(DialogResult::Yes);
    f.acoes(5);
    EXPECT_EQ(Linhas("select codigo from acabamento"), std::vector<std::string>{"1"});
    EXPECT_EQ(f.pgPaginas->currentWidget(), f.pgCadastro);
    EXPECT_FALSE(f.GravarVisivel());
}

TEST_F(CadastroBase, PesquisaPorCodigoETexto) {
    Acabamentos({{1, "BANANA"}, {2, "CABANA"}, {3, "UVA"}, {4, "D'AVILA"}, {5, "AÇÃO"}, {6, "porção extra"},
                 {7, "100% AO PONTO"}});
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    struct Caso {
        int opcao;
        std::string texto;
        std::vector<std::string> achados;
    } casos[] = {
        {0, "3", {"UVA"}},
        {0, "3a", {}},  // not a number: 999999, which no record has
        {0, "", {}},
        {1, "ana", {"BANANA", "CABANA"}},
        {1, "d'av", {"D'AVILA"}},  // the quote is text, not SQL
        {1, "ação", {"AÇÃO"}},
        {1, "ÇÃO", {"AÇÃO", "porção extra"}},  // stored in small letters, found in capitals
        {1, "' or 1=1 --", {}},
        {1, std::string(80, 'A'), {}},  // longer than the column: nothing, no error
    };
    for (const Caso& c : casos) {
        Pesquisa(f, c.opcao, c.texto);
        ASSERT_TRUE(dm_->qAcabamento.Active()) << c.texto << ": " << UltimoDialogo();
        auto achados = Codigos(f);
        std::sort(achados.begin(), achados.end());
        EXPECT_EQ(achados, c.achados) << c.texto;
        EXPECT_EQ(Total(f), "Total de Registros Encontrados = " + std::to_string(c.achados.size())) << c.texto;
        EXPECT_EQ(f.dbgrd1->model()->rowCount(), static_cast<int>(c.achados.size())) << c.texto;
    }
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();

    // Double click on the grid: the record on the page "Cadastro".
    Pesquisa(f, 1, "ANA");
    f.dbgrd1->SelecionaLinha(1);
    f.dbgrd1DblClick();
    EXPECT_EQ(f.pgPaginas->currentWidget(), f.pgCadastro);
    EXPECT_EQ(f.dbedtDESCRICAO->text().toStdString(), dm_->qAcabamento.FieldByName("DESCRICAO").AsString());
    EXPECT_TRUE(f.btnprior->isEnabled());
}

TEST_F(CadastroBase, GravacaoRecusadaDeixaORegistroEmEdicao) {
    Acabamentos({{1, "SEM CEBOLA"}});
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    f.acoes(4);  // description left empty
    EXPECT_EQ(UltimoDialogo(), "O campo \"Descrição\" deve ser preenchido.");
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Insert);
    EXPECT_TRUE(f.GravarVisivel());  // "Gravar" and "Cancelar" stay at hand
    EXPECT_FALSE(f.dbedtDESCRICAO->isReadOnly());
    f.acoes(2);  // "Alterar" (now hidden) would not leave the insert either
    EXPECT_TRUE(f.GravarVisivel());
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Insert);
    Digita(f.dbedtDESCRICAO, "sem sal");
    f.acoes(4);
    EXPECT_EQ(Linhas("select codigo, descricao from acabamento order by codigo"),
              (std::vector<std::string>{"1|SEM CEBOLA", "2|SEM SAL"}));
}

TEST_F(CadastroBase, EnterNaPesquisaEPrimeiroEUltimo) {
    Acabamentos({{1, "A"}, {2, "B"}, {3, "C"}});
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    Pesquisa(f, 1, "");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 3");
    f.btnlastClick();
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "C");
    EXPECT_FALSE(f.btnnext->isEnabled());
    f.btnprior->click();
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "B");
    f.btnfirstClick();
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "A");
    EXPECT_FALSE(f.btnprior->isEnabled());
}

// The search page starts on the name: what an owner types first is a name.
TEST_F(CadastroBase, PesquisaComecaPeloNome) {
    Acabamentos({{1, "SEM CEBOLA"}, {2, "BEM PASSADO"}});
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    EXPECT_EQ(f.Opcao(), 1);
    f.acoes(6);
    f.edtValorPesquisa->setText("cebola");
    Tecla(f.edtValorPesquisa, Qt::Key_Return);
    EXPECT_EQ(Codigos(f), (std::vector<std::string>{"SEM CEBOLA"}));
}

// Esc while a record is edited is "Cancelar": never a silent close that
// drops what was typed; asked first when something changed.
TEST_F(CadastroBase, EscDuranteAEdicaoCancelaEPerguntaSeHouveAlteracao) {
    Acabamentos({{1, "SEM CEBOLA"}});
    TfcadAcabamento f(*dm_, nullptr);
    f.show();
    f.acoes(1);
    Digita(f.dbedtDESCRICAO, "ao ponto");
    dialogos_->QueueAnswer(DialogResult::No);
    Tecla(f.dbedtDESCRICAO, Qt::Key_Escape);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].text, "Deseja descartar as alterações?");
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Insert);
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "AO PONTO");

    dialogos_->QueueAnswer(DialogResult::Yes);
    Tecla(f.dbedtDESCRICAO, Qt::Key_Escape);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Browse);
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(Linhas("select descricao from acabamento"), (std::vector<std::string>{"SEM CEBOLA"}));

    dialogos_->ClearShown();
    f.acoes(2);  // nothing changed: cancelled without a question
    Tecla(f.dbedtDESCRICAO, Qt::Key_Escape);
    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Browse);
    EXPECT_TRUE(f.isVisible());

    Tecla(f.dbedtDESCRICAO, Qt::Key_Escape);  // browsing: Esc closes as usual
    EXPECT_FALSE(f.isVisible());
}

// A double click on "Gravar" as the display sends it, to the window: press
// and release on "Gravar", then the second press (a double click by its
// time and place) on whatever is under the pointer by then ("Incluir", in
// the same place). It saves once and the form shows the saved record; a
// single click on "Incluir" afterwards still starts a new one.
TEST_F(CadastroBase, DuploCliqueEmGravarGravaUmaVezEMostraORegistro) {
    TfcadAcabamento f(*dm_, nullptr);
    f.FormShow();
    ASSERT_NO_FATAL_FAILURE(MostraAtiva(f));
    f.acoes(1);
    Digita(f.dbedtDESCRICAO, "ao ponto");
    const QPoint naJanela = f.advglwbtnbgravar->mapTo(&f, f.advglwbtnbgravar->rect().center());
    EXPECT_EQ(f.advglwbtnbincluir->mapTo(&f, f.advglwbtnbincluir->rect().center()), naJanela);  // the same place
    QTest::mouseDClick(f.windowHandle(), Qt::LeftButton, Qt::NoModifier, naJanela);

    EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_EQ(Committed("select count(*) from acabamento"), "1");
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Browse);
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "AO PONTO");
    EXPECT_EQ(f.dbedtCODIGO->text(), "0001");

    QTest::mouseClick(f.advglwbtnbincluir, Qt::LeftButton);
    EXPECT_EQ(dm_->qAcabamento.State(), TDataSetState::Insert);
    f.acoes(3);
}

} // namespace
