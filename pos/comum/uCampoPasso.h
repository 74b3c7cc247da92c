#pragma once
// Number fields of the small dialogs and the sales screens, and the button
// row those dialogs end with.
//
// CampoComPasso: a digits field (at most 6) between its − and + buttons: the
// buttons step the field by 1
// (PassoNumero: an unreadable value becomes 1, − acts only above 1). The field
// is named `nome`; its buttons `nome` + "Menos" and `nome` + "Mais".
#include <QString>

class QGridLayout;
class QLineEdit;

#include <functional>
#include <utility>
#include <vector>

class QHBoxLayout;
class QObject;

QLineEdit* CampoComPasso(QGridLayout& grade, int linha, const QString& rotulo, const QString& nome);

// Steps the number in the field: − (passo -1) or + (passo 1), see PassoNumero.
void PassoCampo(QLineEdit* campo, int passo, int casasMaximas);

// The whole number typed in the field; raises EConvertError otherwise.
int LeInteiro(const QLineEdit* campo);

// The bounds of a number, named as its field is labelled.
struct TLimite {
    const char* nome;
    int minimo, maximo;
};
// Tile grids that keep every tile readable on a 1366 x 768 screen.
constexpr int MaximoColunasGrade = 5;
constexpr int MaximoLinhasGrade = 6;
// False, after saying the bounds (a warning), when the value lies outside them.
bool Aceita(const TLimite& limite, int valor);

// A row of buttons aligned to the right, each calling its action.
QHBoxLayout* LinhaDeBotoes(QObject* dono, const std::vector<std::pair<QString, std::function<void()>>>& botoes);
