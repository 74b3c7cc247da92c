#pragma once
// The about box: the vendor's name, contact and web address, and the company
// registered in the settings row.
#include <QDialog>

class QLabel;
class QPushButton;

class TfSobre : public QDialog {
    Q_OBJECT

public:
    explicit TfSobre(QWidget* parent = nullptr);

    // Fills pnlEmpresa from the settings row ("CADASTRE A EMPRESA" without one).
    void FormShow();
    // Opens the vendor's web address with the desktop's default program.
    void lblLinkClick();

    QLabel* pnlEmpresa;
    QLabel* lblLink;
    QPushButton* btnSair;

protected:
    void showEvent(QShowEvent* event) override;
};
