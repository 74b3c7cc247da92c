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

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/InputLock.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uComandaAberta.h"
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

const char* const SqlImpressao =
    "insert into impressao (garcon, pedido, acabamento, data, hora, cliente, mesa, produto, quantidade, tipo, obs) "
    "values (:garcon, :pedido, :acabamento, :data, :hora, :cliente, :mesa, :produto, :quantidade, :tipo, :obs)";
const char* const SqlUltimoPedido =
    "select codigo, cliente from pedido where codigo = (select max(codigo) from pedido)";
const char* const SqlComprovante =
    "insert into prefechamento (codigo, mesa, cliente, garcon, tipo, pedido)values(:codigo, :mesa, :cliente, "
    ":garcon, :tipo, :pedido)";
const char* const SqlPreFechamento = "insert into prefechamento(cliente,garcon)values(:cliente,0)";

// The selected tile and the selected lines: colour value 0x4080FF (BGR).
const char* const CorSelecao = "#FF8040";
const char* const EstiloSelecionado = "QToolButton { background-color: #FF8040; }";

constexpr int TipoComprovante = 2;  // prefechamento.tipo of a sale receipt

QPushButton* Botao(const char* texto, QObject* dono, std::function<void()> acao) {
    auto* b = new QPushButton(texto);
    QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { acao(); });
    return b;
}

QLabel* Valor() {
    auto* l = new QLabel("0,00");
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return l;
}

// The texts one per line, empty ones left out.
std::string Linhas(std::initializer_list<std::string> partes) {
    std::string texto;
    for (const std::string& parte : partes) {
        if (parte.empty()) continue;
        if (!texto.empty()) texto += '\n';
        texto += parte;
    }
    return texto;
}

template <class F>
const F& Exige(const F& funcao, const char* nome) {
    if (!funcao) throw ENaoImplementado(nome);
    return funcao;
}

// After a failed print request that the user is not told about: the scratch
// dataset closed and the shared transaction rolled back.
void DesfazSemAviso() {
    try {
        DM->qmuda.Close();
        DM->transacao.RollbackRetaining();
    } catch (const std::exception&) {
        // nothing more can be undone; the request simply did not happen
    }
}

std::string Celula(const TDbValue& valor, int casas) {
    return valor.IsNull() ? "" : FormatBR::Numero(valor.AsDouble(), casas);
}

} // namespace

TfMapaPedidos::TfMapaPedidos(TMapaPedidosPrincipal principal, QWidget* parent)
    : TFormulario(parent),
      ExibeModal([](QDialog& d) { d.exec(); }),
      ImprimeConta([](TReport& r) { r.Imprimir(DM->rota.vimpcaixaNome); }),
      principal_(std::move(principal)),
      qReimprime(DM->Banco, &DM->transacao) {
    setObjectName("fMapaPedidos");
    qReimprime.SetSQL(SqlImpressao);
    MontaTela();
}

TfMapaPedidos::~TfMapaPedidos() = default;

void TfMapaPedidos::MontaTela() {
    edtFiltro = new QLineEdit;
    edtFiltro->setObjectName("edtFiltro");
    edtFiltro->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,9}"), edtFiltro));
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
    menuLinhas->addAction("Cancelar Ítem", this, [this] { btnCancelarItemClick(); });
    DBGrid1->setContextMenuPolicy(Qt::CustomContextMenu);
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
                                 std::pair{"(+) Couvert:", lblCouvert}, std::pair{"TOTAL APAGAR:", lblTotal}}) {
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
        {"Cancelar Ítem", &TfMapaPedidos::btnCancelarItemClick},
    };
    int n = 0;
    for (auto [texto, acao] : acoes) {
        botoes->addWidget(Botao(texto, this, [this, acao = acao] { (this->*acao)(); }), n / 3, n % 3);
        ++n;
    }

    auto* direita = new QVBoxLayout;
    direita->addWidget(DBGrid1, 1);
    direita->addLayout(totais);
    direita->addLayout(botoes);

    auto* tudo = new QHBoxLayout(this);
    tudo->addLayout(esquerda, 3);
    tudo->addLayout(direita, 2);

    treload = new QTimer(this);
    connect(treload, &QTimer::timeout, this, [this] { treloadTimer(); });
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f12, &QShortcut::activated, this, [this] { btnReceberClick(); });
}

// ---- showing, closing, refreshing ------------------------------------------------

bool TfMapaPedidos::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edtFiltro && evento->type() == QEvent::FocusIn) teclado->show();
    if (objeto == edtFiltro && evento->type() == QEvent::FocusOut) teclado->hide();
    return QFrame::eventFilter(objeto, evento);
}

void TfMapaPedidos::FormShow() {
    ExecutaComGuarda([this] {
        ReiniciaTimer();
        DM->qpedidos.Close();
        DM->qpedidos.Open();
        AplicaGrade();
        MostraMapa();
    });
}

void TfMapaPedidos::FormClose() {
    treload->stop();
    DM->qpedidos.Close();
}

void TfMapaPedidos::treloadTimer() {
    // Stopped while the refresh runs, so an error dialog does not pile up
    // ticks; a lost database connection is told once, not at every tick.
    const bool ativo = treload->isActive();
    treload->stop();
    ExecutaSemInsistir([this] { AtualizaMapa(); });
    if (ativo) treload->start();
}

void TfMapaPedidos::AtualizaMapa() {
    TDbDataSet& q = DM->qpedidos;
    if (q.Active())
        q.Refresh();
    else
        q.Open();
    MostraMapa();
}

void TfMapaPedidos::AplicaGrade() { gridMapa->Configura(DM->rota.vcGridMapa, DM->rota.vlGridMapa); }

void TfMapaPedidos::ReiniciaTimer() {
    treload->stop();
    // A zero would refresh without pause.
    treload->setInterval(std::max(DM->rota.vtReload, 1) * 1000);
    treload->start();
}

bool TfMapaPedidos::PassaFiltro(int cliente) const { return filtro_ < 0 || cliente == filtro_; }

bool TfMapaPedidos::TemPedido() const {
    const TDbDataSet& q = DM->qpedidos;
    return q.Active() && !q.IsEmpty() && PassaFiltro(ClienteAtual());
}

int TfMapaPedidos::ClienteAtual() const {
    const TDbDataSet& q = DM->qpedidos;
    return q.CurrentValue(q.FieldDefs().IndexOf("CLIENTE")).AsInteger();
}

void TfMapaPedidos::MostraMapa() {
    TDbDataSet& q = DM->qpedidos;
    // With a filter on, the tab it names becomes the current one.
    if (filtro_ >= 0 && q.Active() && !q.IsEmpty() && !PassaFiltro(ClienteAtual()))
        q.Locate("CLIENTE", TDbValue(filtro_));
    MostraTiles();
    MostraLinhas();
    MostraTotais();
}

void TfMapaPedidos::MostraTiles() {
    TDbDataSet& q = DM->qpedidos;
    std::vector<int> registros;
    std::vector<TTile> tiles;
    if (q.Active()) {
        const TDbFieldDefs& d = q.FieldDefs();
        const int cliente = d.IndexOf("CLIENTE"), nome = d.IndexOf("NOME"), foto = d.IndexOf("FOTO"),
                  total = d.IndexOf("TOTAL"), pessoas = d.IndexOf("QPESSOAS"), pre = d.IndexOf("PREFECHAMENTO");
        for (int i = 0; i < q.RecordCount(); ++i) {
            const TDbValue* r = q.RowAt(i);
            if (!PassaFiltro(r[cliente].AsInteger())) continue;
            registros.push_back(i + 1);
            tiles.push_back({Linhas({r[cliente].AsString(), r[nome].AsString(), "Pessoas: " + r[pessoas].AsString(),
                                     r[pre].AsString(), FormatBR::Moeda(r[total].AsCurrency())}),
                             r[nome].AsString(), r[foto].IsNull() ? std::string() : r[foto].AsBlob()});
        }
    }
    registros_ = std::move(registros);
    // Most refreshes find the same tabs: a tile whose text changed is
    // rewritten in place; the grid is rebuilt only when tabs come or go or a
    // picture changed.
    const bool mesmasFotos = tiles.size() == tiles_.size() &&
                             std::equal(tiles.begin(), tiles.end(), tiles_.begin(),
                                        [](const TTile& a, const TTile& b) { return a.foto == b.foto; });
    if (mesmasFotos) {
        for (size_t i = 0; i < tiles.size(); ++i) {
            if (tiles[i] == tiles_[i]) continue;
            QToolButton* b = gridMapa->Botao(static_cast<int>(i));
            b->setText(QString::fromStdString(tiles[i].texto));
            b->setToolTip(QString::fromStdString(tiles[i].dica));
        }
    } else {
        gridMapa->Limpa();
        for (size_t i = 0; i < tiles.size(); ++i)
            gridMapa->Adiciona(tiles[i].texto, tiles[i].dica, tiles[i].foto,
                               [this, i] { gridMapaClick(static_cast<int>(i)); });
    }
    tiles_ = std::move(tiles);
    gridMapa->setVisible(!registros_.empty());
    PintaSelecionado();
}

void TfMapaPedidos::PintaSelecionado() {
    const int atual = TemPedido() ? DM->qpedidos.RecNo() : 0;
    for (int i = 0; i < static_cast<int>(registros_.size()); ++i) {
        QToolButton* b = gridMapa->Botao(i);
        const bool selecionado = registros_[i] == atual;
        if (selecionado != !b->styleSheet().isEmpty()) b->setStyleSheet(selecionado ? EstiloSelecionado : "");
    }
}

void TfMapaPedidos::MostraLinhas() {
    TDbDataSet& l = DM->qitenspedidos;
    const int n = TemPedido() && l.Active() ? l.RecordCount() : 0;
    DBGrid1->clearSelection();
    DBGrid1->setRowCount(n);
    if (n == 0) return;
    const TDbFieldDefs& d = l.FieldDefs();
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
    QLabel* const rotulos[] = {lblServico, lblConsumo, lblCouvert, lblTotal};
    const char* const campos[] = {"SERVICO", "CONSUMO", "VLCOUVERT", "TOTAL"};
    for (int i = 0; i < 4; ++i) {
        Currency valor;
        if (TemPedido()) valor = DM->qpedidos.FieldByName(campos[i]).AsCurrency();
        rotulos[i]->setText(QString::fromStdString(FormatBR::Numero(valor, 2)));
    }
}

bool TfMapaPedidos::PosicionaLinha() {
    TDbDataSet& l = DM->qitenspedidos;
    if (!TemPedido() || !l.Active() || l.IsEmpty()) return false;
    l.SetRecNo(std::clamp(DBGrid1->currentRow(), 0, l.RecordCount() - 1) + 1);
    return true;
}

// ---- tiles and filter ----------------------------------------------------------

void TfMapaPedidos::gridMapaClick(int indice) {
    ExecutaComGuarda([this, indice] {
        DM->qpedidos.SetRecNo(registros_.at(indice));
        MostraLinhas();
        MostraTotais();
        PintaSelecionado();
    });
}

void TfMapaPedidos::edtFiltroChange() {
    ExecutaComGuarda([this] {
        const std::string texto = edtFiltro->text().toStdString();
        filtro_ = texto.empty() ? -1 : LeInteiro(texto);
        MostraMapa();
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
        if (ativo) treload->start();
        throw;
    }
    if (ativo) treload->start();
}

void TfMapaPedidos::btnReceberClick() {
    ExecutaComGuarda([this] {
        if (!TemPedido()) return;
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
        if (Exige(principal_.vcaixaaberto, "Estado do caixa")() != "S") {
            Dialogs().ShowMessage("Abra o caixa!");
            return;
        }
        if (!TemPedido()) return;
        // Read before the map closes (closing closes the tabs).
        const int cliente = ClienteAtual();
        const std::string nome = DM->qpedidos.FieldByName("NOME").AsString();
        const std::string pessoas = DM->qpedidos.FieldByName("QPESSOAS").AsString();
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
        try {
            PreFechamento();
        } catch (const std::exception&) {
            DesfazSemAviso();
        }
    });
}

void TfMapaPedidos::PreFechamento() {
    const int cliente = ClienteAtual();
    if (DM->rota.vimpcaixa != "Servidor") {
        if (!dmrel) throw Exception("Módulo de relatórios não criado");
        TfrCupom cupom(*dmrel);
        dmrel->qPedidosPreRecibo.ParamByName("codigo").SetInteger(cliente);
        ImprimeConta(cupom.preRecibo);
        return;
    }
    InputLock::Guard trava;
    TDbDataSet& q = DM->qmuda;
    q.Close();
    q.SetSQL(SqlPreFechamento);
    q.ParamByName("cliente").SetInteger(cliente);
    q.ExecSQL();
    q.Close();
    DM->transacao.CommitRetaining();
}

void TfMapaPedidos::btnUltimoComprovanteClick() {
    ExecutaComGuarda([] {
        TDbDataSet& q = DM->qmuda;
        try {
            q.Close();
            q.SetSQL(SqlUltimoPedido);
            q.Open();
            if (q.IsEmpty()) {
                q.Close();
                return;
            }
            const int pedido = q.FieldByName("CODIGO").AsInteger();
            const TDbValue cliente = q.FieldByName("CLIENTE").Value();
            q.Close();
            q.SetSQL(SqlComprovante);
            q.ParamByName("codigo").SetInteger(ProximoCodigo(DM->Banco, "prefechamento", "codigo"));
            q.ParamByName("mesa").SetInteger(0);
            q.ParamByName("cliente").SetValue(cliente);
            q.ParamByName("garcon").SetInteger(0);
            q.ParamByName("tipo").SetInteger(TipoComprovante);
            q.ParamByName("pedido").SetInteger(pedido);
            q.ExecSQL();
            DM->transacao.CommitRetaining();
        } catch (const Exception&) {
            q.Close();
            DM->transacao.RollbackRetaining();
            Dialogs().ShowMessage("Erro ao processar impressão!");
        }
    });
}

void TfMapaPedidos::InsereImpressao(bool comObs) {
    TDbDataSet& l = DM->qitenspedidos;
    auto campo = [&l](const char* nome) { return l.FieldByName(nome).Value(); };
    qReimprime.ParamByName("garcon").SetValue(campo("CODGARCON"));
    qReimprime.ParamByName("pedido").SetValue(campo("CODIGO"));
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

void TfMapaPedidos::ReimprimeLinha() {
    try {
        InsereImpressao(false);
        DM->transacao.CommitRetaining();
    } catch (const std::exception&) {
        DesfazSemAviso();
    }
}

void TfMapaPedidos::ImprimirPedidoNovamenteClick() {
    ExecutaComGuarda([this] {
        if (PosicionaLinha()) ReimprimeLinha();
    });
}

void TfMapaPedidos::btnReimprimirSelecionadosClick() {
    ExecutaComGuarda([this] {
        try {
            std::vector<int> linhas;
            for (const QModelIndex& i : DBGrid1->selectionModel()->selectedRows()) linhas.push_back(i.row());
            std::sort(linhas.begin(), linhas.end());
            for (int linha : linhas) {
                DM->qitenspedidos.SetRecNo(linha + 1);
                InsereImpressao(true);
            }
            DM->transacao.CommitRetaining();
            Dialogs().ShowMessage("Reimpressão solicitada!");
        } catch (const Exception&) {
            DM->transacao.RollbackRetaining();
            Mensagem(1, "Erro ao solicitar impressão!");
        }
    });
}

void TfMapaPedidos::btnCancelarItemClick() {
    ExecutaComGuarda([this] {
        if (!TemPedido() || !PosicionaLinha()) return;
        const TDbValue codigo = DM->qitenspedidos.FieldByName("CODIGO").Value();
        TfSenhaMaster senha(this);
        Modal(senha);
        vSenhaMaster = senha.Confirmada();
        if (!vSenhaMaster) return;
        TComandaAberta(DM->Banco, DM->transacao).Apaga(codigo);
        DM->transacao.CommitRetaining();
        AtualizaMapa();
    });
}

void TfMapaPedidos::DBGrid1DblClick() {
    ExecutaComGuarda([this] {
        if (!PosicionaLinha()) return;
        TfDadosPedido dados([this] { ReimprimeLinha(); }, this);
        Modal(dados);
    });
}

void TfMapaPedidos::btnUnirConsumoClick() {
    ExecutaComGuarda([this] {
        TfUnirConsumo unir(this);
        if (TemPedido()) unir.edtDe->setText(QString::number(ClienteAtual()));
        Modal(unir);
        AtualizaMapa();
    });
}

void TfMapaPedidos::btnQtdePessoasClick() {
    ExecutaComGuarda([this] {
        if (!TemPedido()) return;
        TfMudaPessoas pessoas(ClienteAtual(), DM->qpedidos.FieldByName("QPESSOAS").AsInteger(), ExibeModal, this);
        Modal(pessoas);
        if (pessoas.Gravou()) AtualizaMapa();
    });
}

void TfMapaPedidos::btnAjustesClick() {
    ExecutaComGuarda([this] {
        TfAjustesMapa ajustes(this);
        Modal(ajustes);
        if (ajustes.Gravou()) {
            AplicaGrade();
            ReiniciaTimer();
        }
    });
}
