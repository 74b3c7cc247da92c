// The document list: the writer's fixtures generated, signed with the test
// certificate through the SSL facade, given their QR-code group, validated
// against the official schema, checked from outside (libxml2 against the XSD,
// xmlsec1 on the signature), saved and loaded back; loading several documents
// from one text; the file names; printing and e-mail through the links.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <unistd.h>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscTimeZoneConf.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/services/FiscMail.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/DateTime.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PkiTeste.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/ServidorSmtpTeste.h"
#include "tests/support/fiscal/NFeFixtures.h"
#include "tests/support/fiscal/LayoutTeste.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "tests/support/fiscal/MensagemFiscal.h"
#include "tests/support/fiscal/PastaSchemas.h"

namespace fs = std::filesystem;

namespace {

const std::string kXsd = kPastaSchemas + "/nfe_v4.00.xsd";

// The receipt layout as the printing layer implements it: its PDF is a small
// file in the given folder, named after the note's key.
class TLayoutPDF : public TLayoutTeste {
public:
    explicit TLayoutPDF(fs::path pasta) : pasta_(std::move(pasta)) {}
    void ImprimirDANFE(const TNFe*) override { ++impressos; }
    void ImprimirDANFEPDF(const TNFe* nfe) override {
        fs::create_directories(pasta_);
        pdf_ = (pasta_ / (nfe ? nfe->infNFe.ID.substr(3) + "-nfe.pdf" : "lista.pdf")).string();
        std::ofstream(pdf_) << "%PDF-1.4 teste";
    }
    void ImprimirDANFEPDF(std::ostream& s, const TNFe*) override { s << "%PDF-1.4 teste"; }
    void SetIndexImpressaoIndividual(int i) override { indice = i; }

    int impressos = 0;
    int indice = -1;

private:
    fs::path pasta_;
};

class Lista : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = fs::temp_directory_path() / ("pdv-lista-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
        Configurar(nfe_);
    }
    void TearDown() override { fs::remove_all(pasta_); }

    void Configurar(TFiscNFe& nfe) {
        TConfiguracoesNFe& c = nfe.Configuracoes();
        c.Geral().SetSSLLib(libWinCrypt);
        c.Geral().ModeloDF = moNFCe;
        c.Geral().SetCSC("0123456789ABCDEF0123456789ABCDEF0123");
        c.Geral().SetIdCSC("1");
        c.Certificados().SetArquivoPFX(TPkiTeste::Padrao().ClientePfx);
        c.Certificados().SetSenha(TPkiTeste::Senha);
        c.WebServices().SetUF("SP");
        c.Arquivos().SetPathSalvar((pasta_ / "docs").string());
        c.Arquivos().SetPathSchemas(kPastaSchemas);
        c.Arquivos().PathNFe = (pasta_ / "nfe").string();
        c.Arquivos().SetIniServicos((pasta_ / "sem-substituto.ini").string());
    }

    // xmlsec1 checks the signature with the authority that issued the test certificate.
    bool AssinaturaConfere(const std::string& xml) {
        const fs::path arquivo = pasta_ / "verificar.xml";
        std::ofstream(arquivo, std::ios::binary) << ExtrairElementoXml(xml, "NFe", "http://www.portalfiscal.inf.br/nfe");
        try {
            SaidaComando("xmlsec1 --verify --trusted-pem " + Aspas(TPkiTeste::Padrao().CaCert) +
                         " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe " + Aspas(arquivo.string()) +
                         " 2>&1");
            return true;
        } catch (const std::runtime_error&) {
            return false;
        }
    }

    fs::path pasta_;
    TFiscNFe nfe_;
};

struct TFixture {
    const char* nome;
    std::function<void(TNFe&)> preencher;
};

const TFixture kFixtures[] = {
    {"NFCeDinheiro", nfefixtures::NFCeDinheiro},
    {"NFCeCartaoEDinheiroComTroco", nfefixtures::NFCeCartaoEDinheiroComTroco},
    {"NFCeCSOSN102", nfefixtures::NFCeCSOSN102},
    {"NFCeCST00e60", nfefixtures::NFCeCST00e60},
    {"NFCeIBSCBS", nfefixtures::NFCeIBSCBS},
    {"NFeItens", [](TNFe& n) { nfefixtures::NFeItens(n, 3); }},
};

}  // namespace

TEST_F(Lista, RoundTripOfTheWritersFixtures) {
    TNotasFiscais& lista = nfe_.NotasFiscais();
    for (const TFixture& f : kFixtures) f.preencher(lista.Add().NFe);
    lista.Assinar();
    lista.Validar();
    std::string erros;
    EXPECT_TRUE(lista.VerificarAssinatura(erros)) << erros;

    for (int i = 0; i < lista.Count(); ++i) {
        NotaFiscal& nota = lista[i];
        const std::string& xml = nota.XMLAssinado();
        SCOPED_TRACE(kFixtures[i].nome);
        EXPECT_EQ(xml.rfind(CDeclaracaoXMLUTF8, 0), 0u);
        EXPECT_EQ(ErrosEsquemaXsd(xml, kXsd), std::vector<std::string>{});
        EXPECT_TRUE(AssinaturaConfere(xml));
        std::string adulterado = xml;
        adulterado.replace(adulterado.find("<vNF>") + 5, 1, "9");
        EXPECT_FALSE(AssinaturaConfere(adulterado));
        EXPECT_FALSE(nota.NFe.signature.DigestValue.empty());
        EXPECT_NE(xml.find(nota.NFe.signature.SignatureValue), std::string::npos);
        EXPECT_EQ(nota.NFe.signature.URI, "#" + nota.NFe.infNFe.ID);
        if (nota.NFe.Ide.modelo == 65) {
            EXPECT_NE(xml.find("<qrCode>"), std::string::npos);
            EXPECT_NE(nota.NFe.infNFeSupl.qrCode.find(nota.NumID() + "|2|2|"), std::string::npos);
            EXPECT_FALSE(nota.NFe.infNFeSupl.urlChave.empty());
        }
        // Signing saved the signed text in the note folder.
        EXPECT_EQ(LerArquivo(nota.CalcularNomeArquivoCompleto()), xml);

        // Saved and loaded into another component, read and written again: the same bytes.
        ASSERT_TRUE(nota.GravarXML("", (pasta_ / "ida").string()));
        TFiscNFe outro;
        Configurar(outro);
        ASSERT_TRUE(outro.NotasFiscais().LoadFromFile(nota.NomeArq));
        NotaFiscal& lida = outro.NotasFiscais()[0];
        EXPECT_EQ(lida.NomeArq, nota.NomeArq);
        EXPECT_EQ(lida.NumID(), nota.NumID());
        // Loading keeps the document up to its closing tag (the writer ends its text with a line break).
        EXPECT_EQ(lida.XMLOriginal(), xml.substr(0, xml.rfind("</NFe>") + 6));
        std::string errosLida;
        EXPECT_TRUE(outro.NotasFiscais().VerificarAssinatura(errosLida)) << errosLida;
        EXPECT_EQ(lida.GerarXML(), nota.GerarXML());
    }
}

TEST_F(Lista, LoadingSeveralDocumentsFromOneText) {
    NotaFiscal& a = nfe_.NotasFiscais().Add();
    nfefixtures::NFCeDinheiro(a.NFe);
    a.Assinar();
    const std::string nfe = RemoverDeclaracaoXML(a.XMLAssinado());
    a.NFe.procNFe.nProt = "135240000000001";
    a.NFe.procNFe.cStat = 100;
    a.NFe.procNFe.chNFe = a.NumID();
    a.NFe.procNFe.dhRecbto = EncodeDate(2026, 5, 10) + 0.53;
    a.NFe.procNFe.xMotivo = "Autorizado o uso da NF-e";
    a.NFe.procNFe.verAplic = "SP_NFCE_PL009_V400";
    a.NFe.procNFe.digVal = a.NFe.signature.DigestValue;
    const std::string proc = RemoverDeclaracaoXML(a.GerarXML());
    ASSERT_NE(proc.find("<nfeProc"), std::string::npos);

    struct {
        const char* caso;
        std::string texto;
        int notas;
        bool resultado;
    } casos[] = {
        {"dois autorizados", std::string(CDeclaracaoXMLUTF8) + "<lote>" + proc + proc + "</lote>", 2, true},
        {"um NFe", nfe, 1, true},
        {"com marca de ordem de bytes", "\xEF\xBB\xBF" + std::string(CDeclaracaoXMLUTF8) + nfe, 1, true},
        {"sem NFe", "<nada/>", 0, false},
    };
    for (const auto& c : casos) {
        TFiscNFe outro;
        Configurar(outro);
        EXPECT_EQ(outro.NotasFiscais().LoadFromString(c.texto), c.resultado) << c.caso;
        ASSERT_EQ(outro.NotasFiscais().Count(), c.notas) << c.caso;
        for (int i = 0; i < c.notas; ++i) EXPECT_EQ(outro.NotasFiscais()[i].NumID(), a.NumID()) << c.caso;
    }
    TFiscNFe autorizado;
    Configurar(autorizado);
    autorizado.NotasFiscais().LoadFromString(proc);
    EXPECT_EQ(autorizado.NotasFiscais()[0].NFe.procNFe.nProt, "135240000000001");
    EXPECT_TRUE(autorizado.NotasFiscais()[0].Processada());

    // A file with the byte-order mark and no declaration reads like one without both.
    const fs::path comBOM = pasta_ / "bom.xml", semBOM = pasta_ / "sem.xml";
    std::ofstream(comBOM, std::ios::binary) << "\xEF\xBB\xBF" << nfe;
    std::ofstream(semBOM, std::ios::binary) << nfe;
    TFiscNFe x, y;
    Configurar(x);
    Configurar(y);
    ASSERT_TRUE(x.NotasFiscais().LoadFromFile(comBOM.string()));
    ASSERT_TRUE(y.NotasFiscais().LoadFromFile(semBOM.string()));
    EXPECT_EQ(x.NotasFiscais()[0].XMLOriginal(), y.NotasFiscais()[0].XMLOriginal());
    EXPECT_THROW(x.NotasFiscais().LoadFromFile((pasta_ / "nao-existe.xml").string()), Exception);
}

TEST_F(Lista, ValidationMessages) {
    NotaFiscal& nota = nfe_.NotasFiscais().Add();
    nfefixtures::NFCeDinheiro(nota.NFe);
    nota.NFe.Emit.xNome = "";
    nota.GerarXML();
    nfe_.Configuracoes().Geral().ExibirErroSchema = false;
    const std::string curta = "Falha na validação dos dados da nota: " + std::to_string(nota.NFe.Ide.nNF) + "\r\n" +
                              nota.Alertas;
    EXPECT_FALSE(nota.Alertas.empty());
    EXPECT_EQ(Mensagem([&] { nota.Validar(); }), curta);
    nfe_.Configuracoes().Geral().ExibirErroSchema = true;
    const std::string completa = Mensagem([&] { nota.Validar(); });
    EXPECT_EQ(completa.rfind(curta + "\r\n", 0), 0u);
    EXPECT_NE(completa.find("xNome"), std::string::npos) << completa;

    // A schema folder without the note's schema names the file it lacks.
    const fs::path outra = pasta_ / "schemas";
    fs::create_directories(outra);
    fs::copy_file(kPastaSchemas + "/consStatServ_v4.00.xsd", outra / "consStatServ_v4.00.xsd");
    nfe_.Configuracoes().Arquivos().SetPathSchemas(outra.string());
    EXPECT_EQ(Mensagem([&] { nota.Validar(); }),
              "Arquivo \r\n" + outra.string() + "/Nfe_v4.00.xsd\r\nNão encontrado");
}

// A note signed here is checked on the signer's tree: a schema fault gives
// the message the same signed text gives when it is read into another note.
TEST_F(Lista, SchemaFaultOfASignedNoteReadsAsOfItsText) {
    nfe_.Configuracoes().Geral().ExibirErroSchema = true;
    NotaFiscal& assinada = nfe_.NotasFiscais().Add();
    nfefixtures::NFCeDinheiro(assinada.NFe);
    assinada.NFe.Emit.xNome = "";
    assinada.Assinar();
    NotaFiscal& lida = nfe_.NotasFiscais().Add();
    lida.LerXML(assinada.XMLAssinado());

    const std::string inicio =
        "Falha na validação dos dados da nota: " + std::to_string(assinada.NFe.Ide.nNF) + "\r\n";
    const std::string daLida = Mensagem([&] { lida.Validar(); });
    ASSERT_EQ(daLida.rfind(inicio + "\r\n", 0), 0u) << daLida;
    const std::string erroEsquema = daLida.substr(inicio.size() + 2);
    EXPECT_NE(erroEsquema.find("xNome"), std::string::npos) << erroEsquema;
    EXPECT_FALSE(assinada.Alertas.empty());
    EXPECT_EQ(Mensagem([&] { assinada.Validar(); }), inicio + assinada.Alertas + "\r\n" + erroEsquema);

    // A text set from elsewhere is checked, not the tree of the earlier one.
    NotaFiscal& valida = nfe_.NotasFiscais().Add();
    nfefixtures::NFCeDinheiro(valida.NFe);
    valida.Assinar();
    assinada.SetXMLOriginal(valida.XMLAssinado());
    EXPECT_EQ(Mensagem([&] { assinada.Validar(); }), "nenhum erro");
}

TEST_F(Lista, FileNames) {
    NotaFiscal& nota = nfe_.NotasFiscais().Add();
    EXPECT_EQ(Mensagem([&] { nota.CalcularNomeArquivoCompleto(); }), "ID Inválido. Impossível Salvar XML");
    nfefixtures::NFCeDinheiro(nota.NFe);
    nota.GerarXML();
    const std::string chave = nota.NumID();
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto(), (pasta_ / "nfe").string() + "/" + chave + "-nfe.xml");
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto("a.xml", "/outra"), "/outra/a.xml");
    EXPECT_EQ(nota.CalcularNomeArquivoCompleto("/sua/a.xml", "/outra"), "/sua/a.xml");

    // NomeArq follows a new key into the same folder.
    ASSERT_TRUE(nota.GravarXML("", (pasta_ / "x").string()));
    nota.NFe.Ide.nNF += 1;
    nota.GerarXML();
    EXPECT_EQ(nota.NomeArq, (pasta_ / "x").string() + "/" + nota.NumID() + "-nfe.xml");
}

// There is no text layout: the list's file holds only its header line with
// the number of notes, a note's file is empty and sits beside its XML name.
TEST_F(Lista, TextFiles) {
    TNotasFiscais& lista = nfe_.NotasFiscais();
    ASSERT_TRUE(lista.GravarTXT());
    EXPECT_EQ(LerArquivo(pasta_ / "docs" / "NFe.TXT"), "NOTA FISCAL|0\r\n");

    NotaFiscal& nota = lista.Add();
    EXPECT_EQ(Mensagem([&] { nota.GravarTXT(); }), "ID Inválido. Impossível Salvar XML");
    nfefixtures::NFCeDinheiro(nota.NFe);
    nota.GerarXML();
    lista.Add();
    ASSERT_TRUE(lista.GravarTXT((pasta_ / "lote" / "notas.txt").string()));
    EXPECT_EQ(LerArquivo(pasta_ / "lote" / "notas.txt"), "NOTA FISCAL|2\r\n");

    ASSERT_TRUE(nota.GravarTXT("", (pasta_ / "txt").string()));
    EXPECT_EQ(nota.NomeArq, (pasta_ / "txt").string() + "/" + nota.NumID() + "-nfe.xml");
    EXPECT_EQ(LerArquivo(pasta_ / "txt" / (nota.NumID() + "-nfe.txt")), "\r\n");
    EXPECT_FALSE(fs::exists(nota.NomeArq));  // the XML itself is not written
}

// Signing right after generating signs the text already generated (with the
// QR-code group added) instead of writing the document again: the result must
// be the document a note signed straight from the same model gets, byte for
// byte, also when the model or the settings changed in between. The values
// read back from the signature come from the signature, whatever the items say.
TEST_F(Lista, SigningAfterGeneratingGivesTheDocumentOfSigningAlone) {
    struct TMudanca {
        const char* nome;
        std::function<void(TNFe&)> antes;                 // both notes, before anything
        std::function<void(TFiscNFe&, TNFe&)> depois;     // after the first note was generated
        std::string esperado;                             // in the signed text
    };
    const TMudanca mudancas[] = {
        {"nada", [](TNFe&) {}, [](TFiscNFe&, TNFe&) {}, "<infNFe Id="},
        {"informação alterada", [](TNFe&) {},
         [](TFiscNFe&, TNFe& n) { n.InfAdic.infCpl = "MESA 12"; }, "<infCpl>MESA 12</infCpl>"},
        {"acentos mantidos", [](TNFe&) {},
         [](TFiscNFe& c, TNFe&) { c.Configuracoes().Geral().RetirarAcentos = false; }, "<xBairro>Consolação</xBairro>"},
        {"fuso fixo", [](TNFe&) {},
         [](TFiscNFe& c, TNFe&) {
             c.Configuracoes().WebServices().TimeZoneConf.ModoDeteccao(TTimeZoneModoDeteccao::tzManual);
             c.Configuracoes().WebServices().TimeZoneConf.TimeZoneStr("-05:00");
         },
         "-05:00</dhEmi>"},
        {"texto de assinatura nos dados", [](TNFe& n) { n.InfAdic.infCpl = "Reference URI=\"#NFe0\""; },
         [](TFiscNFe&, TNFe&) {}, "<infCpl>Reference URI=\"#NFe0\"</infCpl>"},
    };
    for (const TFixture& f : kFixtures) {
        for (const TMudanca& m : mudancas) {
            SCOPED_TRACE(std::string(f.nome) + " / " + m.nome);
            TFiscNFe nfe;
            Configurar(nfe);
            NotaFiscal& gerada = nfe.NotasFiscais().Add();
            NotaFiscal& direta = nfe.NotasFiscais().Add();
            for (NotaFiscal* n : {&gerada, &direta}) {
                f.preencher(n->NFe);
                m.antes(n->NFe);
            }
            gerada.GerarXML();
            for (NotaFiscal* n : {&gerada, &direta}) m.depois(nfe, n->NFe);
            gerada.Assinar();
            direta.Assinar();

            const std::string& xml = gerada.XMLAssinado();
            EXPECT_EQ(xml, direta.XMLAssinado());
            EXPECT_EQ(gerada.XMLOriginal(), xml);
            EXPECT_EQ(gerada.Alertas, direta.Alertas);
            EXPECT_TRUE(gerada.NFe == direta.NFe);
            EXPECT_NE(xml.find(m.esperado), std::string::npos) << xml;
            EXPECT_EQ(gerada.NFe.signature.URI, "#" + gerada.NFe.infNFe.ID);
            EXPECT_EQ(ErrosEsquemaXsd(xml, kXsd), std::vector<std::string>{});
            EXPECT_TRUE(AssinaturaConfere(xml));
            EXPECT_NO_THROW(gerada.Validar());
        }
    }
}

// The list generates without writing the text and signs the generated tree:
// the text read at any point is the generation's as it stands, and a signing
// that fails half-way (a digest the library lacks) leaves the
// generation as it was, so signing again gives what a note signed at once
// gets.
TEST_F(Lista, GeneratedTreeIsSignedAndItsTextIsNeverStale) {
    TFiscNFe referencia;
    Configurar(referencia);
    const auto gerado = [&](const TNFe& modelo) {
        NotaFiscal& n = referencia.NotasFiscais().Add();
        n.NFe.Assign(modelo);
        return n.GerarXML();
    };
    TNotasFiscais& lista = nfe_.NotasFiscais();
    NotaFiscal& nota = lista.Add();
    nfefixtures::NFCeItens(nota.NFe, 3);
    lista.GerarNFe();
    EXPECT_EQ(nota.XMLOriginal(), gerado(nota.NFe));

    TDFeSSL& ssl = nfe_.SSL();
    ssl.SSLDgst = dgstMD2;
    EXPECT_THROW(lista.Assinar(), EFiscDFeException);
    EXPECT_TRUE(nota.NFe.signature.DigestValue.empty());
    EXPECT_NE(nota.NFe.infNFeSupl.qrCode, "");
    EXPECT_EQ(nota.XMLOriginal(), gerado(nota.NFe));

    ssl.SSLDgst = dgstSHA1;
    lista.Assinar();
    NotaFiscal& direta = referencia.NotasFiscais().Add();
    nfefixtures::NFCeItens(direta.NFe, 3);
    direta.Assinar();
    EXPECT_EQ(nota.XMLAssinado(), direta.XMLAssinado());
    EXPECT_EQ(nota.XMLOriginal(), nota.XMLAssinado());
    EXPECT_TRUE(AssinaturaConfere(nota.XMLAssinado()));
    EXPECT_NO_THROW(lista.Validar());
}

// Writing XML reads it into the model: a signed text is also the signed XML,
// so it is not signed again.
TEST_F(Lista, WritingTheXmlProperty) {
    NotaFiscal& a = nfe_.NotasFiscais().Add();
    nfefixtures::NFCeDinheiro(a.NFe);
    a.Assinar();
    const std::string assinado = a.XMLAssinado();
    NotaFiscal& b = nfe_.NotasFiscais().Add();
    b.SetXML(RemoverDeclaracaoXML(assinado));
    EXPECT_EQ(b.NumID(), a.NumID());
    EXPECT_EQ(b.NFe.Total.ICMSTot.vNF, a.NFe.Total.ICMSTot.vNF);
    EXPECT_EQ(b.XMLOriginal().rfind(CDeclaracaoXMLUTF8, 0), 0u);
    EXPECT_EQ(b.XMLAssinado(), b.XMLOriginal());
    NotaFiscal& c = nfe_.NotasFiscais().Add();
    c.SetXML(a.GerarXML());  // generated again from the model: with its signature
    EXPECT_EQ(c.XMLAssinado(), c.XMLOriginal());
}

// Each note is checked; a text shared by several failing notes is reported once.
TEST_F(Lista, BusinessRulesOfEveryNote) {
    TNotasFiscais& lista = nfe_.NotasFiscais();
    std::string erros;
    EXPECT_TRUE(lista.ValidarRegrasdeNegocios(erros));
    EXPECT_EQ(erros, "");

    const TDateTime agora = DataHoraAtualUF(nfe_.Configuracoes().WebServices().TimeZoneConf, "SP");
    for (const char* cpf : {"", "52998224726", "11111111111"}) {
        NotaFiscal& nota = lista.Add();
        nfefixtures::NFCeDinheiro(nota.NFe);
        nota.NFe.Ide.nNF = 200 + lista.Count();
        nota.NFe.Ide.dEmi = agora;
        nota.NFe.Dest.CNPJCPF = cpf;
    }
    lista.Assinar();
    EXPECT_FALSE(lista.ValidarRegrasdeNegocios(erros));
    EXPECT_EQ(lista[0].ErroRegrasdeNegocios, "");
    EXPECT_EQ(lista[1].ErroRegrasdeNegocios, "237 - Rejeição: CPF do destinatário inválido");
    EXPECT_EQ(erros, "237 - Rejeição: CPF do destinatário inválido\r\n");

    // Sent to production, emitted yesterday: every broken rule of the note, one per line.
    nfe_.Configuracoes().WebServices().Ambiente = taProducao;
    lista[0].NFe.Ide.dEmi = agora - 1;
    EXPECT_FALSE(lista[0].ValidarRegrasdeNegocios());
    EXPECT_EQ(lista[0].ErroRegrasdeNegocios,
              "252 - Rejeição: Ambiente informado diverge do Ambiente de recebimento\r\n"
              "704 - Rejeição: NFC-e com Data-Hora de emissão atrasada");
    erros = "Lote 1\r\n";
    EXPECT_FALSE(lista.ValidarRegrasdeNegocios(erros));
    EXPECT_EQ(erros,
              "Lote 1\r\n" + lista[0].ErroRegrasdeNegocios + "\r\n" + lista[1].ErroRegrasdeNegocios + "\r\n");
}

TEST_F(Lista, PrintingGoesThroughTheLinkedLayout) {
    NotaFiscal& nota = nfe_.NotasFiscais().Add();
    EXPECT_EQ(Mensagem([&] { nfe_.NotasFiscais().ImprimirPDF(); }), "Componente DANFE não associado.");
    EXPECT_EQ(Mensagem([&] { nota.Imprimir(); }), "Componente DANFCe não associado.");
    TLayoutPDF layout(pasta_ / "pdf");
    nfe_.SetDANFE(&layout);
    nfe_.NotasFiscais().Add();
    nfefixtures::NFCeDinheiro(nfe_.NotasFiscais()[1].NFe);
    nfe_.NotasFiscais()[1].GerarXML();
    nfe_.NotasFiscais()[1].ImprimirPDF();
    EXPECT_EQ(layout.indice, 1);
    EXPECT_TRUE(fs::exists(layout.ArquivoPDF()));
    nota.Imprimir();
    EXPECT_EQ(layout.impressos, 1);
    nfe_.SetDANFE(nullptr);
}

TEST_F(Lista, EmailSendsTheXmlAndDeletesOnlyItsOwnPdf) {
    TServidorSmtpTeste servidor;
    TFiscMail mail;
    mail.Host = "127.0.0.1";
    mail.Port = servidor.Porta();
    mail.From = "loja@exemplo.com.br";
    mail.FromName = "Padaria São João";
    TLayoutPDF layout(pasta_ / "pdf");

    NotaFiscal& nota = nfe_.NotasFiscais().Add();
    nfefixtures::NFCeDinheiro(nota.NFe);
    nota.GerarXML();
    EXPECT_EQ(Mensagem([&] { nota.EnviarEmail("cliente@exemplo.com.br", "NFC-e"); }),
              "Componente FiscMail não associado");
    nfe_.SetMAIL(&mail);
    nfe_.SetDANFE(&layout);
    std::vector<TStatusFiscNFe> status;
    nfe_.OnStatusChange = [&](TFiscDFe&) { status.push_back(nfe_.Status()); };

    const std::vector<std::string> corpo = {"<p>Sua nota</p>", "Obrigado"};
    const std::vector<std::string> copia = {"contador@exemplo.com.br"};
    nota.EnviarEmail("cliente@exemplo.com.br", "Nota fiscal ção", &corpo, true, &copia, nullptr, nullptr, false);
    const std::string pdf = layout.ArquivoPDF();
    EXPECT_FALSE(fs::exists(pdf)) << "o PDF feito nesta chamada é apagado";
    EXPECT_EQ(status, (std::vector<TStatusFiscNFe>{stNFeEmail, stIdle}));

    auto mensagens = servidor.Mensagens();
    ASSERT_EQ(mensagens.size(), 1u);
    EXPECT_EQ(mensagens[0].de, "loja@exemplo.com.br");
    EXPECT_EQ(mensagens[0].para, (std::vector<std::string>{"cliente@exemplo.com.br", "contador@exemplo.com.br"}));
    const std::string& dados = mensagens[0].dados;
    EXPECT_NE(dados.find("filename=\"" + nota.NumID() + "-nfe.xml\""), std::string::npos);
    EXPECT_NE(dados.find("filename=\"" + nota.NumID() + "-nfe.pdf\""), std::string::npos);
    EXPECT_NE(dados.find("Subject: =?UTF-8?B?"), std::string::npos);

    // A PDF of an earlier call that this call did not make is left alone, and
    // a kept PDF stays.
    layout.ImprimirDANFEPDF(&nota.NFe);
    ASSERT_TRUE(fs::exists(layout.ArquivoPDF()));
    nota.EnviarEmail("cliente@exemplo.com.br", "Sem PDF", nullptr, false, nullptr, nullptr, nullptr, false);
    EXPECT_TRUE(fs::exists(layout.ArquivoPDF()));
    nota.EnviarEmail("cliente@exemplo.com.br", "Guardar", nullptr, true, nullptr, nullptr, nullptr, true);
    EXPECT_TRUE(fs::exists(layout.ArquivoPDF()));
    EXPECT_EQ(servidor.Mensagens().size(), 3u);
    nfe_.SetDANFE(nullptr);
}

TEST_F(Lista, AFailedEmailRestoresTheStatusAndStillDeletesItsPdf) {
    TServidorSmtpTeste servidor(true);
    TFiscMail mail;
    mail.Host = "127.0.0.1";
    mail.Port = servidor.Porta();
    mail.From = "loja@exemplo.com.br";
    TLayoutPDF layout(pasta_ / "pdf");
    nfe_.SetMAIL(&mail);
    nfe_.SetDANFE(&layout);
    NotaFiscal& nota = nfe_.NotasFiscais().Add();
    nfefixtures::NFCeDinheiro(nota.NFe);
    nota.GerarXML();
    const std::string erro =
        Mensagem([&] { nota.EnviarEmail("cliente@exemplo.com.br", "x", nullptr, true, nullptr, nullptr, nullptr, false); });
    EXPECT_EQ(erro.rfind("Erro ao enviar e-mail: ", 0), 0u) << erro;
    EXPECT_EQ(nfe_.Status(), stIdle);
    EXPECT_FALSE(fs::exists(layout.ArquivoPDF()));
    EXPECT_EQ(Mensagem([&] { nota.EnviarEmail("a@b\r\nRCPT TO:<x@y>", "x", nullptr, false); }),
              "Endereço de e-mail inválido: a@b\r\nRCPT TO:<x@y>");
    nfe_.SetDANFE(nullptr);
}
