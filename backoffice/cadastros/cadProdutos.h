#pragma once
// Products: what the sales floor sells, with its prices, stock levels,
// flags for the sales screens and the waiters' app, the fiscal data of the
// NFC-e item and the composition of combos and kits. On top of the
// registration family it computes the sale price, fills the coupon name,
// adjusts the stock, keeps the combo items, pre-fills the fiscal data from
// the lookups and tax profiles, searches with an active-products filter and
// lists the stock.
#include <functional>
#include <string>
#include <vector>

#include "backoffice/cadastros/uAjusteEstoque.h"
#include "backoffice/cadastros/uCadastroBase.h"
#include "backoffice/cadastros/uItensCombo.h"

class QCheckBox;
class QGroupBox;
class QMenu;
class QRadioButton;
class TDbImagem;
class TGradeDados;
class TPaginaFiscal;
class TReport;

class TfcadProdutos : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadProdutos(TDM& dm, QWidget* dono);
    ~TfcadProdutos() override;

    void acoes(int acao) override;

    // Price: any change of the cost, tax-load or profit edit while editing.
    void dbedtBAIRROChange();
    // Coupon name: entering its edit fills an empty one from the name (and so
    // does the save).
    void dbedtCPFCNPJ1Enter();
    // Lookup buttons while editing, stock adjustment while browsing.
    void controleStateChange();
    void ckPizzaClick();
    void btAlteraQuantClick();
    void btAdicionarComboClick();
    void btExcluirComboClick();
    void btFiscalClick();
    void ListagemdoEstoque1Click();
    void Inventario1Click();

    // Shows a lookup or a report (tests answer them in place).
    std::function<void(QDialog&)> ExibeModal;
    std::function<void(TReport&)> MostraRelatorio;

    QLineEdit* dbedtCODIGO;
    QLineEdit* dbedtBARRAS;
    QLineEdit* dbedtNOME;
    QLineEdit* dbedtCUPOM;
    QComboBox* dblkcbbGRUPO;
    QComboBox* dblkcbbFORNECEDOR;
    QComboBox* dblkcbbIMPRESSORA;
    QComboBox* dblkcbbUND;
    QLineEdit* dbedtMINIMO;
    QLineEdit* dbedtMAXIMO;
    QLineEdit* dbedtIDEAL;
    QLineEdit* dbedtESTOQUE;
    QLineEdit* dbedtCUSTO;
    QLineEdit* dbedtCARGA;
    QLineEdit* dbedtLUCRO;
    QLineEdit* dbedtVENDA;
    QLineEdit* dbedtPGARCON;
    QLineEdit* dbedtPATENDENTE;
    QCheckBox* dbchkCALCULOSERVICO;
    QCheckBox* dbchkALTERAVALOR;
    QCheckBox* dbchkPESADO;
    QCheckBox* dbchkOBS;
    QCheckBox* ckPizza;
    QGroupBox* grpPrecos;
    QButtonGroup* rgTABLET;
    QButtonGroup* rgATIVO;
    TDbImagem* dbimgFOTO;
    QPushButton* btAlteraQuant;
    QPushButton* btFiscal;
    QPushButton* btAdicionarCombo;
    QPushButton* btExcluirCombo;
    TGradeDados* grdCombo;
    TPaginaFiscal* paginaFiscal;
    QCheckBox* ckInativos;  // "Incluir Inativos na Pesquisa"
    QMenu* mnuRelatorios;

protected:
    QWidget* PrimeiroCampo(bool incluindo) override;
    bool PodeExcluir() override;
    void AntesDeGravar() override;
    void Relatorios() override;
    void MontaPesquisa(TDbDataSet& q, int opcao, const std::string& texto) override;
    void AoMostrar() override;
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* MontaDadosCadastrais();
    QWidget* MontaCombo();
    bool Editando() const;
    std::vector<std::string> CombosDoItem(int produto);
    void PreencheCupom();

    int vigiaProduto_;
    int vigiaCombo_;
    TItensCombo itensCombo_{dm_};
    TAjusteEstoque ajuste_{dm_};
};
