#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>

#include <map>
#include <vector>

#include "platform/Exception.h"

namespace {

QWidget* ParentWindow(const std::string& text) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Exception("Sem interface gráfica para mostrar a mensagem: " + text);
    return QApplication::activeWindow();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

QMessageBox::Icon QtIcon(DialogIcon icon) {
    switch (icon) {
    case DialogIcon::Error: return QMessageBox::Critical;
    case DialogIcon::Warning: return QMessageBox::Warning;
    case DialogIcon::Information: return QMessageBox::Information;
    case DialogIcon::Question: return QMessageBox::Question;
    case DialogIcon::None: break;
    }
    return QMessageBox::NoIcon;
}

struct ButtonSpec {
    DialogResult result;
    const char* text;
    QMessageBox::ButtonRole role;
};

struct ButtonSet {
    std::vector<ButtonSpec> buttons;
    DialogResult onEnter;
    DialogResult onEscape;
};

ButtonSet ButtonsOf(DialogButtons buttons) {
    switch (buttons) {
    case DialogButtons::YesNo:
        return {{{DialogResult::Yes, "Sim", QMessageBox::YesRole}, {DialogResult::No, "Não", QMessageBox::NoRole}},
                DialogResult::No, DialogResult::No};
    case DialogButtons::OkCancel:
        return {{{DialogResult::Ok, "OK", QMessageBox::AcceptRole},
                 {DialogResult::Cancel, "Cancelar", QMessageBox::RejectRole}},
                DialogResult::Ok, DialogResult::Cancel};
    case DialogButtons::Ok: break;
    }
    return {{{DialogResult::Ok, "OK", QMessageBox::AcceptRole}}, DialogResult::Ok, DialogResult::Ok};
}

// Room the title bar takes besides the title: the window's icon and buttons.
constexpr int kMolduraTitulo = 160;

// A short message makes a narrow box whose title the window manager cuts
// ("PD… ora"): the box is made at least as wide as its title needs.
void TituloCabe(QMessageBox& box) {
    QFont fonte = box.font();
    fonte.setBold(true);
    const int largura = QFontMetrics(fonte).horizontalAdvance(box.windowTitle()) + kMolduraTitulo;
    if (auto* grade = qobject_cast<QGridLayout*>(box.layout()))
        grade->addItem(new QSpacerItem(largura, 0, QSizePolicy::Minimum, QSizePolicy::Expanding), grade->rowCount(),
                       0, 1, grade->columnCount());
}

} // namespace

void QtDialogs::ShowMessage(const std::string& text) {
    QWidget* parent = ParentWindow(text);
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), Q(text), QMessageBox::NoButton,
                    parent);
    box.setDefaultButton(box.addButton("OK", QMessageBox::AcceptRole));
    TituloCabe(box);
    box.exec();
}

DialogResult QtDialogs::MessageBox(const std::string& text, const std::string& title, DialogButtons buttons,
                                   DialogIcon icon) {
    QWidget* parent = ParentWindow(text);
    QMessageBox box(QtIcon(icon), Q(title), Q(text), QMessageBox::NoButton, parent);
    ButtonSet set = ButtonsOf(buttons);
    std::map<DialogResult, QPushButton*> byResult;
    for (const auto& spec : set.buttons) byResult[spec.result] = box.addButton(spec.text, spec.role);
    box.setDefaultButton(byResult[set.onEnter]);
    box.setEscapeButton(byResult[set.onEscape]);
    TituloCabe(box);
    box.exec();
    for (const auto& [result, button] : byResult)
        if (box.clickedButton() == button) return result;
    return set.onEscape;
}

bool QtDialogs::InputText(const std::string& title, const std::string& prompt, bool masked, std::string& value) {
    QInputDialog dlg(ParentWindow(prompt));
    dlg.setWindowTitle(Q(title));
    dlg.setLabelText(Q(prompt));
    dlg.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setTextValue(Q(value));
    dlg.setOkButtonText("OK");
    dlg.setCancelButtonText("Cancelar");
    if (dlg.exec() != QDialog::Accepted) return false;
    value = dlg.textValue().toStdString();
    return true;
}

std::optional<int> QtDialogs::ChooseItem(const std::string& title, const std::string& prompt,
                                         const std::vector<std::string>& items) {
    QStringList lista;
    for (const auto& i : items) lista << Q(i);
    QInputDialog dlg(ParentWindow(prompt));
    dlg.setWindowTitle(Q(title));
    dlg.setLabelText(Q(prompt));
    dlg.setComboBoxItems(lista);
    dlg.setComboBoxEditable(false);
    dlg.setOption(QInputDialog::UseListViewForComboBoxItems);
    dlg.setOkButtonText("OK");
    dlg.setCancelButtonText("Cancelar");
    if (items.empty() || dlg.exec() != QDialog::Accepted) return std::nullopt;
    const int i = static_cast<int>(lista.indexOf(dlg.textValue()));
    return i < 0 ? std::nullopt : std::optional<int>(i);
}
