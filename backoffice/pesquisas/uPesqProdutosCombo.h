#pragma once
// Product lookup of the combo composition: by code, name or group; the pick
// is the chosen product with the quantity asked for it ("Informe a
// quantidade"). The products form adds the item to its combo.
#include <optional>

#include "backoffice/pesquisas/uPesquisaTabela.h"

struct TItemComboEscolhido {
    int Codigo = 0;
    double Quantidade = 0;
};

class TfPesqProdutosCombo : public TfPesquisaTabela {
    Q_OBJECT
public:
    explicit TfPesqProdutosCombo(QWidget* dono = nullptr);

    const std::optional<TItemComboEscolhido>& Resultado() const { return resultado_; }

    void FormShow() override;

protected:
    void Localiza(int opcao, const std::string& maiusculas, const std::string& digitado) override;
    void Seleciona() override;

private:
    std::optional<TItemComboEscolhido> resultado_;
};

// The quantity typed for a combo item, a pt-BR number (FormatBR) above 0
// with at most three places; nothing for any other text.
std::optional<double> QuantidadeCombo(const std::string& texto);
