#include "pos/principal/uPrincipal.h"
#include "pos/vendas/uVendaRapida.h"

#include <QApplication>
#include <QCloseEvent>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QMouseEvent>
#include <QPainterPath>
#include <QPixmap>
#include <QPushButton>
#include <QRegion>
#include <QStatusBar>
#include <QTimer>

#include <algorithm>
#include <filesystem>
#include <optional>
#include <typeinfo>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/db/DbQuery.h"
#include "platform/db/EDatabaseError.h"
#include "platform/os/CommandLine.h"
#include "platform/os/RegistroFalhas.h"
#include "platform/ui/BotaoOcupado.h"
#include "platform/ui/Dialogs.h"
#include "platform/ui/InputLock.h"
#include "platform/ui/ProcessMessages.h"
#include "pos/caixa/FechamentoCaixa.h"
#include "pos/caixa/uAbreCaixa.h"
#include "pos/caixa/uFechamentoEnviado.h"
#include "pos/comum/uRotuloElidido.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uComandaAberta.h"
#include "pos/core/uFormularios.h"
#include "pos/core/uGravacaoUnica.h"
#include "pos/core/uGuarda.h"
#include "pos/core/uServidorRest.h"
#include "pos/core/udm.h"
#include "pos/nfce/uPedidosSemNFCe.h"
#include "pos/principal/uLogin.h"
#include "pos/principal/uMenuGerencial.h"
#include "pos/rest/uServerComandas.h"

TfPrincipal* fPrincipal = nullptr;

namespace {

// Colours as the settings keep them: 0xBBGGRR.
QColor CorDelphi(int bgr) { return QColor(bgr & 0xFF, (bgr >> 8) & 0xFF, (bgr >> 16) & 0xFF); }

constexpr int CorBarra = 10309376;
constexpr int CorFundo = 12615680;
constexpr int CorVendaRapida = 4227327;
constexpr int CorAzul = 16711680;
constexpr int CorFucsia = 16711935;
constexpr int CorCinza = 8421504;

constexpr const char* VisaoVendaRapida = "TfVendaRapida";
constexpr const char* VisaoMapaPedidos = "TfMapaPedidos";
constexpr const char* VisaoDashBoard = "TfDashBoard";

void Pinta(QWidget* w, QPalette::ColorRole papel, int cor) {
    QPalette p = w->palette();
    p.setColor(papel, CorDelphi(cor));
    w->setPalette(p);
    w->setAutoFillBackground(true);
}

QPushButton* BotaoDoMenu(QWidget* pai, const char* nome, const char* texto) {
    auto* b = new QPushButton(QString::fromUtf8(texto), pai);
    b->setObjectName(nome);
    b->setMinimumSize(110, 71);
    return b;
}

} // namespace

TfPrincipal::TfPrincipal() {
    fPrincipal = this;
    fechamento_ = std::make_unique<TFechamentoEnviado>(DM->Banco, DM->transacao);
    // A unit in doubt told by the handler guard may be this terminal's
    // closing: the register's state is read again.
    DM->DuvidasContadas = [this] { MostraCaixa(); };
    setObjectName("fPrincipal");
    setWindowTitle("PDV Vantora");
    Pinta(this, QPalette::Window, 0xFFFFFF);
    MontaBarra();
    MontaStatus();

    pnlfundo = new QWidget(this);
    pnlfundo->setObjectName("pnlfundo");
    Pinta(pnlfundo, QPalette::Window, CorFundo);
    imgfundo = new QLabel(pnlfundo);
    imgfundo->setObjectName("imgfundo");
    imgfundo->setScaledContents(true);
    teclado = new TTeclado(TTeclado::Numerico(), pnlfundo);
    teclado->setObjectName("teclado");
    teclado->hide();
    auto* grade = new QGridLayout(pnlfundo);
    grade->setContentsMargins(0, 0, 0, 0);
    grade->addWidget(imgfundo, 0, 0);

    auto* centro = new QWidget(this);
    auto* coluna = new QVBoxLayout(centro);
    coluna->setContentsMargins(0, 0, 0, 0);
    coluna->setSpacing(0);
    coluna->addWidget(pbarra);
    coluna->addWidget(pnlfundo, 1);
    setCentralWidget(centro);

    statusServer = new QTimer(this);
    statusServer->setObjectName("statusServer");
    connect(statusServer, &QTimer::timeout, this, [this] { ExecutaComGuarda([this] { statusServerTimer(); }); });

    // FormCreate
    TfLogin::AplicaEstilo(DM->rota.vEstilo);
    tmCaixa = new QTimer(this);
    tmCaixa->setObjectName("tmCaixa");
    tmCaixa->setInterval(std::max(1, DM->rota.vtReload) * 1000);
    connect(tmCaixa, &QTimer::timeout, this, [this] { tmCaixaTimer(); });
    if (DM->rota.vStatusServidores == "S") {
        statusServer->setInterval(DM->rota.vTempoStatusServidores * 1000);
        statusServer->start();
    }
}

TfPrincipal::~TfPrincipal() {
    if (fPrincipal == this) fPrincipal = nullptr;
}

void TfPrincipal::MontaBarra() {
    pbarra = new QWidget(this);
    pbarra->setObjectName("pbarra");
    pbarra->setFixedHeight(79);
    Pinta(pbarra, QPalette::Window, CorBarra);

    Panel1 = new QWidget(pbarra);
    Panel1->setObjectName("Panel1");
    Panel1->setFixedSize(71, 71);
    imgLogo = new QLabel(Panel1);
    imgLogo->setObjectName("imgLogo");
    imgLogo->setScaledContents(true);
    imgLogo->setGeometry(0, 0, 71, 71);
    lbEmpresa = new QLabel(pbarra);
    lbEmpresa->setObjectName("lbEmpresa");
    lbEmpresa->setAlignment(Qt::AlignCenter);
    QFont fonte = lbEmpresa->font();
    fonte.setPointSize(18);
    fonte.setBold(true);
    lbEmpresa->setFont(fonte);

    btnDashBoard = BotaoDoMenu(pbarra, "btnDashBoard", "DashBoard");
    btnServerComanda = BotaoDoMenu(pbarra, "btnServerComanda", "Server Comandas");
    btnServerPrinter = BotaoDoMenu(pbarra, "btnServerPrinter", "Server Printer");
    btnVendaRapida = BotaoDoMenu(pbarra, "btnVendaRapida", "Venda Rápida");
    btnMapaPedidos = BotaoDoMenu(pbarra, "btnMapaPedidos", "Mapa de Pedidos");
    btnCaixa = BotaoDoMenu(pbarra, "btnCaixa", "Caixa");
    btnConfig = BotaoDoMenu(pbarra, "btnConfig", "Configurações");
    PintaBotao(btnDashBoard, CorFucsia);
    PintaBotao(btnServerComanda, CorVermelha);
    PintaBotao(btnServerPrinter, CorVermelha);
    PintaBotao(btnVendaRapida, CorVendaRapida);
    PintaBotao(btnMapaPedidos, CorAzul);
    PintaBotao(btnCaixa, CorVermelha);
    PintaBotao(btnConfig, CorCinza);

    auto* linha = new QHBoxLayout(pbarra);
    linha->setContentsMargins(4, 4, 4, 4);
    linha->addWidget(Panel1);
    linha->addWidget(lbEmpresa, 1);
    for (QPushButton* b : {btnDashBoard, btnServerComanda, btnServerPrinter, btnVendaRapida, btnMapaPedidos, btnCaixa,
                           btnConfig})
        linha->addWidget(b);

    auto liga = [this](QPushButton* b, void (TfPrincipal::*handler)()) {
        connect(b, &QPushButton::clicked, this, [this, handler] { ExecutaComGuarda([this, handler] { (this->*handler)(); }); });
    };
    liga(btnDashBoard, &TfPrincipal::btnDashBoardClick);
    liga(btnServerComanda, &TfPrincipal::btnServerComandaClick);
    liga(btnServerPrinter, &TfPrincipal::btnServerPrinterClick);
    liga(btnVendaRapida, &TfPrincipal::btnVendaRapidaClick);
    liga(btnMapaPedidos, &TfPrincipal::btnMapaPedidosClick);
    for (QPushButton* b : {btnVendaRapida, btnMapaPedidos, btnDashBoard}) b->installEventFilter(this);
    liga(btnCaixa, &TfPrincipal::btnCaixaClick);
    liga(btnConfig, &TfPrincipal::btnConfigClick);
}

void TfPrincipal::MontaStatus() {
    // The widths are the least each panel takes; a panel grows to its text.
    // The printer and the database's path are long: they share what is
    // left, shortened in the middle (their ends name the file), and the
    // short panels never give way (the register's state, the hint's key word).
    const int larguras[7] = {120, 160, 80, 80, 200, 0, 0};
    rotuloImpressora_ = new TRotuloElidido(this);
    rotuloBanco_ = new TRotuloElidido(this);
    for (int i = 0; i < 7; ++i) {
        barStatus[i] = i == 5 ? rotuloImpressora_ : i == 6 ? rotuloBanco_ : new QLabel(this);
        barStatus[i]->setObjectName(QString("barStatus%1").arg(i));
        barStatus[i]->setMinimumWidth(larguras[i]);
        barStatus[i]->setFrameShape(QFrame::Panel);
        barStatus[i]->setFrameShadow(QFrame::Sunken);
        if (i < 5) barStatus[i]->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Preferred);
        statusBar()->addWidget(barStatus[i], i >= 5 ? 1 : 0);
    }
    barStatus[0]->setText("PDV Vantora");
    barStatus[3]->setText(QString(" PDV: %1").arg(DM->rota.vTerminal, 4, 10, QChar('0')));
}

void TfPrincipal::PintaBotao(QPushButton* botao, int cor) { Pinta(botao, QPalette::Button, cor); }

QWidget* TfPrincipal::Visao(const std::string& classe) const {
    auto it = visoes_.find(classe);
    return it == visoes_.end() ? nullptr : it->second.get();
}

// ---- showing and closing ---------------------------------------------------

void TfPrincipal::showEvent(QShowEvent* event) {
    QMainWindow::showEvent(event);
    if (mostrado_) return;
    mostrado_ = true;
    // The login comes once the window is on screen behind it.
    QTimer::singleShot(0, this, [this] { FormShow(); });
}

void TfPrincipal::FormShow() {
    {
        TfLogin login(this);
        login.exec();
        if (const auto& usuario = login.Resultado()) {
            vlogado = "S";
            vusucod = usuario->Codigo;
            vusunome = usuario->Login;
        }
    }
    if (vlogado != "S") {
        DM->qlogin.Close();
        QCoreApplication::quit();
        return;
    }
    ExecutaComGuarda([this] { AposLogin(); });
}

void TfPrincipal::AposLogin() {
    CarregaLogoTipo();
    QPainterPath contorno;
    contorno.addRoundedRect(0, 0, imgLogo->width(), imgLogo->height(), 40, 40);
    Panel1->setMask(QRegion(contorno.toFillPolygon().toPolygon()));

    MostraCaixa();
    tmCaixa->start();
    barStatus[4]->setText(QString::fromStdString("Usuário: " + vusunome));
    rotuloImpressora_->DefineTexto(QString::fromStdString("Impressora: " + ImpressoraCaixa(DM->Banco)));
    rotuloBanco_->DefineTexto(QString::fromStdString(DM->rota.vserver + ":" + DM->rota.vporta + ":" + DM->rota.vbanco));
    if (vcaixaaberto != "S") {
        Dialogs().ShowMessage("Não existe caixa aberto!");
        return;
    }
    AvisaPedidosSemNFCe();
    ExecutaComGuarda([this] { btnVendaRapidaClick(); });
    if (IniciaServidorRDWNaAbertura(*DM)) ExecutaComGuarda([this] { AtivaServidorRDW(); });
}

bool TfPrincipal::FormCloseQuery() {
    if (Dialogs().MessageBox("Deseja sair do sistema?", "Saída", DialogButtons::YesNo, DialogIcon::Question) !=
        DialogResult::Yes)
        return false;
    if (TServidorRest* servidor = ServidorRest()) servidor->Stop();
    if (ProgramaAtivo(DM->rota.vImpressao_nome)) FechaJanela(DM->rota.vImpressao_nome);
    return true;
}

// Without a logged-in user (the login was cancelled) the run just ends.
void TfPrincipal::closeEvent(QCloseEvent* event) {
    if (vlogado != "S") {
        event->accept();
        return;
    }
    bool fecha = false;
    ExecutaComGuarda([&] { fecha = FormCloseQuery(); });
    if (fecha)
        event->accept();
    else
        event->ignore();
}

void TfPrincipal::CarregaLogoTipo() {
    TDbDataSet& q = DM->qConfig;
    q.Open();
    lbEmpresa->setText(q.IsEmpty() ? QString() : QString::fromStdString(q.FieldByName("FANTASIA").AsString()));
    QPixmap logo;
    if (!q.IsEmpty() && !q.FieldByName("LOGOTIPO").IsNull()) {
        const std::string& bytes = q.FieldByName("LOGOTIPO").AsBlob();
        auto dados = reinterpret_cast<const uchar*>(bytes.data());
        auto tamanho = static_cast<uint>(bytes.size());
        if (!logo.loadFromData(dados, tamanho, "JPG")) logo.loadFromData(dados, tamanho, "BMP");
    }
    imgLogo->setPixmap(logo);
    q.Close();
}

// ---- register state ----------------------------------------------------------

// Reads the open register into the state, the cash button and panel 2.
void TfPrincipal::MostraCaixa() {
    TDbDataSet& q = DM->qcaixa;
    q.Open();
    bool aberto = !q.IsEmpty();
    if (aberto) vncaixa = q.FieldByName("CODIGO").AsInteger();
    q.Close();
    vcaixaaberto = aberto ? "S" : "N";
    PintaBotao(btnCaixa, aberto ? CorVerde : CorVermelha);
    barStatus[2]->setText(QString::fromStdString(aberto ? "Caixa:" + ZerosEsquerda(vncaixa, 6) : "Caixa: Fechado"));
}

// While the connection is lost the register's state waits for the next
// action (or the orders map's refresh) to connect again: a second timer
// trying would keep the screen waiting back to back.
void TfPrincipal::tmCaixaTimer() {
    if (fechando_ || DM->Banco.Lost()) return;
    ExecutaSemInsistir([this] { MostraCaixa(); });
}

// Paid orders of the open register left without an NFC-e (its data dialog
// cancelled, or a terminal that went away between a payment and its issue),
// told at the start and at the closing; the cashier issues them there, or
// later.
void TfPrincipal::AvisaPedidosSemNFCe() {
    if (DM->vMEI != "N") return;
    const std::vector<TPedidoSemNFCe> pedidos = PedidosSemNFCe(DM->transacao, vncaixa);
    const std::string aviso = AvisoPedidosSemNFCe(pedidos);
    if (aviso.empty() || Dialogs().MessageBox(aviso, "Pedidos sem NFC-e", DialogButtons::YesNo,
                                              DialogIcon::Warning) != DialogResult::Yes)
        return;
    EmiteNFCeDosPedidos(pedidos, [](QDialog& d) { d.exec(); });
}

void TfPrincipal::Iniciar() {
    MostraCaixa();
    if (vcaixaaberto == "S") ExecutaComGuarda([this] { btnVendaRapidaClick(); });
}

// ---- views -------------------------------------------------------------------

QWidget& TfPrincipal::GaranteVisao(const std::string& classe, const QPushButton* botao) {
    if (!visoes_.count(classe)) {
        std::unique_ptr<QWidget> visao = CriaVisao(classe, botao->text().toStdString(), pnlfundo);
        static_cast<QGridLayout*>(pnlfundo->layout())->addWidget(visao.get(), 0, 0);
        visoes_[classe] = std::move(visao);
    }
    return *visoes_[classe];
}

// The button of the view on screen is off and the other two are on, whatever
// they were before (a view chosen again after the register was closed and
// reopened must not switch them the wrong way round).
void TfPrincipal::AlternaBotoes(QPushButton* botao) {
    for (QPushButton* b : {btnVendaRapida, btnMapaPedidos, btnDashBoard}) b->setEnabled(b != botao);
}

void TfPrincipal::MostraVisao(const std::string& classe, QPushButton* botao, int cor) {
    QWidget& mostrada = GaranteVisao(classe, botao);
    Pinta(pbarra, QPalette::Window, cor);
    AlternaBotoes(botao);
    for (auto& [nome, visao] : visoes_)
        if (nome != classe) visao->close();
    mostrada.show();
}

bool TfPrincipal::eventFilter(QObject* alvo, QEvent* evento) {
    if (evento->type() == QEvent::MouseButtonRelease) {
        const auto* botao = qobject_cast<const QPushButton*>(alvo);
        const auto* clique = static_cast<const QMouseEvent*>(evento);
        // Released over the button, as a click.
        if (botao && !botao->isEnabled() && clique->button() == Qt::LeftButton &&
            botao->rect().contains(clique->position().toPoint()))
            ContaDuvidasSemAcao();
    }
    return QMainWindow::eventFilter(alvo, evento);
}

TfVendaRapida* TfPrincipal::VendaRapidaDoMapa() {
    vtipovenda = 2;
    AlternaBotoes(btnVendaRapida);
    return qobject_cast<TfVendaRapida*>(&GaranteVisao(VisaoVendaRapida, btnVendaRapida));
}

void TfPrincipal::btnVendaRapidaClick() {
    if (vcaixaaberto != "S") {
        Dialogs().ShowMessage("Abra o caixa!");
        return;
    }
    MostraVisao(VisaoVendaRapida, btnVendaRapida, CorVendaRapida);
    vtipovenda = 1;
}

void TfPrincipal::btnMapaPedidosClick() {
    if (vcaixaaberto != "S") {
        Dialogs().ShowMessage("Abra o caixa!");
        return;
    }
    MostraVisao(VisaoMapaPedidos, btnMapaPedidos, CorAzul);
}

void TfPrincipal::btnDashBoardClick() {
    if (!TfMenuGerencial::TemDireito("MASTER")) {
        Mensagem(1, "Você não tem acesso a esse módulo!");
        return;
    }
    if (vcaixaaberto != "S") {
        Dialogs().ShowMessage("Abra o caixa!");
        return;
    }
    MostraVisao(VisaoDashBoard, btnDashBoard, CorFucsia);
}

void TfPrincipal::btnConfigClick() {
    TfMenuGerencial menu(this);
    menu.exec();
    // The settings screen may have shown the app's pair.
    MostraAvisoServidor();
}

// ---- print server and REST server --------------------------------------------

void TfPrincipal::statusServerTimer() {
    PintaBotao(btnServerPrinter, ProgramaAtivo(DM->rota.vImpressao_nome) ? CorVerde : CorVermelha);
}

void TfPrincipal::btnServerPrinterClick() {
    if (DM->rota.vmodulo != "SERVIDOR") {
        Dialogs().ShowMessage("Este terminal não é o servidor!");
        return;
    }
    if (ProgramaAtivo(DM->rota.vImpressao_nome)) {
        Dialogs().ShowMessage("Servidor de impressão já em execução!");
        return;
    }
    // The print-server program is installed apart from this system.
    const std::vector<std::string> comando = SplitCommandLine(DM->rota.vImpressao);
    if (comando.empty() || !std::filesystem::is_regular_file(comando.front())) {
        Dialogs().ShowMessage("Programa do servidor de impressão não encontrado em \"" +
                              (comando.empty() ? std::string() : comando.front()) +
                              "\" (rota.ini, seção IMPRESSAO, chave PROGRAMA).");
        return;
    }
    ExecutaPrograma(DM->rota.vImpressao);
    // Green only when the program really runs (a failed start was reported).
    statusServerTimer();
}

void TfPrincipal::btnServerComandaClick() { AtivaServidorRDW(); }

void TfPrincipal::AtivaServidorRDW() {
    if (DM->rota.vmodulo != "SERVIDOR") {
        Dialogs().ShowMessage("Este terminal não é o servidor!");
        return;
    }
    TServidorRest* servidor = ServidorRest();
    if (!servidor) throw ENaoImplementado("Servidor de comandas");
    if (servidor->Active()) {
        servidor->Stop();
        PintaBotao(btnServerComanda, CorVermelha);
    } else {
        servidor->Start(DM->rota.vPortaRDW);
        PintaBotao(btnServerComanda, CorVerde);
    }
    MostraAvisoServidor();
}

// What the running server's settings call for (its pair, generated and not
// yet seen), on the status line: no dialog in the way of the shift.
void TfPrincipal::MostraAvisoServidor() {
    const TServidorRest* servidor = ServidorRest();
    const QString aviso = QString::fromStdString(servidor ? servidor->Aviso() : "");
    barStatus[1]->setText(aviso);
    barStatus[1]->setToolTip(aviso);
}

// ---- cash register -------------------------------------------------------------

void TfPrincipal::CaixaAberto(int numero) {
    vncaixa = numero;
    vcaixaaberto = "S";
    Iniciar();
}

void TfPrincipal::btnCaixaClick() {
    if (fechando_) return;  // a closing is already running (its waits process events)
    if (DM->rota.vmodulo != "SERVIDOR") {
        Dialogs().ShowMessage("O CAIXA só pode ser fechado no Servidor!");
        return;
    }
    if (!TfMenuGerencial::TemDireito("ENTRASAICAIXA")) {
        Mensagem(1, "Você não tem acesso a esse módulo!");
        return;
    }
    if (vcaixaaberto != "S") {
        TfAbreCaixa abertura(vusucod, this);
        abertura.exec();
        if (const auto& numero = abertura.Resultado()) CaixaAberto(*numero);
        return;
    }
    fechando_ = true;
    {
        const BotaoOcupado ocupado(btnCaixa);
        try {
            FechaCaixa();
        } catch (...) {
            fechando_ = false;
            throw;
        }
    }
    fechando_ = false;
}

void TfPrincipal::FechaCaixa() {
    // The register closed is the one open now, whatever this window last showed.
    const auto aberto = ::CaixaAberto(DM->Banco, DM->transacao);
    if (!aberto) {
        MostraCaixa();
        Dialogs().ShowMessage("Não existe caixa aberto!");
        return;
    }
    vncaixa = *aberto;
    AvisaPedidosSemNFCe();
    // The open lines are read once: the question names their sum, and
    // exactly these lines are written off.
    const std::vector<TLinhaAberta> linhas = LeLinhasAbertas();
    Currency soma;
    for (const TLinhaAberta& l : linhas) soma += l.ptotal;
    if (soma > Currency(0))
        FechaComPedidosAbertos(linhas, soma);
    else
        FechaSemPedidosAbertos();
}

void TfPrincipal::FechaComPedidosAbertos(const std::vector<TLinhaAberta>& linhas, Currency aberto) {
    if (!Dialogs().Ask("Existe " + FormatBR::Moeda(aberto) + " em aberto, deseja fechar o caixa mesmo assim?\n\n"
                       "\"Sim\" lança os itens das comandas abertas como perda deste caixa e fecha as comandas; "
                       "\"Não\" deixa o caixa aberto.",
                       "Fecha Caixa"))
        return;
    ConcluiFechamento([&] {
        BaixaPedidosAbertos(linhas);
        MarcaCaixaFechado();
        EmiteFechamento();
    });
}

void TfPrincipal::FechaSemPedidosAbertos() {
    if (!Dialogs().Ask("Confirma o fechamento do caixa?", "Fecha Caixa")) return;
    // The register is stored closed only together with its report file.
    ConcluiFechamento([this] {
        MarcaCaixaFechado();
        EmiteFechamento();
    });
}

void TfPrincipal::ConcluiFechamento(const std::function<void()>& passos) {
    std::optional<std::string> perda;  // a lost connection, told with its reason
    std::string motivo;                // why the closing was refused
    bool falhou = false;
    // A closing in doubt is told by the handler guard once the server
    // answers (the unit is given up here, unsettled).
    TGravacaoUnica envio;
    fechamento_->Envia(vncaixa);
    try {
        // Nothing is committed until the report is done: no click may reach
        // a handler that commits or rolls back the shared transaction meanwhile.
        InputLock::Guard trava;
        passos();
    } catch (const std::exception& e) {
        falhou = true;
        DM->qConfig.Close();
        perda = envio.Falhou(DM->transacao, e);
        motivo = TextoDaFalha(e);
        RegistraFalha("fechamento do caixa", perda ? *perda : std::string(typeid(e).name()) + ": " + e.what());
    }
    if (!falhou)
        Fechado(DM->transacao.StoredAfterLoss() ? fechamento_->AvisoGravado() : "Caixa Fechado com sucesso!");
    else if (envio.EmDuvida())
        Mensagem(1, "Erro ao fechar o caixa. Não foi possível saber se o servidor gravou o fechamento do caixa " +
                        std::to_string(fechamento_->Caixa()) + ": isso será dito assim que a conexão voltar.\r" + *perda);
    else if (perda)
        ConfereFechamentoPerdido(*perda);
    else
        ConfereFechamentoRecusado(motivo);
}

void TfPrincipal::Fechado(const std::string& aviso) {
    Dialogs().ShowMessage(aviso);
    vcaixaaberto = "N";
    Iniciar();
}

// The closing failed and was undone. Another terminal may have closed the
// register while this one asked the cashier: that closing stays as it was
// and is told, not shown as an error of this one.
void TfPrincipal::ConfereFechamentoRecusado(const std::string& motivo) {
    TSituacaoFechamento situacao;
    try {
        situacao = fechamento_->Confere();
    } catch (const std::exception&) {
        // the closing's own failure is the one to tell
    }
    if (situacao.Qual != TSituacaoFechamento::TQual::Aberto)
        Fechado(situacao.Aviso);
    else
        Dialogs().ShowMessage("Erro ao fechar o caixa: o caixa continua aberto.\r" + motivo);
}

// The connection broke during the closing and this closing was not stored
// (the database layer knows): the server is asked what became of the
// register. Closed by someone else, that is told; still open, the cashier
// tries again.
void TfPrincipal::ConfereFechamentoPerdido(const std::string& falha) {
    TSituacaoFechamento situacao;
    try {
        situacao = fechamento_->Confere();
    } catch (const std::exception&) {
        Mensagem(1, fechamento_->AvisoNaoGravado() + "\r" + falha);
        return;
    }
    if (situacao.Qual == TSituacaoFechamento::TQual::Aberto) {
        Mensagem(1, "Erro ao fechar o caixa. O caixa continua aberto; tente de novo.\r" + falha);
        return;
    }
    Fechado(situacao.Aviso);
}

std::vector<TfPrincipal::TLinhaAberta> TfPrincipal::LeLinhasAbertas() {
    TDbDataSet& q = DM->qperdas;
    std::vector<TLinhaAberta> linhas;
    q.Close();
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        TLinhaAberta l{q.FieldByName("codigo").Value(), q.FieldByName("cliente").AsInteger(),
                       q.FieldByName("ptotal").AsCurrency(), {}};
        for (const char* campo : {"data", "hora", "cliente", "garcon", "produto", "punitario", "quantidade", "ptotal",
                                  "mesa", "acabamento"})
            l.perda.push_back(q.FieldByName(campo).Value());
        linhas.push_back(std::move(l));
    }
    q.Close();
    return linhas;
}

// Each line read becomes a loss of the register being closed and leaves its
// tab; a line a waiter adds meanwhile stays open for the next register. A
// line that left its tab meanwhile (received on another terminal) stops the
// closing, so the amount asked about is exactly the amount written off.
void TfPrincipal::BaixaPedidosAbertos(const std::vector<TLinhaAberta>& linhas) {
    TDbQuery perda(DM->Banco, &DM->transacao);
    perda.SetSQL("insert into perdas values(:codigo,:data,:hora,:cliente,:garcon,:produto,:punitario,:quantidade,"
                 ":ptotal,:mesa,:caixa,:acabamento)");
    TComandaAberta comanda(DM->Banco, DM->transacao);
    const char* const campos[] = {"data",      "hora",       "cliente", "garcon", "produto",
                                  "punitario", "quantidade", "ptotal",  "mesa",   "acabamento"};
    for (const TLinhaAberta& l : linhas) {
        if (!comanda.Marca(l.codigo, l.cliente))
            throw Exception("Uma comanda aberta mudou durante o fechamento do caixa");
        perda.ParamByName("codigo").SetInteger(CodigoGerado(DM->Banco, "perdas"));
        for (size_t i = 0; i < l.perda.size(); ++i) perda.ParamByName(campos[i]).SetValue(l.perda[i]);
        perda.ParamByName("caixa").SetInteger(vncaixa);
        perda.ExecSQL();
        comanda.Apaga(l.codigo);
    }
}

void TfPrincipal::MarcaCaixaFechado() {
    TDbQuery fecha(DM->Banco, &DM->transacao);
    // Only an open register: one another terminal closed meanwhile keeps its
    // closing, and this one stops before its report.
    fecha.SetSQL("update caixa set datafechamento = :datafechamento, horafechamento = :horafechamento, sit = :sit "
                 "where codigo = :codigo and sit = 'A'");
    TDateTime agora = Now();
    fecha.ParamByName("datafechamento").SetDate(agora);
    fecha.ParamByName("horafechamento").SetTime(agora);
    fecha.ParamByName("sit").SetString("F");
    fecha.ParamByName("codigo").SetInteger(vncaixa);
    fecha.ExecSQL();
    if (fecha.RowsAffected() == 0) throw Exception("O caixa " + std::to_string(vncaixa) + " já não está aberto");
}

// The closing report, then the commit of the closing.
void TfPrincipal::EmiteFechamento() {
    DM->qConfig.Open();
    std::string impcaixa = DM->qConfig.IsEmpty() ? "" : DM->qConfig.FieldByName("IMPCAIXA").AsString();
    ProcessMessagesFor(EsperaFechamento);
    FechamentoCaixa(vncaixa, impcaixa);
    DM->transacao.CommitRetaining();
    DM->qConfig.Close();
}
