#pragma once
// The details of one line of a tab ("Dados do Pedido"), read-only, from the
// orders map's current line (TDM.qitenspedidos); "Reimprimir" queues its
// kitchen ticket again, by the reprint the opener gives.
#include <QDialog>

#include <functional>

#include <map>
#include <string>

class QLineEdit;

class TfDadosPedido : public QDialog {
    Q_OBJECT
public:
    explicit TfDadosPedido(std::function<void()> reimprime, QWidget* parent = nullptr);

    // The read-only fields by the column they show (CODCLIENTE, NOMECLIENTE,
    // CODPROD, PRODUTO, PUNITARIO, QUANTIDADE, ACRESCIMO, PTOTAL, CODGARCON,
    // GARCON, DATA, HORA, MESA, OBS).
    std::map<std::string, QLineEdit*> campos;

    void btnReimprimirClick();
    void btnSairClick();

private:
    void MostraLinha();

    std::function<void()> reimprime_;
};
