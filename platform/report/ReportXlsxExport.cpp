#include "platform/report/ReportXlsxExport.h"

#include <locale.h>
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

// The library writes its numbers with printf: while it works, this thread
// takes the C number format, whatever the process locale (under pt_BR the
// sheet would hold "1234,56", which no spreadsheet reads as a number).
class TNumerosC {
public:
    TNumerosC() : c_(newlocale(LC_NUMERIC_MASK, "C", static_cast<locale_t>(nullptr))), anterior_(uselocale(c_)) {}
    ~TNumerosC() {
        uselocale(anterior_);
        freelocale(c_);
    }
    TNumerosC(const TNumerosC&) = delete;
    TNumerosC& operator=(const TNumerosC&) = delete;

private:
    locale_t c_;
    locale_t anterior_;
};

} // namespace

void TReportXlsxExport::Salva(const TReportDocument& doc, const std::string& arquivo) const {
    const TNumerosC numeros;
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
