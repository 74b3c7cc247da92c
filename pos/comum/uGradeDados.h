#pragma once
// A grid over a record set: the rows of TModeloDados, whole rows selected,
// the record set moved to the row the user picks (so its details follow),
// and sorting by a click on a column title: ascending, descending on a
// second click on the same column, ascending again after that. Every column
// is as wide as its title and what its rows show, measured again each time
// the rows are shown (a text longer than the column was made for widens it,
// up to ConteudoMaximo characters; numbers and dates always whole); the last
// one takes the room left.
#include <QTableView>

#include <functional>
#include <string>
#include <vector>

#include "platform/ui/uModeloDados.h"

class TGradeDados : public QTableView {
    Q_OBJECT
public:
    TGradeDados(TDbRecordSet& dados, std::vector<TColunaGrade> colunas, QWidget* parent = nullptr);

    TModeloDados& Modelo() { return *modelo_; }
    TDbRecordSet& Dados() { return dados_; }

    // Shows the record set as it is now, on its current record.
    void Mostra();
    // A click on the title of a column.
    void ClicaTitulo(int coluna);
    // The order chosen: the field, with ":D" when descending; empty when none.
    std::string Indice() const;
    // Makes the row current (0-based, in the grid's order): the record set
    // moves to its record.
    void SelecionaLinha(int linha);
    // Record numbers (1-based) of the selected rows, in the grid's order.
    std::vector<int> Selecionados() const;
    // The width that shows every column whole without a sideways scroll:
    // the columns' own widths, the frame and a vertical scroll bar.
    int LarguraDasColunas() const;

    // The widest a column grows to show the texts of its rows whole, in
    // characters: past it a long text is cut rather than pushing the other
    // columns out of sight (a number or a date is never cut).
    static constexpr int ConteudoMaximo = 60;
    // Rows measured for the width of their texts.
    static constexpr int LinhasMedidas = 200;

    // After the record set moved to the row the user picked.
    std::function<void()> AoMudarRegistro;

protected:
    void resizeEvent(QResizeEvent* evento) override;

private:
    void EstendeUltima();
    void AjustaAoConteudo();
    int Largura(int caracteres) const;
    void LinhaAtualMudou(int linha);
    void MostraAtual();

    TDbRecordSet& dados_;
    TModeloDados* modelo_;
    bool mostrando_ = false;
    std::vector<int> proprias_;  // each column's own width: its title and its declared width
    std::vector<int> larguras_;  // that, or wider to its rows' content as last shown
};
