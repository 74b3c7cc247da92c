#pragma once
// The orders map: one tile per open tab (the view pedidos_abertos, kept up to
// date by TComandasMapa from the database's change log), refreshed on a
// timer, with the lines (TDM.qitenspedidos) and totals of the selected tab
// beside it. A tick where nothing changed reads one short query and touches
// no tile; a changed tab is read alone and only its tile is rewritten. From it the cashier closes a tab (F12), asks for the
// pre-closing bill, reprints kitchen tickets, cancels a line (supervisor
// password), adds lines through the quick sale, merges two tabs, changes the
// number of people and tunes the tile grid. The view lives in the main
// window's central panel and is shown non-modally; its dialogs are modal.
// A write whose commit lost its answer is told as the server holds it; one
// left in doubt is asked about at the map's next write, so no ticket, bill
// or cancellation is done twice.
#include <QFrame>

#include <functional>
#include <string>
#include <vector>

#include <set>

#include "platform/db/DbQuery.h"
#include "pos/core/uComprovanteNaFila.h"
#include "pos/core/uFormulario.h"
#include "pos/core/uComandaAberta.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/mapa/uComandasMapa.h"

class QDialog;
class QLabel;
class QLineEdit;
class QMenu;
class QTableWidget;
class QTimer;
class TGradeBotoes;
class TReport;
class TTeclado;
class TfVendaRapida;

// What the orders map needs of the main window, given by the window that
// places the view (so the view does not depend on the window's class).
struct TMapaPedidosPrincipal {
    // The main window's vcaixaaberto ("S" while a register is open).
    std::function<std::string()> vcaixaaberto;
    // Switches the main window to the quick sale for a tab of the map: sale
    // kind 2, the view buttons' states, the quick-sale view created in the
    // central panel when it does not exist yet. Returns that view (not shown).
    std::function<TfVendaRapida*()> VendaRapidaDoMapa;
    // Shows the payment form of the tab modally and releases it.
    std::function<void(int cliente)> AbreRecebimento;
};

// What one tile shows.
struct TTileMapa {
    std::string texto, dica, foto;
    bool operator==(const TTileMapa&) const = default;
};

class TfMapaPedidos : public TFormulario<QFrame> {
    Q_OBJECT
public:
    explicit TfMapaPedidos(TMapaPedidosPrincipal principal, QWidget* parent = nullptr);
    ~TfMapaPedidos() override;

    // Set by the supervisor-password dialog when the password matched.
    bool vSenhaMaster = false;

    // Shows a dialog modally (exec); tests replace it to act on the dialog.
    std::function<void(QDialog&)> ExibeModal;
    // Prints the pre-closing bill on this terminal's printer (rota.ini
    // IMPRESSAO PRINTNOME), without a print dialog.
    std::function<void(TReport&)> ImprimeConta;

    // Controls.
    TGradeBotoes* gridMapa;
    QTableWidget* DBGrid1;
    QMenu* menuLinhas;
    QLabel* lblServico;
    QLabel* lblConsumo;
    QLabel* lblCouvert;
    QLabel* lblTotal;
    QLineEdit* edtFiltro;
    TTeclado* teclado;
    QTimer* treload;

    // Handlers.
    void FormShow() override;
    void FormClose() override;
    void treloadTimer();
    void edtFiltroChange();
    void gridMapaClick(int indice);                // tile of the grid (0-based)
    void btnAjustesClick();                        // TfAjustesMapa
    void btnPedidoClick();                         // the quick sale for the tab
    void btnUnirConsumoClick();                    // TfUnirConsumo
    void btnQtdePessoasClick();                    // TfMudaPessoas
    void btnUltimoComprovanteClick();
    void btnReimprimirSelecionadosClick();
    void btnReceberClick();                        // "(F12) Receber Finalizar"
    void btnPreFechamentoClick();
    void btnCancelarItemClick();                   // button and context menu
    void ImprimirPedidoNovamenteClick();           // context menu: the current line
    void DBGrid1DblClick();                        // TfDadosPedido

    // Reads what changed in the tabs and shows it (the lines of the current
    // tab again when it changed).
    void AtualizaMapa();
    // Columns and rows of the tile grid from TDM.
    void AplicaGrade();
    // The refresh timer restarted with TDM.vtReload seconds.
    void ReiniciaTimer();
    // True when a tab is current; its code.
    bool TemPedido() const;
    int ClienteAtual() const;
    // The current tab as last read (nullptr when none).
    const TComandaMapa* ComandaAtual() const;
    // Moves TDM.qitenspedidos to the line current in the line grid; false
    // when the tab has no line.
    bool PosicionaLinha();
    // Queues the current line of TDM.qitenspedidos as a kitchen ticket and
    // commits (see Reimprime).
    void ReimprimeLinha();
    // The current line of TDM.qitenspedidos as the map read it.
    TLinhaLida LinhaAtual() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    void Modal(QDialog& dialogo);
    void MontaTela();
    // Shows the tabs: all of them again (`tudo`), or the tiles of `mudadas`.
    void MostraMapa(bool tudo, const std::set<int>& mudadas = {});
    void RefazTiles();
    void AtualizaTile(int cliente);
    void DefineTile(int indice, const TTileMapa& tile);
    void EscolheAtual();
    void LeLinhas();
    void MostraLinhas();
    void MostraTotais();
    void PintaSelecionado();
    bool PassaFiltro(int cliente) const;
    void InsereImpressao(bool comObs);
    // This terminal's last closed sale as the database has it now, deleted
    // since or not ("Último Comprovante" refuses a deleted one with the
    // reason); 0 when it closed none.
    int UltimaVenda();
    // The bill printed on this terminal's printer.
    void ImprimeContaAqui(int cliente);
    // The bill of the tab queued for the print server.
    void PedeConta(int cliente);
    // Raises the reason when the tab has no open line any more (closed,
    // merged or cancelled on another terminal), the map refreshed first;
    // `nadaFeito` says what the action did not do.
    void RecusaComandaAusente(int cliente, const std::string& nadaFeito);
    // Queues kitchen tickets of these rows of the line grid (0-based), with
    // their notes or not, in one unit: each line taken on its tab first. A
    // line that left it since the map read it (paid, cancelled or moved on
    // another terminal) stops them all: ELinhaAusente tells each such line
    // with where it went. False when nothing more is to be told: the
    // request before, left in doubt, was found queued, or this one was
    // stored with its answer lost (the cashier told either way).
    bool Reimprime(const std::vector<int>& linhas, bool comObs);
    // What the cashier is told of a reprint of these rows of the line grid.
    TGravacaoDe AvisoReimpressao(const std::vector<int>& linhas);
    // Runs `acao`; a line it found gone from its tab (ELinhaAusente) is told
    // with the unit undone and the map refreshed.
    void AtualizaSeAusente(const std::function<void()>& acao);

    TMapaPedidosPrincipal principal_;
    // A kitchen ticket of one line, prepared once.
    TDbQuery qReimprime;
    TComandasMapa comandas_;
    // The tabs shown as tiles, by code, in tile order, and what each shows.
    std::vector<int> mostradas_;
    std::vector<TTileMapa> tiles_;
    int atual_ = -1;        // the current tab; -1: none
    int selecionado_ = -1;  // the tile painted as selected
    int filtro_ = -1;       // the tab the filter shows; -1: no filter
    TComprovanteNaFila comprovante_;  // "Último Comprovante" asked last
    // The map's writes (a line cancelled, kitchen tickets, a bill queued):
    // one left in doubt is asked about at the next.
    TGravacaoUnica gravacao_;
};
