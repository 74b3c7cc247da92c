/*
 * Builds one NFC-e receipt, either the sale receipt or the cancelled-document receipt, as bands of
 * a report on the roll. The constructor derives the printable width W in millimetres, fills the
 * item and payment row lists with their indices, and then adds the sections in print order. C is
 * the receipt component with its settings, and N is the note. Texts that depend on a row are set
 * in AntesImprimir callbacks, which read the current row's index when the report prints. Those
 * lambdas therefore copy what they need instead of referring to locals of the building methods.
 */
#include "printing/receipt/FiscNFeDANFCePagina.h"

#include <algorithm>
#include <cmath>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/services/FiscNFe.h"
#include "platform/FormatBR.h"
#include "platform/Utf8.h"
#include "platform/report/ReportMetrics.h"
#include "printing/receipt/FiscDANFCeTextos.h"
#include "printing/receipt/FiscDFeReportUtil.h"
#include "printing/receipt/FiscNFeDANFCeReport.h"

using DFeReportUtil::Mm;

namespace {

constexpr int Centro = Qt::AlignHCenter | Qt::AlignTop;
constexpr int Esquerda = Qt::AlignLeft | Qt::AlignTop;
constexpr int Direita = Qt::AlignRight | Qt::AlignTop;

// A font of n pixels of character height.
QFont Fonte(double pixels, bool negrito = false, bool italico = false) {
    // Converts pixels at 96 per inch to points at 0.75 each, so Fonte(9) is 6.75 points.
    QFont f = TReportMetrics::Fonte("Arial", pixels * 0.75, negrito);
    f.setItalic(italico);
    return f;
}

// A leading sign in the mask, as in "-,0.00", is printed before the value.
std::string Valor(Currency v, const char* mascara = ",0.00") { return FormatBR::Mascara(v.ToDouble(), mascara); }

// Each part is trimmed and blank parts are skipped, so no separator is doubled: {"Rua A", "",
// "10"} gives "Rua A 10".
std::string Juntar(std::initializer_list<std::string> partes, const std::string& sep = " ") {
    std::string r;
    for (const std::string& p : partes) {
        const std::string t = fiscstr::Trim(p);
        if (t.empty()) continue;
        if (!r.empty()) r += sep;
        r += t;
    }
    return r;
}

// Empty lines are dropped but the others are not trimmed; callers pass "" for a line that should
// not appear.
std::string Linhas(std::initializer_list<std::string> linhas) {
    std::string r;
    for (const std::string& l : linhas) {
        if (l.empty()) continue;
        if (!r.empty()) r += "\n";
        r += l;
    }
    return r;
}

std::string Zeros(long long n, size_t digitos) { return fiscstr::PoeZeros(std::to_string(n), digitos); }

// The document's line-break character becomes a line end.
std::string QuebrarLinhas(const std::string& texto, const std::string& quebra) {
    // An empty break character leaves the text alone instead of replacing an empty pattern.
    return quebra.empty() ? texto : fiscstr::ReplaceAll(texto, quebra, "\n");
}

}  // namespace

TFiscNFeDANFCePagina::TFiscNFeDANFCePagina(const TFiscNFeDANFCeReport& componente, const TNFe& nfe,
                                           bool cancelamento, bool resumido)
    : C(componente), N(nfe), FResumido(resumido), FReport(Fonte(9)) {
    // With the defaults, 302 pixels round to 80 mm, and removing the 6 and 5.1 mm margins gives a
    // W of 68.9 mm.
    W = std::round(C.LarguraBobina / 3.7795275590551181) - C.MargemEsquerda - C.MargemDireita;
    // Each row holds only its index under "i"; the detail callbacks read it back with Valor("i").
    for (int i = 0; i < N.Det.Count(); ++i) FItens.Adiciona({i});
    for (int i = 0; i < N.pag.Count(); ++i) FPagamentos.Adiciona({i});
    if (cancelamento) {
        CabecalhoCancelamento();
        CancelamentoCorpo();
        // The cancelled receipt has its own layout, and the sale sections are not added.
        return;
    }
    Cabecalho();
    // The summary form keeps the totals and payments but leaves out the item lines.
    if (!FResumido) Itens();
    TotaisEPagamentos();
    Consulta();
    // The lateral layout draws the consumer, number and fiscal message beside the QR code, so
    // those sections are not added again.
    if (C.ImprimeQRCodeLateral) {
        QRLateral();
    } else {
        Consumidor();
        MensagemFiscal();
        QRCode();
    }
    Rodape();
}

TReportBand& TFiscNFeDANFCePagina::Memo(const std::string& texto, const QFont& fonte, int alinhamento) {
    // Each memo is its own summary band; it starts 0.1 mm high and grows to fit its wrapped text.
    TReportBand& b = FReport.Resumo(0.1);
    b.AutoAltura = true;
    TReportText& t = b.Texto({0, 0, W, 0.1}, texto, alinhamento | Qt::AlignTop);
    t.Fonte = fonte;
    t.Quebra = true;
    t.AutoAltura = true;
    return b;
}

void TFiscNFeDANFCePagina::MemoEmUmaLinha(const std::string& texto, const QFont& fonte) {
    TReportBand& b = Memo(texto, fonte, Centro);
    auto& t = static_cast<TReportText&>(*b.Elementos().front());
    // Shrinks the font toward 5 points to keep a text such as the query URL on one line.
    t.Fonte = DFeReportUtil::DiminuirFonteSeNecessario(fonte, texto, W, 5);
    // Too long even at 5 points: broken into lines rather than cut off.
    t.Quebra = TReportMetrics::LarguraTexto(t.Fonte, texto) > W;
}

// ---- texts

bool TFiscNFeDANFCePagina::Homologacao() const { return N.Ide.tpAmb == taHomologacao; }
bool TFiscNFeDANFCePagina::Contingencia() const { return N.Ide.tpEmis != teNormal; }
// A blank protocol number means the note has no authorisation; the copy label and the contingency
// and protocol lines depend on this.
bool TFiscNFeDANFCePagina::SemProtocolo() const { return fiscstr::Trim(N.procNFe.nProt).empty(); }

std::string TFiscNFeDANFCePagina::LinhaEndereco() const {
    const TenderEmit& e = N.Emit.EnderEmit;
    std::string r = e.xLgr;
    if (!e.nro.empty()) r += ", " + e.nro;
    if (!e.xCpl.empty()) r += " " + e.xCpl;
    if (!e.xBairro.empty()) r += " " + e.xBairro;
    if (!e.xMun.empty()) r += " - " + e.xMun;
    if (!e.UF.empty()) r += " - " + e.UF;
    // Each part is added only when present, with its own separator; a CEP of 0 is left out.
    if (e.CEP > 0) r += " " + DANFCeTextos::FormatarCEP(e.CEP);
    if (!e.fone.empty()) r += " Fone: " + DANFCeTextos::FormatarFone(e.fone);
    if (!N.Emit.IE.empty()) r += " I.E.: " + DANFCeTextos::FormatarIE(N.Emit.IE, e.UF);
    return r;
}

std::string TFiscNFeDANFCePagina::LinhaConsumidor() const {
    if (!N.Dest.idEstrangeiro.empty()) return "CONSUMIDOR Id. Estrangeiro: " + N.Dest.idEstrangeiro;
    const std::string doc = fiscstr::Trim(N.Dest.CNPJCPF);
    if (doc.empty()) return "CONSUMIDOR NÃO IDENTIFICADO";
    // A document of fewer than 12 characters is printed as a CPF, and a longer one as a CNPJ.
    // Consumidor and QRLateral compare against the unidentified text literally, so that text must
    // match in all three places.
    return doc.size() < 12 ? "CONSUMIDOR CPF: " + FormatarCPF(doc) : "CONSUMIDOR CNPJ: " + FormatarCNPJ(doc);
}

std::string TFiscNFeDANFCePagina::EnderecoConsumidor() const {
    const TEnderDest& e = N.Dest.EnderDest;
    return Juntar({e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun});
}

std::string TFiscNFeDANFCePagina::TextoVia() const {
    // The copy label shows only while the note has no protocol.
    return SemProtocolo() ? std::string(" Via ") + (C.ViaConsumidor ? "Consumidor" : "Empresa") : "";
}

std::string TFiscNFeDANFCePagina::NumeroSerieData(bool separados) const {
    // With FormatarNumeroDocumento on, number 123 is padded to nine digits; otherwise it prints as
    // is.
    const std::string numero = C.FormatarNumeroDocumento ? Zeros(N.Ide.nNF, 9) : std::to_string(N.Ide.nNF);
    const std::string partes[] = {"NFC-e nº " + numero + " ", "Série " + Zeros(N.Ide.serie, 3) + " ",
                                  FormatBR::DataHora(N.Ide.dEmi), TextoVia()};
    // When separated, each part is its own line, and an empty copy-label part is dropped.
    if (separados) return Linhas({partes[0], partes[1], partes[2], partes[3]});
    return partes[0] + partes[1] + partes[2] + partes[3];
}

std::string TFiscNFeDANFCePagina::LinhasMensagemFiscal() const {
    return Linhas({Homologacao() ? "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO" : "", Homologacao() ? "SEM VALOR FISCAL" : "",
                   N.procNFe.xMsg});
}

std::string TFiscNFeDANFCePagina::LinhasContingencia() const {
    return Contingencia() && SemProtocolo() ? "EMITIDA EM CONTINGÊNCIA\nPendente de Autorização" : "";
}

std::string TFiscNFeDANFCePagina::LinhasProtocolo() const {
    if (SemProtocolo()) return {};
    std::string r = "Protocolo de Autorização: " + N.procNFe.nProt;
    // The authorisation date is left out when its value is 0.
    if (N.procNFe.dhRecbto.Value() != 0) r += "\nData de Autorização " + FormatBR::DataHora(N.procNFe.dhRecbto);
    return r;
}

std::string TFiscNFeDANFCePagina::TextoChave() const {
    // The key is built from the digits of the note's ID alone.
    return FormatarChaveAcesso(fiscstr::ApenasNumeros(N.infNFe.ID));
}

// The note's own texts, or, when blank, what the linked component builds.
std::string TFiscNFeDANFCePagina::TextoQRCode() const {
    const std::string qr = fiscstr::Trim(N.infNFeSupl.qrCode);
    return qr.empty() && C.FiscNFe() ? C.FiscNFe()->GetURLQRCode(N) : qr;
}

std::string TFiscNFeDANFCePagina::UrlConsulta() const {
    const std::string url = fiscstr::Trim(N.infNFeSupl.urlChave);
    // As with the QR text, the URL is asked from the linked component only when the note has none
    // and a component is linked.
    return url.empty() && C.FiscNFe() ? C.FiscNFe()->GetURLConsultaNFCe(N.Ide.cUF, N.Ide.tpAmb, N.infNFe.Versao) : url;
}

std::string TFiscNFeDANFCePagina::LinhaTributos() const {
    if (C.ImprimeTributos == trbNenhum) return {};
    const Currency soma = C.vTribFed + C.vTribEst + C.vTribMun;
    // Separate values need trbSeparadamente and a positive sum of the component's three values.
    // For example, 1,00 + 2,00 + 0,50 prints a total of R$ 3,50 followed by each part.
    if (C.ImprimeTributos == trbSeparadamente && soma > Currency())
        return "Tributos Incidentes Lei Federal 12.741/12 - Total R$ " + Valor(soma) + " Federal R$ " +
               Valor(C.vTribFed) + " Estadual R$ " + Valor(C.vTribEst) + " Municipal R$ " + Valor(C.vTribMun);
    // In every other case, including trbSeparadamente with a zero sum, the note's own total is
    // printed when positive, and nothing is printed when it is not.
    if (N.Total.ICMSTot.vTotTrib > Currency())
        return "Tributos Totais Incidentes(Lei Federal 12.741/12): R$ " + Valor(N.Total.ICMSTot.vTotTrib);
    return {};
}

std::string TFiscNFeDANFCePagina::Observacoes() const {
    const std::string quebra = C.CaractereQuebraDeLinha();
    std::string r;
    auto linha = [&r](const std::string& l) {
        if (l.empty()) return;
        if (!r.empty()) r += "\n";
        r += l;
    };
    // Contributor fields print as "name: text", and only with ImprimeInfContr.
    if (C.ImprimeInfContr)
        for (const auto& o : N.InfAdic.obsCont) linha(QuebrarLinhas(o.xCampo + ": " + o.xTexto, quebra));
    linha(QuebrarLinhas(N.InfAdic.infCpl, quebra));
    const TEntrega& e = N.Entrega;
    // The delivery block appears only when the delivery street is not blank.
    if (!fiscstr::Trim(e.xLgr).empty()) {
        linha("INFORMAÇÕES SOBRE A ENTREGA");
        linha(fiscstr::Trim(e.xNome));
        linha(Juntar({e.xLgr, e.nro, e.xCpl, e.xBairro, e.xMun, e.UF}));
    }
    return r;
}

// ---- sale receipt

void TFiscNFeDANFCePagina::Cabecalho() {
    const auto logo = C.ImagemLogo();
    const std::string empresa = "CNPJ: " + FormatarCNPJ(N.Emit.CNPJCPF) + " " + N.Emit.xNome;
    TReportBand& b = FReport.Titulo(0.1);
    b.AutoAltura = true;
    double x = 0, y = 0, largura = W;
    int alinhamento = Centro;
    // The logo's box; with ExpandeLogoMarca the picture's own size (made
    // smaller only when it is wider than the roll).
    double lw = Mm(C.TamanhoLogoWidth), lh = Mm(C.TamanhoLogoHeight);
    // Example: a 400 x 200 pixel logo is 105.8 mm wide, which is above a W of 68.9, so it is drawn
    // 68.9 mm wide and 34.45 mm high.
    if (logo && C.ExpandeLogoMarca) {
        lw = std::min(W, Mm(logo->width()));
        lh = Mm(logo->height()) * lw / Mm(logo->width());
    }
    // Beside the logo, the text starts 1 mm to its right and is aligned left; otherwise the logo
    // spans the width and the text starts 1 mm below it.
    if (logo && C.ImprimeLogoLateral) {
        b.Imagem({0, 0, lw, lh}).Imagem = logo;
        x = lw + 1;
        largura = W - x;
        alinhamento = Esquerda;
    } else if (logo) {
        b.Imagem({0, 0, W, lh}).Imagem = logo;
        y = lh + 1;
    }
    std::string texto;
    if (C.ImprimeNomeFantasia && !N.Emit.xFant.empty()) {
        TReportText& f = b.Texto({x, y, largura, 5}, N.Emit.xFant, alinhamento);
        f.Fonte = Fonte(12, true);
        f.Quebra = f.AutoAltura = true;
        // The texts share one band at fixed positions, so the name's wrapped height is measured to
        // place the company lines below it.
        y += TReportMetrics::AlturaTexto(f.Fonte, N.Emit.xFant, largura, true);
    }
    TReportText& t = b.Texto({x, y, largura, 3}, empresa + "\n" + LinhaEndereco(), alinhamento);
    t.Fonte = Fonte(9);
    t.Quebra = t.AutoAltura = true;

    TReportBand& msg = FReport.Titulo(Mm(14));
    msg.Texto({0, 0.5, W, Mm(12)}, "DOCUMENTO AUXILIAR DA NOTA FISCAL DE CONSUMIDOR ELETRÔNICA", Centro).Fonte =
        Fonte(7, true);
    const std::string contingencia = Linhas(
        {Homologacao() ? "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO\nSEM VALOR FISCAL" : "", LinhasContingencia()});
    // The warning band appears only in contingency or homologation.
    if (Contingencia() || Homologacao()) {
        TReportBand& c = FReport.Titulo(0.1);
        c.AutoAltura = true;
        TReportText& ct = c.Texto({0, 0, W, 0.1}, contingencia, Centro);
        ct.Fonte = Fonte(9, true);
        ct.Quebra = ct.AutoAltura = true;
    }
}

std::string TFiscNFeDANFCePagina::LinhaItem1(int i) const {
    const TProd& p = N.Det[i].Prod;
    const std::string inicio = Zeros(p.nItem, 3) + " " + C.ManterCodigo(p.cEAN, p.cProd) + " ";
    // With neither option set, the code, description and additional product text run as one
    // wrapping text.
    if (!C.ImprimeEmUmaLinha() && !C.ImprimeEmDuasLinhas())
        return inicio + fiscstr::Trim(p.xProd) + (fiscstr::Trim(N.Det[i].infAdProd).empty()
                                                      ? ""
                                                      : C.ManterinfAdProd(N, i));
    // On one line, the quantity, unit, unit price and total follow the padded description; on two
    // lines they go to the second band instead.
    const std::string fim = C.ImprimeEmUmaLinha()
                                ? " " + C.FormatarQuantidade(p.qCom.ToDouble(), false) + " " + fiscstr::Trim(p.uCom) +
                                      " X " + C.FormatarValorUnitario(p.vUnCom) + " " + Valor(p.vProd)
                                : "";
    return LinhaCheia(inicio, fiscstr::Trim(p.xProd), fim);
}

// The description slot is the description padded with blanks or cut to n
// characters, n growing from 10 until the line fills the width less 40
// pixels (999 at most); empty when that width is not positive.
std::string TFiscNFeDANFCePagina::LinhaCheia(const std::string& inicio, const std::string& desc,
                                             const std::string& fim) const {
    // Forty pixels are kept free at the right.
    const double alvo = W - Mm(40);
    if (alvo <= 0) return {};
    const auto linha = [&](std::size_t n) {
        std::string slot = utf8::Left(desc, n);
        slot += std::string(n - utf8::Length(slot), ' ');
        return inicio + slot + fim;
    };
    const auto largura = [&](std::size_t n) { return TReportMetrics::LarguraTexto(C.FonteLinhaItem, linha(n)); };
    // The search starts where the width per character of the 10-character
    // slot's line says the line fills the target.
    const double minima = largura(10);
    // When the line is already too wide at 10 characters, the 10-character slot is kept.
    if (minima >= alvo) return linha(10);
    const double faltam = (alvo - minima) * static_cast<double>(utf8::Length(linha(10))) / minima;
    // Capping at 1000 keeps the cast in range, and PrimeiroQuePassa clamps the guess below 999.
    const auto palpite = static_cast<std::size_t>(std::ceil(std::min(faltam, 1000.0))) + 10;
    // Returns the first count whose line reaches the target, or 999 when none does.
    return linha(DFeReportUtil::PrimeiroQuePassa(11, 999, [&](std::size_t n) { return largura(n) >= alvo; }, palpite));
}

std::string TFiscNFeDANFCePagina::LinhaItem2(int i) const {
    const TProd& p = N.Det[i].Prod;
    // The marks push the quantity, and the unit with its price, apart to fill the slot.
    const std::string texto = "| " + C.FormatarQuantidade(p.qCom.ToDouble(), false) + "|" + fiscstr::Trim(p.uCom) +
                              " X " + C.FormatarValorUnitario(p.vUnCom) + "|";
    // The width is the second band's left cell, W less 60 pixels, with 10 pixels more kept free.
    return DFeReportUtil::EspacejarTextoGrafico(texto, W - Mm(60) - Mm(10), C.FonteLinhaItem);
}

void TFiscNFeDANFCePagina::Itens() {
    TReportSection& s = FReport.Secao(&FItens);
    TReportBand& legenda = s.CabecalhoColunas(Mm(14));
    legenda.Texto({0, 0, W, Mm(14)},
                  DFeReportUtil::EspacejarTextoGrafico("#|Cód|Descrição|Qtd|Un|Vl Unit.|Vl Total", W - Mm(10),
                                                       Fonte(9, true)),
                  Direita)
        .Fonte = Fonte(9, true);
    // Reads the current item row's index when the report prints.
    auto indice = [this] { return static_cast<int>(FItens.Valor("i").AsInt64()); };

    TReportBand& linha = s.Detalhe(0.1);
    linha.AutoAltura = true;
    TReportText& l1 = linha.Texto({0, 0, W, 0.1}, "", Esquerda);
    l1.Fonte = C.FonteLinhaItem;
    l1.Quebra = l1.AutoAltura = true;
    l1.AntesImprimir = [this, indice](TReportText& t) { t.Texto = LinhaItem1(indice()); };
    // Without the one-line option, a second band shows the quantity line and, at the right, the
    // item total.
    if (!C.ImprimeEmUmaLinha()) {
        TReportBand& segunda = s.Detalhe(Mm(14));
        TReportText& l2 = segunda.Texto({0, 0, W - Mm(60), Mm(14)}, "", Esquerda);
        l2.Fonte = C.FonteLinhaItem;
        l2.AntesImprimir = [this, indice](TReportText& t) { t.Texto = LinhaItem2(indice()); };
        TReportText& total = segunda.Texto({W - Mm(60), 0, Mm(60), Mm(14)}, "", Direita);
        total.Fonte = C.FonteLinhaItem;
        total.AntesImprimir = [this, indice](TReportText& t) { t.Texto = Valor(N.Det[indice()].Prod.vProd); };
    }

    // Discount, freight and surcharge of the item, with its net value.
    auto ajuste = [&](const char* rotulo, std::function<Currency(int)> valor, const char* mascara,
                      std::function<bool(int)> mostraLiquido, std::initializer_list<TValorLiquido> tipos) {
        // The band's height switches at print time between 24 and 12 pixels, depending on whether
        // the net value line is shown.
        TReportBand& b = s.Detalhe(Mm(24));
        b.Visivel = [this, indice, valor] { return C.ImprimeDescAcrescItem && valor(indice()) > Currency(); };
        // The list is copied because the callbacks run after this call returns, when the
        // initializer_list's values are gone.
        std::vector<TValorLiquido> kinds(tipos);
        b.AntesImprimir = [this, indice, mostraLiquido](TReportBand& band) {
            band.Altura = Mm(mostraLiquido(indice()) ? 24 : 12);
        };
        b.Texto({0, 0, W / 2, Mm(12)}, rotulo, Esquerda).Fonte = C.FonteLinhaItem;
        TReportText& v = b.Texto({W / 2, 0, W / 2, Mm(12)}, "", Direita);
        v.Fonte = C.FonteLinhaItem;
        v.AntesImprimir = [indice, valor, mascara](TReportText& t) { t.Texto = Valor(valor(indice()), mascara); };
        TReportText& rl = b.Texto({0, Mm(12), W / 2, Mm(12)}, "Valor Líquido", Esquerda);
        rl.Fonte = C.FonteLinhaItem;
        rl.Visivel = [indice, mostraLiquido] { return mostraLiquido(indice()); };
        TReportText& vl = b.Texto({W / 2, Mm(12), W / 2, Mm(12)}, "", Direita);
        vl.Fonte = C.FonteLinhaItem;
        vl.Visivel = rl.Visivel;
        // The net value applies the listed kinds: TVLFrete adds freight and insurance, TVLOutros
        // adds the other charges, and TVLDesconto removes the discount.
        vl.AntesImprimir = [this, indice, kinds](TReportText& t) {
            Currency liquido = N.Det[indice()].Prod.vProd;
            const auto tem = [&](TValorLiquido k) { return std::find(kinds.begin(), kinds.end(), k) != kinds.end(); };
            const TProd& p = N.Det[indice()].Prod;
            if (tem(TVLDesconto)) liquido -= C.CalcularValorDescontoItem(N, indice());
            if (tem(TVLOutros)) liquido += p.vOutro;
            if (tem(TVLFrete)) liquido += p.vFrete + p.vSeg;
            t.Texto = Valor(liquido);
        };
    };
    auto extras = [this](int i) { return N.Det[i].Prod.vSeg + N.Det[i].Prod.vOutro; };
    // The net value is shown once, under the last adjustment present. The discount line shows it
    // only without freight, insurance or other charges; the freight line only without insurance or
    // other charges; the surcharge line always. Example: value 10,00, discount 1,00 and freight
    // 2,00 give a net of 11,00 on the freight line.
    ajuste("Desconto", [this](int i) { return C.CalcularValorDescontoItem(N, i); }, "-,0.00",
           [this, extras](int i) { return !(N.Det[i].Prod.vFrete + extras(i) > Currency()); }, {TVLDesconto});
    ajuste("Frete", [this](int i) { return N.Det[i].Prod.vFrete; }, "+,0.00",
           [extras](int i) { return !(extras(i) > Currency()); }, {TVLFrete, TVLDesconto});
    ajuste("Acréscimo", extras, "+,0.00", [](int) { return true; }, {TVLFrete, TVLDesconto, TVLOutros});
    s.Rodape(Mm(2));
}

void TFiscNFeDANFCePagina::TotaisEPagamentos() {
    const TICMSTot& t = N.Total.ICMSTot;
    TReportSection& s = FReport.Secao(&FPagamentos);
    auto linha = [&](double alturaPx, const std::string& rotulo, const std::string& valor, bool negrito,
                     bool valorNegrito) -> TReportBand& {
        // The totals are column-header bands of the payment section, so they print once before the
        // payment rows; which of them appear is decided while building.
        TReportBand& b = s.CabecalhoColunas(Mm(alturaPx));
        b.Texto({0, 0, W * 0.65, Mm(alturaPx)}, rotulo, Esquerda).Fonte = Fonte(9, negrito);
        b.Texto({W * 0.65, 0, W * 0.35, Mm(alturaPx)}, valor, Direita).Fonte = Fonte(9, valorNegrito);
        return b;
    };
    linha(14, "QTD. TOTAL DE ITENS", Zeros(N.Det.Count(), 3), true, true);
    // The total adds the products and the ISSQNtot services.
    linha(14, "VALOR TOTAL R$", Valor(t.vProd + N.Total.ISSQNtot.vServ), true, true);
    const Currency desconto = C.CalcularValorDescontoTotal(N);
    if (desconto > Currency()) linha(14, "Descontos R$", Valor(desconto, "-,0.00"), false, true);
    if (t.vFrete > Currency()) linha(14, "Frete R$", Valor(t.vFrete, "+,0.00"), false, false);
    if (t.vSeg + t.vOutro > Currency()) linha(14, "Acréscimos R$", Valor(t.vSeg + t.vOutro, "+,0.00"), false, false);
    // The amount to pay is shown only when freight, insurance, other charges or a discount change
    // the total.
    if (t.vFrete + t.vSeg + t.vOutro > Currency() || t.vDesc > Currency())
        linha(14, "VALOR A PAGAR R$", Valor(t.vNF), true, true);
    linha(14, "FORMA DE PAGAMENTO", "Valor Pago", false, false);

    TReportBand& p = s.Detalhe(0.1);
    p.AutoAltura = true;
    auto indice = [this] { return static_cast<int>(FPagamentos.Valor("i").AsInt64()); };
    TReportText& d = p.Texto({0, 0, W * 0.65, Mm(14)}, "", Esquerda);
    d.Quebra = d.AutoAltura = true;
    // Each payment row gets its description through the component's virtual
    // ManterDescricaoPagamentos.
    d.AntesImprimir = [this, indice](TReportText& x) { x.Texto = C.ManterDescricaoPagamentos(N.pag[indice()]); };
    TReportText& v = p.Texto({W * 0.65, 0, W * 0.35, Mm(14)}, "", Direita);
    v.AntesImprimir = [this, indice](TReportText& x) { x.Texto = Valor(N.pag[indice()].vPag); };

    // The note's change is used when positive, and otherwise the component's vTroco.
    const Currency troco = N.pag.vTroco > Currency() ? N.pag.vTroco : C.vTroco;
    if (troco > Currency()) {
        TReportBand& r = s.Rodape(Mm(14));
        r.Texto({0, 0, W * 0.65, Mm(14)}, "Troco R$", Esquerda);
        r.Texto({W * 0.65, 0, W * 0.35, Mm(14)}, Valor(troco), Direita);
    }
}

void TFiscNFeDANFCePagina::Consulta() {
    Memo("Consulte pela Chave de Acesso em", Fonte(9, true), Centro);
    MemoEmUmaLinha(UrlConsulta(), Fonte(13));
    TReportBand& chave = Memo(TextoChave(), Fonte(9), Centro);
    // A normal note never sent shows that instead of its key.
    if (!Contingencia() && N.procNFe.cStat == 0) {
        // The memo's band holds one text, its first element.
        auto& k = static_cast<TReportText&>(*chave.Elementos().front());
        k.Texto = "NFC-E NÃO ENVIADA PARA SEFAZ";
        k.Cor = Qt::red;
    }
}

void TFiscNFeDANFCePagina::Consumidor() {
    // Compares with LinhaConsumidor's fixed text; the name shows only for an identified consumer.
    const bool identificado = LinhaConsumidor() != "CONSUMIDOR NÃO IDENTIFICADO";
    Memo(Linhas({LinhaConsumidor(), identificado ? fiscstr::Trim(N.Dest.xNome) : "", EnderecoConsumidor()}),
         Fonte(9), Centro);
    Memo(NumeroSerieData(false), Fonte(9, true), Centro);
    const std::string protocolo = LinhasProtocolo();
    if (!protocolo.empty()) Memo(protocolo, Fonte(9), Centro);
    const std::string contingencia = LinhasContingencia();
    if (!contingencia.empty()) Memo(contingencia, Fonte(9, true), Centro);
}

void TFiscNFeDANFCePagina::MensagemFiscal() {
    if (C.Cancelada) Memo("NFC-e CANCELADA", Fonte(9, true), Centro);
    const std::string mensagem = LinhasMensagemFiscal();
    if (!mensagem.empty()) Memo(mensagem, Fonte(9), Centro);
}

void TFiscNFeDANFCePagina::QRCode() {
    const std::string texto = TextoQRCode();
    // Without a text from the note or the linked component, no QR code is drawn.
    if (texto.empty()) return;
    TReportBand& b = FReport.Resumo(Mm(137));
    TReportImage& img = b.Imagem({0, 0, W, Mm(137)});
    img.Imagem = DFeReportUtil::ImagemQRCode(texto);
    img.Suave = false;
}

void TFiscNFeDANFCePagina::QRLateral() {
    // The QR box is 144 x 120 pixels, and the texts use the remaining width to its right.
    const double lq = Mm(144), aq = Mm(120);
    const bool identificado = LinhaConsumidor() != "CONSUMIDOR NÃO IDENTIFICADO";
    // Beside the QR code, in font 8: the consumer, the number, protocol and
    // contingency lines in bold; the address and the fiscal message plain.
    const std::pair<std::string, bool> partes[] = {
        {Linhas({LinhaConsumidor(), identificado ? fiscstr::Trim(N.Dest.xNome) : ""}), true},
        {EnderecoConsumidor(), false},
        {Linhas({NumeroSerieData(true), LinhasProtocolo(), LinhasContingencia(),
                 C.Cancelada ? "NFC-e CANCELADA" : ""}),
         true},
        {LinhasMensagemFiscal(), false},
    };
    TReportBand& b = FReport.Resumo(aq);
    b.AutoAltura = true;
    // The text column keeps its place even when no QR code is drawn.
    if (!TextoQRCode().empty()) {
        TReportImage& img = b.Imagem({0, 0, lq, aq});
        img.Imagem = DFeReportUtil::ImagemQRCode(TextoQRCode());
        img.Suave = false;
    }
    const double x = lq + 1, largura = W - x;
    double y = 0;
    for (const auto& [texto, negrito] : partes) {
        if (texto.empty()) continue;
        TReportText& t = b.Texto({x, y, largura, 0.1}, texto, Centro);
        t.Fonte = Fonte(8, negrito);
        t.Quebra = t.AutoAltura = true;
        // Each shown part moves the next one down by its wrapped height; empty parts take no
        // space.
        y += TReportMetrics::AlturaTexto(t.Fonte, texto, largura, true);
    }
}

void TFiscNFeDANFCePagina::Rodape() {
    const std::string obs = Observacoes();
    if (!obs.empty()) Memo(obs, Fonte(9), Centro);
    const std::string tributos = LinhaTributos();
    if (!tributos.empty()) Memo(tributos, Fonte(9), Centro);
    // Without a credit line set, a default credit is printed; the trailing blanks move the
    // right-aligned text in from the edge.
    TReportBand& credito = Memo(C.Sistema.empty() ? "Projeto Fisc  " : C.Sistema + "        ", Fonte(8, true, true),
                                Direita);
    credito.Altura = 0.1;
    // A blank band of EspacoFinal pixels ends the receipt.
    FReport.Resumo(Mm(C.EspacoFinal));
}

// ---- cancelled-document receipt

void TFiscNFeDANFCePagina::CabecalhoCancelamento() {
    // Here the CNPJ prints unformatted, followed by IE and IM when present.
    std::string cnpj = "CNPJ:" + N.Emit.CNPJCPF;
    if (!N.Emit.IE.empty()) cnpj += " IE:" + N.Emit.IE;
    if (!N.Emit.IM.empty()) cnpj += " IM:" + N.Emit.IM;
    TReportBand& b = FReport.Titulo(0.1);
    b.AutoAltura = true;
    TReportText& f = b.Texto({0, 0, W, 0.1}, N.Emit.xFant, Centro);
    f.Fonte = Fonte(15, true);
    f.Quebra = f.AutoAltura = true;
    Memo(Linhas({N.Emit.xNome, cnpj, LinhaEndereco()}), Fonte(9), Centro);
    FReport.Resumo(Mm(4)).Linha({0, Mm(2), W, 0}, Mm(2) * 0.26);
    Memo("DANFE NFC-e - Documento Auxiliar\nda Nota Fiscal Eletrônica para Consumidor Final\nDOCUMENTO CANCELADO",
         Fonte(11, true), Centro);
    // The summary form leaves out the rule under the title.
    if (!FResumido) FReport.Resumo(Mm(4)).Linha({0, Mm(2), W, 0});
}

void TFiscNFeDANFCePagina::CancelamentoCorpo() {
    auto regua = [this] { FReport.Resumo(Mm(4)).Linha({0, Mm(2), W, 0}); };
    // The contributor message area appears only when infCpl is not empty.
    if (!N.InfAdic.infCpl.empty()) {
        regua();
        Memo("AREA DE MENSAGEM DE INTERESSE DO CONTRIBUINTE", Fonte(8, true), Centro);
        Memo(QuebrarLinhas(N.InfAdic.infCpl, C.CaractereQuebraDeLinha()), Fonte(9), Centro);
    }
    regua();
    Memo("CONSUMIDOR", Fonte(9, true), Centro);
    std::string consumidor;
    const std::string doc = fiscstr::Trim(N.Dest.CNPJCPF);
    // The same rules as LinhaConsumidor apply, but the name follows on the same line.
    if (!N.Dest.idEstrangeiro.empty())
        consumidor = "CONSUMIDOR ID Estrangeiro: " + N.Dest.idEstrangeiro + " " + N.Dest.xNome;
    else if (doc.empty())
        consumidor = "CONSUMIDOR NÃO IDENTIFICADO";
    else
        consumidor = (doc.size() < 12 ? "CONSUMIDOR CPF: " + FormatarCPF(doc) : "CONSUMIDOR CNPJ: " + FormatarCNPJ(doc)) +
                     " " + N.Dest.xNome;
    Memo(Linhas({consumidor, EnderecoConsumidor()}), Fonte(9), Centro);
    regua();
    // Homologation takes precedence over contingency, and a normal production note shows no
    // warning.
    const std::string aviso = Homologacao()    ? "EMITIDA EM AMBIENTE DE HOMOLOGAÇÃO - SEM VALOR FISCAL"
                              : Contingencia() ? "EMITIDA EM CONTINGÊNCIA"
                                               : "";
    if (!aviso.empty()) Memo(aviso, Fonte(8, true), Centro);
    Memo("Número " + std::to_string(N.Ide.nNF) + " - Série " + std::to_string(N.Ide.serie) + "\nEmissão " +
             FormatBR::DataHora(N.Ide.dEmi) + " - Via " + (C.ViaConsumidor ? "Consumidor" : "Estabelecimento"),
         Fonte(9), Centro);
    regua();
    MemoEmUmaLinha("Consulte pela Chave de Acesso em " + UrlConsulta(), Fonte(9));
    Memo("CHAVE DE ACESSO", Fonte(9, true), Centro);
    TReportBand& chave = Memo(TextoChave(), Fonte(9), Centro);
    // Unlike Consulta, a status of 0 replaces the key in contingency too.
    if (N.procNFe.cStat == 0) {
        auto& k = static_cast<TReportText&>(*chave.Elementos().front());
        k.Texto = "NFC-E NÃO ENVIADA PARA SEFAZ";
        k.Cor = Qt::red;
    }
    if (C.Cancelada) Memo("NFC-e CANCELADA", Fonte(9, true), Centro);
    if (!N.procNFe.xMsg.empty()) Memo(N.procNFe.xMsg, Fonte(9), Centro);
    regua();
    Memo("Consulta via leitor de QR Code", Fonte(9), Centro);
    QRCode();
    // The protocol line, with its date when present, appears only for an authorised note.
    if (!SemProtocolo()) {
        std::string p = "Protocolo de Autorização: " + N.procNFe.nProt;
        if (N.procNFe.dhRecbto.Value() != 0) p += " " + FormatBR::DataHora(N.procNFe.dhRecbto);
        Memo(p, Fonte(8, true), Centro);
    }
    Memo(C.Sistema.empty() ? "Projeto Fisc  " : C.Sistema, Fonte(8, true, true), Centro);
    FReport.Resumo(Mm(C.EspacoFinal));
}
