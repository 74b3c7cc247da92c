// A3 certificates: the test PKI's client key and certificate put on a SoftHSM
// token made by the test (its own configuration and token folder), found by
// serial number among the registered PKCS#11 modules, logged in with the PIN
// typed in the dialog, used to sign an NFC-e that xmlsec1 verifies and as the
// HTTPS client certificate.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>

#include "fiscal/base/FiscExceptions.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/fiscal/ssl/FacadeFixture.h"
#include "tests/support/ServidorHttpsTeste.h"
#include "tests/support/fiscal/NFCeEscrita.h"

namespace fs = std::filesystem;

namespace {

// The PIN and label of the token made in SetUpTestSuite, and the SoftHSM PKCS#11 module that
// pkcs11-tool loads.
constexpr const char* kPin = "482913";
constexpr const char* kToken = "PDV A3 TESTE";
constexpr const char* kModulo = "/usr/lib/softhsm/libsofthsm2.so";

// Adds scripted dialogs and a serial-number source, so every load searches the store and the token
// instead of PFX bytes.
class TokenA3 : public FacadeFixture {
protected:
    ScriptedDialogs* dialogos = nullptr;
    std::unique_ptr<IDialogs> anteriores;

    // One SoftHSM configuration and token for the whole test program: the
    // PKCS#11 module reads its configuration and finds its tokens once per
    // process (ctest runs each test in a process of its own).
    static fs::path PastaTokens() {
        // A static local is computed once per process, so every test in the program shares this
        // folder.
        static const fs::path pasta = fs::temp_directory_path() / ("softhsm_" + std::to_string(::getpid()));
        return pasta;
    }
    // SOFTHSM2_CONF is set before any PKCS#11 use. The key is converted to unencrypted PKCS#8 for
    // import, and key and certificate share the id C0FFEE so they pair on the token.
    static void SetUpTestSuite() {
        const fs::path p = PastaTokens();
        fs::create_directories(p / "tokens");
        std::ofstream(p / "softhsm2.conf") << "directories.tokendir = " << (p / "tokens").string()
                                           << "\nobjectstore.backend = file\nlog.level = ERROR\n";
        ::setenv("SOFTHSM2_CONF", (p / "softhsm2.conf").c_str(), 1);
        const TPkiTeste& pki = TPkiTeste::Padrao();
        const std::string chave = (p / "chave.pem").string(), der = (p / "cert.der").string();
        Rodar("softhsm2-util --init-token --free --label " + Aspas(kToken) + " --pin " + kPin + " --so-pin 77553311");
        Rodar("openssl pkcs8 -topk8 -nocrypt -in " + Aspas(pki.ClienteChave) + " -out " + Aspas(chave));
        Rodar("softhsm2-util --import " + Aspas(chave) + " --token " + Aspas(kToken) +
              " --label chave --id C0FFEE --pin " + kPin);
        Rodar("openssl x509 -in " + Aspas(pki.ClienteCert) + " -outform DER -out " + Aspas(der));
        Rodar(std::string("pkcs11-tool --module ") + kModulo + " --token-label " + Aspas(kToken) + " --login --pin " +
              kPin + " --write-object " + Aspas(der) + " --type cert --id C0FFEE --label cert");
        // The plaintext key is deleted once it is on the token.
        fs::remove(chave);
    }
    static void TearDownTestSuite() { fs::remove_all(PastaTokens()); }

    void SetUp() override {
        FacadeFixture::SetUp();
        auto d = std::make_unique<ScriptedDialogs>();
        dialogos = d.get();
        anteriores = SetDialogs(std::move(d));
        ssl.SetNumeroSerie(pki.ClienteSerie);
    }
    void TearDown() override {
        // The certificate is unloaded while the scripted dialogs are still installed, and only
        // then are the previous dialogs put back.
        ssl.DescarregarCertificado();
        SetDialogs(std::move(anteriores));
        FacadeFixture::TearDown();
    }
    static void Rodar(const std::string& comando) {
        // In a void function ASSERT_EQ returns only from Rodar, not from the caller, but it still
        // marks the test as failed.
        ASSERT_EQ(std::system((comando + " >/dev/null 2>&1").c_str()), 0) << comando;
    }
    void RemoverToken() { Rodar("softhsm2-util --delete-token --token " + Aspas(kToken)); }
    // Gives the EFiscDFeException message, or "(nenhum erro)" when nothing is thrown.
    std::string Erro(const std::function<void()>& f) {
        try {
            f();
        } catch (const EFiscDFeException& e) {
            return e.what();
        }
        return "(nenhum erro)";
    }
    bool XmlSecConfirma(const std::string& xml) {
        Gravar("verificar.xml", xml);
        // xmlsec1 trusts the test CA and is told that Id in the NFe namespace's infNFe is the
        // referenced attribute.
        return std::system(("xmlsec1 --verify --trusted-pem " + Aspas(pki.CaCert) +
                            " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe " +
                            Aspas(Caminho("verificar.xml")) + " >/dev/null 2>&1")
                               .c_str()) == 0;
    }
};

TEST_F(TokenA3, ListaOsCertificadosDoTokenAlemDaPasta) {
    fs::copy_file(pki.PessoaFisicaPfx, dir / "store" / "pessoa.pfx");
    ssl.SetSenha(TPkiTeste::Senha);
    ssl.LerCertificadosStore();
    ASSERT_EQ(ssl.ListaCertificados().Count(), 2);
    // The folder's PFX comes first in the listing and the token's certificate second.
    const TDadosCertificado& doToken = ssl.ListaCertificados()[1];
    EXPECT_EQ(doToken.NumeroSerie, pki.ClienteSerie);
    EXPECT_EQ(doToken.CNPJ, TPkiTeste::CNPJ);
    EXPECT_EQ(doToken.RazaoSocial, TPkiTeste::RazaoSocial);
    // Without a folder the token is still listed; listing asks for no PIN.
    fs::remove_all(dir / "store");
    ssl.LerCertificadosStore();
    ASSERT_EQ(ssl.ListaCertificados().Count(), 1);
    // Listing the token opens no dialog, so no PIN is asked.
    EXPECT_TRUE(dialogos->Shown().empty());
}

TEST_F(TokenA3, NFCeAssinadaNoTokenComOPinDoDialogo) {
    dialogos->QueueInput(std::string(kPin));
    ssl.SSLDgst = dgstSHA256;
    // Signing loads the certificate from the token, and the PIN comes from the queued dialog
    // input.
    const std::string assinado = ssl.Assinar(EscreverNFCe(3).Xml, "NFe", "infNFe");
    EXPECT_TRUE(XmlSecConfirma(assinado));
    EXPECT_EQ(ssl.CertTipo(), tpcA3);
    EXPECT_EQ(ssl.CertCNPJ(), TPkiTeste::CNPJ);
    ASSERT_EQ(dialogos->Shown().size(), 1u);
    EXPECT_EQ(dialogos->Shown()[0].kind, DialogKind::Input);
    EXPECT_EQ(dialogos->Shown()[0].title, "PIN do Certificado");
    EXPECT_EQ(dialogos->Shown()[0].text, std::string("Informe o PIN do token \"") + kToken + "\" do certificado:");
    // The PIN is asked once per load; the key stays on the token.
    ssl.SSLDgst = dgstSHA1;
    // A second signature with another digest reuses the open session, so the dialog count stays at
    // one.
    EXPECT_TRUE(XmlSecConfirma(ssl.Assinar(EscreverNFCe(1).Xml, "NFe", "infNFe")));
    EXPECT_EQ(dialogos->Shown().size(), 1u);
    // The key cannot be exported from the token, so asking for PFX data throws.
    EXPECT_THROW(ssl.SSLCryptClass().CertPFXData(), EFiscDFeExceptionNoPrivateKey);
}

TEST_F(TokenA3, PinErradoOuNaoInformado) {
    // The facade's password is presented as the PIN; a wrong one is forgotten.
    ssl.SetSenha("000000");
    // The facade's password is used as the PIN, and after a wrong PIN Senha() is empty.
    EXPECT_EQ(Erro([&] { ssl.CarregarCertificado(); }),
              "O cartão não pode ser acessado porque o PIN errado foi apresentado.");
    EXPECT_EQ(ssl.Senha(), "");
    EXPECT_FALSE(ssl.CertificadoLido());
    // std::nullopt stands for a cancelled dialog, giving the "not informed" message.
    dialogos->QueueInput(std::nullopt);
    EXPECT_EQ(Erro([&] { ssl.CarregarCertificado(); }), "PIN do Certificado não informado");
    // With the password cleared, the PIN comes from the dialog, and "11" is wrong too.
    dialogos->QueueInput(std::string("11"));
    EXPECT_EQ(Erro([&] { ssl.CarregarCertificado(); }),
              "O cartão não pode ser acessado porque o PIN errado foi apresentado.");
}

TEST_F(TokenA3, CertificadoDoClienteNoHttps) {
    // The handler records the client subject seen by the HTTPS server.
    TServidorHttpsTeste servidor({pki.ServidorCert, pki.ServidorChave, pki.CaCert});
    std::string sujeito;
    servidor.Http().Post("/ws", [&](const httplib::Request& req, httplib::Response& res) {
        sujeito = TServidorHttpsTeste::SujeitoCliente(req);
        res.set_content("<ok/>", "application/soap+xml");
    });
    servidor.Iniciar();
    fs::create_directories(dir / "store" / "ca");
    // The test CA is copied into the store's ca folder, and the send is expected to trust the
    // server through it.
    fs::copy_file(pki.CaCert, dir / "store" / "ca" / "teste.pem");
    ssl.TimeOut = 5000;
    dialogos->QueueInput(std::string(kPin));
    EXPECT_EQ(ssl.Enviar("<pedido/>", servidor.Url("/ws"), "http://acao/teste"), "<ok/>");
    // The subject must contain "RazaoSocial:CNPJ", showing that the token's certificate was the
    // one presented.
    EXPECT_NE(sujeito.find(std::string(TPkiTeste::RazaoSocial) + ":" + TPkiTeste::CNPJ), std::string::npos);
}

TEST_F(TokenA3, TokenRemovido) {
    dialogos->QueueInput(std::string(kPin));
    ssl.CarregarCertificado();
    EXPECT_TRUE(ssl.CertificadoLido());
    RemoverToken();
    // With the token deleted, signing with the still-loaded certificate fails with a message about
    // the token or card connection.
    EXPECT_EQ(Erro([&] { ssl.Assinar(EscreverNFCe(1).Xml, "NFe", "infNFe"); }),
              "Falha ao assinar com a chave do token ou cartão. Verifique se está conectado.");
    ssl.DescarregarCertificado();
    // Once unloaded, the serial can no longer be found, and the listing comes back empty.
    EXPECT_EQ(Erro([&] { ssl.CarregarCertificado(); }),
              "Certificado Série: \"" + pki.ClienteSerie + "\", não encontrado!");
    ssl.LerCertificadosStore();
    EXPECT_EQ(ssl.ListaCertificados().Count(), 0);
}

} // namespace
