/*
 * Plain value records for the head of the document. Each class has public fields with default
 * initializers and a defaulted operator==, and larger records hold smaller ones by value, as TIde
 * holds its referenced-document list and TDest its address. No method here computes or checks a
 * field, so any relation between fields is left to whoever fills them. The defaulted operator==
 * compares the base and then each field in declaration order, so a field added to any class here
 * joins the comparison of every record that contains it.
 */
#pragma once
// Identification and parties of the document model: infNFe, ide with its
// referenced documents, the issuer, the tax-office issue, the recipient, the
// pick-up and delivery places and the parties allowed to obtain the XML.
#include <string>

#include "fiscal/model/FiscNFe.Classes.Reforma.h"
#include "fiscal/model/FiscObjectList.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"

class TinfNFe : public TFiscRecord<TinfNFe> {
public:
    bool operator==(const TinfNFe&) const = default;
    // With the prefix, a complete ID is 3 + 44 = 47 characters; nothing here checks that length.
    std::string ID;  // "NFe" + the 44-digit access key
    // Versao is a double and operator== compares it exactly, so a version parsed from text matches
    // only if it rounds to the same double.
    double Versao = 0;
};

// ---- referenced documents

class TRefNF : public TFiscRecord<TRefNF> {
public:
    bool operator==(const TRefNF&) const = default;
    int cUF = 0;
    std::string AAMM;
    std::string CNPJ;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
};

class TRefECF : public TFiscRecord<TRefECF> {
public:
    bool operator==(const TRefECF&) const = default;
    TECFModRef modelo = ECFModRefVazio;
    std::string nECF;
    std::string nCOO;
};

class TRefNFP : public TFiscRecord<TRefNFP> {
public:
    bool operator==(const TRefNFP&) const = default;
    int cUF = 0;
    std::string AAMM;
    std::string CNPJCPF;
    std::string IE;
    std::string modelo;
    int serie = 0;
    int nNF = 0;
};

class TNFrefCollectionItem : public TFiscRecord<TNFrefCollectionItem> {
public:
    bool operator==(const TNFrefCollectionItem&) const = default;
    // Each item carries every form of reference at once: three keys as strings and three nested
    // records. Nothing marks which one an item uses, so the unused ones keep their defaults.
    std::string refNFe;
    std::string refNFeSig;
    std::string refCTe;
    TRefNF RefNF;
    TRefECF RefECF;
    TRefNFP RefNFP;
};
class TNFrefCollection : public TFiscObjectList<TNFrefCollectionItem> {};

// ---- identification

class TIde : public TFiscRecord<TIde> {
public:
    bool operator==(const TIde&) const = default;
    int cUF = 0;
    int cNF = 0;
    std::string natOp;
    TIndicadorPagamento indPag = ipVista;
    int modelo = 0;
    int serie = 0;
    int nNF = 0;
    TDateTime dEmi;
    TDateTime dSaiEnt;
    TDateTime hSaiEnt;
    // Unset fields keep these initializers, which are ordinary members such as tnEntrada and
    // taProducao, so operator== cannot tell a field left alone from one set to the same value.
    TTipoNFe tpNF = tnEntrada;
    TDestinoOperacao idDest = doInterna;
    int cMunFG = 0;
    TNFrefCollection NFref;
    TFiscTipoImpressao tpImp = tiSemGeracao;
    TFiscTipoEmissao tpEmis = teNormal;
    int cDV = 0;
    TFiscTipoAmbiente tpAmb = taProducao;
    TFinalidadeNFe finNFe = fnNormal;
    TConsumidorFinal indFinal = cfNao;
    TPresencaComprador indPres = pcNao;
    TindIntermed indIntermed = iiSemOperacao;
    TFiscProcessoEmissao procEmi = peAplicativoContribuinte;
    std::string verProc;
    TDateTime dhCont;
    std::string xJust;
    TDateTime dPrevEntrega;
    int cMunFGIBS = 0;
    TtpNFDebito tpNFDebito = tdNenhum;
    TtpNFCredito tpNFCredito = tcNenhum;
    // TgCompraGov and TgPagAntecipadoCollection come from the reform header included above; fields
    // held by value need complete types, so that include must stay.
    TgCompraGov gCompraGov;
    TgPagAntecipadoCollection gPagAntecipado;
};

// ---- issuer

class TenderEmit : public TFiscRecord<TenderEmit> {
public:
    bool operator==(const TenderEmit&) const = default;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    std::string UF;
    // An int keeps no leading zeros: a code written 01310100 is held as 1310100, so any fixed
    // width must be restored when the code is printed.
    int CEP = 0;
    int cPais = 0;
    std::string xPais;
    std::string fone;
};

class TEmit : public TFiscRecord<TEmit> {
public:
    bool operator==(const TEmit&) const = default;
    std::string CNPJCPF;
    std::string xNome;
    std::string xFant;
    TenderEmit EnderEmit;
    std::string IE;
    std::string IEST;
    std::string IM;
    std::string CNAE;
    TCRT CRT = crtRegimeNormal;
};

// ---- issue by the tax office

class TAvulsa : public TFiscRecord<TAvulsa> {
public:
    bool operator==(const TAvulsa&) const = default;
    std::string CNPJ;
    std::string xOrgao;
    std::string matr;
    std::string xAgente;
    std::string fone;
    std::string UF;
    std::string nDAR;
    TDateTime dEmi;
    Currency vDAR;
    std::string repEmi;
    TDateTime dPag;
};

// ---- recipient

class TEnderDest : public TFiscRecord<TEnderDest> {
public:
    // Has the same fields as TenderEmit but is a distinct type, so an address cannot be assigned
    // across them and must be copied field by field; a field added to one does not appear in the
    // other.
    bool operator==(const TEnderDest&) const = default;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    std::string UF;
    int CEP = 0;
    int cPais = 0;
    std::string xPais;
    std::string fone;
};

class TDest : public TFiscRecord<TDest> {
public:
    bool operator==(const TDest&) const = default;
    std::string CNPJCPF;
    std::string idEstrangeiro;
    std::string xNome;
    TEnderDest EnderDest;
    TindIEDest indIEDest = inContribuinte;
    std::string IE;
    std::string ISUF;
    std::string IM;
    std::string Email;
};

// ---- pick-up and delivery places

class TRetirada : public TFiscRecord<TRetirada> {
public:
    bool operator==(const TRetirada&) const = default;
    std::string CNPJCPF;
    std::string xNome;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    std::string UF;
    int CEP = 0;
    int cPais = 0;
    std::string xPais;
    std::string fone;
    std::string Email;
    std::string IE;
};

// Field for field the same as TRetirada, yet a separate type, so a place cannot be copied between
// the two by assignment.
class TEntrega : public TFiscRecord<TEntrega> {
public:
    bool operator==(const TEntrega&) const = default;
    std::string CNPJCPF;
    std::string xNome;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    std::string UF;
    int CEP = 0;
    int cPais = 0;
    std::string xPais;
    std::string fone;
    std::string Email;
    std::string IE;
};

// ---- parties allowed to obtain the XML

class TautXMLCollectionItem : public TFiscRecord<TautXMLCollectionItem> {
public:
    bool operator==(const TautXMLCollectionItem&) const = default;
    std::string CNPJCPF;
};
class TautXMLCollection : public TFiscObjectList<TautXMLCollectionItem> {};
