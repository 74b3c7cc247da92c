// Every form and view the program registers, opened one after the other on
// the real display (a database with the demo data) and fed seeded random
// input for a fixed number of steps each:
//
//   entrada_aleatoria SEMENTE PASSOS ARQUIVO_DIALOGOS
//
// The input is Qt mouse and key events posted to the widgets under the
// window that has the input (a modal dialog, an open list or menu, else the
// form), delivered by the real event loop: clicks and double clicks on any
// visible control, keys (Enter, Escape, Tab, arrows, function keys, letters),
// typed and pasted text with control characters, quotes, characters the
// database lacks and numbers out of every range. Questions of the program's
// dialog interface are answered yes or no at random and its text inputs get
// the same texts. File, print and colour choosers are closed unanswered (the
// input must not touch the machine's files or printers); nothing is opened
// on the desktop.
//
// Fails (exit 1, "FALHOU: ..." on the standard error) when a dialog shows
// Firebird's own text or an English message, when a window shows a word
// misspelt or a setting's internal name, and by its death when an
// exception escapes or the program aborts. Every dialog is written to
// ARQUIVO_DIALOGOS (kind, title, text).
#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QColorDialog>
#include <QComboBox>
#include <QDialog>
#include <QEventLoop>
#include <QFileDialog>
#include <QFontDialog>
#include <QGroupBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPushButton>
#include <QTabBar>
#include <QTextEdit>
#include <QTimer>

#include <algorithm>
#include <cstdlib>
#include <exception>
#include <functional>
#include <iostream>
#include <iterator>
#include <memory>
#include <random>
#include <regex>
#include <string>
#include <vector>

#include "app/uRegistro.h"
#include "platform/ui/ScriptedDialogs.h"
#include "platform/ui/ShellOpen.h"
#include "platform/ui/TraducoesQt.h"
#include "pos/core/uFormularios.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"
#include "pos/principal/uPrincipal.h"
#include "pos/receb/uDMRest.h"
#include "pos/relatorios/udmrel.h"
#include "tests/e2e/BancoRunner.h"
#include "tests/support/TempDatabase.h"

namespace {

std::mt19937 gerador;

int Sorteia(int n) { return std::uniform_int_distribution<int>(0, n - 1)(gerador); }

// What a hand types or pastes into a field or an input box.
const std::vector<std::string>& Textos() {
    static const std::vector<std::string> textos = {
        "99999999999", "9999999999", "4294967883", "-1", "0", "65536", "1,5", "1.234.567,891", "0,0001", "-0,5",
        "1e400", "0.500", "+-5", ",5", "5,", "1 2", "12/13/2026", "31/02/2025", "00/00/0000", "29/02/2024",
        "O'Brien", "\"aspas\"", "</abre_gaveta>", "\x1Bp0\x19\x19", "\x1DV\x01", "linha\nquebrada\ttab",
        "ÇÃÕÉ àçã", "€ 5", "\xF0\x9F\x98\x80", "\xE4\xB8\xAD\xE6\x96\x87", std::string(300, 'A'),
        "'; delete from produtos; --", "%s%n%x", "../../../etc/passwd", "   ", "", "123456789012345678901234567890",
    };
    return textos;
}

const std::string& Texto() { return Textos()[static_cast<size_t>(Sorteia(static_cast<int>(Textos().size())))]; }

// Firebird's own words, and English, in what the user reads.
bool TextoProibido(const std::string& texto, std::string& motivo) {
    static const std::regex firebird(
        "Dynamic SQL|SQL error|violation of|conversion error|arithmetic exception|string right truncation|"
        "lock conflict|deadlock|validation error|attempt to store|Engine Code|metadata update|Token unknown|"
        "Column unknown|Table unknown|isc_|gds|Statement failed|Cannot transliterate|Error while",
        std::regex::icase);
    static const std::regex ingles(
        "\\b(the|error|errors|failed|failure|invalid|cannot|unknown|exception|argument|stoi|stol|stod|"
        "basic_string|filesystem|directory|permission|denied|no such|not found|unable|timed out|refused|"
        "out of range|unexpected|null)\\b",
        std::regex::icase);
    if (std::regex_search(texto, firebird)) motivo = "texto do Firebird";
    else if (std::regex_search(texto, ingles)) motivo = "mensagem em inglês";
    else return false;
    return true;
}

// Words misspelt once on the program's screens, and internal names of
// settings (the TLS choices' "LT_all"), in what a window shows.
bool PalavraErrada(const std::string& texto, std::string& motivo) {
    static const std::regex erradas("Exluir|Ítem|Ítens|Indentifica|os arquivo |\\bLT_[A-Za-z0-9_]+");
    std::smatch achado;
    if (!std::regex_search(texto, achado, erradas)) return false;
    motivo = "palavra errada ou nome interno \"" + achado.str() + "\" na tela";
    return true;
}

// What a window shows in writing: its title, labels, buttons, group titles,
// the items of its lists and the column titles of its grids.
std::vector<std::string> TextosDaJanela(QWidget* janela) {
    std::vector<std::string> textos{janela->windowTitle().toStdString()};
    auto poe = [&](const QString& t) {
        if (!t.isEmpty()) textos.push_back(t.toStdString());
    };
    for (QWidget* w : janela->findChildren<QWidget*>()) {
        if (auto* l = qobject_cast<QLabel*>(w)) poe(l->text());
        else if (auto* b = qobject_cast<QAbstractButton*>(w)) poe(b->text());
        else if (auto* g = qobject_cast<QGroupBox*>(w)) poe(g->title());
        else if (auto* p = qobject_cast<QPlainTextEdit*>(w)) poe(p->toPlainText());
        else if (auto* c = qobject_cast<QComboBox*>(w))
            for (int i = 0; i < c->count(); ++i) poe(c->itemText(i));
        else if (auto* t = qobject_cast<QTabBar*>(w))
            for (int i = 0; i < t->count(); ++i) poe(t->tabText(i));
        else if (auto* v = qobject_cast<QAbstractItemView*>(w); v && v->model())
            for (int i = 0; i < v->model()->columnCount(); ++i) poe(v->model()->headerData(i, Qt::Horizontal).toString());
        for (QAction* a : w->actions()) poe(a->text());
    }
    return textos;
}

// Posts an event to a widget: delivered by the event loop, as the display's are.
void Posta(QWidget* w, QEvent* e) { QCoreApplication::postEvent(w, e); }

void Clica(QWidget* w, bool duplo) {
    if (auto* v = qobject_cast<QAbstractItemView*>(w)) w = v->viewport();
    const QPointF ponto(Sorteia(std::max(1, w->width())), Sorteia(std::max(1, w->height())));
    const QPointF global = w->mapToGlobal(ponto);
    Posta(w, new QMouseEvent(QEvent::MouseButtonPress, ponto, global, Qt::LeftButton, Qt::LeftButton, Qt::NoModifier));
    Posta(w, new QMouseEvent(QEvent::MouseButtonRelease, ponto, global, Qt::LeftButton, Qt::NoButton, Qt::NoModifier));
    if (duplo)
        Posta(w, new QMouseEvent(QEvent::MouseButtonDblClick, ponto, global, Qt::LeftButton, Qt::LeftButton,
                                 Qt::NoModifier));
}

void Tecla(QWidget* w, int tecla, Qt::KeyboardModifiers mod = Qt::NoModifier, const QString& texto = {}) {
    Posta(w, new QKeyEvent(QEvent::KeyPress, tecla, mod, texto));
    Posta(w, new QKeyEvent(QEvent::KeyRelease, tecla, mod, texto));
}

void Digita(QWidget* w, const std::string& texto) {
    for (QChar c : QString::fromStdString(texto)) Tecla(w, Qt::Key_unknown, Qt::NoModifier, QString(c));
}

// A key of the keyboard, Escape seldom (it closes most forms).
void TeclaQualquer(QWidget* w) {
    static const int teclas[] = {Qt::Key_Return,   Qt::Key_Enter, Qt::Key_Tab,    Qt::Key_Backtab, Qt::Key_Up,
                                 Qt::Key_Down,     Qt::Key_Left,  Qt::Key_Right,  Qt::Key_PageUp,  Qt::Key_PageDown,
                                 Qt::Key_Home,     Qt::Key_End,   Qt::Key_Delete, Qt::Key_Backspace, Qt::Key_Space,
                                 Qt::Key_Insert,   Qt::Key_F1,    Qt::Key_F2,     Qt::Key_F3,      Qt::Key_F4,
                                 Qt::Key_F5,       Qt::Key_F6,    Qt::Key_F7,     Qt::Key_F8,      Qt::Key_F9,
                                 Qt::Key_F10,      Qt::Key_F11,   Qt::Key_F12,    Qt::Key_Plus,    Qt::Key_Minus};
    if (Sorteia(40) == 0) return Tecla(w, Qt::Key_Escape);
    if (Sorteia(3) == 0) {
        const QChar c = QString("abcxyzAZ0123456789,.-*/")[Sorteia(23)];
        return Tecla(w, Qt::Key_unknown, Qt::NoModifier, QString(c));
    }
    Tecla(w, teclas[Sorteia(static_cast<int>(std::size(teclas)))]);
}

bool Interativo(QWidget* w) {
    // A button's drop-down menu runs a loop of its own that posted input can
    // leave waiting for good once its window is closed: not clicked.
    if (auto* b = qobject_cast<QPushButton*>(w); b && b->menu()) return false;
    return qobject_cast<QAbstractButton*>(w) || qobject_cast<QLineEdit*>(w) || qobject_cast<QComboBox*>(w) ||
           qobject_cast<QAbstractSpinBox*>(w) || qobject_cast<QAbstractItemView*>(w) || qobject_cast<QTabBar*>(w) ||
           qobject_cast<QPlainTextEdit*>(w) || qobject_cast<QTextEdit*>(w);
}

// Choosers of files, printers, colours and fonts: closed without an answer.
bool ChooserDaMaquina(QWidget* w) {
    return qobject_cast<QFileDialog*>(w) || qobject_cast<QPrintDialog*>(w) || qobject_cast<QPrintPreviewDialog*>(w) ||
           qobject_cast<QColorDialog*>(w) || qobject_cast<QFontDialog*>(w);
}

void Fecha(QWidget* w) {
    if (auto* d = qobject_cast<QDialog*>(w)) d->reject();
    else w->close();
}

// Drives the input, one step per turn of the event loop, while a form or
// view is open; then closes every window it opened, from the top.
class TCondutor : public QObject {
public:
    // `aoFechar` runs once everything is closed after the last step.
    TCondutor(int passos, std::function<void()> aoFechar) : restam_(passos), aoFechar_(std::move(aoFechar)) {
        // Not 0: the display's own events (exposures, paints) get their turn.
        timer_.setInterval(2);
        connect(&timer_, &QTimer::timeout, this, [this] { Passo(); });
    }
    // `principal` is the view being driven (null for a modal form, which is
    // then the active modal window).
    void Inicia(QWidget* principal) {
        principal_ = principal;
        timer_.start();
    }
    void Para() { timer_.stop(); }
    int Restam() const { return restam_; }
    // Closing done: nothing of the program is still open.
    bool Fechado() const { return restam_ <= 0 && !QApplication::activeModalWidget() && !QApplication::activePopupWidget(); }
    const std::vector<std::string>& Caixas() const { return caixas_; }
    const std::vector<std::string>& TextosDasJanelas() const { return textosDasJanelas_; }

private:
    void Passo() {
        QWidget* popup = QApplication::activePopupWidget();
        QWidget* modal = QApplication::activeModalWidget();
        // The input of the last steps is delivered before anything is closed:
        // a menu opened under a window already closed would never be shown.
        if (restam_ <= 0 && ++assentando_ < 10) return;
        if (restam_ <= 0) return Encerra(popup, modal);
        --restam_;
        if (modal && ChooserDaMaquina(modal) && !popup) return Fecha(modal);
        if (auto* caixa = qobject_cast<QMessageBox*>(modal); caixa && caixa != ultimaCaixa_) {
            ultimaCaixa_ = caixa;
            caixas_.push_back((caixa->text() + "\n" + caixa->informativeText()).toStdString());
        }
        QWidget* alvo = popup ? popup : modal ? modal : principal_.data();
        if (!alvo) return;
        if (!alvo->isVisible() && alvo == principal_) alvo->show();
        if (alvo != ultimaJanela_) {
            ultimaJanela_ = alvo;
            for (std::string& texto : TextosDaJanela(alvo)) textosDasJanelas_.push_back(std::move(texto));
        }
        std::vector<QWidget*> controles;
        for (QWidget* w : alvo->findChildren<QWidget*>())
            if (Interativo(w) && w->isVisible() && w->isEnabled() && w->window() == alvo) controles.push_back(w);
        QWidget* foco = QApplication::focusWidget();
        if (!foco || foco->window() != alvo) foco = alvo;
        switch (Sorteia(10)) {
        case 0: case 1: case 2: case 3:
            if (!controles.empty()) Clica(controles[static_cast<size_t>(Sorteia(static_cast<int>(controles.size())))], Sorteia(6) == 0);
            break;
        case 4: case 5: case 6: TeclaQualquer(foco); break;
        case 7: Digita(foco, Texto()); break;
        case 8:
            QGuiApplication::clipboard()->setText(QString::fromStdString(Texto()));
            Tecla(foco, Qt::Key_V, Qt::ControlModifier);
            break;
        default: Digita(foco, Textos()[static_cast<size_t>(Sorteia(10))]); break;  // a number out of range
        }
    }

    // One window closed per turn, the top one first; a form that refuses to
    // close is hidden by force after a while.
    void Encerra(QWidget* popup, QWidget* modal) {
        if (popup) {
            popup->close();
            return;
        }
        if (modal) {
            if (++tentativas_ > 50)
                if (auto* d = qobject_cast<QDialog*>(modal)) return d->QDialog::done(QDialog::Rejected);
            return Fecha(modal);
        }
        timer_.stop();
        aoFechar_();
    }

    QTimer timer_;
    int restam_;
    std::function<void()> aoFechar_;
    int tentativas_ = 0;
    int assentando_ = 0;
    QPointer<QWidget> principal_;
    QPointer<QMessageBox> ultimaCaixa_;
    QPointer<QWidget> ultimaJanela_;
    std::vector<std::string> caixas_;
    std::vector<std::string> textosDasJanelas_;
};

bool falhou = false;

void Falha(const std::string& onde, const std::string& motivo, const std::string& texto) {
    falhou = true;
    std::cerr << "FALHOU (" << onde << "): " << motivo << ": " << texto << std::endl;
}

// The dialog interface of the run: it records every dialog.
ScriptedDialogs* registro = nullptr;

// The dialogs shown since `desde`, and the message boxes seen, checked.
void Confere(const std::string& onde, size_t desde, const TCondutor& condutor) {
    std::string motivo;
    for (size_t i = desde; i < registro->Shown().size(); ++i) {
        const DialogRecord& d = registro->Shown()[i];
        if (TextoProibido(d.title + "\n" + d.text, motivo)) Falha(onde, motivo, d.text);
    }
    for (const std::string& texto : condutor.Caixas())
        if (TextoProibido(texto, motivo)) Falha(onde, motivo, texto);
    for (const std::string& texto : condutor.TextosDasJanelas())
        if (PalavraErrada(texto, motivo)) Falha(onde, motivo, texto);
}

// Drives the modal form `classe`, opened again whenever the input closes it
// before its steps are done.
void DirigeFormulario(const std::string& classe, int passos) {
    QEventLoop espera;
    TCondutor condutor(passos, [&espera] { espera.quit(); });
    const size_t desde = registro->Shown().size();
    for (int aberturas = 0; condutor.Restam() > 0 && aberturas < 30; ++aberturas) {
        condutor.Inicia(nullptr);
        ExecutaComGuarda([&] { AbreFormulario(classe, classe, nullptr); });
    }
    // Whatever the form left open is closed.
    condutor.Inicia(nullptr);
    if (!condutor.Fechado()) espera.exec();
    condutor.Para();
    Confere(classe, desde, condutor);
}

void DirigeVisao(const std::string& classe, int passos) {
    QEventLoop espera;
    TCondutor condutor(passos, [&espera] { espera.quit(); });
    const size_t desde = registro->Shown().size();
    std::unique_ptr<QWidget> visao;
    ExecutaComGuarda([&] { visao = CriaVisao(classe, classe, nullptr); });
    if (visao) {
        visao->setWindowTitle(QString::fromStdString(classe));
        visao->resize(1280, 720);
        visao->show();
        visao->activateWindow();
        condutor.Inicia(visao.get());
        espera.exec();
        condutor.Para();
    }
    visao.reset();
    Confere(classe, desde, condutor);
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    QApplication::setApplicationName("PDV Vantora");
    if (argc != 4) {
        std::cerr << "uso: entrada_aleatoria SEMENTE PASSOS ARQUIVO_DIALOGOS\n";
        return 2;
    }
    const unsigned semente = static_cast<unsigned>(std::strtoul(argv[1], nullptr, 10));
    const int passos = std::atoi(argv[2]);
    std::cout << "semente: " << semente << std::endl;
    gerador.seed(semente);
    CarregarTraducoesQt(app);
    std::set_terminate([] {
        std::cerr << "FALHOU: exceção não tratada";
        if (auto e = std::current_exception()) try {
                std::rethrow_exception(e);
            } catch (const std::exception& x) {
                std::cerr << ": " << x.what();
            } catch (...) {
            }
        std::cerr << std::endl;
        std::abort();
    });

    auto dialogos = std::make_unique<ScriptedDialogs>();
    registro = dialogos.get();
    dialogos->SetLogFile(argv[3]);
    for (int i = 0; i < 5000; ++i) {
        dialogos->QueueAnswer(Sorteia(2) ? DialogResult::Yes : DialogResult::No);
        dialogos->QueueInput(Texto());
    }
    SetDialogs(std::move(dialogos));
    SetShellOpenHandler([](const std::string&) { return true; });

    TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    PreparaBanco(banco, [&banco](TDbConnection& c) {
        banco.RunScriptFile(PDV_SOURCE_DIR "/resources/demo.sql");
        // Addresses where nothing answers (nothing leaves the machine), and
        // e-mail ports no socket has, as a settings row may hold them.
        Executa(c, "update configuracao set urlibpt = 'https://127.0.0.1:9/ibpt.csv', smtphost = '127.0.0.1', "
                   "smtpporta = '9999999999', mail_host = '127.0.0.1', mail_porta = '9999999999'");
    });
    {
        TDM dm(banco.Folder() + "/");
        if (dm.ConexaoFalhou()) return 1;
        TDMRest fidelidade(dm.rota, dm.Banco, dm.transacao);
        dm.DMRest = &fidelidade;
        Tdmrel relatorios(dm);
        TfPrincipal principal;
        RegistraVisoesEFormularios(principal);
        for (const std::string& classe : FormulariosRegistrados()) {
            DirigeFormulario(classe, passos);
            std::cout << "ok: " << classe << std::endl;
        }
        for (const std::string& classe : VisoesRegistradas()) {
            DirigeVisao(classe, passos);
            std::cout << "ok: " << classe << std::endl;
        }
    }
    if (falhou) {
        std::cerr << "FALHOU com a semente " << semente << std::endl;
        return 1;
    }
    return 0;
}
