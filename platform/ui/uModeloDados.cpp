/*
 * Shows a record set's rows in grids without copying them: Recarrega maps each column to a field
 * index (campos_) and each visible row to a record index (ordem_), and data reads the value from
 * the record set's buffer through both maps at paint time. Until the first Recarrega the model has
 * no rows and every column is unmapped. Ordena stores the column and direction and reloads, and
 * AplicaOrdem re-sorts ordem_ on every reload, so the chosen order survives the record set being
 * reopened. The colour callbacks and Registro/Linha all speak in record indexes, so they stay
 * valid whatever the sort.
 */
#include "platform/ui/uModeloDados.h"

#include <algorithm>
#include <numeric>

#include "platform/FormatBR.h"
#include "platform/db/DbRecordSet.h"

namespace {

// Integer and decimal types; these are the cells aligned right and compared by value when sorting.
bool Numerico(TFieldType t) {
    return t == TFieldType::SmallInt || t == TFieldType::Integer || t == TFieldType::Int64 ||
           t == TFieldType::Numeric || t == TFieldType::Double;
}

bool Data(TFieldType t) { return t == TFieldType::Date || t == TFieldType::Time || t == TFieldType::Timestamp; }

// Null becomes "". With casas -1, integer types keep their own text and NUMERIC/DOUBLE take 2
// places; with casas 0 or more every numeric type goes through FormatBR::Numero, so an Integer 7
// with casas 2 is shown as a decimal.
std::string Formata(const TDbValue& v, int casas) {
    if (v.IsNull()) return "";
    switch (v.Type()) {
    case TFieldType::Date:
        return FormatBR::Data(v.AsDateTime());
    case TFieldType::Time:
        return FormatBR::Hora(v.AsDateTime());
    case TFieldType::Timestamp:
        return FormatBR::DataHora(v.AsDateTime());
    case TFieldType::Numeric:
    case TFieldType::Double:
        return FormatBR::Numero(v.AsDouble(), casas < 0 ? 2 : casas);
    case TFieldType::SmallInt:
    case TFieldType::Integer:
    case TFieldType::Int64:
        return casas < 0 ? v.AsString() : FormatBR::Numero(v.AsDouble(), casas);
    case TFieldType::Blob:
        return "(BLOB)";  // a picture or other bytes: not text to show
    default:
        return v.AsString();
    }
}

} // namespace

// Two nulls compare equal (false both ways), and a null sorts before any value. Mixed kinds, such
// as a number against a text, fall back to comparing their strings.
bool MenorValor(const TDbValue& a, const TDbValue& b) {
    if (a.IsNull() || b.IsNull()) return a.IsNull() && !b.IsNull();
    if (Numerico(a.Type()) && Numerico(b.Type())) return a.AsDouble() < b.AsDouble();
    if (Data(a.Type()) && Data(b.Type())) return a.AsDateTime().Value() < b.AsDateTime().Value();
    return a.AsString() < b.AsString();
}

// Every column starts unmapped (-1) and ordem_ starts empty, so nothing shows before the first
// Recarrega.
TModeloDados::TModeloDados(TDbRecordSet& dados, std::vector<TColunaGrade> colunas, QObject* parent)
    : QAbstractTableModel(parent), dados_(dados), colunas_(std::move(colunas)), campos_(colunas_.size(), -1) {}

int TModeloDados::rowCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(ordem_.size());
}

int TModeloDados::columnCount(const QModelIndex& pai) const {
    return pai.isValid() ? 0 : static_cast<int>(colunas_.size());
}

// Null for any row or column out of range, or for a column whose field the record set lacks; the
// row goes through ordem_ to reach its record.
const TDbValue* TModeloDados::Valor(int linha, int coluna) const {
    if (linha < 0 || linha >= rowCount() || coluna < 0 || coluna >= columnCount() || campos_[coluna] < 0)
        return nullptr;
    return &dados_.RowAt(ordem_[linha])[campos_[coluna]];
}

// A code's meaning is matched against the formatted text and returned before any padding. Zeros
// are added only to all-digit text: with digitos 4, "12" becomes "0012", while "-5" or an empty
// cell are left as they are.
std::string TModeloDados::TextoDe(const TDbValue& v, int coluna) const {
    std::string texto = Formata(v, colunas_[coluna].casas);
    for (const auto& [codigo, significado] : colunas_[coluna].significados)
        if (texto == codigo) return significado;
    const size_t digitos = static_cast<size_t>(colunas_[coluna].digitos);
    if (digitos > texto.size() && !texto.empty() && texto.find_first_not_of("0123456789") == std::string::npos)
        texto.insert(0, digitos - texto.size(), '0');
    return texto;
}

std::string TModeloDados::Texto(int linha, int coluna) const {
    const TDbValue* v = Valor(linha, coluna);
    return v ? TextoDe(*v, coluna) : "";
}

QVariant TModeloDados::data(const QModelIndex& indice, int papel) const {
    const TDbValue* v = Valor(indice.row(), indice.column());
    if (!v) return {};
    if (papel == Qt::DisplayRole) return QString::fromStdString(TextoDe(*v, indice.column()));
    if (papel == Qt::TextAlignmentRole && Numerico(v->Type()))
        return QVariant::fromValue(Qt::Alignment(Qt::AlignRight | Qt::AlignVCenter));
    // The callbacks receive the record index, not the row, so a row's colour follows its record
    // after sorting.
    if (papel == Qt::BackgroundRole && CorDaLinha) {
        QColor cor = CorDaLinha(ordem_[indice.row()]);
        if (cor.isValid()) return cor;
    }
    if (papel == Qt::ForegroundRole && CorDoTexto) {
        QColor cor = CorDoTexto(ordem_[indice.row()]);
        if (cor.isValid()) return cor;
    }
    return {};
}

QVariant TModeloDados::headerData(int secao, Qt::Orientation orientacao, int papel) const {
    if (orientacao != Qt::Horizontal || papel != Qt::DisplayRole || secao < 0 || secao >= columnCount()) return {};
    return QString::fromStdString(colunas_[secao].titulo);
}

// False for a column shown through meanings, even when its field is numeric, and for any column
// while the record set is closed.
bool TModeloDados::NumeroOuData(int coluna) const {
    if (coluna < 0 || coluna >= columnCount() || campos_[coluna] < 0 || !dados_.Active() ||
        !colunas_[coluna].significados.empty())
        return false;
    const TFieldType tipo = dados_.FieldDefs()[campos_[coluna]].Type;
    return Numerico(tipo) || Data(tipo);
}

void TModeloDados::Recarrega() {
    beginResetModel();
    ordem_.clear();
    if (dados_.Active()) {
        // Field indexes are looked up again on each reload, since the record set may have been
        // reopened with other fields.
        for (size_t c = 0; c < colunas_.size(); ++c) campos_[c] = dados_.FieldDefs().IndexOf(colunas_[c].campo);
        ordem_.resize(dados_.RecordCount());
        // Starts from the record set's own order (0, 1, 2, …), which AplicaOrdem then sorts in
        // place.
        std::iota(ordem_.begin(), ordem_.end(), 0);
        AplicaOrdem();
    }
    endResetModel();
}

void TModeloDados::Ordena(int coluna, bool decrescente) {
    colunaOrdem_ = coluna;
    decrescente_ = decrescente;
    Recarrega();
}

// The stable sort keeps rows with equal values in the record set's order. Descending swaps the
// arguments of MenorValor, which also moves nulls to the end.
void TModeloDados::AplicaOrdem() {
    if (colunaOrdem_ < 0 || colunaOrdem_ >= columnCount() || campos_[colunaOrdem_] < 0) return;
    const int campo = campos_[colunaOrdem_];
    std::stable_sort(ordem_.begin(), ordem_.end(), [&](int a, int b) {
        const TDbValue& va = dados_.RowAt(a)[campo];
        const TDbValue& vb = dados_.RowAt(b)[campo];
        return decrescente_ ? MenorValor(vb, va) : MenorValor(va, vb);
    });
}

int TModeloDados::Registro(int linha) const {
    return linha >= 0 && linha < rowCount() ? ordem_[linha] : -1;
}

// Linear search over ordem_, so the cost grows with the row count.
int TModeloDados::Linha(int registro) const {
    auto it = std::find(ordem_.begin(), ordem_.end(), registro);
    return it == ordem_.end() ? -1 : static_cast<int>(it - ordem_.begin());
}
