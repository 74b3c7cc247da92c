#pragma once
// Dialogs without windows: every dialog is recorded, questions are answered
// from a queue and text inputs from another. It is the test double, and the
// implementation a scripted run of the real program uses:
//   POS_UI_LOG=FILE        appends one line per dialog to FILE:
//                          kind TAB title TAB text, where backslash, line
//                          breaks and tabs in title and text are written as
//                          \\ \n \r \t; kinds: Message, Error, Warning,
//                          Information, Question (any box with a choice),
//                          Input (the typed text is never written), Choice
//   POS_UI_ANSWERS=Yes,No  answers the questions in order: Yes or Ok accept,
//                          No or Cancel decline (any case)
//   POS_UI_INPUTS=a,b      answers the text inputs in order
// A question with no answer left is declined (No, Cancel); an input with
// none left is cancelled.
#include <deque>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/ui/Dialogs.h"

enum class DialogKind { Message, Error, Warning, Information, Question, Input, Choice };

struct DialogRecord {
    DialogKind kind;
    std::string title;
    std::string text;  // for Input: the prompt
};

class ScriptedDialogs : public IDialogs {
public:
    ScriptedDialogs() = default;
    // Null when none of the three variables is set; raises Exception on an
    // answer that is not Yes, No, Ok or Cancel.
    static std::unique_ptr<ScriptedDialogs> FromEnvironment();

    void ShowMessage(const std::string& text) override;
    DialogResult MessageBox(const std::string& text, const std::string& title, DialogButtons buttons,
                            DialogIcon icon) override;
    bool InputText(const std::string& title, const std::string& prompt, bool masked, std::string& value) override;
    // Answered from the text inputs: the item equal to the next input, or
    // with none equal (or no input left) cancelled.
    std::optional<int> ChooseItem(const std::string& title, const std::string& prompt,
                                  const std::vector<std::string>& items) override;

    // Yes or Ok accept the next question, No or Cancel decline it.
    void QueueAnswer(DialogResult answer);
    // The text of the next input; nullopt cancels it.
    void QueueInput(std::optional<std::string> text);
    // Appends each dialog to this file as described above.
    void SetLogFile(std::string fileName);

    const std::vector<DialogRecord>& Shown() const { return shown_; }
    void ClearShown() { shown_.clear(); }
    // Whether a dialog shown holds `part` in its text.
    bool Showed(const std::string& part) const;
    // The texts shown, each in brackets: what a failed check prints.
    std::string ShownTexts() const;

private:
    void Record(DialogKind kind, const std::string& title, const std::string& text);

    std::vector<DialogRecord> shown_;
    std::deque<bool> answers_;  // true accepts
    std::deque<std::optional<std::string>> inputs_;
    std::string logFile_;
};

// "Error", "Question", ... as written in the log.
const char* DialogKindName(DialogKind kind);
