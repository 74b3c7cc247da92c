#pragma once
// Pieces the report screens of the back office share: the title bar with
// its close button, the date fields (CampoData), the buttons, and the count panel
// ("Total de Registro: 0" until the first search, then "Total de
// registros: N").
#include <QString>

#include <functional>

#include "platform/ui/CampoData.h"

class QDateEdit;
class QDialog;
class QLabel;
class QPushButton;
class QVBoxLayout;
class QWidget;
class TDbRecordSet;

namespace TelaRelatorio {

// A bold title with a close button ("X") at its right, added to `layout`.
QLabel* BarraDeTitulo(QDialog& tela, const char* titulo, QVBoxLayout& layout);
QPushButton* Botao(const char* texto, const char* nome, QWidget* dono, std::function<void()> acao);
QLabel* PainelContagem();
void MostraContagem(QLabel& painel, const TDbRecordSet& dados);

} // namespace TelaRelatorio
