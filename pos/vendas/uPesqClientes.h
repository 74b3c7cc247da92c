#pragma once
// Client search of the quick sale: by code, name or CPF/CNPJ; the chosen
// client becomes the sale's tab.
#include "pos/comum/uPesquisa.h"

class TfVendaRapida;

class TfPesqClientes : public TfPesquisa {
    Q_OBJECT
public:
    TfPesqClientes(TfVendaRapida& venda, QWidget* parent = nullptr);

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void Localiza(int filtro, const std::string& texto) override;
    void Seleciona() override;
    bool EnterNaGradeSeleciona() const override { return false; }
    TDbRecordSet& Dados() override;

private:
    TfVendaRapida& venda_;
};
