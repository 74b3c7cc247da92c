#include "platform/ui/QtDialogs.h"

#include <QApplication>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QListView>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>

#include <algorithm>
#include <map>
#include <vector>

#include "platform/Exception.h"
#include "platform/ui/SegundoToque.h"

namespace {

QWidget* ParentWindow(const std::string& text) {
    if (!qobject_cast<QApplication*>(QCoreApplication::instance()))
        throw Exception("Sem interface gráfica para mostrar a mensagem: " + text);
    InstalaSegundoToque();
    return QApplication::activeWindow();
}

QString Q(const std::string& s) { return QString::fromStdString(s); }

// A message's lines: the program breaks them with "\n", "\r\n" or a lone
// "\r", which a Qt label would run together with the next line.
QString Linhas(const std::string& s) {
    QString texto = Q(s);
    texto.replace("\r\n", "\n");
    texto.replace('\r', '\n');
    return texto;
}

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
    case DialogButtons::YesNoEnterYes:
        return {{{DialogResult::Yes, "Sim", QMessageBox::YesRole}, {DialogResult::No, "Não", QMessageBox::NoRole}},
                DialogResult::Yes, DialogResult::No};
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

// A typed answer may be an access key (44 digits, often typed in groups) or
// a justification: the field shows 60 characters of it, and the box its
// whole title. (The box's layout sets its own size from its fields.)
void RespostaCabe(QInputDialog& dlg) {
    QFont negrito = dlg.font();
    negrito.setBold(true);
    if (auto* campo = dlg.findChild<QLineEdit*>())
        campo->setMinimumWidth(std::max(QFontMetrics(campo->font()).horizontalAdvance(QString(60, '0')),
                                        QFontMetrics(negrito).horizontalAdvance(dlg.windowTitle()) + kMolduraTitulo));
}

// A list to pick from (certificates: name, CNPJ, validity and serial number)
// shows its longest item whole, up to the screen's width.
void ListaCabe(QInputDialog& dlg, const QStringList& itens) {
    auto* lista = dlg.findChild<QListView*>();
    if (!lista) return;
    const QFontMetrics medida(lista->font());
    int largura = 0;
    for (const QString& item : itens) largura = std::max(largura, medida.horizontalAdvance(item));
    const QScreen* tela = dlg.screen();
    const int limite = tela ? tela->availableGeometry().width() - 80 : 1280;
    lista->setMinimumSize(std::min(largura + 40, limite), 240);
}

} // namespace

void QtDialogs::ShowMessage(const std::string& text) {
    QWidget* parent = ParentWindow(text);
    QMessageBox box(QMessageBox::NoIcon, QGuiApplication::applicationDisplayName(), Linhas(text), QMessageBox::NoButton,
                    parent);
    box.setDefaultButton(box.addButton("OK", QMessageBox::AcceptRole));
    TituloCabe(box);
    box.exec();
}

DialogResult QtDialogs::MessageBox(const std::string& text, const std::string& title, DialogButtons buttons,
                                   DialogIcon icon) {
    QWidget* parent = ParentWindow(text);
    QMessageBox box(QtIcon(icon), Q(title), Linhas(text), QMessageBox::NoButton, parent);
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
    dlg.setLabelText(Linhas(prompt));
    dlg.setTextEchoMode(masked ? QLineEdit::Password : QLineEdit::Normal);
    dlg.setTextValue(Q(value));
    dlg.setOkButtonText("OK");
    dlg.setCancelButtonText("Cancelar");
    RespostaCabe(dlg);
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
    dlg.setLabelText(Linhas(prompt));
    dlg.setComboBoxItems(lista);
    dlg.setComboBoxEditable(false);
    dlg.setOption(QInputDialog::UseListViewForComboBoxItems);
    dlg.setOkButtonText("OK");
    dlg.setCancelButtonText("Cancelar");
    ListaCabe(dlg, lista);
    if (items.empty() || dlg.exec() != QDialog::Accepted) return std::nullopt;
    const int i = static_cast<int>(lista.indexOf(dlg.textValue()));
    return i < 0 ? std::nullopt : std::optional<int>(i);
}
