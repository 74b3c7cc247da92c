#include "backoffice/nfce/uPesqNFCe.h"

#include <QDateEdit>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include <cmath>
#include <filesystem>
#include <optional>

#include "backoffice/config/uFuncoesFiscais.h"
#include "backoffice/config/uStatusResposta.h"
#include "backoffice/nfce/uListaNFCe.h"
#include "backoffice/nfce/uNumerosNaoAutorizados.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "platform/ArquivoAtomico.h"
#include "platform/ArquivoPrivado.h"
#include "platform/Exception.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uFalhas.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/nfce/uEmissaoNFCe.h"

namespace {

namespace fs = std::filesystem;

const char* const ObserveStatus = "Observe o Status da NFCe!";
// A row kept to be sent later has no document yet.
const char* const GuardadaSemDocumento =
    "Esta NFCe foi guardada para envio e ainda não tem documento: envie-a com \"Enviar NFCe\" antes de imprimir.";
constexpr int PrazoCancelamento = 30 * 60;  // seconds
// A print request only waits in the queue until the print server reads it.
const char* const NaFilaDeImpressao =
    "NFCe colocada na fila de impressão: o servidor de impressão a imprime quando estiver em execução.";

std::vector<TColunaGrade> ColunasDasNotas() {
    return {{"CODIGO", "Código", -1, 9, 9},
            {"TIPONOTA", "Tipo"},
            {"OPERACAO", "Operação"},
            {"EMISSAO", "Emissão", -1, 16},
            {"NUMEROSERIE", "Número e Série", -1, 13},
            {"LOTE", "Lote", -1, 9},
            {"MODELO", "Modelo DF"},
            {"AMBIENTE", "Ambiente", -1, 14},
            {"TIPOEMISSAO", "Tipo Emissão"},
            {"PAGAMENTO", "Pagamento"},
            {"NOME", "Nome do Cliente", -1, 30},
            {"CPF", "CPF", -1, 14},
            {"CHAVE", "Chave", -1, 44},
            {"PROTOCOLO", "Protocolo", -1, 15},
            {"RECIBO", "Recibo", -1, 15},
            {"TOTAL", "TOTAL", 2},
            {"SERVICO", "SERVICO", 2},
            {"COUVERT", "COUVERT", 2},
            {"APAGAR", "APAGAR", 2},
            {"DESCPERC", "DESCPERC", 2},
            {"DESCONTO", "DESCONTO", 2},
            {"PAGO", "PAGO", 2},
            {"TROCO", "TROCO", 2}};
}

QPushButton* BotaoDaPesquisa(const char* texto, QWidget* dono, std::function<void()> acao) {
    auto* b = new QPushButton(QString::fromUtf8(texto), dono);
    QObject::connect(b, &QPushButton::clicked, dono, [acao = std::move(acao)] { acao(); });
    return b;
}

QLabel* Legenda(const char* texto, const QColor& cor) {
    auto* l = new QLabel(QString::fromUtf8(texto));
    l->setAlignment(Qt::AlignCenter);
    l->setMinimumWidth(110);
    l->setFrameShape(QFrame::Panel);
    if (cor.isValid()) l->setStyleSheet(QString("background-color: %1; color: black;").arg(cor.name()));
    return l;
}

// The codes with which the authority registers an event.
bool Registrado(int cStat) { return cStat == 135 || cStat == 136 || cStat == 155; }

// "Duplicidade de Evento": this very event is registered already.
constexpr int DuplicidadeDeEvento = 573;

// The cancellation registered for the document, as the protocol query
// returned it: its processed event (procEventoNFe) and protocol.
struct TCancelamento {
    std::string Evento;
    std::string Protocolo;
};
std::optional<TCancelamento> CancelamentoDaConsulta(const TNFeConsulta& consulta) {
    for (const std::string& evento : consulta.EventosProcessados()) {
        TRetEventoNFe leitura;
        leitura.XmlRetorno = evento;
        if (!leitura.LerXml()) continue;
        for (const TRetInfEventoCollectionItem& item : leitura.retEvento) {
            const EventoNFe::TRetInfEvento& r = item.RetInfEvento;
            if (r.tpEvento == teCancelamento && Registrado(r.cStat)) return TCancelamento{evento, r.nProt};
        }
    }
    return std::nullopt;
}

// Where the cancellation of `chave` is kept: the event folder, else the
// document's.
fs::path ArquivoDoEvento(TFiscNFe& nfce, const std::string& xmlNota, const std::string& chave) {
    std::string pasta = nfce.Configuracoes().Arquivos().PathEvento;
    if (pasta.empty()) pasta = fs::path(xmlNota).parent_path().string();
    return fs::path(pasta) / (SoNumeros(chave) + "-110111-procEventoNFe.xml");
}

// Keeps the cancellation the authority registered next to the document (the
// component's own copy, when it saves events, stays where it is), written
// whole or not at all.
void GuardaEvento(const fs::path& arquivo, const std::string& texto) {
    try {
        CriarPastas(arquivo.parent_path());
        arquivo::GravarAtomico(arquivo, texto);
    } catch (const std::exception& e) {
        throw Exception(std::string("Não foi possível gravar o evento de cancelamento: ") + e.what());
    }
}

// Whether the row `linha` may still be cancelled at `agora` (this machine's
// clock): its emission instant; a row of an older version has only the wall
// time of the terminal that issued it, read in this machine's zone. A row
// gone is left to the checks that follow.
bool DentroDoPrazo(const std::optional<TLinhaNFCe>& linha, TDateTime agora) {
    if (!linha) return true;
    if (!linha->EmitidaUTC && linha->Emitida == TDateTime()) return false;  // never dated
    const TDateTime emissao = linha->EmitidaUTC ? *linha->EmitidaUTC : DataHoraParaUTC("", linha->Emitida);
    return TfPesqNFCe::DentroDoPrazoDeCancelamento(emissao, DataHoraParaUTC("", agora));
}

// A row the list showed differently is shown again as it is now.
bool Desatualizada(const std::optional<TLinhaNFCe>& linha, const std::string& statusNaLista) {
    return !linha || linha->Status != statusNaLista;
}

} // namespace

TfPesqNFCe::TfPesqNFCe(TDM& dm, QWidget* dono) : TFormulario<QDialog>(dono), dm_(dm) {
    setObjectName("fPesqNFCe");
    setWindowTitle(QString::fromUtf8("Pesquisa NFCe's"));
    MontaTela();
}

void TfPesqNFCe::MontaTela() {
    auto* raiz = new QVBoxLayout(this);
    auto* topo = new QHBoxLayout;
    auto* titulo = new QLabel(QString::fromUtf8("Pesquisa NFCe's"));
    QFont f = titulo->font();
    f.setPointSize(f.pointSize() + 4);
    f.setBold(true);
    titulo->setFont(f);
    topo->addWidget(titulo);
    topo->addStretch();
    topo->addWidget(BotaoDaPesquisa("Fechar", this, [this] { close(); }));
    raiz->addLayout(topo);

    auto* linha = new QHBoxLayout;
    auto* periodo = new QGroupBox(QString::fromUtf8(" Informe o Período "));
    auto* lp = new QHBoxLayout(periodo);
    dataini = CampoData("dataini");
    datafim = CampoData("datafim");
    lp->addWidget(new QLabel("De"));
    lp->addWidget(dataini);
    lp->addWidget(new QLabel(QString::fromUtf8("até")));
    lp->addWidget(datafim);
    linha->addWidget(periodo);
    btnlocalizar = BotaoDaPesquisa("Localizar", this, [this] { btnlocalizarClick(); });
    btnEnviar = BotaoDaPesquisa("Enviar NFCe", this, [this] { btnEnviarClick(); });
    btnCancelar = BotaoDaPesquisa("Cancelar NFCe", this, [this] { btnCancelarClick(); });
    btnPrint = BotaoDaPesquisa("Imprimir NFCe", this, [this] { btnPrintClick(); });
    btnConsulta = BotaoDaPesquisa("Consulta NFCe", this, [this] { btnConsultaClick(); });
    AdvGlowButton1 = BotaoDaPesquisa("Enviar NFCe por Email", this, [this] { AdvGlowButton1Click(); });
    btnlocalizar->setObjectName("btnlocalizar");
    btnEnviar->setObjectName("btnEnviar");
    btnCancelar->setObjectName("btnCancelar");
    btnPrint->setObjectName("btnPrint");
    btnConsulta->setObjectName("btnConsulta");
    AdvGlowButton1->setObjectName("AdvGlowButton1");
    for (QPushButton* b : {btnlocalizar, btnEnviar, btnCancelar, btnPrint, btnConsulta, AdvGlowButton1}) {
        b->setMinimumHeight(40);
        linha->addWidget(b);
    }
    linha->addStretch();
    raiz->addLayout(linha);

    auto* legenda = new QHBoxLayout;
    legenda->addWidget(Legenda("Rascunho", QColor()));
    legenda->addWidget(Legenda("Autorizadas", CorDaNFCe("A")));
    legenda->addWidget(Legenda("Off-Line", CorDaNFCe("O")));
    legenda->addWidget(Legenda("Rejeitadas", CorDaNFCe("N")));
    legenda->addStretch();
    raiz->addLayout(legenda);
    lblNaoAutorizadas = new QLabel;
    lblNaoAutorizadas->setObjectName("lblNaoAutorizadas");
    lblNaoAutorizadas->setWordWrap(true);
    lblNaoAutorizadas->setStyleSheet("color: #b00000; font-weight: bold;");
    lblNaoAutorizadas->hide();
    raiz->addWidget(lblNaoAutorizadas);

    gridNFCe = new TGradeDados(dm_.qconsNFCe, ColunasDasNotas(), this);
    gridNFCe->setObjectName("gridNFCe");
    gridNFCe->Modelo().CorDaLinha = [this](int registro) {
        const TDbValue* linha = dm_.qconsNFCe.RowAt(registro);
        TDbField* status = dm_.qconsNFCe.FindField("STATUS");
        return CorDaNFCe(status ? linha[status->Index()].AsString() : std::string());
    };
    raiz->addWidget(gridNFCe, 1);
    pnlTotalReg = new QLabel;
    pnlTotalReg->setObjectName("pnlTotalReg");
    raiz->addWidget(pnlTotalReg);
    resize(1340, 700);
}

void TfPesqNFCe::FormShow() {
    const QDate hoje = ParaQDate(Date());
    dataini->setDate(hoje);
    datafim->setDate(hoje);
    btnlocalizarClick();
}

void TfPesqNFCe::FormClose() { dm_.qconsNFCe.Close(); }

void TfPesqNFCe::btnlocalizarClick() {
    ExecutaComGuarda([this] { Localiza(); });
}

void TfPesqNFCe::Localiza() {
    AbreListaNFCe(dm_.qconsNFCe, dm_.qconsNFCe.SQL(), ParaData(dataini->date()), ParaData(datafim->date()));
    gridNFCe->Mostra();
    pnlTotalReg->setText(
        QString::fromUtf8("Total de Registros Encontrados = %1").arg(dm_.qconsNFCe.RecordCount()));
    MostraNaoAutorizadas();
}

// Numbers drawn for documents never authorised leave gaps the authority must
// be asked to disable: they are named until a disablement covers them.
void TfPesqNFCe::MostraNaoAutorizadas() {
    const std::string numeros = TextoNaoAutorizados(NumerosNaoAutorizados(dm_));
    lblNaoAutorizadas->setVisible(!numeros.empty());
    lblNaoAutorizadas->setText(QString::fromStdString(
        numeros.empty() ? std::string()
                        : "Números de NFC-e não autorizados, a inutilizar em Configurações, aba \"Funções Fiscais\", "
                          "\"Inutilizar Numeração\": " +
                              numeros));
}

std::string TfPesqNFCe::Campo(const char* nome) const {
    return dm_.qconsNFCe.Active() && !dm_.qconsNFCe.IsEmpty() ? dm_.qconsNFCe.FieldByName(nome).AsString()
                                                              : std::string();
}

int TfPesqNFCe::Codigo() const {
    return dm_.qconsNFCe.Active() && !dm_.qconsNFCe.IsEmpty() ? dm_.qconsNFCe.FieldByName("CODIGO").AsInteger() : 0;
}

// The fiscal component from the settings row; a failure is told.
bool TfPesqNFCe::Configura() {
    std::string erro;
    if (ConfiguraNFCe(erro)) return true;
    Mensagem(1, "Erro ao carregar configurações da NFCe! " + erro);
    return false;
}

bool TfPesqNFCe::DentroDoPrazoDeCancelamento(TDateTime emissao, TDateTime agora) {
    return std::llround((agora - emissao) * 86400) <= PrazoCancelamento;
}

// ---- send again

void TfPesqNFCe::btnEnviarClick() {
    ExecutaFiscal([this] {
        if (!Codigo()) return;
        if (Campo("STATUS") != "O") {
            Dialogs().ShowMessage(ObserveStatus);
            return;
        }
        if (!Configura()) return;
        const int codigo = Codigo();
        std::string retorno;
        MostraDepois([&retorno, codigo] { retorno = ReenviaNFCe(codigo); });
        MostraResposta({retorno}, this);
    });
}

// ---- cancel

void TfPesqNFCe::btnCancelarClick() {
    ExecutaComGuarda([this] { Cancela(); });
}

void TfPesqNFCe::Cancela() {
    if (!Codigo()) return;
    // A cancellation written before whose answer was lost is asked about first.
    if (cancelamento_.JaGravada()) {
        MostraDeNovo();
        return;
    }
    if (!DentroDoPrazo(LeLinhaNFCe(dm_.Banco, dm_.transacao, Codigo()), Agora())) {
        Dialogs().ShowMessage("A NFCe só poderá ser cancelada até 30 minutos após a emissão!");
        return;
    }
    if (!Dialogs().Ask("Confirma o cancelamento da NFCe?", "Cancelamento NFCe")) return;
    // Acted on as the database holds it now, not as the list was read.
    const int codigo = Codigo();
    const auto linha = LeLinhaNFCe(dm_.Banco, dm_.transacao, codigo);
    if (Desatualizada(linha, Campo("STATUS"))) MostraDeNovo();
    if (!linha || linha->Status != "A") {
        Dialogs().ShowMessage(ObserveStatus);
        return;
    }
    std::string motivo = "Erro nos valores informados";
    if (!Dialogs().InputText("Cancelamento de NFCe", "Motivo:", false, motivo)) return;
    if (!funcoesfiscais::ConfereJustificativa(motivo)) return;
    const std::string& xml = linha->Xml;
    if (!fs::is_regular_file(xml)) {
        Mensagem(1, "Arquivo não existe! " + xml);
        return;
    }
    if (!Configura()) return;
    const int lote = std::stoi("0" + SoNumeros(Campo("LOTE")));
    TFiscNFe& nfce = dm_.NFCe;
    try {
        EnviaCancelamento(codigo, lote, xml, motivo);
    } catch (const EGravacaoPerdida&) {
        // The authority registered it: the message of the row's write says
        // whether it was stored, never that the cancellation failed.
        nfce.EventoNFe().Evento.Clear();
        nfce.NotasFiscais().Clear();
        throw;
    } catch (const std::exception& e) {
        nfce.EventoNFe().Evento.Clear();
        nfce.NotasFiscais().Clear();
        dm_.transacao.RollbackRetaining();
        Mensagem(1, "Erro ao cancelar NFCe! (" + FalhaSefaz(e.what()) + ")");
    }
    MostraDeNovo();
}

void TfPesqNFCe::EnviaCancelamento(int codigo, int lote, const std::string& xml, const std::string& motivo) {
    TFiscNFe& nfce = dm_.NFCe;
    TNotasFiscais& lista = nfce.NotasFiscais();
    lista.Clear();
    lista.LoadFromFile(xml);
    TEventoNFe& eventos = nfce.EventoNFe();
    eventos.Evento.Clear();
    eventos.idLote = lote;
    EventoNFe::TInfEvento& ev = eventos.Evento.New().InfEvento;
    ev.dhEvento = Now();
    ev.tpEvento = teCancelamento;
    ev.detEvento.xJust = motivo;
    TNFeEnvEvento& envio = nfce.WebServices().EnvEvento;
    try {
        nfce.EnviarEvento(lote);
    } catch (const std::exception&) {
        // No answer at all: the authority may have registered it; ask.
        if (envio.cStat == 0 && envio.EventoRetorno.retEvento.Count() == 0) {
            if (!ConfereCancelamentoPerdido(codigo)) throw;
            eventos.Evento.Clear();
            lista.Clear();
            Dialogs().ShowMessage("NFCe cancelada com sucesso!");
            return;
        }
        if (envio.EventoRetorno.retEvento.Count() == 0) {
            eventos.Evento.Clear();
            lista.Clear();
            Dialogs().ShowMessage("Erro no cancelamento:" + envio.xMotivo);
            return;
        }
    }
    const EventoNFe::TRetInfEvento& r = envio.EventoRetorno.retEvento.Items(0).RetInfEvento;
    if (Registrado(r.cStat)) {
        if ((r.NomeArquivo.empty() || !fs::is_regular_file(r.NomeArquivo)) && !r.XML.empty())
            GuardaEvento(ArquivoDoEvento(nfce, xml, lista.Items(0).NumID()), r.XML);
        GravaCancelamento(codigo, r.nProt);
        Dialogs().ShowMessage("NFCe cancelada com sucesso!");
    } else if (r.cStat == DuplicidadeDeEvento && ConfereCancelamentoPerdido(codigo)) {
        // Registered by an earlier try whose answer never arrived.
        Dialogs().ShowMessage("NFCe cancelada com sucesso!");
    } else if (r.cStat == DuplicidadeDeEvento) {
        // Registered, but the query that would complete the row failed.
        Dialogs().ShowMessage("A SEFAZ já registrou o cancelamento desta NFCe, mas não foi possível confirmá-lo "
                              "agora. Tente cancelar de novo ou use \"Consultar NFCe\" para concluir.");
    } else {
        Dialogs().ShowMessage("Erro no cancelamento:" + r.xMotivo);
    }
    eventos.Evento.Clear();
    lista.Clear();
}

// The cancellation the protocol query found: its processed event kept next
// to the document (when the answer holds it) and the row 'C' with its
// protocol.
void TfPesqNFCe::GuardaCancelamento(int codigo, const std::string& xmlNota, const std::string& chave) {
    TFiscNFe& nfce = dm_.NFCe;
    const auto cancelamento = CancelamentoDaConsulta(nfce.WebServices().Consulta);
    if (cancelamento) GuardaEvento(ArquivoDoEvento(nfce, xmlNota, chave), cancelamento->Evento);
    GravaCancelamento(codigo, cancelamento ? cancelamento->Protocolo : nfce.WebServices().Consulta.Protocolo);
}

// The row written again with the same protocol would change nothing; a
// cancellation not written is asked to the authority again at the next
// "Cancelar", which answers that it has it (and its protocol).
void TfPesqNFCe::GravaCancelamento(int codigo, const std::string& protocolo) {
    const TGravacaoDe cancelamento = TGravacaoDe::Registro("O cancelamento da NFCe " + Campo("NUMEROSERIE") + " (protocolo " + protocolo + ")",
                                   false,
                                   "A SEFAZ já o registrou: clique em \"Cancelar\" de novo para gravá-lo com o "
                                   "protocolo dela.");
    cancelamento_.Grava(dm_.transacao, cancelamento, [&] {
        TDbQuery q(dm_.Banco, &dm_.transacao);
        q.SetSQL("update NFCE set protocolo = :protocolo, status = 'C' where codigo = :codigo");
        q.ParamByName("protocolo").SetString(protocolo);
        q.ParamByName("codigo").SetInteger(codigo);
        q.ExecSQL();
        cancelamento_.Confirma(dm_.transacao);
    });
}

// The cancellation whose answer was lost, asked to the authority by the
// loaded document: true when the authority has it cancelled (then stored).
bool TfPesqNFCe::ConfereCancelamentoPerdido(int codigo) {
    TFiscNFe& nfce = dm_.NFCe;
    TNFeConsulta& consulta = nfce.WebServices().Consulta;
    consulta.Clear();
    try {
        nfce.Consultar();
    } catch (const std::exception&) {
        return false;
    }
    if (!TFiscNFe::CstatCancelada(consulta.cStat)) return false;
    NotaFiscal& nota = nfce.NotasFiscais().Items(0);
    GuardaCancelamento(codigo, nota.NomeArq, nota.NumID());
    return true;
}

// ---- consult

void TfPesqNFCe::btnConsultaClick() {
    ExecutaFiscal([this] { Consulta(); });
}

void TfPesqNFCe::Consulta() {
    if (!Codigo()) return;
    if (!Configura()) return;
    // Acted on as the database holds it now, not as the list was read.
    const int codigo = Codigo();
    const auto linha = LeLinhaNFCe(dm_.Banco, dm_.transacao, codigo);
    if (Desatualizada(linha, Campo("STATUS"))) MostraDeNovo();
    if (!linha) {
        Dialogs().ShowMessage("Esta NFCe foi excluída por outro terminal.");
        return;
    }
    if (linha->Status == "R") {
        ConsultaRascunho(codigo);
        return;
    }
    if (linha->Status == "O") {
        ConsultaOffLine(codigo);
        return;
    }
    TFiscNFe& nfce = dm_.NFCe;
    TNotasFiscais& lista = nfce.NotasFiscais();
    lista.Clear();
    lista.LoadFromFile(linha->Xml);
    TNFeConsulta& consulta = nfce.WebServices().Consulta;
    consulta.Clear();
    nfce.Consultar();
    lista.Clear();
    if (TFiscNFe::CstatCancelada(consulta.cStat) && linha->Status == "A") {
        // A cancellation whose answer was lost earlier: the row follows.
        GuardaCancelamento(codigo, linha->Xml, linha->Chave);
        MostraDeNovo();
    } else if (TFiscNFe::CstatCancelada(consulta.cStat) && linha->Status == "C") {
        RefazEvento(linha->Xml, linha->Chave);
    }
    if (TFiscNFe::CstatProcessado(consulta.cStat))
        Dialogs().ShowMessage("NFCe Autorizada!");
    else
        Dialogs().ShowMessage("Motivo: " + consulta.XMotivo);
}

// A cancelled row whose event file is missing or empty here (cancelled on
// another terminal, or a write cut short): kept again from the query's answer.
void TfPesqNFCe::RefazEvento(const std::string& xmlNota, const std::string& chave) {
    TFiscNFe& nfce = dm_.NFCe;
    const auto cancelamento = CancelamentoDaConsulta(nfce.WebServices().Consulta);
    if (!cancelamento) return;
    const fs::path arquivo = ArquivoDoEvento(nfce, xmlNota, chave);
    std::error_code erro;
    if (fs::file_size(arquivo, erro) == 0 || erro) GuardaEvento(arquivo, cancelamento->Evento);
}

void TfPesqNFCe::MostraDeNovo() {
    dm_.qconsNFCe.Refresh();
    gridNFCe->Mostra();
}

void TfPesqNFCe::MostraDepois(const std::function<void()>& acao) {
    try {
        acao();
    } catch (...) {
        MostraDeNovo();
        throw;
    }
    MostraDeNovo();
}

// A draft left without an answer: resolved by the protocol query as the
// counter resolves it, and its DANFE written when it was authorised.
void TfPesqNFCe::ConsultaRascunho(int codigo) {
    const bool consultada = ResolveNFCePendente(codigo);
    TDbQuery q(dm_.Banco, &dm_.transacao);
    q.SetSQL("select status, xml, mensagem from nfce where codigo = :codigo");
    q.ParamByName("codigo").SetInteger(codigo);
    q.Open();
    std::string texto;
    if (q.IsEmpty()) {
        texto = "A SEFAZ não recebeu esta NFC-e: o rascunho foi excluído e o pedido pode ter a NFC-e emitida de novo.";
    } else if (q.FieldByName("STATUS").AsString() == "A") {
        if (!q.FieldByName("XML").AsString().empty()) GeraPdf(q.FieldByName("XML").AsString());
        texto = "NFCe Autorizada!";
    } else if (!consultada) {
        texto = "A NFC-e está sendo enviada ou consultada por outro terminal. Tente de novo em instantes.";
    } else {
        texto = "Motivo: " + q.FieldByName("MENSAGEM").AsString();
    }
    q.Close();
    MostraDeNovo();
    Dialogs().ShowMessage(texto);
}

// An off-line row that sent documents before: every key it sent is asked,
// and one authorised is stored as "Enviar NFCe" stores it, its DANFE
// written.
void TfPesqNFCe::ConsultaOffLine(int codigo) {
    std::optional<std::string> motivo;
    MostraDepois([&motivo, codigo] { motivo = ConsultaNFCeOffLine(codigo); });
    if (motivo) {
        Dialogs().ShowMessage("Motivo: " + *motivo);
        return;
    }
    const auto linha = LeLinhaNFCe(dm_.Banco, dm_.transacao, codigo);
    if (linha && !linha->Xml.empty()) GeraPdf(linha->Xml);
    Dialogs().ShowMessage("NFCe Autorizada!");
}

void TfPesqNFCe::GeraPdf(const std::string& xml) {
    TNotasFiscais& lista = dm_.NFCe.NotasFiscais();
    lista.Clear();
    lista.LoadFromFile(xml);
    lista.ImprimirPDF();
    lista.Clear();
}

// ---- print queue

void TfPesqNFCe::btnPrintClick() {
    ExecutaComGuarda([this] {
        if (!Codigo()) return;
        if (!ExisteNaLista(Campo("STATUS"), {"A", "O"})) {
            Dialogs().ShowMessage(ObserveStatus);
            return;
        }
        if (Campo("XML").empty()) {
            Dialogs().ShowMessage(GuardadaSemDocumento);
            return;
        }
        try {
            EnfileiraImpressao(Campo("XML"));
            Dialogs().ShowMessage(NaFilaDeImpressao);
        } catch (const EGravacaoPerdida&) {
            throw;
        } catch (const std::exception&) {
            dm_.transacao.RollbackRetaining();
            Dialogs().ShowMessage("Erro ao enviar NFCe para o servidor de impressão!");
        }
    });
}

// A request whose commit's answer was lost is queued once: left in doubt,
// the next "Imprimir" asks the server for it first (TGravacaoUnica).
void TfPesqNFCe::EnfileiraImpressao(const std::string& xml) {
    const TGravacaoDe pedido = TGravacaoDe::Registro("O pedido de impressão da NFCe " + Campo("NUMEROSERIE"), false,
                             "Clique em \"Imprimir\" de novo.");
    impressao_.Grava(dm_.transacao, pedido, [&] {
        TDbQuery q(dm_.Banco, &dm_.transacao);
        q.SetSQL("insert into nfce_impressao values(null, :xml)");
        q.ParamByName("xml").SetString(xml);
        q.ExecSQL();
        impressao_.Confirma(dm_.transacao);
    });
}

// ---- e-mail of one document

void TfPesqNFCe::AdvGlowButton1Click() {
    ExecutaComGuarda([this] { EnviaEmail(); });
}

void TfPesqNFCe::EnviaEmail() {
    if (!Codigo()) return;
    std::string erro;
    if (!ConfiguraNFCe(erro)) {
        Mensagem(1, "Erro ao carregar configurações da NFCe!");
        return;
    }
    TFiscMail& mail = dm_.ConfiguraEmail();
    if (const std::string falta = FaltaContaEmail(mail); !falta.empty()) {
        Mensagem(2, falta);
        return;
    }
    const std::string xml = Campo("XML");
    if (!fs::is_regular_file(xml)) {
        Dialogs().ShowMessage("Arquivo não existe!");
        return;
    }
    std::string para;
    if (!Dialogs().InputText("Enviar Email", "Email de destino", false, para)) return;
    TNotasFiscais& lista = dm_.NFCe.NotasFiscais();
    lista.Clear();
    lista.LoadFromFile(xml);
    TDbDataSet& config = dm_.qConfig;
    std::vector<std::string> mensagem;
    {
        const std::string texto = config.FieldByName("SMTPMENSAGEM").AsString();
        size_t inicio = 0;
        while (inicio <= texto.size()) {
            const size_t fim = texto.find('\n', inicio);
            std::string linha = texto.substr(inicio, fim == std::string::npos ? std::string::npos : fim - inicio);
            if (!linha.empty() && linha.back() == '\r') linha.pop_back();
            mensagem.push_back(linha);
            if (fim == std::string::npos) break;
            inicio = fim + 1;
        }
    }
    try {
        lista.Items(0).EnviarEmail(para, config.FieldByName("SMTPASSUNTO").AsString(), &mensagem, true, nullptr,
                                   nullptr, nullptr, true);
    } catch (const std::exception& e) {
        lista.Clear();
        throw EFiscDFeException(FalhaEmail(mail, e.what()));
    }
    lista.Clear();
    Dialogs().ShowMessage("Email enviado com sucesso!");
}
