/*
 * Sets up and tears down a fake fiscal installation for tests. The constructor makes a unique
 * temporary folder, a certificate store holding the test CA, the fake authority, and a service
 * table built from four São Paulo sections of the built-in table plus the authority's national
 * table. Configurar then points a component at that folder and table, and the destructor removes
 * all of it.
 */
#include "tests/support/Arquivos.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"

#include <stdlib.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <fstream>
#include <system_error>
#include <iterator>

#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"

namespace fs = std::filesystem;

namespace {


// A São Paulo section of the built-in table ("NFCe_SP_H", "NFe_SP_P"...),
// with the NFC-e's QR-code and consultation addresses.
std::string SecaoSP(const std::string& nome) {
    // Rereads the built-in table on every call. It cuts from the "[nome]" header up to and
    // including the newline before the next header, so sections written one after another keep
    // their line breaks. A name missing from the table makes substr throw std::out_of_range.
    const std::string tabela = LerArquivo(std::string(PDV_SOURCE_DIR) + "/resources/FiscNFeServicos.ini");
    const size_t ini = tabela.find("[" + nome + "]");
    return tabela.substr(ini, tabela.find("\n[", ini) - ini + 1);
}

}  // namespace

TInstalacaoFiscalTeste::TInstalacaoFiscalTeste(const std::string& nome) : FPki(TPkiTeste::Padrao()) {
    // A folder of its own: copies of a test program in namespaces of their
    // own share one process number, and a parameterised test's name holds "/".
    std::string pasta = nome;
    std::replace(pasta.begin(), pasta.end(), '/', '_');
    pasta = (fs::temp_directory_path() / ("fiscws_" + pasta + "_XXXXXX")).string();
    // mkdtemp replaces the trailing XXXXXX inside the string itself, so two installations given
    // the same name still get different folders. On failure, errno is reported together with the
    // path.
    if (!::mkdtemp(pasta.data())) throw std::system_error(errno, std::generic_category(), pasta);
    FPasta = pasta;
    fs::create_directories(FPasta / "store" / "ca");
    // Configurar later points the component's SSL certificate folder at "store", where this copy
    // of the CA sits.
    fs::copy_file(FPki.CaCert, FPasta / "store" / "ca" / "teste.pem");
    FAutoridade = std::make_unique<TAutoridadeFiscalTeste>(FPki);
    std::ofstream(FPasta / "FiscNFeServicos.ini", std::ios::binary)
        << FAutoridade->TabelaServicos(SecaoSP("NFCe_SP_H"), "NFCe_SP_H")
        << FAutoridade->TabelaServicos(SecaoSP("NFCe_SP_P"), "NFCe_SP_P")
        << FAutoridade->TabelaServicos(SecaoSP("NFe_SP_H"), "NFe_SP_H")
        << FAutoridade->TabelaServicos(SecaoSP("NFe_SP_P"), "NFe_SP_P")
        << FAutoridade->TabelaAmbienteNacional();
}

TInstalacaoFiscalTeste::~TInstalacaoFiscalTeste() {
    // The authority is destroyed before its folder goes, and the error_code overload keeps
    // remove_all from throwing out of the destructor.
    FAutoridade.reset();
    std::error_code ec;
    fs::remove_all(FPasta, ec);
}

void TInstalacaoFiscalTeste::Configurar(TFiscNFe& c) const {
    TConfiguracoesNFe& conf = c.Configuracoes();
    conf.Geral().SetSSLCryptLib(cryWinCrypt);
    conf.Geral().SetSSLHttpLib(httpWinHttp);
    conf.Geral().SetSSLXmlSignLib(xsLibXml2);
    conf.Geral().ModeloDF = moNFCe;
    conf.Geral().VersaoDF = ve400;
    conf.Geral().SetIdCSC("1");
    conf.Geral().SetCSC("0123456789ABCDEF0123456789ABCDEF0123");
    conf.WebServices().SetUF("SP");
    conf.WebServices().Ambiente = taHomologacao;
    // The shop's documents carry São Paulo's time and offset.
    conf.WebServices().TimeZoneConf.ModoDeteccao(TTimeZoneModoDeteccao::tzPorUF);
    conf.WebServices().SetTimeOut(5000);
    conf.Arquivos().SetIniServicos((FPasta / "FiscNFeServicos.ini").string());
    conf.Arquivos().SetPathSchemas(std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30");
    conf.Arquivos().SetPathSalvar((FPasta / "salvar").string());
    conf.Arquivos().PathNFe = (FPasta / "nfe").string();
    conf.Arquivos().PathEvento = (FPasta / "evento").string();
    conf.Arquivos().PathInu = (FPasta / "inu").string();
    conf.Certificados().SetSenha(TPkiTeste::Senha);
    UsarPfx(c, FPki.ClientePfx);
    c.SSL().PastaCertificados = (FPasta / "store").string();
}

void TInstalacaoFiscalTeste::UsarPfx(TFiscNFe& c, const std::string& arquivoPfx) {
    // Static, so a test can swap in another PFX after Configurar; the file's raw bytes become the
    // PFX data.
    c.Configuracoes().Certificados().SetDadosPFX(LerArquivo(arquivoPfx));
}
