#include "platform/report/ReportXlsxExport.h"

#include <locale.h>
#include <xlsxwriter.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/ArquivoAtomico.h"
#include "platform/Exception.h"
#include "platform/Utf8.h"
#include "platform/report/ReportTextLines.h"

namespace {

struct FechaPasta {
    void operator()(lxw_workbook* w) const { workbook_close(w); }
};

// One cell of a line: a text, or a number with its places.
struct TCelula {
    std::string Texto;
    const TReportValue* Numero = nullptr;
    bool Negrito = false;
};

std::string Aparado(const std::string& t) {
    const auto i = t.find_first_not_of(' '), f = t.find_last_not_of(' ');
    return i == std::string::npos ? std::string() : t.substr(i, f - i + 1);
}

// What an item puts in the sheet: a number field that ends its text
// ("TOTAL => #") is its label and the number; any other item is one cell,
// its number or its text as printed (a number inside a sentence stays in it).
std::vector<TCelula> CelulasDoItem(const TReportDocument& doc, const TReportTextLine& l, const TReportItem& item) {
    const bool negrito = item.Fonte.bold();
    if (!item.Valor.IsNumber() || !Aparado(item.DepoisDoValor).empty())
        return {{doc.TextoFinal(item, l.Pagina), nullptr, negrito}};
    std::vector<TCelula> celulas;
    if (const std::string rotulo = Aparado(item.AntesDoValor); !rotulo.empty())
        celulas.push_back({rotulo, nullptr, negrito});
    celulas.push_back({"", &item.Valor, negrito});
    return celulas;
}

// The sheet's columns are those of the last column header with two texts or
// more: an item goes under the header item that holds its edge (the left one
// of a text aligned left, the right one of a text aligned right: a total
// under its column), a centred one under the header it overlaps most; an
// item under no header, or where the column is taken, goes to the next free
// column. A number with a text before it takes its column, its text the one
// on its left when free.
class TColunasDaFolha {
public:
    void Define(const TReportTextLine& cabecalho) {
        colunas_.clear();
        for (const TReportItem* item : cabecalho.Itens) colunas_.push_back(item->Rect);
    }
    // The line's cells, each with its column.
    std::vector<std::pair<lxw_col_t, TCelula>> Das(const TReportDocument& doc, const TReportTextLine& l) const {
        std::vector<std::pair<lxw_col_t, TCelula>> posicoes;
        std::vector<bool> tomada;
        auto toma = [&tomada](lxw_col_t c) {
            while (c < tomada.size() && tomada[c]) ++c;
            if (c >= tomada.size()) tomada.resize(c + 1, false);
            tomada[c] = true;
            return c;
        };
        auto livre = [&tomada](lxw_col_t c) { return c >= tomada.size() || !tomada[c]; };
        for (const TReportItem* item : l.Itens) {
            std::vector<TCelula> celulas = CelulasDoItem(doc, l, *item);
            lxw_col_t c = Sob(item->Rect, item->Alinhamento);
            if (celulas.size() > 1 && celulas[0].Numero == nullptr && c > 0 && livre(c - 1) && livre(c)) --c;
            for (TCelula& celula : celulas) {
                c = toma(c);
                posicoes.emplace_back(c, std::move(celula));
            }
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

// What goes into the sheet is what the body of the report prints: its title
// (its period, its date), each section's column header where the section
// starts, the groups' headers and footers, the rows and the totals; the
// page headers and footers and the column headers repeated on a new page
// stay out.
bool VaiParaFolha(const TReportTextLine& l) {
    switch (l.Faixa) {
    case TBandKind::CabecalhoPagina:
    case TBandKind::RodapePagina: return false;
    case TBandKind::CabecalhoColunas: return !l.Repetida;
    default: return true;
    }
}

// Whether two lines were printed by the same band.
bool MesmaFaixa(const TReportTextLine& a, const TReportTextLine& b) {
    return a.Pagina == b.Pagina && a.NumeroFaixa == b.NumeroFaixa;
}

// The line of a column header that names its columns: the one with the most
// texts (the last of equals), when it has two or more; nullptr otherwise (a
// header that is only a title keeps the columns before it).
const TReportTextLine* LinhaDasColunas(const std::vector<TReportTextLine>& linhas, size_t inicio) {
    const TReportTextLine* melhor = nullptr;
    for (size_t i = inicio; i < linhas.size() && MesmaFaixa(linhas[i], linhas[inicio]); ++i)
        if (!melhor || linhas[i].Itens.size() >= melhor->Itens.size()) melhor = &linhas[i];
    return melhor && melhor->Itens.size() >= 2 ? melhor : nullptr;
}

// Numbers show the places the report prints them with; what the report
// prints in bold (titles, headers, totals) is bold in the sheet too.
class TFormatos {
public:
    explicit TFormatos(lxw_workbook* pasta) : pasta_(pasta) {}
    lxw_format* Numero(const TReportValue& v, bool negrito) {
        const int casas = v.Kind() == TReportValueKind::Inteiro ? 0 : v.Casas();
        lxw_format*& f = numeros_[{casas, negrito}];
        if (!f) {
            f = Novo(negrito);
            format_set_num_format(f, casas > 0 ? ("#,##0." + std::string(static_cast<size_t>(casas), '0')).c_str()
                                               : "0");
        }
        return f;
    }
    lxw_format* Texto(bool negrito) {
        if (!negrito) return nullptr;
        if (!negrito_) negrito_ = Novo(true);
        return negrito_;
    }

private:
    lxw_format* Novo(bool negrito) {
        lxw_format* f = workbook_add_format(pasta_);
        if (negrito) format_set_bold(f);
        return f;
    }
    lxw_workbook* pasta_;
    std::map<std::pair<int, bool>, lxw_format*> numeros_;
    lxw_format* negrito_ = nullptr;
};

// Each column as wide as its longest cell (in characters, a number as the
// sheet shows it), within what a screen holds.
class TLargurasDasColunas {
public:
    void Conta(lxw_col_t coluna, size_t caracteres) {
        if (coluna >= larguras_.size()) larguras_.resize(coluna + 1, 0);
        larguras_[coluna] = std::max(larguras_[coluna], caracteres);
    }
    void Aplica(lxw_worksheet* folha) const {
        for (size_t c = 0; c < larguras_.size(); ++c) {
            const double largura = std::clamp(static_cast<double>(larguras_[c]) + 2, 8.43, 60.0);
            worksheet_set_column(folha, static_cast<lxw_col_t>(c), static_cast<lxw_col_t>(c), largura, nullptr);
        }
    }
    // "1.234.567,89": digits, the places, a separator every three digits, a sign.
    static size_t DeNumero(const TReportValue& v) {
        const int casas = v.Kind() == TReportValueKind::Inteiro ? 0 : v.Casas();
        const double absoluto = std::abs(v.AsDouble());
        size_t inteiros = 1;
        for (double n = absoluto; n >= 10; n /= 10) ++inteiros;
        return inteiros + (inteiros - 1) / 3 + (casas > 0 ? static_cast<size_t>(casas) + 1 : 0) +
               (v.AsDouble() < 0 ? 1 : 0);
    }

private:
    std::vector<size_t> larguras_;
};

// The sheet's name: the report's own for its sheet, or its title, without
// the characters a sheet name cannot hold and within the 31 characters a
// spreadsheet accepts.
std::string NomeDaFolha(const TReportDocument& doc) {
    std::string nome;
    for (char c : doc.Folha.empty() ? doc.Titulo : doc.Folha)
        if (std::string_view("[]:*?/\\").find(c) == std::string_view::npos) nome += c;
    nome = Aparado(utf8::Left(utf8::SemControles(nome), 31));
    while (!nome.empty() && nome.front() == '\'') nome.erase(0, 1);
    while (!nome.empty() && nome.back() == '\'') nome.pop_back();
    return nome.empty() ? "Relatório" : nome;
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
    // The library writes to a file by its name: the private temporary's.
    arquivo::TGravacao gravacao(arquivo);
    lxw_workbook* pasta = workbook_new(gravacao.Caminho().c_str());
    if (!pasta) throw Exception("Não foi possível gravar o arquivo " + arquivo);
    std::unique_ptr<lxw_workbook, FechaPasta> dono(pasta);
    lxw_worksheet* folha = workbook_add_worksheet(pasta, NomeDaFolha(doc).c_str());
    if (!folha) throw Exception("Não foi possível gravar o arquivo " + arquivo);
    // Printed as the report prints: every column on the page, as many pages
    // down as the rows take.
    worksheet_fit_to_pages(folha, 1, 0);
    TFormatos formatos(pasta);
    TLargurasDasColunas larguras;
    lxw_row_t linha = 0;
    TColunasDaFolha colunas;
    const TColunasDaFolha semColunas;
    const std::vector<TReportTextLine> linhas = TReportTextLines::Le(doc);
    for (size_t i = 0; i < linhas.size(); ++i) {
        const TReportTextLine& l = linhas[i];
        if (!VaiParaFolha(l)) continue;
        const bool inicioDoCabecalho =
            l.Faixa == TBandKind::CabecalhoColunas && (i == 0 || !MesmaFaixa(linhas[i - 1], l));
        if (inicioDoCabecalho)
            if (const TReportTextLine* nomes = LinhaDasColunas(linhas, i)) colunas.Define(*nomes);
        for (auto& [coluna, celula] : (l.Faixa == TBandKind::Titulo ? semColunas : colunas).Das(doc, l)) {
            if (celula.Numero) {
                worksheet_write_number(folha, linha, coluna, celula.Numero->AsDouble(),
                                       formatos.Numero(*celula.Numero, celula.Negrito));
                larguras.Conta(coluna, TLargurasDasColunas::DeNumero(*celula.Numero));
            } else {
                worksheet_write_string(folha, linha, coluna, celula.Texto.c_str(), formatos.Texto(celula.Negrito));
                larguras.Conta(coluna, utf8::Length(celula.Texto));
            }
        }
        ++linha;
    }
    larguras.Aplica(folha);
    lxw_error erro = workbook_close(dono.release());
    if (erro != LXW_NO_ERROR)
        throw Exception("Não foi possível gravar o arquivo " + arquivo + ": " + lxw_strerror(erro));
    gravacao.Conclui();
}
