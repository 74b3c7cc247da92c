// The protocol query by access key: an unknown key, an authorised document
// loaded or not, and a cancelled one with its events and files.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include "fiscal/base/FiscStrUtil.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/nfe/FiscNFe.RetEnvEvento.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/FiscXmlNode.h"
#include "platform/DateTime.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "tests/support/fiscal/NamespaceNFe.h"
#include "tests/support/fiscal/RegrasAutorizacaoTeste.h"

namespace webservices {
namespace {

class Consulta : public WebServicesFixture {
protected:
    // Authorises one note and, when asked, cancels it; returns its key.
    std::string Emitir(bool cancelar) {
        NotaFiscal& nota = NovaNota();
        EXPECT_TRUE(nfe->Enviar(1, false, true, false));
        const std::string chave = nota.NumID();
        if (cancelar) {
            EventoNFe::TInfEvento& ev = nfe->EventoNFe().Evento.New().InfEvento;
            ev.chNFe = chave;
            ev.CNPJ = TPkiTeste::CNPJ;
            ev.dhEvento = Now();
            ev.tpEvento = teCancelamento;
            ev.nSeqEvento = 1;
            ev.versaoEvento = "1.00";
            ev.detEvento.xJust = "Cliente desistiu da compra no caixa";
            EXPECT_TRUE(nfe->EnviarEvento(1));
        }
        return chave;
    }
};

TEST_F(Consulta, UnknownAndInvalidKeys) {
    NotaFiscal& nota = NovaNota();
    nfe->NotasFiscais().Assinar();
    const std::string chave = nota.NumID();
    nfe->NotasFiscais().Clear();
    TNFeConsulta& c = nfe->WebServices().Consulta;
    c.SetNFeChave(chave);
    EXPECT_FALSE(c.Executar());
    EXPECT_EQ(c.cStat, 217);
    EXPECT_EQ(c.Msg, "Rejeição: NF-e não consta na base de dados da SEFAZ");
    EXPECT_EQ(c.Protocolo, "");
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Dados, "<consSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\">"
                                "<tpAmb>2</tpAmb><xServ>CONSULTAR</xServ><chNFe>" + chave + "</chNFe></consSitNFe>");
    for (const char* nome : {"-ped-sit.xml", "-sit.xml"})
        EXPECT_EQ(Arquivos(dir / "salvar", chave + nome).size(), 1u) << nome;

    std::string invalida = chave;
    invalida.back() = invalida.back() == '0' ? '1' : '0';
    EXPECT_EQ(Erro([&] { c.SetNFeChave("NFe" + invalida); }), "Chave \"NFe" + invalida + "\" inválida.");
    EXPECT_EQ(c.NFeChave(), chave);
}

TEST_F(Consulta, AuthorisedNoteIsRebuiltFromTheAnswer) {
    const std::string chave = Emitir(false);
    NotaFiscal& nota = nfe->NotasFiscais().Items(0);
    const std::string protocolo = nota.NFe.procNFe.nProt;
    fs::remove_all(dir / "nfe");
    nota.NFe.procNFe.nProt.clear();
    nota.NFe.procNFe.cStat = 0;
    ASSERT_TRUE(nfe->Consultar());
    EXPECT_EQ(nfe->WebServices().Consulta.cStat, 100);
    EXPECT_EQ(nfe->WebServices().Consulta.Protocolo, protocolo);
    EXPECT_EQ(nota.NFe.procNFe.nProt, protocolo);
    EXPECT_EQ(nota.NFe.procNFe.cStat, 100);
    const auto salvos = Arquivos(dir / "nfe", chave + "-nfe.xml");
    ASSERT_EQ(salvos.size(), 1u);
    EXPECT_EQ(ErrosEsquemaXsd(LerArquivo(salvos[0]), kSchemas + "/procNFe_v4.00.xsd"), std::vector<std::string>{});
    EXPECT_TRUE(Arquivos(dir, "-NFeDFe.xml").empty());  // no events, no document with events
    EXPECT_EQ(nfe->WebServices().Consulta.RetNFeDFe, "");
}

TEST_F(Consulta, CancelledDocumentWithItsEvents) {
    nfe->Configuracoes().Arquivos().SalvarEvento = true;
    const std::string chave = Emitir(true);
    const std::string autorizacao = nfe->NotasFiscais().Items(0).NFe.procNFe.nProt;
    const std::string cancelamento = nfe->EventoNFe().Evento.Items(0).RetInfEvento.nProt;
    fs::remove_all(dir / "evento");

    // Loaded: the note keeps its authorisation, the document with its events is saved.
    nfe->WebServices().Consulta.ExtrairEventos = true;
    ASSERT_TRUE(nfe->Consultar("", true));
    TNFeConsulta& c = nfe->WebServices().Consulta;
    EXPECT_EQ(c.cStat, 101);
    EXPECT_EQ(c.Protocolo, cancelamento);
    EXPECT_EQ(c.protNFe().nProt, autorizacao);
    ASSERT_EQ(c.procEventoNFe().Count(), 1);
    EXPECT_EQ(nfe->NotasFiscais().Items(0).NFe.procNFe.nProt, autorizacao);
    const auto nfeDFe = Arquivos(dir / "nfe", chave + "-NFeDFe.xml");
    ASSERT_EQ(nfeDFe.size(), 1u);
    EXPECT_NE(LerArquivo(nfeDFe[0]).find("<procEventoNFe"), std::string::npos);
    EXPECT_EQ(Arquivos(dir / "evento", "110111" + chave + "01-procEventoNFe.xml").size(), 1u);

    // By key alone: the events are saved, the document with events is not.
    fs::remove_all(dir / "evento");
    fs::remove_all(dir / "nfe");
    ASSERT_TRUE(nfe->Consultar(chave, true));
    EXPECT_EQ(nfe->NotasFiscais().Count(), 0);
    const auto eventos = Arquivos(dir / "evento", "110111" + chave + "01-procEventoNFe.xml");
    ASSERT_EQ(eventos.size(), 1u);
    EXPECT_EQ(ErrosEsquemaXsd(LerArquivo(eventos[0]), kSchemas + "/procEventoCancNFe_v1.00.xsd"), std::vector<std::string>{});
    EXPECT_TRUE(Arquivos(dir, "-NFeDFe.xml").empty());
}

// The registered cancellation as the back office looks for it in a
// processed event: its protocol, or "" when the event holds none.
std::string CancelamentoRegistrado(const std::string& evento) {
    TRetEventoNFe leitura;
    leitura.XmlRetorno = evento;
    if (!leitura.LerXml()) return "";
    for (const TRetInfEventoCollectionItem& item : leitura.retEvento) {
        const EventoNFe::TRetInfEvento& r = item.RetInfEvento;
        if (r.tpEvento == teCancelamento && r.cStat == 135) return r.nProt;
    }
    return "";
}

// The events are taken from the answer as it reads, whatever form its text
// has: by the NF-e's default namespace, under a declared "nfe:" prefix, or
// with a comment that looks like the end of the events. Each form gives the
// same processed event, a document of its own in the NF-e's namespace, and
// so do the event file and the document with its events.
TEST_F(Consulta, TheEventsAreTheAnswersWhateverTheFormOfItsText) {
    nfe->Configuracoes().Arquivos().SalvarEvento = true;
    const std::string chave = Emitir(true);
    const std::string cancelamento = nfe->EventoNFe().Evento.Items(0).RetInfEvento.nProt;
    TNFeConsulta& c = nfe->WebServices().Consulta;
    ASSERT_TRUE(nfe->Consultar());
    const std::string resposta = c.RetWS;
    const size_t evento = resposta.find('>', resposta.find("<procEventoNFe")) + 1;
    ASSERT_NE(evento, 0u) << resposta;
    const std::string comentado =
        resposta.substr(0, evento) + "<!-- </procEventoNFe></retConsSitNFe> -->" + resposta.substr(evento);
    const std::string inicio = "<procEventoNFe versao=\"1.00\" xmlns=\"" + NFeNs + "\"><evento versao=\"1.00\">";
    const std::string arquivoEvento = "110111" + chave + "01-procEventoNFe.xml";

    const std::vector<std::pair<const char*, std::string>> formas{
        {"namespace padrão", resposta}, {"prefixo nfe declarado", ComPrefixoNFe(resposta)}, {"comentário", comentado}};
    for (const auto& [nome, texto] : formas) {
        SCOPED_TRACE(nome);
        fs::remove_all(dir / "evento");
        fs::remove_all(dir / "nfe");
        autoridade->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {TAutoridadeFiscalTeste::TModo::Documento, 0, texto});
        ASSERT_TRUE(nfe->Consultar("", true)) << c.Msg;
        EXPECT_EQ(c.Protocolo, cancelamento);

        const std::vector<std::string> eventos = c.EventosProcessados();
        ASSERT_EQ(eventos.size(), 1u);
        EXPECT_TRUE(eventos[0].starts_with(inicio)) << eventos[0];
        EXPECT_EQ(ErrosEsquemaXsd(eventos[0], kSchemas + "/procEventoCancNFe_v1.00.xsd"), std::vector<std::string>{});
        EXPECT_EQ(CancelamentoRegistrado(eventos[0]), cancelamento);

        const auto salvos = Arquivos(dir / "evento", arquivoEvento);
        ASSERT_EQ(salvos.size(), 1u);
        EXPECT_EQ(LerArquivo(salvos[0]), CDeclaracaoXMLUTF8 + eventos[0]);

        const auto nfeDFe = Arquivos(dir / "nfe", chave + "-NFeDFe.xml");
        ASSERT_EQ(nfeDFe.size(), 1u);
        const std::string documento = LerArquivo(nfeDFe[0]);
        const std::string nfeProc = ExtrairConteudoTag(nfe->NotasFiscais().Items(0).XMLOriginal(), "nfeProc");
        EXPECT_EQ(documento, std::string(CDeclaracaoXMLUTF8) + "<NFeDFe><procNFe versao=\"4.00\">" + nfeProc +
                                 "</procNFe>" + eventos[0] + "</NFeDFe>");
        TFiscXmlDocument lido;
        ASSERT_TRUE(lido.TryLoadFromXml(documento));
        const auto nosEvento = lido.Root()->Childrens().FindAllAnyNs("procEventoNFe");
        ASSERT_EQ(nosEvento.size(), 1u);
        EXPECT_EQ(CancelamentoRegistrado(nosEvento[0]->OuterXmlComNamespaces()), cancelamento);
    }
}

// An answer without the authorisation protocol leaves a cancelled note as it
// was (AtualizarXMLCancelado off), yet the document with its events is still
// built from the note's authorised XML; it is not saved, as nothing was updated.
TEST_F(Consulta, DocumentWithEventsBuiltForANoteNotUpdated) {
    const std::string chave = Emitir(true);
    NotaFiscal& nota = nfe->NotasFiscais().Items(0);
    const std::string autorizado = nota.XMLOriginal();
    fs::remove_all(dir / "nfe");
    autoridade->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo,
                          TAutoridadeFiscalTeste::TProgramacao(TAutoridadeFiscalTeste::TModo::SemProtocolo));
    ASSERT_TRUE(nfe->Consultar());
    TNFeConsulta& c = nfe->WebServices().Consulta;
    EXPECT_EQ(c.cStat, 101);
    EXPECT_EQ(nota.NFe.procNFe.cStat, 101);
    EXPECT_EQ(nota.XMLOriginal(), autorizado);
    const std::string inicio = std::string(CDeclaracaoXMLUTF8) + "<NFeDFe><procNFe versao=\"4.00\">" +
                               ExtrairConteudoTag(autorizado, "nfeProc") + "</procNFe><procEventoNFe";
    EXPECT_TRUE(c.RetNFeDFe.starts_with(inicio)) << c.RetNFeDFe;
    EXPECT_TRUE(c.RetNFeDFe.ends_with("</procEventoNFe></NFeDFe>")) << c.RetNFeDFe;
    EXPECT_NE(c.RetNFeDFe.find("<tpEvento>110111</tpEvento>"), std::string::npos);
    EXPECT_TRUE(TLeituraNFe(c.RetNFeDFe).Valido());
    EXPECT_TRUE(Arquivos(dir, chave + "-NFeDFe.xml").empty());
}

// With AtualizarXMLCancelado the loaded note takes the cancellation: its
// code, protocol and reason; a digest differing in letter case only passes.
TEST_F(Consulta, CancelledNoteUpdatedWhenAsked) {
    Emitir(true);
    const std::string cancelamento = nfe->EventoNFe().Evento.Items(0).RetInfEvento.nProt;
    nfe->Configuracoes().Geral().AtualizarXMLCancelado = true;
    NotaFiscal& nota = nfe->NotasFiscais().Items(0);
    nota.NFe.signature.DigestValue = fiscstr::Lower(nota.NFe.signature.DigestValue);
    ASSERT_TRUE(nfe->Consultar());
    EXPECT_EQ(nota.NFe.procNFe.cStat, 101);
    EXPECT_EQ(nota.NFe.procNFe.nProt, cancelamento);
    EXPECT_EQ(nota.NFe.procNFe.xMotivo, "Cancelamento de NF-e homologado");
    EXPECT_TRUE(nota.Cancelada());
}

// The situation of the note in the answer is taken only when the whole
// answer reads: otherwise nothing of it reaches the note, its files or the
// service's results.
TEST_F(Consulta, AnAnswerNotReadWholeIsRefusedWholeAndTheNoteIsUntouched) {
    NotaFiscal& nota = NovaNota();
    nfe->NotasFiscais().Assinar();
    const std::string chave = nota.NumID();
    const auto resposta = [&](const std::string& protocolo, const std::string& eventos) {
        return "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
               "<verAplic>SP_NFE_PL009_V4</verAplic><cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo>"
               "<cUF>35</cUF><dhRecbto>2026-05-02T10:30:05-03:00</dhRecbto><chNFe>" + chave + "</chNFe>" +
               protocolo + eventos + "</retConsSitNFe>";
    };
    TNFeConsulta& c = nfe->WebServices().Consulta;
    // The authority's protocol, signed, reads whole.
    autoridade->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo,
                          {TAutoridadeFiscalTeste::TModo::Documento, 0, resposta(ProtNFeAssinado(chave), "")});
    ASSERT_TRUE(nfe->Consultar());
    ASSERT_EQ(nota.NFe.procNFe.nProt, "135260000000077");

    std::vector<TRespostaDanificada> casos = RespostasDanificadas(resposta(ProtNFe(chave), ""), "retConsSitNFe");
    casos.push_back({"protocolo sem infProt", resposta("<protNFe versao=\"4.00\"/>", "")});
    casos.push_back({"data ilegível no protocolo", resposta(ProtNFe(chave, "ontem"), "")});
    casos.push_back({"evento ilegível",
                     resposta(ProtNFe(chave), "<procEventoNFe versao=\"1.00\"><retEvento versao=\"1.00\"/>"
                                              "</procEventoNFe>")});
    for (const TRespostaDanificada& caso : casos) {
        SCOPED_TRACE(caso.nome);
        nota.NFe.procNFe.nProt.clear();
        nota.NFe.procNFe.cStat = 0;
        const std::string original = nota.XMLOriginal();
        fs::remove_all(dir / "nfe");
        autoridade->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo,
                              {TAutoridadeFiscalTeste::TModo::Documento, 0, caso.texto});
        EXPECT_EQ(Erro([&] { nfe->Consultar(); }), kRespostaRecusada);
        EXPECT_EQ(c.cStat, 0);
        EXPECT_EQ(c.Protocolo, "");
        EXPECT_EQ(c.protNFe().nProt, "");
        EXPECT_EQ(c.procEventoNFe().Count(), 0);
        EXPECT_EQ(nota.NFe.procNFe.nProt, "");
        EXPECT_EQ(nota.NFe.procNFe.cStat, 0);
        EXPECT_EQ(nota.XMLOriginal(), original);
        EXPECT_TRUE(Arquivos(dir / "nfe", "-nfe.xml").empty());
        EXPECT_EQ(nfe->Status(), stIdle);
    }
    // A SOAP Fault with HTTP 500 is the transport's failure, with the same result.
    autoridade->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {TAutoridadeFiscalTeste::TModo::Falha500});
    const std::string erro = Erro([&] { nfe->Consultar(); });
    EXPECT_EQ(erro, kFalha500);
    EXPECT_EQ(nota.NFe.procNFe.nProt, "");
}

}  // namespace
}  // namespace webservices
