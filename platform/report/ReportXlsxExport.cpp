#include "platform/report/ReportXlsxExport.h"

#include <xlsxwriter.h>

#include <memory>

#include "platform/Exception.h"
#include "platform/report/ReportTextLines.h"

namespace {

struct FechaPasta {
    void operator()(lxw_workbook* w) const { workbook_close(w); }
};

void EscreveLinha(lxw_worksheet* folha, lxw_row_t linha, const TReportDocument& doc, const TReportTextLine& l) {
    lxw_col_t coluna = 0;
    for (const TReportItem* item : l.Itens) {
        if (item->Valor.IsNumber()) worksheet_write_number(folha, linha, coluna, item->Valor.AsDouble(), nullptr);
        else worksheet_write_string(folha, linha, coluna, doc.TextoFinal(*item, l.Pagina).c_str(), nullptr);
        ++coluna;
    }
}

} // namespace

void TReportXlsxExport::Salva(const TReportDocument& doc, const std::string& arquivo) const {
    lxw_workbook* pasta = workbook_new(arquivo.c_str());
    if (!pasta) throw Exception("Não foi possível gravar o arquivo " + arquivo);
    std::unique_ptr<lxw_workbook, FechaPasta> dono(pasta);
    lxw_worksheet* folha = workbook_add_worksheet(pasta, nullptr);
    lxw_row_t linha = 0;
    bool cabecalho = false;
    for (const TReportTextLine& l : TReportTextLines::Le(doc)) {
        bool ehCabecalho = l.Faixa == TBandKind::CabecalhoColunas && !cabecalho;
        if (!ehCabecalho && l.Faixa != TBandKind::Detalhe) continue;
        cabecalho = cabecalho || ehCabecalho;
        EscreveLinha(folha, linha++, doc, l);
    }
    lxw_error erro = workbook_close(dono.release());
    if (erro != LXW_NO_ERROR)
        throw Exception("Não foi possível gravar o arquivo " + arquivo + ": " + lxw_strerror(erro));
}
