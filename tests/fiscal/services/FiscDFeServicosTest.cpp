// The service-address table: the built-in table checked against the public
// address lists by the generating script, and the look-up with redirections,
// version fall-back, the override file and the error messages.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscDFeSchemas.h"
#include "fiscal/services/FiscDFeServicos.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/fiscal/MensagemFiscal.h"
#include "tests/support/fiscal/PastaSchemas.h"

namespace fs = std::filesystem;

namespace {

// A table without the schema step (versions come from the table alone).
TDFeServicos Tabela(const std::vector<std::string>& linhas = {}) {
    // With no callback, the requested version is matched only against the table's own keys.
    TDFeServicos t(nullptr);
    // These lines replace the table the lookups read. An empty list leaves the built-in table in
    // use, as the redirection test relies on.
    t.Params = linhas;
    return t;
}

// Keeps only the address and drops the WSDL and SOAP-action outputs.
std::string Url(TDFeServicos& t, const std::string& modelo, const std::string& uf, TFiscTipoAmbiente amb,
                const std::string& servico, double& versao) {
    std::string url, wsdl, soap;
    t.LerServicoDeParams(modelo, uf, amb, servico, versao, url, wsdl, soap);
    return url;
}

}  // namespace

TEST(FiscDFeServicos, BuiltInTableHoldsThePublicLists) {
    const fs::path dados = fs::path(PDV_SOURCE_DIR).parent_path() / "shared" / "data" / "sefaz";
    // The test is skipped, not failed, when the public lists are absent beside the source tree.
    if (!fs::exists(dados)) GTEST_SKIP() << "listas públicas de endereços não encontradas em " << dados;
    // In --verificar mode the generating script compares the built-in table with the lists and
    // reports how many differences it found.
    const std::string saida =
        SaidaComando("python3 " + Aspas(std::string(PDV_SOURCE_DIR) + "/scripts/gera-servicos-nfe") + " " +
                     Aspas(dados.string()) + " --verificar");
    EXPECT_NE(saida.find(", 0 diferenças"), std::string::npos) << saida;
}

TEST(FiscDFeServicos, RedirectionsAndTheStatesOwnKeys) {
    TDFeServicos t = Tabela();
    double v = 4.00;
    // NFCe_AP_P has no service key: it follows "Usar" to NFCe_SVRS_P.
    EXPECT_EQ(Url(t, "NFCe", "AP", taProducao, "NfeStatusServico", v),
              "https://nfce.svrs.rs.gov.br/ws/NfeStatusServico/NfeStatusServico4.asmx");
    EXPECT_DOUBLE_EQ(v, 4.00);
    // Its QR-code address is its own, read before any redirection.
    v = 2.00;
    EXPECT_EQ(Url(t, "NFCe", "AP", taProducao, "URL-QRCode", v), "https://www.sefaz.ap.gov.br/nfce/nfcep.php");
    // MA's NF-e goes to SVAN.
    v = 4.00;
    EXPECT_NE(Url(t, "NFe", "MA", taHomologacao, "NfeAutorizacao", v).find("hom.sefazvirtual.fazenda.gov.br"),
              std::string::npos);
    // The lookups above loaded the table without any explicit LerParams call.
    EXPECT_TRUE(t.IniParamsCarregado());
}

TEST(FiscDFeServicos, VersionFallBackAndUnversionedKey) {
    TDFeServicos t = Tabela({"[NFe_XX_P]", "NfeAutorizacao_3.10=https://a/310", "NfeAutorizacao_2.00=https://a/200",
                             "URL-QRCode=https://q/plana", "URL-QRCode_1.00=https://q/100"});
    double v = 4.00;
    // There is no key for 4.00, so the highest lower one, 3.10, is used and written back; 2.00 is
    // passed over.
    EXPECT_EQ(t.LerServicoChaveDeParams("NFe_XX_P", "NfeAutorizacao", v), "https://a/310");
    EXPECT_DOUBLE_EQ(v, 3.10);
    v = 0;
    // Version 0 reads the key that has no version suffix.
    EXPECT_EQ(t.LerServicoChaveDeParams("NFe_XX_P", "URL-QRCode", v), "https://q/plana");
    v = 2.00;
    // Section and key names match regardless of case. At 2.00, the versioned 1.00 key wins over
    // the plain one.
    EXPECT_EQ(t.LerServicoChaveDeParams("nfe_xx_p", "url-qrcode", v), "https://q/100");  // names without case
    EXPECT_DOUBLE_EQ(v, 1.00);
    v = 4.00;
    // A missing section returns an empty address.
    EXPECT_EQ(t.LerServicoChaveDeParams("NFe_YY_P", "NfeAutorizacao", v), "");
    EXPECT_DOUBLE_EQ(v, 4.00);  // no section: unchanged
}

TEST(FiscDFeServicos, SchemaVersionSettlesTheVersion) {
    TSchemasDFe schemas;
    // The callback receives the service and the requested version. It returns the version whose
    // schema file exists in kPastaSchemas, so the schemas settle the final version.
    TDFeServicos t([&](const std::string& servico, double versao) {
        double v = versao;
        schemas.AcharArquivoSchema(NomeServicoToNomeSchema(servico), v, kPastaSchemas);
        return v;
    });
    double v = 4.00;
    std::string url, wsdl, soap;
    t.LerServicoDeParams("NFCe", "SP", taHomologacao, "NfeStatusServico", v, url, wsdl, soap);
    EXPECT_DOUBLE_EQ(v, 4.00);
    v = 1.00;
    t.LerServicoDeParams("NFCe", "SP", taHomologacao, "RecepcaoEvento", v, url, wsdl, soap);
    EXPECT_DOUBLE_EQ(v, 1.00);
    // The event lookup for SP's NFC-e still lands on SP's own homologation host.
    EXPECT_NE(url.find("homologacao.nfce.fazenda.sp.gov.br"), std::string::npos);
}

TEST(FiscDFeServicos, Failures) {
    // Four broken setups: A and B redirect to each other, C lacks the service key, and D redirects
    // to a section that does not exist.
    TDFeServicos t = Tabela({"[NFe_A_P]", "Usar=NFe_B_P", "[NFe_B_P]", "Usar=NFe_A_P", "[NFe_C_P]", "Outro_4.00=x",
                             "[NFe_D_P]", "Usar=NFe_Z_P"});
    double v = 4.00;
    // Each failure surfaces as an exception, and Mensagem captures its text for comparison.
    EXPECT_EQ(Mensagem([&] { Url(t, "NFe", "", taProducao, "NfeStatusServico", v); }), "UF não pode ser vazia");
    EXPECT_EQ(Mensagem([&] { Url(t, "", "SP", taProducao, "NfeStatusServico", v); }), "ModeloDFe não pode ser vazio");
    EXPECT_EQ(Mensagem([&] { Url(t, "NFe", "A", taProducao, "NfeStatusServico", v); }),
              "Redirecionamento circular detectado: Sessão \"NFe_A_P\" no arquivo \"FiscNFeServicos\"");
    EXPECT_EQ(Mensagem([&] { Url(t, "NFe", "C", taProducao, "NfeStatusServico", v); }),
              "URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFe_C_P\" no arquivo "
              "\"FiscNFeServicos\"");
    EXPECT_EQ(Mensagem([&] { Url(t, "NFe", "D", taProducao, "NfeStatusServico", v); }),
              "Sessão \"NFe_Z_P\", não encontrada no arquivo \"FiscNFeServicos\"");
}

TEST(FiscDFeServicos, OverrideFile) {
    const fs::path pasta = fs::temp_directory_path() / ("servicos_" + std::to_string(::getpid()));
    fs::create_directories(pasta);
    const fs::path arquivo = pasta / "FiscNFeServicos.ini";
    {
        // An empty file: the built-in table.
        std::ofstream(arquivo).flush();
        // An empty override file leaves the built-in table in use.
        TDFeServicos t(nullptr);
        t.IniServicos = arquivo.string();
        double v = 4.00;
        EXPECT_NE(Url(t, "NFCe", "SP", taProducao, "NfeStatusServico", v).find("fazenda.sp.gov.br"),
                  std::string::npos);
    }
    {
        // Saved by a Windows editor: a byte-order mark before the first section.
        std::ofstream(arquivo) << "\xEF\xBB\xBF[NFCe_SP_P]\r\nNfeStatusServico_4.00=https://127.0.0.1:4443/status\r\n";
        TDFeServicos t(nullptr);
        // The blanks around the path are trimmed. The byte-order mark and CRLF line endings do not
        // stop the first section from being read.
        t.IniServicos = " " + arquivo.string() + " ";
        double v = 4.00;
        EXPECT_EQ(Url(t, "NFCe", "SP", taProducao, "NfeStatusServico", v), "https://127.0.0.1:4443/status");
    }
    if (::geteuid() != 0) {  // root reads any file
        // With every permission removed, reading the file fails with the table-read error.
        fs::permissions(arquivo, fs::perms::none);
        TDFeServicos t(nullptr);
        t.IniServicos = arquivo.string();
        EXPECT_NE(Mensagem([&] { t.LerParams(); }).find("Não foi possível ler a tabela de serviços"),
                  std::string::npos);
    }
    {
        // A folder in place of the file cannot be read either.
        TDFeServicos t(nullptr);
        // A folder path fails the same way a file without permissions does.
        t.IniServicos = pasta.string();
        EXPECT_NE(Mensagem([&] { t.LerParams(); }).find("Não foi possível ler a tabela de serviços"),
                  std::string::npos);
    }
    // Removes the folder together with the file, whatever its permissions.
    fs::remove_all(pasta);
}

TEST(FiscDFeServicos, BuiltInAuxiliarySectionsAndActions) {
    TDFeServicos t = Tabela();
    // Here the resource is named and LerParams is called explicitly before any lookup.
    t.ResourceName = "FiscNFeServicos";
    t.LerParams();
    const std::string wsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/";
    // Bahia's NF-e sections name their SOAP-action section; no section names a WSDL one.
    for (const TFiscTipoAmbiente amb : {taProducao, taHomologacao}) {
        double v = 4.00;
        std::string url, servico, soap;
        // The third output is named servico here but receives the WSDL, which Bahia's sections
        // leave empty.
        t.LerServicoDeParams("NFe", "BA", amb, "NfeStatusServico", v, url, servico, soap);
        EXPECT_NE(url.find("sefaz.ba.gov.br"), std::string::npos);
        EXPECT_EQ(servico, "");
        EXPECT_EQ(soap, wsdl + "NFeStatusServico4/nfeStatusServicoNF");
        // The requested version 4.00 is kept.
        EXPECT_EQ(v, 4.00);
        v = 4.00;
        t.LerServicoDeParams("NFe", "SP", amb, "NfeStatusServico", v, url, servico, soap);
        // SP names no SOAP-action section, so its action comes back empty.
        EXPECT_EQ(soap, "");
    }
    // The auxiliary sections answer one-section look-ups, with the version fall-back.
    double v = 4.00;
    std::string servico;
    // A one-section lookup takes the section name directly instead of building it from model,
    // state and environment.
    t.LerDeParams("WSDL_V4", "NfeAutorizacao", v, servico);
    EXPECT_EQ(servico, wsdl + "NFeAutorizacao4");
    v = 4.00;
    t.LerDeParams("SOAP_V4_SP", "RecepcaoEvento", v, servico);
    EXPECT_EQ(servico, wsdl + "NFeRecepcaoEvento4/nfeRecepcaoEvento");
    // This section has only a 1.00 key for RecepcaoEvento, so v falls from 4.00 to 1.00.
    EXPECT_EQ(v, 1.00);
    v = 1.00;
    t.LerDeParams("WSDL_V4_SP", "AdministrarCSCNFCe", v, servico);
    EXPECT_EQ(servico, "");
    // A key missing from an existing section gives an empty value and sets v to 0. A missing
    // section, by contrast, leaves v alone.
    EXPECT_EQ(v, 0);
    v = 1.00;
    t.LerDeParams("SOAP_V4", "AdministrarCSCNFCe", v, servico);
    EXPECT_EQ(servico, wsdl + "CscNFCe/admCscNFCe");
    // The CSC administration and the DF-e distribution under the component's service names.
    v = 1.00;
    // The CSC administration is looked up under the component's service name, for AM's NFC-e.
    EXPECT_EQ(Url(t, "NFCe", "AM", taProducao, "AdministrarCSCNFCe", v),
              "https://nfce.sefaz.am.gov.br/nfce-services/services/CscNFCe");
    v = 1.01;
    EXPECT_EQ(Url(t, "NFe", "AN", taHomologacao, "NFeDistribuicaoDFe", v),
              "https://hom1.nfe.fazenda.gov.br/NFeDistribuicaoDFe/NFeDistribuicaoDFe.asmx");
    // The national virtual authority's NFC-e sections exist, empty.
    v = 4.00;
    // The SVAN NFC-e section exists but holds no keys, so the error is the missing-service message
    // rather than the missing-section one.
    EXPECT_EQ(Mensagem([&] { Url(t, "NFCe", "SVAN", taProducao, "NfeStatusServico", v); }),
              "URL para o serviço \"NfeStatusServico\" não encontrada na sessão \"NFCe_SVAN_P\" no arquivo "
              "\"FiscNFeServicos\"");
}
