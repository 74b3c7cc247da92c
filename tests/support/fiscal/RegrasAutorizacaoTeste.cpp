#include "tests/support/fiscal/RegrasAutorizacaoTeste.h"

#include <libxml/parser.h>
#include <libxml/xpath.h>
#include <openssl/sha.h>

#include <charconv>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <vector>

TLeituraNFe::TLeituraNFe(const std::string& texto)
    : FDoc(xmlReadMemory(texto.data(), static_cast<int>(texto.size()), "nfe.xml", nullptr, XML_PARSE_NONET)),
      FCtx(FDoc ? xmlXPathNewContext(FDoc) : nullptr) {}

TLeituraNFe::~TLeituraNFe() {
    if (FCtx) xmlXPathFreeContext(FCtx);
    if (FDoc) xmlFreeDoc(FDoc);
}

std::string TLeituraNFe::Texto(const std::string& caminho, xmlNode* no) const {
    xmlXPathObjectPtr r = Avaliar("string(" + Expressao(caminho, no) + ")", no);
    std::string v = r && r->stringval ? reinterpret_cast<const char*>(r->stringval) : "";
    xmlXPathFreeObject(r);
    return v;
}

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

xmlXPathObject* TLeituraNFe::Avaliar(const std::string& expressao, xmlNode* no) const {
    if (!FCtx) return nullptr;
    FCtx->node = no ? no : xmlDocGetRootElement(FDoc);
    return xmlXPathEvalExpression(reinterpret_cast<const xmlChar*>(expressao.c_str()), FCtx);
}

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

using TDocumentoNFe = TLeituraNFe;

long long Centavos(const std::string& texto) { return TLeituraNFe::Centavos(texto); }

std::string Rejeicao(int cStat, const std::string& xMotivo) { return std::to_string(cStat) + "|" + xMotivo; }

double Numero(const std::string& texto) {
    double v = 0;
    std::from_chars(texto.data(), texto.data() + texto.size(), v);
    return v;
}

bool SoDigitos(const std::string& s) {
    if (s.empty()) return false;
    for (char c : s)
        if (c < '0' || c > '9') return false;
    return true;
}

bool TodosIguais(const std::string& s) { return s.find_first_not_of(s[0]) == std::string::npos; }

// Check digits: CPF weights 10..2 and 11..2; CNPJ weights 2..9 from the right.
bool CPFValido(const std::string& cpf) {
    if (cpf.size() != 11 || !SoDigitos(cpf) || TodosIguais(cpf)) return false;
    for (int n = 9; n <= 10; ++n) {
        int soma = 0;
        for (int i = 0; i < n; ++i) soma += (cpf[i] - '0') * (n + 1 - i);
        const int dv = (soma * 10) % 11 % 10;
        if (dv != cpf[n] - '0') return false;
    }
    return true;
}

bool CNPJValido(const std::string& cnpj) {
    if (cnpj.size() != 14 || !SoDigitos(cnpj) || TodosIguais(cnpj)) return false;
    for (int n = 12; n <= 13; ++n) {
        int soma = 0, peso = 2;
        for (int i = n - 1; i >= 0; --i) {
            soma += (cnpj[i] - '0') * peso;
            peso = peso == 9 ? 2 : peso + 1;
        }
        const int r = soma % 11;
        if ((r < 2 ? 0 : 11 - r) != cnpj[n] - '0') return false;
    }
    return true;
}

// The state's offset from UTC in minutes (no daylight saving since 2019).
int FusoDaUF(int cUF) {
    switch (cUF) {
    case 12: return -5 * 60;                                   // AC
    case 11: case 13: case 14: case 50: case 51: return -4 * 60;  // RO AM RR MS MT
    default: return -3 * 60;
    }
}

// The instant of the wall time written in `dh`, read in the state's offset
// (whatever offset the text carries); false when it is no date-time.
bool InstanteNaUF(const std::string& dh, int cUF, std::time_t& instante) {
    std::tm tm{};
    if (dh.size() < 19) return false;
    auto campo = [&](size_t pos, size_t n) { return std::atoi(dh.substr(pos, n).c_str()); };
    tm.tm_year = campo(0, 4) - 1900;
    tm.tm_mon = campo(5, 2) - 1;
    tm.tm_mday = campo(8, 2);
    tm.tm_hour = campo(11, 2);
    tm.tm_min = campo(14, 2);
    tm.tm_sec = campo(17, 2);
    instante = timegm(&tm) - FusoDaUF(cUF) * 60;
    return true;
}

std::string Ambiente(const TDocumentoNFe& d, const TContextoRegras& c) {
    if (!c.tpAmb.empty() && d.Texto("infNFe/ide/tpAmb") != c.tpAmb)
        return Rejeicao(252, "Rejeição: Ambiente informado diverge do Ambiente de recebimento");
    return {};
}

std::string HoraEmissao(const TDocumentoNFe& d, const TContextoRegras& c) {
    std::time_t emissao = 0;
    if (!InstanteNaUF(d.Texto("infNFe/ide/dhEmi"), std::atoi(d.Texto("infNFe/ide/cUF").c_str()), emissao)) return {};
    const std::time_t tolerancia = c.ToleranciaMinutos * 60;
    if (emissao > c.Agora + tolerancia)
        return Rejeicao(703, "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento");
    if (d.Texto("infNFe/ide/mod") == "65" && d.Texto("infNFe/ide/tpEmis") == "1" && emissao < c.Agora - tolerancia)
        return Rejeicao(704, "Rejeição: NFC-e com Data-Hora de emissão atrasada");
    return {};
}

std::string Partes(const TDocumentoNFe& d) {
    if (!CNPJValido(d.Texto("infNFe/emit/CNPJ")) && d.Texto("infNFe/emit/CPF").empty())
        return Rejeicao(207, "Rejeição: CNPJ do emitente inválido");
    const std::string cnpj = d.Texto("infNFe/dest/CNPJ"), cpf = d.Texto("infNFe/dest/CPF");
    if (!d.Nos("infNFe/dest/CNPJ").empty() && !CNPJValido(cnpj))
        return Rejeicao(208, "Rejeição: CNPJ do destinatário inválido");
    if (!d.Nos("infNFe/dest/CPF").empty() && !CPFValido(cpf))
        return Rejeicao(237, "Rejeição: CPF do destinatário inválido");
    return {};
}

std::string Itens(const TDocumentoNFe& d) {
    for (xmlNodePtr det : d.Nos("infNFe/det")) {
        const std::string nItem = "[nItem:" + d.Texto("@nItem", det) + "]";
        const long long vProd = Centavos(d.Texto("prod/vProd", det));
        const double calculado = Numero(d.Texto("prod/vUnCom", det)) * Numero(d.Texto("prod/qCom", det));
        if (std::fabs(calculado * 100 - static_cast<double>(vProd)) > 1.0 + 1e-6)
            return Rejeicao(629, "Rejeição: Valor do Produto difere do produto Valor Unitário de Comercialização e "
                                 "Quantidade Comercial");
        const std::string desconto = d.Texto("prod/vDesc", det);
        // No catalogued code: the item would carry a negative value.
        if (!desconto.empty() && Centavos(desconto) > vProd)
            return Rejeicao(999, "Rejeição: Erro não catalogado (desconto maior que o valor do item " + nItem + ")");
    }
    return {};
}

// ICMSTot's field against the sum of the items' field.
long long SomaItens(const TDocumentoNFe& d, const std::string& campo) {
    long long soma = 0;
    for (xmlNodePtr det : d.Nos("infNFe/det")) {
        const std::string v = d.Texto(campo, det);
        if (!v.empty()) soma += Centavos(v);
    }
    return soma;
}

std::string Totais(const TDocumentoNFe& d) {
    auto total = [&](const char* campo) { return Centavos(d.Texto(std::string("infNFe/total/ICMSTot/") + campo)); };
    if (total("vProd") != SomaItens(d, "prod/vProd"))
        return Rejeicao(564, "Rejeição: Total do Produto / Serviço difere do somatório dos itens");
    if (total("vDesc") != SomaItens(d, "prod/vDesc"))
        return Rejeicao(537, "Rejeição: Total do Desconto difere do somatório dos itens");
    if (total("vFrete") != SomaItens(d, "prod/vFrete"))
        return Rejeicao(535, "Rejeição: Total do Frete difere do somatório dos itens");
    if (total("vSeg") != SomaItens(d, "prod/vSeg"))
        return Rejeicao(536, "Rejeição: Total do Seguro difere do somatório dos itens");
    if (total("vOutro") != SomaItens(d, "prod/vOutro"))
        return Rejeicao(604, "Rejeição: Total do vOutro difere do somatório dos itens");
    if (!d.Texto("infNFe/total/ICMSTot/vTotTrib").empty() && total("vTotTrib") != SomaItens(d, "imposto/vTotTrib"))
        return Rejeicao(685, "Rejeição: Total do Valor Aproximado dos Tributos difere do somatório dos itens");
    const long long vNF = total("vProd") - total("vDesc") - total("vICMSDeson") + total("vST") + total("vFCPST") +
                          total("vFrete") + total("vSeg") + total("vOutro") + total("vII") + total("vIPI") +
                          total("vIPIDevol");
    if (total("vNF") != vNF)
        return Rejeicao(610, "Rejeição: Total da NF difere do somatório dos Valores compõe o valor Total da NF.");
    return {};
}

std::string Pagamentos(const TDocumentoNFe& d) {
    if (d.Texto("infNFe/ide/mod") != "65") return {};
    long long pago = 0;
    for (xmlNodePtr pag : d.Nos("infNFe/pag/detPag")) {
        pago += Centavos(d.Texto("vPag", pag));
        const std::string tPag = d.Texto("tPag", pag);
        if (tPag != "03" && tPag != "04") continue;
        if (d.Nos("card", pag).empty())
            return Rejeicao(391, "Não informados os dados do cartão de crédito / débito nas Formas de Pagamento da "
                                 "Nota Fiscal");
        if (d.Texto("card/tpIntegra", pag).empty())
            return Rejeicao(496, "Não informado o tipo de integração no pagamento com cartão de crédito / débito");
    }
    const std::string troco = d.Texto("infNFe/pag/vTroco");
    if (pago - (troco.empty() ? 0 : Centavos(troco)) != Centavos(d.Texto("infNFe/total/ICMSTot/vNF")))
        return Rejeicao(767, "Rejeição: NFC-e com somatório dos pagamentos diferente do total da Nota Fiscal");
    return {};
}

// The on-line QR code of layout 2 ("...?p=key|2|tpAmb|idCSC|hash"), or the
// off-line one with date, total and digest before the identifier.
std::string QRCode(const TDocumentoNFe& d, const TContextoRegras& c) {
    if (d.Texto("infNFe/ide/mod") != "65") return {};
    const std::string qr = d.Texto("infNFeSupl/qrCode");
    if (qr.empty()) return Rejeicao(394, "Nota Fiscal sem a informação do QR-Code");
    const size_t p = qr.find("?p=");
    if (p == std::string::npos) return {};  // another layout: not read here
    const std::string parametros = qr.substr(p + 3);
    const std::string chave = parametros.substr(0, parametros.find('|'));
    const std::string id = d.Texto("infNFe/@Id");
    if (chave.empty()) return Rejeicao(396, "Parâmetro do QR-Code inexistente (chAcesso)");
    if ("NFe" + chave != id) return Rejeicao(397, "Parâmetro do QR-Code divergente da Nota Fiscal (chAcesso)");
    const size_t ultimo = parametros.rfind('|');
    const std::string semHash = parametros.substr(0, ultimo);
    const int idCSC = std::atoi(semHash.substr(semHash.rfind('|') + 1).c_str());
    const auto csc = c.CSCs.find(idCSC);
    if (csc == c.CSCs.end())
        return Rejeicao(462, "Código Identificador do CSC no QR-Code não cadastrado na SEFAZ");
    if (Sha1Hexa(semHash + csc->second) != parametros.substr(ultimo + 1))
        return Rejeicao(464, "Código de Hash no QR-Code difere do calculado");
    return {};
}

} // namespace

std::string Sha1Hexa(const std::string& texto) {
    unsigned char d[SHA_DIGEST_LENGTH];
    SHA1(reinterpret_cast<const unsigned char*>(texto.data()), texto.size(), d);
    static const char* hexa = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : d) r += {hexa[c >> 4], hexa[c & 15]};
    return r;
}

std::string RegraViolada(const std::string& nfe, const TContextoRegras& contexto) {
    const TDocumentoNFe d(nfe);
    if (!d.Valido()) return Rejeicao(215, "Rejeição: Falha no schema XML");
    const std::vector<std::function<std::string()>> regras{
        [&] { return Ambiente(d, contexto); }, [&] { return HoraEmissao(d, contexto); },
        [&] { return Partes(d); },             [&] { return Itens(d); },
        [&] { return Totais(d); },             [&] { return Pagamentos(d); },
        [&] { return QRCode(d, contexto); },
    };
    for (const auto& regra : regras)
        if (std::string r = regra(); !r.empty()) return r;
    return {};
}
