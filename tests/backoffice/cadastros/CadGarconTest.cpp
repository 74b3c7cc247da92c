// Waiters: defaults of a new waiter, required fields, the password kept as
// a hash and never shown, the photo, and the phone search.
#include "backoffice/cadastros/cadGarcon.h"

#include <QFile>
#include <QImage>
#include <QTemporaryDir>

#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "platform/PasswordHash.h"
#include "platform/ui/DbImagem.h"
#include "pos/comum/uGradeDados.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

class CadGarcon : public CadastroTeste {
protected:
    void SetUp() override {
        CadastroTeste::SetUp();
        // The waiters table is emptied, so the new waiter's code follows only the record each test
        // inserts.
        Esvazia("garcon");
    }
};

TEST_F(CadGarcon, NovoGarcomComSenhaEFoto) {
    Grava("insert into garcon (codigo, nome, datacad, comissao) values (4, 'ANA', '2024-01-02', 10)");
    TfcadGarcon f(*dm_, nullptr);
    f.FormShow();
    EXPECT_EQ(f.windowTitle(), "Garçon");
    EXPECT_EQ(f.dbedtNOME->text(), "ANA");
    // The stored commission 10 is shown with two decimals and a comma.
    EXPECT_EQ(f.dbedtCOMISSAO->text(), "10,00");

    f.acoes(1);
    // A new record starts on today's date with a commission of 0,00.
    EXPECT_EQ(f.dbedtDATACAD->text().toStdString(), FormatBR::Data(Date()));
    EXPECT_EQ(f.dbedtCOMISSAO->text(), "0,00");
    Digita(f.dbedtNOME, "joão");
    Digita(f.dbedtTELEFONES, "(96) 99999-0000");
    Digita(f.dbedtSENHA, "abc123");
    // The temporary folder and the 8x8 image saved in it are removed when the test ends.
    QTemporaryDir pasta;
    QImage figura(8, 8, QImage::Format_RGB32);
    figura.fill(Qt::blue);
    ASSERT_TRUE(figura.save(pasta.filePath("f.png")));
    ASSERT_TRUE(f.dbimgFOTO->Carrega(pasta.filePath("f.png").toStdString()));
    f.acoes(4);
    ASSERT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();

    // The new waiter takes code 5, after the stored 4, and the name is saved in capitals.
    EXPECT_EQ(Committed("select nome from garcon where codigo = 5"), "JOÃO");
    const std::string senha = Committed("select senha from garcon where codigo = 5");
    EXPECT_TRUE(PasswordHash::IsHash(senha)) << senha;
    EXPECT_TRUE(PasswordHash::Verify("ABC123", senha));  // typed in capitals, as the app's login sends it
    // The stored photo has exactly the file's byte count, so the file's bytes are stored
    // unchanged.
    EXPECT_EQ(Committed("select octet_length(foto) from garcon where codigo = 5"),
              std::to_string(QFile(pasta.filePath("f.png")).size()));
    EXPECT_EQ(f.dbedtSENHA->text(), "");  // never shown, not even as its hash

    // An edit that leaves the password empty keeps the stored one.
    f.acoes(2);
    EXPECT_EQ(f.dbedtSENHA->text(), "");
    Digita(f.dbedtTELEFONES, "3333-4444");
    f.acoes(4);
    // The hash is unchanged after an edit that left the password field empty.
    EXPECT_EQ(Committed("select senha from garcon where codigo = 5"), senha);
    EXPECT_EQ(Committed("select telefones from garcon where codigo = 5"), "3333-4444");
}

TEST_F(CadGarcon, CamposObrigatorios) {
    TfcadGarcon f(*dm_, nullptr);
    f.FormShow();
    struct Caso {
        // A pointer to a member lets each case clear a different field of the same form.
        QLineEdit* TfcadGarcon::*controle;
        std::string mensagem;
    } casos[] = {
        {&TfcadGarcon::dbedtNOME, "O campo \"Nome\" deve ser preenchido."},
        {&TfcadGarcon::dbedtDATACAD, "O campo \"Data\" deve ser preenchido."},
        {&TfcadGarcon::dbedtCOMISSAO, "O campo \"Comissão\" deve ser preenchido."},
    };
    for (const Caso& c : casos) {
        dialogos_->ClearShown();
        f.acoes(1);
        Digita(f.dbedtNOME, "BETO");
        (f.*c.controle)->clear();
        f.acoes(4);
        EXPECT_EQ(UltimoDialogo(), c.mensagem);
        EXPECT_EQ(dm_->qGarcon.State(), TDataSetState::Insert);
        // Action 3 runs after each refused save, before the next case starts a new record. The
        // count of 0 at the end shows that no refused record was committed.
        f.acoes(3);
    }
    EXPECT_EQ(Committed("select count(*) from garcon"), "0");
}

TEST_F(CadGarcon, PesquisaPorTelefoneEGradeSemSenha) {
    // Only ANA has a password, and the grid must still show no password or photo column.
    GravaTodos({"insert into garcon (codigo, nome, telefones, senha) values (1, 'ANA', '3222-1000', 'x')",
                "insert into garcon (codigo, nome, telefones) values (2, 'BIA', '9999-1000')",
                "insert into garcon (codigo, nome, telefones) values (3, 'CAIO', '3222-2000')"});
    TfcadGarcon f(*dm_, nullptr);
    f.FormShow();
    // "3222" finds ANA and CAIO, but not BIA, whose phone is 9999-1000.
    Pesquisa(f, 2, "3222");
    EXPECT_EQ(Total(f), "Total de Registros Encontrados = 2");
    for (const TColunaGrade& c : f.dbgrd1->Modelo().Colunas()) {
        EXPECT_NE(c.campo, "SENHA");
        EXPECT_NE(c.campo, "FOTO");
    }
}

// The commission is a percentage: 0 to 100, refused otherwise with the record kept in editing.
TEST_F(CadGarcon, ComissaoForaDeZeroACemRecusada) {
    TfcadGarcon f(*dm_, nullptr);
    f.FormShow();
    f.acoes(1);
    Digita(f.dbedtNOME, "bia");
    // The values are below 0, above 100, and one cent above 100.
    for (const char* comissao : {"-10", "150", "100,01"}) {
        Digita(f.dbedtCOMISSAO, comissao);
        f.acoes(4);
        EXPECT_EQ(UltimoDialogo(), "O campo \"Comissão\" deve estar entre 0,00 e 100,00.") << comissao;
        EXPECT_EQ(dm_->qGarcon.State(), TDataSetState::Insert);
    }
    Digita(f.dbedtCOMISSAO, "100");
    f.acoes(4);
    // Exactly 100 is accepted, so the upper bound is inclusive; it is stored with four decimals.
    EXPECT_EQ(Committed("select comissao from garcon where nome = 'BIA'"), "100.0000") << UltimoDialogo();
}

} // namespace
