#include "platform/ui/Dialogs.h"

#include "platform/ui/QtDialogs.h"
#include "platform/ui/ScriptedDialogs.h"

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

} // namespace

void IDialogs::ShowTyped(MessageType type, const std::string& text) {
    MessageBox(text, TitleOf(type), DialogButtons::Ok, IconOf(type));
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
