/*
 * Value records for everything after the items, each a set of public fields with a defaulted
 * operator== that compares the base and then each field in declaration order. Each collection
 * derives from TFiscObjectList over its item record, and some items hold a further collection, as
 * a volume holds its seals. TTotal gathers the Currency totals of ICMS and ISSQN with the double
 * reform totals. The reform header must stay included because TTotal holds TISTot and TIBSCBSTot
 * by value. TpagCollection is the only collection here that adds a field and a method of its own.
 */
#pragma once
// The groups that follow the items: totals, transport, billing, payments,
// intermediary, additional information, export, purchase, sugar-cane supply,
// the NFC-e's QR-code block, the technical responsible and the agricultural group.
#include <cstdint>
#include <string>

#include "fiscal/model/FiscNFe.Classes.Reforma.h"
#include "fiscal/model/FiscObjectList.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"

// ---- totals

class TICMSTot : public TFiscRecord<TICMSTot> {
public:
    bool operator==(const TICMSTot&) const = default;
    Currency vBC;
    Currency vICMS;
    Currency vICMSDeson;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;
    Currency vFCP;
    Currency vBCST;
    Currency vST;
    Currency vFCPST;
    Currency vFCPSTRet;
    Currency vProd;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vII;
    Currency vIPI;
    Currency vIPIDevol;
    Currency vPIS;
    Currency vCOFINS;
    Currency vOutro;
    // vNF is stored, not computed from vProd, vFrete, vSeg, vDesc and the taxes listed above it.
    Currency vNF;
    Currency vTotTrib;
    Currency vICMSMono;
    Currency vICMSMonoReten;
    Currency vICMSMonoRet;
    // qBCMono, qBCMonoReten and qBCMonoRet are Currency like the amounts here, while
    // TTotal::vNFTot below is a double.
    Currency qBCMono;
    Currency qBCMonoReten;
    Currency qBCMonoRet;
};

class TISSQNtot : public TFiscRecord<TISSQNtot> {
public:
    bool operator==(const TISSQNtot&) const = default;
    Currency vServ;
    Currency vBC;
    Currency vISS;
    Currency vPIS;
    Currency vCOFINS;
    TDateTime dCompet;
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    Currency vISSRet;
    // cRegTrib starts at RTISSMicroempresaMunicipal, so a record never filled compares equal to
    // one explicitly set to it.
    TRegTribISSQN cRegTrib = RTISSMicroempresaMunicipal;
};

class TretTrib : public TFiscRecord<TretTrib> {
public:
    bool operator==(const TretTrib&) const = default;
    Currency vRetPIS;
    Currency vRetCOFINS;
    Currency vRetCSLL;
    Currency vBCIRRF;
    Currency vIRRF;
    Currency vBCRetPrev;
    Currency vRetPrev;
};

class TTotal : public TFiscRecord<TTotal> {
public:
    bool operator==(const TTotal&) const = default;
    TICMSTot ICMSTot;
    TISSQNtot ISSQNtot;
    TretTrib retTrib;
    TISTot ISTot;
    TIBSCBSTot IBSCBSTot;
    // vNFTot is a double beside the Currency vNF of ICMSTot; the two are independent fields and
    // neither is derived from the other here.
    double vNFTot = 0;
};

// ---- transport

class TTransporta : public TFiscRecord<TTransporta> {
public:
    bool operator==(const TTransporta&) const = default;
    std::string CNPJCPF;
    std::string xNome;
    std::string IE;
    std::string xEnder;
    std::string xMun;
    std::string UF;
};

class TretTransp : public TFiscRecord<TretTransp> {
public:
    bool operator==(const TretTransp&) const = default;
    Currency vServ;
    Currency vBCRet;
    Currency pICMSRet;
    Currency vICMSRet;
    std::string CFOP;
    int cMunFG = 0;
};

class TveicTransp : public TFiscRecord<TveicTransp> {
public:
    bool operator==(const TveicTransp&) const = default;
    std::string placa;
    std::string UF;
    std::string RNTC;
};

// Has the same three fields as TveicTransp but is a distinct type, so the vehicle and a trailer
// cannot be assigned to each other.
class TReboqueCollectionItem : public TFiscRecord<TReboqueCollectionItem> {
public:
    bool operator==(const TReboqueCollectionItem&) const = default;
    std::string placa;
    std::string UF;
    std::string RNTC;
};
class TReboqueCollection : public TFiscObjectList<TReboqueCollectionItem> {};

class TLacresCollectionItem : public TFiscRecord<TLacresCollectionItem> {
public:
    bool operator==(const TLacresCollectionItem&) const = default;
    std::string nLacre;
};
class TLacresCollection : public TFiscObjectList<TLacresCollectionItem> {};

class TVolCollectionItem : public TFiscRecord<TVolCollectionItem> {
public:
    bool operator==(const TVolCollectionItem&) const = default;
    int qVol = 0;
    std::string esp;
    std::string marca;
    std::string nVol;
    Currency pesoL;
    Currency pesoB;
    // Comparing a volume also compares its whole seal list.
    TLacresCollection Lacres;
};
class TVolCollection : public TFiscObjectList<TVolCollectionItem> {};

class TTransp : public TFiscRecord<TTransp> {
public:
    bool operator==(const TTransp&) const = default;
    // modFrete starts at mfContaEmitente, so an untouched TTransp already compares equal to one
    // with that mode set.
    TModalidadeFrete modFrete = mfContaEmitente;
    TTransporta Transporta;
    TretTransp retTransp;
    TveicTransp veicTransp;
    TVolCollection Vol;
    TReboqueCollection Reboque;
    std::string vagao;
    std::string balsa;
};

// ---- billing

class TFat : public TFiscRecord<TFat> {
public:
    bool operator==(const TFat&) const = default;
    std::string nFat;
    Currency vOrig;
    Currency vDesc;
    // vLiq is stored, not derived: a vOrig of 100 and a vDesc of 10 leave vLiq at whatever was
    // set, not 90.
    Currency vLiq;
};

class TDupCollectionItem : public TFiscRecord<TDupCollectionItem> {
public:
    bool operator==(const TDupCollectionItem&) const = default;
    std::string nDup;
    TDateTime dVenc;
    Currency vDup;
};
class TDupCollection : public TFiscObjectList<TDupCollectionItem> {};

class TCobr : public TFiscRecord<TCobr> {
public:
    bool operator==(const TCobr&) const = default;
    TFat Fat;
    TDupCollection Dup;
};

// ---- payments

// The brand of a payment that has none: a value outside the enumeration.
inline constexpr TBandeiraCartao bcNenhuma = static_cast<TBandeiraCartao>(255);

class TpagCollectionItem : public TFiscRecord<TpagCollectionItem> {
public:
    bool operator==(const TpagCollectionItem&) const = default;
    // Starts at ipNenhum here, while TIde::indPag starts at ipVista.
    TIndicadorPagamento indPag = ipNenhum;
    TFormaPagamento tPag = fpDinheiro;
    std::string xPag;
    Currency vPag;
    TtpIntegra tpIntegra = tiNaoInformado;
    std::string CNPJ;
    // A new payment holds bcNenhuma until a brand is set, so code reading tBand must handle that
    // value.
    TBandeiraCartao tBand = bcNenhuma;
    std::string cAut;
    TDateTime dPag;
    std::string CNPJPag;
    std::string UFPag;
    std::string CNPJReceb;
    std::string idTermPag;
};

// The payments and the change given to the buyer; a copy takes both.
class TpagCollection : public TFiscObjectList<TpagCollectionItem> {
public:
    // Compares the inherited list first and then vTroco, so two collections with the same payments
    // but different change are unequal; this needs TFiscObjectList<TpagCollectionItem> to be
    // comparable.
    bool operator==(const TpagCollection&) const = default;
    Currency vTroco;

    // Works through the implicit copy assignment, which assigns the inherited list first and
    // vTroco second, so any field added to the class is copied too.
    void Assign(const TpagCollection& Source) { *this = Source; }
};

// ---- intermediary

class TinfIntermed : public TFiscRecord<TinfIntermed> {
public:
    bool operator==(const TinfIntermed&) const = default;
    std::string CNPJ;
    std::string idCadIntTran;
};

// ---- additional information

class TobsContCollectionItem : public TFiscRecord<TobsContCollectionItem> {
public:
    bool operator==(const TobsContCollectionItem&) const = default;
    std::string xCampo;
    std::string xTexto;
};
class TobsContCollection : public TFiscObjectList<TobsContCollectionItem> {};

class TobsFiscoCollectionItem : public TFiscRecord<TobsFiscoCollectionItem> {
public:
    bool operator==(const TobsFiscoCollectionItem&) const = default;
    std::string xCampo;
    std::string xTexto;
};
class TobsFiscoCollection : public TFiscObjectList<TobsFiscoCollectionItem> {};

class TprocRefCollectionItem : public TFiscRecord<TprocRefCollectionItem> {
public:
    bool operator==(const TprocRefCollectionItem&) const = default;
    std::string nProc;
    TIndicadorProcesso indProc = ipSEFAZ;
    TtpAto tpAto = taNenhum;
};
class TprocRefCollection : public TFiscObjectList<TprocRefCollectionItem> {};

class TInfAdic : public TFiscRecord<TInfAdic> {
public:
    bool operator==(const TInfAdic&) const = default;
    // infAdFisco and infCpl are free text beside the structured obsCont, obsFisco and procRef
    // lists; nothing here limits their length.
    std::string infAdFisco;
    std::string infCpl;
    TobsContCollection obsCont;
    TobsFiscoCollection obsFisco;
    TprocRefCollection procRef;
};

// ---- export and purchase

class TExporta : public TFiscRecord<TExporta> {
public:
    bool operator==(const TExporta&) const = default;
    std::string UFembarq;
    std::string xLocEmbarq;
    std::string UFSaidaPais;
    std::string xLocExporta;
    std::string xLocDespacho;
};

class TCompra : public TFiscRecord<TCompra> {
public:
    bool operator==(const TCompra&) const = default;
    std::string xNEmp;
    std::string xPed;
    std::string xCont;
};

// ---- sugar-cane supply

class TForDiaCollectionItem : public TFiscRecord<TForDiaCollectionItem> {
public:
    bool operator==(const TForDiaCollectionItem&) const = default;
    // dia is a plain int with a default of 0 and no range check here.
    int dia = 0;
    Currency qtde;
};
class TForDiaCollection : public TFiscObjectList<TForDiaCollectionItem> {};

class TDeducCollectionItem : public TFiscRecord<TDeducCollectionItem> {
public:
    bool operator==(const TDeducCollectionItem&) const = default;
    std::string xDed;
    Currency vDed;
};
class TDeducCollection : public TFiscObjectList<TDeducCollectionItem> {};

class Tcana : public TFiscRecord<Tcana> {
public:
    bool operator==(const Tcana&) const = default;
    std::string safra;
    std::string ref;
    TForDiaCollection fordia;
    // The three quantity totals are doubles, while vFor, vTotDed and vLiqFor are Currency; none of
    // them is summed from fordia or deduc here.
    double qTotMes = 0;
    double qTotAnt = 0;
    double qTotGer = 0;
    TDeducCollection deduc;
    Currency vFor;
    Currency vTotDed;
    Currency vLiqFor;
};

// ---- QR-code block, technical responsible, agricultural group

class TinfNFeSupl : public TFiscRecord<TinfNFeSupl> {
public:
    bool operator==(const TinfNFeSupl&) const = default;
    std::string qrCode;
    std::string urlChave;
};

class TinfRespTec : public TFiscRecord<TinfRespTec> {
public:
    bool operator==(const TinfRespTec&) const = default;
    std::string CNPJ;
    std::string xContato;
    std::string email;
    std::string fone;
    int idCSRT = 0;
    std::string hashCSRT;
};

class TdefensivoCollectionItem : public TFiscRecord<TdefensivoCollectionItem> {
public:
    bool operator==(const TdefensivoCollectionItem&) const = default;
    std::string nReceituario;
    std::string CPFRespTec;
};
class TdefensivoCollection : public TFiscObjectList<TdefensivoCollectionItem> {};

class TguiaTransito : public TFiscRecord<TguiaTransito> {
public:
    bool operator==(const TguiaTransito&) const = default;
    std::string UFGuia;
    TtpGuia tpGuia = tpgNenhum;
    std::string serieGuia;
    std::string nGuia;
};

class Tagropecuario : public TFiscRecord<Tagropecuario> {
public:
    bool operator==(const Tagropecuario&) const = default;
    TdefensivoCollection defensivo;
    // Holds the defensivo list and the guiaTransito group at once; nothing here chooses between
    // them.
    TguiaTransito guiaTransito;
};
