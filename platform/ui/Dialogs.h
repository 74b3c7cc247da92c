#pragma once
// The one way the system talks to the user: messages, questions, typed
// dialogs and text input all go through the current IDialogs, so tests and
// scripted runs can read what was shown and answer it.
//
// Implementations: QtDialogs (the real windows), ScriptedDialogs (records
// every dialog and answers from a queue; with POS_UI_LOG / POS_UI_ANSWERS /
// POS_UI_INPUTS set, the program itself runs with it, see ScriptedDialogs.h).
//
// Dialogs() and SetDialogs() are for the main thread only (no locking).
#include <memory>
#include <optional>
#include <string>
#include <vector>

// YesNoEnterYes: a question whose Enter answers Yes (trying again at start,
// where Enter is the cashier's key and No ends the program); Escape and
// closing the box still answer No.
enum class DialogButtons { Ok, YesNo, OkCancel, YesNoEnterYes };
enum class DialogIcon { None, Error, Warning, Information, Question };
enum class DialogResult { Ok, Cancel, Yes, No };
// The typed dialogs, numbered as the system's routines number them.
enum class MessageType { Error = 1, Warning = 2, Information = 3 };

class IDialogs {
public:
    virtual ~IDialogs() = default;

    // Plain message with the application's title and an OK button.
    virtual void ShowMessage(const std::string& text) = 0;
    // Yes/No boxes have No as the default button (Enter, Escape and closing
    // the box answer No); OK/Cancel boxes answer Cancel to Escape.
    virtual DialogResult MessageBox(const std::string& text, const std::string& title, DialogButtons buttons,
                                    DialogIcon icon) = 0;
    // One line of text; `value` comes in as the initial text and holds the
    // typed text when the result is true (OK). With `masked` the typing is
    // hidden (passwords). False (Cancel) leaves `value` as it was.
    virtual bool InputText(const std::string& title, const std::string& prompt, bool masked, std::string& value) = 0;
    // One of the items, picked from a list; its index, or nullopt (Cancel).
    virtual std::optional<int> ChooseItem(const std::string& title, const std::string& prompt,
                                          const std::vector<std::string>& items) = 0;

    // Error ("Erro"), warning ("Aviso") or information ("Informação") box
    // with the text and an OK button only; a text that begins with the
    // box's title and ": " is shown without them.
    void ShowTyped(MessageType type, const std::string& text);
    // Yes/No question with a question icon, No the default (Yes with
    // `enterYes`); true for Yes.
    bool Ask(const std::string& text, const std::string& title, bool enterYes = false);
};

// The current implementation; made by MakeDefaultDialogs on first use.
IDialogs& Dialogs();
// Replaces the current implementation and returns the previous one (null
// when none was made yet); null puts the default back for the next use.
std::unique_ptr<IDialogs> SetDialogs(std::unique_ptr<IDialogs> dialogs);
// ScriptedDialogs when the environment asks for it, else QtDialogs.
std::unique_ptr<IDialogs> MakeDefaultDialogs();
