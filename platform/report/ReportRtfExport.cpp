/*
 * Builds an RTF document. Its header holds one Arial font, the paper size in twips and left/right
 * margins equal to the leftmost text's position. Each text line becomes a paragraph: first the tab
 * stops of its items, then each item's text after a tab. A \page is written whenever the page
 * changes.
 */
#include "platform/report/ReportRtfExport.h"

#include <QString>

#include <sstream>

#include "platform/ArquivoAtomico.h"
#include "platform/report/ReportTextLines.h"

namespace {

// 1440 twips per inch: 10 mm gives 566.93, rounded to 567.
long Twips(double mm) { return static_cast<long>(mm * 1440 / 25.4 + 0.5); }

// Text with RTF's escapes; characters beyond ASCII as \uN?.
std::string Escapa(const std::string& s) {
    std::string r;
    for (QChar c : QString::fromStdString(s)) {
        ushort u = c.unicode();
        // Backslash and braces are prefixed with a backslash.
        if (u == '\\' || u == '{' || u == '}') r += '\\', r += static_cast<char>(u);
        else if (u == '\n') r += "\\line ";
        else if (u < 128) r += static_cast<char>(u);
        else r += "\\u" + std::to_string(static_cast<short>(u)) + "?";
    }
    return r;
}

std::string Paragrafo(const TReportDocument& doc, const TReportTextLine& linha, double margem) {
    std::ostringstream s;
    s << "\\pard\\plain";
    for (const TReportItem* item : linha.Itens) {
        // Stops count from the left margin. Right-aligned texts get a right tab at their right
        // edge, centred ones a centred tab at their centre, and others a left tab at their left
        // edge.
        if (item->Alinhamento & Qt::AlignRight) s << "\\tqr\\tx" << Twips(item->Rect.right() - margem);
        else if (item->Alinhamento & Qt::AlignHCenter) s << "\\tqc\\tx" << Twips(item->Rect.center().x() - margem);
        else s << "\\tx" << Twips(item->Rect.left() - margem);
    }
    for (const TReportItem* item : linha.Itens) {
        // \fs is in half-points, so 9 pt gives 18. Bold is set or cleared for each item.
        s << "\\tab\\fs" << static_cast<int>(item->Fonte.pointSizeF() * 2 + 0.5) << (item->Fonte.bold() ? "\\b " : "\\b0 ")
          << Escapa(doc.TextoFinal(*item, linha.Pagina));
    }
    s << "\\par\n";
    return s.str();
}

} // namespace

std::string TReportRtfExport::Rtf(const TReportDocument& doc) const {
    // The texts start at the page's left edge: the page margin is the
    // leftmost text's position, so tab stops count from it.
    double margem = doc.Largura;
    // The smallest left edge of any text on any page. With no texts margem stays at the page
    // width, and the check below resets it to 0.
    for (const auto& p : doc.Paginas)
        for (const auto& i : p.Itens)
            if (i.Tipo == TReportItem::TTipo::Texto) margem = std::min(margem, i.Rect.left());
    if (margem >= doc.Largura) margem = 0;
    std::ostringstream s;
    s << "{\\rtf1\\ansi\\ansicpg1252\\deff0{\\fonttbl{\\f0\\fswiss Arial;}}\n\\paperw" << Twips(doc.Largura)
      << "\\paperh" << Twips(doc.Altura) << "\\margl" << Twips(margem) << "\\margr" << Twips(margem)
      << "\\margt" << Twips(5) << "\\margb" << Twips(5) << "\n";
    size_t pagina = 0;
    for (const TReportTextLine& l : TReportTextLines::Le(doc)) {
        // pagina starts at 0, so no break goes before the first page's lines.
        if (l.Pagina != pagina) s << "\\page\n";
        pagina = l.Pagina;
        s << Paragrafo(doc, l, margem);
    }
    s << "}\n";
    return s.str();
}

void TReportRtfExport::Salva(const TReportDocument& doc, const std::string& arquivo) const {
    arquivo::GravarAtomico(arquivo, Rtf(doc));
}
