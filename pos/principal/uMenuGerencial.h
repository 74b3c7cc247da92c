#pragma once
// The management menu: the door to the back-office forms and the register
// consultation. Each entry checks one right of the logged-in user (a flag of
// DM->tabLogin), or none, and opens its form modally through the form
// registry; "Sair da Aplicação" ends the program at once.
#include <QDialog>

#include <string>
#include <vector>

class QPushButton;

struct TEntradaMenu {
    std::string grupo;    // "Cadastros", "Gerencial", "Configurações"
    std::string legenda;  // the button's caption
    std::string direito;  // flag of tabLogin required; empty: none
    std::string classe;   // form opened; empty for "Sair da Aplicação"
};

class TfMenuGerencial : public QDialog {
    Q_OBJECT

public:
    explicit TfMenuGerencial(QWidget* parent = nullptr);

    // Every entry, in the menu's order.
    static const std::vector<TEntradaMenu>& Entradas();
    // Whether the logged-in user holds the right `direito` (its flag is "S",
    // or the user is a master).
    static bool TemDireito(const std::string& direito);

    void EntradaClick(const TEntradaMenu& entrada);
    void btnFecharClick() { reject(); }

    // The button of the entry with that caption (null when none).
    QPushButton* Botao(const std::string& legenda) const;

    QPushButton* btnFechar;

private:
    void Abre(const TEntradaMenu& entrada);
    void SairDaAplicacao();
};
