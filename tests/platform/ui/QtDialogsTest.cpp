/*
 * Tests the Qt dialog wrapper by answering each dialog from inside its own event loop.
 * WhenModalShown is queued before each call, because MessageBox, ShowTyped, ShowMessage, InputText
 * and ChooseItem block until their dialog closes. Each answer first checks the box's title, text,
 * icon, Portuguese button labels and default button. It then presses Return or Escape or clicks a
 * button, and the test compares the returned result. Other tests check layout: every kind of line
 * break shows as one line break, boxes are at least as wide as their titles, input and choice
 * dialogs fit long content, and Qt's own file dialog shows Portuguese once the pt_BR translations
 * are loaded.
 */
#include "platform/ui/QtDialogs.h"

#include <gtest/gtest.h>

#include <QFileDialog>
#include <QInputDialog>
#include <QLabel>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <algorithm>

#include "platform/ui/TraducoesQt.h"
#include "tests/platform/ui/ModalDriver.h"

namespace {

// Only a press is sent, with no release; the tests rely on the dialog acting on Return and Escape
// at key press.
void Key(QWidget* w, int key) {
    QKeyEvent press(QEvent::KeyPress, key, Qt::NoModifier);
    QApplication::sendEvent(w, &press);
}

// Sorting keeps the comparison independent of the order in which the style lays out the buttons.
QStringList ButtonTexts(QMessageBox* box) {
    QStringList texts;
    for (auto* b : box->buttons()) texts << b->text();
    std::sort(texts.begin(), texts.end());
    return texts;
}

// This returns nullptr when no label matches, so a case's action text must equal a button's label
// exactly.
QAbstractButton* ButtonWithText(QMessageBox* box, const QString& text) {
    for (auto* b : box->buttons())
        if (b->text() == text) return b;
    return nullptr;
}

// Yes/No questions in Portuguese: No is the default (Enter answers No), but
// for a question whose Enter tries again, where Enter answers Yes; Escape
// always answers No.
TEST(QtDialogs, YesNoHasPortugueseButtonsAndItsDefault) {
    QtDialogs d;
    struct Case { DialogButtons buttons; const char* action; DialogResult expected; } cases[] = {
        {DialogButtons::YesNo, "enter", DialogResult::No},
        {DialogButtons::YesNo, "escape", DialogResult::No},
        {DialogButtons::YesNo, "Sim", DialogResult::Yes},
        {DialogButtons::YesNo, "Não", DialogResult::No},
        {DialogButtons::YesNoEnterYes, "enter", DialogResult::Yes},
        {DialogButtons::YesNoEnterYes, "escape", DialogResult::No},
        {DialogButtons::YesNoEnterYes, "Não", DialogResult::No},
    };
    for (const auto& c : cases) {
        QString action = QString::fromUtf8(c.action);
        // The expected default button: "Não" for YesNo and "Sim" for YesNoEnterYes, which matches
        // the results of the "enter" rows.
        const QString padrao = c.buttons == DialogButtons::YesNo ? "Não" : "Sim";
        // The values are captured by copy because the timer keeps this lambda in a std::function
        // until the box appears.
        WhenModalShown<QMessageBox>([action, padrao](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), "Saída");
            EXPECT_EQ(box->text(), "Deseja sair do sistema?");
            EXPECT_EQ(box->icon(), QMessageBox::Question);
            EXPECT_EQ(ButtonTexts(box), (QStringList{"Não", "Sim"}));
            EXPECT_EQ(box->defaultButton()->text(), padrao);
            if (action == "enter") Key(box, Qt::Key_Return);
            else if (action == "escape") Key(box, Qt::Key_Escape);
            else ButtonWithText(box, action)->click();
        });
        // The answer is queued first because MessageBox does not return until the box closes, and
        // the case and default are printed on a mismatch.
        EXPECT_EQ(d.MessageBox("Deseja sair do sistema?", "Saída", c.buttons, DialogIcon::Question), c.expected)
            << c.action << " " << padrao.toStdString();
    }
}

TEST(QtDialogs, OkCancelAndTypedDialogs) {
    QtDialogs d;
    WhenModalShown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(ButtonTexts(box), (QStringList{"Cancelar", "OK"}));
        Key(box, Qt::Key_Escape);
    });
    // With OkCancel, Escape yields Cancel and Return yields Ok, so Ok is the default button here.
    EXPECT_EQ(d.MessageBox("?", "t", DialogButtons::OkCancel, DialogIcon::None), DialogResult::Cancel);
    WhenModalShown<QMessageBox>([](QMessageBox* box) { Key(box, Qt::Key_Return); });
    EXPECT_EQ(d.MessageBox("?", "t", DialogButtons::OkCancel, DialogIcon::None), DialogResult::Ok);

    // Each typed message has its own Portuguese title, the matching Qt icon and a single OK
    // button.
    struct Case { MessageType type; const char* title; QMessageBox::Icon icon; } cases[] = {
        {MessageType::Error, "Erro", QMessageBox::Critical},
        {MessageType::Warning, "Aviso", QMessageBox::Warning},
        {MessageType::Information, "Informação", QMessageBox::Information},
    };
    for (const auto& c : cases) {
        // The title is read with fromUtf8 because "Informação" is not ASCII.
        WhenModalShown<QMessageBox>([c](QMessageBox* box) {
            EXPECT_EQ(box->windowTitle(), QString::fromUtf8(c.title));
            EXPECT_EQ(box->icon(), c.icon);
            EXPECT_EQ(ButtonTexts(box), QStringList{"OK"});
            box->buttons().front()->click();
        });
        d.ShowTyped(c.type, "texto");
    }
    WhenModalShown<QMessageBox>([](QMessageBox* box) {
        EXPECT_EQ(box->text(), "Não existe caixa aberto!");
        Key(box, Qt::Key_Return);
    });
    d.ShowMessage("Não existe caixa aberto!");
}

// A message's lines show one under the other whichever break the program
// wrote them with: a lone carriage return too, which a Qt label runs into
// the next line ("…gravado lá:Descrição: A → BDesconto…").
TEST(QtDialogs, EveryLineBreakShowsAsOne) {
    QtDialogs d;
    // Lone carriage returns in one text, and CRLF mixed with LF in the other; both must reach the
    // box as three lines split by LF.
    for (const char* texto : {"Erro ao processar pedido.\rConexão perdida.\rTente de novo.",
                              "Erro ao processar pedido.\r\nConexão perdida.\nTente de novo."}) {
        WhenModalShown<QMessageBox>([](QMessageBox* box) {
            EXPECT_EQ(box->text(), "Erro ao processar pedido.\nConexão perdida.\nTente de novo.");
            auto* rotulo = box->findChild<QLabel*>("qt_msgbox_label");
            ASSERT_NE(rotulo, nullptr);
            // The label's size hint must be at least three line heights; that shows the breaks are
            // laid out, not only stored in text().
            EXPECT_GE(rotulo->sizeHint().height(), 3 * rotulo->fontMetrics().height()) << "three lines";
            Key(box, Qt::Key_Return);
        });
        d.ShowTyped(MessageType::Error, texto);
        WhenModalShown<QMessageBox>([](QMessageBox* box) {
            EXPECT_EQ(box->text(), "Erro ao processar pedido.\nConexão perdida.\nTente de novo.");
            Key(box, Qt::Key_Return);
        });
        d.ShowMessage(texto);
    }
}

// A short text in a box with a longer title: the box is wide enough for the
// title, which the window manager would otherwise cut.
TEST(QtDialogs, NarrowBoxesAreAsWideAsTheirTitle) {
    QtDialogs d;
    // The display name is saved and restored at the end, because later tests share the same qApp.
    const QString nome = QApplication::applicationDisplayName();
    QApplication::setApplicationDisplayName("PDV Vantora - Sistema de Bares e Restaurantes");
    auto confere = [](QMessageBox* box) {
        QFont fonte = box->font();
        fonte.setBold(true);
        // The box must be at least the title's width in bold plus 100 pixels; for example, a title
        // 400 pixels wide needs a box of 500.
        EXPECT_GE(box->width(), QFontMetrics(fonte).horizontalAdvance(box->windowTitle()) + 100)
            << box->windowTitle().toStdString();
        Key(box, Qt::Key_Return);
    };
    WhenModalShown<QMessageBox>(confere);
    d.ShowMessage("Ok");
    WhenModalShown<QMessageBox>(confere);
    d.MessageBox("Sair?", "Confirmação de saída do sistema de vendas", DialogButtons::YesNo, DialogIcon::Question);
    WhenModalShown<QMessageBox>(confere);
    d.ShowTyped(MessageType::Information, "x");
    QApplication::setApplicationDisplayName(nome);
}

// Qt's own dialogs speak Portuguese once the program installs Qt's pt_BR
// translations: the file dialog's buttons and labels.
TEST(QtDialogs, QtOwnDialogsInPortuguese) {
    // The test fails and names the package when the translations are not found, instead of
    // comparing English texts.
    ASSERT_TRUE(CarregarTraducoesQt(*qApp)) << "traduções do Qt (qt6-translations-l10n) não encontradas";
    QFileDialog dialogo;
    // Qt's own widget dialog is forced so that findChildren can read its buttons and labels.
    dialogo.setOption(QFileDialog::DontUseNativeDialog);
    dialogo.setAcceptMode(QFileDialog::AcceptSave);
    QStringList textos;
    for (auto* b : dialogo.findChildren<QPushButton*>()) textos << b->text();
    for (auto* l : dialogo.findChildren<QLabel*>()) textos << l->text();
    const QString todos = textos.join("|");
    EXPECT_TRUE(todos.contains("Cancelar")) << todos.toStdString();
    EXPECT_TRUE(todos.contains("Salvar")) << todos.toStdString();
    // "Cancel|" would be found only if an untranslated label reading exactly "Cancel" were
    // followed by another text in the join.
    EXPECT_FALSE(todos.contains("Cancel|")) << todos.toStdString();
}

TEST(QtDialogs, MaskedInputReturnsTypedTextOrKeepsValueOnCancel) {
    QtDialogs d;
    // value works both ways: it is shown as the starting text and replaced only when the dialog is
    // accepted.
    std::string value = "inicial";
    WhenModalShown<QInputDialog>([](QInputDialog* dlg) {
        EXPECT_EQ(dlg->windowTitle(), "Supervisor");
        EXPECT_EQ(dlg->labelText(), "Senha:");
        EXPECT_EQ(dlg->textEchoMode(), QLineEdit::Password);
        EXPECT_EQ(dlg->textValue(), "inicial");
        EXPECT_EQ(dlg->cancelButtonText(), "Cancelar");
        // A non-ASCII answer checks that the text survives conversion back into std::string.
        dlg->setTextValue("çenha");
        dlg->accept();
    });
    EXPECT_TRUE(d.InputText("Supervisor", "Senha:", true, value));
    EXPECT_EQ(value, "çenha");
    WhenModalShown<QInputDialog>([](QInputDialog* dlg) {
        EXPECT_EQ(dlg->textEchoMode(), QLineEdit::Normal);
        dlg->setTextValue("outro");
        dlg->reject();
    });
    // A rejected dialog returns false, and value keeps "çenha" although "outro" was typed.
    EXPECT_FALSE(d.InputText("t", "p", false, value));
    EXPECT_EQ(value, "çenha");
}

// An access key typed in groups of four fits the answer box whole.
TEST(QtDialogs, InputBoxShowsAWholeAccessKey) {
    QtDialogs d;
    std::string chave;
    WhenModalShown<QInputDialog>([](QInputDialog* dlg) {
        auto* campo = dlg->findChild<QLineEdit*>();
        ASSERT_NE(campo, nullptr);
        // Forty-four digits in eleven groups of four; the field must be at least their width plus
        // 10 pixels.
        const QString digitada = "3524 0611 2223 3300 0181 6500 2000 0000 4210 0000 0420";
        EXPECT_GE(campo->width(), QFontMetrics(campo->font()).horizontalAdvance(digitada) + 10) << campo->width();
        dlg->reject();
    });
    d.InputText("WebServices Eventos: Cancelamento", "Chave da NF-e", false, chave);
}

// A certificate offered in the list shows whole: name, CNPJ, validity, serial.
TEST(QtDialogs, ChoiceListShowsItsLongestItemWhole) {
    QtDialogs d;
    const std::string item = "BAR DO ZE LTDA - 11222333000181 - Validade: 31/12/2027 - Série: 5A1B2C3D4E5F6071";
    WhenModalShown<QInputDialog>([&item](QInputDialog* dlg) {
        // The dialog must be at least the item's text width plus 40 pixels, and at least 300
        // pixels tall.
        EXPECT_GE(dlg->width(), QFontMetrics(dlg->font()).horizontalAdvance(QString::fromStdString(item)) + 40)
            << dlg->width();
        EXPECT_GE(dlg->height(), 300);
        dlg->reject();
    });
    // The dialog is rejected, so ChooseItem returns false.
    EXPECT_FALSE(d.ChooseItem("Selecione um Certificado", "Selecione o Certificado que deseja utilizar:", {item}));
}

} // namespace
