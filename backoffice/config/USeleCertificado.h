#pragma once
// The certificate list: one row per certificate (serial number, company,
// CNPJ, expiry date, issuer), then one row per PFX file of the store that
// did not open, saying it is there and why it is not usable (it cannot be
// picked); the buttons Cancel and OK. After OK, Serie() is the serial number
// of the certificate under the cursor (empty on a file that did not open).
#include <QDialog>

#include <string>
#include <vector>

#include "fiscal/ssl/FiscDadosCertificado.h"
#include "fiscal/ssl/FiscListaCertificados.h"

class QTableWidget;
class QPushButton;

class TfrSelecionarCertificado : public QDialog {
    Q_OBJECT
public:
    TfrSelecionarCertificado(const std::vector<TDadosCertificado>& certificados,
                             const std::vector<TPFXNaoAberto>& naoAbertos, QWidget* dono = nullptr);

    std::string Serie() const;

    QTableWidget* StringGrid1;
    QPushButton* btnCancel;
    QPushButton* btnOK;

private:
    void MostraCertificado(int linha, const TDadosCertificado& d);
    void MostraNaoAberto(int linha, const TPFXNaoAberto& arquivo);
};
