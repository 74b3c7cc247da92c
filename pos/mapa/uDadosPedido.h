#pragma once
// The details of one line of a tab ("Dados do Pedido"), read-only, from the
// orders map's current line (TDM.qitenspedidos); "Reimprimir" queues its
// kitchen ticket again.
#include <QDialog>

#include <map>
#include <string>

class QLineEdit;
class TfMapaPedidos;

class TfDadosPedido : public QDialog {
    Q_OBJECT
public:
    TfDadosPedido(TfMapaPedidos& mapa, QWidget* parent = nullptr);

    // The read-only fields by the column they show (CODCLIENTE, NOMECLIENTE,
    // CODPROD, PRODUTO, PUNITARIO, QUANTIDADE, ACRESCIMO, PTOTAL, CODGARCON,
    // GARCON, DATA, HORA, MESA, OBS).
    std::map<std::string, QLineEdit*> campos;

    void btnReimprimirClick();
    void btnSairClick();

private:
    void MostraLinha();

    TfMapaPedidos& mapa_;
};
