#pragma once
// The certificate list: one row per certificate (serial number, company,
// CNPJ, expiry date, issuer) and the buttons Cancel and OK. After OK,
// Serie() is the serial number of the row under the cursor.
#include <QDialog>

#include <string>
#include <vector>

#include "fiscal/ssl/FiscDadosCertificado.h"

class QTableWidget;
class QPushButton;

class TfrSelecionarCertificado : public QDialog {
    Q_OBJECT
public:
    TfrSelecionarCertificado(const std::vector<TDadosCertificado>& certificados, QWidget* dono = nullptr);

    std::string Serie() const;

    QTableWidget* StringGrid1;
    QPushButton* btnCancel;
    QPushButton* btnOK;
};
