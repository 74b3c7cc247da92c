#pragma once
// The columns of a line list: each sized to its content and its title, the
// name column taking the width that is left.
class QTableWidget;

void AjustaColunas(QTableWidget* grade, int colunaNome);
