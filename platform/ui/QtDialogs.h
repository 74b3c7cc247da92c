#pragma once
// The dialogs as Qt windows, modal over the active window, with Portuguese
// button texts ("OK", "Sim", "Não", "Cancelar"). Needs a QApplication;
// without one a dialog raises Exception carrying its text.
#include "platform/ui/Dialogs.h"

class QtDialogs : public IDialogs {
public:
    void ShowMessage(const std::string& text) override;
    DialogResult MessageBox(const std::string& text, const std::string& title, DialogButtons buttons,
                            DialogIcon icon) override;
    bool InputText(const std::string& title, const std::string& prompt, bool masked, std::string& value) override;
    std::optional<int> ChooseItem(const std::string& title, const std::string& prompt,
                                  const std::vector<std::string>& items) override;
};
