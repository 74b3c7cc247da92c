/*
 * Turns pages into plain text. TReportTextLines::Le supplies the text lines with their items and
 * page. Each item is written into a character row at the column its position and alignment give,
 * on a 2.54 mm grid. A form feed goes before the first line of each later page.
 */
#include "platform/report/ReportPlainTextExport.h"

#include <QString>

#include <algorithm>
#include <cmath>

#include "platform/ArquivoAtomico.h"
#include "platform/report/ReportTextLines.h"

namespace {

constexpr double kMmPorColuna = 2.54;

// Rounds to the nearest column: 25.4 mm gives column 10.
int Coluna(double mm) { return static_cast<int>(std::lround(mm / kMmPorColuna)); }

// Writes `texto` into the line (characters, not bytes) from column `inicio`.
void Coloca(QString& linha, int inicio, const QString& texto) {
    // A start before column 0 is moved to 0. Later items overwrite earlier ones where they
    // overlap.
    inicio = std::max(0, inicio);
    // The row is padded with spaces only as far as this text needs.
    if (linha.size() < inicio + texto.size()) linha = linha.leftJustified(inicio + texto.size(), ' ');
    linha.replace(inicio, texto.size(), texto);
}

QString Linha(const TReportDocument& doc, const TReportTextLine& l) {
    QString linha;
    for (const TReportItem* item : l.Itens) {
        // Newlines become spaces so one item stays on one output row.
        QString texto = QString::fromStdString(doc.TextoFinal(*item, l.Pagina)).replace('\n', ' ');
        int inicio = Coluna(item->Rect.left());
        // A right-aligned text ends at its right edge's column. With a right edge at 50.8 mm
        // (column 20) and 5 characters, it starts at column 15. A centred text starts half its
        // length before the centre column.
        if (item->Alinhamento & Qt::AlignRight) inicio = Coluna(item->Rect.right()) - static_cast<int>(texto.size());
        else if (item->Alinhamento & Qt::AlignHCenter)
            inicio = Coluna(item->Rect.center().x()) - static_cast<int>(texto.size()) / 2;
        Coloca(linha, inicio, texto);
    }
    return linha;
}

} // namespace

std::string TReportPlainTextExport::Texto(const TReportDocument& doc) const {
    std::string saida;
    size_t pagina = 0;
    for (const TReportTextLine& l : TReportTextLines::Le(doc)) {
        // pagina starts at 0, so lines of the first page get no form feed before them.
        if (l.Pagina != pagina) saida += '\f';
        pagina = l.Pagina;
        saida += Linha(doc, l).toStdString() + "\n";
    }
    return saida;
}

void TReportPlainTextExport::Salva(const TReportDocument& doc, const std::string& arquivo) const {
    arquivo::GravarAtomico(arquivo, Texto(doc));
}
