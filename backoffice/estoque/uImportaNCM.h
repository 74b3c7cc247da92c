#pragma once
// The approximate-tax table import ("Importação da Tabela IBPT"): replaces
// table NCM with the rows of the IBPT CSV file, downloaded from the address
// of the settings row (URLIBPT) into "tabelancm.csv" of the program folder
// ("Online") or chosen on disk ("Arquivo"). The old table stays whole unless
// the new one was written completely. A table whose validity has ended is
// imported all the same, with a warning. Registered under the menu's class name
// "TfCadNCM"; another form may open it with ExibeImportacaoNCM.
#include <QDialog>

#include <functional>
#include <string>

#include "pos/core/uFormulario.h"

class QButtonGroup;
class QLabel;
class QProgressBar;
class QPushButton;
class QStatusBar;
class QKeyEvent;
class TDM;
class TGradeDados;

class TfImportaNCM : public TFormulario<QDialog> {
    Q_OBJECT
public:
    TfImportaNCM(TDM& dm, QWidget* dono);

    void FormShow() override;
    void FormClose() override;
    void BtnAtualizaNCMClick();

    // The file chosen for "Arquivo" (empty: cancelled). A file dialog by
    // default; tests put their own.
    std::function<std::string()> EscolheArquivo;

    QButtonGroup* rgMetodo;  // 0 "Arquivo", 1 "Online"
    QPushButton* BtnAtualizaNCM;
    QProgressBar* pbProgresso;
    QLabel* lblAguarde;
    TGradeDados* grdNCM;
    QLabel* stbPainel[3];

protected:
    // Enter moves to the next control; it never presses "IMPORTAR TABELA".
    void keyPressEvent(QKeyEvent* evento) override;

private:
    // The file to import; empty when there is none (the reason already shown).
    std::string ArquivoParaImportar();
    void Importa();
    void MostraSituacao();

    TDM& dm_;
};

// Shows the import modally.
void ExibeImportacaoNCM(TDM& dm, QWidget* dono);
