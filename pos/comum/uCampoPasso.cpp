/*
 * Builds labelled number fields between − and + buttons in a grid row, steps and reads them
 * through the uCampoNumerico functions, makes right-aligned button rows and checks a value against
 * named bounds with a warning.
 */
#include "pos/comum/uCampoPasso.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "pos/comum/uCampoNumerico.h"
#include "pos/core/funcoesSistema.h"

QLineEdit* CampoComPasso(QGridLayout& grade, int linha, const QString& rotulo, const QString& nome) {
    auto* campo = new QLineEdit;
    campo->setObjectName(nome);
    // Only 0 to 6 digits are accepted, so there is no sign or comma, and that is why the steps use
    // 0 decimals.
    campo->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), campo));
    auto passo = [campo](int p) { PassoCampo(campo, p, 0); };
    auto* menos = new QPushButton("-");
    menos->setObjectName(nome + "Menos");
    // With autoDefault off, Enter in a dialog does not trigger − or +.
    menos->setAutoDefault(false);
    // The field is the connection's context, so the connection ends when the field is destroyed.
    QObject::connect(menos, &QPushButton::clicked, campo, [passo] { passo(-1); });
    auto* mais = new QPushButton("+");
    mais->setObjectName(nome + "Mais");
    mais->setAutoDefault(false);
    QObject::connect(mais, &QPushButton::clicked, campo, [passo] { passo(1); });
    // The row is laid out as label, −, field and + in columns 0 to 3.
    grade.addWidget(new QLabel(rotulo), linha, 0);
    grade.addWidget(menos, linha, 1);
    grade.addWidget(campo, linha, 2);
    grade.addWidget(mais, linha, 3);
    return campo;
}

void PassoCampo(QLineEdit* campo, int passo, int casasMaximas) {
    // The text is always replaced, so an unreadable text becomes "1".
    campo->setText(QString::fromStdString(PassoNumero(campo->text().toStdString(), passo, casasMaximas)));
}

int LeInteiro(const QLineEdit* campo) { return LeInteiro(campo->text().toStdString()); }

QHBoxLayout* LinhaDeBotoes(QObject* dono, const std::vector<std::pair<QString, std::function<void()>>>& botoes) {
    auto* linha = new QHBoxLayout;
    // The stretch before the buttons pushes them to the right.
    linha->addStretch();
    for (const auto& [legenda, acao] : botoes) {
        auto* botao = new QPushButton(legenda);
        QObject::connect(botao, &QPushButton::clicked, dono, acao);
        linha->addWidget(botao);
    }
    return linha;
}

bool Aceita(const TLimite& limite, int valor) {
    // Both bounds are inclusive: with 1 to 5, the values 1 and 5 pass, while 6 shows "…: informe
    // um número de 1 a 5." and fails.
    if (valor >= limite.minimo && valor <= limite.maximo) return true;
    Mensagem(2, std::string(limite.nome) + ": informe um número de " + std::to_string(limite.minimo) + " a " +
                    std::to_string(limite.maximo) + ".");
    return false;
}
