#pragma once
// Suppliers: the sources of stock entries and the default supplier of
// products. The CPF/CNPJ is stored with its punctuation; its edit takes the
// mask of the person type when entered while the record is edited or
// inserted, and shows the stored text without mask otherwise. A number whose
// check digits fail is not saved. A supplier with goods receipts stays: its
// receipts would leave the goods-receipt list.
#include "backoffice/cadastros/uCadastroBase.h"

class QButtonGroup;
class QGroupBox;

class TfcadFornecedores : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadFornecedores(TDM& dm, QWidget* dono);
    ~TfcadFornecedores() override;

    // Entering the CPF/CNPJ edit.
    void edtCPFCNPGEnter();

    QLineEdit* dbedtCODIGO;
    QLineEdit* dbedtNOME;
    QGroupBox* dbrgrpPESSOA;
    QButtonGroup* dbrgrpPESSOABotoes;  // id 0 "Física", 1 "Jurídica"
    QLineEdit* edtCPFCNPG;
    QLineEdit* dbedtENDERECO;
    QLineEdit* dbedtBAIRRO;
    QLineEdit* dbedtCIDADE;
    QLineEdit* dbedtUF;
    QLineEdit* dbedtCEP;
    QLineEdit* dbedtTELEFONE;
    QLineEdit* dbedtEMAIL;
    QLineEdit* dbedtCONTATO;
    QLineEdit* dbedtCARGO;
    QLineEdit* dbedtTELCONTATO;
    QLineEdit* dbedtEMAILCONTATO;

protected:
    QWidget* PrimeiroCampo(bool) override { return dbedtNOME; }
    // Only a record with a code above 0 and no goods receipt.
    bool PodeExcluir() override;
    void AntesDeGravar() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool TemEntradas(int fornecedor);

    int vigia_;
};
