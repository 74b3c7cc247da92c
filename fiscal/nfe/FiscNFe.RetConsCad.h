#pragma once
// Reads the tax authority's answer to a taxpayer-register query
// (retConsCad): the query's header and one record per registration found.
#include <string>

#include "fiscal/model/FiscObjectList.h"
#include "platform/DateTime.h"

class TInfCadCollectionItem {
public:
    std::string IE;
    std::string CNPJ;
    std::string CPF;
    std::string UF;
    int cSit = 0;  // 0 not enabled, 1 enabled
    int indCredNFe = 0;
    int indCredCTe = 0;
    std::string xNome;
    std::string xFant;
    std::string xRegApur;
    int CNAE = 0;
    TDateTime dIniAtiv;
    TDateTime dUltSit;
    TDateTime dBaixa;
    std::string IEUnica;
    std::string IEAtual;
    std::string xLgr;
    std::string nro;
    std::string xCpl;
    std::string xBairro;
    int cMun = 0;
    std::string xMun;
    int CEP = 0;
};
class TInfCadCollection : public TFiscObjectList<TInfCadCollectionItem> {};

class TRetConsCad {
public:
    std::string XmlRetorno;

    std::string versao;
    std::string verAplic;
    int cStat = 0;
    std::string xMotivo;
    std::string UF;
    std::string IE;
    std::string CNPJ;
    std::string CPF;
    TDateTime dhCons;
    int cUF = 0;
    TInfCadCollection InfCad;

    // False for an empty text, a text without infCons or any failure while reading.
    bool LerXml();
};
