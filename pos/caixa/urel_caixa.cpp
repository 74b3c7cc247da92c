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
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Dialogs.h"
#include "pos/caixa/ExclusaoVenda.h"
#include "pos/caixa/FechamentoCaixa.h"
#include "pos/comum/uGradeDados.h"
#include "pos/comum/uSenhaMaster.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/funcoes.h"
#include "pos/core/uFalhas.h"
#include "pos/core/uFormularios.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "pos/receb/uDMRest.h"
#include "pos/relatorios/udmrel.h"
#include "pos/relatorios/urCupom.h"
#include "pos/relatorios/urel.h"
#include "pos/relatorios/urelResumo.h"

namespace {

// A product's name as long as a product can have it (60 characters), in
// widths of a digit (capitals are wider than digits).
constexpr int LarguraDoNomeDoProduto = 72;

const char* const SqlGruposDoCaixa =
    "select ri.grupo from rel_it_estoque ri "
    "inner join rel_estoque re on (ri.codrel = re.codigo) "
    "left join caixa cx on (re.caixa = cx.codigo) "
    "left join usuarios u on (re.usuario = u.codigo) "
    "where re.caixa = :codcaixa group by ri.grupo order by ri.grupo";

const char* const SqlItensEstoque =
    "SELECT ri.codprod, ri.grupo, ri.produto, ri.inicial, ri.vendas, ri.final from rel_estoque re "
    "left join caixa cx on (re.caixa = cx.codigo) left join usuarios u on (re.usuario = u.codigo) "
    "inner join rel_it_estoque ri on (re.codigo = ri.codrel) where re.caixa = :caixa and ri.grupo in ( ";

QTime ParaQTime(TDateTime d) {
    const TDateParts p = DecodeDateTime(d);
    return {p.hour, p.minute, p.second};
}

// A text as an SQL literal: quoted, its quotes doubled.
std::string Literal(const std::string& texto) {
    std::string r = "'";
    for (char c : texto) r += c == '\'' ? std::string("''") : std::string(1, c);
    return r + "'";
}

QPushButton* BotaoDoRelatorio(const char* texto, QWidget* dono, std::function<void()> acao) {
    auto* b = new QPushButton(texto);
    b->setAutoDefault(false);
    QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { acao(); });
    return b;
}

QGroupBox* Grupo(const char* titulo, QWidget* conteudo) {
    auto* g = new QGroupBox(titulo);
    (new QVBoxLayout(g))->addWidget(conteudo);
    return g;
}

void Executa(TDM& dm, const std::string& sql, const std::vector<std::pair<std::string, TDbValue>>& valores) {
    TDbQuery q(dm.Banco, &dm.transacao);
    q.SetSQL(sql);
    for (const auto& [nome, valor] : valores) q.ParamByName(nome) = valor;
    q.ExecSQL();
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
    PageControl1->addTab(PaginaResumo(gridPerdas, dm_.qResumoPerdas), "Resumo das Perdas");
    PageControl1->addTab(PaginaCancelamentos(), "Resumo dos Cancelamentos");
    PageControl1->addTab(PaginaCliente(), "Resumo Cliente");
    PageControl1->addTab(PaginaEstoque(), "Estoque");
    PageControl1->addTab(PaginaSangria(), "Sangria/Suprimento");
    PageControl1->setUsesScrollButtons(false);  // every page's name in sight
    connect(PageControl1, &QTabWidget::currentChanged, this, [this](int p) { PaginaMudou(p); });

    auto* tudo = new QVBoxLayout(this);
    tudo->addWidget(cabecalho);
    tudo->addWidget(PageControl1, 1);
    resize(1300, 680);
}

Tfrel_caixa::~Tfrel_caixa() = default;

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
    gridCaixas->setSelectionMode(QAbstractItemView::ExtendedSelection);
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
    gridPedidos->Modelo().CorDaLinha = [this](int registro) {
        const int campo = dm_.qResumoPedidos.FieldDefs().IndexOf("NFCE");
        return dm_.qResumoPedidos.RowAt(registro)[campo].AsString() != "Não" ? QColor(Qt::yellow) : QColor();
    };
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

QWidget* Tfrel_caixa::PaginaResumo(TGradeDados*& grade, TDbRecordSet& dados) {
    grade = new TGradeDados(dados, {{"CODPROD", "Cód.Prod"},
                                    {"PRODUTO", "Produto", -1, LarguraDoNomeDoProduto},
                                    {"QUANT", "Quantidade", 3},
                                    {"TOTAL", "Total"}});
    return grade;
}

QWidget* Tfrel_caixa::PaginaCancelamentos() {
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
    for (const char* texto : {"Entrada", "Saída"}) {
        auto* r = new QRadioButton(texto);
        rgTipoSangria->addButton(r, id++);
        lt->addWidget(r);
    }
    edtDescricao = new QLineEdit;
    edtDescricao->setMaxLength(100);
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
    EditorSangriaEditavel(false);
    return pagina;
}

// ---- Showing and closing -------------------------------------------------

void Tfrel_caixa::FormShow() {
    const QDate hoje = ParaQDate(Date());
    dtini->setDate(hoje.addDays(-7));
    dtfim->setDate(hoje);
    PageControl1->setCurrentIndex(Consulta);
    btnFiltrarClick();
}

void Tfrel_caixa::FormClose() {
    ExecutaComGuarda([this] {
        if (Editando()) DesisteDaSangria();
        dm_.qFormasPagto.Close();
        dm_.qSangria.Close();
        dm_.qConsCaixas.Close();
    });
}

// ---- Registers and their summaries ---------------------------------------

int Tfrel_caixa::CaixaAtual() {
    TDbDataSet& q = dm_.qConsCaixas;
    return q.Active() && !q.IsEmpty() ? q.FieldByName("CODIGO").AsInteger() : 0;
}

int Tfrel_caixa::PedidoAtual() {
    TDbDataSet& q = dm_.qResumoPedidos;
    return q.Active() && !q.IsEmpty() ? q.FieldByName("CODIGO").AsInteger() : 0;
}

void Tfrel_caixa::MostraResumos() {
    for (TGradeDados* g : {gridServicos, gridGarcons, gridCouvert, gridPedidos, gridItens, gridPerdas,
                           gridCancelamentos, gridExcluidas, gridItensExcluidos})
        g->Mostra();
}

void Tfrel_caixa::btnFiltrarClick() {
    TDbDataSet& q = dm_.qConsCaixas;
    try {
        q.Close();
        q.ParamByName("ini").SetDateTime(ParaData(dtini->date()));
        q.ParamByName("fim").SetDateTime(ParaData(dtfim->date()));
        q.Open();
    } catch (const Exception&) {
        Mensagem(1, "Erro ao consultar caixa!");
    }
    pnlTotal->setText("Total de Registros = " + QString::number(q.Active() ? q.RecordCount() : 0));
    gridCaixas->Mostra();
    if (q.Active() && !q.IsEmpty()) gridCaixas->SelecionaLinha(gridCaixas->Modelo().Linha(q.RecNo() - 1));
    MostraResumos();
}

std::vector<int> Tfrel_caixa::CaixasSelecionados() {
    std::vector<int> caixas;
    TDbDataSet& q = dm_.qConsCaixas;
    if (!q.Active()) return caixas;
    const int campo = q.FieldDefs().IndexOf("CODIGO");
    for (int registro : gridCaixas->Selecionados()) caixas.push_back(q.RowAt(registro - 1)[campo].AsInteger());
    return caixas;
}

void Tfrel_caixa::btnExportarClick() {
    try {
        for (int caixa : CaixasSelecionados()) FechamentoCaixa(caixa, "N");
    } catch (const Exception&) {
        Mensagem(1, "Erro ao imprimir!");
        return;
    }
    Dialogs().ShowMessage("Exportação realizada com sucesso!");
}

void Tfrel_caixa::btnEmailClick() {
    ExecutaComGuarda([this] {
        const std::vector<int> caixas = CaixasSelecionados();
        if (caixas.empty()) {
            Mensagem(2, "Selecione na lista os caixas que serão enviados!");
            return;
        }
        TFiscMail& mail = dm_.ConfiguraEmail();
        if (const std::string falta = FaltaContaEmail(mail); !falta.empty()) {
            Mensagem(2, falta);
            return;
        }
        std::string para = mail.From;
        if (!Dialogs().InputText("Enviar por Email", "Email de destino", false, para)) return;
        // The reports go as the message's text, which the mail declares UTF-8.
        std::string relatorios;
        try {
            for (int caixa : caixas) relatorios += "\r\n" + TextoSimplesFechamento(caixa);
        } catch (const Exception&) {
            Mensagem(1, "Erro ao gerar o relatório de fechamento!");
            return;
        }
        mail.Clear();
        mail.AddAddress(RemoveEspacos(para));
        std::string numeros;
        for (int caixa : caixas) numeros += (numeros.empty() ? "" : ", ") + ZerosEsquerda(caixa, 6);
        mail.Subject = (caixas.size() == 1 ? "Fechamento do caixa " : "Fechamento dos caixas ") + numeros;
        mail.AltBody = std::string(caixas.size() == 1 ? "Segue o relatório" : "Seguem os relatórios") +
                       " de fechamento (" + numeros + ").\r\n" + relatorios + "\r\n" +
                       dm_.qConfig.FieldByName("EMPRESA").AsString();
        try {
            mail.Send();
        } catch (const std::exception& e) {
            Mensagem(1, FalhaEmail(mail, e.what()));
            return;
        }
        Dialogs().ShowMessage("Email enviado com sucesso!");
    });
}

void Tfrel_caixa::InsereImpressaoCaixa(int tipo, int caixa) {
    Executa(dm_, "insert into prefechamento(garcon,tipo,pedido) values (0," + std::to_string(tipo) + ",:ncaixa)",
            {{"ncaixa", caixa}});
    TGravacaoDe::Registro("O pedido de impressão do relatório do caixa " + std::to_string(caixa), false,
                          "Peça a impressão de novo.")
        .Descreve(dm_.transacao);
    dm_.transacao.CommitRetaining();
}

void Tfrel_caixa::PedeImpressaoCaixas(int tipo) {
    try {
        for (int caixa : CaixasSelecionados()) InsereImpressaoCaixa(tipo, caixa);
    } catch (const Exception&) {
        try {
            dm_.transacao.RollbackRetaining();
        } catch (const Exception&) {
            // the request that failed is the one the user is told about
        }
        Mensagem(1, "Erro ao imprimir!");
    }
}

void Tfrel_caixa::NaBobinaClick() { PedeImpressaoCaixas(4); }
void Tfrel_caixa::DetalhesPesadosClick() { PedeImpressaoCaixas(9); }
void Tfrel_caixa::ResumoPesadosClick() { PedeImpressaoCaixas(10); }

void Tfrel_caixa::RelatorioA4Click() {
    ExecutaComGuarda([this] {
        const int caixa = CaixaAtual();
        if (!caixa) return;
        rel_.qcaixa.Close();
        rel_.qcaixa.ParamByName("codigo").SetInteger(caixa);
        rel_.qcaixa.Open();
        try {
            Visualiza(rel_.relCaixa);
        } catch (...) {
            rel_.qcaixa.Close();
            throw;
        }
        rel_.qcaixa.Close();
    });
}

// ---- Sales ---------------------------------------------------------------

bool Tfrel_caixa::PedeSenhaMaster(const std::string& titulo) {
    TfSenhaMaster senha(this);
    senha.setWindowTitle(QString::fromStdString(titulo));
    ExibeModal(senha);
    return senha.Confirmada();
}

void Tfrel_caixa::btnExcluirVendaClick() {
    ExecutaComGuarda([this] {
        const int pedido = PedidoAtual();
        if (!pedido || !CaixaNaTelaAberto()) return;
        const TDbValue usuario =
            dm_.tabLogin.Active() && !dm_.tabLogin.IsEmpty() ? dm_.tabLogin.FieldByName("CODIGO").Value() : TDbValue();
        TExclusaoVenda exclusao(dm_.Banco, dm_.transacao, usuario, dm_.rota.vTerminal);
        if (const std::string impede = exclusao.Impedimento(pedido); !impede.empty()) {
            MostraVendas();
            throw Exception(impede);
        }
        if (!PedeSenhaMaster("Excluir venda nº " + std::to_string(pedido))) return;
        try {
            exclusao.Exclui(pedido);
            TGravacaoDe::Registro("A exclusão da venda nº " + std::to_string(pedido), true, "Exclua-a de novo.")
                .Descreve(dm_.transacao);
            dm_.transacao.CommitRetaining();
        } catch (const Exception&) {
            // Nothing of the sale is deleted here; the grid shows the sales as they are.
            dm_.transacao.RollbackRetaining();
            MostraVendas();
            throw;
        }
        MostraVendas();
    });
}

void Tfrel_caixa::MostraVendas() {
    dm_.qResumoPedidos.Refresh();
    gridPedidos->Mostra();
    gridItens->Mostra();
    dm_.qVendasExcluidas.Refresh();
    gridExcluidas->Mostra();
    gridItensExcluidos->Mostra();
}

void Tfrel_caixa::btnGerarNFCeClick() {
    ExecutaComGuarda([this] {
        if (!PedidoAtual()) return;
        if (dm_.qResumoPedidos.FieldByName("NFCE").AsString() != "Não") {
            Dialogs().ShowMessage("Já existe NFCe vinculada. Acesse a tela de NFCe para ter acesso aos dados!");
            AbreFormulario("TfPesqNFCe", "NFCe", this);
            return;
        }
        auto temInternet = [this] {
            if (dm_.DMRest && dm_.DMRest->TemInternet()) return true;
            Dialogs().ShowMessage("Sem conexão com a internet! Teste em: " + dm_.rota.vcknet);
            return false;
        };
        const Currency desconto = dm_.qResumoPedidos.FieldByName("DESCONTO").AsCurrency();
        if (!EmitirNFCeDoPedido(PedidoAtual(), desconto, ExibeModal, temInternet)) {
            MostraVendas();  // a sale deleted meanwhile leaves the list
            return;
        }
        dm_.qResumoPedidos.Refresh();
        gridPedidos->Mostra();
        Dialogs().ShowMessage("NFCe gerada com sucesso!");
    });
}

void Tfrel_caixa::btnComprovanteClick() {
    ExecutaComGuarda([this] {
        const int pedido = PedidoAtual();
        if (!pedido) return;
        if (dm_.rota.vimpcaixa == "Servidor" && comprovante_.JaNaFila(pedido)) return;
        // The sale is held from the check to the commit: a deletion on
        // another terminal waits, or has already been told here.
        try {
            TomaVenda(dm_.Banco, dm_.transacao, pedido, "Nenhum comprovante foi impresso.");
            ImprimeComprovante(pedido);
            dm_.transacao.CommitRetaining();
        } catch (const EPedidoEmUso&) {
            dm_.transacao.RollbackRetaining();
            throw Exception("A venda nº " + std::to_string(pedido) +
                            " está em uso em outro terminal: nenhum comprovante foi impresso. Tente de novo em "
                            "instantes.");
        } catch (const EVendaAusente&) {
            dm_.transacao.RollbackRetaining();
            MostraVendas();
            throw;
        } catch (const std::exception& e) {
            if (const std::optional<std::string> perda = comprovante_.Falhou(dm_.transacao, e)) throw Exception(*perda);
            throw;
        } catch (...) {
            dm_.transacao.RollbackRetaining();
            throw;
        }
        if (dm_.rota.vimpcaixa == "Servidor") Dialogs().ShowMessage("Impressão enviada!");
    });
}

void Tfrel_caixa::ImprimeComprovante(int pedido) {
    if (dm_.rota.vimpcaixa != "Servidor") {
        TfrCupom cupom(rel_);
        rel_.qpedido.ParamByName("codigo").SetInteger(pedido);
        ImprimeComDialogo(cupom.Recibo, dm_.rota.vimpcaixaNome);
        return;
    }
    Executa(dm_,
            "insert into prefechamento (codigo, mesa, cliente, garcon, tipo, pedido)"
            "values(:codigo, :mesa, :cliente, :garcon, :tipo, :pedido)",
            {{"codigo", CodigoGerado(dm_.Banco, "prefechamento")},
             {"mesa", 0},
             {"cliente", dm_.qResumoPedidos.FieldByName("CODCLI").Value()},
             {"garcon", 0},
             {"tipo", 2},
             {"pedido", pedido}});
    comprovante_.Envia(dm_.transacao, pedido);
}

// ---- Client summary ------------------------------------------------------

void Tfrel_caixa::btnProcurarClick() {
    ExecutaComGuarda([this] {
        TDbQuery& q = rel_.qResCli;
        q.Close();
        q.ParamByName("codcli").SetInteger(edtCliente->text().isEmpty() ? 0 : edtCliente->text().toInt());
        q.ParamByName("codcaixa").SetInteger(CaixaAtual());
        q.Open();
        if (q.IsEmpty()) {
            q.Close();
            Mensagem(1, "Nenhum dado encontrado para o cliente/ficha informado!");
            return;
        }
        TfrelResumo resumo(rel_);
        try {
            Visualiza(resumo.relResumoCli);
        } catch (...) {
            q.Close();
            throw;
        }
        q.Close();
    });
}

// ---- Stock ---------------------------------------------------------------

void Tfrel_caixa::PaginaMudou(int pagina) {
    ExecutaComGuarda([this, pagina] {
        if (pagina == Estoque) {
            lstGrupos->clear();
            qgrupos.Close();
            qgrupos.ParamByName("codcaixa").SetInteger(CaixaAtual());
            qgrupos.Open();
            for (qgrupos.First(); !qgrupos.Eof(); qgrupos.Next()) {
                auto* item = new QListWidgetItem(QString::fromStdString(qgrupos.FieldByName("GRUPO").AsString()));
                item->setFlags(item->flags() | Qt::ItemIsUserCheckable);
                item->setCheckState(Qt::Unchecked);
                lstGrupos->addItem(item);
            }
            qgrupos.Close();
        } else if (pagina == Sangria) {
            dm_.qFormasPagto.Close();
            dm_.qFormasPagto.Open();
            cbForma->clear();
            for (dm_.qFormasPagto.First(); !dm_.qFormasPagto.Eof(); dm_.qFormasPagto.Next())
                cbForma->addItem(QString::fromStdString(dm_.qFormasPagto.FieldByName("DESCRICAO").AsString()),
                                 dm_.qFormasPagto.FieldByName("CODIGO").AsInteger());
            if (Editando()) DesisteDaSangria();
            LeSangrias();
            EditorSangriaEditavel(false);
            gridSangria->Mostra();
            MostraSangria();
        }
    });
}

void Tfrel_caixa::ckMarcarTodosClick() {
    const Qt::CheckState estado = ckMarcarTodos->isChecked() ? Qt::Checked : Qt::Unchecked;
    for (int i = 0; i < lstGrupos->count(); ++i) lstGrupos->item(i)->setCheckState(estado);
}

std::string Tfrel_caixa::FiltroGrupos() const {
    std::string filtro;
    for (int i = 0; i < lstGrupos->count(); ++i)
        if (lstGrupos->item(i)->checkState() == Qt::Checked)
            filtro += (filtro.empty() ? "" : ", ") + Literal(lstGrupos->item(i)->text().toStdString());
    return filtro;
}

void Tfrel_caixa::btnImprimirEstoqueClick() {
    ExecutaComGuarda([this] {
        const std::string filtro = FiltroGrupos();
        if (filtro.empty()) {
            Dialogs().ShowMessage("Selecione os grupos para impressão!");
            return;
        }
        if (rgModo->checkedId() == 0)
            ImprimeEstoqueA4(CaixaAtual(), filtro);
        else
            PedeEstoqueBobina(CaixaAtual(), filtro);
    });
}

void Tfrel_caixa::ImprimeEstoqueA4(int caixa, const std::string& filtro) {
    rel_.qItRelEstoque.SetSQL(SqlItensEstoque + filtro + " ) order by ri.grupo, ri.produto ");
    rel_.qItRelEstoque.ParamByName("caixa").SetInteger(caixa);
    rel_.qRelEstoque.ParamByName("codcaixa").SetInteger(caixa);
    Tfrel relatorio(rel_);
    relatorio.lblTituloRelEstoque =
        rgTipo->checkedId() == 0 ? "INVENTÁRIO DE ESTOQUE - ABERTURA" : "INVENTÁRIO DE ESTOQUE - FECHAMENTO";
    Visualiza(relatorio.relEstoque);
}

void Tfrel_caixa::PedeEstoqueBobina(int caixa, const std::string& filtro) {
    const int tipo = rgTipo->checkedId() == 0 ? 6 : 7;
    Executa(dm_,
            "insert into prefechamento(tipo, pedido, filtro) values (" + std::to_string(tipo) + ", :caixa, :filtro)",
            {{"caixa", caixa}, {"filtro", filtro}});
    TGravacaoDe::Registro("O pedido de impressão do estoque do caixa " + std::to_string(caixa), false,
                          "Peça a impressão de novo.")
        .Descreve(dm_.transacao);
    dm_.transacao.CommitRetaining();
    Dialogs().ShowMessage("Solicitação enviada para a impressora!");
}

// ---- Supplies and withdrawals --------------------------------------------

bool Tfrel_caixa::Editando() const {
    return dm_.qSangria.State() == TDataSetState::Insert || dm_.qSangria.State() == TDataSetState::Edit;
}

bool Tfrel_caixa::CaixaNaTelaAberto() {
    if (dm_.qConsCaixas.Active() && !dm_.qConsCaixas.IsEmpty() &&
        dm_.qConsCaixas.FieldByName("SIT").AsString() == "A")
        return true;
    Mensagem(1, "Caixa já fechado!");
    return false;
}

void Tfrel_caixa::MostraSangria() {
    TDbDataSet& q = dm_.qSangria;
    const bool temLinha = q.Active() && (Editando() || !q.IsEmpty());
    auto campo = [&](const char* nome) { return temLinha ? q.FieldByName(nome).Value() : TDbValue(); };
    edtCodigo->setText(QString::fromStdString(campo("CODIGO").AsString()));
    const TDbValue data = campo("DATA"), hora = campo("HORA");
    edtData->setDate(data.IsNull() ? QDate::currentDate() : ParaQDate(data.AsDateTime()));
    edtHora->setTime(hora.IsNull() ? QTime(0, 0) : ParaQTime(hora.AsDateTime()));
    const std::string tipo = campo("TIPO").AsString();
    rgTipoSangria->setExclusive(false);
    rgTipoSangria->button(0)->setChecked(tipo == "E");
    rgTipoSangria->button(1)->setChecked(tipo == "S");
    rgTipoSangria->setExclusive(true);
    edtDescricao->setText(QString::fromStdString(campo("DESCRICAO").AsString()));
    const TDbValue forma = campo("FORMA");
    cbForma->setCurrentIndex(forma.IsNull() ? -1 : cbForma->findData(forma.AsInteger()));
    const TDbValue valor = campo("VALOR");
    edtValor->setText(valor.IsNull() ? "" : QString::fromStdString(FormatBR::Numero(valor.AsCurrency(), 2, false)));
}

void Tfrel_caixa::EditorSangriaEditavel(bool editavel) {
    for (QWidget* w : std::initializer_list<QWidget*>{edtData, edtHora, edtDescricao, cbForma, edtValor})
        w->setEnabled(editavel);
    for (QAbstractButton* b : rgTipoSangria->buttons()) b->setEnabled(editavel);
    btnNovo->setText(editavel ? "Gravar" : "Novo");
    btnExcluir->setText(editavel ? "Cancelar" : "Excluir");
    gridSangria->setEnabled(!editavel);
}

void Tfrel_caixa::GravaSangria() {
    TDbDataSet& q = dm_.qSangria;
    const QTime h = edtHora->time();
    q.FieldByName("DATA") = TDbValue::DateValue(ParaData(edtData->date()));
    q.FieldByName("HORA") = TDbValue::TimeValue(EncodeTime(h.hour(), h.minute(), h.second()));
    q.FieldByName("TIPO").SetString(rgTipoSangria->checkedId() == 0 ? "E" : "S");
    q.FieldByName("DESCRICAO").SetString(edtDescricao->text().toUpper().toStdString());
    if (cbForma->currentIndex() >= 0) q.FieldByName("FORMA").SetInteger(cbForma->currentData().toInt());
    q.FieldByName("VALOR").SetCurrency(FormatBR::ParaMoeda(edtValor->text().trimmed().toStdString()));
    const std::string oQue = std::string(q.FieldByName("TIPO").AsString() == "E" ? "A entrada" : "A saída") + " de " +
                             FormatBR::Moeda(q.FieldByName("VALOR").AsCurrency());
    const TGravacaoDe sangria =
        TGravacaoDe::Registro(oQue, true, "Os valores digitados continuam na tela; grave de novo.");
    try {
        // The record's post commits it (the data module's AfterPost). A lost
        // answer leaves it as typed, in editing (nothing stored, or in doubt
        // until the next save asks); the save before, in doubt and found
        // stored, is listed once and nothing is written again.
        if (sangria_.Grava(dm_.transacao, sangria, [&] {
                sangria_.Descreve(dm_.transacao);
                q.Post();
            }) == TGravacao::JaEstavaGravada) {
            q.Cancel();
            LeSangrias();
        }
    } catch (const EGravacaoPerdida&) {
        throw;
    } catch (const std::exception& e) {
        // The register was closed on the server terminal while this was saved:
        // the database waited for the closing and refused the money moved.
        if (RecusaCaixaFechado(e)) throw Exception("Caixa já fechado!");
        throw;
    }
}

void Tfrel_caixa::LeSangrias() {
    dm_.qSangria.Close();
    dm_.qSangria.ParamByName("caixa").SetInteger(CaixaAtual());
    dm_.qSangria.Open();
}

void Tfrel_caixa::DesisteDaSangria() {
    dm_.qSangria.Cancel();
    // A save in doubt given up: told by the handler guard once the server answers.
    sangria_.Solta();
}

void Tfrel_caixa::btnNovoClick() {
    ExecutaComGuarda([this] {
        if (Editando()) {
            GravaSangria();
            EditorSangriaEditavel(false);
            gridSangria->Mostra();
            MostraSangria();
            return;
        }
        if (!dm_.qSangria.Active() || !CaixaNaTelaAberto()) return;
        dm_.qSangria.Append();
        // The open register is the one on screen (one open register at a time).
        dm_.qSangria.FieldByName("CAIXA").SetInteger(CaixaAtual());
        MostraSangria();
        EditorSangriaEditavel(true);
        edtData->setFocus();
    });
}

void Tfrel_caixa::btnExcluirSangriaClick() {
    ExecutaComGuarda([this] {
        TDbDataSet& q = dm_.qSangria;
        if (Editando()) {
            DesisteDaSangria();
            EditorSangriaEditavel(false);
            MostraSangria();
            return;
        }
        if (!q.Active() || !CaixaNaTelaAberto() || q.IsEmpty()) return;
        // Checked before the question, and again with the row locked until
        // the deletion's commit.
        RecusaSangriaAusente(false);
        if (Dialogs().MessageBox("Confirma a exclusão do registro?", "Caixa", DialogButtons::YesNo,
                                 DialogIcon::Question) != DialogResult::Yes)
            return;
        RecusaSangriaAusente(true);
        q.Delete();
        gridSangria->Mostra();
        MostraSangria();
    });
}

void Tfrel_caixa::RecusaSangriaAusente(bool trava) {
    TDbDataSet& q = dm_.qSangria;
    const int codigo = q.FieldByName("CODIGO").AsInteger();
    const std::string tipo = q.FieldByName("TIPO").AsString() == "E" ? "A entrada" : "A saída";
    const std::string valor = FormatBR::Moeda(q.FieldByName("VALOR").AsCurrency());
    TDbQuery existe(dm_.Banco, &dm_.transacao);
    existe.SetSQL(std::string("select codigo from sangria where codigo = :codigo") + (trava ? " with lock" : ""));
    existe.ParamByName("codigo").SetInteger(codigo);
    try {
        // Without the lock, a plain read of whether the row is there.
        if (TravaRegistro(existe)) return;
    } catch (const EPedidoEmUso&) {
        throw Exception(tipo + " nº " + std::to_string(codigo) + " de " + valor +
                        " está sendo alterada em outro terminal: nada foi excluído. Tente de novo em instantes.");
    }
    dm_.transacao.RollbackRetaining();
    q.Refresh();
    gridSangria->Mostra();
    MostraSangria();
    throw Exception(tipo + " nº " + std::to_string(codigo) + " de " + valor +
                    " já foi excluída em outro terminal: nada foi excluído. A lista foi atualizada.");
}

void Tfrel_caixa::btnImprimirSangriaClick() {
    ExecutaComGuarda([this] {
        if (Editando()) return;
        Executa(dm_, "insert into prefechamento(garcon,tipo,pedido) values (0,8,:ncaixa)", {{"ncaixa", CaixaAtual()}});
        TGravacaoDe::Registro("O pedido de impressão das entradas e saídas do caixa " + std::to_string(CaixaAtual()),
                              false, "Peça a impressão de novo.")
            .Descreve(dm_.transacao);
        dm_.transacao.CommitRetaining();
        Mensagem(3, "Impressão solicitada!");
    });
}
