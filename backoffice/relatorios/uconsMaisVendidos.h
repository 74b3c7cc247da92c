#pragma once
// The best sellers of a period ("Mais Vendidos"), largest quantity first.
// "Imprimir" opens a menu: "Listagem" prints the list; "Lucratividade"
// prints the sales and profit report of the report module for the two
// dates (its products and its payments summary). Both need the list
// searched first.
#include "backoffice/relatorios/uConsPeriodo.h"

class QMenu;

class TfconsMaisVendidos : public TfConsPeriodo {
    Q_OBJECT
public:
    TfconsMaisVendidos(TDM& dm, Tdmrel& rel, QWidget* parent = nullptr);

    QMenu* menuImprimir;

    // The menu, just below the button.
    void btnImprimirClick() override;
    void ListagemClick();
    void LucratividadeClick();
};
