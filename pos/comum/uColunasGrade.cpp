/*
 * Sizes every header section to its content, then lets the name column stretch into the remaining
 * width.
 */
#include "pos/comum/uColunasGrade.h"

#include <QHeaderView>
#include <QTableWidget>

void AjustaColunas(QTableWidget* grade, int colunaNome) {
    QHeaderView* cabecalho = grade->horizontalHeader();
    cabecalho->setSectionResizeMode(QHeaderView::ResizeToContents);
    cabecalho->setSectionResizeMode(colunaNome, QHeaderView::Stretch);
}
