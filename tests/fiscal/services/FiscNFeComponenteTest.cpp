// The fiscal component: saving XML files, the single error path and its log
// hook, status changes, the status-code sets, the contingency key, the link
// to the receipt layout, and the service-address and schema look-ups it
// answers from its settings.
#include <gtest/gtest.h>

#include <memory>

#include <algorithm>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <sstream>
#include <string>
#include <vector>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "fiscal/model/FiscNFe.Classes.h"
#include "fiscal/nfe/FiscNFe.EnvEvento.h"
#include "fiscal/services/FiscIntegrador.h"
#include "fiscal/services/FiscNFe.h"
#include "platform/DateTime.h"

#include "tests/support/Arquivos.h"
#include "tests/support/fiscal/LayoutTeste.h"
#include "tests/support/fiscal/MensagemFiscal.h"
#include "tests/support/fiscal/PastaSchemas.h"

namespace fs = std::filesystem;

namespace {

// Each test gets its own folder under the temp directory, named by process id and test name, so
// test programs running at once never share files. The component saves under its docs subfolder
// and reads the shared schema folder.
class Componente : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = fs::temp_directory_path() / ("pdv-comp-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        // Clears what a run killed before TearDown left behind, so each test starts from an empty
        // folder.
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
        // The docs subfolder itself is not created here, so the first Gravar of a test has to
        // create it.
        nfe_.Configuracoes().Arquivos().SetPathSalvar((pasta_ / "docs").string());
        nfe_.Configuracoes().Arquivos().SetPathSchemas(kPastaSchemas);
    }
    void TearDown() override { fs::remove_all(pasta_); }

    fs::path pasta_;
    // A fresh component per test: settings, hooks and links set by one test never reach another.
    TFiscNFe nfe_;
};

// The receipt layout as the printing layer implements it, reduced to the link.
class TLayoutLigado : public TLayoutTeste {
public:
    void ImprimirEVENTO(const TNFe*) override { chamadas.push_back("ImprimirEVENTO"); }
    using TLayoutTeste::ImprimirEVENTOPDF;
    void ImprimirEVENTOPDF(const TNFe*) override { chamadas.push_back("ImprimirEVENTOPDF"); }
    // Records the layout calls in order; tests compare the whole list.
    std::vector<std::string> chamadas;
};

}  // namespace

TEST_F(Componente, GravarChoosesTheFolderAndCreatesIt) {
    const std::string xml = "<a>1</a>";
    // A bare name goes under PathSalvar, and what is saved is the text behind the UTF-8
    // declaration.
    ASSERT_TRUE(nfe_.Gravar("nota.xml", xml));
    EXPECT_EQ(LerArquivo(pasta_ / "docs" / "nota.xml"), std::string(CDeclaracaoXMLUTF8) + xml);

    // The folder given here does not exist yet, two levels deep, and Gravar creates it.
    ASSERT_TRUE(nfe_.Gravar("x.xml", xml, (pasta_ / "dada" / "sub").string()));
    EXPECT_TRUE(fs::exists(pasta_ / "dada" / "sub" / "x.xml"));

    // The name's own folder wins over the given one.
    ASSERT_TRUE(nfe_.Gravar((pasta_ / "propria" / "y.xml").string(), xml, (pasta_ / "ignorada").string()));
    EXPECT_TRUE(fs::exists(pasta_ / "propria" / "y.xml"));
    // The ignored folder is not even created.
    EXPECT_FALSE(fs::exists(pasta_ / "ignorada"));

    // An existing file is replaced.
    ASSERT_TRUE(nfe_.Gravar("nota.xml", "<b/>"));
    EXPECT_EQ(LerArquivo(pasta_ / "docs" / "nota.xml"), std::string(CDeclaracaoXMLUTF8) + "<b/>");
}

// A write that fails half-way (the disk full) leaves the file as it was,
// and no temporary file behind: a file is replaced whole or not at all.
TEST_F(Componente, GravarReplacesAFileWholeOrNotAtAll) {
    // Gives the file known content to compare against after the failed write.
    ASSERT_TRUE(nfe_.Gravar("nota.xml", "<a>assinada</a>"));
    const std::string antes = LerArquivo(pasta_ / "docs" / "nota.xml");
    rlimit limite{}, anterior{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &anterior), 0);
    limite = anterior;
    // 100 bytes is far below the 10000-character text written next, so the write fails part-way.
    limite.rlim_cur = 100;  // bytes a file may reach
    // Writing past RLIMIT_FSIZE raises SIGXFSZ, which ends the process by default; ignored, the
    // write fails with an error that Gravar can report.
    const auto sinal = signal(SIGXFSZ, SIG_IGN);
    // Lowered only after the signal is ignored, so no write between the two calls can end the
    // process.
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &limite), 0);
    // Mensagem yields the text of what the call raised, or "nenhum erro" when nothing was raised.
    const std::string resultado = Mensagem([&] { nfe_.Gravar("nota.xml", "<a>" + std::string(10000, 'x') + "</a>"); });
    // The limit and signal are restored before the checks, so later tests and the file reads below
    // run under the normal limit.
    setrlimit(RLIMIT_FSIZE, &anterior);
    signal(SIGXFSZ, sinal);
    // rfind at position 0 tests for a prefix: the message starts with "Erro ao salvar." and a
    // CRLF, then the cause.
    EXPECT_EQ(resultado.rfind("Erro ao salvar.\r\n", 0), 0u) << resultado;
    EXPECT_EQ(LerArquivo(pasta_ / "docs" / "nota.xml"), antes);
    // Exactly one entry in docs: the failed write left no temporary beside the note.
    EXPECT_EQ(std::distance(fs::directory_iterator(pasta_ / "docs"), fs::directory_iterator()), 1);
}

// The same bytes saved again leave the file untouched: no new inode (no
// rename), no new modification time. Other bytes of the same size replace it.
TEST_F(Componente, GravarLeavesAFileWithTheSameBytesUntouched) {
    const fs::path nota = pasta_ / "docs" / "nota.xml";
    // EXPECT inside the lambda reports a missing file, which then reads as inode 0.
    const auto inode = [&] {
        struct stat s {};
        EXPECT_EQ(::stat(nota.c_str(), &s), 0);
        return s.st_ino;
    };
    ASSERT_TRUE(nfe_.Gravar("nota.xml", "<a>1</a>"));
    const ino_t primeiro = inode();
    // An hour back sets the old time well apart from now, so a rewrite cannot hide within the
    // clock's resolution.
    const fs::file_time_type antiga = fs::file_time_type::clock::now() - std::chrono::hours(1);
    fs::last_write_time(nota, antiga);

    // Identical bytes: the same inode and the old time show the file was neither renamed over nor
    // rewritten.
    ASSERT_TRUE(nfe_.Gravar("nota.xml", "<a>1</a>"));
    EXPECT_EQ(inode(), primeiro);
    EXPECT_EQ(fs::last_write_time(nota), antiga);

    // Same size, other bytes: the file is replaced by a new inode, so the comparison is by
    // content, not by size.
    ASSERT_TRUE(nfe_.Gravar("nota.xml", "<a>2</a>"));
    EXPECT_NE(inode(), primeiro);
    EXPECT_EQ(LerArquivo(nota), std::string(CDeclaracaoXMLUTF8) + "<a>2</a>");
}

// Saving a document leaves what a person keeps beside it alone, whatever
// its age and name (a copy with six letters or digits after the name, as
// earlier versions named their temporaries), and no temporary of its own.
TEST_F(Componente, GravarLeavesTheFilesBesideTheDocumentAlone) {
    const fs::path docs = pasta_ / "docs";
    fs::create_directories(docs);
    // A day old, so the neighbours' age plays no part in whether they are kept.
    const auto velho = fs::file_time_type::clock::now() - std::chrono::hours(24);
    // Two of these names carry a six-character suffix after "nota.xml", the shape the existing
    // comment gives for temporaries.
    const std::vector<std::string> vizinhos = {"NFe.xml.copia1", "nota.xml.backup", "nota.xml.Ab3dE9",
                                               "vendas.xml.backup", "nota.xml.200526"};
    for (const std::string& nome : vizinhos) {
        // Each neighbour holds a partial XML text, so content cannot be what tells them apart from
        // a document.
        std::ofstream(docs / nome) << "<a>copia";
        fs::last_write_time(docs / nome, velho);
    }
    ASSERT_TRUE(nfe_.Gravar("nota.xml", "<a>1</a>"));
    ASSERT_TRUE(nfe_.Gravar("NFe.xml", "<a>2</a>"));
    std::vector<std::string> esperados = vizinhos;
    // Only the two saved documents are added: no neighbour removed, no temporary left; the list is
    // compared sorted.
    esperados.insert(esperados.end(), {"NFe.xml", "nota.xml"});
    std::sort(esperados.begin(), esperados.end());
    EXPECT_EQ(ArquivosSob(docs), esperados);
    EXPECT_EQ(LerArquivo(docs / "nota.xml"), std::string(CDeclaracaoXMLUTF8) + "<a>1</a>");
}

// What is saved is UTF-8 under one UTF-8 declaration, read by the text's
// own declaration, whether it is well-formed or not.
TEST_F(Componente, GravarContentRules) {
    // A text under its own UTF-8 declaration is kept byte for byte (BOM and lower case included);
    // one without a declaration, or declared ISO-8859-1, is saved behind one UTF-8 declaration.
    const std::string utf8 = CDeclaracaoXMLUTF8;
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    // caso labels the failure message, conteudo is what Gravar gets, gravado the exact bytes
    // expected in the file.
    struct {
        const char* caso;
        std::string conteudo;
        std::string gravado;
    } casos[] = {
        {"marca removida", "<a>x<-><->y</a>", utf8 + "<a>xy</a>"},
        {"UTF-8 declarado fica igual", utf8 + "<a>ç</a>", utf8 + "<a>ç</a>"},
        {"UTF-8 com BOM e declaração em minúsculas fica igual",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><a>ç</a>",
         "\xEF\xBB\xBF<?xml version='1.0' encoding='utf-8'?><a>ç</a>"},
        {"ISO-8859-1 com BOM e declaração em minúsculas", "\xEF\xBB\xBF<?xml version='1.0' encoding='iso-8859-1'?><a>\xE7</a>",
         utf8 + "<a>ç</a>"},
        {"ISO-8859-1 recodificado uma vez", latin1 + "<a>\xE7</a>", utf8 + "<a>ç</a>"},
        {"ISO-8859-1 com os bytes 0x80 a 0x9F, que são do Latin-1 e não do Windows-1252", latin1 + "<a>\x80\x9F</a>",
         utf8 + "<a>\xC2\x80\xC2\x9F</a>"},
        {"ISO-8859-1 malformado, um nome cortado por 0xFF", latin1 + "<codig\xFF\xFFoCsc>ABC",
         utf8 + "<codig\xC3\xBF\xC3\xBFoCsc>ABC"},
        {"ISO-8859-1 com um atributo que nenhuma declaração tem: nada dela se perde",
         "<?xml version=\"1.0\" codigoCsc=\"X\" encoding=\"ISO-8859-1\"?><a>\xE7</a>",
         utf8 + "<?xml version=\"1.0\" codigoCsc=\"X\" encoding=\"ISO-8859-1\"?><a>ç</a>"},
        {"UTF-8 sem declaração não é recodificado", "<a>ç</a>", utf8 + "<a>ç</a>"},
        {"ISO-8859-1 com uma declaração que não é só declaração: nada dela se perde",
         std::string("<?xml version=\"1.0\x00<b/>\" encoding=\"ISO-8859-1\"?><a>\xE7</a>", 56),
         utf8 + std::string("<?xml version=\"1.0\x00<b/>\" encoding=\"ISO-8859-1\"?><a>ç</a>", 57)},
        {"outra codificação declarada fica de fora", "<?xml version=\"1.0\" encoding=\"UTF-7\"?><a>+AOc-</a>",
         "[conteúdo omitido: 50 bytes que não formam um XML legível]"},
    };
    // The same name in every case: each save replaces the previous case's file. In the NUL case
    // the input is 56 bytes and the output body 57, as 0xE7 becomes two UTF-8 bytes. The UTF-7
    // input is 50 bytes, the count the placeholder gives.
    for (const auto& c : casos) {
        ASSERT_TRUE(nfe_.Gravar("c.xml", c.conteudo)) << c.caso;
        EXPECT_EQ(LerArquivo(pasta_ / "docs" / "c.xml"), c.gravado) << c.caso;
    }
}

TEST_F(Componente, GravarRefusesBadNames) {
    struct {
        std::string nome, mensagem;
    } casos[] = {
        {"", "Nome de arquivo não informado"},
        {(pasta_ / "pasta").string() + "/", "Nome de arquivo não informado"},
        {"../fora.xml", "Nome de arquivo inválido: ../fora.xml"},
        {"a/../../fora.xml", "Nome de arquivo inválido: a/../../fora.xml"},
        {"..", "Nome de arquivo inválido: .."},
        {"./x.xml", "Nome de arquivo inválido: ./x.xml"},
    };
    for (const auto& c : casos) EXPECT_EQ(Mensagem([&] { nfe_.Gravar(c.nome, "<a/>"); }), c.mensagem) << c.nome;
    // None of the refused names wrote outside the docs folder.
    EXPECT_FALSE(fs::exists(pasta_ / "fora.xml"));

    // A failure of the file system: the name is taken by a folder.
    fs::create_directories(pasta_ / "docs" / "ocupado.xml");
    EXPECT_EQ(Mensagem([&] { nfe_.Gravar("ocupado.xml", "<a/>"); }).rfind("Erro ao salvar.\r\n", 0), 0u);

    // With a log hook that handles it, the result is false and nothing is raised.
    std::vector<std::string> log;
    // A hook that sets tratado turns each refusal into a false result and a log line prefixed
    // "ERRO: ".
    nfe_.OnGerarLog = [&](const std::string& linha, bool& tratado) {
        log.push_back(linha);
        tratado = true;
    };
    EXPECT_FALSE(nfe_.Gravar("", "<a/>"));
    EXPECT_FALSE(nfe_.Gravar("ocupado.xml", "<a/>"));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "ERRO: Nome de arquivo não informado");
    EXPECT_EQ(log[1].rfind("ERRO: Erro ao salvar.\r\n", 0), 0u);
}

TEST_F(Componente, GerarExceptionBuildsItsMessage) {
    const std::runtime_error causa("causa");
    EXPECT_EQ(Mensagem([&] { nfe_.GerarException("Falhou"); }), "Falhou");
    // With an empty message, the cause's text is the whole message; with both, they are joined by
    // CRLF.
    EXPECT_EQ(Mensagem([&] { nfe_.GerarException("", &causa); }), "causa");
    EXPECT_EQ(Mensagem([&] { nfe_.GerarException("Falhou", &causa); }), "Falhou\r\ncausa");

    int chamadas = 0;
    std::string linha;
    nfe_.OnGerarLog = [&](const std::string& l, bool& tratado) {
        ++chamadas;
        linha = l;
        // Only lines containing "tratar" count as handled, so one hook covers both paths.
        tratado = l.find("tratar") != std::string::npos;
    };
    // Not handled: the hook still sees the line with its "ERRO: " prefix, and the exception is
    // raised.
    EXPECT_EQ(Mensagem([&] { nfe_.GerarException("Falhou"); }), "Falhou");
    EXPECT_EQ(linha, "ERRO: Falhou");
    // Handled: nothing is raised, so Mensagem returns its no-error text.
    EXPECT_EQ(Mensagem([&] { nfe_.GerarException("tratar"); }), "nenhum erro");
    bool tratado = true;
    // An empty line resets tratado to false without calling the hook: chamadas stays at the two
    // GerarException calls.
    nfe_.FazerLog("", tratado);
    EXPECT_FALSE(tratado);
    EXPECT_EQ(chamadas, 2);
}

TEST_F(Componente, StatusChangesFireOnce) {
    std::vector<TStatusFiscNFe> vistos;
    // The hook reads Status(), so the new status is already set when it fires.
    nfe_.OnStatusChange = [&](TFiscDFe&) { vistos.push_back(nfe_.Status()); };
    nfe_.SetStatus(stNFeRecepcao);
    // Setting the status it already has fires nothing, so only two changes are seen.
    nfe_.SetStatus(stNFeRecepcao);
    nfe_.SetStatus(stIdle);
    EXPECT_EQ(vistos, (std::vector<TStatusFiscNFe>{stNFeRecepcao, stIdle}));
}

TEST(ComponenteCodigos, StatusSetsAndAuthorisationLayout) {
    // Each code in the first list is both processed and confirmed; each in the second is neither.
    for (int c : {100, 150}) EXPECT_TRUE(TFiscNFe::CstatProcessado(c) && TFiscNFe::CstatConfirmada(c)) << c;
    for (int c : {0, 101, 103, 104, 135, 204})
        EXPECT_FALSE(TFiscNFe::CstatProcessado(c) || TFiscNFe::CstatConfirmada(c)) << c;
    for (int c : {101, 135, 151, 155}) EXPECT_TRUE(TFiscNFe::CstatCancelada(c)) << c;
    for (int c : {100, 150, 136}) EXPECT_FALSE(TFiscNFe::CstatCancelada(c)) << c;

    // Version, model and UF decide together: ve310 NFCe counts as authorisation for UF 35 but not
    // for 13, while ve400 does for both models.
    struct {
        TVersaoDF versao;
        TModeloDF modelo;
        int uf;
        bool autorizacao;
    } casos[] = {
        {ve400, moNFCe, 13, true}, {ve400, moNFe, 35, true}, {ve310, moNFCe, 13, false},
        {ve310, moNFCe, 35, true}, {ve310, moNFe, 13, true}, {ve300, moNFe, 35, false},
        {ve200, moNFCe, 35, false},
    };
    for (const auto& c : casos)
        EXPECT_EQ(TFiscNFe::EhAutorizacao(c.versao, c.modelo, c.uf), c.autorizacao) << c.versao << " " << c.uf;
}

TEST(ComponenteCodigos, ContingencyKey) {
    TNFe nfe;
    nfe.Ide.tpNF = tnSaida;
    nfe.Ide.tpEmis = teFSDA;
    nfe.Ide.dEmi = EncodeDate(2024, 3, 7);
    nfe.Emit.EnderEmit.cMun = 4106902;
    nfe.Dest.EnderDest.cMun = 3550308;
    nfe.Dest.EnderDest.UF = "SP";
    nfe.Dest.CNPJCPF = "52998224725";
    // Raw units are ten-thousandths: 12345650 is 1234.5650, and the half cent rounds to the even
    // 1234.56.
    nfe.Total.ICMSTot.vNF = Currency::FromRaw(12345650);  // 1234.565: a half goes to the even cent
    nfe.Total.ICMSTot.vST = Currency(10);
    EXPECT_EQ(TFiscNFe::GerarChaveContingencia(nfe), "355000529982247250000000012345621077");

    nfe.Dest.EnderDest.UF = "EX";
    nfe.Ide.tpEmis = teNormal;
    nfe.Ide.dEmi = EncodeDate(2024, 3, 31);
    nfe.Total.ICMSTot.vNF = Currency::FromRaw(12345700);
    nfe.Total.ICMSTot.vICMS = Currency(1);
    nfe.Total.ICMSTot.vST = Currency(0);
    // Receiver UF "EX": the key begins with 99 and the receiver's document part is all zeros.
    EXPECT_EQ(TFiscNFe::GerarChaveContingencia(nfe), "990000000000000000000000012345712311");

    // An incoming note takes the emitter's place.
    nfe.Dest.EnderDest.UF = "SP";
    nfe.Ide.tpNF = tnEntrada;
    // For an incoming note the first two digits follow the emitter's municipality code 4106902, as
    // 35 followed the receiver's 3550308.
    EXPECT_EQ(TFiscNFe::GerarChaveContingencia(nfe).substr(0, 2), "41");
}

TEST_F(Componente, TheReceiptLayoutIsLinkedBothWays) {
    TLayoutLigado layout, outro;
    // Linking sets the layout's back-link to this component.
    nfe_.SetDANFE(&layout);
    EXPECT_EQ(layout.FiscNFe(), &nfe_);
    // Linking another layout clears the first one's back-link.
    nfe_.SetDANFE(&outro);
    EXPECT_EQ(layout.FiscNFe(), nullptr);
    EXPECT_EQ(outro.FiscNFe(), &nfe_);

    // A layout moved to another component leaves the first one.
    {
        TFiscNFe segundo;
        // Taking the layout away from nfe_ clears nfe_'s own link to it.
        segundo.SetDANFE(&outro);
        EXPECT_EQ(nfe_.DANFE(), nullptr);
        EXPECT_EQ(outro.FiscNFe(), &segundo);
    }
    // The component that goes away clears the layout's back-link.
    EXPECT_EQ(outro.FiscNFe(), nullptr);
    nfe_.SetDANFE(nullptr);
}

// Events and disablements print through the linked layout only.
TEST_F(Componente, PrintsOfEventsAndDisablementsGoToTheLayout) {
    // Each print call is paired with its name for the failure messages.
    const std::vector<std::pair<std::string, std::function<void()>>> impressoes{
        {"ImprimirEvento", [&] { nfe_.ImprimirEvento(); }},
        {"ImprimirEventoPDF", [&] { nfe_.ImprimirEventoPDF(); }},
        {"ImprimirInutilizacao", [&] { nfe_.ImprimirInutilizacao(); }},
        {"ImprimirInutilizacaoPDF", [&] { nfe_.ImprimirInutilizacaoPDF(); }},
    };
    for (const auto& [nome, imprimir] : impressoes) {
        try {
            imprimir();
            // Reached only when the call raised nothing.
            ADD_FAILURE() << nome;
        } catch (const EFiscDFeException& e) {
            // With no layout linked, all four prints raise the same error.
            EXPECT_STREQ(e.what(), "Componente DANFE não associado.") << nome;
        }
    }
    TLayoutLigado layout;
    nfe_.SetDANFE(&layout);
    nfe_.ImprimirEvento();
    nfe_.ImprimirEventoPDF();
    // Each component call reaches the layout's matching upper-case method, in order.
    EXPECT_EQ(layout.chamadas, (std::vector<std::string>{"ImprimirEVENTO", "ImprimirEVENTOPDF"}));
    // A layout without the disablement's print says so.
    try {
        // TLayoutLigado does not override the disablement PDF print, so the base layout raises,
        // with a different exception type than the missing layout.
        nfe_.ImprimirInutilizacaoPDF();
        ADD_FAILURE();
    } catch (const EFiscNFeException& e) {
        EXPECT_STREQ(e.what(), "ImprimirINUTILIZACAOPDF não implementado neste layout");
    }
    // A log hook that handles the error leaves the print undone.
    nfe_.SetDANFE(nullptr);
    nfe_.OnGerarLog = [](const std::string&, bool& tratado) { tratado = true; };
    // The handled error ends the call quietly, although no layout is linked.
    EXPECT_NO_THROW(nfe_.ImprimirInutilizacao());
}

TEST_F(Componente, ServiceLookupsFromTheSettings) {
    nfe_.Configuracoes().Geral().ModeloDF = moNFCe;
    nfe_.Configuracoes().WebServices().SetUF("AP");
    // The INI path names no file, so the look-ups fall back to the built-in table.
    nfe_.Configuracoes().Arquivos().SetIniServicos((pasta_ / "nao-existe.ini").string());
    double versao = 0;
    std::string url, servico, soap;
    nfe_.LerServicoDeParams(LayNfeStatusServico, versao, url, servico, soap);
    // The status service's version is found for the settings' model NFCe and UF AP.
    EXPECT_EQ(versao, 4.00);
    // Same address as a direct look-up with NFCe, AP and homologation, so the settings supply all
    // three.
    EXPECT_EQ(url, nfe_.LerURLDeParams("NFCe", "AP", taHomologacao, "NfeStatusServico", 4.00));
    EXPECT_EQ(url.rfind("https://", 0), 0u) << url;
    EXPECT_EQ(nfe_.LerVersaoDeParams(LayNfeAutorizacao), "4.00");
    // The section name is model, UF and H for homologation; an unknown UF has no section and
    // raises.
    EXPECT_EQ(Mensagem([&] { nfe_.LerURLDeParams("NFCe", "XX", taHomologacao, "NfeStatusServico", 4.00); }),
              "Sessão \"NFCe_XX_H\", não encontrada no arquivo \"FiscNFeServicos\"");
}

TEST_F(Componente, TheOverrideFileWinsAndAnUnreadableOneIsReported) {
    const fs::path ini = pasta_ / "FiscNFeServicos.ini";
    // The override file holds only one section and one key, enough for the look-up below.
    std::ofstream(ini) << "[NFCe_SP_H]\nNfeStatusServico_4.00=https://127.0.0.1:8443/status\n";
    nfe_.Configuracoes().Arquivos().SetIniServicos(ini.string());
    EXPECT_EQ(nfe_.LerURLDeParams("NFCe", "SP", taHomologacao, "NfeStatusServico", 4.00),
              "https://127.0.0.1:8443/status");

    TFiscNFe outro;
    // An INI path that names a folder is reported as not a file rather than falling back to the
    // built-in table.
    outro.Configuracoes().Arquivos().SetIniServicos(pasta_.string());
    EXPECT_EQ(Mensagem([&] { outro.LerURLDeParams("NFCe", "SP", taHomologacao, "NfeStatusServico", 4.00); }),
              "Não foi possível ler a tabela de serviços " + pasta_.string() + ": não é um arquivo");
}

TEST_F(Componente, SchemaFilesOfTheSettingsFolder) {
    EXPECT_EQ(nfe_.GerarNomeArqSchema(LayNfeAutorizacao, 4.00), kPastaSchemas + "/nfe_v4.00.xsd");
    // For the status service, version 4.50 resolves to the 4.00 schema file and 3.00 to none.
    EXPECT_EQ(nfe_.GerarNomeArqSchema(LayNfeStatusServico, 4.50), kPastaSchemas + "/consStatServ_v4.00.xsd");
    EXPECT_EQ(nfe_.GerarNomeArqSchema(LayNfeStatusServico, 3.00), "");
    // An event schema with version 0 gives no file name.
    EXPECT_EQ(nfe_.GerarNomeArqSchemaEvento(schcancNFe, 0), "");
    EXPECT_EQ(nfe_.GerarNomeArqSchemaEvento(schcancNFe, 1.00), kPastaSchemas + "/e110111_v1.00.xsd");

    const std::string vazia = (pasta_ / "sem-schemas").string();
    fs::create_directories(vazia);
    nfe_.Configuracoes().Arquivos().SetPathSchemas(vazia);
    // An empty schema folder raises, the message ending in the folder with its slash.
    EXPECT_EQ(Mensagem([&] { nfe_.GerarNomeArqSchema(LayNfeAutorizacao, 4.00); }),
              "Nenhum arquivo de Schema encontrado na pasta: \r\n" + vazia + "/");
}

TEST_F(Componente, QRCodeNeedsTheCSC) {
    TNFe nota;
    nota.Ide.cUF = 35;
    nota.Ide.modelo = 65;
    nota.Ide.tpAmb = taHomologacao;
    nota.infNFe.Versao = 4.00;
    nota.infNFe.ID = "NFe35240511222333000181650010000000011000000010";
    // Without a CSC no QR-code address is built.
    EXPECT_EQ(Mensagem([&] { nfe_.GetURLQRCode(nota); }), "CSC não informado");
    nfe_.Configuracoes().Geral().SetCSC("0123456789");
    nfe_.Configuracoes().Geral().SetIdCSC("1");
    const std::string qr = nfe_.GetURLQRCode(nota);
    // The p parameter starts with the 44-digit key, the ID without its "NFe" prefix.
    EXPECT_NE(qr.find("?p=35240511222333000181650010000000011000000010|2|2|1|"), std::string::npos) << qr;
    // veqr000 with ve400 becomes veqr100; veqr200 with ve310 becomes veqr000.
    EXPECT_EQ(TFiscNFe::AjustarVersaoQRCode(veqr000, ve400), veqr100);
    EXPECT_EQ(TFiscNFe::AjustarVersaoQRCode(veqr200, ve310), veqr000);
}

TEST_F(Componente, OperationsRefuseBeforeSending) {
    EXPECT_EQ(Mensagem([&] { nfe_.Enviar(1, false, true, false); }), "ERRO: Nenhuma NF-e adicionada ao Lote");
    // 51 notes, one past the batch's maximum of 50.
    for (int i = 0; i < 51; ++i) nfe_.NotasFiscais().Add();
    EXPECT_EQ(Mensagem([&] { nfe_.Enviar(1, false, true, false); }),
              "ERRO: Conjunto de NF-e transmitidas (máximo de 50 NF-e) excedido. Quantidade atual: 51");
    nfe_.NotasFiscais().Clear();
    EXPECT_EQ(Mensagem([&] { nfe_.Consultar(); }), "ERRO: Nenhuma Nota Fiscal Eletrônica ou Chave Informada!");
    EXPECT_EQ(Mensagem([&] { nfe_.Cancelamento("Cancelamento por erro de digitacao"); }),
              "ERRO: Nenhuma Nota Fiscal Eletrônica Informada!");
    EXPECT_EQ(Mensagem([&] { nfe_.EnviarEvento(1); }), "ERRO: Nenhum Evento adicionado ao Lote");
    // 21 events, one past the maximum of 20.
    for (int i = 0; i < 21; ++i) nfe_.EventoNFe().Evento.New();
    EXPECT_EQ(Mensagem([&] { nfe_.EnviarEvento(1); }),
              "ERRO: Conjunto de Eventos transmitidos (máximo de 20) excedido. Quantidade atual: 21");

    // An event whose key matches no loaded note.
    nfe_.EventoNFe().Evento.Clear();
    NotaFiscal& nota = nfe_.NotasFiscais().Add();
    nota.NFe.infNFe.ID = "NFe35240511222333000181650010000000011000000010";
    EventoNFe::TInfEvento& ev = nfe_.EventoNFe().Evento.New().InfEvento;
    // The dashes are dropped before matching; the digits still differ from the loaded note's key,
    // so it is refused.
    ev.chNFe = "3524-0511-2223-3300-0181-6500-1000-0000-0210-0000-0017";
    EXPECT_EQ(Mensagem([&] { nfe_.EnviarEvento(1); }),
              "Não existe NFe com a chave [35240511222333000181650010000000021000000017] carregada");
    // After the refusal the event holds sequence 1 and the homologation environment.
    EXPECT_EQ(ev.nSeqEvento, 1);
    EXPECT_EQ(ev.tpAmb, taHomologacao);

    // A refusal that the log hook handles sends nothing and answers false.
    nfe_.NotasFiscais().Clear();
    nfe_.OnGerarLog = [](const std::string&, bool& tratado) { tratado = true; };
    // Handled by the hook, the empty batch's refusal answers false instead of raising.
    EXPECT_FALSE(nfe_.Enviar(1, false, true, false));
}

// The event batch's request goes into a memory stream, replacing what it held;
// it is generated only when the batch has none yet.
TEST_F(Componente, GravarStreamWritesTheEventBatchRequest) {
    EventoNFe::TInfEvento& ev = nfe_.EventoNFe().Evento.New().InfEvento;
    ev.chNFe = "35260511222333000181650010000010011482139570";
    ev.CNPJ = "11222333000181";
    ev.dhEvento = EncodeDateTime(2026, 5, 10, 13, 0, 0);
    ev.tpEvento = teCancelamento;
    ev.nSeqEvento = 1;
    ev.detEvento.nProt = "135260000000001";
    ev.detEvento.xJust = "Cliente desistiu da compra";
    nfe_.EventoNFe().Versao = "1.00";

    std::stringstream stream;
    // 5000 characters, longer than the request, so an equal str() below proves the old content was
    // replaced, not written over in place.
    stream << std::string(5000, 'x');
    EXPECT_TRUE(nfe_.GravarStream(stream));
    const std::string& xml = nfe_.EventoNFe().XmlEnvio;
    ASSERT_TRUE(xml.starts_with("<envEvento")) << xml;
    EXPECT_EQ(stream.str(), xml);
    EXPECT_NE(xml.find("<tpEvento>110111</tpEvento>"), std::string::npos);
    // Reading the stream from its current position proves it was left at the start.
    std::string lido((std::istreambuf_iterator<char>(stream)), std::istreambuf_iterator<char>());
    EXPECT_EQ(lido, xml) << "the stream reads from its start";

    // A request already in the batch is written as it is, not generated again.
    nfe_.EventoNFe().XmlEnvio = "<envEvento>ja gerado</envEvento>";
    nfe_.GravarStream(stream);
    EXPECT_EQ(stream.str(), "<envEvento>ja gerado</envEvento>");
}

// The e-mail of an event needs the layout (its PDF) and the mail sender.
TEST_F(Componente, EnviarEmailEventoNeedsTheLayoutAndTheMail) {
    nfe_.EventoNFe().Evento.New().InfEvento.tpEvento = teCancelamento;
    // Without a layout the event's PDF cannot be made.
    EXPECT_EQ(Mensagem([&] { nfe_.EnviarEmailEvento("cliente@exemplo.com.br", "Evento"); }),
              "Componente DANFE não associado.");
    TLayoutLigado layout;
    nfe_.SetDANFE(&layout);
    // With a layout the PDF is printed first; the missing mail sender is found only after that.
    EXPECT_EQ(Mensagem([&] { nfe_.EnviarEmailEvento("cliente@exemplo.com.br", "Evento"); }),
              "Componente FiscMail não associado");
    EXPECT_EQ(layout.chamadas, std::vector<std::string>{"ImprimirEVENTOPDF"});
    // After the failure the status is back to idle.
    EXPECT_EQ(nfe_.Status(), stIdle);
    // nfe_ outlives the local layout, so the link is removed before the layout goes.
    nfe_.SetDANFE(nullptr);
}

TEST(ComponenteCodigos, IdentificaSchema) {
    const auto evento = [](const std::string& tipo) {
        // Spaces around the type in tpEvento show it is trimmed before the type is compared.
        return "<envEvento><evento><infEvento Id=\"ID1\"><tpEvento> " + tipo + " </tpEvento></infEvento></evento>";
    };
    const struct {
        std::string xml;
        TSchemaNFe esperado;
    } casos[] = {
        {"<NFe><infNFe Id=\"NFe1\"><tpEvento>110111</tpEvento></infNFe></NFe>", schNfe},  // a note wins
        {"<cancNFe><infCanc Id=\"ID1\"/></cancNFe>", schcancNFe},
        {"<inutNFe><infInut Id=\"ID1\"/></inutNFe>", schInutNFe},
        {"<qualquer/>", schNfe},
        {evento("110111"), schEnvEventoCancNFe},
        {evento("210200"), schEnvConfRecebto},
        {evento("210210"), schEnvConfRecebto},
        {evento("210220"), schEnvConfRecebto},
        {evento("210240"), schEnvConfRecebto},
        {evento("110140"), schEnvEPEC},
        {evento("110110"), schEnvCCe},
        {"<evento><infEvento/></evento>", schEnvCCe},  // no type at all
    };
    for (const auto& c : casos) EXPECT_EQ(TFiscNFe::IdentificaSchema(c.xml), c.esperado) << c.xml;
}

TEST(ComponenteIntegrador, TheLinkIsClearedFromEitherSide) {
    auto integrador = std::make_unique<TFiscIntegrador>();
    auto a = std::make_unique<TFiscNFe>();
    TFiscNFe b;
    EXPECT_EQ(a->Integrador(), nullptr);
    a->SetIntegrador(integrador.get());
    // The list holds a once, not twice.
    a->SetIntegrador(integrador.get());  // the same link again changes nothing
    b.SetIntegrador(integrador.get());
    EXPECT_EQ(integrador->Componentes(), (std::vector<TFiscDFe*>{a.get(), &b}));
    // A component that goes away leaves the integrator's list.
    a.reset();
    EXPECT_EQ(integrador->Componentes(), std::vector<TFiscDFe*>{&b});
    // An integrator that goes away clears the links to it.
    integrador.reset();
    EXPECT_EQ(b.Integrador(), nullptr);
    // Relinking moves the component from one integrator to the other.
    TFiscIntegrador um, outro;
    b.SetIntegrador(&um);
    b.SetIntegrador(&outro);
    EXPECT_TRUE(um.Componentes().empty());
    EXPECT_EQ(outro.Componentes(), std::vector<TFiscDFe*>{&b});
    b.SetIntegrador(nullptr);
}
