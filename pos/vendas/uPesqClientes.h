#pragma once
// Client search of the quick sale: by code, name or CPF/CNPJ; the chosen
// client is the result (the quick sale makes it the sale's tab).
#include <optional>
#include <string>

#include "pos/comum/uPesquisa.h"

struct TClienteEscolhido {
    int Codigo = 0;
    std::string Nome;
};

class TfPesqClientes : public TfPesquisa {
    Q_OBJECT
public:
    explicit TfPesqClientes(QWidget* parent = nullptr);

    const std::optional<TClienteEscolhido>& Resultado() const { return resultado_; }

    void FormShow() override;

protected:
    void Localiza(int filtro, const std::string& texto) override;
    void Seleciona() override;
    bool EnterNaGradeSeleciona() const override { return false; }
    TDbRecordSet& Dados() override;

private:
    std::optional<TClienteEscolhido> resultado_;
};
