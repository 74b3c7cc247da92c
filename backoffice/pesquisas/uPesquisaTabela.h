#pragma once
// What the fiscal code lookups and the other pick lists of the back office
// share: the title with its close button, the option group " Filtrar por  ",
// the search box (letters in capitals), "Localizar" and "Selecionar", the
// grid over one dataset of TDM with its count, and, where asked, the button
// "Teclado" with an on-screen keyboard docked at the bottom.
//
// A lookup never writes into its caller: the pick is kept as the lookup's
// result (Resultado() of each subclass) and the caller applies it. Typed
// text reaches SQL only as the bound parameter :valor.
#include <QDialog>
#include <QStringList>

#include <string>
#include <vector>

#include "pos/comum/uGradeDados.h"
#include "pos/core/uFormulario.h"
#include "pos/core/uTextoPesquisa.h"

class QButtonGroup;
class QLabel;
class QLineEdit;
class QPushButton;
class TDbDataSet;
class TDbValue;
class TTeclado;

class TfPesquisaTabela : public TFormulario<QDialog> {
    Q_OBJECT
public:
    QLabel* lblTitulo;
    QPushButton* btnFechar;
    QButtonGroup* rgOpcao;  // ids 0, 1, ... in the order of the options
    QLineEdit* edtValorPesquisa;
    QPushButton* btnlocalizar;
    QPushButton* btnSelecionar;
    QPushButton* AdvGlowButton1;  // "Teclado"; null where there is no keyboard
    TGradeDados* dbgrd1;
    QLabel* pnlTotalReg;
    TTeclado* Teclado;  // null where there is no keyboard

    int Opcao() const;
    void SetOpcao(int opcao);

    // Runs the search of the selected option with the box's text.
    void btnlocalizarClick();
    // Picks the row under the cursor (nothing on an empty result).
    void btnSelecionarClick();
    // Shows the keyboard when hidden and hides it when shown.
    void AdvGlowButton1Click();
    // Closes the dataset and gives it back its own statement.
    void FormClose() override;

protected:
    struct TDescricao {
        const char* titulo;
        QStringList opcoes;
        int opcaoInicial;
        std::vector<TColunaGrade> colunas;
        bool teclado = false;         // "Teclado" and the keyboard
        bool ordenaPorTitulo = false;  // a click on a column title sorts
        bool enterNaGradeSeleciona = false;
        // The box gets "0" when clicked (and when entered) with the code option.
        bool zeroAoClicar = false;
        bool zeroAoEntrar = false;
    };
    TfPesquisaTabela(TDbDataSet& dados, TDescricao descricao, QWidget* dono);

    // Gives the dataset (closed) the statement of the option; `maiusculas`
    // is the box's text in capitals, `digitado` as typed (both through
    // TextoPesquisado).
    virtual void Localiza(int opcao, const std::string& maiusculas, const std::string& digitado) = 0;
    // The current record of the dataset was picked: keep it and close.
    virtual void Seleciona() = 0;

    // Sets the statement and binds :valor (a null value binds nothing).
    void Consulta(const std::string& sql, const TDbValue& valor);
    // The search run by a lookup's first display.
    void Pesquisa();
    // Shows an empty result and the count 0.
    void MostraVazio();
    void MostraTotal();
    TDbDataSet& Dados() { return dados_; }

    bool eventFilter(QObject* objeto, QEvent* evento) override;
    // After the FormShow of each search: typing goes to the search box.
    void showEvent(QShowEvent* event) override;

private:
    TDbDataSet& dados_;
    std::string sqlBase_;
    bool enterNaGradeSeleciona_;
    bool zeroAoClicar_;
    bool zeroAoEntrar_;
};

