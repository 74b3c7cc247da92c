#pragma once
// The main window: runs the login, shows the company, holds the state the
// other forms read (open register, logged-in user, sale kind), hosts the
// sales-floor views in its central panel, and carries the buttons of the cash
// register, the management menu, the print-server program and the REST
// server. Closing it asks first, then stops the REST server and asks the
// print-server program to close.
#include <QMainWindow>

#include <array>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "platform/Currency.h"
#include "platform/db/DbValue.h"

class QLabel;
class QPushButton;
class QTimer;
class TRotuloElidido;
class TTeclado;
class TfVendaRapida;
class TFechamentoEnviado;

class TfPrincipal : public QMainWindow {
    Q_OBJECT

public:
    // Needs DM. Sets fPrincipal.
    TfPrincipal();
    ~TfPrincipal() override;

    // State of the session, read by the views through the callbacks given to them.
    std::string vcaixaaberto = "N";  // "S" while a register is open
    int vncaixa = 0;                 // caixa.codigo of the open register
    int vusucod = 0;                 // code of the logged-in user
    std::string vusunome;            // login of the logged-in user
    std::string vlogado = "N";       // "S" once a login succeeded
    int vtipovenda = 1;              // 1 quick sale, 2 orders map
    std::string vrecibo = "S";       // "S": a receipt is wanted
    // The pause before the closing report is made, once the closing is confirmed.
    std::chrono::milliseconds EsperaFechamento{1500};

    // Colours of the state buttons (Delphi BGR values).
    static constexpr int CorVerde = 3587207;
    static constexpr int CorVermelha = 255;

    void FormShow();
    // The question before closing; true lets the window close.
    bool FormCloseQuery();
    void CarregaLogoTipo();
    void Iniciar();
    // The register `numero` was opened here: the window shows it open.
    void CaixaAberto(int numero);
    void AtivaServidorRDW();
    void MostraAvisoServidor();

    void btnVendaRapidaClick();
    void btnMapaPedidosClick();
    void btnDashBoardClick();
    void btnCaixaClick();
    void btnConfigClick();
    void btnServerPrinterClick();
    void btnServerComandaClick();
    void statusServerTimer();
    // Follows the register another terminal opens or closes: the state, the
    // cash button and the status bar, read again every orders-map refresh
    // period. A failed read changes nothing and shows nothing.
    void tmCaixaTimer();

    // The view shown in the central panel under that class name, once created.
    QWidget* Visao(const std::string& classe) const;
    // The orders map's "Pedido": sale kind 2, the view buttons switched as
    // for the quick sale, and the quick sale created (not shown) for the map
    // to fill in the tab.
    TfVendaRapida* VendaRapidaDoMapa();

    std::array<QLabel*, 7> barStatus{};  // the status bar's panels
    QWidget* pbarra;
    QWidget* Panel1;
    QLabel* imgLogo;
    QLabel* lbEmpresa;
    QPushButton* btnDashBoard;
    QPushButton* btnServerComanda;
    QPushButton* btnServerPrinter;
    QPushButton* btnVendaRapida;
    QPushButton* btnMapaPedidos;
    QPushButton* btnCaixa;
    QPushButton* btnConfig;
    QWidget* pnlfundo;
    QLabel* imgfundo;
    TTeclado* teclado;
    QTimer* statusServer;
    QTimer* tmCaixa;

protected:
    void showEvent(QShowEvent* event) override;
    // A click on the button of the view on screen (off, it delivers no
    // action) still tells the units in doubt, as any other action would.
    bool eventFilter(QObject* alvo, QEvent* evento) override;
    void closeEvent(QCloseEvent* event) override;

private:
    void MontaBarra();
    void MontaStatus();
    void MostraCaixa();
    void AposLogin();
    void MostraVisao(const std::string& classe, QPushButton* botao, int cor);
    // `botao` opens the view: its caption names the view to the user.
    QWidget& GaranteVisao(const std::string& classe, const QPushButton* botao);
    void AlternaBotoes(QPushButton* botao);
    void PintaBotao(QPushButton* botao, int cor);
    // An open line as read when the closing starts.
    struct TLinhaAberta {
        TDbValue codigo;
        int cliente;
        Currency ptotal;
        std::vector<TDbValue> perda;  // the values of perdas after codigo, caixa given by the closing
    };
    void FechaCaixa();
    void FechaComPedidosAbertos(const std::vector<TLinhaAberta>& linhas, Currency aberto);
    void FechaSemPedidosAbertos();
    // Runs the closing's steps in one unit of work, with input held, and
    // shows the register closed; when a step fails, everything is undone and
    // the cashier is told why (a lost connection with its reason, which is
    // also logged, and what the server holds of the register then).
    void ConcluiFechamento(const std::function<void()>& passos);
    void ConfereFechamentoPerdido(const std::string& falha);
    void AvisaPedidosSemNFCe();
    // `motivo`: the refusal as the cashier reads it (TextoDaFalha).
    void ConfereFechamentoRecusado(const std::string& motivo);
    // Tells `aviso` and shows the register closed.
    void Fechado(const std::string& aviso);
    std::vector<TLinhaAberta> LeLinhasAbertas();
    void BaixaPedidosAbertos(const std::vector<TLinhaAberta>& linhas);
    void MarcaCaixaFechado();
    void EmiteFechamento();

    bool mostrado_ = false;
    bool fechando_ = false;
    // The last closing sent.
    std::unique_ptr<TFechamentoEnviado> fechamento_;
    TRotuloElidido* rotuloImpressora_ = nullptr;  // status panel 5
    TRotuloElidido* rotuloBanco_ = nullptr;      // status panel 6
    std::map<std::string, std::unique_ptr<QWidget>> visoes_;
};

// The main window while it exists.
extern TfPrincipal* fPrincipal;
