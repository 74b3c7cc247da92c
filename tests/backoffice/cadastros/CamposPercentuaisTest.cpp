// The percentages of the registration forms: columns of four places shown
// with two. Saving a record rewrites only what was typed, so a rate stored
// with more places than its edit shows survives the save of any other field;
// a rate typed with more places than the edit shows is refused, not rounded.
#include <QLineEdit>

#include <functional>
#include <memory>

#include "backoffice/cadastros/cadCliente.h"
#include "backoffice/cadastros/cadFormasPagto.h"
#include "backoffice/cadastros/cadGarcon.h"
#include "backoffice/cadastros/cadProdutos.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

struct TCasoPercentual {
    const char* nome;
    std::function<std::unique_ptr<TfCadastroBase>(TDM&)> cria;
    const char* linha;     // the record, its rate with four places
    const char* rotulo;    // the rate's edit
    const char* coluna;
    const char* guardado;  // the rate as the database gives it back
    const char* mostrado;  // ... and as its edit shows it
    const char* outro;     // another edit of the record, changed and saved
    const char* tabela;
    const char* legenda;   // the rate's label, as a refusal names it
};

class CamposPercentuais : public CadastroTeste {
protected:
    static std::vector<TCasoPercentual> Casos() {
        return {
            {"comissão do garçom", [](TDM& dm) { return std::make_unique<TfcadGarcon>(dm, nullptr); },
             "insert into garcon (codigo, nome, datacad, comissao) values (1, 'ANA', '2024-01-02', 10.125)",
             "dbedtCOMISSAO", "comissao", "10.1250", "10,13", "dbedtNOME", "garcon", "Comissão"},
            {"desconto da forma de pagamento", [](TDM& dm) { return std::make_unique<TfcadFormasPagto>(dm, nullptr); },
             "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values (1, 'CONVENIO', 0, 1, "
             "7.3333, 'N')",
             "dbedtDESCONTO", "desconto", "7.3333", "7,33", "dbedtDESCRICAO", "formapagto", "Desconto"},
            {"desconto do cliente", [](TDM& dm) { return std::make_unique<TfcadCliente>(dm, nullptr); },
             "insert into clientes (codigo, tipo, nome, convenio, desconto) values (1, 1, 'MARIA', 1, 2.5055)", "dbedtDESCONTO",
             "desconto", "2.5055", "2,51", "dbedtNOME", "clientes", "%Desconto"},
            {"tributos do produto", [](TDM& dm) { return std::make_unique<TfcadProdutos>(dm, nullptr); },
             "insert into produtos (codigo, nome, cupom, grupo, fornecedor, custo, venda, carga, lucro, pgarcon, "
             "patendente) values (1, 'FRITAS', 'FRITAS', 1, 1, 8, 20, 17.4375, 99.9999, 3.3333, 1.0005)",
             "dbedtCARGA", "carga", "17.4375", "17,44", "dbedtNOME", "produtos", "% Tributos"},
        };
    }
    void SetUp() override {
        CadastroTeste::SetUp();
        for (const char* t : {"garcon", "formapagto", "clientes", "convenios", "produtos"}) Esvazia(t);
        Grava("delete from it_combo");  // a product's combo items, with no code of their own
        for (const char* t : {"grupos", "fornecedores"}) Esvazia(t);
        Grava("insert into convenios (codigo, nome) values (1, 'PADARIA CENTRAL')");
        Grava("insert into grupos (codigo, nome) values (1, 'PORÇÕES')");
        Grava("insert into fornecedores (codigo, nome) values (1, 'DISTRIBUIDORA NORTE')");
    }
    static QLineEdit* Edit(TfCadastroBase& f, const char* nome) {
        auto* e = f.findChild<QLineEdit*>(nome);
        EXPECT_TRUE(e) << nome;
        return e;
    }
    // The case's rate as stored.
    std::string Guardado(const TCasoPercentual& c) {
        return Committed(std::string("select ") + c.coluna + " from " + c.tabela + " where codigo = 1");
    }
};

TEST_F(CamposPercentuais, ARateNobodyTypedKeepsItsPlacesWhenAnotherFieldIsSaved) {
    for (const TCasoPercentual& c : Casos()) {
        Grava(c.linha);
        dialogos_->ClearShown();
        auto f = c.cria(*dm_);
        f->FormShow();
        QLineEdit* taxa = Edit(*f, c.rotulo);
        ASSERT_TRUE(taxa);
        EXPECT_EQ(taxa->text().toStdString(), c.mostrado) << c.nome;
        f->acoes(2);
        Digita(Edit(*f, c.outro), "NOVO NOME");
        f->acoes(4);
        EXPECT_TRUE(dialogos_->Shown().empty()) << c.nome << ": " << UltimoDialogo();
        EXPECT_EQ(Guardado(c), c.guardado) << c.nome;
        // Saved twice over: still the stored value.
        f->acoes(2);
        f->acoes(4);
        EXPECT_EQ(Guardado(c), c.guardado) << c.nome;
        f->FormClose();
    }
    // The product's other rates too (load, margin, waiter's and attendant's shares).
    EXPECT_EQ(Committed("select lucro || '|' || pgarcon || '|' || patendente from produtos where codigo = 1"),
              "99.9999|3.3333|1.0005");
}

TEST_F(CamposPercentuais, ARateTypedWithMorePlacesThanItsEditShowsIsRefused) {
    for (const TCasoPercentual& c : Casos()) {
        Grava(c.linha);
        auto f = c.cria(*dm_);
        f->FormShow();
        f->acoes(2);
        dialogos_->ClearShown();
        Digita(Edit(*f, c.rotulo), "10,125");
        f->acoes(4);
        EXPECT_EQ(UltimoDialogo(), std::string("\"10,125\" não é um valor válido para o campo \"") + c.legenda +
                                       "\": informe um número com no máximo 2 casas decimais.")
            << c.nome;
        EXPECT_TRUE(f->GravarVisivel()) << c.nome;
        EXPECT_EQ(Guardado(c), c.guardado) << c.nome;
        // Two places are taken as typed.
        dialogos_->ClearShown();
        Digita(Edit(*f, c.rotulo), "10,12");
        f->acoes(4);
        EXPECT_TRUE(dialogos_->Shown().empty()) << c.nome << ": " << UltimoDialogo();
        EXPECT_EQ(Guardado(c), "10.1200") << c.nome;
        f->FormClose();
    }
}

} // namespace
