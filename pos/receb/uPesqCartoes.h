#pragma once
// The loyalty card search ("Pesquisa Cartões Fidelidade"): cards of the
// terminal's group on the loyalty server, by code, name or CPF (the typed
// text is sent as a bound parameter), entitled cards painted light green.
// Selecting hands the card to the caller: mode 0 the payment form's
// loyalty field, mode 1 the points dialog (entitled cards only).
#include <QDialog>

#include <functional>

class QLabel;
class QLineEdit;
class QRadioButton;
class QTableWidget;
class TDbRecordSet;
class TTeclado;

class TfPesqCartoes : public QDialog {
    Q_OBJECT
public:
    // `selecionado` receives the card query on the chosen card.
    TfPesqCartoes(int vopcao, std::function<void(TDbRecordSet&)> selecionado, QWidget* parent = nullptr);
    ~TfPesqCartoes() override;

    int vopcao;

    QRadioButton* rbCodigo;
    QRadioButton* rbNome;
    QRadioButton* rbCPF;
    QLineEdit* edtPesquisa;
    QTableWidget* grid;
    QLabel* lblTotal;
    TTeclado* teclado;

    void btnLocalizarClick();   // also Enter in the search field
    void btnSelecionarClick();  // also a double click or Enter in the grid
    void edtPesquisaClick();
    void btnTecladoClick();
    void FormClose();           // closes the card query

    void done(int resultado) override;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void MostraCartoes();

    std::function<void(TDbRecordSet&)> selecionado_;
};
