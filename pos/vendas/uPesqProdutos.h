#pragma once
// Product search of the quick sale: by code, description or group name;
// the chosen product is added to the sale's list with the sale's entry
// amount (no complements). One instance is made at start-up and kept.
#include "pos/comum/uPesquisa.h"
#include "platform/db/DbQuery.h"

class TfVendaRapida;

class TfPesqProdutos : public TfPesquisa {
    Q_OBJECT
public:
    explicit TfPesqProdutos(QWidget* parent = nullptr);
    ~TfPesqProdutos() override;

    // The quick sale that receives the chosen product; set by the opener.
    TfVendaRapida* vVenda = nullptr;
    TDbQuery qpesqProd;

    void FormShow();

protected:
    void showEvent(QShowEvent* event) override;
    void Localiza(int filtro, const std::string& texto) override;
    void Seleciona() override;
    bool EnterNaGradeSeleciona() const override { return true; }
    TDbRecordSet& Dados() override { return qpesqProd; }
    void PintaCelula(QTableWidgetItem& celula, const std::string& campo, const TDbValue& valor) override;
};

// The instance start-up keeps for the run (null when none was made).
extern TfPesqProdutos* fPesqProdutos;
