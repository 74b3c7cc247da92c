/*
 * Writes a PDF with QPdfWriter at 720 dpi, the resolution of the text measures, carrying Criador
 * and the document title. The file variant creates the parent folder, then paints into a memory
 * buffer. Only after painting succeeds does it hand the bytes to GravarAtomico.
 */
#include "platform/report/ReportPdfExport.h"

#include <QBuffer>
#include <QPdfWriter>

#include <filesystem>
#include <string_view>
#include <system_error>

#include "platform/ArquivoAtomico.h"
#include "platform/ArquivoPrivado.h"
#include "platform/report/ReportPainter.h"

void TReportPdfExport::Salva(const TReportDocument& doc, const std::string& arquivo) const {
    std::filesystem::path pasta = std::filesystem::path(arquivo).parent_path();
    std::error_code erro;
    if (!pasta.empty()) CriarPastas(pasta, erro);
    // Because the PDF is built in memory first, an exception while painting leaves the file
    // unwritten.
    QBuffer pdf;
    pdf.open(QIODevice::WriteOnly);
    Salva(doc, pdf);
    pdf.close();
    arquivo::GravarAtomico(arquivo, std::string_view(pdf.data().constData(), static_cast<size_t>(pdf.data().size())));
}

void TReportPdfExport::Salva(const TReportDocument& doc, QIODevice& destino) const {
    QPdfWriter pdf(&destino);
    pdf.setResolution(720);
    pdf.setCreator(QString::fromStdString(Criador));
    pdf.setTitle(QString::fromStdString(doc.Titulo));
    TReportPainter::AjustaPagina(doc, pdf);
    TReportPainter::Pinta(doc, pdf);
}
