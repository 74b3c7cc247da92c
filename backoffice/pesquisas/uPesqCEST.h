#pragma once
// CEST lookup: opens already searching, under the option "&NCM", with the
// text the caller gives (the NCM of the record being edited); the pick is
// the CEST code (field CEST).
#include <optional>
#include <string>

#include "backoffice/pesquisas/uEscolhaFiscal.h"
#include "backoffice/pesquisas/uPesquisaTabela.h"

class TfPesqCEST : public TfPesquisaTabela {
    Q_OBJECT
public:
    explicit TfPesqCEST(const std::string& textoInicial, QWidget* dono = nullptr);

    const std::optional<TEscolhaFiscal>& Resultado() const { return resultado_; }

    void FormShow() override;

protected:
    void Localiza(int opcao, const std::string& maiusculas, const std::string& digitado) override;
    void Seleciona() override;

private:
    std::string textoInicial_;
    std::optional<TEscolhaFiscal> resultado_;
};
