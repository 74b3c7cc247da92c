/*
 * Takes payment of one tab and records it as an order. FormShow reads the tab until its totals
 * agree, shows it, and loads the payment forms as tiles. Each tile opens the amount dialog, or the
 * points dialog for form code 0. Its result becomes a row of the in-memory `tabpagamentos`, whose
 * AfterPost recomputes the amount received, change and amount left. Confirmar runs
 * FechamentoPedido: after a lost answer it first asks whether the order is already stored;
 * otherwise GravaFechamento writes the lines, order, payments and any print-server receipt in one
 * commit. Receipt, NFC-e and loyalty follow, each reporting its own failure. `fechamento_` holds
 * the doubtful state that Confirmar and `reject` both consult.
 */
#include "pos/receb/uRecebimento.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QTableWidget>
#include <QToolButton>
#include <QVBoxLayout>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/BotaoOcupado.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/ProcessMessages.h"
#include "pos/comum/uGradeBotoes.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "pos/receb/uDMRest.h"
#include "pos/receb/uPagPontos.h"
#include "pos/receb/uPagamento.h"
#include "pos/receb/uPesqCartoes.h"
#include "pos/relatorios/udmrel.h"
#include "pos/relatorios/urCupom.h"

namespace {

// How many times LeComanda reads the tab before it gives up on totals that keep disagreeing.
constexpr int Tentativas = 3;

// Positional insert with no column list: the parameter order must match the column order of
// `pedido`. SqlPagamento follows the same rule.
constexpr const char* SqlInserePedido =
    "insert into pedido values(:codigo,:data,:hora,:cliente,:total,:descperc,:desconto,:apagar,:pago,:troco,"
    ":caixa, :servico, :couvert, :pessoas)";
// The terminal that closed the order: its "Último Comprovante" is this order.
constexpr const char* SqlPedidoTerminal = "insert into pedido_terminal (pedido, terminal) values (:pedido, :terminal)";
constexpr const char* SqlPontos =
    "insert into pontos_pendentes(cartao, empresa, valor, tipo)values(:cartao, :empresa, :valor, :tipo)";
constexpr const char* SqlPagamento = "insert into pagcaixa values(:forma,:valor,:caixa,:pedido, :usuario)";
// The order is matched by number, tab, amounts and terminal, so an order with the same number from
// another close-out is not taken for this one.
constexpr const char* SqlPedidoGravado =
    "select p.caixa from pedido p join pedido_terminal t on t.pedido = p.codigo where p.codigo = :codigo and "
    "p.cliente = :cliente and p.apagar = :apagar and p.pago = :pago and t.terminal = :terminal";
constexpr const char* SqlRecibo =
    "insert into prefechamento (codigo, mesa, cliente, garcon, tipo, pedido)values(:codigo, :mesa, :cliente, "
    ":garcon, :tipo, :pedido)";

std::string Valor(Currency v) { return FormatBR::Numero(v, 2); }

// Adds a read-only, right-aligned field that starts at "0,00", with its label in column 0 and the
// field in column 1 of the given row.
QLineEdit* CampoValor(QGridLayout& grade, int linha, const char* rotulo, const char* nome) {
    auto* campo = new QLineEdit("0,00");
    campo->setObjectName(nome);
    campo->setReadOnly(true);
    campo->setAlignment(Qt::AlignRight);
    grade.addWidget(new QLabel(rotulo), linha, 0);
    grade.addWidget(campo, linha, 1);
    return campo;
}

// The sum of a money field over the rows of a record set.
Currency Soma(const TDbRecordSet& q, const char* campo, const std::function<bool(const TDbValue*)>& conta = {}) {
    // The field index is looked up once, then the rows are read by index through RowAt, with no
    // First/Next. An empty `conta` counts every row. For example, rows 10,00 (tipo 1) and 5,00
    // (tipo 0), with a test of tipo == 1, sum to 10,00.
    const int i = q.FieldDefs().IndexOf(campo);
    Currency soma;
    for (int r = 0; r < q.RecordCount(); ++r) {
        const TDbValue* linha = q.RowAt(r);
        if (!conta || conta(linha)) soma += linha[i].AsCurrency();
    }
    return soma;
}

} // namespace

TfRecebimento::TfRecebimento(int cliente, TRecebimentoPrincipal principal, QWidget* parent)
    : QDialog(parent),
      vCliente(cliente),
      comanda(DM->Banco, DM->transacao),
      qConsPedido(DM->Banco, &DM->transacao),
      qTab(DM->Banco, &DM->transacao),
      ExibeModal([](QDialog& d) { d.exec(); }),
      ImprimeRecibo([](int pedido) {
          // With no report module the receipt throws. Its caller runs it inside a guard, so the
          // failure is shown and the form still closes.
          if (!dmrel) throw Exception("Módulo de relatórios não criado");
          TfrCupom cupom(*dmrel);
          dmrel->qpedido.ParamByName("codigo").SetInteger(pedido);
          cupom.Recibo.Imprimir(DM->rota.vimpcaixaNome);
      }),
      EmitirNFCeDoPedido([this](int pedido, Currency desconto) {
          // Passes ExibeModal on, so dialogs of the NFC-e emission are shown the same way as this
          // form's.
          return ::EmitirNFCeDoPedido(pedido, desconto, ExibeModal);
      }),
      principal_(std::move(principal)) {
    // The `:cliente` parameter of both queries is bound in LeComanda before each read.
    qConsPedido.SetSQL("select * from conspedido(:cliente)");
    qTab.SetSQL("select * from pedidos_abertos where cliente = :cliente");
    // The payments' field definitions come before the screen. Their AfterPost uses widgets that
    // MontaTela creates, but the table only takes rows after FormShow opens it.
    DefinePagamentos();
    MontaTela();
}

TfRecebimento::~TfRecebimento() = default;

void TfRecebimento::MontaTela() {
    setWindowTitle("Recebimento");
    // Without the close-button hint the title bar has no close button, so the form closes through
    // Confirmar, Cancelar or `reject`.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint);
    auto* titulo = new QLabel("Escolha a Forma de Pagamento");
    titulo->setStyleSheet("font-size: 14pt; font-weight: bold;");
    gridFPagto = new TGradeBotoes;
    gridFPagto->Configura(3, 3);

    gridPagamentos = new QTableWidget(0, 2);
    gridPagamentos->setObjectName("gridPagamentos");
    gridPagamentos->setHorizontalHeaderLabels({"Pagamento", "Valor"});
    gridPagamentos->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    gridPagamentos->setEditTriggers(QAbstractItemView::NoEditTriggers);
    gridPagamentos->verticalHeader()->hide();

    lblCliente = new QLabel;
    lblNome = new QLabel;
    lblPessoas = new QLabel;
    lblFoto = new QLabel;
    lblFoto->setFixedSize(96, 96);
    lblFoto->setScaledContents(true);

    auto* valores = new QGridLayout;
    edtConsumo = CampoValor(*valores, 0, "Consumo", "edtConsumo");
    edtServico = CampoValor(*valores, 1, "Serviço", "edtServico");
    edtCouvert = CampoValor(*valores, 2, "Couvert", "edtCouvert");
    edtTotal = CampoValor(*valores, 3, "Valor Total", "edtTotal");
    edtRecebido = CampoValor(*valores, 4, "Valor Recebido", "edtRecebido");
    edtTroco = CampoValor(*valores, 5, "TROCO", "edtTroco");
    edtAPagar = CampoValor(*valores, 6, "A PAGAR", "edtAPagar");

    ckRecibo = new QCheckBox("Imprimir Recibo");
    ckNFCe = new QCheckBox("NFCe");
    connect(ckRecibo, &QCheckBox::clicked, this, [this] { ckReciboClick(); });
    connect(ckNFCe, &QCheckBox::clicked, this, [this] { ckReciboClick(); });

    pnlfidelidade = new QWidget;
    edtfidelidade = new QLineEdit;
    edtfidelidade->setObjectName("edtfidelidade");
    edtfidelidade->setMaxLength(15);
    // Accepts digits only, at most 15. RegistraFidelidade acts only on exactly 15 digits.
    edtfidelidade->setValidator(new QRegularExpressionValidator(QRegularExpression("[0-9]*"), edtfidelidade));
    auto* btnPesqCartao = new QToolButton;
    btnPesqCartao->setText("...");
    connect(btnPesqCartao, &QToolButton::clicked, this, [this] { btnPesqCartaoClick(); });
    auto* fid = new QHBoxLayout(pnlfidelidade);
    fid->addWidget(new QLabel("Fidelidade"));
    fid->addWidget(edtfidelidade, 1);
    fid->addWidget(btnPesqCartao);

    btnConfirmar = new QPushButton("Confirmar (F12)");
    // Stays disabled until AtualizaValores finds the amount received at or above the tab's total.
    btnConfirmar->setEnabled(false);
    btnConfirmar->setAutoDefault(false);
    connect(btnConfirmar, &QPushButton::clicked, this, [this] { btnConfirmarClick(); });
    btnCancelar = new QPushButton("Cancelar");
    btnCancelar->setAutoDefault(false);
    connect(btnCancelar, &QPushButton::clicked, this, [this] { btnCancelarClick(); });

    pnlprocesso = new QWidget;
    lblProcesso = new QLabel("Processando...");
    lblProcesso->setObjectName("lblProcesso");
    lblProcesso->setStyleSheet("font-size: 14pt; font-weight: bold;");
    (new QVBoxLayout(pnlprocesso))->addWidget(lblProcesso);
    // Shown only while FechamentoPedido runs, to report each step.
    pnlprocesso->hide();

    auto* comanda = new QVBoxLayout;
    comanda->addWidget(lblFoto);
    comanda->addWidget(lblCliente);
    comanda->addWidget(lblNome);
    comanda->addWidget(lblPessoas);
    comanda->addLayout(valores);
    comanda->addWidget(ckRecibo);
    comanda->addWidget(ckNFCe);
    comanda->addWidget(pnlfidelidade);

    auto* esquerda = new QVBoxLayout;
    esquerda->addWidget(titulo);
    esquerda->addWidget(gridFPagto, 2);
    esquerda->addWidget(gridPagamentos, 1);
    auto* corpo = new QHBoxLayout;
    corpo->addLayout(esquerda, 2);
    corpo->addLayout(comanda, 1);
    auto* botoes = new QHBoxLayout;
    botoes->addStretch();
    botoes->addWidget(btnConfirmar);
    botoes->addWidget(btnCancelar);
    auto* tudo = new QVBoxLayout(this);
    tudo->addLayout(corpo);
    tudo->addWidget(pnlprocesso);
    tudo->addLayout(botoes);
    resize(1000, 680);
}

void TfRecebimento::DefinePagamentos() {
    // One row per payment form. Code 0 is the loyalty points row, tipo 1 rows are summed as
    // discounts, and `desconto` holds the form's discount limit in money.
    tabpagamentos.AddFieldDef("codigo", TFieldType::Integer);
    tabpagamentos.AddFieldDef("descricao", TFieldType::String, 40);
    tabpagamentos.AddFieldDef("tipo", TFieldType::Integer);
    tabpagamentos.AddFieldDef("valor", TFieldType::Numeric, 0, 4);
    tabpagamentos.AddFieldDef("perdesc", TFieldType::Double);
    tabpagamentos.AddFieldDef("desconto", TFieldType::Numeric, 0, 4);
    tabpagamentos.AddFieldDef("cartao", TFieldType::String, 15);
    // Every Post, whether a new row or a grown one, recomputes the totals and the payments grid.
    tabpagamentos.AfterPost = [this](TDbRecordSet&) { AtualizaValores(); };
}

// ---- showing ---------------------------------------------------------------------

bool TfRecebimento::FormShow() {
    // `lida` becomes true only when every step ran without throwing. If it stays false,
    // ExibeRecebimento never shows the form.
    bool lida = false;
    ExecutaComGuarda([this, &lida] {
        vEnviarNFCE = false;
        ckRecibo->setChecked(principal_.vrecibo && principal_.vrecibo() == "S");
        pnlfidelidade->setVisible(DM->rota.vFidelidade == "S");
        vrecebido = Currency();
        vTroco = Currency();
        LeComanda();
        // Nothing is paid yet, so the amount left starts at the tab's total. AtualizaValores then
        // recomputes it.
        vResto = vTotalBruto;
        MostraComanda();
        CarregaFormas();
        tabpagamentos.Close();
        tabpagamentos.Open();
        AtualizaValores();
        gridFPagto->setFocus();
        lida = true;
    });
    return lida;
}

// The lines, then the totals: when the totals do not add up to the lines
// read, the tab changed in between (the waiters' app) and is read again.
void TfRecebimento::LeComanda() {
    // Each try reads the lines, the order summary and the tab. For example, lines summing 50,00,
    // VALORITENS 50,00, COMISSAO 5,00, VLCOUVERT 0 and TOTAL 55,00 pass. TOTAL 60,00 fails the
    // check and the tab is read again.
    for (int i = 0; i < Tentativas; ++i) {
        TDbQuery& itens = comanda.Linhas(vCliente);
        for (TDbQuery* q : {&qConsPedido, &qTab}) {
            q->Close();
            q->ParamByName("cliente").SetInteger(vCliente);
            q->Open();
        }
        // An empty result throws at once, with no retry: a tab with nothing open cannot be
        // received.
        if (itens.IsEmpty() || qConsPedido.IsEmpty() || qTab.IsEmpty())
            throw Exception("Comanda " + std::to_string(vCliente) + " sem itens em aberto!");
        const Currency total = qTab.FieldByName("TOTAL").AsCurrency();
        const Currency partes = qConsPedido.FieldByName("VALORITENS").AsCurrency() +
                                qConsPedido.FieldByName("COMISSAO").AsCurrency() +
                                qConsPedido.FieldByName("VLCOUVERT").AsCurrency();
        if (Soma(itens, "PTOTAL") == qConsPedido.FieldByName("VALORITENS").AsCurrency() && partes == total) {
            // The rounded total is the target that payments, change and the stored order all use.
            vTotalBruto = total.Round(2);
            return;
        }
    }
    // Reached only after every try found disagreeing totals.
    throw Exception("A comanda " + std::to_string(vCliente) + " está sendo alterada. Tente novamente.");
}

void TfRecebimento::MostraComanda() {
    lblCliente->setText(QString::number(vCliente));
    lblNome->setText(QString::fromStdString(qTab.FieldByName("NOME").AsString()));
    lblPessoas->setText(QString::fromStdString("Pessoas: " + qTab.FieldByName("QPESSOAS").AsString()));
    // A null FOTO gives an empty string, which leaves the pixmap null and clears any earlier
    // photo.
    const std::string& foto = qTab.FieldByName("FOTO").IsNull() ? std::string() : qTab.FieldByName("FOTO").AsBlob();
    QPixmap figura;
    if (!foto.empty()) figura.loadFromData(reinterpret_cast<const uchar*>(foto.data()), static_cast<uint>(foto.size()));
    lblFoto->setPixmap(figura);
    edtConsumo->setText(QString::fromStdString(Valor(qTab.FieldByName("CONSUMO").AsCurrency())));
    edtServico->setText(QString::fromStdString(Valor(qTab.FieldByName("SERVICO").AsCurrency())));
    edtCouvert->setText(QString::fromStdString(Valor(qTab.FieldByName("VLCOUVERT").AsCurrency())));
    edtTotal->setText(QString::fromStdString(Valor(qTab.FieldByName("TOTAL").AsCurrency())));
}

void TfRecebimento::CarregaFormas() {
    TDbDataSet& f = DM->qFormasPagto;
    f.Close();
    f.Open();
    gridFPagto->Limpa();
    int indice = 0;
    // `indice` counts records from 0, and gridFPagtoClick goes back to the record with
    // SetRecNo(indice + 1). Tile order therefore has to match the query's order until it is
    // reloaded.
    for (f.First(); !f.Eof(); f.Next(), ++indice) {
        const std::string foto = f.FieldByName("FOTO").IsNull() ? std::string() : f.FieldByName("FOTO").AsBlob();
        const std::string descricao = f.FieldByName("DESCRICAO").AsString();
        gridFPagto->Adiciona(descricao, descricao, foto, [this, indice] { gridFPagtoClick(indice); });
    }
    f.First();
}

// ---- payments --------------------------------------------------------------------

TFormaPagto TfRecebimento::FormaAtual() const {
    // Reads the current record of `qFormasPagto`, so the caller positions it first.
    TDbDataSet& f = DM->qFormasPagto;
    TFormaPagto forma;
    forma.codigo = f.FieldByName("CODIGO").AsInteger();
    forma.descricao = f.FieldByName("DESCRICAO").AsString();
    forma.tipo = f.FieldByName("TIPO").AsInteger();
    forma.desconto = f.FieldByName("DESCONTO").AsDouble();
    forma.senha = f.FieldByName("SENHA").AsString();
    forma.nfce = f.FieldByName("NFCE").AsString();
    return forma;
}

// On success the found row becomes current; Paga reads that row's value and limit right after.
bool TfRecebimento::LocalizaPagamento(int codigo) { return tabpagamentos.Locate("codigo", TDbValue(codigo)); }

// The percentage is taken from the whole tab. For example, a total of 200,00 with desconto 10
// gives 20,00.
Currency TfRecebimento::LimiteDesconto(const TFormaPagto& forma) const { return vTotalBruto * (forma.desconto / 100); }

void TfRecebimento::IncluiPagamento(const TFormaPagto& forma, Currency valor, bool comLimites,
                                    const std::string& cartao) {
    tabpagamentos.Append();
    tabpagamentos.FieldByName("codigo").SetInteger(forma.codigo);
    tabpagamentos.FieldByName("descricao").SetString(forma.descricao);
    tabpagamentos.FieldByName("tipo").SetInteger(forma.tipo);
    tabpagamentos.FieldByName("valor").SetCurrency(valor);
    // A row taken without limits, such as change in cash, leaves `perdesc` and `desconto` unset.
    if (comLimites) {
        tabpagamentos.FieldByName("perdesc").SetDouble(forma.desconto);
        tabpagamentos.FieldByName("desconto").SetCurrency(LimiteDesconto(forma));
    }
    tabpagamentos.FieldByName("cartao").SetString(cartao);
    tabpagamentos.Post();
}

void TfRecebimento::SomaPagamento(Currency valor) {
    // Edits the current row, so the caller must have located the form's row first. Post then runs
    // AfterPost.
    tabpagamentos.Edit();
    TDbField& campo = tabpagamentos.FieldByName("valor");
    campo.SetCurrency(campo.AsCurrency() + valor);
    tabpagamentos.Post();
}

void TfRecebimento::AtualizaValores() {
    // For example, with a total of 55,00, a received amount of 60,00 gives 0 left, 5,00 change and
    // Confirmar enabled. A received amount of 40,00 gives 15,00 left and no change.
    vrecebido = Soma(tabpagamentos, "valor").Round(2);
    if (vrecebido >= vTotalBruto) {
        vResto = Currency();
        btnConfirmar->setEnabled(true);
        vTroco = vrecebido - vTotalBruto;
    } else {
        vTroco = Currency();
        vResto = vTotalBruto - vrecebido;
        gridFPagto->setFocus();
    }
    edtRecebido->setText(QString::fromStdString(Valor(vrecebido)));
    edtTroco->setText(QString::fromStdString(Valor(vTroco)));
    edtAPagar->setText(QString::fromStdString(Valor(vResto)));
    MostraPagamentos();
}

void TfRecebimento::MostraPagamentos() {
    // A closed table shows no rows; FormClose closes it.
    const int n = tabpagamentos.Active() ? tabpagamentos.RecordCount() : 0;
    const auto& defs = tabpagamentos.FieldDefs();
    const int descricao = defs.IndexOf("descricao"), valor = defs.IndexOf("valor");
    gridPagamentos->setRowCount(n);
    for (int r = 0; r < n; ++r) {
        const TDbValue* linha = tabpagamentos.RowAt(r);
        gridPagamentos->setItem(r, 0, new QTableWidgetItem(QString::fromStdString(linha[descricao].AsString())));
        auto* v = new QTableWidgetItem(QString::fromStdString(Valor(linha[valor].AsCurrency())));
        v->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
        gridPagamentos->setItem(r, 1, v);
    }
}

void TfRecebimento::gridFPagtoClick(int indice) {
    ExecutaComGuarda([this, indice] {
        // Tile index 0 is record 1.
        DM->qFormasPagto.SetRecNo(indice + 1);
        const TFormaPagto forma = FormaAtual();
        // Code 0 is the loyalty points form. Any other form opens the amount dialog, but only
        // while something is still left to pay.
        if (forma.codigo != 0) {
            if (vrecebido >= vTotalBruto) {
                Dialogs().ShowMessage("Confirme o Pagamento!");
                return;
            }
            Paga(forma);
            return;
        }
        if (DM->rota.vFidelidade != "S") {
            Dialogs().ShowMessage("Fidelidade não ativada!");
            return;
        }
        // Only one points row is allowed per close-out.
        if (LocalizaPagamento(0)) {
            Dialogs().ShowMessage("Já existe pontuação informada!");
            return;
        }
        if (!ModuloFidelidade().TemInternet()) {
            Dialogs().ShowMessage("Sem conexão com a internet!");
            return;
        }
        TfPagPontos pontos(vTotalBruto, ExibeModal, this);
        ExibeModal(pontos);
        // The card goes into `cartao`, and GravaPagamentos writes it to `pontos_pendentes`.
        if (const auto& resgate = pontos.Resultado()) IncluiPagamento(forma, resgate->Valor, true, resgate->Cartao);
    });
}

// The amount dialog of the form; what it takes goes into the form's row.
void TfRecebimento::Paga(const TFormaPagto& forma) {
    // When the form already has a row, the dialog sees that row's value and its stored limit
    // instead of a limit recomputed from the total.
    TSituacaoPagamento situacao{vResto, vTotalBruto, std::nullopt, LimiteDesconto(forma)};
    if (LocalizaPagamento(forma.codigo)) {
        situacao.JaLancado = tabpagamentos.FieldByName("valor").AsCurrency();
        situacao.LimiteDesconto = tabpagamentos.FieldByName("desconto").AsCurrency();
    }
    TfPagamento pagamento(forma, situacao, ExibeModal, this);
    ExibeModal(pagamento);
    const auto& lancado = pagamento.Resultado();
    if (!lancado) return;
    // Only a payment that stays asks for the NFC-e: one refused or
    // cancelled in the amount dialog leaves no row.
    if (pagamento.vEnviarNFCE) vEnviarNFCE = true;
    // An existing row grows by the amount taken; otherwise a new row is made, with limits unless
    // the result says otherwise.
    if (LocalizaPagamento(forma.codigo))
        SomaPagamento(lancado->Valor);
    else
        IncluiPagamento(forma, lancado->Valor, lancado->ComLimites);
}

void TfRecebimento::ckReciboClick() {
    // The callback is optional; without it the choice is not stored anywhere.
    if (principal_.DefineRecibo) principal_.DefineRecibo(ckRecibo->isChecked() ? "S" : "N");
}

void TfRecebimento::btnPesqCartaoClick() {
    ExecutaComGuarda([this] {
        if (!ModuloFidelidade().ServidorFidelidadeAtivo()) {
            Dialogs().ShowMessage("Sem Internet ou Servidor Fidelidade Fora do Ar!");
            return;
        }
        TfPesqCartoes pesquisa(
            0,
            [this](TDbRecordSet& cartao) {
                // Mode 0: only the chosen card's code is copied into the loyalty field.
                edtfidelidade->setText(QString::fromStdString(cartao.FieldByName("CODIGO").AsString()));
            },
            this);
        ExibeModal(pesquisa);
    });
}

// ---- the close-out ---------------------------------------------------------------

void TfRecebimento::btnConfirmarClick() {
    if (!btnConfirmar->isEnabled()) return;  // a second click while it runs
    ExecutaComGuarda([this] {
        const BotaoOcupado ocupado(btnConfirmar);
        // The order number is the close-out's identity: drawn before its first
        // attempt and kept for the next ones while the form is open.
        if (vPedido == 0) {
            const int pedido = NumeroDoPedido();
            // The commit makes what NumeroDoPedido did lasting before any write of the close-out.
            // `vPedido` is set only after it succeeds, so a failed commit leaves 0 and the next
            // click draws again.
            DM->transacao.CommitRetaining();
            vPedido = pedido;
        }
        // Cleared for each attempt; Recibo sets it when the receipt is to be printed on this
        // terminal.
        vImpressao = false;
        try {
            FechamentoPedido();
        } catch (const std::exception& e) {
            pnlprocesso->hide();
            // The commit may have reached the server before the connection
            // broke: the form stays open with its payments, and Confirmar (or
            // Cancelar), once the server is back, finds the order if it was stored.
            if (const std::optional<std::string> perda = fechamento_.Falhou(DM->transacao, e)) {
                Mensagem(1, "Erro ao Finalizar Recebimento\r" + *perda + DepoisDaPerda(e));
                return;
            }
            // True keeps the form open. False falls through to `accept()`: the register is closed,
            // or the tab was already paid elsewhere.
            if (AvisaFalha(e)) return;
        }
        // A printing failure is shown and the form still closes: the order is stored.
        if (vImpressao) ExecutaComGuarda([this] { ImprimeRecibo(vPedido); });
        // `accept()` goes through `done`, which closes the payment forms and the payments table.
        accept();
    });
}

void TfRecebimento::FechamentoPedido() {
    // The destructor unlocks input on any exit, including an exception. Destrava does nothing when
    // NFCe has already unlocked.
    struct TDestrava {
        TfRecebimento* f;
        ~TDestrava() { f->Destrava(); }
    } destrava{this};
    Trava();
    vDescontos = Currency();
    pnlprocesso->show();
    Passo("Processando: Somando descontos...");
    // Discounts are the sum of the `valor` of tipo 1 rows.
    vDescontos = Soma(tabpagamentos, "valor", [i = tabpagamentos.FieldDefs().IndexOf("tipo")](const TDbValue* l) {
        return l[i].AsInteger() == 1;
    });
    // Only after a lost answer can the order be stored already.
    const bool tentado = tentado_;
    tentado_ = true;
    // Pergunta runs the check through `fechamento_`. A register number back means the order was
    // stored by an earlier attempt, so nothing is written again.
    if (const auto caixa = fechamento_.Pergunta<std::optional<int>>([this] { return CaixaDoPedidoGravado(); })) {
        vCaixa = *caixa;
        Dialogs().ShowMessage(Descricao() + " já estava gravado (pedido " + std::to_string(vPedido) +
                              "): a conexão caiu depois de o servidor gravá-lo. Nada foi gravado em dobro.");
    } else {
        // Not stored: a number someone else has stored meanwhile is not this close-out's.
        if (tentado && PedidoExiste(vPedido)) vPedido = NumeroDoPedido();
        GravaFechamento();
    }
    // From here the close-out is no longer in doubt, so `reject` closes without asking the server.
    fechamento_.Resolvida();
    // The order is stored: each step after it tells its own failure and the
    // close-out goes on, so none of them runs twice.
    ExecutaComGuarda([this] { Recibo(); });
    // Not wrapped here: NFCe runs its emission inside its own guard.
    NFCe();
    Passo("Processando: Gravando Fidelidade...");
    ExecutaComGuarda([this] { RegistraFidelidade(); });
    Passo("Processando: Finalizando...");
    // Keeps handling events for EsperaFinal before the panel is hidden.
    Espera();
    pnlprocesso->hide();
}

// What this close-out writes: the order of its number, for its tab and
// amounts, closed by this terminal.
std::optional<int> TfRecebimento::CaixaDoPedidoGravado() {
    // Runs in the close-out's own transaction, so it sees what that transaction sees.
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlPedidoGravado);
    q.ParamByName("codigo").SetInteger(vPedido);
    q.ParamByName("cliente").SetInteger(vCliente);
    q.ParamByName("apagar").SetCurrency(vTotalBruto);
    q.ParamByName("pago").SetCurrency(vrecebido);
    q.ParamByName("terminal").SetInteger(DM->rota.vTerminal);
    q.Open();
    // No row means not stored. Otherwise the answer is the register the order was written to.
    if (q.IsEmpty()) return std::nullopt;
    return q.FieldByName("caixa").AsInteger();
}

bool TfRecebimento::PedidoExiste(int pedido) {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL("select 1 from pedido where codigo = :codigo");
    q.ParamByName("codigo").SetInteger(pedido);
    q.Open();
    return !q.IsEmpty();
}

// A number of the generator that no stored order has: one behind the stored
// orders (a database restored or brought from an older version) is raised
// past them.
int TfRecebimento::NumeroDoPedido() {
    // For example, if the generator gives 500 and an order 500 is already stored, CodigoGerado
    // supplies the number instead.
    const int pedido = static_cast<int>(ValorGenerator(DM->Banco, "COD_PEDIDO"));
    if (!PedidoExiste(pedido)) return pedido;
    return CodigoGerado(DM->Banco, "pedido", "COD_PEDIDO");
}

// "O recebimento de R$ 19,80 da comanda 1": what the cashier is told of
// this close-out.
std::string TfRecebimento::Descricao() const {
    return "O recebimento de " + FormatBR::Moeda(vTotalBruto) + " da comanda " + std::to_string(vCliente);
}

// What became of the close-out after its connection was lost (`e`): unknown
// until the server answers, or nothing stored when the connection broke
// before the commit; a commit the server answered "not stored" says so
// itself, as described to the transaction.
std::string TfRecebimento::DepoisDaPerda(const std::exception& e) const {
    // A "not stored" reply already says so in the text from Falhou, so nothing is added.
    if (dynamic_cast<const EDbNotStored*>(&e)) return {};
    if (fechamento_.EmDuvida())
        return "\r" + Descricao() + " pode ter sido gravado. Os pagamentos continuam na tela: Confirmar, assim que o "
               "servidor responder, confere antes e não grava duas vezes.";
    return "\r" + Descricao() + " não foi gravado. Os pagamentos continuam na tela; confirme de novo.";
}

// A close-out refused: the register closed, the tab paid on another
// terminal meanwhile (which one, and how much; and who deleted that sale
// since, where and when), or the failure itself, told with its reason while
// the form stays for another try. Whether the form stays.
bool TfRecebimento::AvisaFalha(const std::exception& e) {
    // A closed register closes the form (false); the tab stays open.
    if (RecusaCaixaFechado(e)) {
        Mensagem(1, "Não existe caixa aberto! Abra o caixa! O recebimento não foi gravado.");
        return false;
    }
    std::optional<TPedidoFechado> outro;
    std::string exclusao;
    // The lookup runs in a guard: if it fails, `outro` stays empty and the plain failure message
    // is shown with the form kept open.
    ExecutaComGuarda([&] {
        outro = comanda.FechadaEm(vCliente, vPedido);
        if (outro && outro->Excluida) exclusao = MotivoVendaAusente(DM->Banco, DM->transacao, outro->Pedido) + " ";
    });
    if (!outro) {
        Mensagem(1, "Erro ao Finalizar Recebimento\r" + Descricao() + " não foi gravado: " + TextoDaFalha(e) +
                        "\rOs pagamentos continuam na tela; confirme de novo.");
        return true;
    }
    // A terminal number of 0 or less is told as "another terminal".
    const std::string onde =
        outro->Terminal > 0 ? "no terminal " + std::to_string(outro->Terminal) : "em outro terminal";
    Mensagem(2, "A comanda " + std::to_string(vCliente) + " já foi paga " + onde + ": pedido " +
                    std::to_string(outro->Pedido) + ", " + FormatBR::Moeda(outro->Apagar) + ". " + exclusao +
                    (outro->Excluida ? "Este recebimento não foi gravado e nada foi cobrado."
                                     : "Este recebimento não foi gravado."));
    return false;
}

void TfRecebimento::GravaFechamento() {
    // The register is chosen inside the close-out's transaction, before any write.
    vCaixa = CaixaParaLancamento(DM->Banco, DM->transacao);
    // The tab's lines are taken first: one that another terminal's payment
    // still holds is refused by its lock (naming that terminal), not by the
    // line's identity met in the closed order's lines it has not committed.
    Passo("Processando: Atualizando ítens temporários...");
    MarcaItens();
    Passo("Processando: Inserindo ítens do pedido...");
    GravaItens();
    Passo("Processando: Inserindo pedido...");
    GravaPedido();
    Passo("Processando: Registrando formas de pagamento...");
    GravaPagamentos();
    Passo("Processando: Apagando pedidos temporários...");
    ApagaItens();
    // The receipt for the print server goes in the same commit: a terminal
    // that goes away after it leaves no paid order without its receipt, and
    // a retry that finds the order stored does not queue it again.
    reciboNaUnidade_ = ReciboNaFila();
    if (reciboNaUnidade_) {
        Passo("Processando: Imprimindo...");
        GravaRecibo();
    }
    // Describes this commit to the transaction, with the advice shown when it fails.
    TGravacaoDe::Registro(Descricao() + " (pedido " + std::to_string(vPedido) + ")", false,
                          "A comanda continua aberta; receba-a de novo.")
        .Descreve(DM->transacao);
    // All of the close-out's writes become lasting in this single commit.
    DM->transacao.CommitRetaining();
}

void TfRecebimento::GravaItens() { comanda.CopiaParaPedido(comanda.Linhas(), vPedido); }

// Only the lines read, and only while they still belong to the tab.
void TfRecebimento::MarcaItens() {
    TDbQuery& itens = comanda.Linhas();
    // A line that Marca refuses throws before the commit, so nothing of the close-out is stored.
    for (itens.First(); !itens.Eof(); itens.Next())
        if (!comanda.Marca(itens.FieldByName("CODIGO").Value(), vCliente))
            throw Exception("Item da comanda alterado durante o recebimento");
}

void TfRecebimento::GravaPedido() {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlInserePedido);
    const TDateTime agora = Now();
    q.ParamByName("codigo").SetInteger(vPedido);
    q.ParamByName("data").SetValue(TDbValue::DateValue(agora));
    q.ParamByName("hora").SetValue(TDbValue::TimeValue(agora));
    // `total` is the items' value (VALORITENS); `apagar` is the rounded tab total, which includes
    // service and couvert.
    q.ParamByName("cliente").SetValue(qConsPedido.FieldByName("CODIGO").Value());
    q.ParamByName("total").SetValue(qConsPedido.FieldByName("VALORITENS").Value());
    q.ParamByName("descperc").SetInteger(0);
    q.ParamByName("desconto").SetCurrency(vDescontos);
    q.ParamByName("apagar").SetCurrency(vTotalBruto);
    q.ParamByName("pago").SetCurrency(vrecebido);
    q.ParamByName("troco").SetCurrency(vTroco);
    q.ParamByName("caixa").SetInteger(vCaixa);
    q.ParamByName("servico").SetValue(qConsPedido.FieldByName("COMISSAO").Value());
    q.ParamByName("couvert").SetValue(qConsPedido.FieldByName("VLCOUVERT").Value());
    q.ParamByName("pessoas").SetValue(qConsPedido.FieldByName("PESSOAS").Value());
    q.ExecSQL();
    // This link row is what CaixaDoPedidoGravado joins on to recognise this terminal's order.
    TDbQuery terminal(DM->Banco, &DM->transacao);
    terminal.SetSQL(SqlPedidoTerminal);
    terminal.ParamByName("pedido").SetInteger(vPedido);
    terminal.ParamByName("terminal").SetInteger(DM->rota.vTerminal);
    terminal.ExecSQL();
}

void TfRecebimento::GravaPagamentos() {
    TDbQuery pontos(DM->Banco, &DM->transacao);
    pontos.SetSQL(SqlPontos);
    TDbQuery pagamento(DM->Banco, &DM->transacao);
    pagamento.SetSQL(SqlPagamento);
    for (tabpagamentos.First(); !tabpagamentos.Eof(); tabpagamentos.Next()) {
        const Currency valor = tabpagamentos.FieldByName("valor").AsCurrency();
        const int forma = tabpagamentos.FieldByName("codigo").AsInteger();
        // A points row (code 0) is also queued in `pontos_pendentes` with tipo "R", and it still
        // gets its `pagcaixa` row below.
        if (forma == 0) {
            pontos.ParamByName("cartao").SetString(tabpagamentos.FieldByName("cartao").AsString());
            pontos.ParamByName("empresa").SetInteger(DM->rota.vEmpresa);
            pontos.ParamByName("valor").SetCurrency(valor);
            pontos.ParamByName("tipo").SetString("R");
            pontos.ExecSQL();
        }
        pagamento.ParamByName("forma").SetInteger(forma);
        pagamento.ParamByName("valor").SetCurrency(valor);
        pagamento.ParamByName("caixa").SetInteger(vCaixa);
        pagamento.ParamByName("pedido").SetInteger(vPedido);
        // Without the user callback the payment is stored under user 0.
        pagamento.ParamByName("usuario").SetInteger(principal_.vusucod ? principal_.vusucod() : 0);
        pagamento.ExecSQL();
    }
}

void TfRecebimento::ApagaItens() {
    TDbQuery& itens = comanda.Linhas();
    // Each line is deleted before the commit; one that cannot be deleted throws and the whole
    // close-out stays unstored.
    for (itens.First(); !itens.Eof(); itens.Next())
        if (!comanda.Apaga(itens.FieldByName("CODIGO").Value()))
            throw Exception("Item da comanda alterado durante o recebimento");
}

// A print-server receipt, queued in the same commit as the order.
bool TfRecebimento::ReciboNaFila() const { return ckRecibo->isChecked() && DM->rota.vimpcaixa == "Servidor"; }

// After the order's commit: a receipt printed here is printed once the form
// has done the rest; one for the print server went with the order, unless
// the close-out found stored had none and the cashier asks for it now.
void TfRecebimento::Recibo() {
    // Three cases: a receipt printed on this terminal is left for btnConfirmarClick through
    // `vImpressao`; a print-server receipt already queued is done; an order found stored without
    // one gets its request here, in a commit of its own.
    if (!ckRecibo->isChecked()) return;
    if (DM->rota.vimpcaixa != "Servidor") {
        vImpressao = true;
        return;
    }
    if (reciboNaUnidade_) return;
    Passo("Processando: Imprimindo...");
    GravaRecibo();
    TGravacaoDe::Registro("O pedido de impressão do recibo do pedido " + std::to_string(vPedido), false,
                          "Peça o recibo de novo.")
        .Descreve(DM->transacao);
    DM->transacao.CommitRetaining();
    reciboNaUnidade_ = true;
}

void TfRecebimento::GravaRecibo() {
    TDbQuery q(DM->Banco, &DM->transacao);
    q.SetSQL(SqlRecibo);
    // Each print request takes a new code from CodigoGerado.
    q.ParamByName("codigo").SetInteger(CodigoGerado(DM->Banco, "prefechamento"));
    q.ParamByName("mesa").SetInteger(0);
    q.ParamByName("cliente").SetInteger(vCliente);
    q.ParamByName("garcon").SetInteger(0);
    q.ParamByName("tipo").SetInteger(2);
    q.ParamByName("pedido").SetInteger(vPedido);
    q.ExecSQL();
}

// The order is committed: the NFC-e reports its own failure through the
// guard and the close-out goes on.
void TfRecebimento::NFCe() {
    const bool pedida = ckNFCe->isChecked();
    // Emits when the business is not MEI ("N") and a payment form asked for the NFC-e, or when the
    // NFCe box is checked. Input is unlocked before the emission.
    if (!((DM->vMEI == "N" && vEnviarNFCE) || pedida)) return;
    Destrava();
    Passo("Processando: Emissão da NFCe...");
    ExecutaComGuarda([this] {
        if (EmitirNFCeDoPedido(vPedido, vDescontos)) Passo("Processando: NFCe processada com sucesso...");
    });
}

void TfRecebimento::RegistraFidelidade() {
    if (DM->rota.vFidelidade != "S") return;
    const std::string cartao = SoNumeros(edtfidelidade->text().toStdString());
    // Only a card of exactly 15 digits, after SoNumeros, is credited; any other value is skipped.
    if (cartao.size() != 15) return;
    ModuloFidelidade().RegistraConsumoFidelidade(cartao, DM->rota.vEmpresa, vTotalBruto);
}

void TfRecebimento::Trava() {
    // `travado_` keeps the lock and unlock from being sent twice in a row.
    if (travado_) return;
    TravaEntrada("T");
    travado_ = true;
}

void TfRecebimento::Destrava() {
    if (!travado_) return;
    TravaEntrada("D");
    travado_ = false;
}

void TfRecebimento::Passo(const std::string& texto) {
    lblProcesso->setText(QString::fromStdString(texto));
    // Handles pending events so the step's text is painted during long steps.
    ProcessMessages();
}

void TfRecebimento::Espera() { ProcessMessagesFor(EsperaFinal); }

// ---- closing ---------------------------------------------------------------------

void TfRecebimento::btnCancelarClick() { reject(); }

// After a lost answer the close-out may be stored: the server is asked
// first. Stored, it is finished as Confirmar finishes it (told, with its
// receipt, NFC-e and loyalty); not stored, the form closes and the tab stays
// open. While the server cannot say, the form stays.
void TfRecebimento::reject() {
    // With no close-out in doubt, Cancelar simply closes.
    if (!fechamento_.EmDuvida()) {
        QDialog::reject();
        return;
    }
    ExecutaComGuarda([this] {
        // Stored: btnConfirmarClick finds it through FechamentoPedido and finishes it. If the
        // question itself fails, the guard reports it and the form stays.
        if (fechamento_.Pergunta<std::optional<int>>([this] { return CaixaDoPedidoGravado(); })) {
            btnConfirmarClick();
            return;
        }
        fechamento_.Resolvida();
        QDialog::reject();
    });
}

void TfRecebimento::done(int resultado) {
    FormClose();
    QDialog::done(resultado);
}

void TfRecebimento::FormClose() {
    ExecutaComGuarda([] {
        DM->qFormasPagto.Close();
        // Guarded, so a refresh failure does not stop the form from closing.
        if (DM->qpedidos.Active()) DM->qpedidos.Refresh();
    });
    tabpagamentos.Close();
}

void TfRecebimento::keyPressEvent(QKeyEvent* event) {
    // F12 acts only while Confirmar is enabled.
    if (event->key() == Qt::Key_F12) {
        if (btnConfirmar->isEnabled()) btnConfirmarClick();
        return;
    }
    // Enter presses the focused payment tile, since no button is a default.
    if ((event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter) && gridFPagto->isAncestorOf(focusWidget())) {
        if (auto* tile = qobject_cast<QToolButton*>(focusWidget())) tile->click();
        return;
    }
    QDialog::keyPressEvent(event);
}

void ExibeRecebimento(int cliente, TRecebimentoPrincipal principal, QWidget* pai) {
    TfRecebimento recebimento(cliente, std::move(principal), pai);
    // Shown only when FormShow has read the tab; otherwise it returns without a dialog.
    if (recebimento.FormShow()) recebimento.exec();
}
