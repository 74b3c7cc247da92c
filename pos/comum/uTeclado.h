#pragma once
// On-screen keyboard: rows of keys that type into the widget holding the
// keyboard focus, as if the key had been pressed. The keys never take the
// focus themselves. Used as the full keyboard of the login and as the numeric
// keypads of the main window and the register opening.
#include <QWidget>

#include <string>
#include <vector>

class TTeclado : public QWidget {
public:
    // Special keys: backspace and the space bar.
    static constexpr const char* Apaga = "<-";
    static constexpr const char* Espaco = "Espaço";

    // Rows of keys: a key is one character, or Apaga, or Espaco.
    explicit TTeclado(const std::vector<std::vector<std::string>>& linhas, QWidget* pai = nullptr);

    // The standard letter layout, and the numeric keypad.
    static std::vector<std::vector<std::string>> Padrao();
    static std::vector<std::vector<std::string>> Numerico();

    // Types the key into the focused widget.
    static void Tecla(const std::string& tecla);
};
