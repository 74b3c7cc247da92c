// Correction letters (event 110110) for an authorised NF-e: the letter sent
// from the component's holder with the fixed conditions of use, signed and
// registered, its processed event saved; the authority's refusals of a
// repeated sequence, of a letter for a cancelled note and of one for an
// NFC-e; an empty holder and a letter off its schema never sent.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include "fiscal/nfe/FiscNFe.CartaCorrecao.h"
#include "platform/DateTime.h"
#include "platform/Utf8.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/fiscal/NFeValidacao.h"

namespace webservices {
namespace {

class CartaCorrecao : public WebServicesFixture {
protected:
    void SetUp() override {
        WebServicesFixture::SetUp();
        nfe->Configuracoes().Arquivos().SalvarEvento = true;
    }
    // An NF-e (model 55) of the fixtures authorised now; its key.
    std::string AutorizarNFe() {
        NotaFiscal& nota = nfe->NotasFiscais().Add();
        nfefixtures::NFeItens(nota.NFe, 2);
        nota.NFe.Ide.dEmi = DataHoraAtualUF(nfe->Configuracoes().WebServices().TimeZoneConf, "SP");
        EXPECT_TRUE(nfe->Enviar(1, false, true, false));
        EXPECT_EQ(nota.NFe.procNFe.cStat, 100) << nota.NFe.procNFe.xMotivo;
        const std::string chave = nota.NumID();
        nfe->NotasFiscais().Clear();
        return chave;
    }
    // One letter in the holder, as a screen would fill it (no conditions of use).
    void Carta(const std::string& chave, int sequencia, const std::string& correcao) {
        nfe->CartaCorrecao().CCe.Evento.Clear();
        MaisUmaCarta(chave, sequencia, correcao);
    }
    void MaisUmaCarta(const std::string& chave, int sequencia, const std::string& correcao) {
        EventoNFe::TInfEvento& ev = nfe->CartaCorrecao().CCe.Evento.New().InfEvento;
        ev.chNFe = chave;
        ev.CNPJ = TPkiTeste::CNPJ;
        ev.dhEvento = Now();
        ev.nSeqEvento = sequencia;
        ev.versaoEvento = "1.00";
        ev.detEvento.xCorrecao = correcao;
    }
    const TInfEventoCollectionItem& Resultado(int i = 0) { return nfe->EventoNFe().Evento.Items(i); }
};

TEST_F(CartaCorrecao, ALetterIsRegisteredAndSavedAsItsProcessedEvent) {
    const std::string chave = AutorizarNFe();
    Carta(chave, 1, "Endereco do destinatario: Avenida Paulista, 900, conjunto 12");
    std::vector<TStatusFiscNFe> status;
    nfe->OnStatusChange = [&](TFiscDFe&) { status.push_back(nfe->Status()); };
    ASSERT_TRUE(nfe->EnviarCartaCorrecao(5));
    EXPECT_EQ(status, (std::vector<TStatusFiscNFe>{stNFeEvento, stIdle}));

    const TInfEventoCollectionItem& item = Resultado();
    EXPECT_EQ(item.InfEvento.tpEvento, teCCe);
    EXPECT_EQ(item.InfEvento.id, "ID110110" + chave + "01");
    EXPECT_EQ(item.RetInfEvento.cStat, 135) << item.RetInfEvento.xMotivo;
    EXPECT_FALSE(item.RetInfEvento.nProt.empty());

    // The request carried the correction and the fixed conditions of use.
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento);
    ASSERT_EQ(pedidos.size(), 1u);
    const std::string& dados = pedidos[0].Dados;
    EXPECT_NE(dados.find("<descEvento>Carta de Correcao</descEvento>"
                         "<xCorrecao>Endereco do destinatario: Avenida Paulista, 900, conjunto 12</xCorrecao>"
                         "<xCondUso>" + std::string(EventoNFe::CCondUsoCCe) + "</xCondUso>"),
              std::string::npos)
        << dados;

    const std::string nome = "110110" + chave + "01-procEventoNFe.xml";
    const std::string& arquivo = item.RetInfEvento.NomeArquivo;
    ASSERT_TRUE(arquivo.ends_with(nome)) << arquivo;
    EXPECT_TRUE(arquivo.starts_with((dir / "evento").string())) << arquivo;
    const std::string proc = LerArquivo(arquivo);
    EXPECT_EQ(ErrosEsquemaXsd(proc, kSchemas + "/procCCeNFe_v1.00.xsd"), std::vector<std::string>{});
    const fs::path copia = dir / "cce.xml";
    std::ofstream(copia, std::ios::binary) << proc;
    EXPECT_NO_THROW(SaidaComando("xmlsec1 --verify --trusted-pem " + Aspas(pki.CaCert) +
                                 " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infEvento " +
                                 Aspas(copia.string()) + " 2>&1"));

    // A correction does not cancel: the query still finds the note authorised.
    nfe->Consultar(chave);
    EXPECT_EQ(nfe->WebServices().Consulta.cStat, 100);
}

TEST_F(CartaCorrecao, TheAuthorityRefusesARepeatedSequenceAndALetterForACancelledNote) {
    const std::string chave = AutorizarNFe();
    Carta(chave, 1, "Quantidade de volumes transportados: 3");
    ASSERT_TRUE(nfe->EnviarCartaCorrecao(1));
    ASSERT_EQ(Resultado().RetInfEvento.cStat, 135);

    struct Caso {
        int sequencia;
        int cStat;
        const char* xMotivo;
    };
    // The same sequence again is a duplicate; the next one is a new letter.
    for (const Caso& c : {Caso{1, 573, "Rejeição: Duplicidade de Evento"},
                          Caso{2, 135, "Evento registrado e vinculado a NF-e"}}) {
        Carta(chave, c.sequencia, "Quantidade de volumes transportados: 4");
        ASSERT_TRUE(nfe->EnviarCartaCorrecao(2)) << "the batch is processed";
        EXPECT_EQ(Resultado().RetInfEvento.cStat, c.cStat) << c.sequencia;
        EXPECT_EQ(Resultado().RetInfEvento.xMotivo, c.xMotivo);
        EXPECT_EQ(Resultado().RetInfEvento.NomeArquivo.empty(), c.cStat != 135);
    }

    nfe->EventoNFe().Evento.Clear();
    EventoNFe::TInfEvento& canc = nfe->EventoNFe().Evento.New().InfEvento;
    canc.chNFe = chave;
    canc.CNPJ = TPkiTeste::CNPJ;
    canc.dhEvento = Now();
    canc.tpEvento = teCancelamento;
    canc.versaoEvento = "1.00";
    canc.detEvento.nProt = autoridade->ProtocoloDe(chave);
    canc.detEvento.xJust = "Venda desfeita a pedido do cliente";
    ASSERT_TRUE(nfe->EnviarEvento(3));
    ASSERT_EQ(Resultado().RetInfEvento.cStat, 135);

    Carta(chave, 3, "Quantidade de volumes transportados: 5");
    ASSERT_TRUE(nfe->EnviarCartaCorrecao(4));
    EXPECT_EQ(Resultado().RetInfEvento.cStat, 580);
    EXPECT_EQ(Resultado().RetInfEvento.xMotivo, "Rejeição: O evento exige uma NF-e autorizada");
}

TEST_F(CartaCorrecao, AnNfceTakesNoLetter) {
    NotaFiscal& nota = NovaNota();
    ASSERT_TRUE(nfe->Enviar(1, false, true, false));
    const std::string chave = nota.NumID();
    nfe->NotasFiscais().Clear();
    Carta(chave, 1, "Descricao do item 2: refrigerante lata");
    ASSERT_TRUE(nfe->EnviarCartaCorrecao(1));
    EXPECT_EQ(Resultado().RetInfEvento.cStat, 491);
    EXPECT_EQ(Resultado().RetInfEvento.xMotivo, "Rejeição: O tpEvento informado inválido");
    EXPECT_TRUE(Arquivos(dir / "evento", "-procEventoNFe.xml").empty());
}

TEST_F(CartaCorrecao, AnEmptyHolderOrALetterOffItsSchemaIsNeverSent) {
    EXPECT_EQ(Erro([&] { nfe->EnviarCartaCorrecao(1); }), "ERRO: Nenhum Evento adicionado ao Lote");
    const std::string chave = AutorizarNFe();
    Carta(chave, 1, "curta");  // a correction needs 15 characters at least
    EXPECT_EQ(Erro([&] { nfe->EnviarCartaCorrecao(1); }),
              "O texto da Carta de Correção deve ter de 15 a 1000 caracteres (tem 5)");
    // A note takes twenty letters, numbered from 1: a sequence outside is
    // named, not sent (0 is not taken for the first letter).
    for (const int sequencia : {0, 21, 99}) {
        SCOPED_TRACE(sequencia);
        Carta(chave, sequencia, "Quantidade de volumes transportados: 3");
        EXPECT_EQ(Erro([&] { nfe->EnviarCartaCorrecao(1); }),
                  "A sequência da Carta de Correção deve ser de 1 a 20 (informada: " + std::to_string(sequencia) + ")");
    }
    EXPECT_TRUE(autoridade->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).empty());
    Carta(chave, 20, "Quantidade de volumes transportados: 3");
    ASSERT_TRUE(nfe->EnviarCartaCorrecao(1));
    EXPECT_EQ(Resultado().RetInfEvento.cStat, 135) << Resultado().RetInfEvento.xMotivo;
}

// The text goes as typed when the authority's text type takes it (accents
// included); what it cannot take is told to the user, never changed.
TEST_F(CartaCorrecao, TheTextIsSentAsTypedOrRefusedInPortuguese) {
    const std::string chave = AutorizarNFe();
    struct Caso {
        const char* nome;
        std::string texto, mensagem;
    };
    const std::string base = "Endereço do destinatário: Avenida São João, nº 900";
    const std::vector<Caso> recusados{
        {"emoji", base + " \xF0\x9F\x98\x80",
         "O texto da Carta de Correção tem o que a SEFAZ não aceita: \"\xF0\x9F\x98\x80\""},
        {"line break and tab", base + "\r\nbloco\tB",
         "O texto da Carta de Correção tem o que a SEFAZ não aceita: quebra de linha, tabulação"},
        {"beyond Latin-1", base + " \xE2\x80\x94 sala \xE2\x82\xAC",
         "O texto da Carta de Correção tem o que a SEFAZ não aceita: \"\xE2\x80\x94\", \"\xE2\x82\xAC\""},
        {"1001 characters", base + std::string(1001 - utf8::Length(base), '.'),
         "O texto da Carta de Correção deve ter de 15 a 1000 caracteres (tem 1001)"},
    };
    for (const Caso& c : recusados) {
        SCOPED_TRACE(c.nome);
        Carta(chave, 1, c.texto);
        EXPECT_EQ(Erro([&] { nfe->EnviarCartaCorrecao(1); }), c.mensagem);
    }
    EXPECT_TRUE(autoridade->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).empty());

    int sequencia = 0;
    // A CDATA section in the text, closed or not, is text like any other.
    for (const std::string& texto : {base, base + std::string(1000 - utf8::Length(base), '.'),
                                     std::string("Volumes: <![CDATA[3 caixas]]> de papelao"),
                                     std::string("Volumes: <![CDATA[3 caixas")}) {
        SCOPED_TRACE(texto);
        Carta(chave, ++sequencia, texto);
        ASSERT_TRUE(nfe->EnviarCartaCorrecao(sequencia));
        EXPECT_EQ(Resultado().RetInfEvento.cStat, 135) << Resultado().RetInfEvento.xMotivo;
        EXPECT_EQ(autoridade->Pedidos().back().Valor("xCorrecao"), texto);
    }
}

// Two letters of one note in one batch: each takes the authority's result of
// its own sequence and is saved with its own protocol.
TEST_F(CartaCorrecao, EachLetterOfABatchTakesItsOwnResult) {
    const std::string chave = AutorizarNFe();
    Carta(chave, 1, "Quantidade de volumes transportados: 3");
    MaisUmaCarta(chave, 2, "Peso bruto transportado: 12,500 kg");
    ASSERT_TRUE(nfe->EnviarCartaCorrecao(7));
    for (int i : {0, 1}) {
        SCOPED_TRACE(i);
        const TInfEventoCollectionItem& item = Resultado(i);
        ASSERT_EQ(item.RetInfEvento.cStat, 135) << item.RetInfEvento.xMotivo;
        const std::string proc = LerArquivo(item.RetInfEvento.NomeArquivo);
        EXPECT_NE(proc.find("<nSeqEvento>" + std::to_string(i + 1) + "</nSeqEvento><dhRegEvento>"), std::string::npos);
        EXPECT_NE(proc.find("<nProt>" + item.RetInfEvento.nProt + "</nProt>"), std::string::npos);
        EXPECT_EQ(ErrosEsquemaXsd(proc, kSchemas + "/procCCeNFe_v1.00.xsd"), std::vector<std::string>{});
    }
    EXPECT_NE(Resultado(0).RetInfEvento.nProt, Resultado(1).RetInfEvento.nProt);
}

// A processed batch written by hand: its results in the given order, each
// with a protocol ending in its sequence, a comment and a CDATA that mention
// retEvento, every element under the prefix `p` ("" for none).
std::string LoteProcessado(const std::string& chave, const std::vector<int>& sequencias, const std::string& p) {
    const auto e = [&](const std::string& nome, const std::string& valor) {
        return "<" + p + nome + ">" + valor + "</" + p + nome + ">";
    };
    const std::string ns = p.empty() ? "xmlns" : "xmlns:" + p.substr(0, p.size() - 1);
    std::string r = "<" + p + "retEnvEvento " + ns + "=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">"
                    "<!-- <retEvento versao=\"1.00\"><infEvento> -->" + e("idLote", "7") + e("tpAmb", "2") +
                    e("verAplic", "SEFAZ_SP") + e("cOrgao", "35") + e("cStat", "128") +
                    e("xMotivo", "<![CDATA[Lote <retEvento> processado]]>");
    for (int seq : sequencias)
        r += "<" + p + "retEvento versao=\"1.00\"><" + p + "infEvento>" + e("tpAmb", "2") + e("verAplic", "SEFAZ_SP") +
             e("cOrgao", "35") + e("cStat", "135") + e("xMotivo", "Evento registrado e vinculado a NF-e") +
             e("chNFe", chave) + e("tpEvento", "110110") + e("xEvento", "Carta de Correção registrada") +
             e("nSeqEvento", std::to_string(seq)) + e("dhRegEvento", "2026-05-02T10:30:00-03:00") +
             e("nProt", "13526000000000" + std::to_string(seq)) + "</" + p + "infEvento></" + p + "retEvento>";
    return r + "</" + p + "retEnvEvento>";
}

TEST_F(CartaCorrecao, ResultsAreMatchedOnTheParsedAnswerWhateverItsSpelling) {
    const std::string chave = AutorizarNFe();
    for (const std::string prefixo : {"", "ns2:"}) {
        SCOPED_TRACE(prefixo);
        Carta(chave, 1, "Quantidade de volumes transportados: 3");
        MaisUmaCarta(chave, 2, "Peso bruto transportado: 12,500 kg");
        autoridade->Programar(TAutoridadeFiscalTeste::RecepcaoEvento,
                              {TAutoridadeFiscalTeste::TModo::Documento, 0, LoteProcessado(chave, {2, 1}, prefixo)});
        ASSERT_TRUE(nfe->EnviarCartaCorrecao(7));
        for (int i : {0, 1}) {
            const TInfEventoCollectionItem& item = Resultado(i);
            EXPECT_EQ(item.RetInfEvento.nProt, "13526000000000" + std::to_string(i + 1));
            const std::string proc = LerArquivo(item.RetInfEvento.NomeArquivo);
            EXPECT_NE(proc.find("<nProt>" + item.RetInfEvento.nProt + "</nProt>"), std::string::npos) << proc;
            EXPECT_EQ(ErrosEsquemaXsd(proc, kSchemas + "/procCCeNFe_v1.00.xsd"), std::vector<std::string>{});
        }
    }
}

}  // namespace
}  // namespace webservices
