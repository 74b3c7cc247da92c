// Synchronous authorisation of one NFC-e against the fake authority: the
// enviNFe request, the protocol written into the note, the authorised
// document nfeProc, and what each failure leaves behind.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include <chrono>
#include <thread>

#include "fiscal/base/FiscStrUtil.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace webservices {
namespace {

using TModo = TAutoridadeFiscalTeste::TModo;

class Autorizacao : public WebServicesFixture {
protected:
    // Signs and sends the note the way the point of sale does.
    bool Enviar(std::int64_t lote = 1) { return nfe->Enviar(lote, false, true, false); }
    // Whether an authorised document was saved (the signed note alone may be).
    bool NfeProcSalvo() {
        for (const fs::path& p : Arquivos(dir / "nfe", "-nfe.xml"))
            if (LerArquivo(p).find("<nfeProc") != std::string::npos) return true;
        return false;
    }
};

TEST_F(Autorizacao, AuthorisedNoteGetsItsProtocolAndTheSavedNfeProc) {
    NotaFiscal& nota = NovaNota(20);
    ASSERT_TRUE(Enviar(42));
    const std::string chave = nota.NumID();
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::Autorizacao);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_TRUE(pedidos[0].Dados.starts_with("<enviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                             "<idLote>42</idLote><indSinc>1</indSinc><NFe xmlns="))
        << pedidos[0].Dados.substr(0, 200);
    EXPECT_EQ(pedidos[0].SoapAction, "http://www.portalfiscal.inf.br/nfe/wsdl/NFeAutorizacao4/nfeAutorizacaoLote");

    const TProcNFe& proc = nota.NFe.procNFe;
    EXPECT_EQ(proc.cStat, 100);
    EXPECT_EQ(proc.xMotivo, "Autorizado o uso da NF-e");
    EXPECT_EQ(proc.chNFe, chave);
    EXPECT_EQ(proc.nProt, autoridade->ProtocoloDe(chave));
    EXPECT_EQ(proc.digVal, nota.NFe.signature.DigestValue);
    TNFeRecepcao& env = nfe->WebServices().Enviar;
    EXPECT_EQ(env.cStat, 100);
    EXPECT_EQ(env.Protocolo, proc.nProt);
    EXPECT_EQ(nfe->WebServices().Retorno.cStat, 0);
    EXPECT_TRUE(nfe->WebServices().Retorno.Recibo.empty());

    // The authorised document: valid, its signature intact, saved under the key.
    const auto salvos = Arquivos(dir / "nfe", chave + "-nfe.xml");
    ASSERT_EQ(salvos.size(), 1u);
    const std::string nfeProc = LerArquivo(salvos[0]);
    EXPECT_EQ(nfeProc, nota.XMLOriginal());
    EXPECT_TRUE(nfeProc.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc versao=\"4.00\""));
    EXPECT_EQ(ErrosEsquemaXsd(nfeProc, kSchemas + "/procNFe_v4.00.xsd"), std::vector<std::string>{});
    EXPECT_NE(nfeProc.find("<nProt>" + proc.nProt + "</nProt>"), std::string::npos);
    const fs::path copia = dir / "nfeProc.xml";
    std::ofstream(copia, std::ios::binary) << nfeProc;
    EXPECT_NO_THROW(SaidaComando("xmlsec1 --verify --trusted-pem " + Aspas(pki.CaCert) +
                                 " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe " + Aspas(copia.string()) +
                                 " 2>&1"));
    // Request and answer of the batch, named by the batch number.
    for (const char* nome : {"42-env-lot.xml", "42-pro-lot.xml"})
        EXPECT_EQ(Arquivos(dir / "salvar", nome).size(), 1u) << nome;
}

TEST_F(Autorizacao, LateAuthorisation150IsAnAuthorisation) {
    NotaFiscal& nota = NovaNota();
    autoridade->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Autorizar150});
    ASSERT_TRUE(Enviar());
    EXPECT_EQ(nota.NFe.procNFe.cStat, 150);
    EXPECT_FALSE(nota.NFe.procNFe.nProt.empty());
    EXPECT_TRUE(nota.Confirmada());
    EXPECT_EQ(Arquivos(dir / "nfe", nota.NumID() + "-nfe.xml").size(), 1u);
}

// Every failure leaves the note without a protocol and without a saved
// nfeProc; the text the caller gets is the authority's reason or the
// transport's message.
TEST_F(Autorizacao, FailureModes) {
    struct Caso {
        std::string nome;
        TAutoridadeFiscalTeste::TProgramacao prog;
        std::string mensagem;  // the exception's text, or its start for the transport failures
        bool inicio;
    };
    const std::vector<Caso> casos{
        {"duplicidade com diferença na chave",
         {TModo::Rejeitar, 539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso"},
         "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso", false},
        {"duplicidade", {TModo::Rejeitar, 204, "Rejeição: Duplicidade de NF-e"}, "Rejeição: Duplicidade de NF-e",
         false},
        {"SOAP Fault", {TModo::Falha500}, kFalha500, false},
        {"corpo vazio", {TModo::CorpoVazio}, "Erro ao obter resposta do webservice.", false},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota();
        autoridade->Programar(TAutoridadeFiscalTeste::Autorizacao, c.prog);
        const std::string erro = Erro([&] { Enviar(); });
        if (c.inicio)
            EXPECT_TRUE(erro.starts_with(c.mensagem)) << erro;
        else
            EXPECT_EQ(erro, c.mensagem);
        EXPECT_EQ(nota.NFe.procNFe.nProt, "");
        EXPECT_FALSE(nota.Confirmada());
        EXPECT_FALSE(NfeProcSalvo());
        if (c.prog.Modo == TModo::Rejeitar) {
            EXPECT_EQ(nfe->WebServices().Enviar.cStat, c.prog.cStat);
            EXPECT_EQ(nfe->WebServices().Enviar.Msg, c.mensagem);
        }
        EXPECT_EQ(nfe->Status(), stIdle);
    }
}

// What the authority itself refuses: a connection with the certificate of
// another company, a request off its schema, a document whose signature
// does not match its content. The note stays without a protocol.
TEST_F(Autorizacao, RequestsTheAuthorityRefuses) {
    TPkiTeste::CriarLoja(dir.string(), 1);
    std::string outraEmpresa;
    for (const auto& e : fs::directory_iterator(dir))
        if (e.path().extension() == ".pfx") outraEmpresa = e.path().string();
    ASSERT_FALSE(outraEmpresa.empty());
    struct Caso {
        std::string nome;
        std::function<void(NotaFiscal&)> preparar;  // after signing
        std::string mensagem;
    };
    auto adulterar = [](NotaFiscal& nota, const std::string& de, const std::string& para) {
        std::string xml = nota.XMLAssinado();
        const size_t p = xml.find(de);
        ASSERT_NE(p, std::string::npos);
        nota.SetXMLOriginal(xml.replace(p, de.size(), para));
    };
    const std::vector<Caso> casos{
        {"certificado de outra empresa", [&](NotaFiscal&) { UsarPfx(*nfe, outraEmpresa); },
         "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital"},
        {"fora do schema", [&](NotaFiscal& n) { adulterar(n, "<mod>65</mod>", "<mod>99</mod>"); },
         "Rejeição: Falha no schema XML"},
        {"assinatura", [&](NotaFiscal& n) { adulterar(n, "<xProd>PRATO 2</xProd>", "<xProd>PRATO 9</xProd>"); },
         "Rejeição: Assinatura difere do calculado"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        UsarPfx(*nfe, pki.ClientePfx);
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota();
        nfe->NotasFiscais().Assinar();
        c.preparar(nota);
        EXPECT_EQ(Erro([&] { nfe->WebServices().Envia(1, true); }), c.mensagem);
        EXPECT_EQ(nota.NFe.procNFe.nProt, "");
        EXPECT_TRUE(autoridade->ProtocoloDe(nota.NumID()).empty());
    }
    EXPECT_EQ(autoridade->Pedidos().size(), casos.size());
}

// A time-out or a lost answer leaves the note for the protocol query: the
// authority did authorise it, the query finds the authorisation and stores
// it, and the note is never sent a second time.
TEST_F(Autorizacao, LostAnswerIsRecoveredByTheProtocolQuery) {
    nfe->Configuracoes().WebServices().SetTimeOut(1000);
    autoridade->Atraso = std::chrono::milliseconds(2500);
    for (TModo modo : {TModo::Atrasar, TModo::Cortar}) {
        SCOPED_TRACE(modo == TModo::Atrasar ? "tempo esgotado" : "conexão cortada");
        nfe->NotasFiscais().Clear();
        NotaFiscal& nota = NovaNota();
        nota.NFe.Ide.nNF += static_cast<int>(modo);  // a number of its own: the document is issued now
        const size_t antes = autoridade->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size();
        autoridade->Programar(TAutoridadeFiscalTeste::Autorizacao, {modo});
        const std::string erro = Erro([&] { Enviar(); });
        EXPECT_TRUE(erro.starts_with(modo == TModo::Atrasar ? "Erro Interno: 12002" : "Erro Interno: 12030")) << erro;
        EXPECT_EQ(nota.NFe.procNFe.nProt, "");
        const std::string chave = nota.NumID();
        ASSERT_FALSE(autoridade->EsperarProtocoloDe(chave).empty());

        ASSERT_TRUE(nfe->Consultar());
        EXPECT_EQ(nota.NFe.procNFe.cStat, 100);
        EXPECT_EQ(nota.NFe.procNFe.nProt, autoridade->ProtocoloDe(chave));
        const auto salvos = Arquivos(dir / "nfe", chave + "-nfe.xml");
        ASSERT_EQ(salvos.size(), 1u);
        EXPECT_EQ(ErrosEsquemaXsd(LerArquivo(salvos[0]), kSchemas + "/procNFe_v4.00.xsd"), std::vector<std::string>{});
        EXPECT_EQ(autoridade->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), antes + 1);
    }
}

TEST_F(Autorizacao, DigestOfTheProtocolMustMatchTheNoteExactly) {
    NotaFiscal& nota = NovaNota();
    nfe->NotasFiscais().Assinar();
    // The authority echoes what it received; a note whose own digest differs
    // in letter case only does not match.
    nota.NFe.signature.DigestValue = fiscstr::Lower(nota.NFe.signature.DigestValue);
    const std::string erro = Erro([&] { nfe->WebServices().Envia(1, true); });
    EXPECT_EQ(erro, "DigestValue do documento " + nota.NumID() + " não confere.");
    EXPECT_EQ(nota.NFe.procNFe.nProt, "");
}

TEST_F(Autorizacao, MoreThanOneNfceIsRefusedBeforeSending) {
    NovaNota();
    NovaNota();
    nfe->NotasFiscais().Assinar();
    const std::string erro = Erro([&] { nfe->WebServices().Envia(1, true); });
    EXPECT_EQ(erro, "ERRO: Conjunto de NFC-e transmitidas (máximo de 1 NFC-e) excedido. Quantidade atual: 2");
    EXPECT_TRUE(autoridade->Pedidos().empty());
}

// The authorisation is taken only from an answer read whole; one that is
// not leaves the note as a failure without an answer (no protocol, no saved
// nfeProc, no cStat that could pass for a rejection), for the protocol query.
TEST_F(Autorizacao, AnAnswerNotReadWholeIsRefusedWholeAndTheNoteIsUntouched) {
    NotaFiscal& nota = NovaNota();
    nfe->NotasFiscais().Assinar();
    const std::string chave = nota.NumID();
    const auto resposta = [](const std::string& protocolo) {
        return "<retEnviNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
               "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>104</cStat><xMotivo>Lote processado</xMotivo>"
               "<cUF>35</cUF><dhRecbto>2026-05-02T10:30:05-03:00</dhRecbto>" + protocolo + "</retEnviNFe>";
    };
    TNFeRecepcao& env = nfe->WebServices().Enviar;
    std::vector<TRespostaDanificada> casos = RespostasDanificadas(resposta(ProtNFe(chave)), "retEnviNFe");
    casos.push_back({"protocolo sem infProt", resposta("<protNFe versao=\"4.00\"/>")});
    casos.push_back({"data ilegível no protocolo", resposta(ProtNFe(chave, "ontem"))});
    // A number is read only as the schema writes it: none of these is 100.
    for (const std::string cStat : {"1 00", "-100", "10.0", "+100", "100abc", "1O0", "1e2", "00100", "0100", " 100"}) {
        std::string prot = ProtNFe(chave);
        prot.replace(prot.find("<cStat>100<"), 11, "<cStat>" + cStat + "<");
        casos.push_back({"cStat " + cStat, resposta(prot)});
    }
    for (const TRespostaDanificada& caso : casos) {
        SCOPED_TRACE(caso.nome);
        const std::string original = nota.XMLOriginal();
        autoridade->Programar(TAutoridadeFiscalTeste::Autorizacao,
                              {TAutoridadeFiscalTeste::TModo::Documento, 0, caso.texto});
        EXPECT_EQ(Erro([&] { nfe->WebServices().Envia(1, true); }), kRespostaRecusada);
        EXPECT_EQ(env.cStat, 0);
        EXPECT_EQ(env.Protocolo, "");
        EXPECT_EQ(nota.NFe.procNFe.nProt, "");
        EXPECT_FALSE(nota.Confirmada());
        EXPECT_EQ(nota.XMLOriginal(), original);
        EXPECT_FALSE(NfeProcSalvo());
        EXPECT_EQ(nfe->Status(), stIdle);
    }
    // The sound answer is taken, also with the NF-e's namespace under a
    // declared prefix: the protocol stored with the note stays in it.
    autoridade->Programar(TAutoridadeFiscalTeste::Autorizacao,
                          {TAutoridadeFiscalTeste::TModo::Documento, 0, ComPrefixoNFe(resposta(ProtNFe(chave)))});
    ASSERT_TRUE(nfe->WebServices().Envia(1, true)) << env.Msg;
    EXPECT_EQ(nota.NFe.procNFe.nProt, "135260000000077");
    EXPECT_TRUE(NfeProcSalvo());
    EXPECT_EQ(ErrosEsquemaXsd(nota.XMLOriginal(), kSchemas + "/procNFe_v4.00.xsd"), std::vector<std::string>{});
}

// A typed text holding a CDATA section (closed or not) is text: the
// authority parses it as typed, and the authorised document gives it back.
TEST_F(Autorizacao, ATextHoldingACdataSectionIsAuthorisedAsTyped) {
    // The first item's name is the test environment's phrase: the second and third are typed.
    NotaFiscal& nota = NovaNota(3);
    const std::string fechado = "SUCO <![CDATA[LARANJA]]> 500ML", aberto = "SUCO <![CDATA[UVA 500ML";
    const std::string adicional = "Mesa 4 <![CDATA[sem gelo]]> fim";
    nota.NFe.Det[1].Prod.xProd = fechado;
    nota.NFe.Det[2].Prod.xProd = aberto;
    nota.NFe.InfAdic.infCpl = adicional;
    ASSERT_TRUE(Enviar()) << nfe->WebServices().Enviar.Msg;
    EXPECT_EQ(nota.NFe.procNFe.cStat, 100);
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::Autorizacao);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Valor("infCpl"), adicional);
    NotaFiscal& lida = nfe->NotasFiscais().Add();
    lida.LerXML(nota.XMLOriginal());
    const std::vector<std::string> nomes{fechado, aberto};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(nomes[i]);
        EXPECT_NE(pedidos[0].Dados.find("<xProd>" + fiscstr::ReplaceAll(fiscstr::ReplaceAll(nomes[i], "<", "&lt;"),
                                                                        ">", "&gt;") + "</xProd>"),
                  std::string::npos);
        EXPECT_EQ(lida.NFe.Det[i + 1].Prod.xProd, nomes[i]);
    }
    EXPECT_EQ(lida.NFe.InfAdic.infCpl, adicional);
}

// An NFC-e batch is synchronous whatever the caller asked: it goes with
// indSinc 1 and its authorisation is the result. A zipped batch is not
// made here: refused before anything is sent, the note untouched.
TEST_F(Autorizacao, AnNfceIsSentSynchronouslyAndAZippedBatchIsRefused) {
    NotaFiscal& nota = NovaNota();
    EXPECT_EQ(Erro([&] { nfe->Enviar(1, false, true, true); }),
              "O envio compactado do lote (Zipado) não é feito por este sistema: envie o lote sem compactar");
    EXPECT_TRUE(autoridade->Pedidos().empty());
    EXPECT_EQ(nota.NFe.procNFe.cStat, 0);
    EXPECT_EQ(nfe->Status(), stIdle);

    ASSERT_TRUE(nfe->Enviar(2, false, false, false)) << nfe->WebServices().Enviar.Msg;
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::Autorizacao);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Valor("indSinc"), "1");
    EXPECT_EQ(nota.NFe.procNFe.cStat, 100);
}

}  // namespace
}  // namespace webservices
