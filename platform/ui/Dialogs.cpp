/*
 * Holds the process-wide IDialogs in a function-local static. Dialogs() makes it on first use
 * through MakeDefaultDialogs, and SetDialogs swaps it. ShowTyped and Ask are built on the
 * implementation's MessageBox, so every implementation gets them. ShowTyped takes its title and
 * icon from the message type.
 */
#include "platform/ui/Dialogs.h"

#include "platform/ui/QtDialogs.h"
#include "platform/ui/ScriptedDialogs.h"

#include <QString>

#include <utility>

namespace {

std::unique_ptr<IDialogs>& Current() {
    static std::unique_ptr<IDialogs> current;
    return current;
}

DialogIcon IconOf(MessageType type) {
    switch (type) {
    case MessageType::Error: return DialogIcon::Error;
    case MessageType::Warning: return DialogIcon::Warning;
    // Information breaks out of the switch so that the return after it also covers any value
    // outside the enum.
    case MessageType::Information: break;
    }
    return DialogIcon::Information;
}

const char* TitleOf(MessageType type) {
    switch (type) {
    case MessageType::Error: return "Erro";
    case MessageType::Warning: return "Aviso";
    case MessageType::Information: break;
    }
    return "Informação";
}

// The box's title says what kind of message it is: a text that begins by
// saying it again ("Erro: ...", as the fiscal layer's messages do) is shown
// without it, from a capital letter.
std::string WithoutTitle(const std::string& text, const std::string& title) {
    const std::string prefix = title + ": ";
    // Requiring text longer than the prefix keeps rest non-empty, so rest[0] exists. For example,
    // "Erro: falha" under "Erro" becomes "Falha", while "Erro: " alone is shown unchanged.
    if (text.size() <= prefix.size() || text.compare(0, prefix.size(), prefix) != 0) return text;
    QString rest = QString::fromStdString(text.substr(prefix.size()));
    rest[0] = rest[0].toUpper();
    return rest.toStdString();
}

} // namespace

void IDialogs::ShowTyped(MessageType type, const std::string& text) {
    MessageBox(WithoutTitle(text, TitleOf(type)), TitleOf(type), DialogButtons::Ok, IconOf(type));
}

bool IDialogs::Ask(const std::string& text, const std::string& title, bool enterYes) {
    return MessageBox(text, title, enterYes ? DialogButtons::YesNoEnterYes : DialogButtons::YesNo,
                      DialogIcon::Question) == DialogResult::Yes;
}

IDialogs& Dialogs() {
    auto& current = Current();
    if (!current) current = MakeDefaultDialogs();
    return *current;
}

std::unique_ptr<IDialogs> SetDialogs(std::unique_ptr<IDialogs> dialogs) {
    return std::exchange(Current(), std::move(dialogs));
}

std::unique_ptr<IDialogs> MakeDefaultDialogs() {
    if (auto scripted = ScriptedDialogs::FromEnvironment()) return scripted;
    return std::make_unique<QtDialogs>();
}
