/*
 * Tests for how TDFeSSL and TDadosCertificado handle certificates. They cover parsing subject and
 * issuer names, loading PFX data from bytes, a file or a store folder searched by serial number,
 * and listing the store along with the files it cannot open. They also cover password handling,
 * checking a document's CNPJ, loading a public certificate, choosing back-ends and picking a
 * certificate through dialogs. Most tests use FacadeFixture, which gives each test its own store
 * folder and the test PKI, and the fingerprint and DER are checked against openssl's own output.
 * The expected order of calls matters: setting a new source or a different password unloads the
 * certificate, and getters such as CertCNPJ load it on demand.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/ssl/FiscDadosCertificado.h"
#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "platform/ui/ScriptedDialogs.h"
#include "tests/fiscal/ssl/FacadeFixture.h"

namespace fs = std::filesystem;

namespace {

// SetSubjectName splits the CN at its colon into RazaoSocial and a document number, and the test
// expects the number only when its check digits hold. The second case ends in 2 instead of 1 and
// gets an empty CNPJ, an 11-digit number is kept as a CPF, and a subject without CN leaves both
// fields empty.
TEST(DadosCertificado, NamesGiveCompanyCnpjAndAuthority) {
    struct Caso {
        std::string subject, razao, cnpj;
    };
    for (const Caso& c : std::vector<Caso>{
             {"CN=EMPRESA TESTE LTDA:11222333000181, OU=Certificado PJ A1, O=ICP-Brasil, C=BR", "EMPRESA TESTE LTDA",
              "11222333000181"},
             {"CN=EMPRESA TESTE LTDA:11222333000182, OU=X, C=BR", "EMPRESA TESTE LTDA", ""},  // check digits fail
             {"CN=FULANO:12345678909, C=BR", "FULANO", "12345678909"},
             {"CN=SEM DOCUMENTO, O=ICP-Brasil, C=BR", "SEM DOCUMENTO", ""},
             {"O=Nada, C=BR", "", ""},
         }) {
        TDadosCertificado d;
        d.SetSubjectName(c.subject);
        EXPECT_EQ(d.RazaoSocial, c.razao) << c.subject;
        EXPECT_EQ(d.CNPJ, c.cnpj) << c.subject;
    }
    // The issuer CN "AC TESTE RFB v5" is expected to become "AC TESTE", while "AC SOLUTI Multipla
    // v5" is kept whole.
    TDadosCertificado d;
    d.SetIssuerName("CN=AC TESTE RFB v5, OU=Secretaria, O=ICP-Brasil, C=BR");
    EXPECT_EQ(d.Certificadora, "AC TESTE");
    d.SetIssuerName("CN=AC SOLUTI Multipla v5, O=ICP-Brasil, C=BR");
    EXPECT_EQ(d.Certificadora, "AC SOLUTI Multipla v5");
    d.NumeroSerie = "01";
    d.Tipo = tpcA1;
    d.DataVenc = Now();
    // Clear must reset each field set above: serial and subject empty, type back to
    // tpcDesconhecido and the expiry's value to zero.
    d.Clear();
    EXPECT_TRUE(d.NumeroSerie.empty() && d.SubjectName().empty() && d.Certificadora.empty());
    EXPECT_EQ(d.Tipo, tpcDesconhecido);
    EXPECT_EQ(d.DataVenc.Value(), 0);
}

using Certificado = FacadeFixture;

TEST_F(Certificado, PfxDataAndLegacyPfxLoadWithEveryField) {
    // The current and legacy PFX formats of the same client certificate must give identical data
    // for every field.
    for (const std::string& pfx : {pki.ClientePfx, pki.ClienteLegadoPfx}) {
        SCOPED_TRACE(pfx);
        UsarPfx(pfx);
        ssl.CarregarCertificado();
        EXPECT_TRUE(ssl.CertificadoLido());
        EXPECT_EQ(ssl.CertNumeroSerie(), pki.ClienteSerie);
        EXPECT_EQ(ssl.CertRazaoSocial(), TPkiTeste::RazaoSocial);
        EXPECT_EQ(ssl.CertCNPJ(), TPkiTeste::CNPJ);
        EXPECT_EQ(ssl.CertCertificadora(), "AC TESTE");
        EXPECT_EQ(ssl.CertTipo(), tpcA1);
        EXPECT_EQ(ssl.CertSubjectName(),
                  std::string("CN=") + TPkiTeste::RazaoSocial + ":" + TPkiTeste::CNPJ +
                      ", OU=Certificado PJ A1, O=ICP-Brasil, C=BR");
        // The test PKI must issue the client certificate with an expiry more than 3000 DateTime
        // units past Now().
        EXPECT_GT(ssl.CertDataVenc(), Now() + 3000);
        EXPECT_LT(ssl.DadosCertificado().DataInicioValidade, Now());
        // openssl prints "SHA1 Fingerprint=AB:CD:...\n". Keeping the part after '=' and dropping
        // colons and the newline turns "AB:CD\n" into "ABCD", the form ThumbPrint is expected to
        // have.
        std::string fp = SaidaComando("openssl x509 -noout -fingerprint -sha1 -in " + Aspas(pki.ClienteCert));
        fp = fp.substr(fp.find('=') + 1);
        std::erase_if(fp, [](char c) { return c == ':' || c == '\n'; });
        EXPECT_EQ(ssl.DadosCertificado().ThumbPrint, fp);
        // base64 -w0 writes the DER on one unwrapped line, so it compares directly with DERBase64.
        std::string der = SaidaComando("openssl x509 -outform DER -in " + Aspas(pki.ClienteCert) + " | base64 -w0");
        EXPECT_EQ(ssl.DadosCertificado().DERBase64, der);
    }
    // A person's certificate: the CPF comes from the ICP-Brasil alternative name.
    UsarPfx(pki.PessoaFisicaPfx);
    // No CarregarCertificado call comes first: CertCNPJ loads the certificate itself and, for a
    // person, gives the CPF.
    EXPECT_EQ(ssl.CertCNPJ(), pki.PessoaFisicaCPF);
    EXPECT_EQ(ssl.CertRazaoSocial(), "FULANO DE TAL");
}

TEST_F(Certificado, StoreBySerialNumberAndListing) {
    // CriarLoja writes three certificates, so with empresa.pfx the listing below expects four
    // readable entries.
    TPkiTeste::CriarLoja((dir / "store").string(), 3);
    fs::copy_file(pki.ClientePfx, dir / "store" / "empresa.pfx");
    fs::copy_file(pki.CorrompidoPfx, dir / "store" / "quebrado.p12");
    ssl.SetSenha(TPkiTeste::Senha);
    // Typed with blanks, in lower case and with a leading "00".
    ssl.SetNumeroSerie("00 a1b2 c3d4");
    EXPECT_EQ(ssl.NumeroSerie(), "00A1B2C3D4");
    // Asking for the CNPJ loads the certificate from the store by serial number.
    EXPECT_EQ(ssl.CertCNPJ(), TPkiTeste::CNPJ);
    EXPECT_EQ(ssl.CertNumeroSerie(), pki.ClienteSerie);

    ssl.LerCertificadosStore();
    ASSERT_EQ(ssl.ListaCertificados().Count(), 4);  // the broken file is named apart
    ASSERT_EQ(ssl.PFXNaoAbertos().size(), 1u);
    EXPECT_EQ(ssl.PFXNaoAbertos()[0].Arquivo, (dir / "store" / "quebrado.p12").string());
    // SenhaRecusada is false because the file is corrupt, not a PFX the password fails to open.
    EXPECT_FALSE(ssl.PFXNaoAbertos()[0].SenhaRecusada);
    // The listing is expected to put empresa.pfx ahead of the LOJA files, so indexes here and in
    // the chooser test depend on that order.
    EXPECT_EQ(ssl.ListaCertificados()[0].RazaoSocial, TPkiTeste::RazaoSocial);
    const TDadosCertificado& loja = ssl.ListaCertificados()[1];
    EXPECT_EQ(loja.RazaoSocial, "LOJA 1");
    EXPECT_EQ(loja.NumeroSerie, "03E8");
    EXPECT_EQ(loja.CNPJ.size(), 14u);  // from the alternative name
    // The store's LOJA certificates are reported as tpcDesconhecido, unlike the client PFX, which
    // reports tpcA1.
    EXPECT_EQ(loja.Tipo, tpcDesconhecido);

    // A serial that matches no file makes the load throw, with the serial quoted in the message.
    ssl.SetNumeroSerie("FFFF");
    try {
        ssl.CarregarCertificado();
        FAIL();
    } catch (const EFiscDFeException& e) {
        EXPECT_STREQ(e.what(), "Certificado Série: \"FFFF\", não encontrado!");
    }
}

// A file is told apart as a PFX the password does not open only when it is
// a PFX and its integrity check fails with that password.
TEST_F(Certificado, PasswordRefusedOnlyByAPfxOfAnotherPassword) {
    // Only a real PFX opened with a wrong or empty password counts as refused; corrupt data, a PFX
    // without a key and a plain CA certificate all give false.
    const struct {
        std::string arquivo;
        std::string senha;
        bool recusada;
    } casos[] = {
        {pki.ClientePfx, TPkiTeste::Senha, false},        {pki.ClientePfx, "Outra#Senha", true},
        {pki.ClienteLegadoPfx, "Outra#Senha", true},       {pki.ClienteLegadoPfx, TPkiTeste::Senha, false},
        {pki.ClientePfx, "", true},                        {pki.CorrompidoPfx, "Outra#Senha", false},
        {pki.SemChavePfx, TPkiTeste::Senha, false},        {pki.CaCert, TPkiTeste::Senha, false},
    };
    // SenhaRecusada is static and takes the raw bytes, so no facade state is involved.
    for (const auto& c : casos)
        EXPECT_EQ(TCertificadoOpenSSL::SenhaRecusada(Ler(c.arquivo), c.senha), c.recusada) << c.arquivo << " " << c.senha;
    // The store lists each file of another password as such.
    TPkiTeste::CriarLoja((dir / "store").string(), 2);
    // A password none of the store files accepts lists nothing, and each of the two files lands in
    // PFXNaoAbertos flagged as refused.
    ssl.SetSenha("Outra#Senha");
    ssl.LerCertificadosStore();
    EXPECT_EQ(ssl.ListaCertificados().Count(), 0);
    ASSERT_EQ(ssl.PFXNaoAbertos().size(), 2u);
    for (const TPFXNaoAberto& a : ssl.PFXNaoAbertos()) EXPECT_TRUE(a.SenhaRecusada) << a.Arquivo;
}

TEST_F(Certificado, BadInputGivesAClearMessageWithoutThePassword) {
    // Setting a wrong password for every case lets each message be checked for leaking it, as well
    // as the fixture's real password.
    const std::string senhaErrada = "Outra#Senha-99";
    struct Caso {
        std::string nome;
        std::function<void()> preparar;
        std::string mensagem;
    };
    const std::vector<Caso> casos{
        {"senha errada", [&] { UsarPfx(pki.ClientePfx, senhaErrada); },
         "PFXDataToCertContextWinApi: Senha informada está errada"},
        {"pfx corrompido", [&] { UsarPfx(pki.CorrompidoPfx); },
         "PFXDataToCertContextWinApi: DadosPFX informado não são válidos"},
        {"sem chave privada", [&] { UsarPfx(pki.SemChavePfx); },
         "PFXDataToCertContextWinApi: Falha ao localizar o Certificado com a Chave Privada."},
        {"arquivo ausente", [&] { ssl.SetArquivoPFX(Caminho("nao-existe.pfx")); },
         "Arquivo: " + Caminho("nao-existe.pfx") + " não encontrado"},
        {"pasta ausente",
         [&] {
             // With the source set to a serial number the store folder is searched, so the failure
             // names the missing folder with a trailing slash.
             ssl.PastaCertificados = Caminho("sem-pasta");
             ssl.SetNumeroSerie("A1B2C3D4");
         },
         "Pasta de certificados não encontrada: " + Caminho("sem-pasta") + "/"},
        {"nenhuma fonte", [&] { ssl.SetNumeroSerie(""); }, "DadosPFX, ArquivoPFX, URLPFX ou NumeroSerie não especificados !"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        ssl.SetSenha(senhaErrada);
        // The password is set before preparar runs, so a case that supplies its own password
        // through UsarPfx overrides it.
        c.preparar();
        try {
            ssl.CarregarCertificado();
            FAIL();
        } catch (const EFiscDFeException& e) {
            EXPECT_EQ(std::string(e.what()), c.mensagem);
            EXPECT_EQ(std::string(e.what()).find(senhaErrada), std::string::npos);
            EXPECT_EQ(std::string(e.what()).find(TPkiTeste::Senha), std::string::npos);
        }
        // A failed load must leave nothing loaded.
        EXPECT_FALSE(ssl.CertificadoLido());
        // The folder case changes PastaCertificados, so it is restored before the next case runs.
        ssl.PastaCertificados = (dir / "store").string();
    }
    // The listing of a missing folder says so too.
    ssl.PastaCertificados = Caminho("sem-pasta");
    // Listing a missing folder throws rather than returning an empty list.
    EXPECT_THROW(ssl.LerCertificadosStore(), EFiscDFeException);
}

TEST_F(Certificado, ExpiredCertificateLoadsAndShowsItsEnd) {
    // An expired certificate still loads, and its expiry is expected to fall between Now() minus 2
    // and Now().
    UsarPfx(pki.ClienteVencidoPfx);
    EXPECT_LT(ssl.CertDataVenc(), Now());
    EXPECT_GT(ssl.CertDataVenc(), Now() - 2);
}

TEST_F(Certificado, SourcesExcludeOneAnotherAndPasswordChangesUnload) {
    UsarPfx(pki.ClientePfx);
    ssl.CarregarCertificado();
    // An empty serial is only stored: the loaded certificate and DadosPFX are left as they were.
    ssl.SetNumeroSerie("");  // empty: stored, nothing else touched
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_FALSE(ssl.DadosPFX().empty());
    // Setting the same password keeps the certificate loaded; only a different one unloads it.
    ssl.SetSenha(TPkiTeste::Senha);  // the same password again
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.Senha(), TPkiTeste::Senha);
    ssl.SetSenha("outra");
    EXPECT_FALSE(ssl.CertificadoLido());
    ssl.SetSenha(TPkiTeste::Senha);
    ssl.CarregarCertificado();
    // A file source replaces the byte source: DadosPFX is emptied and the certificate unloaded.
    ssl.SetArquivoPFX(pki.ClientePfx);
    EXPECT_FALSE(ssl.CertificadoLido());
    EXPECT_TRUE(ssl.DadosPFX().empty());
    // Loading a file reads it into DadosPFX, which empties ArquivoPFX.
    EXPECT_EQ(ssl.CertCNPJ(), TPkiTeste::CNPJ);
    EXPECT_TRUE(ssl.ArquivoPFX().empty());
    EXPECT_FALSE(ssl.DadosPFX().empty());
    // A non-empty serial is normalized, as in "1a 2b" to "1A2B", clears all three PFX sources and
    // unloads.
    ssl.SetNumeroSerie("1a 2b");
    EXPECT_EQ(ssl.NumeroSerie(), "1A2B");
    EXPECT_TRUE(ssl.DadosPFX().empty() && ssl.ArquivoPFX().empty() && ssl.URLPFX().empty());
    EXPECT_FALSE(ssl.CertificadoLido());
}

// Assign copies the settings and the certificate source, not a loaded certificate.
TEST_F(Certificado, AssignCopiesEverySetting) {
    UsarPfx(pki.ClientePfx);
    ssl.CarregarCertificado();
    ssl.TimeOut = 1234;
    ssl.TimeOutPorThread = true;
    ssl.SSLDgst = dgstSHA256;
    ssl.SSLType = LT_TLSv1_3;
    ssl.ProxyHost = "proxy.local";
    ssl.UseCertificateHTTP = false;
    // The copy starts with a serial of its own, which Assign must replace with the source's empty
    // one.
    TDFeSSL copia;
    copia.SetNumeroSerie("FFFF");
    copia.Assign(ssl);
    EXPECT_EQ(copia.SSLCryptLib(), cryWinCrypt);
    EXPECT_EQ(copia.SSLHttpLib(), httpWinHttp);
    EXPECT_EQ(copia.SSLXmlSignLib(), xsLibXml2);
    EXPECT_EQ(copia.TimeOut, 1234);
    EXPECT_TRUE(copia.TimeOutPorThread);
    EXPECT_EQ(copia.SSLDgst, dgstSHA256);
    EXPECT_EQ(copia.SSLType, LT_TLSv1_3);
    EXPECT_EQ(copia.ProxyHost, "proxy.local");
    EXPECT_FALSE(copia.UseCertificateHTTP);
    EXPECT_EQ(copia.PastaCertificados, ssl.PastaCertificados);
    // The copy gets the source settings and password but not the loaded state, so CertCNPJ has to
    // load from the copied DadosPFX.
    EXPECT_EQ(copia.NumeroSerie(), "");
    EXPECT_EQ(copia.DadosPFX(), ssl.DadosPFX());
    EXPECT_EQ(copia.Senha(), TPkiTeste::Senha);
    EXPECT_FALSE(copia.CertificadoLido());
    EXPECT_EQ(copia.CertCNPJ(), TPkiTeste::CNPJ);
}

TEST_F(Certificado, CnpjOfTheDocumentAgainstTheCertificate) {
    UsarPfx(pki.ClientePfx);
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11.222.333/0001-81"));
    // This is accepted although only the first eight digits, 11222333, match the certificate's
    // CNPJ.
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11222333000262"));  // another branch of the company
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("12345678909"));     // a CPF is not checked
    try {
        // A valid CNPJ with other leading digits is refused as a different company.
        ssl.ValidarCNPJCertificado("11444777000161");
        FAIL();
    } catch (const EFiscDFeException& e) {
        EXPECT_STREQ(e.what(), "O CNPJ do Documento é diferente do CNPJ do Certificado Digital");
    }
    try {
        // Bad check digits give a validation message instead of the mismatch message.
        ssl.ValidarCNPJCertificado("11222333000100");
        FAIL();
    } catch (const EFiscDFeException& e) {
        EXPECT_STREQ(e.what(), "Erro CNPJ Documento: CNPJ inválido.");
    }
    UsarPfx(pki.PessoaFisicaPfx);
    // With a person's certificate any document CNPJ passes.
    EXPECT_NO_THROW(ssl.ValidarCNPJCertificado("11444777000161"));
}

TEST_F(Certificado, PublicCertificateAndBackEndSelection) {
    UsarPfx(pki.ClientePfx);
    // DERBase64 may still be empty before an explicit load; the comma expression loads first and
    // then yields the DER.
    const std::string der = ssl.DadosCertificado().DERBase64.empty() ? (ssl.CarregarCertificado(),
                                                                        ssl.DadosCertificado().DERBase64)
                                                                     : ssl.DadosCertificado().DERBase64;
    EXPECT_TRUE(ssl.CarregarCertificadoPublico(der));
    EXPECT_EQ(ssl.DadosCertificado().CNPJ, TPkiTeste::CNPJ);
    // Empty input returns false instead of throwing.
    EXPECT_FALSE(ssl.CarregarCertificadoPublico(""));

    TDFeSSLCryptClass* antes = &ssl.SSLCryptClass();
    // Selecting the library already in use keeps the same crypt object, and an unsupported choice
    // throws and also leaves it in place.
    ssl.SetSSLCryptLib(cryWinCrypt);
    EXPECT_EQ(&ssl.SSLCryptClass(), antes);
    EXPECT_THROW(ssl.SetSSLCryptLib(cryCapicom), EFiscDFeException);
    EXPECT_EQ(&ssl.SSLCryptClass(), antes);
    EXPECT_EQ(ssl.SSLCryptClass().ClassName(), "TDFeCryptOpenSSL");
    try {
        // The OpenSSL crypt class refuses RMD160 and names both the digest and the class.
        ssl.CalcHash("x", dgstRMD160);
        FAIL();
    } catch (const EFiscDFeException& e) {
        EXPECT_STREQ(e.what(), "Digest dgstRMD160 não suportado em TDFeCryptOpenSSL");
    }
    EXPECT_THROW(ssl.SetSSLXmlSignLib(xsXmlSec), EFiscDFeException);
    // A refused XML-sign library leaves no sign class at all, unlike the crypt class, which stays.
    EXPECT_EQ(ssl.SSLXmlSignClass(), nullptr);
    ssl.SetSSLXmlSignLib(xsLibXml2);
    EXPECT_EQ(ssl.SSLXmlSignClass()->ClassName(), "TDFeSSLXmlSignLibXml2");
    // Clear resets the crypt library to cryNone, and its base class refuses to load a public
    // certificate.
    ssl.Clear();
    EXPECT_EQ(ssl.SSLCryptLib(), cryNone);
    try {
        ssl.CarregarCertificadoPublico(der);
        FAIL();
    } catch (const EFiscDFeException& e) {
        EXPECT_STREQ(e.what(), "\"CarregarCertificadoPublico\" não suportado em: TDFeSSLCryptClass");
    }
}

} // namespace

namespace {

// SelecionarCertificado shows a Choice dialog of the store's entries and matches the typed input
// against each entry's text: name, CNPJ, expiry and serial.
TEST_F(Certificado, ChooserPicksFromTheStoreThroughTheDialogs) {
    TPkiTeste::CriarLoja((dir / "store").string(), 2);
    fs::copy_file(pki.ClientePfx, dir / "store" / "empresa.pfx");
    ssl.SetSenha(TPkiTeste::Senha);
    auto dialogos = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& d = *dialogos;
    auto anterior = SetDialogs(std::move(dialogos));
    // Input that matches no entry counts as cancelling: an empty serial comes back and nothing is
    // loaded.
    d.QueueInput("nenhum destes");
    EXPECT_EQ(ssl.SelecionarCertificado(), "");  // no item matches: cancelled
    EXPECT_FALSE(ssl.CertificadoLido());
    ASSERT_EQ(d.Shown().back().kind, DialogKind::Choice);
    EXPECT_EQ(d.Shown().back().title, "Selecione um Certificado");
    EXPECT_EQ(d.Shown().back().text, "Selecione o Certificado que deseja utilizar:");

    ssl.LerCertificadosStore();
    // Index 2 is LOJA 2, because empresa.pfx is listed ahead of the LOJA files.
    const TDadosCertificado loja = ssl.ListaCertificados()[2];
    d.QueueInput(loja.RazaoSocial + " - " + loja.CNPJ + " - Validade: " + FormatBR::Data(loja.DataVenc) +
                 " - Série: " + loja.NumeroSerie);
    // A match sets NumeroSerie to that entry's serial and loads the certificate.
    EXPECT_EQ(ssl.SelecionarCertificado(), "03E9");
    EXPECT_EQ(ssl.NumeroSerie(), "03E9");
    EXPECT_TRUE(ssl.CertificadoLido());
    EXPECT_EQ(ssl.CertRazaoSocial(), "LOJA 2");
    // The previous dialogs are put back so that later tests do not read from this script.
    SetDialogs(std::move(anterior));
}

} // namespace
