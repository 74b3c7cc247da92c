/*
 * Stands in for windowed dialogs: each call is recorded in memory and, when a log file is set,
 * appended to it as one tab-separated line, then answered from queues. Questions take the next
 * accept-or-decline flag; text inputs and list choices share one queue of optional strings.
 * FromEnvironment fills the queues and the log file from environment variables.
 */
#include "platform/ui/ScriptedDialogs.h"

#include <fcntl.h>
#include <strings.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "platform/ArquivoPrivado.h"
#include "platform/Exception.h"

namespace {

// Splits on every comma and keeps empty pieces: "a,,b" gives "a", "", "b"; only an empty string
// gives no pieces.
std::vector<std::string> SplitCommas(std::string_view s) {
    std::vector<std::string> parts;
    if (s.empty()) return parts;
    for (;;) {
        size_t comma = s.find(',');
        parts.emplace_back(s.substr(0, comma));
        if (comma == std::string_view::npos) return parts;
        s.remove_prefix(comma + 1);
    }
}

// Case is ignored, so "YES" gives Yes; spaces are not trimmed, so " Yes" throws.
DialogResult ParseAnswer(const std::string& token) {
    for (auto [name, result] : {std::pair{"yes", DialogResult::Yes}, std::pair{"no", DialogResult::No},
                                std::pair{"ok", DialogResult::Ok}, std::pair{"cancel", DialogResult::Cancel}})
        if (::strcasecmp(token.c_str(), name) == 0) return result;
    throw Exception("POS_UI_ANSWERS: resposta desconhecida \"" + token + "\" (use Yes, No, Ok ou Cancel)");
}

// Keeps a record on one line with only its separators as tabs; doubling the backslash keeps a
// literal "\n" in the text apart from an escaped break.
std::string Escaped(const std::string& s) {
    std::string out;
    for (char c : s) {
        switch (c) {
        case '\\': out += "\\\\"; break;
        case '\n': out += "\\n"; break;
        case '\r': out += "\\r"; break;
        case '\t': out += "\\t"; break;
        default: out += c;
        }
    }
    return out;
}

// The file is opened and closed for each record, and errno is saved before close can change it; a
// short write counts as a failure.
void AppendLine(const std::string& fileName, const std::string& line) {
    int fd = AbrirPrivado(fileName, O_WRONLY | O_APPEND);
    bool ok = fd >= 0 && ::write(fd, line.data(), line.size()) == ssize_t(line.size());
    int err = errno;
    if (fd >= 0) ::close(fd);
    if (!ok) throw Exception("Não foi possível gravar o registro de diálogos " + fileName + ": " + std::strerror(err));
}

// A box with more than an OK button is a Question whatever its icon; an OK-only box takes its kind
// from the icon, or is a Message without one.
DialogKind KindOf(DialogButtons buttons, DialogIcon icon) {
    if (buttons != DialogButtons::Ok) return DialogKind::Question;
    switch (icon) {
    case DialogIcon::Error: return DialogKind::Error;
    case DialogIcon::Warning: return DialogKind::Warning;
    case DialogIcon::Information: return DialogKind::Information;
    case DialogIcon::Question: return DialogKind::Question;
    case DialogIcon::None: break;
    }
    return DialogKind::Message;
}

} // namespace

const char* DialogKindName(DialogKind kind) {
    switch (kind) {
    case DialogKind::Message: return "Message";
    case DialogKind::Error: return "Error";
    case DialogKind::Warning: return "Warning";
    case DialogKind::Information: return "Information";
    case DialogKind::Question: return "Question";
    case DialogKind::Choice: return "Choice";
    case DialogKind::Input: break;
    }
    return "Input";
}

std::unique_ptr<ScriptedDialogs> ScriptedDialogs::FromEnvironment() {
    const char* log = std::getenv("POS_UI_LOG");
    const char* answers = std::getenv("POS_UI_ANSWERS");
    const char* inputs = std::getenv("POS_UI_INPUTS");
    // An empty POS_UI_LOG still counts as set, but no log file is kept.
    if (!log && !answers && !inputs) return nullptr;
    auto d = std::make_unique<ScriptedDialogs>();
    if (log && *log) d->SetLogFile(log);
    // Empty answers are skipped, so a trailing comma is harmless; an unknown one throws before
    // anything is returned.
    for (const auto& a : SplitCommas(answers ? answers : ""))
        if (!a.empty()) d->QueueAnswer(ParseAnswer(a));
    // Empty inputs are kept: "a,,b" queues an empty text second.
    for (auto& i : SplitCommas(inputs ? inputs : "")) d->QueueInput(std::move(i));
    return d;
}

void ScriptedDialogs::ShowMessage(const std::string& text) {
    Record(DialogKind::Message, "", text);
}

DialogResult ScriptedDialogs::MessageBox(const std::string& text, const std::string& title, DialogButtons buttons,
                                         DialogIcon icon) {
    Record(KindOf(buttons, icon), title, text);
    // An OK-only box consumes no queued answer.
    if (buttons == DialogButtons::Ok) return DialogResult::Ok;
    // An empty queue declines: No for the yes/no sets, Cancel for OK/Cancel.
    bool accept = !answers_.empty() && answers_.front();
    if (!answers_.empty()) answers_.pop_front();
    if (buttons == DialogButtons::YesNo || buttons == DialogButtons::YesNoEnterYes)
        return accept ? DialogResult::Yes : DialogResult::No;
    return accept ? DialogResult::Ok : DialogResult::Cancel;
}

bool ScriptedDialogs::InputText(const std::string& title, const std::string& prompt, bool masked,
                                std::string& value) {
    Record(DialogKind::Input, title, prompt);
    if (inputs_.empty()) return false;
    std::optional<std::string> next = std::move(inputs_.front());
    inputs_.pop_front();
    // A queued nullopt cancels like an exhausted queue; either way `value` keeps what the caller
    // passed in.
    if (!next) return false;
    value = std::move(*next);
    return true;
}

std::optional<int> ScriptedDialogs::ChooseItem(const std::string& title, const std::string& prompt,
                                               const std::vector<std::string>& items) {
    Record(DialogKind::Choice, title, prompt);
    if (inputs_.empty()) return std::nullopt;
    std::optional<std::string> next = std::move(inputs_.front());
    inputs_.pop_front();
    // The input is consumed even when no item matches; with duplicate items the earliest index
    // wins.
    for (size_t i = 0; next && i < items.size(); ++i)
        if (items[i] == *next) return static_cast<int>(i);
    return std::nullopt;
}

void ScriptedDialogs::QueueAnswer(DialogResult answer) {
    // Only accept or decline is kept, so a queued Ok answers a yes/no question with Yes.
    answers_.push_back(answer == DialogResult::Yes || answer == DialogResult::Ok);
}

void ScriptedDialogs::QueueInput(std::optional<std::string> text) {
    inputs_.push_back(std::move(text));
}

void ScriptedDialogs::SetLogFile(std::string fileName) {
    logFile_ = std::move(fileName);
}

void ScriptedDialogs::Record(DialogKind kind, const std::string& title, const std::string& text) {
    // Kept in memory before the file write, so the record stays in Shown() even when the write
    // throws.
    shown_.push_back({kind, title, text});
    if (!logFile_.empty())
        AppendLine(logFile_, std::string(DialogKindName(kind)) + "\t" + Escaped(title) + "\t" + Escaped(text) + "\n");
}

// Searches the texts only, not the titles.
bool ScriptedDialogs::Showed(const std::string& part) const {
    for (const DialogRecord& r : shown_)
        if (r.text.find(part) != std::string::npos) return true;
    return false;
}

std::string ScriptedDialogs::ShownTexts() const {
    std::string all;
    for (const DialogRecord& r : shown_) all += "[" + r.text + "] ";
    return all;
}
