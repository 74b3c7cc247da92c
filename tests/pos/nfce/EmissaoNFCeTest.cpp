// The NFC-e of a closed order from the counter to the tax authority: the
// real fiscal component configured from the settings row, a real database
// and the fake authority on 127.0.0.1 (certificate from the store folder,
// chosen by its serial number).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <regex>
#include <thread>

#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/ui/InputLock.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/NFCeFixture.h"
#include "tests/support/Arquivos.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "tests/support/fiscal/RegrasAutorizacaoTeste.h"

namespace {

namespace fs = std::filesystem;
using TModo = TAutoridadeFiscalTeste::TModo;



std::string Entre(const std::string& xml, const std::string& tag) {
    const size_t a = xml.find("<" + tag + ">");
    if (a == std::string::npos) return {};
    const size_t i = a + tag.size() + 2;
    return xml.substr(i, xml.find("</" + tag + ">", i) - i);
}

class EmissaoNFCeTest : public NFCeFixture {
protected:
    void SetUp() override {
        NFCeFixture::SetUp();
        instalacao_ = std::make_unique<TInstalacaoFiscalTeste>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        const fs::path pasta = instalacao_->Pasta();
        const TPkiTeste& pki = instalacao_->Pki();
        fs::copy_file(pki.ClientePfx, pasta / "store" / "empresa.pfx");
        GravaTodos({
            SqlEmpresa(pasta, pki, 2),
            "delete from nfce_impressao",
        });
        // Where an installation keeps them beside the program.
        DM->NFCe.SSL().PastaCertificados = (pasta / "store").string();
        DM->NFCe.Configuracoes().Arquivos().SetIniServicos((pasta / "FiscNFeServicos.ini").string());
        autoridade_ = &instalacao_->Autoridade();
    }
    void TearDown() override {
        EXPECT_FALSE(InputLock::IsLocked());
        for (const std::string& erro : autoridade_->ErrosInternos()) ADD_FAILURE() << erro;
        NFCeFixture::TearDown();
        instalacao_.reset();
    }
    // Order 30: beer and dish with 10 % service, 2.00 off, paid with a
    // credit card and cash with change.
    static void PedidoCartaoEDinheiro(int pedido = 30) {
        Pedido(pedido, {{1, "2", "10", "20"}, {2, "1", "30", "30"}}, {{2, "40"}, {1, "20"}, {4, "2"}}, "2", "5");
    }
    bool Emite(int pedido = 30) {
        return EmitirNFCe(pedido, "12345678909", "JOSÉ D'ÁVILA", Currency(2), {{bcVisa, "A1B2C3"}});
    }
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> r;
        for (const auto& d : dialogos_->Shown()) r.push_back(d.text);
        return r;
    }

    std::unique_ptr<TInstalacaoFiscalTeste> instalacao_;
    TAutoridadeFiscalTeste* autoridade_ = nullptr;
};

TEST_F(EmissaoNFCeTest, AClosedOrderBecomesAnAuthorisedNFCe) {
    PedidoCartaoEDinheiro();
    ASSERT_TRUE(Emite()) << ::testing::PrintToString(Mensagens());
    EXPECT_TRUE(Mensagens().empty()) << ::testing::PrintToString(Mensagens());

    const auto nota = Linhas("select status, chave, protocolo, pdf, xml, numero, lote from nfce");
    ASSERT_EQ(nota.size(), 1u);
    const std::string chave = Consulta("select chave from nfce");
    ASSERT_EQ(chave.size(), 44u);
    EXPECT_EQ(Consulta("select status from nfce"), "A");
    EXPECT_EQ(Consulta("select protocolo from nfce"), autoridade_->ProtocoloDe(chave));
    EXPECT_EQ(Consulta("select pdf from nfce"), (instalacao_->Pasta() / "nfe" / "PDF" / (chave + "-nfe.pdf")).string());
    const std::string xml = Consulta("select xml from nfce");
    EXPECT_EQ(DM->vxml, xml);
    EXPECT_EQ(Linhas("select xml from nfce_impressao"), std::vector<std::string>{xml});

    // The stored document: the authorised wrapper, valid, its signature verified.
    const std::string nfeProc = LerArquivo(xml);
    EXPECT_TRUE(nfeProc.find("<nfeProc") != std::string::npos);
    EXPECT_EQ(ErrosEsquemaXsd(nfeProc, SchemasNFe + "/procNFe_v4.00.xsd"), std::vector<std::string>{});
    EXPECT_NO_THROW(SaidaComando("xmlsec1 --verify --trusted-pem " + Aspas(instalacao_->Pki().CaCert) +
                                 " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe " + Aspas(xml) + " 2>&1"));
    EXPECT_NE(nfeProc.find("<card><tpIntegra>2</tpIntegra><tBand>01</tBand><cAut>A1B2C3</cAut></card>"),
              std::string::npos);
    // The QR code of version 2 online: key|version|environment|CSC id|SHA-1 of those and the CSC.
    const std::string base = chave + "|2|2|1";
    const std::string qr = Entre(nfeProc, "qrCode");
    EXPECT_TRUE(qr.ends_with("?p=" + base + "|" + Sha1Hexa(base + CSCTeste))) << qr;
}

// The data module's own receipt: the one-line items use the receipt's whole
// width (its margins and item font), and emission and authorisation are
// printed in the same zone, São Paulo's, whatever the machine's zone.
TEST_F(EmissaoNFCeTest, TheDataModulesReceiptShowsWholeDescriptionsAndTheStatesTime) {
    Grava("update produtos set nome = 'PORCAO DE CAMARAO A PAULISTA' where codigo = 2");
    PedidoCartaoEDinheiro();
    ASSERT_TRUE(Emite()) << ::testing::PrintToString(Mensagens());
    TNotasFiscais& lista = DM->NFCe.NotasFiscais();
    lista.Clear();
    lista.LoadFromFile(Consulta("select xml from nfce"));
    lista.Items(0).ImprimirPDF();
    const std::string pdf = DM->DANFCeF.ArquivoPDF();
    lista.Clear();
    const std::string texto = TextoPdf(pdf);
    EXPECT_NE(texto.find("PORCAO DE CAMARAO A PAULISTA"), std::string::npos) << texto;
    EXPECT_NE(SaidaComando("pdffonts " + Aspas(pdf)).find("DejaVuSansMono"), std::string::npos);
    std::smatch emissao, autorizacao;
    ASSERT_TRUE(std::regex_search(texto, emissao, std::regex(R"(Série \d+ (\d\d/\d\d/\d{4} \d\d:\d\d))"))) << texto;
    ASSERT_TRUE(std::regex_search(texto, autorizacao,
                                  std::regex(R"(Data de Autorização (\d\d/\d\d/\d{4} \d\d:\d\d))")))
        << texto;
    // Both minutes of the same moment (the authority answers at once).
    const auto minutos = [](const std::string& t) {
        return std::stoi(t.substr(11, 2)) * 60 + std::stoi(t.substr(14, 2));
    };
    EXPECT_EQ(emissao[1].str().substr(0, 10), autorizacao[1].str().substr(0, 10));
    EXPECT_LE(std::abs(minutos(autorizacao[1]) - minutos(emissao[1])), 1) << emissao[1] << " / " << autorizacao[1];
}

// The two flags of the issue: not now writes the rows 'R' and sends
// nothing; an authorisation without the receipt flag queues no paper copy.
TEST_F(EmissaoNFCeTest, FlagsIssueLaterAndAuthoriseWithoutQueueingTheReceipt) {
    PedidoCartaoEDinheiro(30);
    ASSERT_TRUE(EmitirNFCe(30, "12345678909", "ANA", Currency(2), {bcVisa, "A1"}, false, true));
    EXPECT_EQ(Linhas("select status, chave from nfce where pedido = 30"), std::vector<std::string>{"R|"});
    EXPECT_EQ(Consulta("select count(*) from nfce_itens"), "3");
    EXPECT_TRUE(autoridade_->Pedidos().empty());
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "0");

    PedidoCartaoEDinheiro(31);
    ASSERT_TRUE(EmitirNFCe(31, "12345678909", "ANA", Currency(2), {bcVisa, "A1"}, true, false));
    EXPECT_EQ(Consulta("select status from nfce where pedido = 31"), "A");
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "0");
}

// 150, authorised out of time, is an authorisation like 100.
TEST_F(EmissaoNFCeTest, ALateAuthorisationIsStoredAsA) {
    PedidoCartaoEDinheiro();
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Autorizar150});
    ASSERT_TRUE(Emite());
    const std::string chave = Consulta("select chave from nfce");
    EXPECT_EQ(Linhas("select status, protocolo from nfce"),
              std::vector<std::string>{"A|" + autoridade_->ProtocoloDe(chave)});
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "1");
}

TEST_F(EmissaoNFCeTest, ARejectionLeavesNoRowsAndTheOrderCanBeIssuedAgain) {
    PedidoCartaoEDinheiro();
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao,
                           {TModo::Rejeitar, 539, "Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso"});
    EXPECT_FALSE(Emite());
    EXPECT_EQ(Mensagens(),
              std::vector<std::string>{"Erro: Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso"});
    for (const char* tabela : {"nfce", "nfce_itens", "NFCE_PAGCAIXA", "nfce_impressao"})
        EXPECT_EQ(Consulta(std::string("select count(*) from ") + tabela), "0") << tabela;

    ASSERT_TRUE(Emite());
    EXPECT_EQ(Linhas("select status, numero from nfce"), std::vector<std::string>{"A|43"});
}

// No answer: the rows stay 'R' with the key; the later protocol query finds
// the authorisation and the NFC-e becomes 'A' without being sent again.
TEST_F(EmissaoNFCeTest, ATimeOutLeavesRAndTheLaterQueryTurnsItA) {
    PedidoCartaoEDinheiro();
    DM->NFCe.Configuracoes().WebServices().SetTimeOut(1000);
    autoridade_->Atraso = std::chrono::milliseconds(2500);
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Atrasar});
    EXPECT_TRUE(Emite());
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_TRUE(Mensagens()[0].starts_with("A NFC-e foi enviada e a SEFAZ não respondeu")) << Mensagens()[0];
    const std::string chave = Consulta("select chave from nfce");
    EXPECT_EQ(Consulta("select status from nfce"), "R");
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "0");
    ASSERT_FALSE(autoridade_->EsperarProtocoloDe(chave).empty());

    // A row this young may still be waiting on another terminal: not asked.
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select status from nfce"), "R");

    Grava("update nfce set data = dateadd(-1 day to data)");
    ConsultaNFCePendentes();
    EXPECT_EQ(Linhas("select status, chave, protocolo from nfce"),
              std::vector<std::string>{"A|" + chave + "|" + autoridade_->ProtocoloDe(chave)});
    EXPECT_EQ(ErrosEsquemaXsd(LerArquivo(Consulta("select xml from nfce")), SchemasNFe + "/procNFe_v4.00.xsd"),
              std::vector<std::string>{});
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), 1u);
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "1");
}

// The authority failed before processing (SOAP Fault): the rows wait 'R';
// the later query learns that it does not know the key, and they go.
TEST_F(EmissaoNFCeTest, ASendTheAuthorityNeverProcessedIsDeletedByTheLaterQuery) {
    PedidoCartaoEDinheiro();
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    EXPECT_TRUE(Emite());
    EXPECT_EQ(Consulta("select status from nfce"), "R");
    Grava("update nfce set data = dateadd(-1 day to data)");
    ConsultaNFCePendentes();
    for (const char* tabela : {"nfce", "nfce_itens", "NFCE_PAGCAIXA", "nfce_impressao"})
        EXPECT_EQ(Consulta(std::string("select count(*) from ") + tabela), "0") << tabela;
    ASSERT_TRUE(Emite());  // the order is issued again
    EXPECT_EQ(Consulta("select status from nfce"), "A");
}

// Rows left 'R' before the key was kept were never sent: they go.
TEST_F(EmissaoNFCeTest, PendingRowsNeverSentAreDeleted) {
    PedidoCartaoEDinheiro();
    Grava("insert into nfce (codigo, pedido, status, data, hora, chave) values (900, 30, 'R', current_date - 1, "
          "current_time, '')");
    Grava("insert into nfce_itens (codigo, codnfe) values (900, 900)");
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select count(*) from nfce"), "0");
    EXPECT_EQ(Consulta("select count(*) from nfce_itens"), "0");
}

// Signing fails before anything is sent: the rows go with their message.
TEST_F(EmissaoNFCeTest, ACertificateNotInTheStoreSendsNothingAndKeepsNoRows) {
    PedidoCartaoEDinheiro();
    Grava("update configuracao set cert_serie = '0BADC0DE'");
    EXPECT_FALSE(Emite());
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_TRUE(Mensagens()[0].starts_with("Erro: ")) << Mensagens()[0];
    EXPECT_EQ(Consulta("select count(*) from nfce"), "0");
    EXPECT_EQ(Consulta("select count(*) from nfce_itens"), "0");
    EXPECT_TRUE(autoridade_->Pedidos().empty());
}

} // namespace
