/*
 * Builds the register report form, a tab page per summary. Each grid is bound to one of dm_'s
 * recordsets, and moving the current row in a master grid refreshes what depends on it. Moving in
 * gridCaixas refreshes the summaries, gridPedidos its items, gridExcluidas the deleted sale's
 * items, and gridSangria the cash-movement editor. FormShow sets a one-week period and filters at
 * once. FormClose abandons a cash movement still being edited before it closes the recordsets it
 * opened. The display, preview and print-with-dialog actions are kept as callable members set up
 * in the constructor.
 */
#include "pos/caixa/urel_caixa.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpressionValidator>
#include <QTabWidget>
#include <QTimeEdit>
#include <QVBoxLayout>


#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "platform/ui/CampoData.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"

namespace {

// A product's name as long as a product can have it (60 characters), in
// widths of a digit (capitals are wider than digits).
constexpr int LarguraDoNomeDoProduto = 72;

// Lists the distinct groups of the stock report items recorded for register :codcaixa, in
// ascending order; it is bound to qgrupos in the constructor.
const char* const SqlGruposDoCaixa =
    "select ri.grupo from rel_it_estoque ri "
    "inner join rel_estoque re on (ri.codrel = re.codigo) "
    "left join caixa cx on (re.caixa = cx.codigo) "
    "left join usuarios u on (re.usuario = u.codigo) "
    "where re.caixa = :codcaixa group by ri.grupo order by ri.grupo";

// The button is created without a parent and becomes owned when a layout adds it. The connection's
// context is dono, so the action stops being called once dono is destroyed.
QPushButton* BotaoDoRelatorio(const char* texto, QWidget* dono, std::function<void()> acao) {
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { acao(); });
    return b;
}

// A titled group box whose only content fills it vertically.
QGroupBox* Grupo(const char* titulo, QWidget* conteudo) {
    auto* g = new QGroupBox(titulo);
    (new QVBoxLayout(g))->addWidget(conteudo);
    return g;
}

} // namespace

Tfrel_caixa::Tfrel_caixa(TDM& dm, Tdmrel& rel, QWidget* parent)
    : TFormulario<QDialog>(parent),
      ExibeModal([](QDialog& d) { d.exec(); }),
      Visualiza([this](TReport& r) { r.Visualizar(this); }),
      ImprimeComDialogo([this](TReport& r, const std::string& impressora) {
          QPrinter printer(QPrinter::HighResolution);
          if (!impressora.empty()) printer.setPrinterName(QString::fromStdString(impressora));
          QPrintDialog dialogo(&printer, this);
          if (dialogo.exec() == QDialog::Accepted) r.Imprimir(printer);
      }),
      dm_(dm),
      rel_(rel),
      qgrupos(dm.Banco, &dm.transacao) {
    setWindowTitle("Caixas");
    setObjectName("frel_caixa");
    qgrupos.SetSQL(SqlGruposDoCaixa);

    auto* cabecalho = new QLabel("Caixas");
    cabecalho->setStyleSheet("font-size: 16pt; font-weight: bold;");
    PageControl1 = new QTabWidget;
    PageControl1->addTab(PaginaConsulta(), "Consulta");
    PageControl1->addTab(PaginaGarcons(), "Resumo dos Garçons");
    PageControl1->addTab(PaginaCouvert(), "Resumo do Couvert");
    PageControl1->addTab(PaginaVendas(), "Resumo das Vendas");
    // gridPerdas is passed by reference so PaginaResumo sets the member while it builds the page.
    PageControl1->addTab(PaginaResumo(gridPerdas, dm_.qResumoPerdas), "Resumo das Perdas");
    PageControl1->addTab(PaginaCancelamentos(), "Resumo dos Cancelamentos");
    PageControl1->addTab(PaginaCliente(), "Resumo Cliente");
    PageControl1->addTab(PaginaEstoque(), "Estoque");
    PageControl1->addTab(PaginaSangria(), "Sangria/Suprimento");
    PageControl1->setUsesScrollButtons(false);  // every page's name in sight
    // Every tab switch goes to PaginaMudou with the new page's index.
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int p) { PaginaMudou(p); });

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(cabecalho);
    tudo->addWidget(PageControl1, 1);
    resize(1300, 680);
}

Tfrel_caixa::~Tfrel_caixa() = default;

// Each pair assigns its value to the parameter of that name before execution. The statement runs
// on dm's shared transaction and is not committed here.
void Tfrel_caixa::Executa(TDM& dm, const std::string& sql, const std::vector<std::pair<std::string, TDbValue>>& valores) {
    TDbQuery q(dm.Banco, &dm.transacao);
    q.SetSQL(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome) = valor;
    q.ExecSQL();
}

// ---- Pages ---------------------------------------------------------------

QWidget* Tfrel_caixa::PaginaConsulta() {
    auto* pagina = new QWidget;
    dtini = CampoData();
    dtfim = CampoData();
    auto* periodo = new QGroupBox(" Informe o Período ");
    auto* linha = new QHBoxLayout(periodo);
    linha->addWidget(new QLabel("de"));
    linha->addWidget(dtini);
    linha->addWidget(new QLabel("até"));
    linha->addWidget(dtfim);

    menuImprimir = new QMenu(this);
    menuImprimir->addAction("Na Bobina", this, [this] { NaBobinaClick(); });
    menuImprimir->addAction("Relatório A4", this, [this] { RelatorioA4Click(); });
    menuImprimir->addAction("Detalhes Pesados (Bobina)", this, [this] { DetalhesPesadosClick(); });
    menuImprimir->addAction("Resumo Pesados (Bobina)", this, [this] { ResumoPesadosClick(); });
    auto* imprimir = new QPushButton("Imprimir");
    imprimir->setAutoDefault(false);
    imprimir->setMenu(menuImprimir);

    auto* botoes = new QHBoxLayout;
    botoes->addWidget(periodo);
    botoes->addWidget(BotaoDoRelatorio("Filtrar", this, [this] { btnFiltrarClick(); }));
    botoes->addWidget(imprimir);
    botoes->addWidget(BotaoDoRelatorio("Exportar", this, [this] { btnExportarClick(); }));
    botoes->addWidget(BotaoDoRelatorio("Email", this, [this] { btnEmailClick(); }));
    botoes->addStretch(1);

    // The situation column shows the stored codes "A" and "F" as "Aberto" and "Fechado".
    gridCaixas = new TGradeDados(dm_.qConsCaixas, {{"CODIGO", "Número"},
                                                    {"DATAABERTURA", "Data Abertura"},
                                                    {"HORAABERTURA", "Hora"},
                                                    {"DATAFECHAMENTO", "Data Fechamento"},
                                                    {"HORAFECHAMENTO", "Hora"},
                                                    {"NOMEOPERADOR", "Operador", -1, 15},
                                                    {"SUPRIMENTO", "Suprimento"},
                                                    {"TOTAL", "Total"},
                                                    {"SIT", "Situação", -1, 0, 0, {{"A", "Aberto"}, {"F", "Fechado"}}}});
    gridCaixas->setObjectName("gridCaixas");
    // Several registers can be selected at once, not only the current one.
    gridCaixas->setSelectionMode(QAbstractItemView::ExtendedSelection);
    // Each change of the current register reloads the summary pages through MostraResumos.
    gridCaixas->AoMudarRegistro = [this] { MostraResumos(); };
    pnlTotal = new QLabel("Total de Registros = 0");

    auto* l = new QVBoxLayout(pagina);
    l->addLayout(botoes);
    l->addWidget(gridCaixas, 1);
    l->addWidget(pnlTotal);
    return pagina;
}

QWidget* Tfrel_caixa::PaginaGarcons() {
    gridServicos = new TGradeDados(dm_.qResumoServicos, {{"QUANT", "Atendimentos"},
                                                          {"PERCENTUAL", "Percentual"},
                                                          {"REALIZADO", "Realizado"},
                                                          {"QUEBRA", "Quebra"},
                                                          {"VALORSERVICO", "Valor do Serviço"}});
    gridGarcons = new TGradeDados(dm_.qResumoGarcon, {{"GARCON", "Garçon", -1, 30},
                                                       {"VALOR", "Valor"},
                                                       {"COMISSAO", "% Comissão"},
                                                       {"VCOMISSAO", "Valor da Comissão"}});
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    l->addWidget(Grupo("Resumo dos Serviços", gridServicos), 1);
    l->addWidget(Grupo("Resumo dos Garçons", gridGarcons), 3);
    return pagina;
}

QWidget* Tfrel_caixa::PaginaCouvert() {
    gridCouvert = new TGradeDados(dm_.qresumoCouvert,
                                  {{"QUANT", "Pessoas"}, {"TOTAL", "Total"}, {"QUEBRA", "Quebra"}, {"VALOR", "Valor"}});
    return gridCouvert;
}

QWidget* Tfrel_caixa::PaginaVendas() {
    gridPedidos = new TGradeDados(dm_.qResumoPedidos, {{"CODIGO", "Pedido"},
                                                        {"DATA", "Data", -1, 10},
                                                        {"HORA", "Hora"},
                                                        {"CODCLI", "Cód.Cli"},
                                                        {"CLIENTE", "Cliente", -1, 14},
                                                        {"PESSOAS", "Pessoas"},
                                                        {"TOTAL", "Total"},
                                                        {"SERVICO", "Serviço"},
                                                        {"COUVERT", "Couvert"},
                                                        {"DESCPERC", "Desc. %"},
                                                        {"DESCONTO", "Desconto"},
                                                        {"APAGAR", "A Pagar"},
                                                        {"PAGO", "Pago"},
                                                        {"TROCO", "Troco"},
                                                        {"NFCE", "NFCe"}});
    gridPedidos->setObjectName("gridPedidos");
    // The NFCE column is looked up on every call. A row is painted yellow whenever its NFCE text
    // is anything other than exactly "Não", including an empty text. Otherwise an invalid QColor
    // is returned, so the row keeps its normal colours.
    gridPedidos->Modelo().CorDaLinha = [this](int registro) {
        const int campo = dm_.qResumoPedidos.FieldDefs().IndexOf("NFCE");
        return dm_.qResumoPedidos.RowAt(registro)[campo].AsString() != "Não" ? QColor(Qt::yellow) : QColor();
    };
    // The items grid follows the current order.
    gridPedidos->AoMudarRegistro = [this] { gridItens->Mostra(); };
    gridItens = new TGradeDados(dm_.qResumoItensPedido, {{"CODPROD", "Cód.Prod"},
                                                          {"NOME", "Produto", -1, LarguraDoNomeDoProduto},
                                                          {"PUNITARIO", "P.Unitário"},
                                                          {"QUANTIDADE", "Quantidade", 3},
                                                          {"PTOTAL", "P.Total"}});
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(BotaoDoRelatorio("Comprovante", this, [this] { btnComprovanteClick(); }));
    botoes->addWidget(BotaoDoRelatorio("Gerar NFCe", this, [this] { btnGerarNFCeClick(); }));
    botoes->addWidget(BotaoDoRelatorio("Excluir Venda", this, [this] { btnExcluirVendaClick(); }));
    botoes->addStretch(1);
    auto* pedidos = new QGroupBox("Pedidos");
    auto* lp = new QVBoxLayout(pedidos);
    lp->addWidget(gridPedidos, 1);
    lp->addLayout(botoes);

    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    l->addWidget(pedidos, 3);
    l->addWidget(Grupo("Itens do Pedido", gridItens), 2);
    return pagina;
}

// grade is an out-parameter: the member passed in is set, and the grid itself is the whole page.
QWidget* Tfrel_caixa::PaginaResumo(TGradeDados*& grade, TDbRecordSet& dados) {
    grade = new TGradeDados(dados, {{"CODPROD", "Cód.Prod"},
                                    {"PRODUTO", "Produto", -1, LarguraDoNomeDoProduto},
                                    {"QUANT", "Quantidade", 3},
                                    {"TOTAL", "Total"}});
    return grade;
}

QWidget* Tfrel_caixa::PaginaCancelamentos() {
    // The returned widget is not used as a page; gridCancelamentos is placed in a group box below
    // instead.
    PaginaResumo(gridCancelamentos, dm_.qResumoCancelamento);
    gridExcluidas = new TGradeDados(dm_.qVendasExcluidas, {{"PEDIDO", "Pedido"},
                                                            {"DATAEXC", "Excluída em", -1, 10},
                                                            {"HORAEXC", "Hora"},
                                                            {"RESPONSAVEL", "Usuário", -1, 12},
                                                            {"TERMINAL", "Terminal"},
                                                            {"APAGAR", "Valor"},
                                                            {"PAGO", "Pago"},
                                                            {"TROCO", "Troco"}});
    gridExcluidas->setObjectName("gridExcluidas");
    gridItensExcluidos = new TGradeDados(dm_.qItensExcluidos, {{"CODPROD", "Cód.Prod"},
                                                                {"NOME", "Produto", -1, LarguraDoNomeDoProduto},
                                                                {"PUNITARIO", "Unitário"},
                                                                {"QUANTIDADE", "Quantidade", 3},
                                                                {"PTOTAL", "Total"}});
    gridItensExcluidos->setObjectName("gridItensExcluidos");
    // The items grid follows the current deleted sale.
    gridExcluidas->AoMudarRegistro = [this] { gridItensExcluidos->Mostra(); };
    // One above the other, each grid the page's whole width: the lines'
    // product names whole beside their figures.
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    l->addWidget(Grupo("Itens Cancelados", gridCancelamentos), 1);
    l->addWidget(Grupo("Vendas Excluídas", gridExcluidas), 1);
    l->addWidget(Grupo("Itens da Venda Excluída", gridItensExcluidos), 1);
    return pagina;
}

QWidget* Tfrel_caixa::PaginaCliente() {
    edtCliente = new QLineEdit("0");
    edtCliente->setObjectName("edtCliente");
    // At most nine digits and no sign, so the number always fits in an int (up to 999,999,999);
    // the field may also be left empty.
    edtCliente->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,9}"), edtCliente));
    edtCliente->setMaximumWidth(160);
    auto* linha = new QHBoxLayout;
    linha->addWidget(new QLabel("Cliente/Ficha"));
    linha->addWidget(edtCliente);
    linha->addWidget(BotaoDoRelatorio("Procurar", this, [this] { btnProcurarClick(); }));
    linha->addStretch(1);
    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    l->addLayout(linha);
    l->addStretch(1);
    return pagina;
}

QWidget* Tfrel_caixa::PaginaEstoque() {
    lstGrupos = new QListWidget;
    lstGrupos->setObjectName("lstGrupos");
    ckMarcarTodos = new QCheckBox("Marcar Todos");
    connect(ckMarcarTodos, &QCheckBox::clicked, this, [this] { ckMarcarTodosClick(); });

    // Builds a titled box of two radio buttons with ids 0 and 1, in the order given, and the first
    // checked. For example, rgModo gives 0 for "A4 - Gráfica" and 1 for "Bobina".
    auto opcoes = [this](const char* titulo, QButtonGroup*& grupo, const char* a, const char* b) {
        auto* caixa = new QGroupBox(titulo);
        auto* l = new QVBoxLayout(caixa);
        grupo = new QButtonGroup(this);
        int id = 0;
        for (const char* texto : {a, b}) {
            auto* r = new QRadioButton(texto);
            grupo->addButton(r, id++);
            l->addWidget(r);
        }
        grupo->button(0)->setChecked(true);
        return caixa;
    };
    auto* direita = new QVBoxLayout;
    direita->addWidget(opcoes(" Modo de Impressão ", rgModo, "A4 - Gráfica", "Bobina"));
    direita->addWidget(opcoes(" Tipo do Relatório ", rgTipo, "Abertura", "Fechamento"));
    direita->addWidget(BotaoDoRelatorio("Imprimir", this, [this] { btnImprimirEstoqueClick(); }));
    direita->addStretch(1);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(new QLabel("Selecione os grupos para listagem"));
    esquerda->addWidget(lstGrupos, 1);
    esquerda->addWidget(ckMarcarTodos);

    auto* pagina = new QWidget;
    auto* l = new QHBoxLayout(pagina);
    l->addLayout(esquerda, 2);
    l->addLayout(direita, 1);
    return pagina;
}

QWidget* Tfrel_caixa::EditorSangria() {
    edtCodigo = new QLineEdit;
    edtCodigo->setReadOnly(true);
    edtCodigo->setMaximumWidth(120);
    edtData = CampoData();
    edtHora = new QTimeEdit;
    edtHora->setDisplayFormat("HH:mm:ss");
    auto* tipo = new QGroupBox(" Tipo ");
    auto* lt = new QHBoxLayout(tipo);
    rgTipoSangria = new QButtonGroup(this);
    int id = 0;
    // The ids are 0 for "Entrada" and 1 for "Saída"; no button is checked here.
    for (const char* texto : {"Entrada", "Saída"}) {
        auto* r = new QRadioButton(texto);
        rgTipoSangria->addButton(r, id++);
        lt->addWidget(r);
    }
    edtDescricao = new QLineEdit;
    edtDescricao->setMaxLength(100);
    // textEdited is emitted only for the user's edits, not for setText, so upper-casing the text
    // does not trigger this handler again.
    connect(edtDescricao, &QLineEdit::textEdited, this, [this](const QString& t) {
        if (t != t.toUpper()) edtDescricao->setText(t.toUpper());
    });
    cbForma = new QComboBox;
    edtValor = new QLineEdit;
    edtValor->setAlignment(Qt::AlignRight);

    auto* editor = new QWidget;
    auto* g = new QGridLayout(editor);
    g->addWidget(new QLabel("Código:"), 0, 0);
    g->addWidget(edtCodigo, 0, 1);
    g->addWidget(new QLabel("Data"), 0, 2);
    g->addWidget(edtData, 0, 3);
    g->addWidget(new QLabel("Hora:"), 0, 4);
    g->addWidget(edtHora, 0, 5);
    g->addWidget(tipo, 0, 6, 2, 1);
    g->addWidget(new QLabel("Descrição:"), 1, 0);
    g->addWidget(edtDescricao, 1, 1, 1, 5);
    g->addWidget(new QLabel("Forma:"), 2, 0);
    g->addWidget(cbForma, 2, 1, 1, 3);
    g->addWidget(new QLabel("Valor:"), 2, 4);
    g->addWidget(edtValor, 2, 5);
    return editor;
}

QWidget* Tfrel_caixa::PaginaSangria() {
    btnNovo = BotaoDoRelatorio("Novo", this, [this] { btnNovoClick(); });
    btnExcluir = BotaoDoRelatorio("Excluir", this, [this] { btnExcluirSangriaClick(); });
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btnNovo);
    botoes->addWidget(btnExcluir);
    botoes->addWidget(BotaoDoRelatorio("Imprimir", this, [this] { btnImprimirSangriaClick(); }));
    botoes->addStretch(1);
    gridSangria = new TGradeDados(dm_.qSangria, {{"CODIGO", "Código"},
                                                  {"DATA", "Data", -1, 10},
                                                  {"HORA", "Hora"},
                                                  {"TIPO", "Tipo", -1, 0, 0, {{"E", "Entrada"}, {"S", "Saída"}}},
                                                  {"DESCRICAO", "Descrição", -1, 40},
                                                  {"FORMA", "Forma"},
                                                  {"VALOR", "Valor"}});
    gridSangria->AoMudarRegistro = [this] { MostraSangria(); };

    auto* pagina = new QWidget;
    auto* l = new QVBoxLayout(pagina);
    l->addWidget(EditorSangria());
    l->addLayout(botoes);
    l->addWidget(gridSangria, 1);
    // Called after EditorSangria has created the editor's widgets, so the page opens with the
    // cash-movement editor not editable.
    EditorSangriaEditavel(false);
    return pagina;
}

// ---- Showing and closing -------------------------------------------------

void Tfrel_caixa::FormShow() {
    // The default period runs from seven days before today through today. The form then switches
    // to the Consulta tab and filters, so it opens with the registers already listed.
    const QDate hoje = ParaQDate(Date());
    dtini->setDate(hoje.addDays(-7));
    dtfim->setDate(hoje);
    PageControl1->setCurrentIndex(Consulta);
    btnFiltrarClick();
}

void Tfrel_caixa::FormClose() {
    ExecutaComGuarda([this] {
        // A cash movement still being edited is abandoned before qSangria is closed beneath it.
        if (Editando()) DesisteDaSangria();
        dm_.qFormasPagto.Close();
        dm_.qSangria.Close();
        dm_.qConsCaixas.Close();
    });
}

