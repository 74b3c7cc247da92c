/*
 * Builds the product registration form. It has two tabs, registration data and fiscal data, plus a
 * combo/kit editor beside the data and a reports menu. Changing cost, tax load or profit
 * recomputes the sale price, and entering the receipt-name edit, or saving, fills an empty receipt
 * name from the product name. controleStateChange enables the fiscal searches and the stock
 * adjustment depending on whether the product is edited. Watchers on the products and combo items
 * keep those buttons and the combo grid current. Deletion is refused while the product is a combo
 * item or has history rows, and every dialog and report goes through the ExibeModal and
 * MostraRelatorio members.
 */
#include "backoffice/cadastros/cadProdutos.h"

#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QVBoxLayout>

#include "backoffice/cadastros/uAjusteEstoque.h"
#include "backoffice/cadastros/uItensCombo.h"
#include "backoffice/cadastros/uListagemEstoque.h"
#include "backoffice/cadastros/uPaginaFiscal.h"
#include "backoffice/cadastros/uPesquisaProdutos.h"
#include "backoffice/cadastros/uPrecoVenda.h"
#include "backoffice/pesquisas/uPesqFiscal.h"
#include "backoffice/pesquisas/uPesqProdutosCombo.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/report/Report.h"
#include "platform/ui/DbImagem.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/relatorios/udmrel.h"

namespace {

// Returns one row from rdb$database, Firebird's single-row table, when any of the six tables cites
// the product, and no row otherwise. Each exists stops at its first match, so nothing is counted.
constexpr const char* SqlTemHistorico =
    "select 1 from rdb$database where exists (select 1 from itenspedido where produto = :produto) "
    "or exists (select 1 from pedidoscanc where produto = :produto) "
    "or exists (select 1 from nfce_itens where codprod = :produto) "
    "or exists (select 1 from pedidotemp where produto = :produto) "
    "or exists (select 1 from perdas where produto = :produto) "
    "or exists (select 1 from entrada where produto = :produto)";

TDescricaoCadastro DescricaoProdutos(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Produtos";
    d.tabela = "produtos";
    d.registro = "O produto";
    d.dados = &dm.qProdutos;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo},
                  {"&Nome", "nome", TTipoPesquisa::Texto},
                  {"Cód.&Barras", "barras", TTipoPesquisa::Texto},
                  {"Só &Inativos", "nome", TTipoPesquisa::Texto}};
    d.obrigatorios = {{"NOME", "Nome"}, {"GRUPO", "Grupo"}, {"FORNECEDOR", "Fornecedor"}};
    // The data module's sets that this form's lookups, the fiscal page and the combo grid draw on.
    d.consultas = {&dm.qGrupos,  &dm.qUnidades, &dm.qFornecedores,   &dm.qImpressoras, &dm.qProdOrig,
                   &dm.qCSTICMS, &dm.qCSOSN,    &dm.qCSTPISCOFINS, &dm.qCSTIPI,      &dm.qIt_Combo};
    d.abreEmConsulta = true;
    d.ocultasNaGrade = {"FOTO"};
    // Grid titles for two columns whose field names alone do not say what they hold.
    d.titulosNaGrade = {{"EX", "Exceção TIPI"}, {"IPINPORTADO", "Imposto Importado"}};
    return d;
}

QLineEdit* NovoEdit(QWidget* pai, const char* nome, const char* rotulo) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    e->setAccessibleName(QString(rotulo).remove(':').trimmed());
    return e;
}

QComboBox* NovaLista(QWidget* pai, const char* nome, const char* rotulo) {
    auto* c = new QComboBox(pai);
    c->setObjectName(nome);
    c->setAccessibleName(QString(rotulo).remove(':').trimmed());
    return c;
}

QCheckBox* NovaMarca(QWidget* pai, const char* nome, const char* texto) {
    auto* c = new QCheckBox(texto, pai);
    c->setObjectName(nome);
    c->setAccessibleName(texto);
    return c;
}

QPushButton* NovoBotao(QWidget* pai, const char* nome, const char* texto) {
    auto* b = new QPushButton(texto, pai);
    b->setObjectName(nome);
    b->setAccessibleName(QString(texto).remove('&'));
    b->setAutoDefault(false);
    return b;
}

// A label above its control, in a grid cell.
void Celula(QGridLayout* g, int linha, int coluna, const char* rotulo, QWidget* controle, int colunas = 1) {
    // The cell widget has no parent until addWidget places it in the grid. colunas widens the
    // cell, as for the name across three columns.
    auto* w = new QWidget;
    auto* v = new QVBoxLayout(w);
    v->setContentsMargins(0, 0, 0, 0);
    v->setSpacing(2);
    v->addWidget(new QLabel(rotulo));
    v->addWidget(controle);
    g->addWidget(w, linha, coluna, 1, colunas);
}

} // namespace

// By default a dialog runs modally and a report is previewed over this form. Keeping both in
// members means every dialog and report here goes through one place.
TfcadProdutos::TfcadProdutos(TDM& dm, QWidget* dono)
    : TfCadastroBase(dm, DescricaoProdutos(dm), dono), ExibeModal([](QDialog& d) { d.exec(); }),
      MostraRelatorio([this](TReport& r) { r.Visualizar(this); }) {
    setObjectName("fcadProdutos");
    // Set on the data module's own sets, so the supplier and printer lookups list alphabetically.
    dm.qFornecedores.SetSQL("select * from fornecedores order by nome");
    dm.qImpressoras.SetSQL("select * from impressoras order by nome");

    auto* abas = new QTabWidget(pgCadastro);
    abas->setObjectName("pgDados");
    abas->addTab(MontaDadosCadastrais(), ".:: Dados Cadastrais ::.");
    auto* fiscal = new QWidget;
    auto* vf = new QVBoxLayout(fiscal);
    btFiscal = NovoBotao(fiscal, "btFiscal", "Buscar Padrão");
    connect(btFiscal, &QPushButton::clicked, this, [this] { btFiscalClick(); });
    auto* hf = new QHBoxLayout;
    hf->addWidget(btFiscal);
    hf->addStretch(1);
    vf->addLayout(hf);
    // The fiscal page binds its fields through this form's ligacoes, on the same product record.
    paginaFiscal = new TPaginaFiscal(dm, *ligacoes, fiscal);
    // The lambda reads the member when it is called, so a later change to ExibeModal also reaches
    // the fiscal page.
    paginaFiscal->ExibeModal = [this](QDialog& d) { ExibeModal(d); };
    vf->addWidget(paginaFiscal);
    abas->addTab(fiscal, ".:: Dados Fiscais ::.");
    auto* pagina = new QVBoxLayout(pgCadastro);
    pagina->setContentsMargins(0, 0, 0, 0);
    pagina->addWidget(abas);

    ckInativos = NovaMarca(pgConsulta, "ckInativos", "Incluir Inativos na Pesquisa");
    // Inactive products are included by default. MontaPesquisa reads this box on every search.
    ckInativos->setChecked(true);
    rgOpcao->layout()->addWidget(ckInativos);

    mnuRelatorios = new QMenu(this);
    connect(mnuRelatorios->addAction("Listagem do Estoque"), &QAction::triggered, this,
            [this] { ListagemdoEstoque1Click(); });
    connect(mnuRelatorios->addAction("Inventário"), &QAction::triggered, this, [this] { Inventario1Click(); });

    // Any state or data change of the products re-evaluates which buttons work.
    vigiaProduto_ = dm.qProdutos.AddWatcher([this](TDataChange mudanca, int) {
        if (mudanca == TDataChange::State || mudanca == TDataChange::Data) controleStateChange();
    });
    // Only data changes of the combo items redraw their grid.
    vigiaCombo_ = dm.qIt_Combo.AddWatcher([this](TDataChange mudanca, int) {
        if (mudanca == TDataChange::Data) grdCombo->Mostra();
    });
    // Run once now, so the buttons start with a state before any change arrives.
    controleStateChange();
}

TfcadProdutos::~TfcadProdutos() {
    // Both watchers capture this, so they are removed before the form is destroyed.
    dm_.qProdutos.RemoveWatcher(vigiaProduto_);
    dm_.qIt_Combo.RemoveWatcher(vigiaCombo_);
}

QWidget* TfcadProdutos::MontaDadosCadastrais() {
    auto* w = new QWidget;
    auto* g = new QGridLayout(w);
    // Quantities carry three decimal places and money two; both options are reused below.
    const auto qtde = TDbBinding::TEdit().Casas(3);
    const auto valor = TDbBinding::TEdit().Casas(2);

    dbedtCODIGO = NovoEdit(w, "dbedtCODIGO", "Código:");
    ligacoes->Edit(dbedtCODIGO, "CODIGO", TDbBinding::TEdit().Digitos(6).SomenteLeitura());
    Celula(g, 0, 0, "Código:", dbedtCODIGO);
    dbedtBARRAS = NovoEdit(w, "dbedtBARRAS", "Código de Barras:");
    dbedtBARRAS->setMaxLength(13);
    ligacoes->Edit(dbedtBARRAS, "BARRAS");
    Celula(g, 0, 1, "Código de Barras:", dbedtBARRAS);
    dbedtCUPOM = NovoEdit(w, "dbedtCUPOM", "Cupom:");
    dbedtCUPOM->setMaxLength(15);
    // Wide enough for the 15 capitals of a receipt name.
    dbedtCUPOM->setMinimumWidth(dbedtCUPOM->fontMetrics().horizontalAdvance(QString(15, QChar('N'))) + 12);
    ligacoes->Edit(dbedtCUPOM, "CUPOM");
    // Focus-in reaches dbedtCPFCNPJ1Enter through eventFilter.
    dbedtCUPOM->installEventFilter(this);
    Celula(g, 0, 2, "Cupom:", dbedtCUPOM);
    dbedtNOME = NovoEdit(w, "dbedtNOME", "Nome:");
    dbedtNOME->setMaxLength(60);
    ligacoes->Edit(dbedtNOME, "NOME");
    Celula(g, 1, 0, "Nome:", dbedtNOME, 3);

    dblkcbbGRUPO = NovaLista(w, "dblkcbbGRUPO", "Grupo:");
    ligacoes->Lookup(dblkcbbGRUPO, "GRUPO", dm_.qGrupos, "CODIGO", "NOME");
    Celula(g, 2, 0, "Grupo:", dblkcbbGRUPO);
    dblkcbbFORNECEDOR = NovaLista(w, "dblkcbbFORNECEDOR", "Fornecedor:");
    ligacoes->Lookup(dblkcbbFORNECEDOR, "FORNECEDOR", dm_.qFornecedores, "CODIGO", "NOME");
    // Two columns: a supplier's company name is long.
    Celula(g, 2, 1, "Fornecedor:", dblkcbbFORNECEDOR, 2);
    dblkcbbIMPRESSORA = NovaLista(w, "dblkcbbIMPRESSORA", "Impressora:");
    ligacoes->Lookup(dblkcbbIMPRESSORA, "IMPRESSORA", dm_.qImpressoras, "CODIGO", "NOME");
    Celula(g, 2, 3, "Impressora:", dblkcbbIMPRESSORA);
    dblkcbbUND = NovaLista(w, "dblkcbbUND", "Unidade:");
    ligacoes->Lookup(dblkcbbUND, "UND", dm_.qUnidades, "CODIGO", "DESCRICAO");
    Celula(g, 5, 2, "Unidade: ", dblkcbbUND);  // beside the stock levels it counts in

    struct TNumero {
        QLineEdit** edit;
        const char* nome;
        const char* campo;
        const char* rotulo;
        TDbBinding::TEdit opcoes;
    };
    // ESTOQUE is read-only: stock changes only through the Ajustar Estoque button.
    const TNumero numeros[] = {
        {&dbedtCUSTO, "dbedtCUSTO", "CUSTO", "Custo:", valor},
        {&dbedtCARGA, "dbedtCARGA", "CARGA", "% Tributos:", valor},
        {&dbedtLUCRO, "dbedtLUCRO", "LUCRO", "% Lucro:", valor},
        {&dbedtVENDA, "dbedtVENDA", "VENDA", "P. Venda:", valor},
        {&dbedtPGARCON, "dbedtPGARCON", "PGARCON", "% Garçon:", valor},
        {&dbedtPATENDENTE, "dbedtPATENDENTE", "PATENDENTE", "% Atendente:", valor},
        {&dbedtESTOQUE, "dbedtESTOQUE", "ESTOQUE", "Estoque:", TDbBinding::TEdit().Casas(3).SomenteLeitura()},
        {&dbedtMINIMO, "dbedtMINIMO", "MINIMO", "Est. Mínimo:", qtde},
        {&dbedtMAXIMO, "dbedtMAXIMO", "MAXIMO", "Est.Máximo:", qtde},
        {&dbedtIDEAL, "dbedtIDEAL", "IDEAL", "Est.Ideal:", qtde},
    };
    int n = 0;
    for (const TNumero& c : numeros) {
        *c.edit = NovoEdit(w, c.nome, c.rotulo);
        (*c.edit)->setAlignment(Qt::AlignRight);
        ligacoes->Edit(*c.edit, c.campo, c.opcoes);
        // Cells fill four per row from row 3. Entry n goes to row 3 + n / 4, column n % 4: Custo
        // lands at (3,0), P. Venda at (3,3), Estoque at (4,2) and Est.Ideal at (5,1), which leaves
        // (5,2) for the unit and (5,3) for the adjustment button.
        Celula(g, 3 + n / 4, n % 4, c.rotulo, *c.edit);
        ++n;
    }
    // A text change in cost, tax load or profit recomputes the price. The handler returns outside
    // editing, so loading a record into these edits never writes VENDA.
    for (QLineEdit* e : {dbedtCUSTO, dbedtCARGA, dbedtLUCRO})
        connect(e, &QLineEdit::textChanged, this, [this] { dbedtBAIRROChange(); });
    btAlteraQuant = NovoBotao(w, "btAlteraQuant", "Ajustar Estoque");
    connect(btAlteraQuant, &QPushButton::clicked, this, [this] { btAlteraQuantClick(); });
    g->addWidget(btAlteraQuant, 5, 3, Qt::AlignBottom);

    auto* marcas = new QGroupBox(w);
    auto* vm = new QVBoxLayout(marcas);
    dbchkCALCULOSERVICO = NovaMarca(w, "dbchkCALCULOSERVICO", "Entra no cálculo do serviço");
    ligacoes->Marca(dbchkCALCULOSERVICO, "CALCULOSERVICO");
    dbchkALTERAVALOR = NovaMarca(w, "dbchkALTERAVALOR", "Permite alterar valor na venda");
    ligacoes->Marca(dbchkALTERAVALOR, "ALTERAVALOR");
    dbchkPESADO = NovaMarca(w, "dbchkPESADO", "Produto pesado");
    ligacoes->Marca(dbchkPESADO, "PESADO");
    dbchkOBS = NovaMarca(w, "dbchkOBS", "Pedir observação");
    ligacoes->Marca(dbchkOBS, "OBS");
    ckPizza = NovaMarca(w, "ckPizza", "Produto tipo Pizza");
    ligacoes->Marca(ckPizza, "TIPOPIZZA");
    connect(ckPizza, &QCheckBox::toggled, this, [this] { ckPizzaClick(); });
    for (QCheckBox* c : {dbchkCALCULOSERVICO, dbchkALTERAVALOR, dbchkPESADO, dbchkOBS, ckPizza}) vm->addWidget(c);
    g->addWidget(marcas, 6, 0, 2, 1);

    // Builds a Sim/Não pair: Sim is id 0 and Não is id 1, matching the positions of the value
    // lists given to Opcoes below.
    auto escolha = [w](const char* titulo, const char* nome, QButtonGroup*& grupo) {
        auto* caixa = new QGroupBox(titulo, w);
        caixa->setObjectName(nome);
        auto* h = new QHBoxLayout(caixa);
        grupo = new QButtonGroup(caixa);
        const char* itens[] = {"Sim", "Não"};
        for (int i = 0; i < 2; ++i) {
            auto* b = new QRadioButton(itens[i], caixa);
            b->setAccessibleName(QString(titulo) + " " + itens[i]);
            grupo->addButton(b, i);
            h->addWidget(b);
        }
        return caixa;
    };
    g->addWidget(escolha("Mostrar no App", "rgTABLET", rgTABLET), 6, 1);
    // For the app flag, Sim stores 0 and Não stores 1.
    ligacoes->Opcoes(rgTABLET, "TABLET", {TDbValue(0), TDbValue(1)});
    g->addWidget(escolha("Produto Ativo?", "rgATIVO", rgATIVO), 7, 1);
    ligacoes->Opcoes(rgATIVO, "ATIVO", {TDbValue("S"), TDbValue("N")});

    grpPrecos = new QGroupBox(" Preços ", w);
    grpPrecos->setObjectName("grpPrecos");
    auto* gp = new QGridLayout(grpPrecos);
    // One price field per pizza size, laid out in a single row.
    const std::pair<const char*, const char*> pizzas[] = {
        {"PIZZAB", "Brotinho"}, {"PIZZAP", "Pequena"}, {"PIZZAM", "Média"}, {"PIZZAG", "Grande"}, {"PIZZAGG", "Gigante"}};
    int p = 0;
    for (const auto& [campo, rotulo] : pizzas) {
        auto* e = NovoEdit(grpPrecos, ("dbedt" + std::string(campo)).c_str(), rotulo);
        e->setAlignment(Qt::AlignRight);
        ligacoes->Edit(e, campo, valor);
        Celula(gp, 0, p++, rotulo, e);
    }
    // Hidden when built; ckPizzaClick shows it while ckPizza is checked.
    grpPrecos->hide();
    g->addWidget(grpPrecos, 8, 0, 1, 4);

    dbimgFOTO = new TDbImagem(w);
    dbimgFOTO->setObjectName("dbimgFOTO");
    dbimgFOTO->setAccessibleName("Foto");
    dbimgFOTO->setFixedSize(140, 140);
    ligacoes->Imagem(dbimgFOTO, "FOTO");
    auto* foto = new QVBoxLayout;
    foto->addWidget(new QLabel("Foto"));
    foto->addWidget(dbimgFOTO);
    foto->addWidget(new QLabel("Botão direito do Mouse\npara opções."));
    foto->addStretch(1);
    g->addLayout(foto, 6, 2, 2, 2);
    // The combo box fills a fifth column across all nine rows. The five columns stretch equally,
    // and row 9 takes the spare height so the cells stay at the top.
    g->addWidget(MontaCombo(), 0, 4, 9, 1);
    for (int c = 0; c < 5; ++c) g->setColumnStretch(c, 1);
    g->setRowStretch(9, 1);
    return w;
}

QWidget* TfcadProdutos::MontaCombo() {
    auto* caixa = new QGroupBox("Composição de COMBO/KIT");
    caixa->setObjectName("pnlCombo");
    caixa->setMinimumWidth(330);
    auto* v = new QVBoxLayout(caixa);
    grdCombo = new TGradeDados(dm_.qIt_Combo,
                               {{"CODIGO", "Código", -1, 6}, {"DESCRICAO", "Descrição", -1, 16},
                                {"QUANTIDADE", "Quantidade", 3, 8}},
                               caixa);
    grdCombo->setObjectName("grdCombo");
    grdCombo->setAccessibleName("Composição de COMBO/KIT");
    v->addWidget(grdCombo);
    auto* h = new QHBoxLayout;
    btAdicionarCombo = NovoBotao(caixa, "btAdicionarCombo", "Adicionar");
    connect(btAdicionarCombo, &QPushButton::clicked, this, [this] { btAdicionarComboClick(); });
    btExcluirCombo = NovoBotao(caixa, "btExcluirCombo", "Excluir");
    connect(btExcluirCombo, &QPushButton::clicked, this, [this] { btExcluirComboClick(); });
    h->addWidget(btAdicionarCombo);
    h->addWidget(btExcluirCombo);
    v->addLayout(h);
    return caixa;
}

void TfcadProdutos::acoes(int acao) {
    // After the base runs the action, the buttons are re-evaluated, since an action can change the
    // product's state.
    TfCadastroBase::acoes(acao);
    controleStateChange();
}

void TfcadProdutos::AoMostrar() {
    // Each showing hides the pizza prices, redraws the combo grid and resets the buttons.
    grpPrecos->hide();
    grdCombo->Mostra();
    controleStateChange();
}

bool TfcadProdutos::Editando() const {
    const TDataSetState s = dm_.qProdutos.State();
    return s == TDataSetState::Edit || s == TDataSetState::Insert;
}

// On insert the focus starts on the barcode; otherwise no first field is named.
QWidget* TfcadProdutos::PrimeiroCampo(bool incluindo) { return incluindo ? dbedtBARRAS : nullptr; }

// The names of the combos that hold the product as an item, in quotes.
std::vector<std::string> TfcadProdutos::CombosDoItem(int produto) {
    TDbQuery q(dm_.Banco, &dm_.transacao);
    // it_combo pairs a combo (produto) with an item (coditem). Joining on produto yields the
    // combos' names, and distinct names a combo only once even if it holds the item twice.
    q.SetSQL("select distinct p.nome from it_combo i join produtos p on p.codigo = i.produto "
             "where i.coditem = :produto order by p.nome");
    q.ParamByName("produto").SetInteger(produto);
    q.Open();
    std::vector<std::string> nomes;
    for (; !q.Eof(); q.Next()) nomes.push_back("\"" + q.Fields(0).AsString() + "\"");
    return nomes;
}

// A product that was sold, cancelled, issued on an NFC-e, lost, received or
// is on an open tab stays: its rows would lose their product in every report.
bool TfcadProdutos::PodeExcluir() {
    const int produto = dm_.qProdutos.FieldByName("CODIGO").AsInteger();
    // Combos are checked first, so the message can name them and use the plural for more than one.
    // For example, combos "A" and "B" give "dos combos "A", "B"".
    if (const std::vector<std::string> combos = CombosDoItem(produto); !combos.empty()) {
        std::string lista;
        for (const std::string& c : combos) lista += (lista.empty() ? "" : ", ") + c;
        const std::string deCombo = combos.size() == 1 ? "do combo" : "dos combos";
        Mensagem(2, "Este produto é item " + deCombo + " " + lista + " e não pode ser excluído.\n"
                    "Retire-o da composição " + deCombo + " antes de excluí-lo.");
        return false;
    }
    TDbQuery q(dm_.Banco, &dm_.transacao);
    q.SetSQL(SqlTemHistorico);
    q.ParamByName("produto").SetInteger(produto);
    q.Open();
    // An empty result means no history, so deletion goes on.
    if (q.IsEmpty()) return true;
    Mensagem(2, "Este produto tem histórico de vendas, cancelamentos, NFC-e ou estoque e não pode ser excluído.\n"
                "Marque \"Produto Ativo?\" como \"Não\": ele sai das vendas e das pesquisas, que só o mostram com "
                "\"Incluir Inativos na Pesquisa\", e continua nos relatórios.");
    return false;
}

void TfcadProdutos::MontaPesquisa(TDbDataSet& q, int opcao, const std::string& texto) {
    // The search text is upper-cased before PesquisaProdutos builds the SQL and its single
    // parameter, valor. The inactive box decides whether inactive products are included.
    const TPesquisaProdutos p =
        PesquisaProdutos(opcao, ckInativos->isChecked(), QString::fromStdString(texto).toUpper().toStdString());
    q.SetSQL(p.SQL);
    q.ParamByName("valor").SetValue(p.Valor);
}

void TfcadProdutos::dbedtBAIRROChange() {
    // Reads cost, profit and tax load from the record's fields, not from the edits, and asks
    // PrecoVenda for the price.
    if (!Editando()) return;
    TDbDataSet& p = dm_.qProdutos;
    const auto venda =
        PrecoVenda(p.FieldByName("CUSTO").AsCurrency(), p.FieldByName("LUCRO").AsDouble(), p.FieldByName("CARGA").AsDouble());
    // When there is no price, the tax-load warning is shown and VENDA keeps its value.
    if (!venda) {
        Dialogs().ShowTyped(MessageType::Warning, MsgCargaTributos);
        return;
    }
    // VENDA is written only when it is null or differs, so an unchanged price is not written
    // again.
    if (p.FieldByName("VENDA").IsNull() || p.FieldByName("VENDA").AsCurrency() != *venda)
        p.FieldByName("VENDA").SetCurrency(*venda);
}

void TfcadProdutos::dbedtCPFCNPJ1Enter() {
    // Focus-in on the receipt edit fills the name only while the product is edited or inserted.
    if (Editando()) PreencheCupom();
}

// The name on the receipt, the quick-sale tile and the order line: an empty
// one takes the product's name, cut to the column.
void TfcadProdutos::PreencheCupom() {
    TDbDataSet& p = dm_.qProdutos;
    TDbField& cupom = p.FieldByName("CUPOM");
    // A receipt name that CampoVazio does not call empty is kept, even one typed by hand.
    if (!CampoVazio(cupom.AsString())) return;
    const TDbFieldDefs& defs = p.FieldDefs();
    // The cut length comes from the CUPOM field's defined size, so the name always fits the
    // column. Trailing spaces left by the cut are then dropped.
    const int tamanho = defs[defs.IndexOf("CUPOM")].Size;
    cupom.SetString(RemoveEspacosDireita(CortaTexto(RemoveEspacos(p.FieldByName("NOME").AsString()), tamanho)));
}

// Also runs before saving, so a product saved without ever entering the receipt edit still gets
// its name.
void TfcadProdutos::AntesDeGravar() { PreencheCupom(); }

void TfcadProdutos::controleStateChange() {
    // The fiscal searches and the fiscal-defaults button work only while editing or inserting.
    // Stock adjustment works only while browsing an open, non-empty set, so stock is never
    // adjusted under unsaved changes.
    const bool editando = Editando();
    paginaFiscal->HabilitaPesquisas(editando);
    btFiscal->setEnabled(editando);
    btAlteraQuant->setEnabled(!editando && dm_.qProdutos.Active() && !dm_.qProdutos.IsEmpty());
}

bool TfcadProdutos::eventFilter(QObject* objeto, QEvent* evento) {
    if (objeto == dbedtCUPOM && evento->type() == QEvent::FocusIn) ExecutaComGuarda([this] { dbedtCPFCNPJ1Enter(); });
    return TfCadastroBase::eventFilter(objeto, evento);
}

void TfcadProdutos::ckPizzaClick() { grpPrecos->setVisible(ckPizza->isChecked()); }

void TfcadProdutos::btAlteraQuantClick() {
    // The adjustment is dated today.
    ExecutaComGuarda([this] { ajuste_.Ajusta(Date()); });
}

void TfcadProdutos::btFiscalClick() {
    TfPesqFiscal pesquisa(this);
    ExibeModal(pesquisa);
    // The result is applied only if the product is still edited or inserted once the dialog
    // closes, and a throw while applying is handled by the guard.
    if (pesquisa.Resultado() && Editando()) ExecutaComGuarda([&] { pesquisa.Resultado()->Aplica(dm_.qProdutos); });
}

void TfcadProdutos::btAdicionarComboClick() {
    ExecutaComGuarda([this] {
        const TDbField& codigo = dm_.qProdutos.FieldByName("CODIGO");
        // A product not yet saved has a null code, so no item can point to it.
        if (!dm_.qProdutos.Active() || codigo.IsNull()) {
            Mensagem(2, "Grave o produto antes de compor o combo.");
            return;
        }
        // When AnteriorGravado is true, the search dialog never opens.
        if (itensCombo_.AnteriorGravado()) return;
        TfPesqProdutosCombo pesquisa(this);
        ExibeModal(pesquisa);
        // Nothing is added when the search closes without a result.
        if (const auto& item = pesquisa.Resultado())
            itensCombo_.Adiciona(codigo.AsInteger(), item->Codigo, item->Quantidade);
    });
}

void TfcadProdutos::btExcluirComboClick() {
    ExecutaComGuarda([this] {
        TDbDataSet& itens = dm_.qIt_Combo;
        // A closed or empty item set does nothing, as does a true AnteriorGravado.
        if (!itens.Active() || itens.IsEmpty() || itensCombo_.AnteriorGravado()) return;
        if (!Dialogs().Ask("Deseja excluir o produto do combo?", "Confirmação")) return;
        // The current row's UUID picks the item to remove.
        itensCombo_.Exclui(itens.FieldByName("UUID").AsString(), itens.FieldByName("DESCRICAO").AsString());
    });
}

void TfcadProdutos::Relatorios() {
    // The menu opens just below the reports button, aligned with its left edge.
    mnuRelatorios->popup(advglwbtnbrelatorios->mapToGlobal(QPoint(0, advglwbtnbrelatorios->height())));
}

void TfcadProdutos::ListagemdoEstoque1Click() {
    ExecutaComGuarda([this] {
        // Reports need the report data module; without it, the thrown exception ends the action
        // before any report is built.
        if (!dmrel) throw Exception("Os relatórios não estão disponíveis.");
        ListagemDoEstoque(*dmrel, dm_.qProdutos, MostraRelatorio);
    });
}

void TfcadProdutos::Inventario1Click() { Mensagem(3, "O Inventário ainda não está disponível nesta tela."); }
