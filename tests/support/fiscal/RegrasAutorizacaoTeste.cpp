/*
 * Judges a received NF-e the way the fake authority does: libxml2 parses the text, TLeituraNFe
 * reads each field by XPath over local names, the amounts are turned into cents and then Currency,
 * and LerDados gathers them into TDadosRegrasNFe. RegraViolada pairs those facts with the context,
 * with the clock moved to the issuing state's wall time, runs TNFeValidarRegras::Validar and
 * answers the first violation. Every read shares the reader's one XPath context, whose node
 * Avaliar resets at each call.
 */
#include "tests/support/fiscal/RegrasAutorizacaoTeste.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>

#include <charconv>
#include <cstdlib>
#include <optional>
#include <vector>

#include "fiscal/nfe/FiscNFe.ValidarRegras.h"

// XML_PARSE_NONET stops the parser from fetching anything over the network; the XPath context is
// made only when the document parsed, so Valido reports a parse failure.
TLeituraNFe::TLeituraNFe(const std::string& texto)
    : FDoc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "nfe.xml", nullptr, XML_PARSE_NONET)),
      FCtx(FDoc ? xmlXPathNewContext(FDoc) : nullptr) {}

// The context is freed before the document it points into.
TLeituraNFe::~TLeituraNFe() {
    if (FCtx) xmlXPathFreeContext(FCtx);
    if (FDoc) xmlFreeDoc(FDoc);
}

// Wrapping the path in string() gives "" when no node matches; r is null only when the document
// did not parse.
std::string TLeituraNFe::Texto(const std::string& caminho, xmlNode* no) const {
    xmlXPathObjectPtr r = Avaliar("string(" + Expressao(caminho, no) + ")", no);
    std::string v = r && r->stringval ? reinterpret_cast<const char*>(r->stringval) : "";
    xmlXPathFreeObject(r);
    return v;
}

// The returned nodes belong to FDoc and stay valid only while this reader lives.
std::vector<xmlNode*> TLeituraNFe::Nos(const std::string& caminho, xmlNode* no) const {
    std::vector<xmlNode*> nos;
    xmlXPathObjectPtr r = Avaliar(Expressao(caminho, no), no);
    if (r && r->nodesetval)
        for (int i = 0; i < r->nodesetval->nodeNr; ++i) nos.push_back(r->nodesetval->nodeTab[i]);
    xmlXPathFreeObject(r);
    return nos;
}

std::string TLeituraNFe::Expressao(const std::string& caminho, xmlNode* no) {
    std::string e = no ? "." : "/";
    size_t ini = 0;
    while (ini <= caminho.size()) {
        const size_t fim = caminho.find('/', ini);
        const std::string parte = caminho.substr(ini, fim == std::string::npos ? std::string::npos : fim - ini);
        e += parte.empty()         ? "/"
             : parte[0] == '@' ? "/" + parte
                               : "/*[local-name()='" + parte + "']";
        if (fim == std::string::npos) break;
        ini = fim + 1;
    }
    return e;
}

// The shared context's node is overwritten at each evaluation. With no node, evaluation starts at
// the root element.
xmlXPathObject* TLeituraNFe::Avaliar(const std::string& expressao, xmlNode* no) const {
    if (!FCtx) return nullptr;
    FCtx->node = no ? no : xmlDocGetRootElement(FDoc);
    return xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expressao.c_str()), FCtx);
}

// "12.3" splits into "12" and "3", padded to "30", giving 1230; "5" gives 500. ".5" (no integer
// part) and "1.234" (three decimals) give -1.
long long TLeituraNFe::Centavos(const std::string& texto) {
    const size_t ponto = texto.find('.');
    const std::string inteiro = texto.substr(0, ponto);
    std::string fracao = ponto == std::string::npos ? "" : texto.substr(ponto + 1);
    if (inteiro.empty() || fracao.size() > 2) return -1;
    fracao.resize(2, '0');
    long long reais = 0, cents = 0;
    if (std::from_chars(inteiro.data(), inteiro.data() + inteiro.size(), reais).ec != std::errc() ||
        std::from_chars(fracao.data(), fracao.data() + 2, cents).ec != std::errc())
        return -1;
    return reais * 100 + cents;
}

namespace {

// An amount read by the authority; the schema check has already refused a
// text that is not one.
Currency Valor(const std::string& texto) {
    // A text that is not an amount reads as zero. Each cent is Currency::Scale / 100 raw units.
    const long long c = TLeituraNFe::Centavos(texto);
    return Currency::FromRaw(c < 0 ? 0 : c * (Currency::Scale / 100));
}

// A text that does not parse leaves 0.
double Numero(const std::string& texto) {
    double v = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), v);
    return v;
}

// The state's offset from UTC in minutes (no daylight saving since 2019).
int FusoDaUF(int cUF) {
    switch (cUF) {
    case 12: return -5 * 60;                                      // AC
    case 11: case 13: case 14: case 50: case 51: return -4 * 60;  // RO AM RR MS MT
    default: return -3 * 60;
    }
}

// The wall time written in `dh`, whatever offset the text carries.
std::optional<TDateTime> HoraEscrita(const std::string& dh) {
    // Reads the fixed positions of "YYYY-MM-DDThh:mm:ss": year at 0, month at 5, day at 8, hour at
    // 11, minute at 14, second at 17. Whatever follows position 19, such as the offset, is
    // ignored; a shorter text gives no time.
    if (dh.size() < 19) return std::nullopt;
    auto campo = [&](size_t pos, size_t n) { return std::atoi(dh.substr(pos, n).c_str()); };
    return EncodeDateTime(campo(0, 4), campo(5, 2), campo(8, 2), campo(11, 2), campo(14, 2), campo(17, 2));
}

// The authority's clock as the wall time of the issuing state.
TDateTime AgoraNaUF(std::time_t agora, int cUF) {
    // Shifting the UTC seconds before gmtime_r yields the state's wall time. For cUF 12, 18000 s
    // are taken off. This makes it comparable with HoraEscrita's result.
    const std::time_t local = agora + FusoDaUF(cUF) * 60;
    std::tm tm{};
    gmtime_r(&local, &tm);
    return EncodeDateTime(tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec);
}

// Tells an absent element (nullopt) from one that is present but empty ("").
std::optional<std::string> Opcional(const TLeituraNFe& d, const std::string& caminho) {
    if (d.Nos(caminho).empty()) return std::nullopt;
    return d.Texto(caminho);
}

void LerItens(const TLeituraNFe& d, TDadosRegrasNFe& r) {
    // Paths are relative to each det, so one item's values never come from another's.
    for (xmlNodePtr det : d.Nos("infNFe/det")) {
        TDadosRegrasNFe::TItem item;
        item.nItem = std::atoi(d.Texto("@nItem", det).c_str());
        item.vUnCom = Numero(d.Texto("prod/vUnCom", det));
        item.qCom = Numero(d.Texto("prod/qCom", det));
        item.vProd = Valor(d.Texto("prod/vProd", det));
        item.vDesc = Valor(d.Texto("prod/vDesc", det));
        item.vFrete = Valor(d.Texto("prod/vFrete", det));
        item.vSeg = Valor(d.Texto("prod/vSeg", det));
        item.vOutro = Valor(d.Texto("prod/vOutro", det));
        item.vTotTrib = Valor(d.Texto("imposto/vTotTrib", det));
        r.Itens.push_back(item);
    }
}

void LerTotais(const TLeituraNFe& d, TDadosRegrasNFe& r) {
    auto total = [&](const char* campo) { return Valor(d.Texto(std::string("infNFe/total/ICMSTot/") + campo)); };
    r.vProd = total("vProd");
    r.vDesc = total("vDesc");
    r.vFrete = total("vFrete");
    r.vSeg = total("vSeg");
    r.vOutro = total("vOutro");
    r.vNF = total("vNF");
    r.vICMSDeson = total("vICMSDeson");
    r.vST = total("vST");
    r.vFCPST = total("vFCPST");
    r.vII = total("vII");
    r.vIPI = total("vIPI");
    r.vIPIDevol = total("vIPIDevol");
    // vTotTrib is set only when the element exists; otherwise TDadosRegrasNFe's default stays.
    if (const auto v = Opcional(d, "infNFe/total/ICMSTot/vTotTrib")) r.vTotTrib = Valor(*v);
}

void LerPagamentos(const TLeituraNFe& d, TDadosRegrasNFe& r) {
    // A payment without card reads its tpIntegra as "".
    for (xmlNodePtr pag : d.Nos("infNFe/pag/detPag"))
        r.Pagamentos.push_back({d.Texto("tPag", pag), Valor(d.Texto("vPag", pag)), !d.Nos("card", pag).empty(),
                                d.Texto("card/tpIntegra", pag)});
    r.vTroco = Valor(d.Texto("infNFe/pag/vTroco"));
}

// The facts the rules read, taken from the received XML by the authority's
// own reading, not by the system's reader.
TDadosRegrasNFe LerDados(const TLeituraNFe& d) {
    TDadosRegrasNFe r;
    r.Id = d.Texto("infNFe/@Id");
    r.modelo = d.Texto("infNFe/ide/mod");
    r.tpAmb = d.Texto("infNFe/ide/tpAmb");
    r.tpEmis = d.Texto("infNFe/ide/tpEmis");
    r.cUF = std::atoi(d.Texto("infNFe/ide/cUF").c_str());
    r.dhEmi = HoraEscrita(d.Texto("infNFe/ide/dhEmi"));
    r.EmitCNPJ = d.Texto("infNFe/emit/CNPJ");
    r.EmitCPF = d.Texto("infNFe/emit/CPF");
    r.DestCNPJ = Opcional(d, "infNFe/dest/CNPJ");
    r.DestCPF = Opcional(d, "infNFe/dest/CPF");
    LerItens(d, r);
    LerTotais(d, r);
    LerPagamentos(d, r);
    r.qrCode = d.Texto("infNFeSupl/qrCode");
    return r;
}

} // namespace

// A text that does not parse gets 215 before any rule runs. Only the first violation the table
// returns is answered.
std::string RegraViolada(const std::string& nfe, const TContextoRegras& contexto) {
    const TLeituraNFe d(nfe);
    if (!d.Valido()) return "215|Rejeição: Falha no schema XML";
    const TDadosRegrasNFe dados = LerDados(d);
    TContextoRegrasNFe c;
    c.tpAmb = contexto.tpAmb;
    c.CSCs = contexto.CSCs;
    // The cUF read from the document picks the offset, so the clock and dhEmi are wall times of
    // the same state.
    c.Agora = AgoraNaUF(contexto.Agora, dados.cUF);
    c.ToleranciaMinutos = contexto.ToleranciaMinutos;
    const std::vector<TRegraViolada> violadas = TNFeValidarRegras::Validar(dados, c);
    if (violadas.empty()) return {};
    return std::to_string(violadas.front().cStat) + "|" + violadas.front().xMotivo;
}
