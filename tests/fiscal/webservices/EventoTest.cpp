// Cancellation of an authorised NFC-e: the signed envEvento, the processed
// event saved beside it, and what a refused batch or event leaves behind.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include <functional>

#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "platform/DateTime.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace webservices {
namespace {

using TModo = TAutoridadeFiscalTeste::TModo;

class Evento : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        nfe->Configuracoes().Arquivos().SalvarEvento = true;
    }
    // An authorised note, then one cancellation of it in the event batch.
    NotaFiscal& AutorizarECancelar() {
        NotaFiscal& nota = NovaNota();
        EXPECT_TRUE(nfe->Enviar(1, false, true, false));
        nfe->EventoNFe().Evento.Clear();
        EventoNFe::TInfEvento& ev = nfe->EventoNFe().Evento.New().InfEvento;
        ev.chNFe = nota.NumID();
        ev.CNPJ = TPkiTeste::CNPJ;
        ev.dhEvento = Now();
        ev.tpEvento = teCancelamento;
        ev.nSeqEvento = 1;
        ev.versaoEvento = "1.00";
        ev.detEvento.xJust = "Cliente desistiu da compra no caixa";
        return nota;
    }
};

TEST_F(Evento, CancellationOfAnAuthorisedNfceEndsWithItsEventFile) {
    NotaFiscal& nota = AutorizarECancelar();
    ASSERT_TRUE(nfe->EnviarEvento(7));
    const TNFeEnvEvento& env = nfe->WebServices().EnvEvento;
    EXPECT_EQ(env.cStat, 128);
    const TInfEventoCollectionItem& item = nfe->EventoNFe().Evento.Items(0);
    EXPECT_EQ(item.InfEvento.id, "ID110111" + nota.NumID() + "01");
    EXPECT_EQ(item.InfEvento.detEvento.nProt, nota.NFe.procNFe.nProt);  // taken from the note
    EXPECT_EQ(item.RetInfEvento.cStat, 135);
    EXPECT_FALSE(item.RetInfEvento.nProt.empty());

    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_TRUE(pedidos[0].Dados.find("<idLote>7</idLote>") != std::string::npos);

    const std::string nome = "110111" + nota.NumID() + "01-procEventoNFe.xml";
    ASSERT_EQ(item.RetInfEvento.NomeArquivo.substr(item.RetInfEvento.NomeArquivo.size() - nome.size()), nome);
    const std::string proc = LerArquivo(item.RetInfEvento.NomeArquivo);
    EXPECT_EQ(ErrosEsquemaXsd(proc, kSchemas + "/procEventoCancNFe_v1.00.xsd"), std::vector<std::string>{});
    EXPECT_NE(proc.find("<nProt>" + item.RetInfEvento.nProt + "</nProt>"), std::string::npos);
    EXPECT_EQ(item.RetInfEvento.XML, proc);
    const fs::path copia = dir / "evento.xml";
    std::ofstream(copia, std::ios::binary) << proc;
    EXPECT_NO_THROW(SaidaComando("xmlsec1 --verify --trusted-pem " + Aspas(pki.CaCert) +
                                 " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infEvento " +
                                 Aspas(copia.string()) + " 2>&1"));
    for (const char* arquivo : {"7-ped-eve.xml", "7-eve.xml"})
        EXPECT_EQ(Arquivos(dir / "salvar", arquivo).size(), 1u) << arquivo;
}

TEST_F(Evento, RejectedEventAndRefusedBatch) {
    AutorizarECancelar();
    autoridade->Programar(TAutoridadeFiscalTeste::RecepcaoEvento,
                          {TModo::Rejeitar, 573, "Rejeição: Duplicidade de evento"});
    // The batch is processed (128): the refusal is the event's own.
    ASSERT_TRUE(nfe->EnviarEvento(1));
    const TInfEventoCollectionItem& item = nfe->EventoNFe().Evento.Items(0);
    EXPECT_EQ(item.RetInfEvento.cStat, 573);
    EXPECT_EQ(item.RetInfEvento.xMotivo, "Rejeição: Duplicidade de evento");
    EXPECT_TRUE(item.RetInfEvento.NomeArquivo.empty());
    EXPECT_TRUE(Arquivos(dir / "evento", "-procEventoNFe.xml").empty());
    // A batch that is not processed raises its reason.
    autoridade->Programar(TAutoridadeFiscalTeste::RecepcaoEvento, {TModo::Falha500});
    EXPECT_EQ(Erro([&] { nfe->EnviarEvento(2); }), kFalha500);
}

// SVRS refuses a whole batch with an empty idLote: the answer is read and
// its reason reaches the manager, not a "damaged answer".
TEST_F(Evento, ABatchRefusedWithAnEmptyBatchNumberGivesTheAuthoritysReason) {
    AutorizarECancelar();
    const std::string svrs = "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote />"
                             "<tpAmb>2</tpAmb><verAplic>SVRS202401151130</verAplic><cOrgao>43</cOrgao>"
                             "<cStat>215</cStat><xMotivo>Rejeicao: Falha no schema XML</xMotivo></retEnvEvento>";
    autoridade->Programar(TAutoridadeFiscalTeste::RecepcaoEvento, {TModo::Documento, 0, svrs});
    EXPECT_EQ(Erro([&] { nfe->EnviarEvento(3); }), "Rejeicao: Falha no schema XML");
    const TNFeEnvEvento& env = nfe->WebServices().EnvEvento;
    EXPECT_EQ(env.cStat, 215);
    EXPECT_EQ(env.EventoRetorno.idLote, 0);
    EXPECT_EQ(nfe->EventoNFe().Evento.Items(0).RetInfEvento.cStat, 0);
    EXPECT_TRUE(Arquivos(dir / "evento", "-procEventoNFe.xml").empty());
}

// A justification the authority would refuse, or one that would have to
// be changed to pass, is named in Portuguese before anything is sent (not
// even the protocol query); one it takes goes as it was typed, accents kept.
TEST_F(Evento, TheCancellationsJustificationIsCheckedBeforeAnythingIsSent) {
    AutorizarECancelar();
    const size_t enviados = autoridade->Pedidos().size();
    const std::string prefixo = "A justificativa do cancelamento ";
    struct Caso {
        const char* nome;
        std::string justificativa, mensagem;
    };
    const std::vector<Caso> casos{
        {"curta", "Desistiu", "deve ter de 15 a 255 caracteres (tem 8)"},
        {"longa", std::string(256, 'x'), "deve ter de 15 a 255 caracteres (tem 256)"},
        {"quebra de linha", "Cliente desistiu\nda compra", "tem o que a SEFAZ não aceita: quebra de linha"},
        {"tabulação", "Cliente desistiu\tda compra", "tem o que a SEFAZ não aceita: tabulação"},
        {"emoji", "Cliente desistiu \xF0\x9F\x98\x80 da compra",
         "tem o que a SEFAZ não aceita: \"\xF0\x9F\x98\x80\""},
        {"travessão", "Cliente desistiu \u2014 compra", "tem o que a SEFAZ não aceita: \"\u2014\""},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Erro([&] { nfe->Cancelamento(c.justificativa, 1); }), prefixo + c.mensagem);
        // The same text in an event sent directly.
        nfe->EventoNFe().Evento.Items(0).InfEvento.detEvento.xJust = c.justificativa;
        EXPECT_EQ(Erro([&] { nfe->EnviarEvento(1); }), prefixo + c.mensagem);
    }
    EXPECT_EQ(autoridade->Pedidos().size(), enviados);

    const std::string aceita = "Emissão em duplicidade, cliente já pagou";
    ASSERT_EQ(Erro([&] { nfe->Cancelamento(aceita, 3); }), "");
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_NE(pedidos[0].Dados.find("<xJust>" + aceita + "</xJust>"), std::string::npos) << pedidos[0].Dados;
    EXPECT_EQ(nfe->EventoNFe().Evento.Items(0).RetInfEvento.cStat, 135);
}

// A justification holding a CDATA section (closed or not) is registered as
// typed, in the event sent and in the cancellation of the component.
TEST_F(Evento, AJustificationHoldingACdataSectionIsRegisteredAsTyped) {
    NotaFiscal& nota = AutorizarECancelar();
    const std::string fechada = "Motivo: <![CDATA[Cliente desistiu da compra]]> fim do texto";
    nfe->EventoNFe().Evento.Items(0).InfEvento.detEvento.xJust = fechada;
    ASSERT_TRUE(nfe->EnviarEvento(1));
    EXPECT_EQ(nfe->EventoNFe().Evento.Items(0).RetInfEvento.cStat, 135);
    auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Valor("xJust"), fechada);
    EXPECT_NE(LerArquivo(nfe->EventoNFe().Evento.Items(0).RetInfEvento.NomeArquivo)
                  .find("<xJust>Motivo: &lt;![CDATA[Cliente desistiu da compra]]&gt; fim do texto</xJust>"),
              std::string::npos);

    // Another note, cancelled through the component with an unclosed section.
    const std::string primeira = nota.NumID();
    const int numero = nota.NFe.Ide.nNF;
    nfe->NotasFiscais().Clear();
    NotaFiscal& outra = NovaNota();
    outra.NFe.Ide.nNF = numero + 1;
    ASSERT_TRUE(nfe->Enviar(2, false, true, false));
    ASSERT_NE(outra.NumID(), primeira);
    const std::string aberta = "Motivo: <![CDATA[Cliente desistiu da compra";
    ASSERT_EQ(Erro([&] { nfe->Cancelamento(aberta, 3); }), "");
    pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento);
    ASSERT_EQ(pedidos.size(), 2u);
    EXPECT_EQ(pedidos[1].Valor("xJust"), aberta);
    EXPECT_EQ(nfe->EventoNFe().Evento.Items(0).RetInfEvento.cStat, 135);
}

// What the schema refuses in an event is told before sending, in
// Portuguese: the field, its value and what it must be.
TEST_F(Evento, ASchemaRefusalNamesTheFieldAndWhatItMustBe) {
    struct Caso {
        const char* nome;
        std::function<std::string(EventoNFe::TInfEvento&)> mudar;  // the message it must give
    };
    const std::vector<Caso> casos{
        {"protocolo de 14 dígitos",
         [](EventoNFe::TInfEvento& ev) {
             ev.detEvento.nProt = "13526000000001";
             return std::string("Falha na validação da Mensagem do Evento: O campo nProt (\"13526000000001\") deve "
                                "ter 15 ou 17 dígitos.");
         }},
        {"chave de 43 dígitos",
         [](EventoNFe::TInfEvento& ev) {
             ev.chNFe = ev.chNFe.substr(0, 43);
             return "Falha na validação da Mensagem do Evento: O campo chNFe (\"" + ev.chNFe +
                    "\") deve ter 44 caracteres (dígitos; letras maiúsculas também nas posições 7 a 18).";
         }},
        // Past 64,000 bytes libxml2 hands over only the start of its message;
        // past a few KB the value is not quoted.
        {"protocolo de 70.000 dígitos",
         [](EventoNFe::TInfEvento& ev) {
             ev.detEvento.nProt = std::string(70000, '1');
             return std::string("Falha na validação da Mensagem do Evento: O campo nProt não segue o formato que o "
                                "schema pede.");
         }},
        {"protocolo de 10.000 dígitos",
         [](EventoNFe::TInfEvento& ev) {
             ev.detEvento.nProt = std::string(10000, '1');
             return std::string("Falha na validação da Mensagem do Evento: O campo nProt não segue o formato que o "
                                "schema pede.");
         }},
    };
    AutorizarECancelar();
    nfe->NotasFiscais().Clear();
    EventoNFe::TInfEvento& ev = nfe->EventoNFe().Evento.Items(0).InfEvento;
    const std::string chave = ev.chNFe, protocolo = autoridade->ProtocoloDe(chave);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ev.chNFe = chave;
        ev.detEvento.nProt = protocolo;
        const std::string mensagem = c.mudar(ev);
        EXPECT_EQ(Erro([&] { nfe->EnviarEvento(1); }), mensagem);
    }
    EXPECT_TRUE(autoridade->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).empty());
}

}  // namespace
}  // namespace webservices
