/*
 * Runs the login dialog: the user name and password fields upper-case what is typed, Enter walks
 * from the name to the password to Acessar and presses a focused button, and Acessa checks the
 * typed pair against the `usuarios` row of that login. On success the row is read again, copied
 * into DM->tabLogin, and kept as the result before accept(). The style combo writes each choice to
 * rota.ini and applies it at once, and btTeclado toggles the on-screen keyboard panel, resizing
 * and re-centring the fixed-size dialog.
 */
#include "pos/principal/uLogin.h"

#include <QApplication>
#include <QCloseEvent>
#include <QComboBox>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QScreen>
#include <QStyle>
#include <QStyleFactory>
#include <QTimer>
#include <QValidator>
#include <QVBoxLayout>

#include "platform/Exception.h"
#include "platform/IniFile.h"
#include "platform/db/DbQuery.h"
#include "platform/db/EDatabaseError.h"
#include "platform/ui/BotaoOcupado.h"
#include "platform/ui/Dialogs.h"
#include "pos/comum/uTeclado.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// Whatever is typed becomes upper case.
class TMaiusculas : public QValidator {
public:
    using QValidator::QValidator;
    // The text is changed in place and always Acceptable, so nothing typed is refused;
    // setMaxLength still limits the length. The password field uses it too, so the password
    // reaches SenhaConfere in upper case.
    State validate(QString& texto, int&) const override {
        texto = texto.toUpper();
        return Acceptable;
    }
};

QLineEdit* Campo(QWidget* pai, const char* nome) {
    auto* campo = new QLineEdit(pai);
    campo->setObjectName(nome);
    // The validator's parent is the field, so it is deleted with it.
    campo->setValidator(new TMaiusculas(campo));
    return campo;
}

// Enter on the focused button presses it, as Space does.
class TEnterPressiona : public QObject {
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject* alvo, QEvent* evento) override {
        if (evento->type() != QEvent::KeyPress) return false;
        const int tecla = static_cast<QKeyEvent*>(evento)->key();
        if (tecla != Qt::Key_Return && tecla != Qt::Key_Enter) return false;
        // The cast holds because BotaoDoLogin installs this filter on push buttons only; returning
        // true consumes the key, so the dialog's keyPressEvent never sees it.
        static_cast<QPushButton*>(alvo)->click();
        return true;
    }
};

QPushButton* BotaoDoLogin(QWidget* pai, const char* nome, const char* texto) {
    auto* botao = new QPushButton(QString::fromUtf8(texto), pai);
    botao->setObjectName(nome);
    botao->setAutoDefault(false);  // Enter in the fields moves on, never clicks
    botao->installEventFilter(new TEnterPressiona(botao));  // owned by the button
    return botao;
}

// The dialog keeps a fixed 760 width; the keyboard panel adds 235 to the height, and layout
// stretch 1 gives it all of that height.
constexpr int AlturaSemTeclado = 300;
constexpr int AlturaComTeclado = 535;

} // namespace

TfLogin::TfLogin(QWidget* parent)
    : QDialog(parent, Qt::FramelessWindowHint | Qt::Dialog) {
    setObjectName("fLogin");
    setWindowTitle("Acesso ao Sistema");
    setFixedSize(760, AlturaSemTeclado);

    lbl1 = new QLabel(this);
    lbl1->setObjectName("lbl1");
    QFont fonte = lbl1->font();
    fonte.setPointSize(16);
    fonte.setBold(true);
    lbl1->setFont(fonte);

    cbEstilo = new QComboBox(this);
    cbEstilo->setObjectName("cbEstilo");
    cbEstilo->setPlaceholderText("Selecione um Estilo");
    edtusu = Campo(this, "edtusu");
    edtusu->setMaxLength(TamanhoLogin);
    edtsenha = Campo(this, "edtsenha");
    edtsenha->setMaxLength(TamanhoSenha);
    edtsenha->setEchoMode(QLineEdit::Password);
    btnacessar = BotaoDoLogin(this, "btnacessar", "Acessar");
    btncancelar = BotaoDoLogin(this, "btncancelar", "Cancelar");
    btTeclado = BotaoDoLogin(this, "btTeclado", "Teclado");

    pnlteclado = new QWidget(this);
    pnlteclado->setObjectName("pnlteclado");
    TouchKeyboard1 = new TTeclado(TTeclado::Padrao(), pnlteclado);
    TouchKeyboard1->setObjectName("TouchKeyboard1");
    (new QVBoxLayout(pnlteclado))->addWidget(TouchKeyboard1);
    // Hidden until btTeclado shows it, matching the starting height AlturaSemTeclado.
    pnlteclado->hide();

    auto* campos = new QVBoxLayout;
    campos->addWidget(new QLabel("Usuário", this));
    campos->addWidget(edtusu);
    campos->addWidget(new QLabel("Senha", this));
    campos->addWidget(edtsenha);
    auto* botoes = new QHBoxLayout;
    botoes->addWidget(btTeclado);
    botoes->addStretch();
    botoes->addWidget(btnacessar);
    botoes->addWidget(btncancelar);

    auto* layout = new QVBoxLayout(this);
    layout->addWidget(lbl1);
    layout->addWidget(cbEstilo);
    layout->addLayout(campos);
    layout->addLayout(botoes);
    layout->addWidget(pnlteclado, 1);

    // FormCreate: every style compiled into the program, the stored one chosen.
    cbEstilo->addItems(QStyleFactory::keys());
    // Index 0 first, so a stored style name that is not among the keys leaves the first style
    // chosen. On this non-editable combo setCurrentText only selects an existing item.
    cbEstilo->setCurrentIndex(0);
    cbEstilo->setCurrentText(QString::fromStdString(DM->rota.vEstilo));

    // Connected only after the initial selection, so opening the dialog neither rewrites rota.ini
    // nor reapplies the style; only a user's choice does.
    connect(cbEstilo, &QComboBox::currentTextChanged, this, [this] { ExecutaComGuarda([this] { cbEstiloChange(); }); });
    connect(edtusu, &QLineEdit::returnPressed, edtsenha, qOverload<>(&QWidget::setFocus));
    // Enter in the password only moves the focus to Acessar; a further Enter there presses it
    // through TEnterPressiona.
    connect(edtsenha, &QLineEdit::returnPressed, btnacessar, qOverload<>(&QWidget::setFocus));
    connect(btnacessar, &QPushButton::clicked, this, [this] { btnacessarClick(); });
    connect(btncancelar, &QPushButton::clicked, this, [this] { btncancelarClick(); });
    connect(btTeclado, &QPushButton::clicked, this, [this] { btTecladoClick(); });

    Centraliza();
}

// Centred on the screen, also when the keyboard makes it taller.
void TfLogin::Centraliza() {
    // With no primary screen the position stays as it is. For example, an available area centred
    // at (960,520) and a 760x300 dialog whose rect centre is (379,149) moves it to (581,371).
    if (QScreen* tela = QGuiApplication::primaryScreen())
        move(tela->availableGeometry().center() - rect().center());
}

std::string TfLogin::Saudacao() { return Saudacao(Now()); }

std::string TfLogin::Saudacao(TDateTime agora) {
    TDateParts p = DecodeDateTime(agora);
    // Milliseconds since midnight: 12:30:15.250 gives ((12*60+30)*60+15)*1000+250 = 45,015,250,
    // which is at least 12*Hora = 43,200,000, so "Boa Tarde!".
    long ms = ((p.hour * 60L + p.minute) * 60L + p.second) * 1000L + p.msec;
    constexpr long Hora = 3600L * 1000L;
    if (ms >= 6 * Hora && ms < 12 * Hora) return "Bom Dia!";
    // Exactly 18:00:00.000 still counts as afternoon; 18:00:00.001 already falls to "Boa Noite!".
    if (ms >= 12 * Hora && ms <= 18 * Hora) return "Boa Tarde!";
    return "Boa Noite!";
}

void TfLogin::AplicaEstilo(const std::string& estilo) {
    // Without a QApplication there is no style to set, so nothing happens.
    if (!qApp) return;
    QStyle* style = QStyleFactory::create(QString::fromStdString(estilo));
    // QStyleFactory::create returns null for a name it lacks; the style passed to setStyle is
    // owned by the application.
    QApplication::setStyle(style ? style : QStyleFactory::create("Fusion"));
}

void TfLogin::showEvent(QShowEvent* event) {
    QDialog::showEvent(event);
    FormShow();
}

void TfLogin::FormShow() {
    // Reset on each show, so a window-manager close is refused until Acessa succeeds.
    vfechar = false;
    lbl1->setText(QString::fromStdString("Acesso ao Sistema - " + Saudacao()));
    edtusu->setFocus();
}

void TfLogin::closeEvent(QCloseEvent* event) {
    if (FormCloseQuery())
        event->accept();
    else
        event->ignore();
}

// Escape would close the dialog without a login.
void TfLogin::keyPressEvent(QKeyEvent* event) {
    // QDialog's own handling of Escape would reject the dialog.
    if (event->key() == Qt::Key_Escape) return;
    QDialog::keyPressEvent(event);
}

void TfLogin::btTecladoClick() {
    bool mostra = pnlteclado->isHidden();
    // The height changes before the panel shows, then the dialog is re-centred at its new size.
    setFixedHeight(mostra ? AlturaComTeclado : AlturaSemTeclado);
    pnlteclado->setVisible(mostra);
    Centraliza();
}

void TfLogin::cbEstiloChange() {
    std::string estilo = cbEstilo->currentText().toStdString();
    TIniFile(DM->vcam + "rota.ini").WriteString("ESTILO", "TEMA", estilo);
    AplicaEstilo(estilo);
}

void TfLogin::btncancelarClick() {
    // quit only asks the application loop to end; reject closes this dialog's own loop so exec
    // returns, with no result.
    QCoreApplication::quit();
    QDialog::reject();
}

void TfLogin::btnacessarClick() {
    const BotaoOcupado ocupado(btnacessar);
    ExecutaComGuarda([this] { Acessa(); });
}

void TfLogin::Acessa() {
    TDbQuery qlogin(DM->Banco);
    qlogin.SetSQL("select * from usuarios where login = :usuario");
    const QString usuario = edtusu->text();
    bool confere = false;
    // A name longer than the column matches no user; the database's own
    // error text is never shown to whoever is at the login.
    if (usuario.size() <= TamanhoLogin && edtsenha->text().size() <= TamanhoSenha) {
        try {
            qlogin.ParamByName("usuario").SetString(usuario.toStdString());
            qlogin.Open();
            // A login with no row gives the same "Invalid" message as a wrong password.
            confere = !qlogin.IsEmpty() && SenhaConfere(edtsenha->text().toStdString(),
                                                        qlogin.FieldByName("SENHA").AsString(),
                                                        qlogin.FieldByName("CODIGO").AsInteger());
        } catch (const EDbConnectionRefused& e) {
            // The database changed under the waiting login (another version's
            // structure): what the start would say, not a failure to retry.
            qlogin.Close();
            // Only this case shows the exception's own text.
            Mensagem(1, e.Message());
            edtusu->setFocus();
            return;
        } catch (const std::exception&) {
            qlogin.Close();
            Mensagem(1, "Não foi possível verificar o usuário no banco de dados! Tente novamente.");
            edtusu->setFocus();
            return;
        }
    }
    if (!confere) {
        qlogin.Close();
        Dialogs().ShowMessage("Usuário/Senha Inválidos!");
        edtusu->setFocus();
        return;
    }
    qlogin.Close();
    // The parameter still holds the name set above, so the same row is read, now with the hash
    // TrocaSenhaAntiga may have written.
    qlogin.Open();  // the row as stored now (a replaced old password)
    DM->tabLogin.CopyDataSet(qlogin);
    qlogin.Close();
    // Built from the copied row in tabLogin, not from the typed text.
    resultado_ = TUsuarioLogado{DM->tabLogin.FieldByName("CODIGO").AsInteger(),
                                DM->tabLogin.FieldByName("LOGIN").AsString()};
    DM->DefineOperador(resultado_->Login);
    // Set before accept so that FormCloseQuery no longer refuses a close.
    vfechar = true;
    accept();
}

// A hash is checked as such; an old value (scrambled or plain) is accepted
// once and replaced by the hash of the password typed.
bool TfLogin::SenhaConfere(const std::string& senha, const std::string& gravada, int codigo) {
    return ConfereSenhaGuardada(senha, gravada, true, [&](const std::string& hash) {
        // The old stored value goes along with the new hash; the row is chosen by its codigo.
        TrocaSenhaAntiga(DM->Banco, "usuarios", "senha", "codigo", TDbValue(codigo), gravada, hash);
    });
}
