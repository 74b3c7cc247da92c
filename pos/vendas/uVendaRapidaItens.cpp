/*
 * Keeps the sale's line list in the in-memory table and shows it in the grid with its total. New
 * lines get rising item numbers, and the product's amount comes from the quantity field or from
 * the typed value. A product goes onto its existing line only while that line has no booking
 * identity, so a line already sent is never changed. The table's AfterPost and AfterDelete hooks
 * redraw the grid and call ModoQuantidade after every edit or delete, and AfterClose resets the
 * total label.
 */
#include "pos/vendas/uVendaRapida.h"

#include <QLabel>
#include <QTableWidget>

#include <string>
#include <vector>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "platform/ui/TextoDoCampo.h"
#include "pos/comum/uCampoNumerico.h"
#include "pos/core/funcoes.h"

namespace {

// A line's quantity, refused when it is not above zero (a quantity of zero or
// less would store a line that lowers the bill or sells nothing).
double QuantidadeValida(double quant) {
    // The negated comparison also refuses NaN, since any comparison with NaN is false.
    if (!(quant > 0)) throw Exception("A quantidade deve ser maior que zero!");
    return quant;
}
} // namespace

void TfVendaRapida::DefineItens() {
    tabItens.AddFieldDef("item", TFieldType::Integer);
    tabItens.AddFieldDef("codprod", TFieldType::Integer);
    tabItens.AddFieldDef("cupom", TFieldType::String, 15);
    tabItens.AddFieldDef("quant", TFieldType::Double);
    tabItens.AddFieldDef("punit", TFieldType::Double);
    tabItens.AddFieldDef("acrescimo", TFieldType::Numeric, 8, 4);
    tabItens.AddFieldDef("codgarcon", TFieldType::Integer);
    tabItens.AddFieldDef("obs", TFieldType::String, 255);
    // The line's booking identity, given at the first save that sends it
    // and kept until a save is confirmed (empty before).
    tabItens.AddFieldDef("lancamento", TFieldType::String, 36);
    // The tabs the line's sends went to, ",0,5,": a retry moves the line
    // only from one of these.
    tabItens.AddFieldDef("comandas", TFieldType::String, 255);
    // The counter goes back to 1 only in LimpaItens, so deleting a line leaves a gap and numbers
    // are never reused within one list.
    tabItens.OnNewRecord = [this](TDbRecordSet& r) { r.FieldByName("item").SetInteger(proximoItem_++); };
    auto depoisDeMudar = [this](TDbRecordSet&) {
        AtualizaLinhas();
        ModoQuantidade();
    };
    tabItens.AfterPost = depoisDeMudar;
    tabItens.AfterDelete = depoisDeMudar;
    // Closing the table empties it, so the label is set directly here. LimpaItens reopens the
    // table and redraws it right after.
    tabItens.AfterClose = [this](TDbRecordSet&) { pnlTotal->setText("R$ 0,00"); };

    tabgrupos.AddFieldDef("codigo", TFieldType::Integer);
    tabgrupos.AddFieldDef("grupo", TFieldType::String, 60);
    tabgrupos.AddFieldDef("foto", TFieldType::Blob);
    tabgrupos.AddFieldDef("cp", TFieldType::String, 1);
}

double TfVendaRapida::QuantidadeEntrada(double punit) const {
    // Any mode other than "V" reads the quantity field. In value mode, for example, vvalor 12 with
    // punit 4 gives an amount of 3.
    if (vtipo != "V") return QuantidadeValida(TextoParaValor(TextoDoCampo(edtquant)));
    if (vvalor <= 0) throw Exception("O valor deve ser maior que zero!");
    if (punit <= 0) throw Exception("Produto sem preço não pode ser lançado por valor! Informe a quantidade.");
    return QuantidadeValida(Arredonda(3, vvalor / punit));
}

// A line whose save is in doubt (sent, its answer lost) may be stored as it
// was sent: more of its product goes to a line of its own.
bool TfVendaRapida::LocalizaLinhaNaoEnviada(int codprod) {
    // An empty lancamento marks a line not yet given a booking identity, so lines already sent are
    // never matched.
    return tabItens.Locate("codprod;lancamento", {TDbValue(codprod), TDbValue(std::string())});
}

void TfVendaRapida::AdicionaProduto(int codprod, const std::string& cupom, double punit) {
    if (LocalizaLinhaNaoEnviada(codprod)) {
        tabItens.Edit();
        // A merged line keeps its own stored punit, and that price is used for the value-mode
        // division; the cupom and punit passed in are ignored.
        tabItens.FieldByName("quant").SetDouble(tabItens.FieldByName("quant").AsDouble() +
                                                QuantidadeEntrada(tabItens.FieldByName("punit").AsDouble()));
        tabItens.Post();
    } else {
        IncluiItem(codprod, cupom, punit, QuantidadeEntrada(punit), Currency(), "");
    }
}

void TfVendaRapida::IncluiItem(int codprod, const std::string& cupom, double punit, double quant,
                               Currency acrescimo, const std::string& obs) {
    // The quantity is checked before Append, so a refused quantity never leaves an empty record in
    // the table.
    QuantidadeValida(quant);
    tabItens.Append();
    try {
        tabItens.FieldByName("codprod").SetInteger(codprod);
        tabItens.FieldByName("cupom").SetString(cupom);
        tabItens.FieldByName("punit").SetDouble(punit);
        tabItens.FieldByName("acrescimo").SetCurrency(acrescimo);
        tabItens.FieldByName("quant").SetDouble(quant);
        tabItens.FieldByName("obs").SetString(obs);
        // The identity is set empty on purpose, so LocalizaLinhaNaoEnviada can later merge more of
        // the product into this line.
        tabItens.FieldByName("lancamento").SetString("");
        tabItens.Post();
    } catch (...) {
        // If a field or Post throws, the record being inserted is dropped before the error goes
        // on.
        tabItens.Cancel();
        throw;
    }
}

std::vector<int> TfVendaRapida::NumerosDosItens() const {
    std::vector<int> numeros;
    const int item = tabItens.FieldDefs().IndexOf("item");
    for (int i = 0; i < tabItens.RecordCount(); ++i) numeros.push_back(tabItens.RowAt(i)[item].AsInteger());
    return numeros;
}

bool TfVendaRapida::ExcluiItem(int item) {
    // Returns false when no line has this number; Delete triggers the AfterDelete redraw.
    if (!tabItens.Locate("item", TDbValue(item))) return false;
    tabItens.Delete();
    return true;
}

void TfVendaRapida::LimpaItens() {
    // The lines of a send in doubt left the screen: stored, found, or given up.
    envio_.Resolvida();
    tabItens.Close();
    // The counter resets between Close and Open, so the next line appended is item 1.
    proximoItem_ = 1;
    tabItens.Open();
    AtualizaLinhas();
}

Currency TfVendaRapida::Total() const {
    if (!tabItens.Active()) return Currency();
    const auto& defs = tabItens.FieldDefs();
    const int quant = defs.IndexOf("quant"), punit = defs.IndexOf("punit"), acrescimo = defs.IndexOf("acrescimo");
    double soma = 0;
    for (int i = 0; i < tabItens.RecordCount(); ++i) {
        const TDbValue* linha = tabItens.RowAt(i);
        // The sum stays in double and becomes Currency only once, at the end. For example, quant
        // 2, punit 3.50 and acrescimo 0.25 add 7.50.
        soma += linha[quant].AsDouble() * (linha[punit].AsDouble() + linha[acrescimo].AsDouble());
    }
    return Currency::FromDouble(soma);
}

void TfVendaRapida::AtualizaLinhas() {
    const auto& defs = tabItens.FieldDefs();
    const int n = tabItens.Active() ? tabItens.RecordCount() : 0;
    // The grid has exactly one row per line and none when the table is closed. Each setItem call
    // replaces the cell's previous item.
    DBGrid1->setRowCount(n);
    for (int i = 0; i < n; ++i) {
        const TDbValue* linha = tabItens.RowAt(i);
        const double quant = linha[defs.IndexOf("quant")].AsDouble();
        const double punit = linha[defs.IndexOf("punit")].AsDouble();
        const double acrescimo = linha[defs.IndexOf("acrescimo")].AsDouble();
        const std::string colunas[] = {
            linha[defs.IndexOf("item")].AsString(),
            linha[defs.IndexOf("cupom")].AsString(),
            FormatBR::Numero(quant, 3),
            FormatBR::Numero(acrescimo, 2),
            FormatBR::Numero(punit, 2),
            FormatBR::Numero(quant * (punit + acrescimo), 2),
        };
        for (int c = 0; c < 6; ++c) {
            auto* celula = new QTableWidgetItem(QString::fromStdString(colunas[c]));
            // Only the cupom column stays left-aligned.
            if (c != 1) celula->setTextAlignment(Qt::AlignRight | Qt::AlignVCenter);
            DBGrid1->setItem(i, c, celula);
        }
    }
    // RecNo is 1-based, so the selected grid row is the table's current record.
    if (n > 0 && tabItens.RecNo() > 0) DBGrid1->selectRow(tabItens.RecNo() - 1);
    pnlTotal->setText(QString::fromStdString(FormatBR::Moeda(Total())));
}
