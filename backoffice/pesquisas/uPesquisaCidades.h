#pragma once
// City lookup of the settings form over Brazil's municipalities: by IBGE
// code, name (as typed, accents and case aside) or state; the pick is the
// city's name, IBGE code and state.
#include <optional>
#include <string>

#include "backoffice/pesquisas/uPesquisaTabela.h"

struct TCidadeEscolhida {
    std::string Nome;
    std::string IBGE;
    std::string UF;
};

class TfPesqCidades : public TfPesquisaTabela {
    Q_OBJECT
public:
    explicit TfPesqCidades(QWidget* dono = nullptr);

    const std::optional<TCidadeEscolhida>& Resultado() const { return resultado_; }

    void FormShow() override;

protected:
    void Localiza(int opcao, const std::string& maiusculas, const std::string& digitado) override;
    void Seleciona() override;

private:
    std::optional<TCidadeEscolhida> resultado_;
};
