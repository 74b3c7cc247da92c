/*
 * The orders map: a grid of tiles, one per open tab, beside the current tab's lines and totals and
 * the buttons that act on that tab. The data come from TComandasMapa. FormShow reads everything;
 * after that a timer calls AtualizaMapa, which gets the changed tab codes and passes them to
 * MostraMapa. MostraMapa rewrites only those tiles. When the current tab moved or changed, it also
 * rereads that tab's lines into DM->qitenspedidos and DBGrid1. mostradas_ (the tab codes shown,
 * sorted) and tiles_ (their content) run parallel to the grid's buttons by index. atual_ is the
 * current tab and selecionado_ is the painted tile. Dialogs run through Modal, which pauses the
 * refresh. Writes that queue prints or cancel lines go through gravacao_.
 */
#include "pos/mapa/uMapaPedidos.h"

#include <QDialog>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QShowEvent>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <algorithm>
#include <cctype>

#include "platform/Exception.h"
#include "platform/db/EDatabaseError.h"
#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/InputLock.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uComandaAberta.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/mapa/uAjustesMapa.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/comum/uColunasGrade.h"
#include "pos/mapa/uDadosPedido.h"
#include "pos/comum/uGradeBotoes.h"
#include "pos/core/uGuarda.h"
#include "pos/mapa/uMudaPessoas.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/comum/uTeclado.h"
#include "pos/mapa/uUnirConsumo.h"
#include "pos/vendas/uVendaRapida.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"
#include "pos/relatorios/urCupom.h"

namespace {

// A queue row for a kitchen ticket. InsereImpressao fills it from the current line, with tipo 0
// and obs either null or the line's notes.
const char* const SqlImpressao =
    "insert into impressao (garcon, pedido, acabamento, data, hora, cliente, mesa, produto, quantidade, tipo, obs) "
    "values (:garcon, :pedido, :acabamento, :data, :hora, :cliente, :mesa, :produto, :quantidade, :tipo, :obs)";
// The last order this terminal closed (other terminals close orders of
// their own), still there or deleted since: a deleted sale keeps the
// terminal that closed it.
const char* const SqlUltimoPedido =
    "select max(pedido) from (select t.pedido from pedido_terminal t where t.terminal = :terminal union all "
    "select v.pedido from vendaexcluida v where v.terminal_venda = :terminal)";
const char* const SqlClienteDoPedido = "select cliente from pedido where codigo = :pedido";
const char* const SqlComprovante =
    "insert into prefechamento (codigo, mesa, cliente, garcon, tipo, pedido)values(:codigo, :mesa, :cliente, "
    ":garcon, :tipo, :pedido)";
// A bill request with only the tab and waiter 0, used when the bill is printed by the server
// ("Servidor").
const char* const SqlPreFechamento = "insert into prefechamento(cliente,garcon)values(:cliente,0)";

// The selected tile and the selected lines: colour value 0x4080FF (BGR).
const char* const CorSelecao = "#FF8040";
const char* const EstiloSelecionado = "QToolButton { background-color: #FF8040; }";

constexpr int TipoComprovante = 2;  // prefechamento.tipo of a sale receipt

QPushButton* BotaoDoMapa(const char* texto, QObject* dono, std::function<void()> acao) {
    auto* b = new QPushButton(texto);
    QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { acao(); });
    return b;
}

QLabel* Valor() {
    auto* l = new QLabel("0,00");
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// Returns the callback from principal_, or throws ENaoImplementado with the given name when the
// opener left it empty, so that an empty std::function is never called.
template <class F>
const F& Exige(const F& funcao, const char* nome) {
    if (!funcao) throw ENaoImplementado(nome);
    return funcao;
}

// After a failed print request that the user is not told about: the scratch
// dataset closed and the shared transaction rolled back.
void DesfazSemAviso() {
    try {
        // Closed before the rollback so that the scratch dataset holds no rows from the undone
        // work.
        DM->qmuda.Close();
        DM->transacao.RollbackRetaining();
    } catch (const std::exception&) {
        // nothing more can be undone; the request simply did not happen
    }
}

// A numeric cell with that many decimals; a null value shows as blank.
std::string Celula(const TDbValue& valor, int casas) {
    return valor.IsNull() ? "" : FormatBR::Numero(valor.AsDouble(), casas);
}

} // namespace

// ExibeModal runs a dialog with exec() and ImprimeConta prints on the terminal's cashier printer.
// Modal and ImprimeContaAqui always go through these members. qReimprime uses DM->transacao, the
// same transaction that TComandaAberta locks lines on, so the ticket rows commit or roll back
// together with those locks.
TfMapaPedidos::TfMapaPedidos(TMapaPedidosPrincipal principal, QWidget* parent)
    : TFormulario(parent),
      ExibeModal([](QDialog& d) { d.exec(); }),
      ImprimeConta([](TReport& r) { r.Imprimir(DM->rota.vimpcaixaNome); }),
      principal_(std::move(principal)),
      qReimprime(DM->Banco, &DM->transacao),
      comandas_(DM->Banco) {
    setObjectName("fMapaPedidos");
    qReimprime.SetSQL(SqlImpressao);
    MontaTela();
}

TfMapaPedidos::~TfMapaPedidos() = default;

void TfMapaPedidos::MontaTela() {
    edtFiltro = new QLineEdit;
    edtFiltro->setObjectName("edtFiltro");
    // Up to nine digits and nothing else, so LeInteiro on the filter text always fits in an int
    // (at most 999,999,999), and an empty text means no filter.
    edtFiltro->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,9}"), edtFiltro));
    // eventFilter uses the filter's focus events to show and hide the numeric keypad.
    edtFiltro->installEventFilter(this);
    connect(edtFiltro, &QLineEdit::textChanged, this, [this] { edtFiltroChange(); });
    teclado = new TTeclado(TTeclado::Numerico());
    teclado->hide();
    auto* filtro = new QGroupBox("Filtrar Cliente/Ficha");
    auto* caixaFiltro = new QVBoxLayout(filtro);
    caixaFiltro->addWidget(edtFiltro);
    caixaFiltro->addWidget(teclado);

    gridMapa = new TGradeBotoes;
    gridMapa->setObjectName("gridMapa");
    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(filtro);
    esquerda->addWidget(gridMapa, 1);
    esquerda->addStretch();  // with no tab open the filter stays on top

    DBGrid1 = new QTableWidget(0, 6);
    DBGrid1->setObjectName("DBGrid1");
    DBGrid1->setHorizontalHeaderLabels({"Código", "Produto", "Qtde", "Adc.", "Unitário", "Total"});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    // MultiSelection lets the cashier tick several lines for "Reimprimir Selecionados". The
    // single-line actions use the current row instead, which is kept apart from the selection.
    DBGrid1->setSelectionMode(QAbstractItemView::MultiSelection);
    DBGrid1->verticalHeader()->hide();
    AjustaColunas(DBGrid1, 1);
    DBGrid1->setStyleSheet(QString("QTableWidget::item:selected { background-color: %1; color: black; }")
                               .arg(CorSelecao));
    DBGrid1->setToolTip(
        "Duplo click abre detalhes do pedido. Clique com botão direito do mouse abre outras opções.");
    connect(DBGrid1, &QTableWidget::cellDoubleClicked, this, [this] { DBGrid1DblClick(); });
    menuLinhas = new QMenu(this);
    menuLinhas->addAction("Imprimir pedido novamente", this, [this] { ImprimirPedidoNovamenteClick(); });
    menuLinhas->addAction("Cancelar Item", this, [this] { btnCancelarItemClick(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
    // Right-clicking opens the line menu at the cursor. The actions it starts work on the current
    // row, which PosicionaLinha resolves, not on the selection.
    connect(DBGrid1, &QTableWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { menuLinhas->popup(DBGrid1->viewport()->mapToGlobal(p)); });

    lblServico = Valor();
    lblConsumo = Valor();
    lblCouvert = Valor();
    lblTotal = Valor();
    lblTotal->setStyleSheet("font-size: 18pt; font-weight: bold;");
    auto* totais = new QGridLayout;
    int linha = 0;
    for (auto [rotulo, valor] : {std::pair{"(+) Serviço:", lblServico}, std::pair{"Consumo:", lblConsumo},
                                 std::pair{"(+) Couvert:", lblCouvert}, std::pair{"TOTAL A PAGAR:", lblTotal}}) {
        totais->addWidget(new QLabel(rotulo), linha, 0);
        totais->addWidget(valor, linha++, 1);
    }

    auto* botoes = new QGridLayout;
    const std::pair<const char*, void (TfMapaPedidos::*)()> acoes[] = {
        {"Ajustes", &TfMapaPedidos::btnAjustesClick},
        {"Pedido", &TfMapaPedidos::btnPedidoClick},
        {"Unir Consumo", &TfMapaPedidos::btnUnirConsumoClick},
        {"Qtde Pessoas", &TfMapaPedidos::btnQtdePessoasClick},
        {"Último Comprovante", &TfMapaPedidos::btnUltimoComprovanteClick},
        {"Reimprimir Selecionados", &TfMapaPedidos::btnReimprimirSelecionadosClick},
        {"(F12) Receber Finalizar", &TfMapaPedidos::btnReceberClick},
        {"Pré-Fechamento", &TfMapaPedidos::btnPreFechamentoClick},
        {"Cancelar Item", &TfMapaPedidos::btnCancelarItemClick},
    };
    int n = 0;
    for (auto [texto, acao] : acoes) {
        // Three buttons per row: entry n goes to row n/3 and column n%3. For example, the seventh
        // entry (n = 6), "(F12) Receber Finalizar", lands in row 2, column 0.
        botoes->addWidget(BotaoDoMapa(texto, this, [this, acao = acao] { (this->*acao)(); }), n / 3, n % 3);
        ++n;
    }

    auto* direita = new QVBoxLayout;
    direita->addWidget(DBGrid1, 1);
    direita->addLayout(totais);
    direita->addLayout(botoes);

    auto* tudo = new QHBoxLayout(this);
    // The tiles take three fifths of the width and the lines and totals take two.
    tudo->addLayout(esquerda, 3);
    tudo->addLayout(direita, 2);

    treload = new QTimer(this);
    connect(treload, &QTimer::timeout, this, [this] { treloadTimer(); });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    // With this context, F12 reaches the map only while the focus is inside it.
    f12->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f12, &QShortcut::activated, this, [this] { btnReceberClick(); });
}

// ---- showing, closing, refreshing ------------------------------------------------

bool TfMapaPedidos::eventFilter(QObject* objeto, QEvent* evento) {
    // The keypad is visible only while the filter field has focus.
    if (objeto == edtFiltro && evento->type() == QEvent::FocusIn) teclado->show();
    if (objeto == edtFiltro && evento->type() == QEvent::FocusOut) teclado->hide();
    return QFrame::eventFilter(objeto, evento);
}

void TfMapaPedidos::FormShow() {
    ExecutaComGuarda([this] {
        // The timer is restarted first with the current interval. LeTudo then takes the log
        // position and every tab, and AplicaGrade sizes the grid before the full MostraMapa builds
        // the tiles.
        ReiniciaTimer();
        comandas_.LeTudo();
        AplicaGrade();
        MostraMapa(true);
    });
}

void TfMapaPedidos::FormClose() {
    // Stops the refreshes and closes the lines dataset, so no query on qitenspedidos stays open
    // after the map closes.
    treload->stop();
    DM->qitenspedidos.Close();
}

void TfMapaPedidos::treloadTimer() {
    // Stopped while the refresh runs, so an error dialog does not pile up
    // ticks; a lost database connection is told once, not at every tick.
    const bool ativo = treload->isActive();
    treload->stop();
    ExecutaSemInsistir([this] { AtualizaMapa(); });
    // The timer restarts only if it was running, so a timer that Modal or btnReceberClick stopped
    // stays stopped during their work.
    if (ativo) treload->start();
}

void TfMapaPedidos::AtualizaMapa() {
    std::set<int> mudadas;
    const bool tudo = comandas_.Atualiza(mudadas);
    // Tiles and lines are redrawn from whatever comandas_ reports: either everything, or only the
    // tab codes in mudadas.
    MostraMapa(tudo, mudadas);
}

void TfMapaPedidos::AplicaGrade() { gridMapa->Configura(DM->rota.vcGridMapa, DM->rota.vlGridMapa); }

void TfMapaPedidos::ReiniciaTimer() {
    treload->stop();
    // A zero would refresh without pause.
    treload->setInterval(std::max(DM->rota.vtReload, 1) * 1000);
    treload->start();
}

// A filtro_ of -1 means no filter; otherwise only the tab with exactly that code passes.
bool TfMapaPedidos::PassaFiltro(int cliente) const { return filtro_ < 0 || cliente == filtro_; }

const TComandaMapa* TfMapaPedidos::ComandaAtual() const {
    // Gives the current tab only while it passes the filter and is still among the tabs read;
    // otherwise nullptr, which TemPedido turns into false. Every action on a tab checks TemPedido
    // first.
    return atual_ >= 0 && PassaFiltro(atual_) ? comandas_.Procura(atual_) : nullptr;
}

bool TfMapaPedidos::TemPedido() const { return ComandaAtual() != nullptr; }

int TfMapaPedidos::ClienteAtual() const { return atual_; }

// The tiles come first, then the current tab is chosen among them, then the selection is painted.
// The lines and totals are reread only on a full refresh, on a change of current tab, or when the
// current tab itself changed. A tick that touches only other tabs therefore leaves DBGrid1 and its
// ticked rows alone.
void TfMapaPedidos::MostraMapa(bool tudo, const std::set<int>& mudadas) {
    const int anterior = atual_;
    if (tudo) {
        RefazTiles();
    } else {
        for (int cliente : mudadas) AtualizaTile(cliente);
    }
    EscolheAtual();
    // With no tab shown the grid is hidden, and the stretch below it keeps the filter at the top.
    gridMapa->setVisible(!mostradas_.empty());
    PintaSelecionado();
    if (tudo || atual_ != anterior || mudadas.count(atual_)) {
        LeLinhas();
        MostraTotais();
    }
}

// The current tab stays while it is shown; otherwise the tab the filter
// names, or the first tile.
void TfMapaPedidos::EscolheAtual() {
    // mostradas_ is sorted by code, so binary_search applies. Example: filter 12 sets atual_ to
    // 12. If tab 12 is open it is the only tile and stays current; otherwise mostradas_ is empty
    // and atual_ becomes -1.
    if (std::binary_search(mostradas_.begin(), mostradas_.end(), atual_)) return;
    atual_ = mostradas_.empty() ? -1 : mostradas_.front();
}

namespace {

// The tile's text puts the code, the name, the people, the pre-closing mark and the total on
// separate lines and skips any empty part; the people line is never empty because of its label.
// The tooltip is the name.
TTileMapa Tile(const TComandaMapa& c) {
    std::string texto;
    for (const std::string& parte : {std::to_string(c.Cliente), c.Nome, "Pessoas: " + c.Pessoas, c.PreFechamento,
                                     FormatBR::Moeda(c.Total)}) {
        if (parte.empty()) continue;
        if (!texto.empty()) texto += '\n';
        texto += parte;
    }
    return {texto, c.Nome, c.Foto};
}

} // namespace

void TfMapaPedidos::DefineTile(int indice, const TTileMapa& tile) {
    TTileMapa& atual = tiles_.at(indice);
    // An unchanged tile is not redrawn, so a refresh that reads the same values touches no button.
    if (atual == tile) return;
    gridMapa->Define(indice, tile.texto, tile.dica, tile.foto);
    atual = tile;
}

// Every tile from the tabs read: a tile whose content changed is rewritten in
// place; the grid is made again only when the number of tiles changed.
void TfMapaPedidos::RefazTiles() {
    std::vector<int> mostradas;
    std::vector<TTileMapa> tiles;
    for (const TComandaMapa& c : comandas_.Comandas()) {
        if (!PassaFiltro(c.Cliente)) continue;
        mostradas.push_back(c.Cliente);
        tiles.push_back(Tile(c));
    }
    if (tiles.size() == tiles_.size()) {
        for (size_t i = 0; i < tiles.size(); ++i) DefineTile(static_cast<int>(i), tiles[i]);
    } else {
        gridMapa->Limpa();
        // A rebuilt grid has no painted tile, so the index is forgotten and PintaSelecionado
        // paints the tile again.
        selecionado_ = -1;
        for (size_t i = 0; i < tiles.size(); ++i)
            gridMapa->Adiciona(tiles[i].texto, tiles[i].dica, tiles[i].foto,
                               [this, i] { gridMapaClick(static_cast<int>(i)); });
        tiles_ = tiles;
    }
    mostradas_ = std::move(mostradas);
}

// The tile of one tab that changed: rewritten, added in its place by code or
// removed; the tiles after it shift by one.
void TfMapaPedidos::AtualizaTile(int cliente) {
    // mostradas_ is sorted by code, so the lower bound is both where the tab is shown and where a
    // new tab would go.
    const auto onde = std::lower_bound(mostradas_.begin(), mostradas_.end(), cliente);
    const int indice = static_cast<int>(onde - mostradas_.begin());
    const bool mostrada = onde != mostradas_.end() && *onde == cliente;
    const TComandaMapa* comanda = PassaFiltro(cliente) ? comandas_.Procura(cliente) : nullptr;
    if (mostrada && comanda) {
        DefineTile(indice, Tile(*comanda));
    } else if (mostrada) {
        mostradas_.erase(onde);
        // For a removal, each later tile takes the content of the tile after it, and then the last
        // button is dropped, so the buttons keep their index-bound handlers. Example: tiles 5, 7,
        // 9 and tab 7 closes. Index 1 gets tab 9's tile and the third button is removed.
        for (int i = indice; i < static_cast<int>(mostradas_.size()); ++i) DefineTile(i, tiles_[i + 1]);
        tiles_.pop_back();
        gridMapa->RemoveUltimo();
        // If the painted index was the removed last button, it is forgotten. Otherwise that index
        // now holds another tab, and PintaSelecionado moves the paint because the current tab's
        // index no longer matches.
        if (selecionado_ >= static_cast<int>(tiles_.size())) selecionado_ = -1;
    } else if (comanda) {
        mostradas_.insert(onde, cliente);
        const int ultimo = static_cast<int>(tiles_.size());
        // For an insertion, a blank button is added at the end, the contents shift right from the
        // end down to the new place, and the new tab fills it. Example: tiles 5, 9 and tab 7
        // opens. The third button gets tab 9 and index 1 gets tab 7.
        gridMapa->Adiciona("", "", "", [this, ultimo] { gridMapaClick(ultimo); });
        tiles_.emplace_back();
        for (int i = ultimo; i > indice; --i) DefineTile(i, tiles_[i - 1]);
        DefineTile(indice, Tile(*comanda));
    }
}

void TfMapaPedidos::PintaSelecionado() {
    const auto onde = std::lower_bound(mostradas_.begin(), mostradas_.end(), atual_);
    // The index is -1 when there is no current tab or it is not shown, which clears the paint.
    const int indice = TemPedido() && onde != mostradas_.end() && *onde == atual_
                           ? static_cast<int>(onde - mostradas_.begin())
                           : -1;
    if (indice == selecionado_) return;
    // The old index is checked against the button count, because the grid may have been cleared or
    // shrunk since it was painted.
    if (selecionado_ >= 0 && selecionado_ < gridMapa->Quantidade()) gridMapa->Botao(selecionado_)->setStyleSheet("");
    if (indice >= 0) gridMapa->Botao(indice)->setStyleSheet(EstiloSelecionado);
    selecionado_ = indice;
}

// The lines of the current tab read again.
void TfMapaPedidos::LeLinhas() {
    TDbDataSet& l = DM->qitenspedidos;
    // Closed first, so a map with no current tab shows no lines.
    l.Close();
    if (TemPedido()) {
        l.ParamByName("cliente").SetInteger(atual_);
        l.Open();
    }
    MostraLinhas();
}

void TfMapaPedidos::MostraLinhas() {
    TDbDataSet& l = DM->qitenspedidos;
    const int n = TemPedido() && l.Active() ? l.RecordCount() : 0;
    DBGrid1->clearSelection();
    DBGrid1->setRowCount(n);
    if (n == 0) return;
    const TDbFieldDefs& d = l.FieldDefs();
    // The column positions are looked up once by name, and then each row is read by position
    // through RowAt.
    const int codprod = d.IndexOf("CODPROD"), produto = d.IndexOf("PRODUTO"), quantidade = d.IndexOf("QUANTIDADE"),
              acrescimo = d.IndexOf("ACRESCIMO"), punitario = d.IndexOf("PUNITARIO"), ptotal = d.IndexOf("PTOTAL");
    for (int i = 0; i < n; ++i) {
        const TDbValue* r = l.RowAt(i);
        const std::string celulas[] = {r[codprod].AsString(), r[produto].AsString(), Celula(r[quantidade], 3),
                                       Celula(r[acrescimo], 2),  Celula(r[punitario], 2), Celula(r[ptotal], 2)};
        for (int c = 0; c < 6; ++c) {
            auto* item = new QTableWidgetItem(QString::fromStdString(celulas[c]));
            if (c != 1) item->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid1->setItem(i, c, item);
        }
    }
    // The first line is current without being selected for the reprint.
    DBGrid1->selectionModel()->setCurrentIndex(DBGrid1->model()->index(0, 0), QItemSelectionModel::NoUpdate);
}

void TfMapaPedidos::MostraTotais() {
    const TComandaMapa* c = ComandaAtual();
    // With no current tab, all four totals show zero.
    const std::pair<QLabel*, Currency> valores[] = {{lblServico, c ? c->Servico : Currency()},
                                                    {lblConsumo, c ? c->Consumo : Currency()},
                                                    {lblCouvert, c ? c->Couvert : Currency()},
                                                    {lblTotal, c ? c->Total : Currency()}};
    for (const auto& [rotulo, valor] : valores) rotulo->setText(QString::fromStdString(FormatBR::Numero(valor, 2)));
}

bool TfMapaPedidos::PosicionaLinha() {
    TDbDataSet& l = DM->qitenspedidos;
    if (!TemPedido() || !l.Active() || l.IsEmpty()) return false;
    // RecNo is one-based and grid rows are zero-based. currentRow is -1 when there is no current
    // row, and the clamp then uses the first line. Returns false with no tab or no lines, and
    // every line action stops in that case.
    l.SetRecNo(std::clamp(DBGrid1->currentRow(), 0, l.RecordCount() - 1) + 1);
    return true;
}

// ---- tiles and filter ----------------------------------------------------------

void TfMapaPedidos::gridMapaClick(int indice) {
    ExecutaComGuarda([this, indice] {
        // at() throws for an index past mostradas_ instead of reading outside it.
        atual_ = mostradas_.at(indice);
        PintaSelecionado();
        LeLinhas();
        MostraTotais();
    });
}

void TfMapaPedidos::edtFiltroChange() {
    ExecutaComGuarda([this] {
        const std::string texto = edtFiltro->text().toStdString();
        // An empty filter clears the filter (-1). A typed code also becomes the current tab, so
        // that tab shows at once when it is open.
        filtro_ = texto.empty() ? -1 : LeInteiro(texto);
        if (filtro_ >= 0) atual_ = filtro_;
        // A full refresh is needed because the filter changes which tiles exist at all.
        MostraMapa(true);
    });
}

// ---- buttons ---------------------------------------------------------------------

// A dialog of the map runs with the refresh paused: a refresh moves the tab
// lines the dialog is working on (and may change the current tab).
void TfMapaPedidos::Modal(QDialog& dialogo) {
    const bool ativo = treload->isActive();
    treload->stop();
    try {
        ExibeModal(dialogo);
    } catch (...) {
        // The timer is restarted on both paths, also when the dialog throws, but only if it was
        // running before.
        if (ativo) treload->start();
        throw;
    }
    if (ativo) treload->start();
}

void TfMapaPedidos::btnReceberClick() {
    ExecutaComGuarda([this] {
        if (!TemPedido()) return;
        // The tab is checked against the database as it is now, not against the map's last read.
        RecusaComandaAusente(ClienteAtual(), "Nada foi recebido.");
        // The refresh is stopped while the receiving screen runs and is restarted even if that
        // screen throws. One refresh afterwards shows the tab as closed or changed.
        treload->stop();
        try {
            Exige(principal_.AbreRecebimento, "Recebimento")(ClienteAtual());
        } catch (...) {
            treload->start();
            throw;
        }
        treload->start();
        AtualizaMapa();
    });
}

void TfMapaPedidos::btnPedidoClick() {
    ExecutaComGuarda([this] {
        // A sale needs the cashier to be open ("S"); the opener's callback reports that state.
        if (Exige(principal_.vcaixaaberto, "Estado do caixa")() != "S") {
            Dialogs().ShowMessage("Abra o caixa!");
            return;
        }
        if (!TemPedido()) return;
        // Read before the map closes (closing closes the tabs).
        const int cliente = ClienteAtual();
        const std::string nome = ComandaAtual()->Nome;
        const std::string pessoas = ComandaAtual()->Pessoas;
        // The sale form comes from the opener and is filled with the tab's code, name and number
        // of people before the map closes.
        TfVendaRapida* venda = Exige(principal_.VendaRapidaDoMapa, "Venda rápida")();
        venda->vcodcli = cliente;
        venda->vnomecli = nome;
        venda->lblNomeCli->setText(QString::fromStdString(nome));
        venda->edtCodCli->setText(QString::number(cliente));
        venda->edtpessoas->setText(QString::fromStdString(pessoas));
        close();
        venda->show();
    });
}

void TfMapaPedidos::btnPreFechamentoClick() {
    ExecutaComGuarda([this] {
        if (!TemPedido()) return;
        // The tab as it is now, not as the map last read it: one closed,
        // merged or cancelled on another terminal since has no bill.
        const int cliente = ClienteAtual();
        // When the server prints bills, the request is only queued, and PedeConta makes its own
        // check that the tab is still open.
        if (DM->rota.vimpcaixa == "Servidor") return PedeConta(cliente);
        RecusaComandaAusente(cliente, "Nenhuma conta foi impressa.");
        try {
            ImprimeContaAqui(cliente);
        } catch (const EDatabaseError&) {
            throw;  // told by the guard in Portuguese
        } catch (const Exception& e) {
            throw Exception("A conta da comanda " + std::to_string(cliente) + " não foi impressa: " + e.Message());
        }
    });
}

// A tab the map showed that has no open line any more: the map refreshed
// and the cashier told what did not happen.
void TfMapaPedidos::RecusaComandaAusente(int cliente, const std::string& nadaFeito) {
    // The tab counts as open when TComandaAberta's Pessoas, read now, gives a true value for it.
    if (TComandaAberta(DM->Banco, DM->transacao).Pessoas(cliente)) return;
    // The map is refreshed before the throw, so the tab has already left the grid when the cashier
    // reads the message.
    AtualizaMapa();
    throw Exception(MotivoComandaAusente(cliente) + " " + nadaFeito);
}

void TfMapaPedidos::ImprimeContaAqui(int cliente) {
    if (!dmrel) throw Exception("Módulo de relatórios não criado");
    TfrCupom cupom(*dmrel);
    // The pre-receipt query is set to this tab before the report prints it.
    dmrel->qPedidosPreRecibo.ParamByName("codigo").SetInteger(cliente);
    ImprimeConta(cupom.preRecibo);
}

void TfMapaPedidos::PedeConta(int cliente) {
    const std::string conta = "A conta da comanda " + std::to_string(cliente);
    // Three messages: the request was saved although the connection fell, the request was not
    // saved, and the nothing-done sentence used for refusals.
    const TGravacaoDe aviso{conta + " foi para a fila de impressão (a conexão caiu depois da gravação).",
                               conta + " não foi para a fila de impressão: a conexão caiu antes de o servidor "
                                       "gravá-la. Peça-a de novo.",
                               "Nenhuma conta foi impressa."};
    // A request that reached the server before the connection fell is only reported, not queued a
    // second time.
    if (gravacao_.JaGravada(aviso)) return;
    RecusaComandaAusente(cliente, aviso.NadaFeito);
    // Input stays locked for the rest of the method, while the request is written.
    InputLock::Guard trava;
    gravacao_.GravaSeHouver(DM->transacao, aviso, [cliente] {
        TDbDataSet& q = DM->qmuda;
        q.Close();
        q.SetSQL(SqlPreFechamento);
        q.ParamByName("cliente").SetInteger(cliente);
        q.ExecSQL();
        q.Close();
        return true;
    });
}

int TfMapaPedidos::UltimaVenda() {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlUltimoPedido);
    q.ParamByName("terminal").SetInteger(DM->rota.vTerminal);
    q.Open();
    // max over no rows is null, so a terminal with no sale, closed or deleted, gives 0.
    return q.Fields(0).IsNull() ? 0 : q.Fields(0).AsInteger();
}

void TfMapaPedidos::btnUltimoComprovanteClick() {
    ExecutaComGuarda([this] {
        TDbDataSet& q = DM->qmuda;
        int ultimaVenda = 0;
        try {
            ultimaVenda = UltimaVenda();
            // Nothing happens when the terminal has no sale yet or when that sale's receipt is
            // already queued.
            if (!ultimaVenda || comprovante_.JaNaFila(ultimaVenda)) return;
            // This terminal's last sale and no other: when it was deleted
            // the cashier is told, and no earlier receipt is printed.
            TomaVenda(DM->Banco, DM->transacao, ultimaVenda, "Nenhum comprovante foi impresso.");
            q.Close();
            q.SetSQL(SqlClienteDoPedido);
            q.ParamByName("pedido").SetInteger(ultimaVenda);
            q.Open();
            // The client is kept as a raw value, so a null client stays null in the receipt row.
            const TDbValue cliente = q.FieldByName("CLIENTE").Value();
            q.Close();
            q.SetSQL(SqlComprovante);
            q.ParamByName("cliente").SetValue(cliente);
            q.ParamByName("codigo").SetInteger(CodigoGerado(DM->Banco, "prefechamento"));
            q.ParamByName("mesa").SetInteger(0);
            q.ParamByName("garcon").SetInteger(0);
            q.ParamByName("tipo").SetInteger(TipoComprovante);
            q.ParamByName("pedido").SetInteger(ultimaVenda);
            q.ExecSQL();
            // The receipt is queued and committed; CommitRetaining keeps the transaction open for
            // the map's datasets.
            comprovante_.Envia(DM->transacao, ultimaVenda);
            DM->transacao.CommitRetaining();
        } catch (const EVendaAusente&) {
            DesfazSemAviso();
            throw;
        } catch (const EPedidoEmUso& e) {
            DesfazSemAviso();
            throw Exception(
                e.Mensagem("da venda nº " + std::to_string(ultimaVenda), "nenhum comprovante foi impresso."));
        } catch (const Exception& e) {
            q.Close();
            const std::optional<std::string> perda = comprovante_.Falhou(DM->transacao, e);
            Dialogs().ShowMessage("Erro ao processar impressão!" + (perda ? "\r" + *perda : std::string()));
        }
    });
}

// Fills the queue row from the current line of qitenspedidos, which the caller positions first.
// The statement is prepared once and reused for every line.
void TfMapaPedidos::InsereImpressao(bool comObs) {
    TDbDataSet& l = DM->qitenspedidos;
    auto campo = [&l](const char* nome) { return l.FieldByName(nome).Value(); };
    qReimprime.ParamByName("garcon").SetValue(campo("CODGARCON"));
    qReimprime.ParamByName("pedido").SetValue(campo("CODIGO"));
    // The finish goes in as its description text (ACABAMENTO), not as its code.
    qReimprime.ParamByName("acabamento").SetString(l.FieldByName("ACABAMENTO").AsString());
    qReimprime.ParamByName("data").SetValue(campo("DATA"));
    qReimprime.ParamByName("hora").SetValue(campo("HORA"));
    qReimprime.ParamByName("cliente").SetValue(campo("CODCLIENTE"));
    qReimprime.ParamByName("mesa").SetValue(campo("MESA"));
    qReimprime.ParamByName("produto").SetValue(campo("CODPROD"));
    qReimprime.ParamByName("quantidade").SetValue(campo("QUANTIDADE"));
    qReimprime.ParamByName("tipo").SetInteger(0);
    qReimprime.ParamByName("obs").SetValue(comObs ? TDbValue(l.FieldByName("OBS").AsString()) : TDbValue());
    if (!qReimprime.Prepared()) qReimprime.Prepare();
    qReimprime.ExecSQL();
}

TLinhaLida TfMapaPedidos::LinhaAtual() const {
    TDbDataSet& l = DM->qitenspedidos;
    auto campo = [&l](const char* nome) { return l.FieldByName(nome).Value(); };
    return {campo("CODIGO"),       l.FieldByName("CODCLIENTE").AsInteger(), l.FieldByName("PRODUTO").AsString(),
            campo("CODPROD"),      campo("DATA"),                            campo("HORA"),
            campo("QUANTIDADE"),   campo("LANCAMENTO")};
}

namespace {

// A line another terminal is paying, cancelling or moving right now (or was,
// when it went away): "O registro do item X da comanda 10 está preso por
// <whose save>: <nada feito> <what to do>". `nadaFeito` is a sentence of
// its own elsewhere ("Nada foi cancelado."): here it follows the colon.
Exception LinhaEmUso(const TLinhaLida& linha, const EPedidoEmUso& e, std::string nadaFeito) {
    if (!nadaFeito.empty()) nadaFeito[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(nadaFeito[0])));
    return Exception(e.Mensagem("do item " + linha.Nome + " da comanda " + std::to_string(linha.Cliente), nadaFeito));
}

} // namespace

TGravacaoDe TfMapaPedidos::AvisoReimpressao(const std::vector<int>& linhas) {
    std::string itens;
    for (int linha : linhas) {
        // Each grid row is read through the dataset, at RecNo row + 1, to put its item's name in
        // the messages.
        DM->qitenspedidos.SetRecNo(linha + 1);
        itens += (itens.empty() ? "" : ", ") + LinhaAtual().Nome;
    }
    // Example: rows 0 and 2 with items A and C on tab 10 give "A reimpressão dos itens A, C da
    // comanda 10".
    const std::string deQue = linhas.size() == 1 ? "A reimpressão do item " : "A reimpressão dos itens ";
    const std::string reimpressao = deQue + itens + " da comanda " + std::to_string(ClienteAtual());
    return {reimpressao + " foi para a fila de impressão (a conexão caiu depois da gravação).",
            reimpressao + " não foi para a fila de impressão: a conexão caiu antes de o servidor gravá-la. Peça-a de "
                          "novo.",
            "Nenhum pedido foi reimpresso."};
}

bool TfMapaPedidos::Reimprime(const std::vector<int>& linhas, bool comObs) {
    const TGravacaoDe aviso = AvisoReimpressao(linhas);
    // An earlier reprint of the same items that reached the server before the connection fell is
    // only reported. Returning false means no success message follows.
    if (gravacao_.JaGravada(aviso)) return false;
    gravacao_.GravaSeHouver(DM->transacao, aviso, [&] {
        TComandaAberta comanda(DM->Banco, DM->transacao);
        std::string ausentes;
        for (int linha : linhas) {
            DM->qitenspedidos.SetRecNo(linha + 1);
            const TLinhaLida lida = LinhaAtual();
            try {
                // Each line is locked before its ticket is queued. A line that has left the tab is
                // collected and the others go on. The single ELinhaAusente thrown after the loop
                // reaches AtualizaSeAusente, whose rollback undoes the tickets already inserted,
                // so nothing is reprinted while any line is missing.
                if (!comanda.TravaLinha(lida)) {
                    ausentes += comanda.MotivoLinhaAusente(lida) + " ";
                    continue;
                }
            } catch (const EPedidoEmUso& e) {
                throw LinhaEmUso(lida, e, aviso.NadaFeito);
            }
            InsereImpressao(comObs);
        }
        if (!ausentes.empty()) throw ELinhaAusente(ausentes + aviso.NadaFeito);
        return true;
    });
    // Returns the negation of the transaction's StoredAfterLoss; btnReimprimirSelecionadosClick
    // shows its success message only when this is true.
    return !DM->transacao.StoredAfterLoss();
}

// An ELinhaAusente from acao undoes the pending writes on the shared transaction and refreshes the
// map before it propagates, so the vanished line has left the grid when the message shows.
void TfMapaPedidos::AtualizaSeAusente(const std::function<void()>& acao) {
    try {
        acao();
    } catch (const ELinhaAusente&) {
        DM->transacao.RollbackRetaining();
        AtualizaMapa();
        throw;
    }
}

// Uses the current record's zero-based row; the caller positions the dataset first.
void TfMapaPedidos::ReimprimeLinha() { Reimprime({DM->qitenspedidos.RecNo() - 1}, false); }

void TfMapaPedidos::ImprimirPedidoNovamenteClick() {
    ExecutaComGuarda([this] {
        if (PosicionaLinha()) AtualizaSeAusente([this] { ReimprimeLinha(); });
    });
}

void TfMapaPedidos::btnReimprimirSelecionadosClick() {
    ExecutaComGuarda([this] {
        std::vector<int> linhas;
        if (TemPedido())
            for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows()) linhas.push_back(i.row());
        if (linhas.empty()) {
            Mensagem(2, "Nenhum item selecionado: selecione na lista os itens a reimprimir.");
            return;
        }
        std::sort(linhas.begin(), linhas.end());
        bool solicitada = false;
        AtualizaSeAusente([&] { solicitada = Reimprime(linhas, true); });
        if (solicitada) Dialogs().ShowMessage("Reimpressão solicitada!");
    });
}

void TfMapaPedidos::btnCancelarItemClick() {
    ExecutaComGuarda([this] {
        if (!TemPedido() || !PosicionaLinha()) return;
        const TLinhaLida linha = LinhaAtual();
        const std::string item = "O item " + linha.Nome + " da comanda " + std::to_string(linha.Cliente);
        const TGravacaoDe aviso{item + " foi cancelado (a conexão caiu depois da gravação).",
                                   item + " não foi cancelado: a conexão caiu antes de o servidor gravar o "
                                          "cancelamento. Cancele-o de novo.",
                                   "Nada foi cancelado."};
        // A cancellation already stored before a lost connection is reported and the map
        // refreshed, not asked for again.
        if (gravacao_.JaGravada(aviso)) return AtualizaMapa();
        TComandaAberta comanda(DM->Banco, DM->transacao);
        // Told before the password is asked, and again under the line's lock.
        AtualizaSeAusente([&] {
            // This first check spares the cashier the password prompt for a line that is already
            // gone.
            if (const auto motivo = comanda.LinhaAusente(linha)) throw ELinhaAusente(*motivo + " " + aviso.NadaFeito);
        });
        TfSenhaMaster senha(this);
        Modal(senha);
        vSenhaMaster = senha.Confirmada();
        if (!vSenhaMaster) return;
        // Under the line's lock, TomaLinha checks again, because the line may have gone while the
        // password dialog was open; the refresh was paused only during that dialog.
        AtualizaSeAusente([&] {
            gravacao_.GravaSeHouver(DM->transacao, aviso, [&] {
                try {
                    comanda.TomaLinha(linha, aviso.NadaFeito);
                } catch (const EPedidoEmUso& e) {
                    throw LinhaEmUso(linha, e, aviso.NadaFeito);
                }
                return comanda.Apaga(linha.Codigo);
            });
        });
        AtualizaMapa();
    });
}

void TfMapaPedidos::DBGrid1DblClick() {
    ExecutaComGuarda([this] {
        if (!PosicionaLinha()) return;
        // The dialog reads the positioned line. Modal pauses the refresh, so that line stays
        // current while the dialog's reprint uses ReimprimeLinha.
        TfDadosPedido dados([this] { ReimprimeLinha(); }, this);
        Modal(dados);
    });
}

void TfMapaPedidos::btnUnirConsumoClick() {
    ExecutaComGuarda([this] {
        TfUnirConsumo unir(this);
        // The source tab is prefilled with the current tab; the dialog may also be opened without
        // one.
        if (TemPedido()) unir.edtDe->setText(QString::number(ClienteAtual()));
        Modal(unir);
        // The map is refreshed after the dialog whatever it did, since merging changes both tabs
        // involved.
        AtualizaMapa();
    });
}

void TfMapaPedidos::btnQtdePessoasClick() {
    ExecutaComGuarda([this] {
        if (!TemPedido()) return;
        RecusaComandaAusente(ClienteAtual(), "Nada foi alterado.");
        // The dialog starts from the tab's current number of people, which LeInteiro reads from
        // the text the map shows.
        TfMudaPessoas pessoas(ClienteAtual(), LeInteiro(ComandaAtual()->Pessoas), ExibeModal, this);
        Modal(pessoas);
        // Also when nothing was saved: a tab closed elsewhere while the
        // dialog was open leaves the map.
        AtualizaMapa();
    });
}

void TfMapaPedidos::btnAjustesClick() {
    ExecutaComGuarda([this] {
        TfAjustesMapa ajustes(this);
        Modal(ajustes);
        // The grid and the timer are applied again only when new values were saved.
        if (ajustes.Gravou()) {
            AplicaGrade();
            ReiniciaTimer();
        }
    });
}
