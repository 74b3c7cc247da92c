/*
 * Writes the prepared document as one HTML page of absolutely positioned elements. Html emits a
 * div of the page's size for each page. Inside it, each item becomes one element by its type: a
 * text div with font, colour and alignment, an img with the picture embedded as base64 PNG, or a
 * bordered div for lines and rectangles. Caixa turns each item rectangle into CSS positions and
 * sizes in millimetres. Salva writes the whole string through GravarAtomico.
 */
#include "platform/report/ReportHtmlExport.h"

#include <QBuffer>
#include <QByteArray>

#include <sstream>

#include "platform/ArquivoAtomico.h"

namespace {

std::string Escapa(const std::string& s) {
    std::string r;
    for (char c : s) {
        switch (c) {
        case '&': r += "&amp;"; break;
        case '<': r += "&lt;"; break;
        case '>': r += "&gt;"; break;
        case '"': r += "&quot;"; break;
        // Newlines become <br>, so texts of several lines keep their breaks.
        case '\n': r += "<br>"; break;
        default: r += c;
        }
    }
    return r;
}

std::string Caixa(const QRectF& r) {
    std::ostringstream s;
    s << "left:" << r.left() << "mm;top:" << r.top() << "mm;width:" << r.width() << "mm;height:" << r.height() << "mm;";
    return s.str();
}

std::string Texto(const TReportDocument& doc, size_t pagina, const TReportItem& item) {
    // Only the horizontal alignment is used, and right wins over centre; vertical flags do not
    // reach the CSS.
    const char* alinhamento = item.Alinhamento & Qt::AlignRight ? "right" : item.Alinhamento & Qt::AlignHCenter ? "center" : "left";
    // A text that may not wrap gets nowrap, so it runs past its box instead of moving to a new
    // line.
    std::ostringstream s;
    s << "<div style=\"" << Caixa(item.Rect) << "font-family:'" << item.Fonte.family().toStdString()
      << "';font-size:" << item.Fonte.pointSizeF() << "pt;" << (item.Fonte.bold() ? "font-weight:bold;" : "")
      << "color:" << item.Cor.name().toStdString() << ";text-align:" << alinhamento << ";"
      << (item.Quebra ? "" : "white-space:nowrap;") << "\">" << Escapa(doc.TextoFinal(item, pagina)) << "</div>\n";
    return s.str();
}

std::string Forma(const TReportItem& item) {
    std::ostringstream s;
    std::string borda = std::to_string(item.Espessura) + "mm solid " + item.Cor.name().toStdString();
    // normalized() makes a negative width or height positive, since CSS does not take negative
    // sizes.
    QRectF r = item.Rect.normalized();
    s << "<div style=\"" << Caixa(r);
    // A line is drawn as the top border of a zero-height box as wide as its rectangle.
    if (item.Tipo == TReportItem::TTipo::Linha) s << "height:0;border-top:" << borda << ";";
    else if (item.Espessura > 0) s << "border:" << borda << ";box-sizing:border-box;";
    // An invalid colour means no fill.
    if (item.Preenchimento.isValid()) s << "background:" << item.Preenchimento.name().toStdString() << ";";
    s << "\"></div>\n";
    return s.str();
}

std::string Imagem(const TReportItem& item) {
    QByteArray png;
    QBuffer b(&png);
    b.open(QIODevice::WriteOnly);
    item.Imagem->save(&b, "PNG");
    // Without Suave, pixelated rendering keeps the pixels sharp when the picture is scaled.
    return "<img style=\"" + Caixa(item.Rect) + "object-fit:contain;" +
           (item.Suave ? "" : "image-rendering:pixelated;") + "\" src=\"data:image/png;base64," +
           png.toBase64().toStdString() + "\">\n";
}

} // namespace

std::string TReportHtmlExport::Html(const TReportDocument& doc) const {
    std::ostringstream s;
    s << "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" << Escapa(doc.Titulo)
      << "</title>\n<style>.pagina{position:relative;margin:0 auto 8mm auto;background:#fff;}"
         ".pagina div,.pagina img{position:absolute;}</style></head><body>\n";
    // p goes to Texto so that the page tokens become this page's number.
    for (size_t p = 0; p < doc.Paginas.size(); ++p) {
        s << "<div class=\"pagina\" style=\"width:" << doc.Largura << "mm;height:" << doc.Altura << "mm;\">\n";
        for (const TReportItem& item : doc.Paginas[p].Itens) {
            switch (item.Tipo) {
            case TReportItem::TTipo::Texto: s << Texto(doc, p, item); break;
            case TReportItem::TTipo::Imagem: s << Imagem(item); break;
            default: s << Forma(item);
            }
        }
        s << "</div>\n";
    }
    s << "</body></html>\n";
    return s.str();
}

void TReportHtmlExport::Salva(const TReportDocument& doc, const std::string& arquivo) const {
    arquivo::GravarAtomico(arquivo, Html(doc));
}
