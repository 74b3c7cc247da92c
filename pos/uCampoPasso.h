#pragma once
// A digits field (at most 6) between its − and + buttons, as the small
// dialogs of the orders map use them: the buttons step the field by 1
// (PassoNumero: an unreadable value becomes 1, − acts only above 1). The field
// is named `nome`; its buttons `nome` + "Menos" and `nome` + "Mais".
#include <QString>

class QGridLayout;
class QLineEdit;

QLineEdit* CampoComPasso(QGridLayout& grade, int linha, const QString& rotulo, const QString& nome);
