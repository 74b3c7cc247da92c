#pragma once
// The cash-register consultation ("Caixas"): the registers opened in a
// period and, for the selected one, its waiters and service charge, couvert,
// sales with their lines, losses, cancellations and deleted sales, a client's consumption,
// the stock report by product group and the supplies and withdrawals. From
// it a sale is deleted (supervisor password), a receipt reprinted or queued,
// the closing report exported, and reports shown here or requested from the
// print-server program. Opened modally from the management menu.
//
// The registers and their summaries are the shared datasets of TDM
// (qConsCaixas and the summaries that follow it, qSangria, qFormasPagto);
// the reports come from the report module.
#include <QDialog>

#include <functional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DbQuery.h"
#include "pos/core/uFormulario.h"
#include "pos/core/uComprovanteNaFila.h"
#include "pos/core/uGravacaoUnica.h"

class QButtonGroup;
class QCheckBox;
class QComboBox;
class QDateEdit;
class QLabel;
class QLineEdit;
class QListWidget;
class QMenu;
class QPushButton;
class QTabWidget;
class QTimeEdit;
class TDM;
class TGradeDados;
class TReport;
class Tdmrel;

class Tfrel_caixa : public TFormulario<QDialog> {
    Q_OBJECT
public:
    // Pages, in order.
    enum TPagina { Consulta, Garcons, Couvert, Vendas, Perdas, Cancelamentos, ResumoCliente, Estoque, Sangria };

    Tfrel_caixa(TDM& dm, Tdmrel& rel, QWidget* parent = nullptr);
    ~Tfrel_caixa() override;

    // Shows a dialog modally (exec); tests replace it to act on the dialog.
    std::function<void(QDialog&)> ExibeModal;
    // Shows a report in the preview (with its print and export choices).
    std::function<void(TReport&)> Visualiza;
    // Prints a sale receipt on the printer named, the print dialog shown first.
    std::function<void(TReport&, const std::string& impressora)> ImprimeComDialogo;

    // Controls.
    QTabWidget* PageControl1;
    QDateEdit* dtini;
    QDateEdit* dtfim;
    TGradeDados* gridCaixas;
    QLabel* pnlTotal;
    QMenu* menuImprimir;
    TGradeDados* gridServicos;
    TGradeDados* gridGarcons;
    TGradeDados* gridCouvert;
    TGradeDados* gridPedidos;
    TGradeDados* gridItens;
    TGradeDados* gridPerdas;
    TGradeDados* gridCancelamentos;
    TGradeDados* gridExcluidas;       // sales deleted from the register
    TGradeDados* gridItensExcluidos;  // lines of the current deleted sale
    QLineEdit* edtCliente;
    QListWidget* lstGrupos;
    QCheckBox* ckMarcarTodos;
    QButtonGroup* rgModo;  // 0 "A4 - Gráfica", 1 "Bobina"
    QButtonGroup* rgTipo;  // 0 "Abertura", 1 "Fechamento"
    QLineEdit* edtCodigo;
    QDateEdit* edtData;
    QTimeEdit* edtHora;
    QButtonGroup* rgTipoSangria;  // 0 "Entrada" (E), 1 "Saída" (S)
    QLineEdit* edtDescricao;
    QComboBox* cbForma;
    QLineEdit* edtValor;
    QPushButton* btnNovo;
    QPushButton* btnExcluir;
    TGradeDados* gridSangria;

    // Handlers.
    void FormShow() override;
    void FormClose() override;
    void btnFiltrarClick();
    void btnExportarClick();
    // "Email": the closing reports of the selected registers as the plain
    // text of one message (UTF-8), sent through the NFC-e e-mail account of
    // the settings to the address typed (the account's own address offered).
    void btnEmailClick();
    void NaBobinaClick();
    void RelatorioA4Click();
    void DetalhesPesadosClick();
    void ResumoPesadosClick();
    void btnComprovanteClick();
    void btnGerarNFCeClick();
    void btnExcluirVendaClick();
    void btnProcurarClick();
    void PaginaMudou(int pagina);
    void ckMarcarTodosClick();
    void btnImprimirEstoqueClick();
    void btnNovoClick();
    void btnExcluirSangriaClick();
    void btnImprimirSangriaClick();

    // The supplies and withdrawals editor is on a new row.
    bool Editando() const;

private:
    QWidget* PaginaConsulta();
    QWidget* PaginaGarcons();
    QWidget* PaginaCouvert();
    QWidget* PaginaVendas();
    QWidget* PaginaResumo(TGradeDados*& grade, TDbRecordSet& dados);
    // The cancelled lines and, below them, the sales deleted from the register.
    QWidget* PaginaCancelamentos();
    QWidget* PaginaCliente();
    QWidget* PaginaEstoque();
    QWidget* PaginaSangria();
    QWidget* EditorSangria();

    // The register and the order current in their grids (0: none).
    int CaixaAtual();
    // The numbers of the selected registers, in the grid's order.
    std::vector<int> CaixasSelecionados();
    int PedidoAtual();
    // The sales of the register and the deleted ones read again.
    void MostraVendas();
    // The receipt of the order, held by the shared transaction: printed
    // here (print dialog) or queued for the print server.
    void ImprimeComprovante(int pedido);
    void MostraResumos();
    // Queues one print request of that kind for every selected register,
    // committing each one.
    void PedeImpressaoCaixas(int tipo);
    void InsereImpressaoCaixa(int tipo, int caixa);
    // Whether the register on screen is open; "Caixa já fechado!" when not
    // (a closed register's figures never change).
    bool CaixaNaTelaAberto();
    void MostraSangria();
    void EditorSangriaEditavel(bool editavel);
    // Saves the supply or withdrawal being edited; a save whose answer was
    // lost keeps it in editing (a second save asks the server first).
    void GravaSangria();
    // Raises the reason, the list read again, when the supply or withdrawal
    // current in the list was deleted on another terminal since the list was
    // read; `trava` locks its row until the unit ends.
    void RecusaSangriaAusente(bool trava);
    void LeSangrias();
    void DesisteDaSangria();
    bool PedeSenhaMaster(const std::string& titulo);
    // The ticked groups as quoted SQL literals joined by ", ".
    std::string FiltroGrupos() const;
    void ImprimeEstoqueA4(int caixa, const std::string& filtro);
    void PedeEstoqueBobina(int caixa, const std::string& filtro);
    // Runs a statement with its values on the shared transaction.
    static void Executa(TDM& dm, const std::string& sql, const std::vector<std::pair<std::string, TDbValue>>& valores);

    TDM& dm_;
    TGravacaoUnica sangria_;  // the last save of a supply or withdrawal
    TComprovanteNaFila comprovante_;  // the last receipt queued
    Tdmrel& rel_;
    // The product groups of the current register's stock report.
    TDbQuery qgrupos;
};
