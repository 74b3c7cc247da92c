/*
 * Fills TRetConsCad from XmlRetorno. The infCons header is read first, then each infCad child
 * becomes one TInfCadCollectionItem through LerCadastro. Field form errors raise inside the
 * reader, and LerRetorno turns them into false.
 */
#include "fiscal/nfe/FiscNFe.RetConsCad.h"

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/nfe/FiscNFe.LeituraRetorno.h"
#include "fiscal/xml/FiscXmlNode.h"

using namespace LeituraRetorno;

namespace {

// A date "YYYY-MM-DD"; zero when absent.
TDateTime Data(const TFiscXmlNode* no, const char* nome) {
    return TextoParaData(Texto(no, nome));
}

void LerCadastro(const TFiscXmlNode& inf, TInfCadCollectionItem& c) {
    c.IE = Texto(&inf, "IE");
    c.CNPJ = Texto(&inf, "CNPJ");
    c.CPF = Texto(&inf, "CPF");
    c.UF = Texto(&inf, "UF");
    // cSit and the two credit indicators are one digit each, so "10" is refused.
    c.cSit = Inteiro(&inf, "cSit", 1);
    c.indCredNFe = Inteiro(&inf, "indCredNFe", 1);
    c.indCredCTe = Inteiro(&inf, "indCredCTe", 1);
    c.xNome = Texto(&inf, "xNome");
    c.xFant = Texto(&inf, "xFant");
    c.xRegApur = Texto(&inf, "xRegApur");
    // CNAE is read with six or seven digits.
    c.CNAE = Inteiro(&inf, "CNAE", 7, 6);
    c.dIniAtiv = Data(&inf, "dIniAtiv");
    c.dUltSit = Data(&inf, "dUltSit");
    c.dBaixa = Data(&inf, "dBaixa");
    c.IEUnica = Texto(&inf, "IEUnica");
    c.IEAtual = Texto(&inf, "IEAtual");
    // ender may be absent. Texto and Inteiro on a null node give empty text and 0, so the address
    // fields are then left blank.
    const TFiscXmlNode* ender = Filho(&inf, "ender");
    c.xLgr = Texto(ender, "xLgr");
    c.nro = Texto(ender, "nro");
    c.xCpl = Texto(ender, "xCpl");
    c.xBairro = Texto(ender, "xBairro");
    // A municipality code must have exactly seven digits.
    c.cMun = Inteiro(ender, "cMun", 7, 7);
    c.xMun = Texto(ender, "xMun");
    // A CEP of seven or eight digits is stored as an int, so a leading zero is lost: "01310100"
    // becomes 1310100.
    c.CEP = Inteiro(ender, "CEP", 8, 7);
}

}  // namespace

bool TRetConsCad::LerXml() {
    // Cleared first, so a failed read never leaves records from an earlier one.
    InfCad.Clear();
    return LerRetorno(XmlRetorno, [this](const TFiscXmlNode& raiz) {
        versao = Atributo(&raiz, "versao");
        const TFiscXmlNode* inf = Filho(&raiz, "infCons");
        // An answer without infCons returns false without raising.
        if (!inf) return false;
        verAplic = Texto(inf, "verAplic");
        cStat = Status(inf);
        xMotivo = Texto(inf, "xMotivo");
        UF = Texto(inf, "UF");
        IE = Texto(inf, "IE");
        CNPJ = Texto(inf, "CNPJ");
        CPF = Texto(inf, "CPF");
        dhCons = DataHora(inf, "dhCons");
        cUF = CodigoIBGE(inf, "cUF");
        // New() appends an empty item that LerCadastro then fills. If reading fails partway, that
        // item stays in InfCad.
        for (const TFiscXmlNode* cad : inf->Childrens().FindAllAnyNs("infCad")) LerCadastro(*cad, InfCad.New());
        return true;
    });
}
