#pragma once
// The rows of a record set as a table model for the grids: one column per
// field given, read straight from the record set's buffer when painted,
// texts in the pt-BR formats (dates, times, numbers with their places). The
// model keeps an order of its own over the records, so a grid can be sorted
// by a column without moving or reloading the record set.
#include <QAbstractTableModel>
#include <QColor>

#include <functional>
#include <string>
#include <utility>
#include <vector>

class TDbRecordSet;
class TDbValue;

struct TColunaGrade {
    std::string campo;
    std::string titulo;
    int casas = -1;    // places of a number column; -1: whole numbers as they are, NUMERIC with 2
    int largura = 0;   // width in characters; 0: the title's
    int digitos = 0;   // whole numbers with at least this many digits, zeros on the left
    // What a stored code means, shown in its place ({"A", "Aberto"}); a code
    // not listed is shown as it is.
    std::vector<std::pair<std::string, std::string>> significados = {};
};

// The order of the grids' sorting: nulls first; numbers and dates by value;
// texts byte by byte.
bool MenorValor(const TDbValue& a, const TDbValue& b);

class TModeloDados : public QAbstractTableModel {
    Q_OBJECT
public:
    TModeloDados(TDbRecordSet& dados, std::vector<TColunaGrade> colunas, QObject* parent = nullptr);

    int rowCount(const QModelIndex& pai = {}) const override;
    int columnCount(const QModelIndex& pai = {}) const override;
    QVariant data(const QModelIndex& indice, int papel = Qt::DisplayRole) const override;
    QVariant headerData(int secao, Qt::Orientation orientacao, int papel = Qt::DisplayRole) const override;

    // Reads the record set again (after it opened, closed, moved or changed),
    // keeping the order chosen.
    void Recarrega();
    // Orders the rows by a column (-1: the record set's own order).
    void Ordena(int coluna, bool decrescente);
    int ColunaOrdem() const { return colunaOrdem_; }
    bool Decrescente() const { return decrescente_; }

    // The record (0-based) shown on a row, and the row that shows a record
    // (-1 when none).
    int Registro(int linha) const;
    int Linha(int registro) const;
    const std::vector<TColunaGrade>& Colunas() const { return colunas_; }
    // The text a cell shows.
    std::string Texto(int linha, int coluna) const;
    // Whether a column shows numbers or dates (not codes shown by meaning).
    bool NumeroOuData(int coluna) const;

    // The background of a record's row; an invalid colour keeps the grid's.
    std::function<QColor(int registro)> CorDaLinha;
    // The text colour of a record's row; an invalid colour keeps the grid's
    // (a selected row keeps the grid's highlighted text).
    std::function<QColor(int registro)> CorDoTexto;

private:
    const TDbValue* Valor(int linha, int coluna) const;
    std::string TextoDe(const TDbValue& v, int coluna) const;
    void AplicaOrdem();

    TDbRecordSet& dados_;
    std::vector<TColunaGrade> colunas_;
    std::vector<int> campos_;  // field index per column; -1 when the field is missing
    std::vector<int> ordem_;   // record per row
    int colunaOrdem_ = -1;
    bool decrescente_ = false;
};
