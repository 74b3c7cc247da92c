#pragma once
// CFOP lookup: opens already searching with the text the caller gives, under
// the option "&Nome"; the pick is the CFOP code (field CFOP).
#include <optional>
#include <string>

#include "backoffice/pesquisas/uEscolhaFiscal.h"
#include "backoffice/pesquisas/uPesquisaTabela.h"

class TfPesqCFOP : public TfPesquisaTabela {
    Q_OBJECT
public:
    explicit TfPesqCFOP(const std::string& textoInicial, QWidget* dono = nullptr);

    const std::optional<TEscolhaFiscal>& Resultado() const { return resultado_; }

    void FormShow() override;

protected:
    void Localiza(int opcao, const std::string& maiusculas, const std::string& digitado) override;
    void Seleciona() override;

private:
    std::string textoInicial_;
    std::optional<TEscolhaFiscal> resultado_;
};
