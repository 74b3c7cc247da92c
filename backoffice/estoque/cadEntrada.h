#pragma once
// Goods receipt ("Entrada de Produtos"): each entry is one product received
// from one supplier on one date under one invoice, with a quantity and a
// unit cost (table entrada; the database moves the product's stock on every
// insert, change and delete). New entries are gathered as lines of the
// memory table tbitens and saved together, any number of them, in one
// transaction; an existing entry is changed on the page "Alteração".
#include <array>
#include <tuple>

#include "backoffice/cadastros/uCadastroBase.h"
#include "pos/core/uGravacaoUnica.h"
#include "platform/db/DbMemTable.h"
#include "platform/ui/CampoNumero.h"

class QComboBox;
class QDateEdit;
class QFormLayout;
class QMenu;

class TfcadEntrada : public TfCadastroBase {
    Q_OBJECT
public:
    TfcadEntrada(TDM& dm, QWidget* dono);
    ~TfcadEntrada() override;

    void acoes(int acao) override;
    void FormShow() override;
    void btnincprodClick();     // "Processar ítem"
    void ExcluiItem();          // "Excluir Item"
    void ExcluiTodos();         // "Ecluir Todos"
    // Enter in the product code field of the page (new or edit).
    void ProcuraProduto();
    // The product picker, opened when the code is not found; its choice, or
    // nothing. Tests put their own.
    std::function<std::optional<int>(const std::string& texto)> EscolheProduto;

    TDbMemTable tbitens;
    int vacao = 0;
    int vcodprod = 0;
    double vcusto = 0;

    // "Cadastro": new lines.
    QDateEdit* edtdata;
    QComboBox* cbxFornecedores;
    QLineEdit* edtnota;
    QLineEdit* edtprod;
    QLabel* lblProduto;
    TCampoNumero* edtquant;
    TCampoNumero* edtcusto;
    QLineEdit* edtTotal;
    QPushButton* btnincprod;
    TGradeDados* grdItens;
    QLabel* lblTotalNota;  // the sum of the lines' totals
    QMenu* mnuItens;
    // "Alteração": the entry under edit.
    QWidget* pgAlteracao;
    QDateEdit* dataalt;
    QLineEdit* edtNotaAlt;
    QComboBox* cbaFornecedores;
    QLineEdit* edtcodprodalt;
    QLabel* lblProdutoAlt;
    TCampoNumero* edtquantAlt;
    TCampoNumero* edtcustoAlt;
    QLineEdit* edtTotalAlt;
    QLineEdit* edtcodalt;  // hidden: the code of the entry under edit
    QLabel* lblDica;

protected:
    void PrimeiraLista(TDbDataSet& q) override;
    void ListaDosCodigos(TDbDataSet& q) override;
    void MontaPesquisa(TDbDataSet& q, int opcao, const std::string& texto) override;
    void AoMostrar() override;
    std::string PerguntaExclusao() override { return "Confirma a exclusão da Entrada?"; }
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    QWidget* MontaNovos();
    QWidget* MontaAlteracao();
    // The product block both pages carry (code and name, quantity, unit
    // cost, total), named `nomes` in that order; the total follows quantity
    // and cost, and an empty code or a zero amount shows salmon.
    using TCamposItem = std::tuple<QLineEdit*, QLabel*, TCampoNumero*, TCampoNumero*, QLineEdit*>;
    TCamposItem MontaItem(QWidget* pai, QFormLayout& f, const char* rotulo, const std::array<const char*, 5>& nomes);
    void ColoreSeVazio(QLineEdit* campo);
    void SoUmaAba(QWidget* pagina);
    void PreencheFornecedores(QComboBox* combo);
    void MostraDica();
    void AtualizaTotal(TCampoNumero* quant, TCampoNumero* custo, QLineEdit* total, QObject* mudou);
    void Entra();
    void Altera();
    void Grava();
    void GravaNovas();
    // Inserts the lines; their codes are kept in gravadas_.
    void InsereItens();
    // The entries just saved shown in the list (the first one current), and
    // told to the user when `conta` (a save in doubt found stored was told
    // already).
    void MostraNovas(const Currency& total, bool conta);
    // `grava` (statements) and its commit as one save, stored once; a
    // failure other than a lost connection is told as `erro`.
    TGravacao GravaUmaVez(const TGravacaoDe& de, const std::function<void()>& grava, const char* erro);
    void GravaAlteracao();
    void VoltaAConsulta();
    // The lines into their grid, and their sum under it.
    void MostraItens();
    Currency TotalDosItens();
    int CodigoFornecedor(const QComboBox* combo);

    bool duploCliqueLigado_ = false;
    TGravacaoUnica entrada_;  // the last save of new lines or of an edit
    // The codes of the entries of the last save of new lines, first and
    // last (also of a save in doubt found stored later).
    std::pair<int, int> gravadas_{0, 0};
};
