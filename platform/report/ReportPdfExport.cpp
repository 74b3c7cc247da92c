#include "platform/report/ReportPdfExport.h"

#include <QFile>
#include <QPdfWriter>

#include <filesystem>
#include <system_error>

#include "platform/ArquivoPrivado.h"
#include "platform/Exception.h"
#include "platform/report/ReportPainter.h"

void TReportPdfExport::Salva(const TReportDocument& doc, const std::string& arquivo) const {
    std::filesystem::path pasta = std::filesystem::path(arquivo).parent_path();
    std::error_code erro;
    if (!pasta.empty()) std::filesystem::create_directories(pasta, erro);
    ArquivoSoDoDono(arquivo);
    QFile f(QString::fromStdString(arquivo));
    if (!f.open(QIODevice::WriteOnly | QIODevice::Truncate))
        throw Exception("Não foi possível gravar o arquivo " + arquivo);
    Salva(doc, f);
}

void TReportPdfExport::Salva(const TReportDocument& doc, QIODevice& destino) const {
    QPdfWriter pdf(&destino);
    pdf.setResolution(720);
    pdf.setCreator(QString::fromStdString(Criador));
    pdf.setTitle(QString::fromStdString(doc.Titulo));
    TReportPainter::AjustaPagina(doc, pdf);
    TReportPainter::Pinta(doc, pdf);
}
