// The event request writer: every NF-e event type written, signed by xmlsec
// and checked against the authority's schemas (the envelope and the type's
// own detEvento schema), the frame's rules and its alerts.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <unistd.h>

#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscTimeZoneConf.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "tests/support/fiscal/PastaSchemas.h"

namespace fs = std::filesystem;
// The tests live beside the event records they check.
namespace EventoNFe {

namespace {

// The namespace that DetEvento declares on the extracted element, so the per-type schema can
// validate it without the envelope around it.
const std::string kNs = "http://www.portalfiscal.inf.br/nfe";
const std::string kCNPJ = "11222333000181";
const std::string kProt = "143240000012345";
const std::string kHash28 = "aGFzaCBkbyBjb21wcm92YW50ZTE=";  // 28 characters of base64

// Only the series, CNPJ and model vary, so two calls with the same arguments give the same key,
// which the tests rely on when comparing ids and file names. The 43 passed first is what
// CancellationFrame expects back as cOrgao.
std::string Chave(int serie = 1, const std::string& cnpj = kCNPJ, int modelo = 65) {
    return GerarChaveAcesso(43, EncodeDate(2024, 5, 2), cnpj, serie, 123, 1, 12345678, modelo);
}

// A temporary folder with a self-signed certificate for xmlsec.
class Pasta {
public:
    // The folder is named by the process id so concurrent test processes keep apart. The return
    // value of SaidaComando is ignored, so if openssl fails, the failure only shows later through
    // Assinar's error text and the failed checks that follow.
    Pasta() : dir_(fs::temp_directory_path() / ("evento_" + std::to_string(::getpid()))) {
        fs::create_directories(dir_);
        SaidaComando("cd " + Aspas(dir_.string()) +
                     " && openssl req -x509 -newkey rsa:2048 -nodes -keyout key.pem -out cert.pem -subj /CN=Teste "
                     "-days 2 2>&1");
    }
    // Removes the key and certificate with the folder when the suite object is deleted in
    // TearDownTestSuite.
    ~Pasta() { fs::remove_all(dir_); }
    // libxml2's messages on the text against the schema; empty when it validates.
    std::string ErrosSchema(const std::string& xml, const std::string& schema) const {
        std::string erros;
        // Each message gets its own line, so a failed EXPECT_EQ against "" prints them all.
        for (const std::string& e : ErrosEsquemaXsd(xml, kPastaSchemas + "/" + schema)) erros += e + "\n";
        return erros;
    }
    std::string Assinar(const std::string& xml) const {
        // A signing failure comes back as text instead of an exception. That text is not XML, so
        // the schema and signature checks fail for that case and the loop goes on to the other
        // event types.
        try {
            return AssinaturaXmlsec(xml, (dir_ / "key.pem").string(), (dir_ / "cert.pem").string(), "infEvento");
        } catch (const std::runtime_error& e) {
            return std::string("falha ao assinar: ") + e.what();
        }
    }
    // What xmlsec finds wrong with the signature; empty when it verifies.
    std::string FalhaAssinatura(const std::string& xml) const {
        // Verification uses the same cert.pem that Assinar signed with, against the infEvento
        // element.
        return FalhaAssinaturaXmlsec(xml, (dir_ / "cert.pem").string(), "infEvento");
    }

private:
    fs::path dir_;
};

// The writer with one event of the kind, its common fields filled.
struct Requisicao {
    // w must be declared before ev: ev is bound in the initializer list to w's first event, so
    // swapping the order would bind it to a writer not yet constructed.
    TEventoNFe w;
    TInfEvento& ev;
    // ev refers to the single event this constructor adds, so tests change that event through r.ev
    // and the writer through r.w.
    explicit Requisicao(TFiscTipoEvento tipo) : ev(w.Evento.New().InfEvento) {
        w.idLote = 1;
        w.Versao = "1.00";
        ev.tpAmb = taHomologacao;
        ev.CNPJ = kCNPJ;
        ev.chNFe = Chave();
        // The 10:00 time is what CancellationFrame expects written with a -03:00 offset under the
        // per-UF detection set in SetUp.
        ev.dhEvento = EncodeDateTime(2024, 5, 2, 10, 0, 0, 0);
        ev.tpEvento = tipo;
        ev.nSeqEvento = 1;
    }
};

// The detEvento element alone, with the namespace it inherits declared.
std::string DetEvento(const std::string& xml) {
    // Takes the first opening and the first closing tag. If either is missing the result is empty,
    // which the per-type schema then rejects.
    const size_t b = xml.find("<detEvento"), e = xml.find("</detEvento>");
    if (b == std::string::npos || e == std::string::npos) return {};
    // 12 is the length of "</detEvento>", so the closing tag is included; with b = 100 and e = 300
    // the substring is 212 characters, ending at index 311.
    std::string det = xml.substr(b, e + 12 - b);
    // 10 is the length of "<detEvento", so the declaration goes right after the element name,
    // before its versao attribute.
    return det.insert(10, " xmlns=\"" + kNs + "\"");
}

// One event type per case, with a function that fills its detEvento.
struct CasoEvento {
    TFiscTipoEvento tipo;
    std::function<void(TDetEvento&)> preencher;
    // Alerts the layout itself brings for valid data (descriptions longer
    // than descEvento's 60 characters, lengths counted otherwise than the
    // schema counts them); every other case writes none.
    int alertasEsperados = 0;
    // Passed to Chave for chNFe; only the EPEC case overrides it, with 55.
    int modelo = 65;
};

// A fixed moment half an hour before dhEvento, used for the date fields inside detEvento.
TDateTime Momento() { return EncodeDateTime(2024, 5, 2, 9, 30, 0, 0); }

const std::vector<CasoEvento>& Casos() {
    // A function-local static, built on the first call and shared by every later call.
    static const std::vector<CasoEvento> casos = {
        {teCancelamento, [](TDetEvento& d) { d.nProt = kProt; d.xJust = "Cancelamento por erro de digitacao"; }},
        {teCCe, [](TDetEvento& d) { d.xCorrecao = "Corrigido o endereco do destinatario"; d.SetxCondUso(""); }},
        {teManifDestConfirmacao, [](TDetEvento&) {}},
        {teManifDestCiencia, [](TDetEvento&) {}},
        {teManifDestDesconhecimento, [](TDetEvento& d) { d.xJust = "Nao reconheco esta operacao"; }},
        {teManifDestOperNaoRealizada, [](TDetEvento& d) { d.xJust = "Mercadoria nao foi entregue"; }},
        {teEPECNFe,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             d.dhEmi = Momento();
             d.tpNF = tnSaida;
             d.IE = "1234567890";
             d.dest.UF = "SP";
             d.dest.CNPJCPF = "12345678909";
             d.vNF = Currency::FromString("150.75");
             d.vICMS = Currency::FromString("27.14");
             d.vST = Currency::FromString("3.10");
         },
         0, 55},
        {tePedProrrog1,
         [](TDetEvento& d) {
             d.nProt = kProt;
             auto& i = d.itemPedido.New();
             i.numItem = 1;
             i.qtdeItem = Currency(3);
         }},
        {teCanPedProrrog1,
         [](TDetEvento& d) {
             // Built like an event id: "ID111500" (8) plus the 44-character key plus the two-digit
             // sequence, 54 characters as CancellationFrame checks for ids.
             d.idPedidoCancelado = "ID111500" + Chave() + "01";
             d.nProt = kProt;
         }},
        {teCancSubst,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             d.nProt = kProt;
             d.xJust = "Substituida por outra nota fiscal";
             // Differs from Chave() in number and code, so the substitute key is not the cancelled
             // note's own key.
             d.chNFeRef = GerarChaveAcesso(43, EncodeDate(2024, 5, 2), kCNPJ, 1, 124, 1, 12345679, 65);
         }},
        {teComprEntregaNFe,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             d.dhEntrega = Momento();
             d.nDoc = "12345678909";
             d.xNome = "Recebedor da Silva";
             d.latGPS = -30.034647;
             d.longGPS = -51.217658;
             d.hashComprovante = kHash28;
             d.dhHashComprovante = Momento();
         }},
        {teCancComprEntregaNFe,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             d.nProtEvento = kProt;
         }},
        {teAtorInteressadoNFe,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             d.autXML.New().CNPJCPF = "12345678909";
             d.tpAutorizacao = taPermite;
         }},
        {teInsucessoEntregaNFe,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             d.UF = "RS";
             d.dhTentativaEntrega = Momento();
             d.nTentativa = 2;
             d.tpMotivo = tmOutro;
             d.xJustMotivo = "Estabelecimento fechado no horario";
             d.hashTentativaEntrega = kHash28;
             d.dhHashTentativaEntrega = Momento();
         },
         1},
        {teCancInsucessoEntregaNFe,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             d.nProtEvento = kProt;
         }},
        {teConcFinanceira,
         [](TDetEvento& d) {
             d.verAplic = "PDV-1.0";
             auto& p = d.detPag.New();
             p.tPag = fpCartaoCredito;
             p.vPag = Currency::FromString("99.90");
             p.dPag = EncodeDate(2024, 5, 2);
             p.CNPJPag = kCNPJ;
             p.UFPag = "RS";
             p.tBand = bcMasterCard;
             p.cAut = "123456";
         }},
        {teCancConcFinanceira,
         [](TDetEvento& d) {
             d.verAplic = "PDV-1.0";
             d.nProtEvento = kProt;
         }},
        {teCancGenerico,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             d.tpEventoAut = "112110";
             d.nProtEvento = kProt;
         }},
        {tePagIntegLibCredPresAdq, [](TDetEvento& d) { d.cOrgaoAutor = 43; d.verAplic = "PDV-1.0"; }, 1},
        {teImporALCZFM,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             auto& i = d.gConsumoZFM.New();
             i.nItem = 1;
             i.vIBS = 1.5;
             i.vCBS = 2.25;
             i.gControleEstoque.qtde = 3;
             i.gControleEstoque.unidade = "UN";
         }},
        {tePerecPerdaRouboFurtoTranspContratFornec,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             auto& i = d.gPerecimentoForn.New();
             i.nItem = 1;
             i.vIBS = 1;
             i.vCBS = 2;
             // Positional braced initialization of gControleEstoque; the shorter lists below leave
             // the remaining members at their defaults.
             i.gControleEstoque = {1.5, "KG", 0.5, 0.75};
         },
         1},
        {teFornecNaoRealizPagAntec,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             auto& i = d.gItemNaoFornecido.New();
             i.nItem = 1;
             i.gControleEstoque = {2, "CX"};
         }},
        {teSolicApropCredPres,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             auto& i = d.gCredPres.New();
             i.nItem = 1;
             i.vBC = 100;
             i.gIBS = {cp01, 1.5, 1.5};
             i.gCBS = {cp02, 2.5, 2.5};
         }},
        {teDestItemConsPessoal,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             auto& i = d.gConsumo.New();
             i.nItem = 1;
             i.gControleEstoque = {1, "UN"};
             i.DFeReferenciado.chaveAcesso = Chave();
             i.DFeReferenciado.nItem = 1;
         }},
        {tePerecPerdaRouboFurtoTranspContratAqu,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.tpAutor = taEmpresaDestinataria;
             d.verAplic = "PDV-1.0";
             auto& i = d.gPerecimento.New();
             i.nItem = 1;
             i.gControleEstoque = {1, "UN"};
         },
         1},
        {teAceiteDebitoApuracaoNotaCredito,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.tpAutor = taEmpresaDestinataria;
             d.verAplic = "PDV-1.0";
             d.indAceitacao = iaAceite;
         }},
        {teImobilizacaoItem,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.tpAutor = taEmpresaDestinataria;
             d.verAplic = "PDV-1.0";
             auto& i = d.gImobilizacao.New();
             i.nItem = 1;
             i.gControleEstoque = {1, "UN"};
         }},
        {teSolicApropCredCombustivel,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.tpAutor = taEmpresaDestinataria;
             d.verAplic = "PDV-1.0";
             auto& i = d.gConsumoComb.New();
             i.nItem = 1;
             i.gControleEstoque = {40, "L"};
         }},
        {teSolicApropCredBensServicos,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.tpAutor = taEmpresaDestinataria;
             d.verAplic = "PDV-1.0";
             auto& i = d.gCredito.New();
             i.nItem = 1;
             i.vCredIBS = 1;
             i.vCredCBS = 2;
         },
         1},
        {teManifPedTransfCredIBSSucessao,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.tpAutor = taEmpresaSucessora;
             d.verAplic = "PDV-1.0";
             d.indAceitacao = iaAceite;
         },
         1},
        {teManifPedTransfCredCBSSucessao,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.tpAutor = taEmpresaSucessora;
             d.verAplic = "PDV-1.0";
         },
         1},
        {teAtualizacaoDataPrevisaoEntrega,
         [](TDetEvento& d) {
             d.cOrgaoAutor = 43;
             d.verAplic = "PDV-1.0";
             d.dPrevEntrega = EncodeDate(2024, 6, 1);
         },
         1},
    };
    return casos;
}

class EnvEvento : public ::testing::Test {
protected:
    // One Pasta for the whole suite, so the certificate is generated once, not once per test.
    static void SetUpTestSuite() { pasta_ = new Pasta(); }
    static void TearDownTestSuite() { delete pasta_; }
    void SetUp() override {
        // The time-zone configuration is global. It is saved here and restored in TearDown so that
        // the per-UF detection mode does not leak into other suites.
        fuso_.Assign(ObterTimeZoneConf());
        ObterTimeZoneConf().ModoDeteccao(TTimeZoneModoDeteccao::tzPorUF);
    }
    void TearDown() override { ObterTimeZoneConf().Assign(fuso_); }

    static inline Pasta* pasta_ = nullptr;
    TTimeZoneConf fuso_;
};

}  // namespace

TEST_F(EnvEvento, EveryTypeValidatesAgainstItsSchemasOnceSigned) {
    for (const CasoEvento& caso : Casos()) {
        Requisicao r(caso.tipo);
        r.ev.chNFe = Chave(1, kCNPJ, caso.modelo);
        // The type's code serves both as the failure trace and to pick the schema file "e" + code
        // + "_v1.00.xsd".
        const std::string codigo = r.ev.TipoEvento();
        SCOPED_TRACE(codigo);
        caso.preencher(r.ev.detEvento);
        // The placeholder makes the writer emit a Signature element, whose URI is corrected below
        // before signing.
        r.w.Evento[0].signature.URI = "#x";  // a template the signer fills
        ASSERT_TRUE(r.w.GerarXml());
        // On a count mismatch only the first alert is printed.
        EXPECT_EQ(static_cast<int>(r.w.ListaDeAlertas.size()), caso.alertasEsperados)
            << (r.w.ListaDeAlertas.empty() ? "" : r.w.ListaDeAlertas[0]);
        std::string xml = r.w.XmlEnvio;
        // The signature refers to the event's Id.
        xml.replace(xml.find("URI=\"#x\""), 8, "URI=\"#" + r.ev.id + "\"");
        const std::string assinado = pasta_->Assinar(xml);
        EXPECT_EQ(pasta_->ErrosSchema(assinado, "envEvento_v1.00.xsd"), "");
        // The envelope schema alone does not check the type's fields, so detEvento is validated
        // again on its own.
        EXPECT_EQ(pasta_->ErrosSchema(DetEvento(assinado), "e" + codigo + "_v1.00.xsd"), "");
        EXPECT_EQ(pasta_->FalhaAssinatura(assinado), "");
    }
}

TEST_F(EnvEvento, CancellationFrame) {
    Requisicao r(teCancelamento);
    r.w.idLote = 42;
    r.ev.detEvento.nProt = kProt;
    r.ev.detEvento.xJust = "Cancelamento por erro de digitacao";
    ASSERT_TRUE(r.w.GerarXml());
    EXPECT_TRUE(r.w.ListaDeAlertas.empty());
    const std::string& xml = r.w.XmlEnvio;
    // The request has no XML declaration and no line breaks, so it goes out as a single line.
    EXPECT_EQ(xml.find("<?xml"), std::string::npos);
    EXPECT_EQ(xml.find('\n'), std::string::npos);
    // Id is "ID", the six-digit type code, the 44-character key and the two-digit sequence: 2 + 6
    // + 44 + 2 = 54.
    EXPECT_EQ(r.ev.id, "ID110111" + r.ev.chNFe + "01");
    EXPECT_EQ(r.ev.id.size(), 54u);
    EXPECT_NE(xml.find("<idLote>42</idLote>"), std::string::npos);
    EXPECT_NE(xml.find("<cOrgao>43</cOrgao>"), std::string::npos);  // from the key
    EXPECT_NE(xml.find("<dhEvento>2024-05-02T10:00:00-03:00</dhEvento>"), std::string::npos);
    EXPECT_NE(xml.find("<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>" + kProt +
                       "</nProt><xJust>Cancelamento por erro de digitacao</xJust></detEvento>"),
              std::string::npos);
    EXPECT_EQ(xml.find("<Signature"), std::string::npos);  // unsigned until the service signs it
    // Cancellation names come from idLote, not from the key.
    EXPECT_EQ(r.w.ObterNomeArquivo(teCancelamento), "42-can-eve.xml");
}

TEST_F(EnvEvento, AlertsNeverStopTheRequest) {
    {
        Requisicao r(teCancelamento);
        r.ev.nSeqEvento = 12;
        r.ev.detEvento.nProt = kProt;
        r.ev.detEvento.xJust = "Curta demais..";  // 14 characters
        r.w.GerarXml();
        // A sequence of 12 fills both digits of the id's suffix, with no zero padding.
        EXPECT_TRUE(r.ev.id.ends_with("12"));
        ASSERT_EQ(r.w.ListaDeAlertas.size(), 1u);
        EXPECT_NE(r.w.ListaDeAlertas[0].find("Tamanho menor que o mínimo permitido"), std::string::npos);
        EXPECT_NE(r.w.XmlEnvio.find("<xJust>Curta demais..</xJust>"), std::string::npos);
    }
    {
        Requisicao r(teCancelamento);
        // A 40-character key makes both the key and the id it is built into invalid. Generation
        // still completes, with the two alerts.
        r.ev.chNFe = r.ev.chNFe.substr(0, 40);
        r.ev.detEvento.nProt = kProt;
        r.ev.detEvento.xJust = "Cancelamento por erro de digitacao";
        r.w.GerarXml();
        std::string alertas;
        for (const auto& a : r.w.ListaDeAlertas) alertas += a + "\n";
        EXPECT_NE(alertas.find("ID de Evento inválido"), std::string::npos);
        EXPECT_NE(alertas.find("Chave de NF-e inválida"), std::string::npos);
    }
    {
        TEventoNFe w;
        w.Versao = "1.00";
        // 21 events, one over the limit of 20: a single alert is raised and every event is still
        // written.
        for (int i = 0; i < 21; ++i) {
            TInfEvento& ev = w.Evento.New().InfEvento;
            ev.CNPJ = kCNPJ;
            ev.chNFe = Chave();
            ev.tpEvento = teCancelamento;
            ev.nSeqEvento = 1;
            ev.detEvento.nProt = kProt;
            ev.detEvento.xJust = "Cancelamento por erro de digitacao";
        }
        w.GerarXml();
        ASSERT_EQ(w.ListaDeAlertas.size(), 1u);
        EXPECT_NE(w.ListaDeAlertas[0].find("Número de ocorrências maior que o máximo permitido - Máximo 20"),
                  std::string::npos);
        TFiscXmlDocument doc;
        doc.LoadFromXml(w.XmlEnvio);
        EXPECT_EQ(doc.Root()->Childrens().FindAll("evento").size(), 21u);
    }
}

TEST_F(EnvEvento, AuthorDocument) {
    struct Caso {
        std::string cnpj;
        int serie;
        TFiscTipoEvento tipo;
        std::string esperado;
    };
    const std::string cpf = "12345678909";
    // Each case pairs the author CNPJ field and the key's series with the element expected; "000"
    // + cpf fills the 14-digit CNPJ slot of the key.
    const Caso casos[] = {
        {"", 1, teCancelamento, "<CNPJ>" + kCNPJ + "</CNPJ>"},               // the issuer, from the key
        {"000" + cpf, 920, teCancelamento, "<CPF>" + cpf + "</CPF>"},         // a CPF issuer's key
        {"000" + cpf, 920, teManifDestCiencia, "<CNPJ>000" + cpf + "</CNPJ>"},  // not for the recipient
        {cpf, 1, teCancelamento, "<CPF>" + cpf + "</CPF>"},
    };
    for (const Caso& c : casos) {
        Requisicao r(c.tipo);
        r.ev.CNPJ = c.cnpj;
        r.ev.chNFe = Chave(c.serie);
        // The cancellation fields are filled for every case, including the recipient's one, where
        // they are simply not the type's fields.
        r.ev.detEvento.nProt = kProt;
        r.ev.detEvento.xJust = "Cancelamento por erro de digitacao";
        r.w.GerarXml();
        EXPECT_NE(r.w.XmlEnvio.find(c.esperado), std::string::npos) << c.cnpj << " " << c.serie;
    }
}

TEST_F(EnvEvento, AccentsKeptFromTheInterestedPartyOn) {
    TEventoNFe w;
    w.Versao = "1.00";
    // Clearing first means each GerarXml writes only the event just added.
    auto adicionar = [&](TFiscTipoEvento tipo) -> TInfEvento& {
        w.Evento.Clear();
        TInfEvento& ev = w.Evento.New().InfEvento;
        ev.chNFe = Chave();
        ev.tpEvento = tipo;
        ev.nSeqEvento = 1;
        return ev;
    };
    // The cancellation's justification keeps its accents, as the correction letter's text does.
    adicionar(teCancelamento).detEvento.xJust = "Emissão com preço errado";
    w.GerarXml();
    EXPECT_NE(w.XmlEnvio.find("Emissão com preço errado"), std::string::npos);
    // An interested-party event in between must not leave accent removal switched on: the option
    // stays false, and the next cancellation keeps its accents.
    adicionar(teAtorInteressadoNFe);
    w.GerarXml();
    EXPECT_FALSE(w.Opcoes().RetirarAcentos);
    adicionar(teCancelamento).detEvento.xJust = "Emissão com preço errado";
    w.GerarXml();
    EXPECT_NE(w.XmlEnvio.find("Emissão com preço errado"), std::string::npos);
}

TEST_F(EnvEvento, FileNames) {
    TEventoNFe w;
    w.idLote = 7;
    // The key is stored with an "NFe" prefix, but key-based names use it without the prefix, as
    // the comparisons with chave show.
    w.Evento.New().InfEvento.chNFe = "NFe" + Chave();
    const std::string chave = Chave();
    // Names for these three types come from idLote; the next three come from the key.
    EXPECT_EQ(w.ObterNomeArquivo(teCCe), "7-cce.xml");
    EXPECT_EQ(w.ObterNomeArquivo(teCancSubst), "7-can-eve.xml");
    EXPECT_EQ(w.ObterNomeArquivo(teManifDestCiencia), "7-man-des.xml");
    EXPECT_EQ(w.ObterNomeArquivo(teEPECNFe), chave + "-ped-epec.xml");
    EXPECT_EQ(w.ObterNomeArquivo(teCanPedProrrog2), chave + "-can-prorr.xml");
    EXPECT_EQ(w.ObterNomeArquivo(teAtorInteressadoNFe), chave + "-ator-inter.xml");
    // A type with no file name throws EventoException instead of returning a name.
    try {
        w.ObterNomeArquivo(teConcFinanceira);
        FAIL();
    } catch (const EventoException& e) {
        EXPECT_STREQ(e.what(), "Obter nome do arquivo de Evento não Implementado!");
    }
}

}  // namespace EventoNFe
