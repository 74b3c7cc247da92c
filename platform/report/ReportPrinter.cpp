/*
 * Prints prepared pages on a QPrinter. The named variant picks the printer only when the name is
 * not empty and is known, otherwise keeping QPrinter's default. It sets the copies and one-sided
 * printing, then delegates. Both variants name the job after the title, size the page and paint.
 */
#include "platform/report/ReportPrinter.h"

#include <QPrinter>
#include <QPrinterInfo>

#include "platform/report/ReportPainter.h"

void TReportPrinter::Imprime(const TReportDocument& doc, QPrinter& impressora) {
    impressora.setDocName(QString::fromStdString(doc.Titulo));
    TReportPainter::AjustaPagina(doc, impressora);
    TReportPainter::Pinta(doc, impressora);
}

void TReportPrinter::Imprime(const TReportDocument& doc, const std::string& nome, int copias) {
    QPrinter impressora(QPrinter::HighResolution);
    if (!nome.empty() && !QPrinterInfo::printerInfo(QString::fromStdString(nome)).isNull())
        impressora.setPrinterName(QString::fromStdString(nome));
    // Zero or negative copy counts become one copy.
    impressora.setCopyCount(copias > 0 ? copias : 1);
    impressora.setDuplex(QPrinter::DuplexNone);
    Imprime(doc, impressora);
}
