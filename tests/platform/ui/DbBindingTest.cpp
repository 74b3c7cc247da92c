// Controls bound to a record set of a real database: they show the current
// record, follow it, and what is typed is what gets posted.
#include "platform/ui/DbBinding.h"

#include <gtest/gtest.h>

#include <QAbstractItemView>
#include <QApplication>
#include <QBuffer>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QImage>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QClipboard>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QtTest/QTest>

#include "platform/Exception.h"
#include "platform/db/DbDataSet.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/DbImagem.h"
#include "platform/ui/DbNavegador.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/support/TempDatabase.h"

namespace {

class DbBindingTest : public ::testing::Test {
protected:
    // A database of each test's own: the tests write to it.
    void CriaBanco() {
        db_ = std::make_unique<TempDatabase>();
        auto c = db_->Connect();
        TDbScript(*c).Execute(R"(
            create table grupos (codigo integer not null primary key, nome varchar(30));
            create table fichas (codigo integer not null primary key, nome varchar(20), ativo char(1),
                                 tipo integer, valor numeric(15,2), data date, grupo integer, cep varchar(10),
                                 vezes integer, senha varchar(120), foto blob sub_type 0, total bigint);
            commit;
            insert into grupos values (1, 'BEBIDAS');
            insert into grupos values (2, 'PRATOS');
            insert into fichas (codigo, nome, ativo, tipo, valor, data, grupo, cep, vezes, senha)
              values (1, 'ÁGUA', 'S', 0, 12.5, '2024-03-05', 2, '68.900-123', 3, 'pbkdf2$1$a$b');
            insert into fichas (codigo, nome, ativo, tipo, valor, data, grupo, cep, vezes)
              values (2, 'SUCO', 'N', 1, 7, '2023-12-31', 1, null, 1);
            commit;)");
    }

    void SetUp() override {
        CriaBanco();
        conn_ = db_->Connect();
        grupos_ = std::make_unique<TDbDataSet>(*conn_);
        grupos_->SetSQL("select * from grupos order by codigo");
        grupos_->Open();
        dados_ = std::make_unique<TDbDataSet>(*conn_);
        dados_->SetSQL("select * from fichas order by codigo");
        b_ = std::make_unique<TDbBinding>(*dados_);
        b_->Edit(&codigo_, "CODIGO", TDbBinding::TEdit().Digitos(4).SomenteLeitura());
        b_->Edit(&nome_, "NOME");
        b_->Edit(&valor_, "VALOR");
        b_->Edit(&data_, "DATA", TDbBinding::TEdit().Mascara("!99/99/0000;1;_"));
        b_->Edit(&cep_, "CEP", TDbBinding::TEdit().Mascara("00.000-000;1;_"));
        b_->Edit(&senha_, "SENHA", TDbBinding::TEdit().Senha());
        b_->Edit(&total_, "TOTAL");
        b_->Marca(&ativo_, "ATIVO");
        tipo_.addButton(&credito_, 0);
        tipo_.addButton(&debito_, 1);
        b_->Opcoes(&tipo_, "TIPO", {0, 1});
        b_->Lookup(&grupo_, "GRUPO", *grupos_, "CODIGO", "NOME");
        b_->Numero(&vezes_, "VEZES");
        b_->Imagem(&foto_, "FOTO");
        dados_->Open();
    }
    void TearDown() override {
        b_.reset();
        dados_.reset();
        grupos_.reset();
        conn_.reset();
        db_.reset();
    }

    // The row as the database holds it (read on a connection of its own).
    std::string Coluna(int codigo, const std::string& coluna) {
        auto c = db_->Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        q.SetSQL("select " + coluna + " from fichas where codigo = " + std::to_string(codigo));
        q.Open();
        return q.IsEmpty() ? "<nenhuma>" : q.Fields(0).IsNull() ? "<nulo>" : q.Fields(0).AsString();
    }
    void Confirma() { dados_->Transaction().CommitRetaining(); }
    static void Digita(QLineEdit& e, const char* texto) {
        e.selectAll();
        QTest::keyClick(&e, Qt::Key_Delete);
        // Key by key, as typed (accented letters included).
        for (QChar c : QString::fromUtf8(texto)) {
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(c));
            QApplication::sendEvent(&e, &tecla);
        }
    }

    std::unique_ptr<TempDatabase> db_;
    std::unique_ptr<TDbConnection> conn_;
    std::unique_ptr<TDbDataSet> grupos_;
    std::unique_ptr<TDbDataSet> dados_;
    QLineEdit codigo_, nome_, valor_, data_, cep_, senha_, total_;
    QCheckBox ativo_;
    QRadioButton credito_{"Crédito"}, debito_{"Débito"};
    QButtonGroup tipo_;
    QComboBox grupo_;
    QSpinBox vezes_;
    TDbImagem foto_;
    std::unique_ptr<TDbBinding> b_;
};

TEST_F(DbBindingTest, MostraORegistroAtualESegueOsMovimentos) {
    EXPECT_EQ(codigo_.text(), "0001");
    EXPECT_EQ(nome_.text(), "ÁGUA");
    EXPECT_EQ(valor_.text(), "12,50");
    EXPECT_EQ(data_.text(), "05/03/2024");
    EXPECT_EQ(cep_.text(), "68.900-123");
    EXPECT_EQ(senha_.text(), "");  // a stored password is never shown
    EXPECT_TRUE(ativo_.isChecked());
    EXPECT_TRUE(credito_.isChecked());
    EXPECT_EQ(grupo_.currentText(), "PRATOS");
    EXPECT_EQ(vezes_.value(), 3);

    dados_->Next();
    EXPECT_EQ(codigo_.text(), "0002");
    EXPECT_EQ(nome_.text(), "SUCO");
    EXPECT_EQ(valor_.text(), "7,00");
    EXPECT_EQ(data_.text(), "31/12/2023");
    EXPECT_EQ(cep_.displayText(), "__.___-___");  // no value
    EXPECT_FALSE(ativo_.isChecked());
    EXPECT_TRUE(debito_.isChecked());
    EXPECT_FALSE(credito_.isChecked());
    EXPECT_EQ(grupo_.currentText(), "BEBIDAS");

    dados_->Close();
    EXPECT_EQ(nome_.text(), "");
    EXPECT_EQ(grupo_.currentIndex(), -1);
}

// A narrow list opens as wide as its longest item, read again with the rows,
// in every style the login offers (some open the list only as wide as the box).
TEST_F(DbBindingTest, ListaAbertaMostraOItemMaisLongoInteiro) {
    const QString longo = QString::fromUtf8("REFEIÇÕES E PORÇÕES DA CASA");
    {
        auto c = db_->Connect();
        TDbScript(*c).Execute("insert into grupos values (3, '" + longo.toStdString() + "'); commit;");
    }
    grupos_->Close();
    grupos_->Open();
    ASSERT_EQ(grupo_.count(), 3);
    grupo_.setFixedWidth(60);
    grupo_.show();
    for (const QString& nome : QStyleFactory::keys()) {
        std::unique_ptr<QStyle> estilo(QStyleFactory::create(nome));
        grupo_.setStyle(estilo.get());
        grupo_.showPopup();
        EXPECT_GT(grupo_.view()->width(), grupo_.view()->fontMetrics().horizontalAdvance(longo)) << nome.toStdString();
        grupo_.hidePopup();
        grupo_.setStyle(nullptr);
    }
}

TEST_F(DbBindingTest, SoEditaEnquantoORegistroEstaEmEdicao) {
    EXPECT_TRUE(nome_.isReadOnly());
    EXPECT_FALSE(ativo_.isEnabled());
    EXPECT_FALSE(grupo_.isEnabled());
    dados_->Edit();
    EXPECT_FALSE(nome_.isReadOnly());
    EXPECT_TRUE(ativo_.isEnabled());
    EXPECT_TRUE(credito_.isEnabled());
    EXPECT_TRUE(codigo_.isReadOnly());  // the code is never typed
    dados_->Cancel();
    EXPECT_TRUE(nome_.isReadOnly());
}

TEST_F(DbBindingTest, OQueEDigitadoEGravadoNoBanco) {
    dados_->Edit();
    Digita(nome_, "água de coco");
    EXPECT_EQ(nome_.text(), "ÁGUA DE COCO");  // capitals, accents too
    Digita(valor_, "1.234,5");
    Digita(data_, "01022025");
    Digita(cep_, "01001000");
    Digita(senha_, "segredo");
    ativo_.click();
    debito_.click();
    QTest::keyClick(&grupo_, Qt::Key_Up);  // from PRATOS to BEBIDAS
    vezes_.setValue(6);
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "nome"), "ÁGUA DE COCO");
    EXPECT_EQ(Coluna(1, "valor"), "1234.50");
    EXPECT_EQ(Coluna(1, "extract(day from data) || '/' || extract(month from data) || '/' || extract(year from data)"),
              "1/2/2025");
    EXPECT_EQ(Coluna(1, "cep"), "01.001-000");
    EXPECT_EQ(Coluna(1, "senha"), "SEGREDO");  // hashing is the data module's rule, not the control's
    EXPECT_EQ(Coluna(1, "ativo"), "N");
    EXPECT_EQ(Coluna(1, "tipo"), "1");
    EXPECT_EQ(Coluna(1, "grupo"), "1");
    EXPECT_EQ(Coluna(1, "vezes"), "6");
    EXPECT_EQ(senha_.text(), "");
}

// A 64-bit column takes every number of its range, and its message names
// the range digit by digit (a double would round the bounds).
TEST_F(DbBindingTest, ABigintColumnTakesItsWholeRangeAndNamesItExactly) {
    const std::string faixa = "informe um número inteiro de -9.223.372.036.854.775.808 a 9.223.372.036.854.775.807.";
    dados_->Edit();
    for (const char* fora : {"9.223.372.036.854.775.808", "-9.223.372.036.854.775.809"}) {
        SCOPED_TRACE(fora);
        Digita(total_, fora);
        try {
            dados_->Post();
            ADD_FAILURE() << "aceito";
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.what(), "\"" + std::string(fora) + "\" não é um valor válido para o campo \"TOTAL\": " + faixa);
        }
    }
    Digita(total_, "9.223.372.036.854.775.807");
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "total"), "9223372036854775807");
}

// A pasted text brings control characters (ESC p opens a cash drawer when
// the name is printed): none of them is stored, whichever way the text came.
TEST_F(DbBindingTest, ControlCharactersOfAPasteAreNotStored) {
    dados_->Edit();
    QApplication::clipboard()->setText(QString::fromUtf8("SUCO\x1Bp0\x19\tDE\x7F UVA\xC2\x9B"));
    nome_.selectAll();
    QTest::keyClick(&nome_, Qt::Key_V, Qt::ControlModifier);
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "nome"), "SUCOP0DE UVA");
    dados_->Edit();
    nome_.setText(QString::fromUtf8("LIM\x10\x14\x01\x05" "AO"));
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "nome"), "LIMAO");
}

TEST_F(DbBindingTest, MascaraTrocadaValeParaOQueEGravado) {
    b_->Mascara(&cep_, "00.000-000;0;_");  // from now on without the literals
    EXPECT_EQ(cep_.displayText(), "68.900-123");
    dados_->Edit();
    Digita(cep_, "01001000");
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "cep"), "01001000");
}

TEST_F(DbBindingTest, CliqueNoMeioDeUmaMascaraVaziaDigitaDoComeco) {
    dados_->Next();  // no CEP
    dados_->Edit();
    cep_.resize(200, 30);
    QTest::mouseClick(&cep_, Qt::LeftButton, Qt::NoModifier, QPoint(150, 15));
    QTest::keyClicks(&cep_, "68900123");
    EXPECT_EQ(cep_.displayText(), "68.900-123");
}

// Only what a user changed is written: with the name typed, a group code
// the list does not hold (another terminal added it after the list was read),
// a number beyond the spin box's range and a flag never set keep what the
// row holds; the code shows as itself. The controls the user did change
// beside them are written.
TEST_F(DbBindingTest, SoOQueOUsuarioMudouEGravado) {
    {
        auto c = db_->Connect();
        TDbScript(*c).Execute("insert into grupos values (7, 'PORÇÕES');"
                              "update fichas set grupo = 7, vezes = 150, ativo = null where codigo = 1;"
                              "update fichas set vezes = 150, ativo = null where codigo = 2; commit;");
    }
    vezes_.setRange(0, 99);
    dados_->Close();
    dados_->Open();
    EXPECT_EQ(grupo_.currentIndex(), -1);
    EXPECT_EQ(grupo_.placeholderText(), "7");
    dados_->Edit();
    Digita(nome_, "AGUA");
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "nome"), "AGUA");
    EXPECT_EQ(Coluna(1, "grupo"), "7");
    EXPECT_EQ(Coluna(1, "vezes"), "150");
    EXPECT_EQ(Coluna(1, "ativo"), "<nulo>");
    EXPECT_EQ(Coluna(1, "tipo"), "0");

    // The neighbour on the next row: the controls the user changes are written.
    dados_->Next();
    EXPECT_EQ(grupo_.currentText(), "BEBIDAS");
    EXPECT_EQ(grupo_.placeholderText(), "");
    dados_->Edit();
    QTest::keyClick(&grupo_, Qt::Key_Down);  // PRATOS
    EXPECT_EQ(vezes_.value(), 150);          // shown as stored, beyond the range
    vezes_.stepDown();                       // into the range: its top
    ativo_.click();
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(2, "grupo"), "2");
    EXPECT_EQ(Coluna(2, "vezes"), "99");
    EXPECT_EQ(Coluna(2, "ativo"), "S");
}

// A number typed into a spin box past its range (0 to 99 here) is kept as
// typed, not cut to fit (200 kept as 20), and refuses the post naming the
// field; nothing reaches the row. Steps stop at the bounds; a number within
// them is written.
TEST_F(DbBindingTest, NumeroDigitadoForaDaFaixaDaCaixaRecusaOPostPeloRotulo) {
    vezes_.setAccessibleName("Vezes");
    const struct {
        const char* digitado;
        const char* recusa;  // null: written
    } casos[] = {
        {"200", "O campo \"Vezes\" deve estar entre 0 e 99."},
        {"-3", "O campo \"Vezes\" deve estar entre 0 e 99."},
        {"45", nullptr},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.digitado);
        dados_->Edit();
        vezes_.setFocus();
        vezes_.selectAll();
        for (QChar ch : QString::fromUtf8(c.digitado)) {
            QKeyEvent tecla(QEvent::KeyPress, Qt::Key_unknown, Qt::NoModifier, QString(ch));
            QApplication::sendEvent(&vezes_, &tecla);
        }
        EXPECT_EQ(vezes_.text().toStdString(), c.digitado) << "shown as typed";
        if (c.recusa) {
            try {
                dados_->Post();
                ADD_FAILURE() << "posted";
            } catch (const EConvertError& e) {
                EXPECT_EQ(std::string(e.what()), c.recusa);
            }
            EXPECT_EQ(dados_->State(), TDataSetState::Edit);
            dados_->Cancel();
        } else {
            dados_->Post();
            Confirma();
        }
    }
    EXPECT_EQ(Coluna(1, "vezes"), "45");

    dados_->Edit();
    vezes_.setValue(98);
    vezes_.stepUp();
    vezes_.stepUp();
    EXPECT_EQ(vezes_.value(), 99) << "a step stops at the top";
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "vezes"), "99");
}

TEST_F(DbBindingTest, SenhaNaoDigitadaNaoMudaOCampo) {
    dados_->Edit();
    Digita(nome_, "AGUA");
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "senha"), "pbkdf2$1$a$b");
}

TEST_F(DbBindingTest, NovoRegistroMostraOsPadroesEValorInvalidoImpedeOPost) {
    dados_->OnNewRecord = [](TDbRecordSet& r) {
        r.FieldByName("ATIVO").SetString("S");
        r.FieldByName("VEZES").SetInteger(1);
    };
    dados_->Append();
    EXPECT_TRUE(ativo_.isChecked());
    EXPECT_EQ(vezes_.value(), 1);
    EXPECT_EQ(nome_.text(), "");
    // A value set by code while editing shows at once.
    dados_->FieldByName("NOME").SetString("NOVO");
    EXPECT_EQ(nome_.text(), "NOVO");

    codigo_.setText("9");  // read-only: never written
    dados_->FieldByName("CODIGO").SetInteger(3);
    Digita(valor_, "12,3,4");
    EXPECT_THROW(dados_->Post(), EConvertError);
    EXPECT_EQ(dados_->State(), TDataSetState::Insert);  // still editable
    Digita(valor_, "12,34");
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(3, "valor"), "12.34");
    EXPECT_EQ(Coluna(3, "nome"), "NOVO");
}

TEST_F(DbBindingTest, ImagemCarregadaELimpa) {
    QTemporaryDir pasta;
    const QString arquivo = pasta.filePath("foto.png");
    QImage figura(4, 3, QImage::Format_RGB32);
    figura.fill(Qt::red);
    ASSERT_TRUE(figura.save(arquivo));
    const QString texto = pasta.filePath("nao.png");
    {
        QFile f(texto);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("isto não é imagem");
    }
    auto dialogos = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs* registro = dialogos.get();
    auto antes = SetDialogs(std::move(dialogos));

    dados_->Edit();
    EXPECT_FALSE(foto_.Carrega(texto.toStdString()));
    ASSERT_EQ(registro->Shown().size(), 1u);
    ASSERT_TRUE(foto_.Carrega(arquivo.toStdString()));
    EXPECT_FALSE(foto_.pixmap().isNull());
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "octet_length(foto)"), std::to_string(QFile(arquivo).size()));

    dados_->Edit();
    foto_.Limpa();
    dados_->Post();
    Confirma();
    EXPECT_EQ(Coluna(1, "foto"), "<nulo>");
    SetDialogs(std::move(antes));
}

TEST_F(DbBindingTest, NavegadorSoMoveOndePode) {
    QPushButton anterior, proximo;
    TDbNavegador nav(*dados_, &anterior, &proximo);
    EXPECT_FALSE(anterior.isEnabled());
    EXPECT_TRUE(proximo.isEnabled());
    proximo.click();
    EXPECT_EQ(nome_.text(), "SUCO");
    EXPECT_TRUE(anterior.isEnabled());
    EXPECT_FALSE(proximo.isEnabled());  // last record
    dados_->Edit();
    EXPECT_FALSE(anterior.isEnabled());  // while editing
    dados_->Cancel();
    EXPECT_TRUE(anterior.isEnabled());
    dados_->Close();
    dados_->SetSQL("select * from fichas where codigo = 0");
    dados_->Open();
    EXPECT_FALSE(anterior.isEnabled());  // empty
    EXPECT_FALSE(proximo.isEnabled());
}

} // namespace
