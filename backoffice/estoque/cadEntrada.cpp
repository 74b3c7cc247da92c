#include "backoffice/estoque/cadEntrada.h"

#include <QAction>
#include <QButtonGroup>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QStackedWidget>
#include <QTabWidget>
#include <QVBoxLayout>

#include "backoffice/estoque/cons_produtos_entrada.h"
#include "backoffice/pesquisas/uTextoPesquisa.h"
#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbStatement.h"
#include "platform/ui/CampoData.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

TDescricaoCadastro Descricao(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Entrada de Produtos";
    d.tabela = "entrada";
    d.dados = &dm.qentradas;
    d.pesquisa = {{"Có&digo", "e.codigo", TTipoPesquisa::Codigo},
                  {"&Data", "e.data", TTipoPesquisa::Texto},
                  {"&Nota Fiscal", "e.nota", TTipoPesquisa::Texto},
                  {"&Fornecedor", "f.nome", TTipoPesquisa::Texto}};
    d.abreEmConsulta = true;
    d.titulosNaGrade = {{"CODIGO", "Código"},         {"DATA", "Data"},
                        {"CODPROD", "Cód.Produto"},   {"PRODUTO", "Produto"},
                        {"NOTA", "Nota Fiscal"},      {"CODFORNECEDOR", "Cód.Fornecedor"},
                        {"FORNECEDOR", "Fornecedor"}};
    return d;
}

const QColor Salmao(254, 137, 107);

void Colore(QWidget* campo, bool ruim) {
    QPalette p = campo->palette();
    p.setColor(QPalette::Base, ruim ? Salmao : QColor(Qt::white));
    campo->setPalette(p);
}

QDoubleSpinBox* Numero(QWidget* pai, const char* nome, double minimo, double inicial) {
    auto* s = new QDoubleSpinBox(pai);
    s->setObjectName(nome);
    s->setDecimals(3);
    s->setRange(minimo, 999999999.0);
    s->setValue(inicial);
    s->setButtonSymbols(QAbstractSpinBox::NoButtons);
    s->setAlignment(Qt::AlignRight);
    return s;
}

QLineEdit* Texto(QWidget* pai, const char* nome, int tamanho = 0) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    if (tamanho) e->setMaxLength(tamanho);
    return e;
}

double Total(const QDoubleSpinBox* quant, const QDoubleSpinBox* custo) {
    return Arredonda(2, quant->value() * custo->value());
}

} // namespace

TfcadEntrada::TfcadEntrada(TDM& dm, QWidget* dono) : TfCadastroBase(dm, Descricao(dm), dono) {
    setObjectName("fcadEntrada");
    tbitens.AddFieldDef("Data", TFieldType::Date);
    tbitens.AddFieldDef("codprod", TFieldType::Integer);
    tbitens.AddFieldDef("Produto", TFieldType::String, 60);
    tbitens.AddFieldDef("quant", TFieldType::Double);
    tbitens.AddFieldDef("punit", TFieldType::Double);
    tbitens.AddFieldDef("ptotal", TFieldType::Double);
    tbitens.AddFieldDef("codfor", TFieldType::Integer);
    tbitens.AddFieldDef("fornecedor", TFieldType::String, 60);
    tbitens.AddFieldDef("nota", TFieldType::String, 50);
    tbitens.Open();

    auto* novos = new QVBoxLayout(pgCadastro);
    novos->addWidget(MontaNovos(), 1);
    pgAlteracao = MontaAlteracao();
    pgPaginas->setTabText(pgPaginas->indexOf(pgCadastro), "Cadastro");
    pgPaginas->addTab(pgAlteracao, "Ateração");

    lblDica = new QLabel(pgConsulta);
    lblDica->setObjectName("lblDica");
    auto* consulta = static_cast<QVBoxLayout*>(pgConsulta->layout());
    consulta->insertWidget(consulta->indexOf(edtValorPesquisa), lblDica);
    connect(rgOpcaoBotoes, &QButtonGroup::idClicked, this, [this] { MostraDica(); });

    EscolheProduto = [this](const std::string& texto) {
        Tfcons_produtos_entrada picker(dm_, texto, this);
        picker.exec();
        return picker.Escolhido();
    };
}

TfcadEntrada::~TfcadEntrada() = default;

QWidget* TfcadEntrada::MontaNovos() {
    auto* w = new QWidget(pgCadastro);
    auto* v = new QVBoxLayout(w);
    auto* cabeca = new QFormLayout;
    edtdata = CampoData("edtdata", w);
    edtdata->setDate(QDate::currentDate());
    cabeca->addRow("Data:", edtdata);
    cbxFornecedores = new QComboBox(w);
    cbxFornecedores->setObjectName("cbxFornecedores");
    cabeca->addRow("Fornecedor:", cbxFornecedores);
    edtnota = Texto(w, "edtnota", 50);
    cabeca->addRow("Nota Fiscal:", edtnota);
    v->addLayout(cabeca);

    auto* produto = new QGroupBox(" Produto ", w);
    auto* f = new QFormLayout(produto);
    std::tie(edtprod, lblProduto, edtquant, edtcusto, edtTotal) =
        MontaItem(produto, *f, "Código:", {"edtprod", "lblProduto", "edtquant", "edtcusto", "edtTotal"});
    btnincprod = new QPushButton("Processar ítem", produto);
    btnincprod->setObjectName("btnincprod");
    btnincprod->setAutoDefault(false);
    connect(btnincprod, &QPushButton::clicked, this, [this] { ExecutaComGuarda([this] { btnincprodClick(); }); });
    f->addRow("", btnincprod);
    v->addWidget(produto);

    grdItens = new TGradeDados(tbitens,
                               {{"Data", "Data", -1, 10},
                                {"codprod", "Cód.Produto", -1, 8},
                                {"Produto", "Produto", -1, 30},
                                {"quant", "Quantidade", 3, 10},
                                {"punit", "Custo Unitário", 2, 10},
                                {"ptotal", "Custo Total", 2, 10},
                                {"codfor", "Cód.Fornecedor", -1, 8},
                                {"fornecedor", "Fornecedor", -1, 24},
                                {"nota", "Nota Fiscal", -1, 12}},
                               w);
    grdItens->setObjectName("grdItens");
    grdItens->setAccessibleName("Ítens a gravar");
    grdItens->setEditTriggers(QAbstractItemView::NoEditTriggers);
    mnuItens = new QMenu(grdItens);
    mnuItens->addAction("Excluir Ítem", this, [this] { ExcluiItem(); });
    mnuItens->addAction("Ecluir Todos", this, [this] { ExcluiTodos(); });
    grdItens->setContextMenuPolicy(Qt::CustomContextMenu);
    connect(grdItens, &QWidget::customContextMenuRequested, this,
            [this](const QPoint& p) { mnuItens->popup(grdItens->viewport()->mapToGlobal(p)); });
    v->addWidget(grdItens, 1);

    ColoreSeVazio(edtnota);
    AtualizaTotal(edtquant, edtcusto, edtTotal, nullptr);
    return w;
}

QWidget* TfcadEntrada::MontaAlteracao() {
    auto* w = new QWidget(pgPaginas);
    w->setObjectName("pgAlteracao");
    auto* f = new QFormLayout(w);
    edtcodalt = Texto(w, "edtcodalt");
    edtcodalt->setVisible(false);
    dataalt = CampoData("dataalt", w);
    dataalt->setDate(QDate::currentDate());
    f->addRow("Data:", dataalt);
    edtNotaAlt = Texto(w, "edtNotaAlt", 50);
    f->addRow("Nota Fiscal:", edtNotaAlt);
    cbaFornecedores = new QComboBox(w);
    cbaFornecedores->setObjectName("cbaFornecedores");
    f->addRow("Fornecedor:", cbaFornecedores);
    std::tie(edtcodprodalt, lblProdutoAlt, edtquantAlt, edtcustoAlt, edtTotalAlt) =
        MontaItem(w, *f, "Produto:", {"edtcodprodalt", "lblProdutoAlt", "edtquantAlt", "edtcustoAlt", "edtTotalAlt"});
    ColoreSeVazio(edtNotaAlt);
    // Enter moves to the next field here too (the product code looks the product up).
    for (QWidget* c : w->findChildren<QWidget*>())
        if (qobject_cast<QLineEdit*>(c) || qobject_cast<QComboBox*>(c) || qobject_cast<QAbstractSpinBox*>(c))
            c->installEventFilter(this);
    return w;
}

TfcadEntrada::TCamposItem TfcadEntrada::MontaItem(QWidget* pai, QFormLayout& f, const char* rotulo,
                                                  const std::array<const char*, 5>& nomes) {
    auto* codigo = Texto(pai, nomes[0], 20);
    codigo->setMaximumWidth(160);
    auto* produto = new QLabel(pai);
    produto->setObjectName(nomes[1]);
    auto* linha = new QHBoxLayout;
    linha->addWidget(codigo);
    linha->addWidget(produto, 1);
    f.addRow(rotulo, linha);
    auto* quant = Numero(pai, nomes[2], 0.001, 1);
    f.addRow("Quantidade:", quant);
    auto* custo = Numero(pai, nomes[3], 0, 0);
    f.addRow("Custo Unitário:", custo);
    auto* total = Texto(pai, nomes[4]);
    total->setReadOnly(true);
    total->setAlignment(Qt::AlignRight);
    f.addRow("Total:", total);
    connect(quant, &QDoubleSpinBox::valueChanged, this, [=, this] { AtualizaTotal(quant, custo, total, quant); });
    connect(custo, &QDoubleSpinBox::valueChanged, this, [=, this] { AtualizaTotal(quant, custo, total, custo); });
    ColoreSeVazio(codigo);
    return {codigo, produto, quant, custo, total};
}

void TfcadEntrada::ColoreSeVazio(QLineEdit* campo) {
    connect(campo, &QLineEdit::textChanged, this, [campo] { Colore(campo, CampoVazio(campo->text().toStdString())); });
}

void TfcadEntrada::AtualizaTotal(QDoubleSpinBox* quant, QDoubleSpinBox* custo, QLineEdit* total, QObject* mudou) {
    total->setText(QString::fromStdString(FormatBR::Numero(quant->value() * custo->value(), 2)));
    if (auto* campo = qobject_cast<QDoubleSpinBox*>(mudou)) Colore(campo, campo->value() <= 0);
}

void TfcadEntrada::SoUmaAba(QWidget* pagina) {
    for (QWidget* p : {pgCadastro, pgConsulta, pgAlteracao}) pgPaginas->setTabVisible(pgPaginas->indexOf(p), p == pagina);
    pgPaginas->setCurrentWidget(pagina);
}

void TfcadEntrada::PreencheFornecedores(QComboBox* combo) {
    combo->clear();
    TDbQuery q(dm_.Banco);
    q.SetSQL("select nome from fornecedores order by nome");
    q.Open();
    for (; !q.Eof(); q.Next()) combo->addItem(QString::fromStdString(q.Fields(0).AsString()));
    combo->setCurrentIndex(combo->count() ? 0 : -1);
}

void TfcadEntrada::MostraDica() {
    static const char* const dicas[] = {"O Código deve ser informado em número inteiro: 100", nullptr,
                                        "Deve ser informado o número da Nota Fiscal",
                                        "Informe o Nome/Razão Social do Fornecedor"};
    const int opcao = Opcao();
    lblDica->setText(opcao == 1 || opcao < 0
                         ? QString::fromStdString("A data deve ser informada neste formato: " + FormatBR::Data(Date()))
                         : QString::fromUtf8(dicas[opcao]));
}

void TfcadEntrada::PrimeiraLista(TDbDataSet& q) {
    q.SetSQL(std::string(TDM::SqlEntradas) + " where e.codigo = (select max(codigo) from entrada)");
}

void TfcadEntrada::MontaPesquisa(TDbDataSet& q, int opcao, const std::string& texto) {
    const std::string base = std::string(TDM::SqlEntradas) + " where ";
    const std::string padrao = " like cast(:valor as varchar(1000))";
    switch (opcao) {
    case 0:
        q.SetSQL(base + "e.codigo = :valor");
        q.ParamByName("valor").SetInteger(CodigoPesquisado(texto));
        break;
    case 1: {
        TDateTime dia = Date();
        try {
            dia = FormatBR::ParaData(texto);
        } catch (const EConvertError&) {
        }
        q.SetSQL(base + "e.data = :valor");
        q.ParamByName("valor").SetDate(dia);
        break;
    }
    default:
        q.SetSQL(base + (opcao == 2 ? "upper(e.nota)" : "upper(f.nome)") + padrao);
        q.ParamByName("valor").SetString("%" + QString::fromStdString(texto).toUpper().toStdString() + "%");
        break;
    }
}

void TfcadEntrada::AoMostrar() {
    vacao = 0;
    edtdata->setDate(QDate::currentDate());
    PreencheFornecedores(cbxFornecedores);
    SetOpcao(1);
    MostraDica();
    tbitens.Close();
    tbitens.Open();
    grdItens->Mostra();
    SoUmaAba(pgConsulta);
}

bool TfcadEntrada::eventFilter(QObject* objeto, QEvent* evento) {
    if ((objeto == edtprod || objeto == edtcodprodalt) && evento->type() == QEvent::KeyPress) {
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla == Qt::Key_Return || tecla == Qt::Key_Enter) {
            ExecutaComGuarda([this] { ProcuraProduto(); });
            return true;
        }
    }
    return TfCadastroBase::eventFilter(objeto, evento);
}

void TfcadEntrada::FormShow() {
    TfCadastroBase::FormShow();
    if (!dbgrd1) return;
    dbgrd1->resizeColumnsToContents();
    if (!duploCliqueLigado_) {
        // A double click on the list edits the entry.
        connect(dbgrd1, &QAbstractItemView::doubleClicked, this, [this] { acoes(2); });
        duploCliqueLigado_ = true;
    }
}

void TfcadEntrada::acoes(int acao) {
    ExecutaComGuarda([this, acao] {
        switch (acao) {
        case 1: Entra(); break;
        case 2: Altera(); break;
        case 3:
            SoUmaAba(pgConsulta);
            MostraGravar(false);
            break;
        case 4: Grava(); break;
        case 5: Excluir(); break;
        case 6: Localizar(); break;
        default: break;
        }
    });
}

void TfcadEntrada::Entra() {
    SoUmaAba(pgCadastro);
    MostraGravar(true);
    vacao = 0;
    edtprod->setFocus();
}

void TfcadEntrada::Altera() {
    TDbDataSet& q = dm_.qentradas;
    if (!q.Active() || q.IsEmpty()) return;
    SoUmaAba(pgAlteracao);
    MostraGravar(true);
    PreencheFornecedores(cbaFornecedores);
    cbaFornecedores->setCurrentText(QString::fromStdString(q.FieldByName("FORNECEDOR").AsString()));
    edtcodalt->setText(QString::number(q.FieldByName("CODIGO").AsInteger()));
    dataalt->setDate(ParaQDate(q.FieldByName("DATA").AsDateTime()));
    edtNotaAlt->setText(QString::fromStdString(q.FieldByName("NOTA").AsString()));
    vcodprod = q.FieldByName("CODPROD").AsInteger();
    edtcodprodalt->setText(QString::number(vcodprod));
    lblProdutoAlt->setText(QString::fromStdString(q.FieldByName("PRODUTO").AsString()));
    edtquantAlt->setValue(q.FieldByName("QUANT").AsDouble());
    edtcustoAlt->setValue(q.FieldByName("PUNIT").AsDouble());
    AtualizaTotal(edtquantAlt, edtcustoAlt, edtTotalAlt, nullptr);
    dataalt->setFocus();
    vacao = 1;
}

void TfcadEntrada::ProcuraProduto() {
    QLineEdit* campo = vacao == 0 ? edtprod : edtcodprodalt;
    const std::string texto = campo->text().trimmed().toStdString();
    TDbQuery q(dm_.Banco);
    q.SetSQL("select codigo, nome, custo from produtos where (codigo = :codigo) or (barras = :barras)");
    const int codigo = CodigoPesquisado(texto);
    q.ParamByName("codigo").SetInteger(codigo == 999999 && texto != "999999" ? 999999999 : codigo);
    q.ParamByName("barras").SetString(texto);
    q.Open();
    if (q.Eof()) {
        if (!EscolheProduto) return;
        if (const auto escolhido = EscolheProduto(codigo == 999999 ? "" : std::to_string(codigo))) {
            campo->setText(QString::number(*escolhido));
            ProcuraProduto();
        }
        return;
    }
    vcodprod = q.FieldByName("CODIGO").AsInteger();
    vcusto = q.FieldByName("CUSTO").AsDouble();
    (vacao == 0 ? edtcusto : edtcustoAlt)->setValue(vcusto);
    (vacao == 0 ? lblProduto : lblProdutoAlt)->setText(QString::fromStdString(q.FieldByName("NOME").AsString()));
    QDoubleSpinBox* quantidade = vacao == 0 ? edtquant : edtquantAlt;
    quantidade->setFocus();
    quantidade->selectAll();
}

int TfcadEntrada::CodigoFornecedor(const QComboBox* combo) {
    const std::string codigo =
        BuscaCampo(dm_.Banco, "fornecedores", "nome", combo->currentText().toStdString(), "codigo", "S");
    if (codigo.empty()) throw Exception("Fornecedor não cadastrado: \"" + combo->currentText().toStdString() + "\"");
    return std::stoi(codigo);
}

void TfcadEntrada::btnincprodClick() {
    if (vcodprod == 0) throw Exception("Informe o produto.");
    if (Arredonda(2, edtcusto->value()) != Arredonda(2, vcusto) &&
        !Dialogs().Ask("O valor do custo difere do cadastro! Confirma ajustar cadastro?", "Confirmação"))
        return;
    const int fornecedor = CodigoFornecedor(cbxFornecedores);
    tbitens.Append();
    tbitens.FieldByName("Data").SetDateTime(ParaData(edtdata->date()));
    tbitens.FieldByName("nota").SetString(edtnota->text().toStdString());
    tbitens.FieldByName("quant").SetDouble(edtquant->value());
    tbitens.FieldByName("codprod").SetInteger(vcodprod);
    tbitens.FieldByName("Produto").SetString(lblProduto->text().toStdString());
    tbitens.FieldByName("punit").SetDouble(edtcusto->value());
    tbitens.FieldByName("ptotal").SetDouble(Total(edtquant, edtcusto));
    tbitens.FieldByName("codfor").SetInteger(fornecedor);
    tbitens.FieldByName("fornecedor").SetString(cbxFornecedores->currentText().toStdString());
    tbitens.Post();
    grdItens->Mostra();
    edtdata->setFocus();
}

void TfcadEntrada::ExcluiItem() {
    if (!tbitens.IsEmpty()) tbitens.Delete();
    grdItens->Mostra();
}

void TfcadEntrada::ExcluiTodos() {
    tbitens.Close();
    tbitens.Open();
    grdItens->Mostra();
}

void TfcadEntrada::Grava() {
    if (vacao == 0) GravaNovas();
    else GravaAlteracao();
}

void TfcadEntrada::VoltaAConsulta() {
    ExcluiTodos();
    SoUmaAba(pgConsulta);
    MostraGravar(false);
}

void TfcadEntrada::GravaNovas() {
    if (tbitens.IsEmpty()) {
        Dialogs().ShowTyped(MessageType::Error, "Não existe ítens a serem processados!");
        return;
    }
    try {
        // One prepared insert per line, all in the shared transaction: any
        // number of lines, committed together or not at all.
        TDbStatement insere(dm_.Banco);
        insere.Prepare(dm_.transacao,
                       "insert into entrada (data, produto, quant, punit, nota, fornecedor) values (?, ?, ?, ?, ?, ?)");
        // The stored rows are read in place: moving the table's cursor would
        // redraw the grid for every line.
        std::vector<int> campos;
        for (const char* campo : {"Data", "codprod", "quant", "punit", "nota", "codfor"})
            campos.push_back(tbitens.FieldDefs().IndexOf(campo));
        std::vector<TDbValue> valores(campos.size());
        for (int linha = 0; linha < tbitens.RecordCount(); ++linha) {
            const TDbValue* registro = tbitens.RowAt(linha);
            for (size_t i = 0; i < campos.size(); ++i) valores[i] = registro[campos[i]];
            insere.Execute(dm_.transacao, valores);
        }
        dm_.transacao.CommitRetaining();
    } catch (const Exception&) {
        dm_.transacao.RollbackRetaining();
        Dialogs().ShowTyped(MessageType::Error, "Erro no processo!");
        return;
    }
    VoltaAConsulta();
}

void TfcadEntrada::GravaAlteracao() {
    if (!Dialogs().Ask("Confirma a alteração da Entrada?", "Edição")) return;
    try {
        TDbQuery q(dm_.Banco, &dm_.transacao);
        q.SetSQL("update entrada set data = :data, produto = :produto, quant = :quant, punit = :punit, "
                 "ptotal = :ptotal, nota = :nota, fornecedor = :fornecedor where codigo = :codigo");
        q.ParamByName("data").SetDate(ParaData(dataalt->date()));
        q.ParamByName("produto").SetInteger(vcodprod);
        q.ParamByName("quant").SetDouble(edtquantAlt->value());
        q.ParamByName("punit").SetDouble(edtcustoAlt->value());
        q.ParamByName("ptotal").SetDouble(Total(edtquantAlt, edtcustoAlt));
        q.ParamByName("nota").SetString(edtNotaAlt->text().toStdString());
        q.ParamByName("fornecedor").SetInteger(CodigoFornecedor(cbaFornecedores));
        q.ParamByName("codigo").SetInteger(edtcodalt->text().toInt());
        q.ExecSQL();
        dm_.transacao.CommitRetaining();
    } catch (const Exception&) {
        dm_.transacao.RollbackRetaining();
        Dialogs().ShowTyped(MessageType::Error, "Erro ao atualizar!");
        return;
    }
    Dialogs().ShowTyped(MessageType::Information, "Atualização realizada com sucesso!");
    VoltaAConsulta();
    dm_.qentradas.Refresh();
    dbgrd1->Mostra();
    MostraTotal();
}
