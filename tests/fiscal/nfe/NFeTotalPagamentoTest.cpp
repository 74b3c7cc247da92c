// Totals, transport, billing, payments (cards and change) and the
// intermediary, in whole documents checked against the schema.
#include "NFeImpostoValidacao.h"

#include "tests/support/fiscal/NFeFixtures.h"

namespace {

using Nomes = std::vector<std::string>;

// Adds nothing to the base fixture; each test loads its own document.
class NFeTotalPagamentoTest : public NFeImpostoValidacao {};

// Checks the ICMSTot children of a plain NFC-e and that optional totals appear once set. It then
// checks that version 3.10 writes its own list of fields.
TEST_F(NFeTotalPagamentoTest, TotaisDeUmaNFCeSemFCPNemST) {
    nfefixtures::NFCeDinheiro(nfe);
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    // Zero totals are still written here, while vTotTrib and qBCMono stay absent until they are
    // set below.
    const Nomes icmsTot{"vBC",   "vICMS", "vICMSDeson", "vFCP", "vBCST", "vST", "vFCPST", "vFCPSTRet", "vProd", "vFrete",
                        "vSeg",  "vDesc", "vII",        "vIPI", "vIPIDevol", "vPIS", "vCOFINS", "vOutro", "vNF"};
    EXPECT_EQ(Filhos("infNFe/total"), Nomes{"ICMSTot"});
    EXPECT_EQ(Filhos("infNFe/total/ICMSTot"), icmsTot);
    EXPECT_EQ(Texto("infNFe/total/ICMSTot/vNF"), "28.50");
    EXPECT_EQ(Texto("infNFe/total/ICMSTot/vST"), "0.00");

    TTotal& t = nfe.Total;
    t.ICMSTot.vTotTrib = V("3.1");
    // 12.3456 rounds to 12.35 on writing.
    t.ICMSTot.qBCMono = V("12.3456");
    // vNFTot is a plain double and is written outside ICMSTot, as infNFe/total/vNFTot.
    t.vNFTot = 28.5;
    erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Texto("infNFe/total/ICMSTot/vTotTrib"), "3.10");
    // the quantity total goes with two decimals
    EXPECT_EQ(Texto("infNFe/total/ICMSTot/qBCMono"), "12.35");
    EXPECT_EQ(Texto("infNFe/total/vNFTot"), "28.50");

    // On the same model, version 3.10 drops the FCP totals, vIPIDevol and qBCMono, and writes
    // vICMSUFDest once it is not zero.
    nfe.infNFe.Versao = 3.10;
    t.ICMSTot.vICMSUFDest = V("1");
    Gerar();
    EXPECT_EQ(Filhos("infNFe/total/ICMSTot"),
              (Nomes{"vBC", "vICMS", "vICMSDeson", "vICMSUFDest", "vBCST", "vST", "vProd", "vFrete", "vSeg", "vDesc",
                     "vII", "vIPI", "vPIS", "vCOFINS", "vOutro", "vNF", "vTotTrib"}));
}

// A services total with no regime writes vServ and an empty dCompet with one alert. Once a date
// and a regime are set, cRegTrib follows and retTrib appears with its one non-zero field.
TEST_F(NFeTotalPagamentoTest, TotaisDeServicosERetencoes) {
    nfefixtures::NFeItens(nfe, 1);
    TISSQNtot& s = nfe.Total.ISSQNtot;
    s.vServ = V("10");
    // With RTISSNenhum the writer leaves cRegTrib out, as the first child list shows.
    s.cRegTrib = RTISSNenhum;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/total/ISSQNtot"), (Nomes{"vServ", "dCompet"}));
    EXPECT_EQ(Texto("infNFe/total/ISSQNtot/dCompet"), "");
    EXPECT_EQ(Alertas("ID:W22a/dCompet(Data da Prestação do Serviço) - Nenhum valor informado."), 1);

    // The date is written in year-month-day form, as checked below.
    s.dCompet = EncodeDate(2026, 5, 10);
    s.cRegTrib = RTISSMEEPP;
    nfe.Total.retTrib.vRetPIS = V("0.65");
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/total"), (Nomes{"ICMSTot", "ISSQNtot", "retTrib"}));
    EXPECT_EQ(Filhos("infNFe/total/ISSQNtot"), (Nomes{"vServ", "dCompet", "cRegTrib"}));
    EXPECT_EQ(Texto("infNFe/total/ISSQNtot/dCompet"), "2026-05-10");
    EXPECT_EQ(Filhos("infNFe/total/retTrib"), Nomes{"vRetPIS"});
}

// Cash of 50 against the fixture's vNF of 28.50 leaves change of 21.50, written as vTroco after
// detPag; a zero vTroco is left out.
TEST_F(NFeTotalPagamentoTest, DinheiroComTroco) {
    nfefixtures::NFCeDinheiro(nfe);
    nfe.pag[0].vPag = V("50");
    nfe.pag.vTroco = V("21.5");
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/pag"), (Nomes{"detPag", "vTroco"}));
    EXPECT_EQ(Filhos("infNFe/pag/detPag"), (Nomes{"tPag", "vPag"}));
    EXPECT_EQ(Texto("infNFe/pag/detPag/tPag"), "01");
    EXPECT_EQ(Texto("infNFe/pag/detPag/vPag"), "50.00");
    EXPECT_EQ(Texto("infNFe/pag/vTroco"), "21.50");

    // A default Currency is zero.
    nfe.pag.vTroco = Currency();
    Gerar();
    EXPECT_EQ(Filhos("infNFe/pag"), Nomes{"detPag"});
}

// In 4.00 both payments go in one pag as detPag entries, followed by the change. In 3.10 each
// payment is its own pag element with no change, and model 55 on 3.10 writes no pag.
TEST_F(NFeTotalPagamentoTest, CartaoEDinheiroPorVersao) {
    nfefixtures::NFCeCartaoEDinheiroComTroco(nfe);
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/pag"), (Nomes{"detPag", "detPag", "vTroco"}));
    EXPECT_EQ(Filhos("infNFe/pag/detPag[0]"), (Nomes{"tPag", "vPag", "card"}));
    // The card group is written in the order tpIntegra, tBand, cAut.
    EXPECT_EQ(Filhos("infNFe/pag/detPag[0]/card"), (Nomes{"tpIntegra", "tBand", "cAut"}));
    EXPECT_EQ(Texto("infNFe/pag/detPag[0]/card/tBand"), "01");
    EXPECT_EQ(Filhos("infNFe/pag/detPag[1]"), (Nomes{"tPag", "vPag"}));
    EXPECT_EQ(Texto("infNFe/pag/vTroco"), "7.10");

    nfe.infNFe.Versao = 3.10;
    Gerar();
    EXPECT_EQ(No("infNFe")->Childrens().FindAll("pag").size(), 2u);
    EXPECT_EQ(Filhos("infNFe/pag[0]"), (Nomes{"tPag", "vPag", "card"}));
    EXPECT_FALSE(Existe("infNFe/pag/vTroco"));

    nfe.Ide.modelo = 55;
    Gerar();
    EXPECT_FALSE(Existe("infNFe/pag"));
}

// ipVista and ipPrazo are written as "0" and "1". ipNenhum is left out silently and ipOutras is
// left out with one alert, and the schema check passes in every case.
TEST_F(NFeTotalPagamentoTest, IndicadorDePagamentoForaDoLeiauteNaoEEscrito) {
    nfefixtures::NFCeDinheiro(nfe);
    struct TCaso {
        TIndicadorPagamento ind;
        const char* texto;  // "" when not written
        int alertas;
    };
    for (TCaso c : {TCaso{ipVista, "0", 0}, TCaso{ipPrazo, "1", 0}, TCaso{ipNenhum, "", 0}, TCaso{ipOutras, "", 1}}) {
        SCOPED_TRACE(c.ind);
        nfe.pag[0].indPag = c.ind;
        // Alerts are cleared before each write, so the count below belongs to this case only.
        writer.ListaDeAlertas.clear();
        auto erros = GerarEValidar();
        EXPECT_TRUE(erros.empty()) << Juntar(erros);
        // Texto is expected to give "<ausente>" for an element that is not written.
        EXPECT_EQ(Texto("infNFe/pag/detPag/indPag"), *c.texto ? c.texto : "<ausente>");
        EXPECT_EQ(Alertas("ID:YA01b/indPag(Indicador da forma de pagamento) - Conteúdo inválido."), c.alertas);
    }
}

// The fixture's one payment plus 100 more gives 101 detPag, one over the maximum of 100; all are
// written, with one alert.
TEST_F(NFeTotalPagamentoTest, MaisDeCemPagamentosTodosEscritosComAlerta) {
    nfefixtures::NFCeDinheiro(nfe);
    for (int i = 0; i < 100; ++i) nfe.pag.New().vPag = V("0.01");
    Gerar();
    EXPECT_EQ(No("infNFe/pag")->Childrens().FindAll("detPag").size(), 101u);
    EXPECT_EQ(Alertas("ID:YA01/pag() - Número de ocorrências maior que o máximo permitido - Máximo 100."), 1);
}

// Checks the default transport group, then a filled carrier with vehicle and volume, and
// duplicates without an invoice. It then checks an invoice alone and the option that controls its
// value fields.
TEST_F(NFeTotalPagamentoTest, TransporteECobranca) {
    nfefixtures::NFeItens(nfe, 1);
    Gerar();
    EXPECT_EQ(Filhos("infNFe/transp"), Nomes{"modFrete"});
    // With nothing set, transp holds only modFrete, written as "9".
    EXPECT_EQ(Texto("infNFe/transp/modFrete"), "9");

    TTransp& t = nfe.Transp;
    t.modFrete = mfContaEmitente;
    t.Transporta.CNPJCPF = "11222333000181";
    t.Transporta.xNome = "TRANSPORTES EXEMPLO";
    t.Transporta.IE = "ISENTO";
    t.Transporta.UF = "SP";
    t.veicTransp.placa = "ABC1D23";
    t.veicTransp.UF = "SP";
    TVolCollectionItem& vol = t.Vol.New();
    vol.qVol = 2;
    vol.pesoL = V("10.5");
    vol.Lacres.New().nLacre = "L1";
    // The invoice is reset so that cobr holds only the two duplicates.
    nfe.Cobr.Fat = TFat();
    nfe.Cobr.Dup.Clear();
    for (const char* n : {"001", "002"}) {
        TDupCollectionItem& d = nfe.Cobr.Dup.New();
        d.nDup = n;
        d.dVenc = EncodeDate(2026, 6, 10);
        d.vDup = V("5");
    }
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
    EXPECT_EQ(Filhos("infNFe/transp"), (Nomes{"modFrete", "transporta", "veicTransp", "vol"}));
    EXPECT_EQ(Texto("infNFe/transp/transporta/IE"), "ISENTO");
    // pesoL is written with three decimals: 10.5 becomes "10.500".
    EXPECT_EQ(Texto("infNFe/transp/vol/pesoL"), "10.500");
    EXPECT_EQ(Filhos("infNFe/cobr"), (Nomes{"dup", "dup"}));
    EXPECT_EQ(Filhos("infNFe/cobr/dup[1]"), (Nomes{"nDup", "dVenc", "vDup"}));

    // The IE is written without its dots, while "ISENTO" above was kept as given.
    t.Transporta.IE = "123.456.789.110";
    nfe.Cobr.Dup.Clear();
    // With no duplicates and only nFat set, the invoice's value fields are still written as zeros
    // while CamposFatObrigatorios is on; only nFat remains once it is turned off.
    nfe.Cobr.Fat.nFat = "2001";
    Gerar();
    EXPECT_EQ(Texto("infNFe/transp/transporta/IE"), "123456789110");
    EXPECT_EQ(Filhos("infNFe/cobr/fat"), (Nomes{"nFat", "vOrig", "vDesc", "vLiq"}));
    EXPECT_EQ(Texto("infNFe/cobr/fat/vDesc"), "0.00");
    writer.Opcoes().CamposFatObrigatorios = false;
    Gerar();
    EXPECT_EQ(Filhos("infNFe/cobr/fat"), Nomes{"nFat"});
}

// An intermediary with only its registration id gets an empty CNPJ element and one alert. The
// schema check is made only after the CNPJ and the intermediary indicator are both set.
TEST_F(NFeTotalPagamentoTest, IntermediadorSemCNPJ) {
    nfefixtures::NFCeDinheiro(nfe);
    nfe.infIntermed.idCadIntTran = "loja-exemplo";
    Gerar();
    EXPECT_EQ(Filhos("infNFe/infIntermed"), (Nomes{"CNPJ", "idCadIntTran"}));
    EXPECT_EQ(Texto("infNFe/infIntermed/CNPJ"), "");
    EXPECT_EQ(Alertas("ID:YB02/CNPJ(CNPJ do Intermediador da Transação) - Nenhum valor informado."), 1);
    nfe.infIntermed.CNPJ = "11222333000181";
    nfe.Ide.indIntermed = iiOperacaoComIntermediador;
    auto erros = GerarEValidar();
    EXPECT_TRUE(erros.empty()) << Juntar(erros);
}

} // namespace
