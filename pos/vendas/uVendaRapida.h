#pragma once
// The quick sale: the counter's order-entry view. The cashier picks the tab
// (client or card number, 0 for a walk-in consumer), the waiter, the table
// and the number of people, builds a list of lines from product tiles or by
// typing a product code or bar code, and sends the list as new open lines of
// the tab (pedidotemp). The view lives in the main window's central panel
// and is shown non-modally; its dialogs are modal.
#include <QFrame>

#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/db/DbMemTable.h"
#include "platform/db/DbQuery.h"
#include "pos/core/uComandaAberta.h"
#include "pos/core/uLancaVenda.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uFormulario.h"

class QDialog;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableWidget;
class TGradeBotoes;
class TfPesqProdutos;

// What the quick sale needs of the main window, given by the window that
// places the view (so the view does not depend on the window's class).
struct TVendaRapidaPrincipal {
    // The main window's sale kind: 1 quick sale, 2 opened from the orders map.
    std::function<int()> vtipovenda;
    // The main window's orders-map button (back to the map).
    std::function<void()> btnMapaPedidosClick;
    // Shows the payment form of the tab modally and releases it.
    std::function<void(int cliente)> AbreRecebimento;
};

class TfVendaRapida : public TFormulario<QFrame> {
    Q_OBJECT
public:
    explicit TfVendaRapida(TVendaRapidaPrincipal principal, QWidget* parent = nullptr);
    ~TfVendaRapida() override;

    // State of the sale, read and written by the orders map.
    int vcodcli = 0;             // the tab; 0 = walk-in consumer
    std::string vnomecli;        // "CONSUMIDOR" when no client
    int vCodGarcon = 0;          // chosen waiter; 0 = none
    std::string vNomeGarcon;     // "CAIXA" when none
    std::string vtipo = "Q";     // entry mode: "Q" quantity, "V" value
    double vquant = 0;           // last quantity typed with the quantity key
    double vvalor = 0;           // last money value typed with the value key

    // The line list: item, codprod, cupom, quant, punit, acrescimo,
    // codgarcon, obs, lancamento. Line totals are quant x (punit + acrescimo).
    TDbMemTable tabItens;
    // The group tiles: codigo, grupo, foto, cp ("S" when it has complements);
    // the first row is always 0 "TODOS".
    TDbMemTable tabgrupos;
    // The product tiles of the current group.
    TDbQuery qProdGrid;
    // The lookup of a typed code or bar code.
    TDbQuery qpesqProd;
    // The open tab the list is sent to.
    TComandaAberta comanda;

    // Shows a dialog modally (exec); tests replace it to act on the dialog.
    std::function<void(QDialog&)> ExibeModal;

    // Controls.
    QLineEdit* edtcodprod;
    QLineEdit* edtquant;
    QLabel* lblTipo;
    QLineEdit* edtCodCli;
    QLabel* lblNomeCli;
    QLineEdit* edtpessoas;
    QLineEdit* edtMesa;
    QPushButton* btnPesqGarcon;
    TGradeBotoes* gridGrupos;
    TGradeBotoes* gridProdutos;
    QTableWidget* DBGrid1;
    QLabel* pnlTotal;

    // Handlers.
    void FormShow() override;
    void gridGruposClick(int indice);     // row of tabgrupos (0 = "TODOS")
    void gridProdutosClick(int indice);   // row of qProdGrid (0-based)
    void edtcodprodKeyUp(int Key);        // 106 numeric-pad "*", 107 numeric-pad "+"
    void edtcodprodKeyPress(char& Key);   // 13 (Enter) looks the code up; consumed
    void edtCodCliChange();
    void edtCodCliExit();
    void btnMenosMesaClick();
    void btnMaisMesaClick();
    void btnMenosPessoasClick();
    void btnMaisPessoasClick();
    void btnMenosQuantClick();
    void btnMaisQuantClick();
    void btnProcessarClick();             // "(F12) Processar Pedido"
    void btnCancelarClick();              // TfCancelamento
    void btnAjustesClick();               // TfAjusteVendas
    void btnPesqGarconClick();            // TfSeleGarcon
    void btnPesqCliClick();               // TfPesqClientes
    void btnPesqProdClick();              // TfPesqProdutos

    // The line list.
    // The entry amount of a line of this unit price: the quantity field in
    // quantity mode, vvalor / price in value mode.
    double QuantidadeEntrada(double punit) const;
    // Adds the entry amount to the product's line, or appends a new line.
    void AdicionaProduto(int codprod, const std::string& cupom, double punit);
    void IncluiItem(int codprod, const std::string& cupom, double punit, double quant, Currency acrescimo,
                    const std::string& obs);
    // The item numbers of the list's lines.
    std::vector<int> NumerosDosItens() const;
    // Deletes the line numbered `item`; false when there is none.
    bool ExcluiItem(int item);
    // Empties the list (the total returns to "R$ 0,00").
    void LimpaItens();
    // The tile grids take the terminal's sizes (DM).
    void AplicaGrades();
    Currency Total() const;

    // The product tiles of the group shown read again from the database
    // (their prices as they are now).
    void AtualizaProdutos();

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;
    bool event(QEvent* evento) override;

private:
    // The tab typed is no client's: nothing goes to any tab.
    class EComandaInexistente : public Exception {
    public:
        explicit EComandaInexistente(int cliente)
            : Exception("A comanda " + std::to_string(cliente) +
                        " não existe. Informe o número de uma comanda cadastrada (ou 0 para CONSUMIDOR); os itens "
                        "continuam na tela.") {}
    };

    void MontaTela();
    void DefineItens();
    void CarregaGrupos();
    void CarregaProdutos(int grupo);
    // The tile text of qProdGrid's current product: short name and price.
    std::string TextoDoProduto();
    std::vector<int> CodigosDosProdutos();
    void ModoQuantidade();
    void AtualizaLinhas();
    void LeCliente(bool saindo);
    // The client's name, or nothing when no client has the code.
    std::optional<std::string> NomeDoCliente(int codigo);
    void ConfereComanda();
    void ConsultaProduto();
    void Processa();
    // The lines among `itens` as the booking takes them, each sent before
    // (whose save may have reached the server) when it has its identity.
    std::vector<TLinhaVenda> LinhasDaVenda(const std::vector<int>& itens) const;
    // Gives each line not yet sent its booking identity, and notes the
    // screen's tab among those each line's sends went to: the lines, those
    // sent before this send marked so.
    std::vector<TLinhaVenda> IdentificaLinhas();
    TVendaLancada GravaItens(const std::vector<TLinhaVenda>& linhas);
    bool CancelaGravados(const std::vector<int>& itens);
    bool LocalizaLinhaNaoEnviada(int codprod);
    // Raises, with the list brought to the new prices, when a line of
    // `novas` (just stored, not committed) was stored at another unit price
    // than the list showed.
    void ConfereUnitarios(const std::map<std::string, TLancamentoGravado>& novas);
    static std::vector<const TDbValue*> LinhasDeOutrasVendas(TDbQuery& linhas, const std::set<std::string>& desta);
    // The payment of the tab, after the list with the booking identities
    // `desta` was stored; `aviso`, when not empty, says what a retry found.
    void Prossegue(const std::set<std::string>& desta, const std::string& aviso);
    void AbrePesquisaProdutos(const std::string& valor);

    TVendaRapidaPrincipal principal_;
    int proximoItem_ = 1;
    std::unique_ptr<TfPesqProdutos> pesqPropria_;  // when start-up made none
    // The last send whose answer was lost, while its lines are on screen.
    TGravacaoUnica envio_;
};
