// The batch-receipt query: the protocols of a batch the authority processed,
// read by its receipt number; an unknown receipt and another company's batch
// refused by the authority; a malformed receipt never sent.
#include "tests/fiscal/webservices/WebServicesFixture.h"

namespace webservices {
namespace {

// Turns on saving so that the request and answer files of each query are written under dir/salvar.
class Recibo : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        nfe->Configuracoes().Geral().Salvar = true;
    }
};

TEST_F(Recibo, TheReceiptGivesTheProtocolsOfItsBatch) {
    NotaFiscal& nota = NovaNota();
    ASSERT_TRUE(nfe->Enviar(1, false, true, false));
    ASSERT_EQ(autoridade->Recibos().size(), 1u);
    // The receipt number the test authority issued for the batch just sent.
    const std::string recibo = autoridade->Recibos()[0];

    TNFeRecibo& r = nfe->WebServices().Recibo;
    // The spaces around it are trimmed before sending; the request below carries the bare number.
    r.Recibo = " " + recibo + " ";
    std::vector<TStatusFiscNFe> status;
    nfe->OnStatusChange = [&](TFiscDFe&) { status.push_back(nfe->Status()); };
    ASSERT_TRUE(r.Executar()) << r.Msg;
    // One status change when the query starts and one back to idle when it ends.
    EXPECT_EQ(status, (std::vector<TStatusFiscNFe>{stNFeRecibo, stIdle}));
    EXPECT_EQ(r.cStat, 104);
    EXPECT_EQ(r.Msg, "Lote processado");
    EXPECT_EQ(r.cUF, 35);
    EXPECT_EQ(r.NFeRetorno.nRec, recibo);
    ASSERT_EQ(r.NFeRetorno.ProtNFe.Count(), 1);
    const TProcDFe& prot = r.NFeRetorno.ProtNFe[0].protNFe;
    EXPECT_EQ(prot.chDFe, nota.NumID());
    EXPECT_EQ(prot.cStat, 100);
    // The protocol read through the receipt must match the one the note received when it was sent.
    EXPECT_EQ(prot.nProt, nota.NFe.procNFe.nProt);
    EXPECT_EQ(prot.digVal, nota.NFe.procNFe.digVal);
    EXPECT_TRUE(r.NFeRetorno.ProtNFe[0].XMLprotNFe.starts_with("<protNFe"));

    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::RetAutorizacao);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Dados, "<consReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                "<tpAmb>2</tpAmb><nRec>" + recibo + "</nRec></consReciNFe>");
    EXPECT_EQ(pedidos[0].SoapAction,
              "http://www.portalfiscal.inf.br/nfe/wsdl/NFeRetAutorizacao4/nfeRetAutorizacaoLote");
    // Both files are named after the receipt number.
    for (const char* nome : {"-ped-rec.xml", "-pro-rec.xml"})
        EXPECT_EQ(Arquivos(dir / "salvar", recibo + nome).size(), 1u) << nome;
}

TEST_F(Recibo, RefusedReceipts) {
    NovaNota();
    ASSERT_TRUE(nfe->Enviar(1, false, true, false));
    const std::string recibo = autoridade->Recibos().at(0);
    TNFeRecibo& r = nfe->WebServices().Recibo;
    // Fifteen digits, so it is sent, but unknown to the authority: Executar returns false with 106
    // instead of throwing.
    r.Recibo = "351000000009999";
    EXPECT_FALSE(r.Executar());
    EXPECT_EQ(r.cStat, 106);
    EXPECT_EQ(r.Msg, "Lote não localizado");
    EXPECT_EQ(r.NFeRetorno.ProtNFe.Count(), 0);

    // A receipt that is not 15 digits never reaches the authority.
    for (const std::string invalido : {"", "35100000000999", "35100000000999<x/>"}) {
        r.Recibo = invalido;
        EXPECT_EQ(Erro([&] { r.Executar(); }), "Recibo inválido: " + invalido);
    }
    // Still one request, the query with the unknown receipt.
    EXPECT_EQ(autoridade->Pedidos(TAutoridadeFiscalTeste::RetAutorizacao).size(), 1u);
    EXPECT_EQ(nfe->Status(), stIdle);

    // Another company's certificate cannot read this batch.
    const fs::path loja = dir / "loja";
    fs::create_directories(loja);
    TPkiTeste::CriarLoja(loja.string(), 1);
    // Another company's certificate is used for the real receipt, which the authority refuses with
    // 223.
    UsarPfx(*nfe, (loja / "loja1000.pfx").string());
    r.Recibo = recibo;
    EXPECT_FALSE(r.Executar());
    EXPECT_EQ(r.cStat, 223);
    EXPECT_EQ(r.Msg, "Rejeição: CNPJ do transmissor do lote difere do CNPJ do transmissor da consulta");
}

// The protocols of a batch are taken only when the whole answer reads: no
// first protocol kept from an answer whose second one is lost.
TEST_F(Recibo, AnAnswerNotReadWholeIsRefusedWhole) {
    const std::string recibo = "351000000001234";
    const std::string chave = "35260511222333000181650010000001231000012345";
    const auto resposta = [&](const std::string& protocolos) {
        return "<retConsReciNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
               "<verAplic>SP_NFE_PL009_V4</verAplic><nRec>" + recibo + "</nRec><cStat>104</cStat><xMotivo>Lote "
               "processado</xMotivo><cUF>35</cUF><dhRecbto>2026-05-02T10:30:05-03:00</dhRecbto>" + protocolos +
               "</retConsReciNFe>";
    };
    TNFeRecibo& r = nfe->WebServices().Recibo;
    r.Recibo = recibo;
    // The authority's protocol, signed, reads whole.
    autoridade->Programar(TAutoridadeFiscalTeste::RetAutorizacao,
                          {TAutoridadeFiscalTeste::TModo::Documento, 0, resposta(ProtNFeAssinado(chave))});
    ASSERT_TRUE(r.Executar()) << r.Msg;
    ASSERT_EQ(r.NFeRetorno.ProtNFe.Count(), 1);

    std::vector<TRespostaDanificada> casos = RespostasDanificadas(resposta(ProtNFe(chave)), "retConsReciNFe");
    // The first protocol is good and the second lacks infProt.
    casos.push_back({"segundo protocolo sem infProt", resposta(ProtNFe(chave) + "<protNFe versao=\"4.00\"/>")});
    // Month 13 and hour 99 make the protocol date unreadable.
    casos.push_back({"data ilegível no protocolo", resposta(ProtNFe(chave, "2026-13-45T99:00:00-03:00"))});
    for (const TRespostaDanificada& caso : casos) {
        SCOPED_TRACE(caso.nome);
        autoridade->Programar(TAutoridadeFiscalTeste::RetAutorizacao,
                              {TAutoridadeFiscalTeste::TModo::Documento, 0, caso.texto});
        // Every damaged answer throws and leaves nothing behind: no cStat, message, receipt or
        // protocol, and status back to idle.
        EXPECT_EQ(Erro([&] { r.Executar(); }), kRespostaRecusada);
        EXPECT_EQ(r.cStat, 0);
        EXPECT_EQ(r.Msg, "");
        EXPECT_EQ(r.NFeRetorno.nRec, "");
        EXPECT_EQ(r.NFeRetorno.ProtNFe.Count(), 0);
        EXPECT_EQ(nfe->Status(), stIdle);
    }
    // A 500 from the server also throws and adds no protocol.
    autoridade->Programar(TAutoridadeFiscalTeste::RetAutorizacao, {TAutoridadeFiscalTeste::TModo::Falha500});
    const std::string erro = Erro([&] { r.Executar(); });
    EXPECT_EQ(erro, kFalha500);
    EXPECT_EQ(r.NFeRetorno.ProtNFe.Count(), 0);
}

}  // namespace
}  // namespace webservices
