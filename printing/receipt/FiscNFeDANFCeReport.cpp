/*
 * Renders one note per call. Each public entry picks the note (the one passed, or what
 * NotaAImprimir yields for null), the sale or cancellation layout and whether items are left out,
 * then hands them to Executar. Executar builds a TFiscNFeDANFCePagina, sizes its page from the
 * roll width and margins, and sends it to a preview, a printer, a stream or a file. PDF entries
 * clear the stored PDF path first, and only a file run sets it again. Cancelada and
 * IndexImpressaoIndividual hold their run values only while Executar runs and are reset even when
 * it throws.
 */
#include "printing/receipt/FiscNFeDANFCeReport.h"

#include <QBuffer>
#include <QPrinter>

#include <cmath>
#include <filesystem>
#include <ostream>

#include "platform/ArquivoPrivado.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFe.NotaFiscal.h"
#include "fiscal/services/FiscNFe.NotasFiscais.h"
#include "platform/report/Report.h"
#include "platform/report/ReportMetrics.h"
#include "printing/receipt/FiscDFeReportUtil.h"
#include "printing/receipt/FiscNFeDANFCePagina.h"

namespace fs = std::filesystem;

TFiscNFeDANFCeReport::TFiscNFeDANFCeReport() : FonteLinhaItem(TReportMetrics::Fonte("Lucida Console", 7)) {}

const TNFe& TFiscNFeDANFCeReport::Nota(const TNFe* ANFe) const { return NotaAImprimir(ANFe); }

void TFiscNFeDANFCeReport::ImprimirDANFE(const TNFe* ANFe) {
    Executar(Nota(ANFe), TLayout::Venda, false, fiNenhum);
}

void TFiscNFeDANFCeReport::ImprimirDANFECancelado(const TNFe* ANFe) {
    const TNFe& nfe = Nota(ANFe);
    // Set before the run so the layout can see it, and cleared on both the normal and the
    // exception path, so a failed print never leaves it true.
    Cancelada = true;
    try {
        Executar(nfe, TLayout::Cancelamento, true, fiNenhum);
    } catch (...) {
        Cancelada = false;
        throw;
    }
    Cancelada = false;
}

void TFiscNFeDANFCeReport::ImprimirDANFEResumido(const TNFe* ANFe) {
    Executar(Nota(ANFe), TLayout::Venda, true, fiNenhum);
}

void TFiscNFeDANFCeReport::ImprimirDANFEPDF(const TNFe* ANFe) {
    SetArquivoPDF("");
    // A note passed in, or no FiscNFe component, means exactly one PDF; only the null case with a
    // component walks the whole list.
    if (ANFe || !FiscNFe()) {
        Executar(Nota(ANFe), TLayout::Venda, false, fiPDF);
        return;
    }
    // One file per note of the component's list, each named after its own key.
    TNotasFiscais& notas = FiscNFe()->NotasFiscais();
    try {
        for (int i = 0; i < notas.Count(); ++i) {
            // Holds the index of the note being rendered and goes back to 0 after the loop or on
            // the first failure, which stops the remaining notes.
            IndexImpressaoIndividual = i;
            Executar(notas.Items(i).NFe, TLayout::Venda, false, fiPDF);
        }
    } catch (...) {
        IndexImpressaoIndividual = 0;
        throw;
    }
    IndexImpressaoIndividual = 0;
}

void TFiscNFeDANFCeReport::ImprimirDANFEPDF(std::ostream& AStream, const TNFe* ANFe) {
    SetArquivoPDF("");
    Executar(Nota(ANFe), TLayout::Venda, false, fiPDF, &AStream);
}

void TFiscNFeDANFCeReport::ImprimirDANFEResumidoPDF(const TNFe* ANFe) {
    SetArquivoPDF("");
    Executar(Nota(ANFe), TLayout::Venda, true, fiPDF);
}

void TFiscNFeDANFCeReport::ImprimirDANFEResumidoPDF(std::ostream& AStream, const TNFe* ANFe) {
    SetArquivoPDF("");
    Executar(Nota(ANFe), TLayout::Venda, true, fiPDF, &AStream);
}

void TFiscNFeDANFCeReport::ImprimirEVENTO(const TNFe* ANFe) { ImprimirDANFECancelado(ANFe); }

void TFiscNFeDANFCeReport::ImprimirEVENTOPDF(const TNFe* ANFe) {
    SetArquivoPDF("");
    Executar(Nota(ANFe), TLayout::Cancelamento, true, fiPDF);
}

void TFiscNFeDANFCeReport::ImprimirEVENTOPDF(std::ostream& AStream, const TNFe* ANFe) {
    SetArquivoPDF("");
    Executar(Nota(ANFe), TLayout::Cancelamento, true, fiPDF, &AStream);
}

void TFiscNFeDANFCeReport::AjustarReport(TReport& r, const TNFe& nfe, TLayout layout) const {
    // Unless a name is set, the name is the digits of infNFe.ID, then "-cancelado" for the
    // cancellation layout, then "-nfe.xml".
    r.NomeDocumento = NomeDocumento().empty()
                          ? fiscstr::ApenasNumeros(nfe.infNFe.ID) +
                                (layout == TLayout::Cancelamento ? "-cancelado" : "") + "-nfe.xml"
                          : NomeDocumento();
    // LarguraBobina is in pixels at 96 dpi (3.7795… px per mm): 302 px gives 79.9, rounded to an
    // 80 mm roll.
    r.Pagina = TReportPageSetup::Bobina(std::round(LarguraBobina / 3.7795275590551181));
    r.Pagina.MargemEsquerda = MargemEsquerda;
    r.Pagina.MargemDireita = MargemDireita;
    r.Pagina.MargemSuperior = MargemSuperior;
    r.Pagina.MargemInferior = MargemInferior;
}

std::string TFiscNFeDANFCeReport::ArquivoDestino(const TNFe& nfe) const {
    const std::string nome =
        NomeDocumento().empty() ? fiscstr::ApenasNumeros(nfe.infNFe.ID) + "-nfe.pdf" : NomeDocumento();
    // A name with its own folder is used as given. Otherwise PathPDF is joined by plain
    // concatenation, so it needs its trailing separator.
    return fs::path(nome).has_parent_path() ? nome : PathPDF() + nome;
}

void TFiscNFeDANFCeReport::Executar(const TNFe& nfe, TLayout layout, bool resumido, TFiscNFeDANFCeFiltro filtro,
                                    std::ostream* stream) {
    // Items are left out when a summary is asked for, and also whenever ImprimeItens is off.
    TFiscNFeDANFCePagina form(*this, nfe, layout == TLayout::Cancelamento, resumido || !ImprimeItens);
    TReport& r = form.Relatorio();
    AjustarReport(r, nfe, layout);
    if (filtro == fiNenhum) {
        if (MostraPreview) {
            r.Visualizar();
            return;
        }
        QPrinter impressora(QPrinter::HighResolution);
        DFeReportUtil::AjustarImpressora(impressora, *this);
        // Nothing prints when the confirmation returns false.
        if (DFeReportUtil::ConfirmarImpressora(impressora, *this)) r.Imprimir(impressora);
        return;
    }
    if (stream) {
        // The PDF is built in memory and copied to the caller's stream; no file is made and the
        // PDF path stays empty.
        QBuffer buffer;
        buffer.open(QIODevice::WriteOnly);
        r.SalvarPDF(buffer);
        stream->write(buffer.data().constData(), buffer.data().size());
        return;
    }
    const std::string arquivo = ArquivoDestino(nfe);
    const fs::path pasta = fs::path(arquivo).parent_path();
    // Missing folders are created first so that saving into a new folder does not fail.
    if (!pasta.empty()) CriarPastas(pasta);
    r.SalvarPDF(arquivo);
    SetArquivoPDF(arquivo);
}
