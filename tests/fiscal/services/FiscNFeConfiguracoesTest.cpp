// The component's settings: the setters that absorb bad values, the SSL
// facade following the back-end, proxy, time-out and certificate setters,
// the folder builder, and the INI file that never holds a secret.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <unistd.h>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/DateTime.h"
#include "platform/IniFile.h"
#include "tests/support/Arquivos.h"
#include "tests/support/PkiTeste.h"

namespace fs = std::filesystem;

namespace {

// Each test gets a folder of its own under the temp directory, named by process id and test name,
// cleared first and removed afterwards.
class Configuracoes : public ::testing::Test {
protected:
    void SetUp() override {
        pasta_ = fs::temp_directory_path() / ("pdv-conf-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(pasta_);
        fs::create_directories(pasta_);
    }
    void TearDown() override { fs::remove_all(pasta_); }

    // Reads the file as raw bytes, line ends included.
    std::string Ler(const fs::path& arquivo) {
        std::ifstream in(arquivo, std::ios::binary);
        std::stringstream s;
        s << in.rdbuf();
        return s.str();
    }

    fs::path pasta_;
    TFiscNFe nfe_;
    // Bound to nfe_'s settings; this is valid because members are initialised in declaration order
    // and nfe_ comes first.
    TConfiguracoesNFe& conf_ = nfe_.Configuracoes();
};

// The half day sets the time at noon; the folder tests use only its date parts.
const TDateTime k5Marco2024 = EncodeDate(2024, 3, 5) + 0.5;

}  // namespace

TEST_F(Configuracoes, SettersAbsorbBadValues) {
    TWebServicesConf& ws = conf_.WebServices();
    // Lower case is upper-cased.
    ws.SetUF("sp");
    EXPECT_EQ(ws.UF(), "SP");
    ws.SetUF("MG");
    EXPECT_EQ(ws.UFCodigo(), 31);
    // An unknown UF is ignored: the UF and its code 31 stay at MG.
    ws.SetUF("XX");
    EXPECT_EQ(ws.UF(), "MG");
    EXPECT_EQ(ws.UFCodigo(), 31);

    TGeralConfNFe& geral = conf_.Geral();
    struct {
        std::string dado, esperado;
    } ids[] = {{"12", "000012"}, {"1", "000001"}, {"12a", "000000"}, {"", "000000"}, {"123456", "123456"}};
    for (const auto& c : ids) {
        geral.SetIdCSC("x");  // a different value, so the next one is taken
        geral.SetIdCSC(c.dado);
        EXPECT_EQ(geral.IdCSC(), c.esperado) << c.dado;
    }
    // Surrounding spaces are trimmed.
    geral.SetCSC("  ABC123  ");
    EXPECT_EQ(geral.CSC(), "ABC123");

    // 0 gives 5 tries, and an interval of 10 gives 1000.
    ws.SetTentativas(0);
    EXPECT_EQ(ws.Tentativas(), 5);
    ws.SetIntervaloTentativas(10);
    EXPECT_EQ(ws.IntervaloTentativas(), 1000u);

    // A format without markers falls back to the default one.
    geral.SetFormatoAlerta("sem marcas");
    EXPECT_EQ(geral.FormatoAlerta(), CFormatoAlertaPadrao);
    geral.SetFormatoAlerta("%TAG%: %MSG%");
    EXPECT_EQ(geral.FormatoAlerta(), "%TAG%: %MSG%");

    geral.ModeloDF = moNFCe;
    EXPECT_EQ(geral.ModeloDFCodigo(), 65);
    EXPECT_EQ(nfe_.GetNomeModeloDFe(), "NFCe");
}

TEST_F(Configuracoes, TheSSLFacadeFollowsTheSettings) {
    TGeralConf& geral = conf_.Geral();
    // One library choice sets the crypt, HTTP and XML-signing back-ends, and the component's SSL
    // object follows.
    geral.SetSSLLib(libWinCrypt);
    EXPECT_EQ(geral.SSLCryptLib(), cryWinCrypt);
    EXPECT_EQ(geral.SSLHttpLib(), httpWinHttp);
    EXPECT_EQ(geral.SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(nfe_.SSL().SSLCryptLib(), cryWinCrypt);
    EXPECT_EQ(nfe_.SSL().SSLHttpLib(), httpWinHttp);
    EXPECT_EQ(nfe_.SSL().SSLXmlSignLib(), xsLibXml2);
    // An HTTP back-end outside the preset turns the choice to libCustom; setting back the preset's
    // value restores libWinCrypt.
    geral.SetSSLHttpLib(httpWinINet);
    EXPECT_EQ(geral.SSLLib(), libCustom);
    EXPECT_EQ(nfe_.SSL().SSLHttpLib(), httpWinINet);
    geral.SetSSLHttpLib(httpWinHttp);
    EXPECT_EQ(geral.SSLLib(), libWinCrypt);

    TWebServicesConf& ws = conf_.WebServices();
    ws.SetProxyHost("proxy.local");
    ws.SetProxyPort("3128");
    ws.SetProxyUser("usuario");
    ws.SetProxyPass("segredo");
    ws.SetTimeOut(10000);
    ws.SetTimeOutPorThread(true);
    ws.SetSSLType(LT_TLSv1_3);
    // Every web-service setting above reaches the SSL object, which also has the NFe namespace.
    EXPECT_TRUE(nfe_.SSL().TimeOutPorThread);
    EXPECT_EQ(nfe_.SSL().ProxyHost, "proxy.local");
    EXPECT_EQ(nfe_.SSL().ProxyPort, "3128");
    EXPECT_EQ(nfe_.SSL().ProxyUser, "usuario");
    EXPECT_EQ(nfe_.SSL().ProxyPass, "segredo");
    EXPECT_EQ(nfe_.SSL().TimeOut, 10000);
    EXPECT_EQ(nfe_.SSL().SSLType, LT_TLSv1_3);
    EXPECT_EQ(nfe_.SSL().NameSpaceURI, "http://www.portalfiscal.inf.br/nfe");

    TCertificadosConf& cert = conf_.Certificados();
    // Spaces are removed and hex digits upper-cased.
    cert.SetNumeroSerie(" 0a 1b 2c ");
    EXPECT_EQ(cert.NumeroSerie(), "0A1B2C");
    EXPECT_EQ(nfe_.SSL().NumeroSerie(), "0A1B2C");
    cert.SetSenha("senha do pfx");
    EXPECT_EQ(cert.Senha(), "senha do pfx");
    EXPECT_EQ(nfe_.SSL().Senha(), "senha do pfx");
}

TEST_F(Configuracoes, MonthAndDayFlagsGoTogether) {
    TArquivosConfNFe& arq = conf_.Arquivos();
    // Separating by day turns month on, and month off turns day off, so day never holds without
    // month.
    arq.SetSepararPorDia(true);
    EXPECT_TRUE(arq.SepararPorMes());
    arq.SetSepararPorMes(false);
    EXPECT_FALSE(arq.SepararPorDia());
}

TEST_F(Configuracoes, DateLevelsOfTheFolderBuilder) {
    struct {
        bool ano, mes, dia;
        std::string niveis;
    } casos[] = {
        {false, true, false, "202403"},
        {true, true, false, "2024/03"},
        {true, true, true, "2024/03/05"},
        {true, false, false, "2024"},
    };
    // A new component per case, as the level list is fixed at a component's first request.
    for (const auto& c : casos) {
        TFiscNFe nfe;
        TArquivosConfNFe& arq = nfe.Configuracoes().Arquivos();
        arq.PathNFe = pasta_.string();
        arq.SepararPorAno = c.ano;
        arq.SetSepararPorMes(c.mes);
        arq.SetSepararPorDia(c.dia);
        // Month without year gives one level "202403"; with year, the parts are separate levels.
        const std::string pasta = arq.GetPathNFe(k5Marco2024, "", "", 65);
        EXPECT_EQ(pasta, (pasta_ / c.niveis).string());
        // The folder built is created as well.
        EXPECT_TRUE(fs::is_directory(pasta));
    }
}

TEST_F(Configuracoes, CompanyAndModelLevelsAreFixedAtTheFirstRequest) {
    TArquivosConfNFe& arq = conf_.Arquivos();
    // The trailing slash is not doubled in the result.
    arq.PathNFe = pasta_.string() + "/";
    arq.SepararPorCNPJ = true;
    arq.SepararPorModelo = true;
    // The CNPJ loses its punctuation; model 65 gives the NFCe level and 55 the NFe level.
    EXPECT_EQ(arq.GetPathNFe(k5Marco2024, "11.222.333/0001-81", "", 65),
              (pasta_ / "11222333000181" / "NFCe").string());
    EXPECT_EQ(arq.GetPathNFe(k5Marco2024, "11222333000181", "", 55), (pasta_ / "11222333000181" / "NFe").string());
    arq.SepararPorCNPJ = false;
    arq.AdicionarLiteral = true;
    arq.SetSepararPorMes(true);
    // The level list stays; the date flags only act through a date level, which it lacks.
    EXPECT_EQ(arq.GetPathNFe(k5Marco2024, "11222333000181", "", 65), (pasta_ / "11222333000181" / "NFCe").string());
}

TEST_F(Configuracoes, EventAndDisablementFolders) {
    TArquivosConfNFe& arq = conf_.Arquivos();
    arq.PathEvento = pasta_.string();
    arq.PathInu = pasta_.string();
    arq.AdicionarLiteral = true;
    // With AdicionarLiteral, events add the literal Evento and a level named by the type, and the
    // folder is created.
    EXPECT_EQ(arq.GetPathEvento(teCancelamento, "", "", k5Marco2024), (pasta_ / "Evento" / "Cancelamento").string());
    EXPECT_TRUE(fs::is_directory(pasta_ / "Evento" / "Cancelamento"));
    EXPECT_EQ(arq.GetPathInu(), (pasta_ / "Inu").string());
}

TEST_F(Configuracoes, DefaultFoldersAreUnderTheProgramFolder) {
    // The program folder comes from the link /proc/self/exe.
    const std::string programa = fs::read_symlink("/proc/self/exe").parent_path().string() + "/";
    EXPECT_EQ(conf_.Arquivos().PathSalvar(), programa + "Docs/");
    EXPECT_EQ(conf_.Arquivos().PathSchemas(), programa + "Schemas/");
    EXPECT_EQ(conf_.Arquivos().IniServicos(), programa + "FiscNFeServicos.ini");
    // Spaces are trimmed and a slash appended.
    conf_.Arquivos().SetPathSalvar("  /tmp/docs ");
    EXPECT_EQ(conf_.Arquivos().PathSalvar(), "/tmp/docs/");
}

TEST_F(Configuracoes, IniRoundTripWithoutSecrets) {
    conf_.Geral().SetSSLLib(libWinCrypt);
    conf_.Geral().ModeloDF = moNFCe;
    conf_.Geral().SetIdCSC("7");
    conf_.Geral().SetCSC("CSC-SECRETO-123");
    conf_.Geral().ExibirErroSchema = false;
    conf_.WebServices().SetUF("AP");
    conf_.WebServices().Ambiente = taProducao;
    conf_.WebServices().SetTimeOut(10000);
    conf_.WebServices().SetTimeOutPorThread(true);
    conf_.WebServices().SetProxyHost("proxy.local");
    conf_.WebServices().SetProxyPass("PROXY-SECRETO");
    conf_.Certificados().SetNumeroSerie("ABC123");
    conf_.Certificados().SetSenha("PFX-SECRETO");
    conf_.Arquivos().PathNFe = "/dados/nfce";
    conf_.Arquivos().SetSepararPorMes(true);
    conf_.RespTec().IdCSRT = 3;
    conf_.RespTec().CSRT = "CSRT-SECRETO";

    const fs::path arquivo = pasta_ / "fiscal.ini";
    {
        // The block ends the TIniFile's life before the file is read.
        TIniFile ini(arquivo.string());
        conf_.GravarIni(ini);
    }
    const std::string texto = Ler(arquivo);
    // None of the four secrets appears anywhere in the file.
    for (const char* segredo : {"CSC-SECRETO", "PROXY-SECRETO", "PFX-SECRETO", "CSRT-SECRETO"})
        EXPECT_EQ(texto.find(segredo), std::string::npos) << segredo;

    TFiscNFe outro;
    TConfiguracoesNFe& lido = outro.Configuracoes();
    // A fresh component reads it, so every value checked comes from the file.
    lido.LerIni(TIniFile(arquivo.string()));
    EXPECT_EQ(lido.Geral().SSLLib(), libWinCrypt);
    // The SSL object follows the settings read, as with the setters.
    EXPECT_EQ(outro.SSL().SSLHttpLib(), httpWinHttp);
    EXPECT_EQ(lido.Geral().ModeloDF, moNFCe);
    // The stored 7 comes back padded to six digits.
    EXPECT_EQ(lido.Geral().IdCSC(), "000007");
    // Each secret reads back empty, never from the file.
    EXPECT_EQ(lido.Geral().CSC(), "");
    EXPECT_FALSE(lido.Geral().ExibirErroSchema);
    EXPECT_EQ(lido.WebServices().UF(), "AP");
    EXPECT_EQ(lido.WebServices().UFCodigo(), 16);
    EXPECT_EQ(lido.WebServices().Ambiente, taProducao);
    EXPECT_EQ(lido.WebServices().TimeOut(), 10000);
    EXPECT_EQ(outro.SSL().TimeOut, 10000);
    EXPECT_TRUE(lido.WebServices().TimeOutPorThread());
    EXPECT_TRUE(outro.SSL().TimeOutPorThread);
    EXPECT_EQ(lido.WebServices().ProxyHost(), "proxy.local");
    EXPECT_EQ(lido.WebServices().ProxyPass(), "");
    EXPECT_EQ(lido.Certificados().NumeroSerie(), "ABC123");
    EXPECT_EQ(lido.Certificados().Senha(), "");
    EXPECT_EQ(lido.Arquivos().PathNFe, "/dados/nfce");
    EXPECT_TRUE(lido.Arquivos().SepararPorMes());
    EXPECT_EQ(lido.RespTec().IdCSRT, 3);
    EXPECT_EQ(lido.RespTec().CSRT, "");
}

TEST_F(Configuracoes, AssignCopiesThroughTheSetters) {
    conf_.Geral().SetSSLLib(libWinCrypt);
    conf_.WebServices().SetUF("RS");
    conf_.WebServices().SetTimeOut(7000);
    conf_.Arquivos().SepararPorCNPJ = true;
    // This request builds the level list opCNPJ, which Assign copies with the rest.
    conf_.Arquivos().GetPath(pasta_.string(), "", "11222333000181");
    TFiscNFe outro;
    // Copied through the setters: the SSL object and the UF code follow, as 43 for RS shows.
    outro.Configuracoes().Assign(conf_);
    EXPECT_EQ(outro.SSL().SSLCryptLib(), cryWinCrypt);
    EXPECT_EQ(outro.SSL().TimeOut, 7000);
    EXPECT_EQ(outro.Configuracoes().WebServices().UFCodigo(), 43);
    EXPECT_EQ(outro.Configuracoes().Arquivos().OrdenacaoPath, std::vector<TTagOrdenacaoPath>{opCNPJ});
}

TEST_F(Configuracoes, CompanyLevelFromTheCertificateLoadsIt) {
    conf_.Arquivos().SepararPorCNPJ = true;
    // No CNPJ given and no certificate configured: the certificate cannot be read.
    EXPECT_THROW(conf_.Arquivos().GetPath(pasta_.string(), ""), EFiscDFeException);
    conf_.Geral().SetSSLLib(libWinCrypt);
    conf_.Certificados().SetSenha(TPkiTeste::Senha);
    conf_.Certificados().SetDadosPFX(LerArquivo(TPkiTeste::Padrao().ClientePfx));
    // Not read yet: GetPath loads the certificate to take its CNPJ.
    ASSERT_FALSE(nfe_.SSL().CertificadoLido());
    EXPECT_EQ(conf_.Arquivos().GetPath(pasta_.string(), ""), (pasta_ / TPkiTeste::CNPJ).string());
    EXPECT_TRUE(nfe_.SSL().CertificadoLido());
    // A CNPJ given wins over the certificate's.
    EXPECT_EQ(conf_.Arquivos().GetPath(pasta_.string(), "", "99.888.777/0001-66"), (pasta_ / "99888777000166").string());
}

TEST_F(Configuracoes, DownloadFolders) {
    TArquivosConfNFe& arq = conf_.Arquivos();
    arq.SetPathSalvar(pasta_.string());
    arq.AdicionarLiteral = true;
    arq.SepararPorAno = true;
    // Without a download folder: PathSalvar, which the download folder then keeps.
    EXPECT_EQ(arq.GetPathDownload("", "", "", k5Marco2024), (pasta_ / "2024" / "Down").string());
    EXPECT_EQ(arq.DownloadDFe.PathDownload, pasta_.string() + "/");
    arq.DownloadDFe.SepararPorNome = true;
    const struct {
        std::string nome;
        fs::path esperado;
    } casos[] = {
        {"Padaria Pão & Cia. Ltda", pasta_ / "PadariaPãoCiaLtda" / "2024" / "Down"},
        {"../../etc", pasta_ / "etc" / "2024" / "Down"},  // no level climbs out
        {"", pasta_ / "2024" / "Down"},
        {"-- / --", pasta_ / "2024" / "Down"},
    };
    for (const auto& c : casos) EXPECT_EQ(arq.GetPathDownload(c.nome, "", "", k5Marco2024), c.esperado.string()) << c.nome;
    // Events: literal "Evento" and a level named by the event type, created.
    const std::string evento = arq.GetPathDownloadEvento(teCancelamento, "Loja", "", "", k5Marco2024);
    EXPECT_EQ(evento, (pasta_ / "Loja" / "2024" / "Evento" / "Cancelamento").string());
    EXPECT_TRUE(fs::is_directory(evento));
    // Without AdicionarLiteral the type level goes, but Evento stays.
    arq.AdicionarLiteral = false;
    EXPECT_EQ(arq.GetPathDownloadEvento(teCancelamento, "Loja", "", "", k5Marco2024),
              (pasta_ / "Loja" / "2024" / "Evento").string());
}

TEST_F(Configuracoes, PathLevelNames) {
    EXPECT_EQ(NomeOrdenacaoPath(opNenhum), "(nenhum)");
    EXPECT_EQ(NomeOrdenacaoPath(opCNPJ), "CNPJ");
    EXPECT_EQ(NomeOrdenacaoPath(opModelo), "Modelo");
    EXPECT_EQ(NomeOrdenacaoPath(opData), "Data");
    EXPECT_EQ(NomeOrdenacaoPath(opLiteral), "Literal");
    // A level with no name in the list gives an empty string.
    EXPECT_EQ(NomeOrdenacaoPath(opIE), "");
}

TEST_F(Configuracoes, ParameterFileAndNamedSection) {
    const fs::path arquivo = pasta_ / "param.ini";
    try {
        conf_.LerParams(arquivo.string());
        ADD_FAILURE() << "sem erro";
    } catch (const EFiscDFeException& e) {
        EXPECT_EQ(std::string(e.what()), "Arquivo de Parâmetro não encontrado: " + arquivo.string());
    }
    // A folder is no parameter file either.
    EXPECT_THROW(conf_.LerParams(pasta_.string()), EFiscDFeException);

    // UF sits in [DFe]; [Loja2] and [NFe] hold conflicting model keys, so each container shows
    // which section it read.
    std::ofstream(arquivo) << "[DFe]\nUF=MG\n[Loja2]\nAmbiente=0\nModeloDF=1\n[NFe]\nAmbiente=1\n";
    // A container named after another section reads the model keys there.
    auto loja2 = TConfiguracoesNFe::CreateNomearSessao(&nfe_, "Loja2");
    EXPECT_EQ(loja2->SessaoIni, "Loja2");
    EXPECT_EQ(loja2->WebServices().ResourceName, "FiscNFeServicos");
    loja2->LerParams(arquivo.string());
    EXPECT_EQ(loja2->WebServices().UF(), "MG");
    EXPECT_EQ(loja2->WebServices().Ambiente, taProducao);
    EXPECT_EQ(loja2->Geral().ModeloDF, moNFCe);
    // The default container reads [NFe], where Ambiente=1 gives taHomologacao.
    conf_.LerParams(arquivo.string());
    EXPECT_EQ(conf_.WebServices().Ambiente, taHomologacao);
    // A container with no owner still takes the section name.
    EXPECT_EQ(TConfiguracoes::CreateNomearSessao(nullptr, "X")->SessaoIni, "X");
}

TEST_F(Configuracoes, ServiceTableFromTheFileOrTheBuiltInOne) {
    TWebServicesConf& ws = conf_.WebServices();
    const fs::path arquivo = pasta_ / "servicos.ini";
    conf_.Arquivos().SetIniServicos(arquivo.string());
    // The built-in table includes the [NFCe_SVAN_P] section.
    ws.LerParams();  // no file: the built-in table
    EXPECT_NE(std::find(ws.Params.begin(), ws.Params.end(), "[NFCe_SVAN_P]"), ws.Params.end());
    // The lines end in CRLF; they are stored without the CR, and the file's table replaces the
    // built-in one.
    std::ofstream(arquivo) << "[NFCe_SP_H]\r\nURL-QRCode=https://qr\r\n";
    ws.LerParams();
    EXPECT_EQ(ws.Params, (std::vector<std::string>{"[NFCe_SP_H]", "URL-QRCode=https://qr"}));
    // The component's first look-up takes the lines it holds.
    ws.Params = {"[NFCe_SP_H]", "URL-QRCode=https://outro"};
    EXPECT_EQ(nfe_.LerURLDeParams("NFCe", "SP", taHomologacao, "URL-QRCode", 0), "https://outro");
}
