/*
 * Builds the sample NFC-e XML as one string. Item writes each det element with a price derived
 * from its number. NfceExemplo sums the same prices in integer centavos and writes that sum,
 * through Centavos, as vProd, vNF and vPag, so the totals always agree with the items.
 */
#include "tests/support/NfceExemplo.h"

#include <cstdio>

namespace {

// The price is 10+n units and n%100 centavos: n=3 gives "13.03" and n=150 gives "160.50". The
// quantity is 1, so the same text fills vUnCom, vProd and vUnTrib.
std::string Item(int n) {
    char valor[32];
    std::snprintf(valor, sizeof valor, "%d.%02d", 10 + n, n % 100);
    const std::string v = valor;
    const std::string num = std::to_string(n);
    return "<det nItem=\"" + num + "\"><prod><cProd>" + num + "</cProd><cEAN>SEM GTIN</cEAN>"
           "<xProd>PRODUTO DE TESTE " + num + " CERVEJA LATA 350ML</xProd><NCM>22030000</NCM>"
           "<CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom><vUnCom>" + v + "</vUnCom><vProd>" + v +
           "</vProd><cEANTrib>SEM GTIN</cEANTrib><uTrib>UN</uTrib><qTrib>1.0000</qTrib><vUnTrib>" + v +
           "</vUnTrib><indTot>1</indTot></prod><imposto><vTotTrib>0.00</vTotTrib><ICMS><ICMSSN102><orig>0</orig>"
           "<CSOSN>102</CSOSN></ICMSSN102></ICMS><PIS><PISNT><CST>07</CST></PISNT></PIS><COFINS><COFINSNT>"
           "<CST>07</CST></COFINSNT></COFINS></imposto></det>";
}

// Formats centavos as units.cc, so 2303 gives "23.03"; only non-negative sums reach it here.
std::string Centavos(long c) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%ld.%02ld", c / 100, c % 100);
    return buf;
}

} // namespace

std::string NfceExemplo(int itens) {
    long total = 0;
    std::string dets;
    // With itens 0 or less no det is written and every total is "0.00".
    for (int n = 1; n <= itens; ++n) {
        dets += Item(n);
        // The same price as Item(n), kept in integer centavos so no floating rounding enters the
        // sum: itens=2 gives 1101+1202=2303.
        total += (10 + n) * 100 + n % 100;
    }
    const std::string vNF = Centavos(total);
    // The access key goes into infNFe's Id attribute; every other field outside the items and
    // totals is fixed text.
    return std::string("<?xml version=\"1.0\" encoding=\"UTF-8\"?>"
                       "<NFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><infNFe versao=\"4.00\" Id=\"") +
           NfceExemploChave +
           "\"><ide><cUF>16</cUF><cNF>12345678</cNF><natOp>VENDA</natOp><mod>65</mod><serie>1</serie><nNF>1</nNF>"
           "<dhEmi>2024-05-10T12:00:00-03:00</dhEmi><tpNF>1</tpNF><idDest>1</idDest><cMunFG>1600303</cMunFG>"
           "<tpImp>4</tpImp><tpEmis>1</tpEmis><cDV>0</cDV><tpAmb>2</tpAmb><finNFe>1</finNFe><indFinal>1</indFinal>"
           "<indPres>1</indPres><procEmi>0</procEmi><verProc>PDV 1.0</verProc></ide>"
           "<emit><CNPJ>11222333000181</CNPJ><xNome>EMPRESA TESTE LTDA</xNome><xFant>BAR DO TESTE</xFant>"
           "<enderEmit><xLgr>RUA DAS FLORES</xLgr><nro>100</nro><xBairro>CENTRO</xBairro><cMun>1600303</cMun>"
           "<xMun>MACAPA</xMun><UF>AP</UF><CEP>68900000</CEP><cPais>1058</cPais><xPais>BRASIL</xPais>"
           "<fone>9633334444</fone></enderEmit><IE>030000000</IE><CRT>1</CRT></emit>" +
           dets +
           "<total><ICMSTot><vBC>0.00</vBC><vICMS>0.00</vICMS><vICMSDeson>0.00</vICMSDeson><vFCP>0.00</vFCP>"
           "<vBCST>0.00</vBCST><vST>0.00</vST><vFCPST>0.00</vFCPST><vFCPSTRet>0.00</vFCPSTRet><vProd>" +
           vNF +
           "</vProd><vFrete>0.00</vFrete><vSeg>0.00</vSeg><vDesc>0.00</vDesc><vII>0.00</vII><vIPI>0.00</vIPI>"
           "<vIPIDevol>0.00</vIPIDevol><vPIS>0.00</vPIS><vCOFINS>0.00</vCOFINS><vOutro>0.00</vOutro><vNF>" +
           vNF +
           "</vNF><vTotTrib>0.00</vTotTrib></ICMSTot></total><transp><modFrete>9</modFrete></transp>"
           "<pag><detPag><tPag>01</tPag><vPag>" +
           vNF +
           "</vPag></detPag></pag><infAdic><infCpl>Obrigado pela preferencia</infCpl></infAdic></infNFe></NFe>";
}
