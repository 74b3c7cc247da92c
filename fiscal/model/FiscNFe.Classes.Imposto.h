/*
 * Per-item tax records that only hold values. TImposto holds one instance of every tax group by
 * value, so each item carries ICMS, IPI, PIS, COFINS, ISSQN and the reform groups together,
 * whether or not its tax situation uses them. Amounts here are Currency, while the nested reform
 * groups TgIS and TIBSCBS hold doubles, so values moving between them cross that type boundary.
 * The defaulted operator== compares the base and then each field in declaration order.
 */
#pragma once
// Taxes of an item: ICMS, IPI, import tax, PIS and COFINS with their
// substitution forms, ISSQN, the ICMS due to the destination state, and the
// reform's IS and IBS/CBS. The model only holds values: which layout group a
// tax situation writes is the XML writer's business.
#include <string>

#include "fiscal/model/FiscNFe.Classes.Reforma.h"
#include "fiscal/model/FiscObjectList.h"
#include "fiscal/codes/FiscCodigosNFe.h"
#include "platform/Currency.h"

// Whether the service tax is withheld (ISSQN.indISSRet). It lives with the model
// because no code table converts it.
enum TindISSRet { iirSim, iirNao };

class TICMS : public TFiscRecord<TICMS> {
public:
    bool operator==(const TICMS&) const = default;
    TOrigemMercadoria orig = oeNacional;
    // CST and CSOSN are independent fields; nothing here makes only one of them filled.
    TCSTIcms CST = cstVazio;
    TCSOSNIcms CSOSN = csosnVazio;
    TDeterminacaoBaseIcms modBC = dbiMargemValorAgregado;
    Currency pRedBC;
    Currency vBC;
    Currency pICMS;
    Currency vICMS;
    TDeterminacaoBaseIcmsST modBCST = dbisPrecoTabelado;
    Currency pMVAST;
    Currency pRedBCST;
    Currency vBCST;
    Currency pICMSST;
    Currency vICMSST;
    std::string UFST;
    Currency pBCOp;
    Currency vBCSTRet;
    Currency vICMSSTRet;
    // motDesICMS and motDesICMSST both start at mdiTaxi, so a record never filled compares equal
    // to one explicitly set to mdiTaxi.
    TMotivoDesoneracaoICMS motDesICMS = mdiTaxi;
    Currency pCredSN;
    Currency vCredICMSSN;
    Currency vBCSTDest;
    Currency vICMSSTDest;
    Currency vICMSDeson;
    Currency vICMSOp;
    Currency pDif;
    Currency vICMSDif;
    Currency vBCFCP;
    Currency pFCP;
    Currency vFCP;
    Currency vBCFCPST;
    Currency pFCPST;
    Currency vFCPST;
    Currency vBCFCPSTRet;
    Currency pFCPSTRet;
    Currency vFCPSTRet;
    Currency pST;
    Currency pRedBCEfet;
    Currency vBCEfet;
    Currency pICMSEfet;
    Currency vICMSEfet;
    Currency vICMSSubstituto;
    Currency vICMSSTDeson;
    TMotivoDesoneracaoICMS motDesICMSST = mdiTaxi;
    Currency pFCPDif;
    Currency vFCPDif;
    Currency vFCPEfet;
    // The mono quantities such as qBCMono are Currency like the amounts, while the reform's
    // TgMonoPadrao keeps its qBCMono as a double.
    Currency adRemICMS;
    Currency vICMSMono;
    Currency qBCMono;
    Currency adRemICMSReten;
    Currency vICMSMonoReten;
    Currency qBCMonoReten;
    Currency pRedAdRem;
    TmotRedAdRem motRedAdRem = motTranspColetivo;
    Currency vICMSMonoOp;
    Currency vICMSMonoDif;
    Currency adRemICMSRet;
    Currency vICMSMonoRet;
    Currency qBCMonoRet;
    TIndicadorEx indDeduzDeson = tieNenhum;
    std::string cBenefRBC;
};

class TIPI : public TFiscRecord<TIPI> {
public:
    bool operator==(const TIPI&) const = default;
    std::string clEnq;
    std::string CNPJProd;
    std::string cSelo;
    int qSelo = 0;
    std::string cEnq;
    TCstIpi CST = ipi00;
    Currency vBC;
    Currency qUnid;
    Currency vUnid;
    Currency pIPI;
    Currency vIPI;
};

class TII : public TFiscRecord<TII> {
public:
    bool operator==(const TII&) const = default;
    // Named vBc, not vBC as in TIPI and TPIS, so code copying bases between these groups must use
    // each class's own spelling.
    Currency vBc;
    Currency vDespAdu;
    Currency vII;
    Currency vIOF;
};

class TPIS : public TFiscRecord<TPIS> {
public:
    bool operator==(const TPIS&) const = default;
    // CST starts at pis01 and TCOFINS::CST at cof01, so a new item already carries those codes
    // before anything is set.
    TCSTPis CST = pis01;
    Currency vBC;
    Currency pPIS;
    Currency vPIS;
    Currency qBCProd;
    Currency vAliqProd;
};

class TPISST : public TFiscRecord<TPISST> {
public:
    bool operator==(const TPISST&) const = default;
    // Spelled vBc and pPis here, unlike vBC and pPIS in TPIS, so the two groups cannot share
    // field-name-based copying code.
    Currency vBc;
    Currency pPis;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vPIS;
    TIndSomaPISST indSomaPISST = ispNenhum;
};

class TCOFINS : public TFiscRecord<TCOFINS> {
public:
    bool operator==(const TCOFINS&) const = default;
    TCSTCofins CST = cof01;
    Currency vBC;
    Currency pCOFINS;
    Currency vCOFINS;
    Currency vBCProd;  // a base quantity kept beside qBCProd
    Currency vAliqProd;
    Currency qBCProd;
};

class TCOFINSST : public TFiscRecord<TCOFINSST> {
public:
    bool operator==(const TCOFINSST&) const = default;
    Currency vBC;
    Currency pCOFINS;
    Currency qBCProd;
    Currency vAliqProd;
    Currency vCOFINS;
    TIndSomaCOFINSST indSomaCOFINSST = iscNenhum;
};

class TISSQN : public TFiscRecord<TISSQN> {
public:
    bool operator==(const TISSQN&) const = default;
    Currency vBC;
    Currency vAliq;
    Currency vISSQN;
    int cMunFG = 0;
    std::string cListServ;
    TISSQNcSitTrib cSitTrib = ISSQNcSitTribVazio;
    Currency vDeducao;
    Currency vOutro;
    Currency vDescIncond;
    Currency vDescCond;
    // iirSim is the first enumerator and so has the value 0. This default and indIncentivo's iiSim
    // are real members, so an untouched record compares equal to one set to them.
    TindISSRet indISSRet = iirSim;
    Currency vISSRet;
    TindISS indISS = iiExigivel;
    std::string cServico;
    int cMun = 0;
    int cPais = 0;
    std::string nProcesso;
    TindIncentivo indIncentivo = iiSim;
};

class TICMSUFDest : public TFiscRecord<TICMSUFDest> {
public:
    bool operator==(const TICMSUFDest&) const = default;
    // Bases, rates and values are all stored; nothing here derives vICMSUFDest or vFCPUFDest from
    // the bases and rates.
    Currency vBCUFDest;
    Currency vBCFCPUFDest;
    Currency pFCPUFDest;
    Currency pICMSUFDest;
    Currency pICMSInter;
    Currency pICMSInterPart;
    Currency vFCPUFDest;
    Currency vICMSUFDest;
    Currency vICMSUFRemet;
};

class TImposto : public TFiscRecord<TImposto> {
public:
    bool operator==(const TImposto&) const = default;
    // vTotTrib is stored beside the groups, not summed from them.
    Currency vTotTrib;
    TICMS ICMS;
    TIPI IPI;
    TII II;
    TPIS PIS;
    TPISST PISST;
    TCOFINS COFINS;
    TCOFINSST COFINSST;
    TISSQN ISSQN;
    TICMSUFDest ICMSUFDest;
    TgIS ISel;
    TIBSCBS IBSCBS;
};
