#include "platform/report/ReportXlsxExport.h"

#include <locale.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <memory>
#include <vector>

#include "platform/Exception.h"
#include "platform/report/ReportTextLines.h"

namespace {

struct FechaPasta {
    void operator()(lxw_workbook* w) const { workbook_close(w); }
};

// The sheet's columns are those of the first column header: an item of
// another line goes under the header item that holds its edge (the left one
// of a text aligned left, the right one of a text aligned right: a total
// under its column), a centred one under the header it overlaps most; an
// item under no header, or where the column is taken, goes to the next
// free column.
class TColunasDaFolha {
public:
    void Define(const TReportTextLine& cabecalho) {
        for (const TReportItem* item : cabecalho.Itens) colunas_.push_back(item->Rect);
    }
    std::vector<lxw_col_t> Das(const TReportTextLine& l) const {
        std::vector<lxw_col_t> posicoes;
        std::vector<bool> tomada(colunas_.size() + l.Itens.size(), false);
        for (const TReportItem* item : l.Itens) {
            lxw_col_t c = Sob(item->Rect, item->Alinhamento);
            while (tomada[c]) ++c;
            tomada[c] = true;
            posicoes.push_back(c);
        }
        return posicoes;
    }

private:
    lxw_col_t Sob(QRectF r, int alinhamento) const {
        if (alinhamento & Qt::AlignLeft) r.setRight(r.left() + 0.5);
        else if (alinhamento & Qt::AlignRight) r.setLeft(r.right() - 0.5);
        lxw_col_t melhor = 0;
        double maior = 0;
        for (size_t c = 0; c < colunas_.size(); ++c) {
            const double comum = std::min(r.right(), colunas_[c].right()) - std::max(r.left(), colunas_[c].left());
            if (comum > maior) {
                maior = comum;
                melhor = static_cast<lxw_col_t>(c);
            }
        }
        return melhor;
    }
    std::vector<QRectF> colunas_;
};

void EscreveLinha(lxw_worksheet* folha, lxw_row_t linha, const TReportDocument& doc, const TReportTextLine& l,
                  const std::vector<lxw_col_t>& colunas) {
    for (size_t i = 0; i < l.Itens.size(); ++i) {
        const TReportItem* item = l.Itens[i];
        if (item->Valor.IsNumber()) worksheet_write_number(folha, linha, colunas[i], item->Valor.AsDouble(), nullptr);
        else worksheet_write_string(folha, linha, colunas[i], doc.TextoFinal(*item, l.Pagina).c_str(), nullptr);
    }
}

// What goes into the sheet: the report's title (its period, its date) above
// the table, the first column header, the rows, and the totals of the
// sections and of the report; the page headers and footers, the repeated
// column headers and the groups' bands (they would break the table) stay out.
bool VaiParaFolha(TBandKind faixa) {
    switch (faixa) {
    case TBandKind::Titulo:
    case TBandKind::Detalhe:
    case TBandKind::RodapeSecao:
    case TBandKind::Resumo: return true;
    default: return false;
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
    TColunasDaFolha colunas;
    for (const TReportTextLine& l : TReportTextLines::Le(doc)) {
        const bool ehCabecalho = l.Faixa == TBandKind::CabecalhoColunas && !cabecalho && !l.Itens.empty();
        if (!ehCabecalho && !VaiParaFolha(l.Faixa)) continue;
        if (ehCabecalho) {
            cabecalho = true;
            colunas.Define(l);
        }
        const bool tabela = cabecalho && l.Faixa != TBandKind::Titulo;
        EscreveLinha(folha, linha++, doc, l,
                     tabela ? colunas.Das(l) : TColunasDaFolha().Das(l));
    }
    lxw_error erro = workbook_close(dono.release());
    if (erro != LXW_NO_ERROR)
        throw Exception("Não foi possível gravar o arquivo " + arquivo + ": " + lxw_strerror(erro));
}
