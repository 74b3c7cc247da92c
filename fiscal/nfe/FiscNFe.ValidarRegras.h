#pragma once
// The tax authority's business rules that an NF-e/NFC-e of this shop can
// break, with the official rejection codes and texts: the environment, the
// emission time against the clock of the issuing state, the check digits of
// the parties' CNPJ/CPF, each item's value and discount, the totals against
// the sum of the items, the payments against the total and the change, the
// card data, and the NFC-e QR code with the hash of a registered CSC.
//
// The rules read a few facts of the document (TDadosRegrasNFe), which come
// from the model before sending or from a received XML, so the same rules
// judge both.
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "platform/Currency.h"
#include "platform/DateTime.h"

class TNFe;

struct TDadosRegrasNFe {
    struct TItem {
        int nItem = 0;
        double vUnCom = 0;
        double qCom = 0;
        Currency vProd, vDesc, vFrete, vSeg, vOutro, vTotTrib;
    };
    struct TPagamento {
        std::string tPag;  // the layout's code ("01", "03"...)
        Currency vPag;
        bool Cartao = false;  // the card group is present
        std::string tpIntegra;
    };

    std::string Id;  // "NFe" + access key
    std::string modelo, tpAmb, tpEmis;
    int cUF = 0;
    // The wall time written in dhEmi, read in the issuing state's zone.
    std::optional<TDateTime> dhEmi;
    std::string EmitCNPJ, EmitCPF;
    std::optional<std::string> DestCNPJ, DestCPF;
    std::vector<TItem> Itens;
    // ICMSTot.
    Currency vProd, vDesc, vFrete, vSeg, vOutro, vNF, vICMSDeson, vST, vFCPST, vII, vIPI, vIPIDevol;
    std::optional<Currency> vTotTrib;
    std::vector<TPagamento> Pagamentos;
    Currency vTroco;
    std::string qrCode;

    // The facts as the writer will put them in the XML: amounts rounded to
    // cents, the recipient's CNPJ or CPF by its number of digits.
    static TDadosRegrasNFe DoModelo(const TNFe& nfe);
};

struct TContextoRegrasNFe {
    std::string tpAmb;                // the environment the document is sent to ("1"/"2")
    std::map<int, std::string> CSCs;  // the company's CSCs by identifier
    TDateTime Agora;                  // now, in the issuing state's zone
    int ToleranciaMinutos = 5;        // emission time ahead of or behind the clock
};

struct TRegraViolada {
    int cStat = 0;
    std::string xMotivo;
};

class TNFeValidarRegras {
public:
    // Every broken rule, in the order the authority checks them: the first
    // one is what the authority answers.
    static std::vector<TRegraViolada> Validar(const TDadosRegrasNFe& dados, const TContextoRegrasNFe& contexto);
};
