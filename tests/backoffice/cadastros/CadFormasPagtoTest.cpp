// Payment forms: defaults, the NFC-e payment code list, the delete question,
// and that save and delete are committed at once.
#include "backoffice/cadastros/cadFormasPagto.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRadioButton>
#include <QSpinBox>

#include <map>
#include <string>

#include "tests/backoffice/cadastros/CadastroFixture.h"
#include "tests/support/EscolhaLista.h"

namespace {

class CadFormasPagto : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        Esvazia("formapagto");
    }
};

TEST_F(CadFormasPagto, NovaFormaComCodigoDaNFCeGravadaEConfirmada) {
    TfcadFormasPagto f(*dm_, nullptr);
    f.FormShow();
    EXPECT_TRUE(dm_->qFpagNFCE.Active());
    EXPECT_EQ(f.dblkcbbFPAG_NFCE->itemText(0), "Dinheiro");
    EXPECT_EQ(f.dblkcbbFPAG_NFCE->count(), dm_->qFpagNFCE.RecordCount());

    f.acoes(1);
    EXPECT_TRUE(f.rbCredito->isChecked());
    EXPECT_EQ(f.dbspnVEZES->value(), 1);
    EXPECT_FALSE(f.dbchkSENHA->isChecked());
    EXPECT_EQ(f.dbedtDESCONTO->text(), "0,00");
    Digita(f.dbedtDESCRICAO, "cartão débito");
    f.rbDebito->click();
    Digita(f.dbedtDESCONTO, "15,5");
    f.dbchkSENHA->click();
    f.dbchkNFCE->click();
    f.dbspnVEZES->setValue(2);
    EscolheNaLista(*f.dblkcbbFPAG_NFCE, "Cartão de Crédito");
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
    EXPECT_FALSE(f.GravarVisivel());
    // Committed: another terminal sees it at once.
    EXPECT_EQ(Linhas("select codigo, descricao, tipo, vezes, desconto, senha, nfce, fpag_nfce from formapagto"),
              std::vector<std::string>{"1|CARTÃO DÉBITO|1|2|15.5000|S|S|2"});

    f.FormClose();
    EXPECT_FALSE(dm_->qFpagNFCE.Active());
    EXPECT_FALSE(dm_->qFormasPagto.Active());
}

TEST_F(CadFormasPagto, ExcluirPerguntaComOTextoDaFormaEConfirma) {
    Grava("insert into formapagto (codigo, descricao) values (3, 'PIX')");
    TfcadFormasPagto f(*dm_, nullptr);
    f.FormShow();
    f.acoes(5);
    ASSERT_EQ(dialogos_->Shown().size(), 1u);
    EXPECT_EQ(dialogos_->Shown()[0].text, "Confirma a da Forma de Pagamento?");
    EXPECT_EQ(dialogos_->Shown()[0].title, "Exclusão");
    EXPECT_EQ(Committed("select count(*) from formapagto"), "1");
    dialogos_->QueueAnswer(DialogResult::Yes);
    f.acoes(5);
    EXPECT_EQ(Committed("select count(*) from formapagto"), "0");
}

TEST_F(CadFormasPagto, GravacaoRecusadaMantemOPainelDeGravar) {
    TfcadFormasPagto f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    f.dbedtDESCONTO->clear();
    f.acoes(4);
    EXPECT_EQ(UltimoDialogo(), "O campo \"Desconto\" deve ser preenchido.");
    EXPECT_TRUE(f.GravarVisivel());  // hidden only after the post
    Digita(f.dbedtDESCONTO, "0");
    f.acoes(4);
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(Committed("select count(*) from formapagto"), "1");
}

// A closed register's history never changes under its forms: the cash form
// (code 1) and a form that payments use are never deleted, and a form in use
// keeps its type; an unused form is deleted or changed as any record.
TEST_F(CadFormasPagto, FormaEmUsoEDinheiroFicamComoOsCaixasFechadosAsUsaram) {
    GravaTodos({"delete from pagcaixa", "delete from sangria", "delete from caixa",
                "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values (1, 'DINHEIRO', 0, 1, 0, 'N')",
                "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values (2, 'PIX', 0, 1, 0, 'N')",
                "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values (3, 'VALE', 0, 1, 0, 'N')",
                "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values (4, 'TICKET', 0, 1, 0, 'N')",
                "insert into caixa (codigo, dataabertura, horaabertura, sit) values (1, '2024-05-10', '18:00:00', 'A')",
                "insert into pagcaixa values (2, 30.80, 1, 1, 1)",
                "update caixa set sit = 'F' where codigo = 1"});
    TfcadFormasPagto f(*dm_, nullptr);
    f.FormShow();
    const struct {
        int codigo;
        const char* recusa;  // nullptr: asked and deleted
    } exclusoes[] = {
        {1, "A forma de pagamento DINHEIRO é a do dinheiro (código 1) e não pode ser excluída: é a única que aceita "
            "troco e a que o fechamento do caixa conta na gaveta."},
        {2, "A forma de pagamento PIX tem pagamentos lançados e não pode ser excluída: os caixas fechados a mostram "
            "pelo nome."},
        {3, nullptr},
    };
    for (const auto& e : exclusoes) {
        SCOPED_TRACE(e.codigo);
        Pesquisa(f, 0, std::to_string(e.codigo));
        ASSERT_NO_FATAL_FAILURE(ExcluiOuRecusa(f, e.recusa, "Confirma a da Forma de Pagamento?"));
        EXPECT_EQ(Committed("select count(*) from formapagto where codigo = " + std::to_string(e.codigo)),
                  e.recusa ? "1" : "0");
    }

    Pesquisa(f, 0, "2");
    f.acoes(2);
    f.rbDebito->click();
    EXPECT_EQ(Gravar(f), "O tipo da forma de pagamento PIX não pode ser mudado: ela tem pagamentos lançados, e "
                               "os caixas já fechados mudariam. Para o outro tipo, cadastre uma nova forma de pagamento.");
    EXPECT_TRUE(f.GravarVisivel());
    EXPECT_EQ(Committed("select tipo from formapagto where codigo = 2"), "0");
    f.rbCredito->click();  // the type back: the rest of the change is saved
    Digita(f.dbedtDESCRICAO, "PIX LOJA");
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select descricao || tipo from formapagto where codigo = 2"), "PIX LOJA0");

    Pesquisa(f, 0, "4");
    f.acoes(2);
    f.rbDebito->click();
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select tipo from formapagto where codigo = 4"), "1");
    Grava("delete from pagcaixa");
}

// A number of installments stored beyond the box's range (another program
// wrote it) shows as it is and is saved unchanged while nobody touches it.
// Any other number keeps to the box's own 1 to 99: typed anew (120, 200) it
// is refused by its label, and Down from the stored value lands on 99 (Up
// has nowhere to go). The neighbouring record gets the box's own range.
TEST_F(CadFormasPagto, VezesAlemDaFaixaMostradaComoGuardada) {
    GravaTodos({"insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values "
                "(1, 'CREDIARIO', 0, 5, 0, 'N')",
                "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values "
                "(2, 'PIX', 0, 150, 0, 'N')"});
    TfcadFormasPagto f(*dm_, nullptr);
    ASSERT_NO_FATAL_FAILURE(MostraAtiva(f));
    f.FormShow();
    QSpinBox* vezes = f.dbspnVEZES;
    EXPECT_EQ(vezes->text(), "150");

    // Saved untouched: kept as stored.
    f.acoes(2);
    Digita(f.dbedtDESCRICAO, "PIX LOJA");
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select descricao || ':' || vezes from formapagto where codigo = 2"), "PIX LOJA:150");

    // Typed anew beyond 1 to 99, whether below the stored value or above it.
    for (const char* digitado : {"120", "200", "151"}) {
        GravacaoRecusada(f, 2, vezes, digitado, "O campo \"Vezes\" deve estar entre 1 e 99.");
        EXPECT_EQ(Committed("select vezes from formapagto where codigo = 2"), "150") << digitado;
        EXPECT_EQ(vezes->text(), "150") << "cancelled: the stored value again";
    }
    // The stored value typed again is the stored value.
    f.acoes(2);
    Digita(vezes, "150");
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select vezes from formapagto where codigo = 2"), "150");

    // Up and Down from the keyboard, on the box that has the focus.
    f.acoes(2);
    vezes->setFocus();
    Tecla(vezes, Qt::Key_Up);  // nowhere to go
    EXPECT_EQ(vezes->text(), "150");
    Tecla(vezes, Qt::Key_Down);  // into the range
    EXPECT_EQ(vezes->text(), "99");
    Tecla(vezes, Qt::Key_Up);
    EXPECT_EQ(vezes->text(), "99");
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select vezes from formapagto where codigo = 2"), "99");

    // The other form: its own value, the box's range 1 to 99.
    Pesquisa(f, 0, "1");
    EXPECT_EQ(vezes->text(), "5");
    f.acoes(2);
    for (int i = 0; i < 120; ++i) Tecla(vezes, Qt::Key_Up);
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select vezes from formapagto where codigo = 1"), "99");
}

// "Vezes" typed past its range (1 to 99) is told by its label when saving,
// as the other numbers are, and nothing is stored; the record stays in
// editing to be mended. (The box used to keep 20 of a typed 200 and save it.)
TEST_F(CadFormasPagto, VezesDigitadoForaDaFaixaRecusadoPeloRotulo) {
    Grava("insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values "
          "(1, 'CREDIARIO', 0, 5, 0, 'N')");
    TfcadFormasPagto f(*dm_, nullptr);
    f.FormShow();
    for (const char* digitado : {"200", "0"}) {
        GravacaoRecusada(f, 2, f.dbspnVEZES, digitado, "O campo \"Vezes\" deve estar entre 1 e 99.");
        EXPECT_EQ(Committed("select vezes from formapagto where codigo = 1"), "5") << digitado;
    }
    f.acoes(2);
    Digita(f.dbspnVEZES, "12");
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Committed("select vezes from formapagto where codigo = 1"), "12");
}

// Two terminals edit the second of two forms a search found. The other
// saves it after "Alterar": nothing is written, the message names the form
// and what was saved there one field a line, and the form shows that same
// form as stored (never its neighbour in the list); the edit made from
// there saves that form only.
TEST_F(CadFormasPagto, ConflitoNoSegundoDeDoisMostraEGravaSoOMesmoRegistro) {
    GravaTodos({"insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values "
                "(1, 'DINHEIRO', 0, 1, 0, 'N')",
                "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values "
                "(2, 'CARTÃO DE CRÉDITO', 0, 1, 0, 'N')",
                "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values "
                "(3, 'CARTÃO DE DÉBITO', 1, 1, 0, 'N')"});
    TfcadFormasPagto f(*dm_, nullptr);
    f.FormShow();
    Pesquisa(f, 1, "cartão");
    ASSERT_EQ(Total(f), "Total de Registros Encontrados = 2");
    f.btnlastClick();
    ASSERT_EQ(f.dbedtDESCRICAO->text(), "CARTÃO DE DÉBITO");
    f.acoes(2);
    Digita(f.dbedtDESCRICAO, "cartão débito");
    Grava("update formapagto set descricao = 'DÉBITO', desconto = 2.5 where codigo = 3");  // the other terminal
    EXPECT_EQ(Gravar(f),
              "A forma de pagamento foi alterada em outro terminal depois que você começou a editar; nada foi "
              "gravado. O que foi gravado lá:\nDescrição: CARTÃO DE DÉBITO → DÉBITO\nDesconto: 0,00 → 2,50\nO "
              "cadastro mostra agora a forma de pagamento gravada: faça de novo as suas alterações.");
    EXPECT_FALSE(f.GravarVisivel());
    EXPECT_EQ(f.dbedtCODIGO->text(), "003");
    EXPECT_EQ(f.dbedtDESCRICAO->text(), "DÉBITO");
    EXPECT_EQ(f.dbedtDESCONTO->text(), "2,50");

    f.acoes(2);
    Digita(f.dbedtDESCRICAO, "débito loja");
    EXPECT_EQ(Gravar(f), "");
    EXPECT_EQ(Linhas("select codigo, descricao, desconto from formapagto order by codigo"),
              (std::vector<std::string>{"1|DINHEIRO|0.0000", "2|CARTÃO DE CRÉDITO|0.0000", "3|DÉBITO LOJA|2.5000"}));
}

// The search grid says what the codes mean, in the words of the record's page.
TEST_F(CadFormasPagto, GradeMostraOSignificadoDosCodigos) {
    GravaTodos({"insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values "
                "(1, 'DINHEIRO', 0, 1, 0, 'N')",
                "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values "
                "(2, 'DESCONTO', 1, 1, 0, 'S')"});
    TfcadFormasPagto f(*dm_, nullptr);
    f.FormShow();
    Pesquisa(f, 1, "DESCONTO");
    const TModeloDados& m = f.dbgrd1->Modelo();
    ASSERT_EQ(m.rowCount(), 1);
    std::map<std::string, std::string> linha;
    for (size_t c = 0; c < m.Colunas().size(); ++c) linha[m.Colunas()[c].campo] = m.Texto(0, static_cast<int>(c));
    EXPECT_EQ(linha["TIPO"], "Débito");
    EXPECT_EQ(linha["SENHA"], "Sim");
    EXPECT_EQ(linha["DESCRICAO"], "DESCONTO");
}

} // namespace
