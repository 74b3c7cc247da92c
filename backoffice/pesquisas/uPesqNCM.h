#pragma once
// NCM lookup: the whole NCM table at first display, searched by code or by
// description; the pick is the NCM with its exception and its approximate
// tax rates and source, for the product or the tax profile being edited
// (fields NCM, EX, IPFEDERAL, IPESTADUAL, IPMUNICIPAL, IPFONTE).
#include <optional>

#include "backoffice/pesquisas/uEscolhaFiscal.h"
#include "backoffice/pesquisas/uPesquisaTabela.h"

class TfPesqNCM : public TfPesquisaTabela {
    Q_OBJECT
public:
    explicit TfPesqNCM(QWidget* dono = nullptr);

    const std::optional<TEscolhaFiscal>& Resultado() const { return resultado_; }

    void FormShow() override;

protected:
    void Localiza(int opcao, const std::string& maiusculas, const std::string& digitado) override;
    void Seleciona() override;

private:
    std::optional<TEscolhaFiscal> resultado_;
};
