/*
 * Builds the management menu from one static table of entries, with one group box per group laid
 * out in rows of five buttons. A click checks the entry's right against the logged-in row in
 * DM->tabLogin. It then opens the about dialog, a form through AbreFormulario, or ends the
 * program. The button lambdas hold references into that static table, which lasts for the whole
 * run. Botao finds a button by its caption.
 */
#include "pos/principal/uMenuGerencial.h"

#include <QApplication>
#include <QGridLayout>
#include <QGroupBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

#include "platform/ui/Dialogs.h"
#include "pos/core/uFormularios.h"
#include "pos/core/uGuarda.h"
#include "pos/core/uServidorRest.h"
#include "pos/principal/uSobre.h"
#include "pos/core/udm.h"

namespace {
// Marks the one entry Abre shows itself instead of asking the form registry; compared by value
// with the entry's class name.
constexpr const char* ClasseSobre = "TfSobre";
}

const std::vector<TEntradaMenu>& TfMenuGerencial::Entradas() {
    // Built once on first call and kept until exit, so references taken from it stay valid. The
    // two entries with an empty right are open to every user, and only "Sair da Aplicação" has an
    // empty class.
    static const std::vector<TEntradaMenu> entradas = {
        {"Cadastros", "Produtos", "PRODUTOS", "TfcadProdutos"},
        {"Cadastros", "Grupos", "GRUPOS", "TfcadGrupos"},
        {"Cadastros", "Forma de Pagamento", "FPAGAMENTOS", "TfcadFormasPagto"},
        {"Cadastros", "Clientes", "CLIENTES", "TfcadCliente"},
        {"Cadastros", "Usuários", "USUARIOS", "TfcadUsuarios"},
        {"Cadastros", "Garçon", "GARCON", "TfcadGarcon"},
        {"Cadastros", "Acabamentos", "ACABAMENTO", "TfcadAcabamento"},
        {"Cadastros", "Convênios", "CONVENIOS", "TfcadConvenios"},
        {"Cadastros", "Fornecedores", "ESTOQUE", "TfcadFornecedores"},
        {"Cadastros", "Contas a Pagar", "MASTER", "TfcadApagar"},
        {"Gerencial", "Caixas", "MASTER", "Tfrel_caixa"},
        {"Gerencial", "Entrada de Produtos", "ESTOQUE", "TfcadEntrada"},
        {"Gerencial", "Ficha do Produto", "ESTOQUE", "TfFiltraFichaProd"},
        {"Gerencial", "Perdas", "MASTER", "TfconsPerdas"},
        {"Gerencial", "Cancelamentos", "MASTER", "TfconsCancelamentos"},
        {"Gerencial", "Mais Vendidos", "MASTER", "TfconsMaisVendidos"},
        {"Gerencial", "Sugestão de Compras", "MASTER", "TfconsCompras"},
        {"Gerencial", "Comissão Garçons", "MASTER", "TfconsComGarcon"},
        {"Gerencial", "NFCe", "MASTER", "TfPesqNFCe"},
        {"Gerencial", "Envio de NFCe's por email", "MASTER", "Tfenvioemail"},
        {"Configurações", "Empresa", "CONFIGURACAO", "TfcadConfiguracao"},
        {"Configurações", "Impressoras", "IMPRESSORAS", "TfcadImpressoras"},
        {"Configurações", "Tabela Fiscal", "MASTER", "Tfcad_fiscal"},
        {"Configurações", "Tabela NCM", "MASTER", "TfCadNCM"},
        {"Configurações", "Sobre a Aplicação", "", ClasseSobre},
        {"Configurações", "Sair da Aplicação", "", ""},
    };
    return entradas;
}

bool TfMenuGerencial::TemDireito(const std::string& direito) {
    TDbMemTable& login = DM->tabLogin;
    // With no logged-in row every right is refused.
    if (!login.Active() || login.IsEmpty()) return false;
    // A master user holds every right.
    for (const std::string& flag : {direito, std::string("MASTER")}) {
        const TDbField* campo = login.FindField(flag);
        if (campo && campo->AsString() == "S") return true;
    }
    return false;
}

TfMenuGerencial::TfMenuGerencial(QWidget* parent) : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setWindowTitle("Menu Gerencial");
    setObjectName("fMenuGerencial");
    // At most the screen's height (788 on a taller screen).
    int altura = 788;
    if (QScreen* tela = QGuiApplication::primaryScreen())
        altura = std::min(altura, tela->availableGeometry().height());
    // The width is fixed at 926 whatever the screen.
    setFixedSize(926, altura);

    auto* cabecalho = new QHBoxLayout;
    auto* titulo = new QLabel("MENU GERENCIAL", this);
    QFont fonte = titulo->font();
    fonte.setPointSize(18);
    fonte.setBold(true);
    titulo->setFont(fonte);
    btnFechar = new QPushButton("X", this);
    btnFechar->setObjectName("btnFechar");
    btnFechar->setAutoDefault(false);
    connect(btnFechar, &QPushButton::clicked, this, [this] { btnFecharClick(); });
    cabecalho->addWidget(titulo, 1);
    cabecalho->addWidget(btnFechar);

    auto* layout = new QVBoxLayout(this);
    layout->addLayout(cabecalho);
    // Only entries whose grupo equals one of these three names get a button.
    for (const char* nome : {"Cadastros", "Gerencial", "Configurações"}) {
        auto* grupo = new QGroupBox(QString::fromUtf8(nome), this);
        auto* grade = new QGridLayout(grupo);
        int n = 0;
        for (const TEntradaMenu& e : Entradas()) {
            if (e.grupo != nome) continue;
            auto* botao = new QPushButton(QString::fromStdString(e.legenda), grupo);
            botao->setAutoDefault(false);
            botao->setMinimumHeight(60);
            // e refers into the static table, so the reference is still valid when the button is
            // clicked later.
            connect(botao, &QPushButton::clicked, this, [this, &e] { EntradaClick(e); });
            // Row n/5 and column n%5: the seventh Cadastros entry (n=6) goes to row 1, column 1,
            // and the six Configurações entries fill one row plus one button.
            grade->addWidget(botao, n / 5, n % 5);
            ++n;
        }
        layout->addWidget(grupo);
    }
    // Centred only after the fixed size is set; with no primary screen the position is left as it
    // is.
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

QPushButton* TfMenuGerencial::Botao(const std::string& legenda) const {
    // The first button whose text equals the caption; the table's captions are distinct.
    for (QPushButton* b : findChildren<QPushButton*>())
        if (b->text().toStdString() == legenda) return b;
    return nullptr;
}

void TfMenuGerencial::EntradaClick(const TEntradaMenu& entrada) {
    ExecutaComGuarda([&] {
        // An entry with no right needs no check.
        if (!entrada.direito.empty() && !TemDireito(entrada.direito)) {
            Dialogs().ShowMessage("Você não tem acesso a essa operação");
            return;
        }
        Abre(entrada);
    });
}

void TfMenuGerencial::Abre(const TEntradaMenu& entrada) {
    if (entrada.classe.empty()) {
        SairDaAplicacao();
    } else if (entrada.classe == ClasseSobre) {
        // Modal on the stack, destroyed when exec returns.
        TfSobre sobre(this);
        sobre.exec();
    } else {
        AbreFormulario(entrada.classe, entrada.legenda, this);
    }
}

// Ends the program without the main window's question; the REST server's
// thread is still stopped, since the data it serves from goes away with
// the program.
void TfMenuGerencial::SairDaAplicacao() {
    if (TServidorRest* servidor = ServidorRest()) servidor->Stop();
    // quit ends the application loop once control returns to it; reject first ends this menu's own
    // exec.
    QCoreApplication::quit();
    reject();
}
