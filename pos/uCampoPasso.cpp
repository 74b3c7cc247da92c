/*
 * Builds one row of a grid: the label, the − button, the digits field and the + button in columns
 * 0 to 3. The buttons step the field's text through PassoNumero.
 */
#include "pos/uCampoPasso.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>

#include "pos/uCampoNumerico.h"

QLineEdit* CampoComPasso(QGridLayout& grade, int linha, const QString& rotulo, const QString& nome) {
    auto* campo = new QLineEdit;
    campo->setObjectName(nome);
    campo->setValidator(new QRegularExpressionValidator(QRegularExpression("\\d{0,6}"), campo));
    auto passo = [campo](int p) {
        campo->setText(QString::fromStdString(PassoNumero(campo->text().toStdString(), p, 0)));
    };
    auto* menos = new QPushButton("-");
    menos->setObjectName(nome + "Menos");
    // Off, so that pressing Enter in the dialog does not trigger a step button.
    menos->setAutoDefault(false);
    // The field is the context, so the steps disconnect when the field is destroyed.
    QObject::connect(menos, &QPushButton::clicked, campo, [passo] { passo(-1); });
    auto* mais = new QPushButton("+");
    mais->setObjectName(nome + "Mais");
    mais->setAutoDefault(false);
    QObject::connect(mais, &QPushButton::clicked, campo, [passo] { passo(1); });
    grade.addWidget(new QLabel(rotulo), linha, 0);
    grade.addWidget(menos, linha, 1);
    grade.addWidget(campo, linha, 2);
    grade.addWidget(mais, linha, 3);
    return campo;
}
