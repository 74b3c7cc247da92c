#pragma once
// The business rules of the real tax authority that touch the NF-e/NFC-e of
// this system, applied by the fake authority to each document it receives,
// with the official rejection codes and texts: the environment, the emission
// time against the authority's clock read in the issuing state's offset, the
// check digits of the parties' CNPJ/CPF, the document totals against the sum
// of the items, each item's value and discount, the payments against the
// total and the change, the card data and the QR code with its CSC hash.
#include <ctime>
#include <map>
#include <string>
#include <vector>

struct _xmlDoc;
struct _xmlNode;
struct _xmlXPathContext;
struct _xmlXPathObject;

// A document read by XPath over local names, independent of the system's
// reader: "a/b/@c" is searched anywhere, or below `no` when one is given.
class TLeituraNFe {
public:
    explicit TLeituraNFe(const std::string& texto);
    ~TLeituraNFe();
    TLeituraNFe(const TLeituraNFe&) = delete;
    TLeituraNFe& operator=(const TLeituraNFe&) = delete;
    bool Valido() const { return FCtx != nullptr; }
    std::string Texto(const std::string& caminho, _xmlNode* no = nullptr) const;
    std::vector<_xmlNode*> Nos(const std::string& caminho, _xmlNode* no = nullptr) const;
    // An amount of the layout ("12.34", "5") in cents; -1 when it is not one.
    static long long Centavos(const std::string& texto);

private:
    static std::string Expressao(const std::string& caminho, _xmlNode* no);
    _xmlXPathObject* Avaliar(const std::string& expressao, _xmlNode* no) const;
    _xmlDoc* FDoc;
    _xmlXPathContext* FCtx;
};

struct TContextoRegras {
    std::string tpAmb;                     // environment of the address the document came in on
    std::map<int, std::string> CSCs;       // the company's CSCs by identifier
    std::time_t Agora = 0;                 // the authority's clock
    int ToleranciaMinutos = 5;             // emission time ahead or behind the clock
};

// The SHA-1 of the text in upper-case hexadecimal, as the QR code's hash.
std::string Sha1Hexa(const std::string& texto);

// "" when the document (an NFe element) passes; else "cStat|xMotivo".
std::string RegraViolada(const std::string& nfe, const TContextoRegras& contexto);
