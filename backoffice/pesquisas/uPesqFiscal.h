#pragma once
// Tax-profile lookup ("Buscar Padrão" of the products form): every profile
// ordered by description at first display; the pick is the profile's
// classification and tax data under the product's field names.
#include <optional>

#include "backoffice/pesquisas/uEscolhaFiscal.h"
#include "backoffice/pesquisas/uPesquisaTabela.h"

class TfPesqFiscal : public TfPesquisaTabela {
    Q_OBJECT
public:
    explicit TfPesqFiscal(QWidget* dono = nullptr);

    const std::optional<TEscolhaFiscal>& Resultado() const { return resultado_; }

    void FormShow() override;

protected:
    void Localiza(int opcao, const std::string& maiusculas, const std::string& digitado) override;
    void Seleciona() override;

private:
    std::optional<TEscolhaFiscal> resultado_;
};
