// The NFC-e data dialog: buyer's data always, card data for card payments.
#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QKeyEvent>

#include "pos/nfce/useleDadosNFCe.h"
#include "tests/pos/nfce/NFCeFixture.h"

namespace {

// Adds nothing to NFCeFixture; the tests use its database, whose card_bandeira rows are picked by
// index, and its dialogos_ to see what the dialog told the cashier.
class DadosNFCeTest : public NFCeFixture {};

// Sends a press and then a release, both carrying the same text, through QApplication::sendEvent,
// so the widget has handled the key before the call returns.
void Tecla(QWidget* w, int tecla, const QString& texto = {}) {
    QKeyEvent aperta(QEvent::KeyPress, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &aperta);
    QKeyEvent solta(QEvent::KeyRelease, tecla, Qt::NoModifier, texto);
    QApplication::sendEvent(w, &solta);
}

// Typed as the cashier types it, key after key.
void Digita(QWidget* w, const QString& texto) {
    // Key_unknown carries no key of its own, so only the text is typed. Each character goes
    // through the field's own key handling, which setText skips: the filters, the upper-casing and
    // the length limit all apply.
    for (QChar c : texto) Tecla(w, Qt::Key_unknown, QString(c));
}

// Forms 2 and 3 are the card payments here. The brand list holds three brands, and VISA is shown
// first.
TEST_F(DadosNFCeTest, CardPaymentsAskForBrandAndAuthorisation) {
    for (int forma : {2, 3}) {
        TfseleDadosNFCe d(forma);
        d.show();
        EXPECT_EQ(d.windowTitle(), "Dados para a NFCe");
        EXPECT_FALSE(d.cbBandeira->isHidden());
        EXPECT_FALSE(d.edtAutorizacao->isHidden());
        ASSERT_EQ(d.cbBandeira->count(), 3);
        EXPECT_EQ(d.cbBandeira->currentText(), "VISA");
        // The result keeps the brand's code, not its index: index 2 gives code 5.
        d.cbBandeira->setCurrentIndex(2);  // ELO carries its code 5
        // The dots, the dash and the trailing 'x' are dropped as they are typed, so the CPF is
        // kept as the 11 digits "12345678909".
        Digita(d.edtCPF, "123.456.789-09x");
        d.edtNome->setText("JOSÉ D'ÁVILA");
        Digita(d.edtAutorizacao, "ab12c");
        EXPECT_EQ(d.edtAutorizacao->text(), "AB12C");
        d.btnConfirmar->click();
        EXPECT_EQ(d.result(), QDialog::Accepted);
        ASSERT_TRUE(d.Resultado());
        EXPECT_EQ(d.Resultado()->CPF, "12345678909");
        EXPECT_EQ(d.Resultado()->Nome, "JOSÉ D'ÁVILA");
        ASSERT_EQ(d.Resultado()->Cartoes.size(), 1u);
        EXPECT_EQ(d.Resultado()->Cartoes[0].Bandeira, 5);
        EXPECT_EQ(d.Resultado()->Cartoes[0].Autorizacao, "AB12C");
    }
}

// Cash, another code, or an order without payments (-1).
TEST_F(DadosNFCeTest, OtherPaymentsAskOnlyForTheBuyer) {
    // With forms 0, 4 and -1 the card fields stay hidden, the brand list is never filled, and no
    // card entry is made.
    for (int forma : {0, 4, -1}) {
        TfseleDadosNFCe d(forma);
        d.show();
        EXPECT_TRUE(d.cbBandeira->isHidden());
        EXPECT_TRUE(d.edtAutorizacao->isHidden());
        EXPECT_EQ(d.cbBandeira->count(), 0);
        // A hidden field is never read, so the text set here still leaves Cartoes empty.
        d.edtAutorizacao->setText("XYZ");  // hidden: never read
        d.btnConfirmar->click();
        ASSERT_TRUE(d.Resultado());
        EXPECT_EQ(d.Resultado()->CPF, "");
        EXPECT_TRUE(d.Resultado()->Cartoes.empty());
    }
}

TEST_F(DadosNFCeTest, WithoutBrandsACardPaymentGoesWithoutBrand) {
    Grava("delete from card_bandeira");
    TfseleDadosNFCe d(2);
    d.show();
    EXPECT_EQ(d.cbBandeira->count(), 0);
    d.btnConfirmar->click();
    ASSERT_TRUE(d.Resultado());
    ASSERT_EQ(d.Resultado()->Cartoes.size(), 1u);
    EXPECT_FALSE(d.Resultado()->Cartoes[0].Bandeira);
    GravaTodos({"insert into card_bandeira (codigo, descricao) values (0, 'VISA')",
                "insert into card_bandeira (codigo, descricao) values (1, 'MASTERCARD')",
                "insert into card_bandeira (codigo, descricao) values (5, 'ELO')"});
}

// Two card payments: brand and authorisation asked for each one.
TEST_F(DadosNFCeTest, EachCardPaymentHasItsOwnBrandAndAuthorisation) {
    // Each (name, amount) pair gets its own brand list and authorisation field, in the same order
    // in cbBandeiras and edtAutorizacoes.
    TfseleDadosNFCe d(2, {{"CREDITO", Currency(20)}, {"DEBITO", Currency::FromString("15.50")}});
    d.show();
    ASSERT_EQ(d.cbBandeiras.size(), 2u);
    QStringList rotulos;
    for (QLabel* l : d.findChildren<QLabel*>()) rotulos << l->text();
    // Cards are counted from 1, and the amount is written with a comma, so 15.50 shows as "15,50".
    EXPECT_TRUE(rotulos.contains(QString::fromUtf8("CARTÃO 2: DEBITO R$ 15,50")))
        << rotulos.join("|").toStdString();
    d.cbBandeiras[0]->setCurrentIndex(1);  // MASTERCARD, code 1
    Digita(d.edtAutorizacoes[0], "m1");
    d.cbBandeiras[1]->setCurrentIndex(2);  // ELO, code 5
    Digita(d.edtAutorizacoes[1], "e2");
    d.btnConfirmar->click();
    ASSERT_TRUE(d.Resultado());
    const TCartaoNFCe& c = d.Resultado()->Cartoes;
    ASSERT_EQ(c.size(), 2u);
    EXPECT_EQ(c[0].Bandeira, 1);
    EXPECT_EQ(c[0].Autorizacao, "M1");
    EXPECT_EQ(c[1].Bandeira, 5);
    EXPECT_EQ(c[1].Autorizacao, "E2");
}

// The name fits the document (60 characters); a CPF or CNPJ is confirmed
// only with its check digits right, and nothing else than 11 or 14 digits.
TEST_F(DadosNFCeTest, BuyerNameAndDocumentAreCheckedBeforeConfirming) {
    {
        TfseleDadosNFCe d(0);
        d.show();
        Digita(d.edtNome, QString(70, 'A'));
        EXPECT_EQ(d.edtNome->text().size(), 60);
    }
    // Each case is a document set in the CPF field, with whether Confirmar accepts it.
    const struct {
        const char* documento;
        bool aceito;
    } casos[] = {
        {"", true},
        {"52998224725", true},      // CPF
        {"11222333000181", true},   // CNPJ
        {"52998224726", false},     // CPF with a wrong digit
        {"11111111111", false},     // repeated digits
        {"11222333000182", false},  // CNPJ with a wrong digit
        {"112223330001", false},    // 12 digits
        {"5299822472", false},      // 10 digits
    };
    for (const auto& c : casos) {
        // The shown dialogs are cleared for each case, so Shown() holds only this case's warning.
        // A refused document shows one, an accepted one shows none.
        dialogos_->ClearShown();
        TfseleDadosNFCe d(0);
        d.show();
        d.edtCPF->setText(c.documento);
        d.btnConfirmar->click();
        EXPECT_EQ(d.Resultado().has_value(), c.aceito) << c.documento;
        EXPECT_EQ(dialogos_->Shown().empty(), c.aceito) << c.documento;
        if (!c.aceito) {
            // A refusal leaves Resultado empty and the dialog open, so the cashier can correct the
            // document.
            EXPECT_TRUE(d.isVisible()) << c.documento;
        }
    }
}

TEST_F(DadosNFCeTest, CancellingGivesNothing) {
    TfseleDadosNFCe d(2);
    d.show();
    d.edtCPF->setText("12345678909");
    // Cancelling gives no result, even with a valid CPF typed in.
    d.btnCancelar->click();
    EXPECT_EQ(d.result(), QDialog::Rejected);
    EXPECT_FALSE(d.Resultado());
}

// Enter moves from field to field and presses the button that has the focus.
TEST_F(DadosNFCeTest, EnterMovesToTheNextControl) {
    TfseleDadosNFCe d(3);
    d.show();
    // The dialog must be the active window, or focusWidget() would not follow the focus moves
    // below.
    QApplication::setActiveWindow(&d);
    d.edtCPF->setFocus();
    Tecla(d.edtCPF, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.edtNome);
    // The keypad's Enter moves the focus just as Return does.
    Tecla(d.edtNome, Qt::Key_Enter);
    EXPECT_EQ(d.focusWidget(), d.cbBandeira);
    Tecla(d.cbBandeira, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.edtAutorizacao);
    Tecla(d.edtAutorizacao, Qt::Key_Return);
    EXPECT_EQ(d.focusWidget(), d.btnConfirmar);
    EXPECT_TRUE(d.isVisible());
    // Return on the focused Confirmar accepts the dialog and closes it, with the same result as a
    // click.
    Tecla(d.btnConfirmar, Qt::Key_Return);
    EXPECT_FALSE(d.isVisible());
    EXPECT_TRUE(d.Resultado());
}

} // namespace
