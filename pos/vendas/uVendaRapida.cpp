#include "pos/vendas/uVendaRapida.h"

#include <QApplication>
#include <QDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QFocusEvent>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QShortcut>
#include <QStyle>
#include <QTableWidget>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>

#include <optional>
#include <utility>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/TextoDoCampo.h"
#include "pos/core/funcoes.h"
#include "pos/vendas/uAjusteVendas.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/comum/uColunasGrade.h"
#include "pos/comum/uCampoPasso.h"
#include "pos/comum/uGradeBotoes.h"
#include "pos/core/uGuarda.h"
#include "pos/vendas/uPesqClientes.h"
#include "pos/vendas/uPesqProdutos.h"
#include "pos/vendas/uSeleGarcon.h"
#include "pos/core/udm.h"
#include "pos/vendas/useleComplementos.h"

namespace {

constexpr int TeclaMultiplicar = 106;  // numeric-pad "*"
constexpr int TeclaSomar = 107;        // numeric-pad "+"
constexpr int CodigoInexistente = 999999999;

const char* const SqlGrupos =
    "select g.codigo, g.nome, g.foto,   case   when (select count(c.codigo) as qtde from complementos c "
    "where c.grupo = g.codigo) > 0 then 'S'   else 'N' end as CP   from grupos g order by g.codigo";
const char* const SqlProdutosDoGrupo =
    "select p.codigo, p.barras, p.nome, p.cupom, p.venda, p.grupo, p.foto, (select count(c.codigo) from "
    "complementos c where c.grupo = p.grupo) as CP, p.alteravalor from produtos p where p.grupo = :grupo and "
    "p.ativo = 'S' order by p.cupom";
const char* const SqlProdutosTodos =
    "select p.codigo, p.barras, p.nome, p.cupom, p.venda, p.grupo, p.foto, (select count(c.codigo) from "
    "complementos c where c.grupo = p.grupo) as CP, p.alteravalor from produtos p where p.ativo = 'S' "
    "order by p.cupom";
// A bar code longer than the column cannot match; the cast keeps such a
// text from failing the lookup of the code.
const char* const SqlCodigoOuBarras =
    "select  p.codigo, p.barras, p.cupom, p.nome, g.nome as grupo, p.venda, p.estoque, p.pesado from produtos p "
    "left join grupos g on (p.grupo = g.codigo) WHERE (P.CODIGO = :codigo) or "
    "(P.BARRAS = cast(:barras as varchar(255))) order by p.nome";
// The text as an integer, or nothing when it is not one.
std::optional<int> ComoInteiro(const std::string& texto) {
    try {
        return LeInteiro(texto);
    } catch (const EConvertError&) {
        return std::nullopt;
    }
}

QLineEdit* CampoDigitos(int maximo, const char* padrao) {
    auto* campo = new QLineEdit(padrao);
    // A validator limits typing only; numbers the program writes are kept whole.
    campo->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QString("\\d{0,%1}").arg(maximo)), campo));
    return campo;
}

QPushButton* BotaoDaVenda(const char* texto, QObject* dono, std::function<void()> acao) {
    auto* b = new QPushButton(texto);
    QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { acao(); });
    return b;
}


// What the label beside the tab field says of the number it holds: the
// client's name, "CONSUMIDOR" for none (0), or that no tab has the number.
std::string RotuloDaComanda(int codigo, const std::optional<std::string>& nome) {
    if (nome) return *nome;
    return codigo == 0 ? "CONSUMIDOR" : "COMANDA " + std::to_string(codigo) + " NÃO EXISTE";
}

} // namespace

TfVendaRapida::TfVendaRapida(TVendaRapidaPrincipal principal, QWidget* parent)
    : TFormulario(parent),
      qProdGrid(DM->Banco, &DM->transacao),
      qpesqProd(DM->Banco, &DM->transacao),
      comanda(DM->Banco, DM->transacao),
      ExibeModal([](QDialog& d) { d.exec(); }),
      principal_(std::move(principal)) {
    setObjectName("fVendaRapida");
    qpesqProd.SetSQL(SqlCodigoOuBarras);
    DefineItens();
    MontaTela();
}

TfVendaRapida::~TfVendaRapida() = default;

void TfVendaRapida::MontaTela() {
    edtCodCli = CampoDigitos(9, "0");
    edtCodCli->setObjectName("edtCodCli");
    lblNomeCli = new QLabel("CONSUMIDOR");
    edtMesa = CampoDigitos(6, "1");
    edtpessoas = CampoDigitos(6, "1");
    btnPesqGarcon = BotaoDaVenda("Selecione o Garçon!", this, [this] { btnPesqGarconClick(); });

    auto* topo = new QHBoxLayout;
    topo->addWidget(new QLabel("Cliente"));
    topo->addWidget(edtCodCli);
    topo->addWidget(BotaoDaVenda("...", this, [this] { btnPesqCliClick(); }));
    topo->addWidget(lblNomeCli, 1);
    topo->addWidget(btnPesqGarcon);
    topo->addWidget(new QLabel("Mesa"));
    topo->addWidget(BotaoDaVenda("-", this, [this] { btnMenosMesaClick(); }));
    topo->addWidget(edtMesa);
    topo->addWidget(BotaoDaVenda("+", this, [this] { btnMaisMesaClick(); }));
    topo->addWidget(new QLabel("Pessoas"));
    topo->addWidget(BotaoDaVenda("-", this, [this] { btnMenosPessoasClick(); }));
    topo->addWidget(edtpessoas);
    topo->addWidget(BotaoDaVenda("+", this, [this] { btnMaisPessoasClick(); }));

    gridGrupos = new TGradeBotoes;
    gridProdutos = new TGradeBotoes;
    auto* grades = new QVBoxLayout;
    grades->addWidget(gridGrupos, 1);
    grades->addWidget(gridProdutos, 2);

    edtcodprod = new QLineEdit;
    edtcodprod->setObjectName("edtcodprod");
    edtcodprod->installEventFilter(this);
    connect(edtcodprod, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edtcodprod->setText(t.toUpper());
    });
    edtquant = new QLineEdit("1");
    edtquant->setValidator(new QRegularExpressionValidator(QRegularExpression(".{0,6}"), edtquant));
    lblTipo = new QLabel("Qtde");
    auto* codigo = new QHBoxLayout;
    codigo->addWidget(new QLabel("Código"));
    codigo->addWidget(edtcodprod, 1);
    codigo->addWidget(BotaoDaVenda("...", this, [this] { btnPesqProdClick(); }));
    codigo->addWidget(lblTipo);
    codigo->addWidget(BotaoDaVenda("-", this, [this] { btnMenosQuantClick(); }));
    codigo->addWidget(edtquant);
    codigo->addWidget(BotaoDaVenda("+", this, [this] { btnMaisQuantClick(); }));

    DBGrid1 = new QTableWidget(0, 6);
    DBGrid1->setHorizontalHeaderLabels({"Item", "Produto", "Quant.", "Adc.", "Unit.", "Total"});
    DBGrid1->setEditTriggers(QAbstractItemView::NoEditTriggers);
    DBGrid1->setSelectionBehavior(QAbstractItemView::SelectRows);
    DBGrid1->setSelectionMode(QAbstractItemView::SingleSelection);
    DBGrid1->verticalHeader()->hide();
    AjustaColunas(DBGrid1, 1);
    DBGrid1->setStyleSheet("QTableWidget::item:selected { background-color: #FF8040; color: black; }");
    pnlTotal = new QLabel("R$ 0,00");
    pnlTotal->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    pnlTotal->setStyleSheet("font-size: 24pt; font-weight: bold;");

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BotaoDaVenda("(F12) Processar Pedido", this, [this] { btnProcessarClick(); }));
    botoes->addWidget(BotaoDaVenda("Cancelar", this, [this] { btnCancelarClick(); }));
    botoes->addWidget(BotaoDaVenda("Ajustes", this, [this] { btnAjustesClick(); }));

    auto* direita = new QVBoxLayout;
    direita->addLayout(codigo);
    direita->addWidget(DBGrid1, 1);
    direita->addWidget(pnlTotal);
    direita->addLayout(botoes);

    auto* corpo = new QHBoxLayout;
    corpo->addLayout(grades, 3);
    corpo->addLayout(direita, 2);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(topo);
    tudo->addLayout(corpo, 1);

    connect(edtCodCli, &QLineEdit::textChanged, this, [this] { edtCodCliChange(); });
    edtCodCli->installEventFilter(this);
    // F12 anywhere on the view processes the order, as its button says.
    // (A hidden view's shortcut does not answer: the map's F12 is its own.)
    auto* f12 = new QShortcut(QKeySequence(Qt::Key_F12), this);
    f12->setContext(Qt::WindowShortcut);
    connect(f12, &QShortcut::activated, this, [this] { btnProcessarClick(); });
}

bool TfVendaRapida::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == edtcodprod && evento->type() == QEvent::KeyRelease) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->modifiers() & Qt::KeypadModifier) {
            if (tecla->key() == Qt::Key_Asterisk) edtcodprodKeyUp(TeclaMultiplicar);
            if (tecla->key() == Qt::Key_Plus) edtcodprodKeyUp(TeclaSomar);
        }
    } else if (objeto == edtcodprod && evento->type() == QEvent::KeyPress) {
        auto* tecla = static_cast<QKeyEvent*>(evento);
        if (tecla->key() == Qt::Key_Return || tecla->key() == Qt::Key_Enter) {
            char k = 13;
            edtcodprodKeyPress(k);
            return true;
        }
    } else if (objeto == edtCodCli && evento->type() == QEvent::FocusOut) {
        // A dialog or another window taking the focus is no leaving of the field.
        const Qt::FocusReason motivo = static_cast<QFocusEvent*>(evento)->reason();
        if (motivo != Qt::ActiveWindowFocusReason && motivo != Qt::PopupFocusReason)
            ExecutaComGuarda([this] { edtCodCliExit(); });
    }
    return QFrame::eventFilter(objeto, evento);
}

void TfVendaRapida::FormShow() {
    ExecutaComGuarda([this] {
        ModoQuantidade();
        if (vcodcli == 0) {
            vnomecli = "CONSUMIDOR";
            lblNomeCli->setText(QString::fromStdString(vnomecli));
        }
        vCodGarcon = 0;
        vNomeGarcon = "CAIXA";
        AplicaGrades();
        LimpaItens();
        CarregaGrupos();
        tabgrupos.First();
        if (tabgrupos.RecordCount() > 1) tabgrupos.Next();
        CarregaProdutos(tabgrupos.FieldByName("codigo").AsInteger());
    });
}

void TfVendaRapida::AplicaGrades() {
    gridProdutos->Configura(DM->rota.vcGridProd, DM->rota.vlGridprod);
    gridGrupos->Configura(DM->rota.vCGridGrupos, DM->rota.vLGridGrupos);
}

void TfVendaRapida::CarregaGrupos() {
    tabgrupos.Close();
    tabgrupos.Open();
    tabgrupos.Append();
    tabgrupos.FieldByName("codigo").SetInteger(0);
    tabgrupos.FieldByName("grupo").SetString("TODOS");
    tabgrupos.FieldByName("cp").SetString("N");
    tabgrupos.Post();
    TDbDataSet& q = DM->qmuda;
    q.Close();
    q.SetSQL(SqlGrupos);
    q.Open();
    for (; !q.Eof(); q.Next()) {
        tabgrupos.Append();
        tabgrupos.FieldByName("codigo").SetValue(q.FieldByName("codigo").Value());
        tabgrupos.FieldByName("grupo").SetValue(q.FieldByName("nome").Value());
        tabgrupos.FieldByName("cp").SetValue(q.FieldByName("CP").Value());
        if (!q.FieldByName("foto").IsNull()) tabgrupos.FieldByName("foto").SetBlob(q.FieldByName("foto").AsBlob());
        tabgrupos.Post();
    }
    q.Close();

    gridGrupos->Limpa();
    for (int i = 0; i < tabgrupos.RecordCount(); ++i) {
        tabgrupos.SetRecNo(i + 1);
        std::string nome = tabgrupos.FieldByName("grupo").AsString();
        std::string texto = nome + (tabgrupos.FieldByName("cp").AsString() == "S" ? "\nC/ Complementos" : "");
        QToolButton* b = gridGrupos->Adiciona(texto, nome, tabgrupos.FieldByName("foto").AsBlob(),
                                              [this, i] { gridGruposClick(i); });
        if (i == 0) b->setIcon(style()->standardIcon(QStyle::SP_DirIcon));  // the "TODOS" picture
    }
}

void TfVendaRapida::CarregaProdutos(int grupo) {
    qProdGrid.Close();
    if (grupo != 0) {
        qProdGrid.SetSQL(SqlProdutosDoGrupo);
        qProdGrid.ParamByName("grupo").SetInteger(grupo);
    } else {
        qProdGrid.SetSQL(SqlProdutosTodos);
    }
    qProdGrid.Open();
    gridProdutos->Limpa();
    for (int i = 0; i < qProdGrid.RecordCount(); ++i) {
        qProdGrid.SetRecNo(i + 1);
        gridProdutos->Adiciona(TextoDoProduto(), qProdGrid.FieldByName("nome").AsString(),
                               qProdGrid.FieldByName("foto").AsBlob(), [this, i] { gridProdutosClick(i); });
    }
    gridProdutos->setVisible(!qProdGrid.IsEmpty());
}

std::string TfVendaRapida::TextoDoProduto() {
    return qProdGrid.FieldByName("cupom").AsString() + "\n" + FormatBR::Moeda(qProdGrid.FieldByName("venda").AsCurrency());
}

std::vector<int> TfVendaRapida::CodigosDosProdutos() {
    std::vector<int> codigos;
    for (int i = 1; qProdGrid.Active() && i <= qProdGrid.RecordCount(); ++i) {
        qProdGrid.SetRecNo(i);
        codigos.push_back(qProdGrid.FieldByName("codigo").AsInteger());
    }
    return codigos;
}

// The group's products read again: the same products get their texts (the
// price in force) on the tiles that are there; another list of products
// (one added, one put out of sale) gets its tiles anew, and so does the
// group whose last reading failed.
void TfVendaRapida::AtualizaProdutos() {
    if (!tabgrupos.Active() || tabgrupos.IsEmpty()) return;  // not shown yet
    if (!qProdGrid.Active()) return CarregaProdutos(tabgrupos.FieldByName("codigo").AsInteger());
    const std::vector<int> antes = CodigosDosProdutos();
    qProdGrid.Close();
    qProdGrid.Open();
    if (CodigosDosProdutos() != antes || gridProdutos->Quantidade() != qProdGrid.RecordCount()) {
        CarregaProdutos(tabgrupos.FieldByName("codigo").AsInteger());
        return;
    }
    for (int i = 0; i < qProdGrid.RecordCount(); ++i) {
        qProdGrid.SetRecNo(i + 1);
        gridProdutos->Botao(i)->setText(QString::fromStdString(TextoDoProduto()));
    }
}

// The cashier comes back to the window the view is in (the management menu
// and the products form closed, another program left): the tiles show the
// prices in force. The view sits in the main window's panel, so it is told
// by the window's activation, which reaches every visible widget inside it
// (a change of activation is told to the window alone). Read after the
// activation is handled, never inside a tile's own click, nor under a
// dialog (a handler's work may wait behind it; its closing activates the
// window again). Nobody asked for it: a broken connection is told once, not
// at every activation (each error's box would activate the window again),
// and a connection known broken is not tried by it: the OK of the loss's box
// activates the window, and the cashier's next keys would wait behind a new
// try (and be dropped). The cashier's next action, or the register's timer,
// connects again; the activation after that reads the tiles.
bool TfVendaRapida::event(QEvent* evento) {
    if (evento->type() == QEvent::WindowActivate && isVisible())
        QTimer::singleShot(0, this, [this] {
            if (isVisible() && !QApplication::activeModalWidget() && !(DM && DM->Banco.Lost()))
                ExecutaSemInsistir([this] { AtualizaProdutos(); });
        });
    return TFormulario::event(evento);
}

void TfVendaRapida::gridGruposClick(int indice) {
    ExecutaComGuarda([this, indice] {
        tabgrupos.SetRecNo(indice + 1);
        CarregaProdutos(tabgrupos.FieldByName("codigo").AsInteger());
    });
}

void TfVendaRapida::gridProdutosClick(int indice) {
    ExecutaComGuarda([this, indice] {
        qProdGrid.SetRecNo(indice + 1);
        const int codigo = qProdGrid.FieldByName("codigo").AsInteger();
        if (LocalizaLinhaNaoEnviada(codigo) &&
            Dialogs().Ask("Produto já incluído. Deseja adicionar a quantidade?", "Confirmação")) {
            tabItens.Edit();
            tabItens.FieldByName("quant").SetDouble(tabItens.FieldByName("quant").AsDouble() +
                                                    QuantidadeEntrada(tabItens.FieldByName("punit").AsDouble()));
            tabItens.Post();
            return;
        }
        const std::string cupom = qProdGrid.FieldByName("cupom").AsString();
        const double venda = qProdGrid.FieldByName("venda").AsDouble();
        if (qProdGrid.FieldByName("CP").AsInteger() < 1) {
            IncluiItem(codigo, cupom, venda, QuantidadeEntrada(venda), Currency(), "");
            return;
        }
        TfseleComplementos dialogo(this);
        dialogo.vquant = TextoParaValor(TextoDoCampo(edtquant));
        dialogo.vValor = vtipo == "V" ? vvalor : 0;
        dialogo.vNomeProd = qProdGrid.FieldByName("nome").AsString();
        dialogo.vCupom = cupom;
        dialogo.vUnit = venda;
        dialogo.vcodprod = codigo;
        dialogo.vGrupo = qProdGrid.FieldByName("grupo").AsInteger();
        ExibeModal(dialogo);
        if (const auto& linha = dialogo.Resultado())
            IncluiItem(linha->Produto, linha->Cupom, linha->Unitario, linha->Quantidade, linha->Acrescimo, linha->Obs);
    });
}

void TfVendaRapida::ModoQuantidade() {
    vtipo = "Q";
    lblTipo->setText("Qtde");
    edtquant->setText("1");
}

void TfVendaRapida::edtcodprodKeyUp(int Key) {
    if (Key != TeclaMultiplicar && Key != TeclaSomar) return;
    const bool quantidade = Key == TeclaMultiplicar;
    // The key's own "*" or "+" is already in the field, after the number.
    std::string texto = TextoDoCampo(edtcodprod);
    if (texto.ends_with(quantidade ? '*' : '+')) texto.pop_back();
    double valor = 0;
    try {
        valor = TextoParaValor(texto);
    } catch (const EConvertError&) {
        Dialogs().ShowMessage(quantidade ? "Ocorreu um Erro na Conversão da Quantidade!"
                                         : "Ocorreu um erro na conversão do valor!");
        return;
    }
    edtcodprod->clear();
    edtcodprod->setFocus();
    if (quantidade) {
        vtipo = "Q";
        lblTipo->setText("Qtde");
        vquant = valor;
        edtquant->setText(QString::fromStdString(FormataNumero(vquant, 3)));
    } else {
        vtipo = "V";
        lblTipo->setText("Valor");
        vvalor = valor;
        edtquant->setText(QString::fromStdString(FormatBR::Numero(vvalor, 2, false)));
    }
}

void TfVendaRapida::edtcodprodKeyPress(char& Key) {
    if (Key != 13) return;
    Key = 0;
    ExecutaComGuarda([this] {
        // Found, not found or failed: the field is ready for the next code.
        auto prepara = [this] {
            qpesqProd.Close();
            edtcodprod->clear();
            ModoQuantidade();
            edtcodprod->setFocus();
        };
        try {
            ConsultaProduto();
        } catch (...) {
            prepara();
            throw;
        }
        prepara();
    });
}

void TfVendaRapida::ConsultaProduto() {
    const std::string texto = TextoDoCampo(edtcodprod);
    qpesqProd.Close();
    qpesqProd.ParamByName("codigo").SetInteger(ComoInteiro(texto).value_or(CodigoInexistente));
    qpesqProd.ParamByName("barras").SetString(texto);
    qpesqProd.Open();
    if (qpesqProd.IsEmpty()) {
        AbrePesquisaProdutos(texto);
        return;
    }
    AdicionaProduto(qpesqProd.FieldByName("codigo").AsInteger(), qpesqProd.FieldByName("cupom").AsString(),
                    qpesqProd.FieldByName("venda").AsDouble());
}

void TfVendaRapida::edtCodCliChange() { LeCliente(false); }

void TfVendaRapida::edtCodCliExit() { LeCliente(true); }

void TfVendaRapida::LeCliente(bool saindo) {
    try {
        const std::string texto = TextoDoCampo(edtCodCli);
        const std::optional<int> codigo = ComoInteiro(texto);
        std::optional<std::string> nome;
        if (codigo && *codigo != 0) nome = NomeDoCliente(*codigo);
        vcodcli = nome ? *codigo : 0;
        vnomecli = nome ? *nome : "CONSUMIDOR";
        // Red for a number no tab has; 0 (or nothing) is the walk-in consumer's.
        const bool valida = nome || codigo.value_or(0) == 0;
        edtCodCli->setStyleSheet(valida ? "background-color: white;" : "background-color: red;");
        lblNomeCli->setText(QString::fromStdString(RotuloDaComanda(codigo.value_or(0), nome)));
        if (!saindo || nome) return;
        if (!codigo || *codigo == 0) {
            if (texto != "0") edtCodCli->setText("0");
            return;
        }
        // A number no client has stays, refused, for the cashier to correct.
        Dialogs().ShowMessage(EComandaInexistente(*codigo).Message());
        edtCodCli->setFocus();
    } catch (const EDbConnectionLost&) {
        // A broken connection is no wrong value: on leaving the field the
        // guard tells it, with its reason.
        if (saindo) throw;
    } catch (const Exception&) {
        if (!saindo) return;  // while typing, a failed lookup waits for the next change
        Dialogs().ShowMessage("Verifique o valor informado!");
        edtCodCli->setFocus();
    }
}

std::optional<std::string> TfVendaRapida::NomeDoCliente(int codigo) {
    TDbDataSet& q = DM->qClientes;
    q.Close();
    try {
        q.SetSQL("select * from clientes where codigo = :codigo");
        q.ParamByName("codigo").SetInteger(codigo);
        q.Open();
        std::optional<std::string> nome;
        if (!q.IsEmpty()) nome = q.FieldByName("NOME").AsString();
        q.Close();
        return nome;
    } catch (...) {
        q.Close();
        throw;
    }
}

// The tab the field names, asked of the server again now: the lookup while
// typing may have failed with the connection, or the client been removed
// since. A number no client has is refused before anything is sent.
void TfVendaRapida::ConfereComanda() {
    const std::string texto = TextoDoCampo(edtCodCli);
    const int codigo = texto.empty() ? 0 : LeInteiro(texto);
    if (codigo == 0) {
        vcodcli = 0;
        return;
    }
    const std::optional<std::string> nome = NomeDoCliente(codigo);
    if (!nome) {
        lblNomeCli->setText(QString::fromStdString(RotuloDaComanda(codigo, nome)));
        throw EComandaInexistente(codigo);
    }
    vcodcli = codigo;
    vnomecli = *nome;
    lblNomeCli->setText(QString::fromStdString(vnomecli));
}

void TfVendaRapida::btnMenosMesaClick() { PassoCampo(edtMesa, -1, 0); }
void TfVendaRapida::btnMaisMesaClick() { PassoCampo(edtMesa, 1, 0); }
void TfVendaRapida::btnMenosPessoasClick() {
    PassoCampo(edtpessoas, -1, 0);
}
void TfVendaRapida::btnMaisPessoasClick() {
    PassoCampo(edtpessoas, 1, 0);
}
void TfVendaRapida::btnMenosQuantClick() {
    PassoCampo(edtquant, -1, 3);
}
void TfVendaRapida::btnMaisQuantClick() {
    PassoCampo(edtquant, 1, 3);
}

void TfVendaRapida::btnAjustesClick() {
    ExecutaComGuarda([this] {
        TfAjusteVendas dialogo(this);
        ExibeModal(dialogo);
        if (dialogo.Gravou()) AplicaGrades();
    });
}

void TfVendaRapida::btnPesqGarconClick() {
    ExecutaComGuarda([this] {
        TfSeleGarcon dialogo(this);
        ExibeModal(dialogo);
        if (const auto& garcon = dialogo.Resultado()) {
            vCodGarcon = garcon->Codigo;
            vNomeGarcon = garcon->Nome;
            btnPesqGarcon->setText(QString::fromStdString(vNomeGarcon));
        }
    });
}

void TfVendaRapida::btnPesqCliClick() {
    ExecutaComGuarda([this] {
        TfPesqClientes dialogo(this);
        ExibeModal(dialogo);
        if (const auto& cliente = dialogo.Resultado()) {
            vcodcli = cliente->Codigo;
            edtCodCli->setText(QString::number(cliente->Codigo));  // runs the client lookup
            vnomecli = cliente->Nome;
            lblNomeCli->setText(QString::fromStdString(cliente->Nome));
            edtCodCli->setFocus();
        }
    });
}

void TfVendaRapida::btnPesqProdClick() {
    ExecutaComGuarda([this] { AbrePesquisaProdutos(TextoDoCampo(edtcodprod)); });
}

// The product search made at start-up is kept for the run; without one
// (tests, a view made alone) the view keeps its own.
void TfVendaRapida::AbrePesquisaProdutos(const std::string& valor) {
    TfPesqProdutos* pesquisa = fPesqProdutos;
    if (!pesquisa) {
        if (!pesqPropria_) pesqPropria_ = std::make_unique<TfPesqProdutos>();
        pesquisa = pesqPropria_.get();
    }
    pesquisa->Prepara(valor);
    ExibeModal(*pesquisa);
    if (const auto& produto = pesquisa->Resultado()) AdicionaProduto(produto->Codigo, produto->Cupom, produto->Venda);
}
