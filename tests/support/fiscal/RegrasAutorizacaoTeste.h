#pragma once
// The fake authority's judgement of each document it receives: it reads the
// facts with its own XPath reading and applies the system's table of the
// authority's business rules (fiscal/nfe/FiscNFe.ValidarRegras), answering the
// first broken one with its official code and text.
#include <ctime>
#include <map>
#include <string>
#include <vector>

#include "fiscal/base/FiscDFeUtil.h"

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
    std::time_t Agora = 0;                 // the authority's clock (UTC)
    int ToleranciaMinutos = 5;             // emission time ahead or behind the clock
};


// "" when the document (an NFe element) passes; else "cStat|xMotivo".
std::string RegraViolada(const std::string& nfe, const TContextoRegras& contexto);
