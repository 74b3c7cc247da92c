#include "pos/comum/uGradeDados.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QStyle>

#include <algorithm>

#include "platform/db/DbRecordSet.h"
#include "pos/core/uGuarda.h"

TGradeDados::TGradeDados(TDbRecordSet& dados, std::vector<TColunaGrade> colunas, QWidget* parent)
    : QTableView(parent), dados_(dados), modelo_(new TModeloDados(dados, std::move(colunas), this)) {
    setModel(modelo_);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setAlternatingRowColors(false);
    verticalHeader()->hide();
    verticalHeader()->setDefaultSectionSize(fontMetrics().height() + 6);
    horizontalHeader()->setSectionsClickable(true);
    horizontalHeader()->setSectionResizeMode(QHeaderView::Interactive);
    const QFontMetrics medida = horizontalHeader()->fontMetrics();
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        const TColunaGrade& coluna = modelo_->Colunas()[c];
        // The title with room for the sort arrow, never less than the header asks for it.
        const int titulo = std::max(medida.horizontalAdvance(QString::fromStdString(coluna.titulo)) + 28,
                                    horizontalHeader()->sectionSizeHint(c));
        proprias_.push_back(std::max({titulo, 70, Largura(coluna.largura)}));
        setColumnWidth(c, proprias_.back());
    }
    larguras_ = proprias_;
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int c) { ClicaTitulo(c); });
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex& atual, const QModelIndex&) { LinhaAtualMudou(atual.row()); });
}

// The last column takes the room the others leave, never less than its own
// width (a last column stretched into too little room cut its title to
// "Qua"): when the columns do not fit, the grid scrolls sideways instead.
void TGradeDados::resizeEvent(QResizeEvent* evento) {
    QTableView::resizeEvent(evento);
    EstendeUltima();
}

void TGradeDados::EstendeUltima() {
    QHeaderView* titulos = horizontalHeader();
    int ultima = -1;
    int outras = 0;
    for (int v = 0; v < titulos->count(); ++v) {
        const int c = titulos->logicalIndex(v);
        if (titulos->isSectionHidden(c)) continue;
        if (ultima >= 0) outras += titulos->sectionSize(ultima);
        ultima = c;
    }
    if (ultima < 0 || ultima >= static_cast<int>(larguras_.size())) return;
    setColumnWidth(ultima, std::max(larguras_[ultima], viewport()->width() - outras));
}

int TGradeDados::Largura(int caracteres) const {
    return fontMetrics().horizontalAdvance(QString(caracteres, QChar('0'))) + 12;
}

// Each time the rows change, every column takes its own width or, wider,
// what its rows show, measured as the grid paints them (font, margins): a
// supplier's name of 45 letters in a column made for 30 is shown whole, and
// a later list of other rows is measured again, never left with the widths
// of an earlier one. Only a long text gives way, past ConteudoMaximo; a
// number or a date is always whole.
void TGradeDados::AjustaAoConteudo() {
    const int teto = Largura(ConteudoMaximo);
    const int linhas = std::min(modelo_->rowCount(), LinhasMedidas);
    // The delegate's measure, the grid's line and a little more: a text
    // measured to the pixel is cut by the rounding of its letters' widths.
    const int folga = (showGrid() ? 1 : 0) + 6;
    larguras_ = proprias_;
    for (int c = 0; c < modelo_->columnCount(); ++c) {
        int& largura = larguras_[static_cast<size_t>(c)];
        int conteudo = 0;
        for (int l = 0; l < linhas; ++l)
            conteudo = std::max(conteudo, sizeHintForIndex(modelo_->index(l, c)).width() + folga);
        if (!modelo_->NumeroOuData(c)) conteudo = std::min(conteudo, teto);
        largura = std::max(largura, conteudo);
        setColumnWidth(c, largura);
    }
    EstendeUltima();
}

int TGradeDados::LarguraDasColunas() const {
    int total = 2 * frameWidth() + style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    for (int largura : larguras_) total += largura;
    return total;
}

void TGradeDados::Mostra() {
    mostrando_ = true;
    modelo_->Recarrega();
    AjustaAoConteudo();
    MostraAtual();
    mostrando_ = false;
}

void TGradeDados::MostraAtual() {
    const int linha = dados_.Active() && !dados_.IsEmpty() ? modelo_->Linha(dados_.RecNo() - 1) : -1;
    if (linha < 0) return;
    setCurrentIndex(modelo_->index(linha, 0));
    scrollTo(modelo_->index(linha, 0));
}

void TGradeDados::ClicaTitulo(int coluna) {
    const bool decrescente = modelo_->ColunaOrdem() == coluna && !modelo_->Decrescente();
    mostrando_ = true;
    modelo_->Ordena(coluna, decrescente);
    MostraAtual();
    mostrando_ = false;
}

std::string TGradeDados::Indice() const {
    const int c = modelo_->ColunaOrdem();
    if (c < 0) return "";
    return modelo_->Colunas()[c].campo + (modelo_->Decrescente() ? ":D" : "");
}

void TGradeDados::SelecionaLinha(int linha) {
    selectRow(linha);
    setCurrentIndex(modelo_->index(linha, 0));
}

std::vector<int> TGradeDados::Selecionados() const {
    std::vector<int> linhas;
    for (const QModelIndex& i : selectionModel()->selectedRows()) linhas.push_back(i.row());
    std::sort(linhas.begin(), linhas.end());
    std::vector<int> registros;
    for (int l : linhas) registros.push_back(modelo_->Registro(l) + 1);
    return registros;
}

void TGradeDados::LinhaAtualMudou(int linha) {
    if (mostrando_) return;
    const int registro = modelo_->Registro(linha);
    if (registro < 0 || !dados_.Active() || dados_.RecNo() == registro + 1) return;
    ExecutaComGuarda([&] {
        dados_.SetRecNo(registro + 1);
        if (AoMudarRegistro) AoMudarRegistro();
    });
}
