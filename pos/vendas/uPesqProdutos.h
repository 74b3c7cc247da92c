#pragma once
// Product search of the quick sale: by code, description or group name;
// the chosen product is the result of each showing (the quick sale adds it
// with its entry amount, no complements). One instance is made at start-up
// and kept.
#include <optional>
#include <string>

#include "pos/comum/uPesquisa.h"
#include "platform/db/DbQuery.h"

struct TProdutoEscolhido {
    int Codigo = 0;
    std::string Cupom;
    double Venda = 0;
};

class TfPesqProdutos : public TfPesquisa {
    Q_OBJECT
public:
    explicit TfPesqProdutos(QWidget* parent = nullptr);
    ~TfPesqProdutos() override;

    // Before each showing: forgets the last choice and, when given, puts
    // `valor` in the search field.
    void Prepara(const std::string& valor);
    // The product chosen since Prepara; nothing when none was.
    const std::optional<TProdutoEscolhido>& Resultado() const { return resultado_; }
    TDbQuery qpesqProd;

    void FormShow() override;

protected:
    void Localiza(int filtro, const std::string& texto) override;
    void Seleciona() override;
    bool EnterNaGradeSeleciona() const override { return true; }
    TDbRecordSet& Dados() override { return qpesqProd; }
    void PintaCelula(QTableWidgetItem& celula, const std::string& campo, const TDbValue& valor) override;

private:
    std::optional<TProdutoEscolhido> resultado_;
};

// The instance start-up keeps for the run (null when none was made).
extern TfPesqProdutos* fPesqProdutos;
