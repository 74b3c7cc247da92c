/*
 * Builds an on-screen keyboard as a grid of push buttons, one per label in the given rows.
 * Pressing a key calls the static Tecla, which sends a key press and a key release to the widget
 * that has focus. Padrao and Numerico supply the two layouts. Keys hold no state of the keyboard
 * object.
 */
#include "pos/comum/uTeclado.h"

#include <QApplication>
#include <QGridLayout>
#include <QKeyEvent>
#include <QPushButton>

TTeclado::TTeclado(const std::vector<std::vector<std::string>>& linhas, QWidget* pai) : QWidget(pai) {
    auto* grade = new QGridLayout(this);
    grade->setSpacing(2);
    for (int l = 0; l < static_cast<int>(linhas.size()); ++l) {
        for (int c = 0; c < static_cast<int>(linhas[l].size()); ++c) {
            const std::string tecla = linhas[l][c];
            auto* botao = new QPushButton(QString::fromStdString(tecla), this);
            // Without NoFocus, clicking a key would move focus to that key, and Tecla would then
            // type into the button instead of the field.
            botao->setFocusPolicy(Qt::NoFocus);
            botao->setMinimumSize(40, 40);
            botao->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Expanding);
            // Each button captures its own copy of the label, so every lambda outlives the loop's
            // local string.
            connect(botao, &QPushButton::clicked, this, [tecla] { Tecla(tecla); });
            grade->addWidget(botao, l, c);
        }
    }
}

std::vector<std::vector<std::string>> TTeclado::Padrao() {
    return {
        {"1", "2", "3", "4", "5", "6", "7", "8", "9", "0", Apaga},
        {"Q", "W", "E", "R", "T", "Y", "U", "I", "O", "P"},
        {"A", "S", "D", "F", "G", "H", "J", "K", "L", "Ç"},
        {"Z", "X", "C", "V", "B", "N", "M", ",", ".", "-"},
        {Espaco},
    };
}

std::vector<std::vector<std::string>> TTeclado::Numerico() {
    return {
        {"7", "8", "9"},
        {"4", "5", "6"},
        {"1", "2", "3"},
        {"0", ",", Apaga},
    };
}

void TTeclado::Tecla(const std::string& tecla) {
    QWidget* alvo = QApplication::focusWidget();
    // With no focused widget the key press is dropped.
    if (!alvo) return;
    int codigo = 0;
    QString texto;
    if (tecla == Apaga) {
        codigo = Qt::Key_Backspace;
    } else {
        texto = tecla == Espaco ? QString(" ") : QString::fromStdString(tecla);
        // A one-character ASCII key uses its upper-case code as the Qt key code ("," gives 44,
        // Qt::Key_Comma). "Ç" and the space bar's label are handled differently: "Ç" gets
        // Key_unknown but still carries its text, and the space bar has already become " ".
        codigo = texto.size() == 1 && texto[0].unicode() < 128 ? static_cast<int>(texto[0].toUpper().unicode())
                                                                : static_cast<int>(Qt::Key_unknown);
    }
    // The event carries the key's text, so a line edit inserts it; Apaga carries no text and acts
    // only through Key_Backspace.
    QKeyEvent aperta(QEvent::KeyPress, codigo, Qt::NoModifier, texto);
    QKeyEvent solta(QEvent::KeyRelease, codigo, Qt::NoModifier, texto);
    QApplication::sendEvent(alvo, &aperta);
    QApplication::sendEvent(alvo, &solta);
}
