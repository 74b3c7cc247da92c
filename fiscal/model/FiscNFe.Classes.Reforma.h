/*
 * Value records for the reform's groups, held by value. Per item, TIBSCBS holds TgIBSCBS, which
 * holds the UF, municipal and CBS parts, each with deferral, return and reduction subgroups.
 * TIBSCBSTot gathers the totals and reuses TgEstornoCred from the item side. Every number here
 * starts at 0 and each enumeration field at a member named with Nenhum. The defaulted operator==
 * compares the base and each field in declaration order, and compares doubles exactly, so values
 * built by different arithmetic can make equal-looking records unequal: 0.1 + 0.2 is not the same
 * double as 0.3.
 */
#pragma once
// Groups of the consumption-tax reform (IBS, CBS and the selective tax IS) in the
// document model: the government purchase and advance payments of the
// identification, the document referenced by an item, the IS and IBS/CBS of an
// item and their totals. Every amount, rate and quantity here is a double.
#include <string>

#include "fiscal/model/FiscObjectList.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/DateTime.h"

// ---- identification

class TgCompraGov : public TFiscRecord<TgCompraGov> {
public:
    bool operator==(const TgCompraGov&) const = default;
    TtpEnteGov tpEnteGov = tcgNenhum;
    double pRedutor = 0;
    TtpOperGov tpOperGov = togNenhum;
};

class TgPagAntecipadoCollectionItem : public TFiscRecord<TgPagAntecipadoCollectionItem> {
public:
    bool operator==(const TgPagAntecipadoCollectionItem&) const = default;
    std::string refNFe;
};
// Each entry is a bare refNFe key string; TIde holds this list by value.
class TgPagAntecipadoCollection : public TFiscObjectList<TgPagAntecipadoCollectionItem> {};

// ---- item

// The document an item refers to (also used by the event model).
class TDFeReferenciado : public TFiscRecord<TDFeReferenciado> {
public:
    bool operator==(const TDFeReferenciado&) const = default;
    std::string chaveAcesso;
    int nItem = 0;
};

// pIS and pISEspec are separate rates with uTrib and qTrib beside them; vIS is stored, not
// computed from either rate.
class TgIS : public TFiscRecord<TgIS> {
public:
    bool operator==(const TgIS&) const = default;
    TCSTIS CSTIS = cstisNenhum;
    std::string cClassTribIS;
    double vBCIS = 0;
    double pIS = 0;
    double pISEspec = 0;
    std::string uTrib;
    double qTrib = 0;
    double vIS = 0;
};

class TgDif : public TFiscRecord<TgDif> {
public:
    bool operator==(const TgDif&) const = default;
    double pDif = 0;
    double vDif = 0;
};

class TgDevTrib : public TFiscRecord<TgDevTrib> {
public:
    bool operator==(const TgDevTrib&) const = default;
    double vDevTrib = 0;
};

class TgRed : public TFiscRecord<TgRed> {
public:
    bool operator==(const TgRed&) const = default;
    double pRedAliq = 0;
    double pAliqEfet = 0;
};

// TgIBSUF, TgIBSMun and TgCBS share one layout (rate, gDif, gDevTrib, gRed and value) but are
// distinct types. One cannot be assigned to another, and a change to one layout must be repeated
// in the other two.
class TgIBSUF : public TFiscRecord<TgIBSUF> {
public:
    bool operator==(const TgIBSUF&) const = default;
    double pIBSUF = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSUF = 0;
};

class TgIBSMun : public TFiscRecord<TgIBSMun> {
public:
    bool operator==(const TgIBSMun&) const = default;
    double pIBSMun = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vIBSMun = 0;
};

class TgCBS : public TFiscRecord<TgCBS> {
public:
    bool operator==(const TgCBS&) const = default;
    double pCBS = 0;
    TgDif gDif;
    TgDevTrib gDevTrib;
    TgRed gRed;
    double vCBS = 0;
};

class TgTribRegular : public TFiscRecord<TgTribRegular> {
public:
    bool operator==(const TgTribRegular&) const = default;
    // CSTReg and cClassTribReg are kept apart from TIBSCBS's own CST and cClassTrib; each of the
    // three effective rates sits beside its value, and none of the values is derived from its
    // rate.
    TCSTIBSCBS CSTReg = cstNenhum;
    std::string cClassTribReg;
    double pAliqEfetRegIBSUF = 0;
    double vTribRegIBSUF = 0;
    double pAliqEfetRegIBSMun = 0;
    double vTribRegIBSMun = 0;
    double pAliqEfetRegCBS = 0;
    double vTribRegCBS = 0;
};

class TgTribCompraGov : public TFiscRecord<TgTribCompraGov> {
public:
    bool operator==(const TgTribCompraGov&) const = default;
    double pAliqIBSUF = 0;
    double vTribIBSUF = 0;
    double pAliqIBSMun = 0;
    double vTribIBSMun = 0;
    double pAliqCBS = 0;
    double vTribCBS = 0;
};

class TgIBSCBS : public TFiscRecord<TgIBSCBS> {
public:
    bool operator==(const TgIBSCBS&) const = default;
    double vBC = 0;
    // vIBS is stored next to gIBSUF.vIBSUF and gIBSMun.vIBSMun and is not computed from them here:
    // parts of 10.0 and 5.0 leave vIBS at whatever was set, 0 by default, not 15.0.
    double vIBS = 0;
    TgIBSUF gIBSUF;
    TgIBSMun gIBSMun;
    TgCBS gCBS;
    TgTribRegular gTribRegular;
    TgTribCompraGov gTribCompraGov;
};

class TgMonoPadrao : public TFiscRecord<TgMonoPadrao> {
public:
    bool operator==(const TgMonoPadrao&) const = default;
    double qBCMono = 0;
    double adRemIBS = 0;
    double adRemCBS = 0;
    double vIBSMono = 0;
    double vCBSMono = 0;
};

class TgMonoReten : public TFiscRecord<TgMonoReten> {
public:
    bool operator==(const TgMonoReten&) const = default;
    double qBCMonoReten = 0;
    double adRemIBSReten = 0;
    double vIBSMonoReten = 0;
    double adRemCBSReten = 0;
    double vCBSMonoReten = 0;
};

class TgMonoRet : public TFiscRecord<TgMonoRet> {
public:
    bool operator==(const TgMonoRet&) const = default;
    double qBCMonoRet = 0;
    double adRemIBSRet = 0;
    double vIBSMonoRet = 0;
    double adRemCBSRet = 0;
    double vCBSMonoRet = 0;
};

class TgMonoDif : public TFiscRecord<TgMonoDif> {
public:
    bool operator==(const TgMonoDif&) const = default;
    double pDifIBS = 0;
    double vIBSMonoDif = 0;
    double pDifCBS = 0;
    double vCBSMonoDif = 0;
};

// Holds four subgroups and two item totals; vTotIBSMonoItem and vTotCBSMonoItem are plain fields,
// not sums over the subgroups.
class TgIBSCBSMono : public TFiscRecord<TgIBSCBSMono> {
public:
    bool operator==(const TgIBSCBSMono&) const = default;
    TgMonoPadrao gMonoPadrao;
    TgMonoReten gMonoReten;
    TgMonoRet gMonoRet;
    TgMonoDif gMonoDif;
    double vTotIBSMonoItem = 0;
    double vTotCBSMonoItem = 0;
};

class TgTransfCred : public TFiscRecord<TgTransfCred> {
public:
    bool operator==(const TgTransfCred&) const = default;
    double vIBS = 0;
    double vCBS = 0;
};

class TgAjusteCompet : public TFiscRecord<TgAjusteCompet> {
public:
    bool operator==(const TgAjusteCompet&) const = default;
    TDateTime competApur;
    double vIBS = 0;
    double vCBS = 0;
};

// Reversal of credit; also the group of the same name in the totals.
class TgEstornoCred : public TFiscRecord<TgEstornoCred> {
public:
    bool operator==(const TgEstornoCred&) const = default;
    double vIBSEstCred = 0;
    double vCBSEstCred = 0;
};

class TgIBSCBSCredPres : public TFiscRecord<TgIBSCBSCredPres> {
public:
    bool operator==(const TgIBSCBSCredPres&) const = default;
    double pCredPres = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

class TgCredPresOper : public TFiscRecord<TgCredPresOper> {
public:
    bool operator==(const TgCredPresOper&) const = default;
    double vBCCredPres = 0;
    TcCredPres cCredPres = cpNenhum;
    // gIBSCredPres and gCBSCredPres share the TgIBSCBSCredPres type, while vBCCredPres is one base
    // stored once for both.
    TgIBSCBSCredPres gIBSCredPres;
    TgIBSCBSCredPres gCBSCredPres;
};

class TCredPresIBSZFM : public TFiscRecord<TCredPresIBSZFM> {
public:
    bool operator==(const TCredPresIBSZFM&) const = default;
    TDateTime competApur;
    TTpCredPresIBSZFM tpCredPresIBSZFM = tcpNenhum;
    double vCredPresIBSZFM = 0;
};

class TIBSCBS : public TFiscRecord<TIBSCBS> {
public:
    bool operator==(const TIBSCBS&) const = default;
    // Every subgroup is present in each item by value. Which of them the item uses is not recorded
    // here, so unused ones keep their zero defaults.
    TCSTIBSCBS CST = cstNenhum;
    std::string cClassTrib;
    TIndicadorEx indDoacao = tieNenhum;
    TgIBSCBS gIBSCBS;
    TgIBSCBSMono gIBSCBSMono;
    TgTransfCred gTransfCred;
    TgAjusteCompet gAjusteCompet;
    TgEstornoCred gEstornoCred;
    TgCredPresOper gCredPresOper;
    TCredPresIBSZFM gCredPresIBSZFM;
};

// ---- totals

class TISTot : public TFiscRecord<TISTot> {
public:
    bool operator==(const TISTot&) const = default;
    double vIS = 0;
};

// TgIBSUFTot and TgIBSMunTot differ only in the name of their last field; TgIBSTot holds vIBS
// beside them without summing them.
class TgIBSUFTot : public TFiscRecord<TgIBSUFTot> {
public:
    bool operator==(const TgIBSUFTot&) const = default;
    double vDif = 0;
    double vDevTrib = 0;
    double vIBSUF = 0;
};

class TgIBSMunTot : public TFiscRecord<TgIBSMunTot> {
public:
    bool operator==(const TgIBSMunTot&) const = default;
    double vDif = 0;
    double vDevTrib = 0;
    double vIBSMun = 0;
};

class TgIBSTot : public TFiscRecord<TgIBSTot> {
public:
    bool operator==(const TgIBSTot&) const = default;
    TgIBSUFTot gIBSUFTot;
    TgIBSMunTot gIBSMunTot;
    double vIBS = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

class TgCBSTot : public TFiscRecord<TgCBSTot> {
public:
    bool operator==(const TgCBSTot&) const = default;
    double vDif = 0;
    double vDevTrib = 0;
    double vCBS = 0;
    double vCredPres = 0;
    double vCredPresCondSus = 0;
};

// Six totals for the standard, withheld and retained mono amounts; TgMonoDif's deferred amounts
// have no field here.
class TgMono : public TFiscRecord<TgMono> {
public:
    bool operator==(const TgMono&) const = default;
    double vIBSMono = 0;
    double vCBSMono = 0;
    double vIBSMonoReten = 0;
    double vCBSMonoReten = 0;
    double vIBSMonoRet = 0;
    double vCBSMonoRet = 0;
};

class TIBSCBSTot : public TFiscRecord<TIBSCBSTot> {
public:
    bool operator==(const TIBSCBSTot&) const = default;
    double vBCIBSCBS = 0;
    TgIBSTot gIBS;
    TgCBSTot gCBS;
    TgMono gMono;
    // This is the same TgEstornoCred type the item uses, so a change to its fields affects both
    // the item and the totals.
    TgEstornoCred gEstornoCred;
};
