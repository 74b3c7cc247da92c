/*
 * Models the items of a fiscal document as nested records. TDetCollection lists TDetCollectionItem
 * entries, and each entry pairs a TProd product group with its TImposto taxes, returned-tax
 * values, two observations and a referenced document. TProd nests lists (NVE codes, import
 * declarations with their own adi lists, exports, batches, medicines, weapons, presumed credits)
 * and single groups for a new vehicle and for fuel. Every record class derives from TFiscRecord
 * with itself as argument and declares a defaulted operator==, so equality compares members in
 * declaration order. Apart from TveicProd::CombDescricao, the types hold only data.
 */
#pragma once
// Items of the document: the list Det, each item with its product group (and
// the special groups of imports, exports, batches, vehicles, medicines, weapons
// and fuel), its taxes, the returned tax, observations and the reform's fields.
#include <string>

#include "fiscal/model/FiscNFe.Classes.Imposto.h"
#include "fiscal/model/FiscNFe.Classes.Reforma.h"
#include "fiscal/model/FiscObjectList.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/Currency.h"
#include "platform/DateTime.h"

// ---- lists of the product group

class TNVECollectionItem : public TFiscRecord<TNVECollectionItem> {
public:
    bool operator==(const TNVECollectionItem&) const = default;
    std::string NVE;
};
// The list types add nothing to TFiscObjectList; they only give each item type its own named list.
class TNVECollection : public TFiscObjectList<TNVECollectionItem> {};

class TAdiCollectionItem : public TFiscRecord<TAdiCollectionItem> {
public:
    bool operator==(const TAdiCollectionItem&) const = default;
    int nAdicao = 0;
    int nSeqAdi = 0;
    std::string cFabricante;
    Currency vDescDI;
    std::string nDraw;
};
class TAdiCollection : public TFiscObjectList<TAdiCollectionItem> {};

class TDICollectionItem : public TFiscRecord<TDICollectionItem> {
public:
    bool operator==(const TDICollectionItem&) const = default;
    std::string nDi;
    TDateTime dDi;
    std::string xLocDesemb;
    std::string UFDesemb;
    TDateTime dDesemb;
    // A new declaration starts as tvMaritima and tiContaPropria, and keeps these unless whoever
    // fills it sets other values.
    TTipoViaTransp tpViaTransp = tvMaritima;
    Currency vAFRMM;
    TTipoIntermedio tpIntermedio = tiContaPropria;
    std::string CNPJ;
    std::string UFTerceiro;
    std::string cExportador;
    // Additions belong to a single declaration, so each DI entry carries its own adi list instead
    // of the product sharing one.
    TAdiCollection adi;
};
class TDICollection : public TFiscObjectList<TDICollectionItem> {};

class TdetExportCollectionItem : public TFiscRecord<TdetExportCollectionItem> {
public:
    bool operator==(const TdetExportCollectionItem&) const = default;
    std::string nDraw;
    std::string nRE;
    std::string chNFe;
    Currency qExport;
};
class TdetExportCollection : public TFiscObjectList<TdetExportCollectionItem> {};

class TRastroCollectionItem : public TFiscRecord<TRastroCollectionItem> {
public:
    bool operator==(const TRastroCollectionItem&) const = default;
    std::string nLote;
    Currency qLote;
    TDateTime dFab;
    TDateTime dVal;
    std::string cAgreg;
};
class TRastroCollection : public TFiscObjectList<TRastroCollectionItem> {};

class TMedCollectionItem : public TFiscRecord<TMedCollectionItem> {
public:
    bool operator==(const TMedCollectionItem&) const = default;
    std::string cProdANVISA;
    std::string xMotivoIsencao;
    std::string nLote;
    Currency qLote;
    TDateTime dFab;
    TDateTime dVal;
    Currency vPMC;
};
class TMedCollection : public TFiscObjectList<TMedCollectionItem> {};

class TArmaCollectionItem : public TFiscRecord<TArmaCollectionItem> {
public:
    bool operator==(const TArmaCollectionItem&) const = default;
    // A new weapon entry starts as taUsoPermitido.
    TTipoArma tpArma = taUsoPermitido;
    std::string nSerie;
    std::string nCano;
    std::string descr;
};
class TArmaCollection : public TFiscObjectList<TArmaCollectionItem> {};

class TCredPresumidoCollectionItem : public TFiscRecord<TCredPresumidoCollectionItem> {
public:
    bool operator==(const TCredPresumidoCollectionItem&) const = default;
    std::string cCredPresumido;
    // The presumed-credit rate and value are doubles, unlike the Currency amounts used elsewhere
    // in the item.
    double pCredPresumido = 0;
    double vCredPresumido = 0;
};
class TCredPresumidoCollection : public TFiscObjectList<TCredPresumidoCollectionItem> {};

// ---- new vehicle

class TveicProd : public TFiscRecord<TveicProd> {
public:
    // Defaulted equality compares the fields in order; CombDescricao is a member function, so it
    // takes no part in the comparison.
    bool operator==(const TveicProd&) const = default;
    TTipoOperacao tpOP = toVendaConcessionaria;
    std::string chassi;
    std::string cCor;
    std::string xCor;
    std::string pot;
    std::string Cilin;
    std::string pesoL;
    std::string pesoB;
    std::string nSerie;
    // The fuel code is kept as text, so CombDescricao can return a code it does not find exactly
    // as it was read, leading zeros included.
    std::string tpComb;
    std::string nMotor;
    std::string CMT;
    std::string dist;
    int anoMod = 0;
    int anoFab = 0;
    std::string tpPint;
    int tpVeic = 0;
    int espVeic = 0;
    std::string VIN;
    TCondicaoVeiculo condVeic = cvAcabado;
    std::string cMod;
    std::string cCorDENATRAN;
    int lota = 0;
    int tpRest = 0;

    // The description of the fuel code tpComb ("02" -> "02 - GASOLINA");
    // a code outside the table comes back unchanged.
    std::string CombDescricao() const;
};

// ---- fuel

class TCIDE : public TFiscRecord<TCIDE> {
public:
    bool operator==(const TCIDE&) const = default;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCIDE;
};

class TICMSComb : public TFiscRecord<TICMSComb> {
public:
    bool operator==(const TICMSComb&) const = default;
    Currency vBCICMS;
    Currency vICMS;
    Currency vBCICMSST;
    Currency vICMSST;
};

class TICMSInter : public TFiscRecord<TICMSInter> {
public:
    bool operator==(const TICMSInter&) const = default;
    Currency vBCICMSSTDest;
    Currency vICMSSTDest;
};

class TICMSCons : public TFiscRecord<TICMSCons> {
public:
    bool operator==(const TICMSCons&) const = default;
    Currency vBCICMSSTCons;
    Currency vICMSSTCons;
    std::string UFcons;
};

class Tencerrante : public TFiscRecord<Tencerrante> {
public:
    bool operator==(const Tencerrante&) const = default;
    int nBico = 0;
    int nBomba = 0;
    int nTanque = 0;
    Currency vEncIni;
    Currency vEncFin;
};

class TorigCombCollectionItem : public TFiscRecord<TorigCombCollectionItem> {
public:
    bool operator==(const TorigCombCollectionItem&) const = default;
    TindImport indImport = iiNacional;
    int cUFOrig = 0;
    Currency pOrig;
};
class TorigCombCollection : public TFiscObjectList<TorigCombCollectionItem> {};

// CIDE, the ICMS groups and encerrante are members by value, so every TComb holds all of them
// whether they are filled or not.
class TComb : public TFiscRecord<TComb> {
public:
    bool operator==(const TComb&) const = default;
    int cProdANP = 0;
    Currency pMixGN;
    std::string descANP;
    Currency pGLP;
    Currency pGNn;
    Currency pGNi;
    Currency vPart;
    std::string CODIF;
    Currency qTemp;
    std::string UFcons;
    TCIDE CIDE;
    TICMSComb ICMS;
    TICMSInter ICMSInter;
    TICMSCons ICMSCons;
    Tencerrante encerrante;
    Currency pBio;
    TorigCombCollection origComb;
};

// ---- product group

class TProd : public TFiscRecord<TProd> {
public:
    bool operator==(const TProd&) const = default;
    std::string cProd;
    int nItem = 0;
    std::string cEAN;
    std::string cBarra;
    std::string xProd;
    std::string NCM;
    TNVECollection NVE;
    std::string EXTIPI;
    std::string CFOP;
    std::string uCom;
    Currency qCom;
    // vUnCom and vUnTrib are doubles while qCom and vProd are Currency; no code here derives one
    // from the others, so keeping qCom times vUnCom equal to vProd is up to whoever fills them.
    double vUnCom = 0;
    Currency vProd;
    std::string cEANTrib;
    std::string cBarraTrib;
    std::string uTrib;
    Currency qTrib;
    double vUnTrib = 0;
    Currency vFrete;
    Currency vSeg;
    Currency vDesc;
    Currency vOutro;
    // A new item starts with itSomaTotalNFe.
    TIndicadorTotal IndTot = itSomaTotalNFe;
    TDICollection DI;
    std::string xPed;
    std::string nItemPed;
    TdetExportCollection detExport;
    TRastroCollection rastro;
    // veicProd, comb and the other single groups are members by value, so an item that is not a
    // vehicle still holds a default TveicProd.
    TveicProd veicProd;
    TMedCollection med;
    TArmaCollection arma;
    TComb comb;
    std::string nRECOPI;
    std::string nFCI;
    std::string CEST;
    // indEscala, indBemMovelUsado and tpCredPresIBSZFM start at their Nenhum values.
    TIndEscala indEscala = ieNenhum;
    std::string CNPJFab;
    std::string cBenef;
    TCredPresumidoCollection CredPresumido;
    TIndicadorEx indBemMovelUsado = tieNenhum;
    TTpCredPresIBSZFM tpCredPresIBSZFM = tcpNenhum;
};

// ---- item

// An observation of an item (obsCont, obsFisco).
class TobsItem : public TFiscRecord<TobsItem> {
public:
    bool operator==(const TobsItem&) const = default;
    std::string xCampo;
    std::string xTexto;
};

class TDetCollectionItem : public TFiscRecord<TDetCollectionItem> {
public:
    // Equality here reaches through Prod and Imposto down to each nested list, so two items
    // compare equal only when all of their groups do.
    bool operator==(const TDetCollectionItem&) const = default;
    TProd Prod;
    TImposto Imposto;
    Currency pDevol;
    Currency vIPIDevol;
    std::string infAdProd;
    // Both observations use TobsItem; each holds one field name and its text.
    TobsItem obsCont;
    TobsItem obsFisco;
    Currency vItem;
    TDFeReferenciado DFeReferenciado;
};
class TDetCollection : public TFiscObjectList<TDetCollectionItem> {};
