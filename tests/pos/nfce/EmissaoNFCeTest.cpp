// The NFC-e of a closed order from the counter to the tax authority: the
// real fiscal component configured from the settings row, a real database
// and the fake authority on 127.0.0.1 (certificate from the store folder,
// chosen by its serial number).
#include <gtest/gtest.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <algorithm>
#include <iterator>
#include <regex>
#include <thread>

#include <sys/inotify.h>

#include <QDateEdit>

#include "backoffice/nfce/uPesqNFCe.h"
#include "fiscal/base/FiscDFeUtil.h"
#include "fiscal/base/FiscDataHora.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFeWebServices.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/ArquivoAtomico.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/Exception.h"
#include "platform/ui/InputLock.h"
#include "pos/comum/uGradeDados.h"
#include "pos/nfce/uConfiguraNFCe.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/pos/nfce/NFCeAutoridadeFixture.h"
#include "tests/support/Arquivos.h"
#include "tests/support/LeituraPdf.h"
#include "tests/support/PortasLocais.h"
#include "tests/support/fiscal/FormasDaResposta.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/VigiaPasta.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "tests/support/fiscal/RegrasAutorizacaoTeste.h"
#include "tests/support/pos/VendaExcluidaOutroTerminal.h"

namespace {

namespace fs = std::filesystem;
using TModo = TAutoridadeFiscalTeste::TModo;



std::string Entre(const std::string& xml, const std::string& tag) {
    const size_t a = xml.find("<" + tag + ">");
    if (a == std::string::npos) return {};
    const size_t i = a + tag.size() + 2;
    return xml.substr(i, xml.find("</" + tag + ">", i) - i);
}

class EmissaoNFCeTest : public NFCeAutoridadeFixture {
protected:
    void SetUp() override {
        NFCeAutoridadeFixture::SetUp();
        Grava("delete from nfce_impressao");
    }
    void TearDown() override {
        EXPECT_FALSE(InputLock::IsLocked());
        NFCeAutoridadeFixture::TearDown();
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
    // The row of order `pedido` asked with "Consulta NFCe" on the NFC-e
    // screen, which lists the rows of today.
    static void ConsultaNaTela(int pedido) {
        TfPesqNFCe tela(*DM, nullptr);
        tela.FormShow();
        const int codigo = std::stoi(Consulta("select codigo from nfce where pedido = " + std::to_string(pedido)));
        ASSERT_TRUE(DM->qconsNFCe.Locate("CODIGO", TDbValue(codigo)));
        tela.gridNFCe->SelecionaLinha(tela.gridNFCe->Modelo().Linha(DM->qconsNFCe.RecNo() - 1));
        tela.btnConsultaClick();
    }
    // A moment of the database server's clock: now (`sql` empty), or what
    // `sql` selects AS MOMENTO.
    static TDateTime NoServidor(const std::string& sql = "") {
        TDbQuery q(DM->Banco, &DM->transacao);
        q.SetSQL(sql.empty() ? "select current_timestamp as momento from rdb$database" : sql);
        q.Open();
        return q.FieldByName("MOMENTO").AsDateTime();
    }
    // The row of order `pedido` resolved by `consulta` while this terminal's
    // clock reads `relogio` (São Paulo's time, fixed): it waits, and its
    // message, returned, says not to issue another NFC-e and until when the
    // authority may still register it: ten minutes past its send on the
    // server's clock, told as the minutes then left on this terminal's clock.
    static std::string Aguarda(int pedido, TDateTime relogio, const std::function<void()>& consulta) {
        const TDateTime antes = NoServidor();
        consulta();
        const TDateTime depois = NoServidor();
        const std::string doPedido = " from nfce where pedido = " + std::to_string(pedido);
        EXPECT_EQ(Consulta("select status" + doPedido, "(apagada)"), "R");
        const std::string mensagem = Consulta("select mensagem" + doPedido);
        const std::string inicio = "Ainda não registrada pela SEFAZ, que pode registrá-la até ";
        const std::string fim = ": ela continua sendo consultada; não emita outra NFC-e para este pedido.";
        const size_t data = inicio.size(), tamanho = std::string("dd/mm/aaaa hh:mm:ss").size();
        if (!mensagem.starts_with(inicio) || mensagem.compare(data + tamanho, fim.size(), fim) != 0) {
            ADD_FAILURE() << mensagem;
            return mensagem;
        }
        const auto parte = [&mensagem, data](size_t i, size_t n) { return std::stoi(mensagem.substr(data + i, n)); };
        const double ate = EncodeDateTime(parte(6, 4), parte(3, 2), parte(0, 2), parte(11, 2), parte(14, 2),
                                          parte(17, 2)).Value();
        const double prazo = NoServidor("select dateadd(10 minute to criado) as momento" + doPedido).Value();
        const double segundo = 1.0 / 86400;
        EXPECT_GE(ate, relogio.Value() + prazo - depois.Value() - segundo) << mensagem;
        EXPECT_LE(ate, relogio.Value() + prazo - antes.Value() + segundo) << mensagem;
        return mensagem;
    }
    // The send of the row of order `pedido` (of every row, when 0) made
    // `minutos` ago on the database server's clock: pending from five
    // minutes on, past the minutes the authority may still register it
    // from ten on.
    static void EnviadaHa(int minutos, int pedido = 0) {
        Grava("update nfce set criado = dateadd(" + std::to_string(-minutos) + " minute to current_timestamp)" +
              (pedido ? " where pedido = " + std::to_string(pedido) : std::string()));
    }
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

// The document is written once per content: signed before sending, the
// authorised wrapper after it. Saves that repeat the same bytes write nothing.
TEST_F(EmissaoNFCeTest, AnAuthorisedIssueWritesItsDocumentOncePerContent) {
    const fs::path pasta = instalacao_->Pasta() / "nfe";
    fs::create_directories(pasta);
    const TVigiaPasta criacoes(pasta, IN_CREATE);  // every save creates a temporary of its own name
    PedidoCartaoEDinheiro();
    ASSERT_TRUE(Emite()) << ::testing::PrintToString(Mensagens());
    const fs::path xml = Consulta("select xml from nfce");
    ASSERT_TRUE(fs::equivalent(xml.parent_path(), pasta)) << xml;
    const std::vector<std::string> nomes = criacoes.Nomes();
    const std::string deste = "." + xml.filename().string();
    EXPECT_EQ(std::count_if(nomes.begin(), nomes.end(),
                            [&](const std::string& n) { return arquivo::EhTemporario(n) && n.starts_with(deste); }),
              2)
        << ::testing::PrintToString(nomes);
}

// The data module's own receipt: the one-line items use the receipt's whole
// width with its margins and its readable 9-pixel item font, and emission
// and authorisation are printed in the same zone, São Paulo's, whatever the
// machine's zone.
TEST_F(EmissaoNFCeTest, TheDataModulesReceiptFillsItsWidthAndShowsTheStatesTime) {
    Grava("update produtos set nome = 'PORCAO DE CAMARAO A PAULISTA' where codigo = 2");
    PedidoCartaoEDinheiro();
    ASSERT_TRUE(Emite()) << ::testing::PrintToString(Mensagens());
    TNotasFiscais& lista = DM->NFCe.NotasFiscais();
    lista.Clear();
    lista.LoadFromFile(Consulta("select xml from nfce"));
    lista.Items(0).ImprimirPDF();
    const std::string pdf = DM->DANFCe.ArquivoPDF();
    lista.Clear();
    const std::string texto = TextoPdf(pdf);
    // The description slot grows until the line fills the width less 40
    // pixels: 20 characters here (17 with the default margins, 18 with the
    // default item font, all of it with a font too small to read).
    EXPECT_TRUE(std::regex_search(texto, std::regex("PORCAO DE CAMARAO A +1 PRATO X 30,00"))) << texto;
    EXPECT_EQ(texto.find("PAULISTA"), std::string::npos) << texto;
    EXPECT_GT(MenorPalavraPdf(pdf), 5.0);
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

// The receipt flag: an authorisation without it queues no paper copy.
TEST_F(EmissaoNFCeTest, AnAuthorisationWithoutTheReceiptFlagQueuesNoReceipt) {
    PedidoCartaoEDinheiro(31);
    ASSERT_TRUE(EmitirNFCe(31, "12345678909", "ANA", Currency(2), {{bcVisa, "A1"}}, true, false));
    EXPECT_EQ(Consulta("select status from nfce where pedido = 31"), "A");
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "0");
}

// Written to be sent later: the rows and the card data are kept with their
// number, off-line and without a key, and nothing is sent; the resolution
// of pending rows, however old the row, leaves it alone; it is sent by the
// next issue, or from the management screen (ReenviaNFCe), and authorised
// with its own number and card data. A document that cannot be built yet
// leaves the row as it was, and the failure is told.
TEST_F(EmissaoNFCeTest, AnNFCeWrittenToBeSentLaterKeepsItsNumberUntilItIsSent) {
    enum class TEnvio { ProximaEmissao, TelaDeNFCe };
    for (const TEnvio envio : {TEnvio::ProximaEmissao, TEnvio::TelaDeNFCe}) {
        const bool tela = envio == TEnvio::TelaDeNFCe;
        SCOPED_TRACE(tela ? "Enviar NFCe" : "próxima emissão");
        GravaTodos({"delete from nfce_itens", "delete from NFCE_PAGCAIXA", "delete from nfce", "delete from pagcaixa",
                    "delete from itenspedido", "delete from pedido", "delete from nfce_impressao",
                    "delete from nfce_nao_autorizadas"});
        dialogos_->ClearShown();
        const size_t enviadas = autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size();
        PedidoCartaoEDinheiro(30);
        ASSERT_TRUE(EmitirNFCe(30, "12345678909", "ANA", Currency(2), {{bcMasterCard, "A1B2C3"}}, false, true));
        const std::string codigo = Consulta("select codigo from nfce where pedido = 30");
        const std::string numero = Consulta("select numero from nfce where pedido = 30");
        const std::string guardada = "O||" + numero + "|S";
        const auto linha = [&] { return Linhas("select status, chave, numero, adiada from nfce where pedido = 30"); };
        EXPECT_EQ(linha(), std::vector<std::string>{guardada});
        EXPECT_EQ(Linhas("select forma, tband, caut from NFCE_PAGCAIXA where nfce = " + codigo + " order by forma"),
                  (std::vector<std::string>{"0||", "2|1|A1B2C3"}));
        EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), enviadas);

        Grava("update nfce set criado = dateadd(-1 day to criado)");
        ConsultaNFCePendentes();
        EXPECT_EQ(linha(), std::vector<std::string>{guardada});
        EXPECT_EQ(Consulta("select count(*) from nfce_itens where codnfe = " + codigo), "3");
        EXPECT_EQ(Consulta("select count(*) from nfce_nao_autorizadas"), "0");

        // Its document cannot be built yet (an item's CEST is wrong): it is
        // not sent, the row waits as it was, and whoever sent it is told.
        const std::string item = " where nitem = 1 and codnfe = " + codigo;
        const std::string cest = Consulta("select cest from nfce_itens" + item);
        Grava("update nfce_itens set cest = '12'" + item);
        if (tela) {
            std::string erro;
            ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;  // as the screen does before sending
            EXPECT_THROW(ReenviaNFCe(std::stoi(codigo)), Exception);
        } else {
            PedidoCartaoEDinheiro(31);
            ASSERT_TRUE(Emite(31));
            EXPECT_EQ(Consulta("select status from nfce where pedido = 31"), "A");
            ASSERT_EQ(Mensagens().size(), 1u);
            EXPECT_TRUE(Mensagens()[0].starts_with("NFC-e nº " + numero + " do pedido 30 (guardada para envio): "
                                                   "Falha na validação dos dados da nota"))
                << Mensagens()[0];
            dialogos_->ClearShown();
        }
        Grava("update nfce_itens set cest = '" + cest + "'" + item);
        EXPECT_EQ(linha(), std::vector<std::string>{guardada});
        EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), enviadas + (tela ? 0 : 1));

        if (tela) {
            const std::string resposta = ReenviaNFCe(std::stoi(codigo));
            EXPECT_NE(resposta.find("<cStat>100</cStat>"), std::string::npos) << resposta;
        } else {
            PedidoCartaoEDinheiro(32);
            ASSERT_TRUE(Emite(32));
        }
        EXPECT_TRUE(Mensagens().empty()) << ::testing::PrintToString(Mensagens());
        const std::string chave = Consulta("select chave from nfce where pedido = 30");
        ASSERT_EQ(chave.size(), 44u);
        EXPECT_EQ(std::stoi(chave.substr(25, 9)), std::stoi(numero)) << chave;
        EXPECT_EQ(Linhas("select status, numero, protocolo from nfce where pedido = 30"),
                  std::vector<std::string>{"A|" + numero + "|" + autoridade_->ProtocoloDe(chave)});
        const std::string xml = Consulta("select xml from nfce where pedido = 30");
        const std::string nfeProc = LerArquivo(xml);
        EXPECT_EQ(ErrosEsquemaXsd(nfeProc, SchemasNFe + "/procNFe_v4.00.xsd"), std::vector<std::string>{});
        EXPECT_NE(nfeProc.find("<card><tpIntegra>2</tpIntegra><tBand>02</tBand><cAut>A1B2C3</cAut></card>"),
                  std::string::npos)
            << nfeProc;
        EXPECT_EQ(Consulta("select count(*) from nfce_impressao where xml = '" + xml + "'"), "1");
        EXPECT_EQ(Consulta("select count(*) from nfce_nao_autorizadas"), "0");
    }
}

// A row written to be sent later whose send met a failing authority (HTTP
// 500, nothing processed) waits 'R'; the protocol query finds its key
// unknown and puts it back 'O' with its signed document. By the next send
// that document is more than five minutes old, which the authority refuses
// (704): the send asks the old key and, unknown, builds the document anew
// with the time of that send and the same number. While the old key cannot
// be asked nothing is sent and the row stays as it was.
TEST_F(EmissaoNFCeTest, AnNFCeSentAgainAfterAFailedSendIsBuiltWithTheTimeOfThatSend) {
    PedidoCartaoEDinheiro(40);
    ASSERT_TRUE(EmitirNFCe(40, "", "", Currency(2), {{bcVisa, "A1"}}, false, true));
    const int codigo = std::stoi(Consulta("select codigo from nfce where pedido = 40"));
    const std::string numero = Consulta("select numero from nfce where pedido = 40");
    std::string erro;
    ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    EXPECT_THROW(ReenviaNFCe(codigo), Exception);
    EXPECT_EQ(Consulta("select status from nfce where pedido = 40"), "R");
    Grava("update nfce set criado = dateadd(-6 minute to criado)");
    ConsultaNFCePendentes();
    ASSERT_EQ(Consulta("select status from nfce where pedido = 40"), "O");

    // Its document as the minutes leave it: emitted ten minutes ago.
    TNotasFiscais& lista = DM->NFCe.NotasFiscais();
    lista.Clear();
    ASSERT_TRUE(lista.LoadFromFile(Consulta("select xml from nfce where pedido = 40")));
    NotaFiscal& velha = lista.Items(0);
    velha.NFe.Ide.dEmi = velha.NFe.Ide.dEmi - 10.0 / (24 * 60);
    lista.Assinar();
    velha.GravarXML();
    Grava("update nfce set chave = '" + velha.NumID() + "', xml = '" + velha.NomeArq + "' where pedido = 40");
    const std::string antiga = velha.NumID();
    lista.Clear();
    const auto linha = [] { return Linhas("select status, chave, numero from nfce where pedido = 40"); };
    const std::vector<std::string> guardada{"O|" + antiga + "|" + numero};
    ASSERT_EQ(linha(), guardada);

    const size_t enviadas = autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size();
    autoridade_->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {TModo::Falha500});
    EXPECT_THROW(ReenviaNFCe(codigo), Exception);
    EXPECT_EQ(linha(), guardada);
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), enviadas);

    const std::string resposta = ReenviaNFCe(codigo);
    EXPECT_NE(resposta.find("<cStat>100</cStat>"), std::string::npos) << resposta;
    const std::string chave = Consulta("select chave from nfce where pedido = 40");
    EXPECT_EQ(linha(), std::vector<std::string>{"A|" + chave + "|" + numero});
    EXPECT_EQ(Consulta("select protocolo from nfce where pedido = 40"), autoridade_->ProtocoloDe(chave));
    const auto consultas = autoridade_->Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo);
    ASSERT_FALSE(consultas.empty());
    EXPECT_NE(consultas.back().Dados.find("<chNFe>" + antiga + "</chNFe>"), std::string::npos)
        << consultas.back().Dados;
}

// A row saved for later whose first send the authority registers late: the
// send gets HTTP 500 while the authority keeps the document, the query says
// 217 and the row goes back 'O'. Sent again within the minutes the authority
// may still register the first document, the old key is still unknown,
// so the document is built anew (with the time of that send, under a new
// key), and right after that query the authority registers the first
// document. The rebuilt send then meets the number authorised under the
// old key (539 naming it), or its answer is lost too and the pending query
// asks the row's keys later: either way the old key's authorisation is
// stored with the document that went out under it (never written over),
// its own XML and receipt, the row dated as that document, and the cashier
// reads the authorisation. In one month and across the month's turn.
TEST_F(EmissaoNFCeTest, ASendAgainKeepsTheAuthorisationOfAFirstSendTheAuthorityRegistersLate) {
    const struct {
        const char* caso;
        TDateTime primeiro, segundo;
    } meses[] = {
        {"no mesmo mês", EncodeDateTime(2026, 12, 15, 12, 0, 0), EncodeDateTime(2026, 12, 15, 12, 4, 0)},
        {"na virada do mês", EncodeDateTime(2026, 12, 31, 23, 59, 0), EncodeDateTime(2027, 1, 1, 0, 0, 30)},
    };
    int pedido = 60;
    for (const auto& mes : meses) {
        for (const bool perdida : {false, true}) {
            SCOPED_TRACE(std::string(mes.caso) + (perdida ? ", resposta do reenvio perdida" : ", reenvio duplicado"));
            ++pedido;
            const std::string daLinha = " from nfce where pedido = " + std::to_string(pedido);
            Grava("delete from nfce_impressao");
            dialogos_->ClearShown();
            FixaRelogio(mes.primeiro);
            PedidoCartaoEDinheiro(pedido);
            ASSERT_TRUE(EmitirNFCe(pedido, "", "", Currency(2), {{bcVisa, "A1"}}, false, true));
            const int codigo = std::stoi(Consulta("select codigo" + daLinha));
            std::string erro;
            ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;
            autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao,
                                   TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(2));
            EXPECT_THROW(ReenviaNFCe(codigo), Exception);
            const std::string antiga = Consulta("select chave" + daLinha);
            const std::string arquivo = Consulta("select xml" + daLinha);
            const std::string assinado = LerArquivo(arquivo);
            ASSERT_EQ(Consulta("select status" + daLinha), "R");
            Grava("update nfce set criado = dateadd(-6 minute to criado) where codigo = " + std::to_string(codigo));
            ConsultaNFCePendentes();
            ASSERT_EQ(Consulta("select status" + daLinha), "O");
            ASSERT_EQ(autoridade_->ProtocoloDe(antiga), "");

            FixaRelogio(mes.segundo);
            if (perdida) {
                autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
                EXPECT_THROW(ReenviaNFCe(codigo), Exception);
                EXPECT_EQ(Consulta("select status" + daLinha), "R");
                Grava("update nfce set criado = dateadd(-6 minute to criado) where codigo = " +
                      std::to_string(codigo));
                ConsultaNFCePendentes();
            } else {
                std::string resposta;
                EXPECT_NO_THROW(resposta = ReenviaNFCe(codigo));
                EXPECT_NE(resposta.find("<cStat>100</cStat>"), std::string::npos) << resposta;
                EXPECT_NE(resposta.find("<chNFe>" + antiga + "</chNFe>"), std::string::npos) << resposta;
            }
            EXPECT_TRUE(Mensagens().empty()) << ::testing::PrintToString(Mensagens());
            const auto enviadas = autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao);
            const std::string nova = enviadas.back().Dados.substr(enviadas.back().Dados.find("Id=\"NFe") + 7, 44);
            EXPECT_NE(nova, antiga);
            EXPECT_EQ(nova.substr(25, 9), antiga.substr(25, 9));  // the same number
            EXPECT_EQ(autoridade_->ProtocoloDe(nova), "");
            const std::string protocolo = autoridade_->ProtocoloDe(antiga);
            ASSERT_FALSE(protocolo.empty());
            EXPECT_EQ(Linhas("select status, chave, protocolo, xml, data, hora" + daLinha),
                      std::vector<std::string>{"A|" + antiga + "|" + protocolo + "|" + arquivo + "|" +
                                               DataHoraDaLinha(mes.primeiro)});
            EXPECT_EQ(Linhas("select xml from nfce_impressao"), std::vector<std::string>{arquivo});
            // The authorised wrapper of the document that went out first.
            const std::string nfeProc = LerArquivo(arquivo);
            EXPECT_EQ(ErrosEsquemaXsd(nfeProc, SchemasNFe + "/procNFe_v4.00.xsd"), std::vector<std::string>{});
            EXPECT_EQ(FalhaAssinaturaXmlsec(nfeProc, instalacao_->Pki().CaCert, "infNFe"), "");
            EXPECT_EQ(Entre(nfeProc, "DigestValue"), Entre(assinado, "DigestValue"));
            EXPECT_EQ(Entre(nfeProc, "nProt"), protocolo);
            // The rebuilt document stays beside it, signed and never authorised.
            std::vector<fs::path> refeito;
            for (const auto& e : fs::recursive_directory_iterator(instalacao_->Pasta() / "nfe"))
                if (e.path().filename() == nova + "-nfe.xml") refeito.push_back(e.path());
            ASSERT_EQ(refeito.size(), 1u);
            EXPECT_EQ(LerArquivo(refeito[0]).find("<nfeProc"), std::string::npos);
            EXPECT_NE(LerArquivo(refeito[0]).find("<Signature"), std::string::npos);
        }
    }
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
              std::vector<std::string>{"Rejeição: Duplicidade de NF-e, com diferença na Chave de Acesso"});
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
    EXPECT_TRUE(Mensagens()[0].starts_with("A NFC-e do pedido 30 foi enviada e a SEFAZ não respondeu (TimeOut de "
                                           "Requisição)")) << Mensagens()[0];
    const std::string chave = Consulta("select chave from nfce");
    EXPECT_EQ(Consulta("select status from nfce"), "R");
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "0");
    ASSERT_FALSE(autoridade_->EsperarProtocoloDe(chave).empty());

    // A row this young may still be waiting on another terminal: not asked.
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select status from nfce"), "R");

    Grava("update nfce set criado = dateadd(-1 day to criado)");
    ConsultaNFCePendentes();
    EXPECT_EQ(Linhas("select status, chave, protocolo from nfce"),
              std::vector<std::string>{"A|" + chave + "|" + autoridade_->ProtocoloDe(chave)});
    EXPECT_EQ(ErrosEsquemaXsd(LerArquivo(Consulta("select xml from nfce")), SchemasNFe + "/procNFe_v4.00.xsd"),
              std::vector<std::string>{});
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), 1u);
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "1");
}

// The authority failed before processing (SOAP Fault): the rows wait 'R';
// the later query, once the authority could no longer register the
// document, learns that it does not know the key, and they go.
TEST_F(EmissaoNFCeTest, ASendTheAuthorityNeverProcessedIsDeletedByTheLaterQuery) {
    const TDateTime emissao = EncodeDateTime(2026, 12, 15, 12, 0, 0);
    FixaRelogio(emissao);
    PedidoCartaoEDinheiro();
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    EXPECT_TRUE(Emite());
    EXPECT_EQ(Consulta("select status from nfce"), "R");
    // The cashier reads what happened in one plain sentence.
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"A NFC-e do pedido 30 foi enviada e o servidor da SEFAZ respondeu com erro "
                                                    "(HTTP 500: erro interno do servidor). Ela será consultada "
                                                    "automaticamente nas próximas emissões."});
    Grava("update nfce set criado = dateadd(-1 day to criado)");
    FixaRelogio(EncodeDateTime(2026, 12, 15, 12, 10, 1));
    ConsultaNFCePendentes();
    for (const char* tabela : {"nfce", "nfce_itens", "NFCE_PAGCAIXA", "nfce_impressao"})
        EXPECT_EQ(Consulta(std::string("select count(*) from ") + tabela), "0") << tabela;
    ASSERT_TRUE(Emite());  // the order is issued again
    EXPECT_EQ(Consulta("select status from nfce"), "A");
}

// A counter's send that the authority keeps (HTTP 500) and registers late,
// right after a query that said it did not know the key (217): the row is
// not deleted while the authority may still register its document (ten
// minutes after its send, on the database server's clock), and its message
// says until when and not to issue another NFC-e; the late authorisation is
// then stored with the row's own XML, its date and one receipt, and the
// cashier is told. Answers dated past those minutes change nothing; once
// they have passed on the server's clock a key still unknown is unknown for
// good: the row goes and the order is issued again, and the authority,
// which no longer accepts the document (704), never registers it. Each
// authorisation granted has exactly one local 'A' row with its own XML and
// one receipt.
TEST_F(EmissaoNFCeTest, ACounterSendRegisteredLateAfterA217KeepsItsRowUntilItCanNoLongerBeRegistered) {
    const TDateTime inicio = EncodeDateTime(2026, 12, 15, 12, 0, 0);
    const auto depois = [&inicio](int minutos) { return TDateTime(inicio.Value() + minutos / 1440.0); };
    FixaRelogio(inicio);
    PedidoCartaoEDinheiro(30);
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(1));
    EXPECT_TRUE(Emite(30));
    const std::string chave = Consulta("select chave from nfce where pedido = 30");
    const std::string arquivo = Consulta("select xml from nfce where pedido = 30");
    const std::string numero = Consulta("select numero from nfce where pedido = 30");
    Grava("update nfce set criado = dateadd(-6 minute to criado)");
    FixaRelogio(depois(4));
    dialogos_->ClearShown();
    Aguarda(30, depois(4), ConsultaNFCePendentes);
    ASSERT_FALSE(autoridade_->ProtocoloDe(chave).empty()) << "a autoridade não registrou o envio";
    ASSERT_EQ(Consulta("select status from nfce where pedido = 30", "(apagada)"), "R");
    EXPECT_TRUE(Mensagens().empty()) << ::testing::PrintToString(Mensagens());

    ConsultaNFCePendentes();
    EXPECT_EQ(Linhas("select status, chave, xml, data, hora from nfce where pedido = 30"),
              std::vector<std::string>{"A|" + chave + "|" + arquivo + "|" + DataHoraDaLinha(inicio)});
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"A NFC-e nº " + numero + " do pedido 30, que a SEFAZ ainda não "
                                                    "tinha registrado, foi autorizada e gravada como a NFC-e do "
                                                    "pedido."});
    ConfereAutorizacoes();

    // Another send, kept and never registered: the row waits while the
    // server's clock says less than ten minutes since its send, though the
    // authority's answers are dated past them (it refuses the document
    // then), and goes once they have passed.
    FixaRelogio(depois(20));
    PedidoCartaoEDinheiro(31);
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(1));
    EXPECT_TRUE(Emite(31));
    const std::string outra = Consulta("select chave from nfce where pedido = 31");
    const std::string outroNumero = Consulta("select numero from nfce where pedido = 31");
    for (const int minutos : {26, 31}) {
        FixaRelogio(depois(minutos));
        EnviadaHa(minutos == 26 ? 6 : 9, 31);
        SCOPED_TRACE(minutos);
        Aguarda(31, depois(minutos), ConsultaNFCePendentes);
    }
    EXPECT_EQ(autoridade_->ProtocoloDe(outra), "");
    EnviadaHa(11, 31);
    ConsultaNFCePendentes();
    EXPECT_EQ(Linhas("select status from nfce where pedido = 31"), std::vector<std::string>{});
    EXPECT_EQ(Linhas("select numero from nfce_nao_autorizadas"), std::vector<std::string>{outroNumero});
    EXPECT_EQ(autoridade_->ProtocoloDe(outra), "");
    ASSERT_TRUE(Emite(31));
    EXPECT_EQ(Consulta("select status from nfce where pedido = 31"), "A");
    ConfereAutorizacoes();
}

// A terminal an hour behind the authority's clock (the authority an hour
// ahead): the authority's 217, an hour ahead of the terminal, changes
// nothing of the minutes the row waits, ten since its send on the database
// server's clock. Its first answer is only told as dated oddly (one answer
// may be); the second, an hour ahead again, confirms it, and the row's
// message tells the cashier that this terminal's clock is an hour behind.
// Once those minutes have passed the row goes and the order is issued again
// (the clock set right).
TEST_F(EmissaoNFCeTest, AClockBehindTheAuthoritysIsToldWithTheRowsMessageOnceTwoAnswersAgree) {
    FixaRelogio(EncodeDateTime(2026, 12, 15, 12, 0, 0), 3600);
    PedidoCartaoEDinheiro();
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    EXPECT_TRUE(Emite());
    EnviadaHa(6);
    FixaRelogio(EncodeDateTime(2026, 12, 15, 12, 4, 0), 3600);
    std::string mensagem = Aguarda(30, EncodeDateTime(2026, 12, 15, 12, 4, 0), ConsultaNFCePendentes);
    EXPECT_TRUE(mensagem.ends_with(" para este pedido. Resposta da SEFAZ com data estranha (15/12/2026 "
                                   "13:04:00 -03:00): não acerte o relógio por ela."))
        << mensagem;
    mensagem = Aguarda(30, EncodeDateTime(2026, 12, 15, 12, 4, 0), ConsultaNFCePendentes);
    EXPECT_TRUE(mensagem.ends_with(" para este pedido. Relógio deste terminal 60 min atrasado em relação ao da "
                                   "SEFAZ, que conta o prazo: acerte-o."))
        << mensagem;
    EnviadaHa(11);
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select count(*) from nfce"), "0");
    FixaRelogio(EncodeDateTime(2026, 12, 15, 13, 5, 0));
    ASSERT_TRUE(Emite());
    EXPECT_EQ(Consulta("select status from nfce"), "A");
    ConfereAutorizacoes();
}

// The moments the authority's answers (217 to a send it lost) say, each
// judged with the one before it, this terminal's clock right (São Paulo's
// time, -03:00): a moment a day off, with +14:00, with the -02:00 of a
// daylight saving that no longer exists, or of 1969 is told as dated oddly
// and never as a clock to move, however many times it comes; the right one
// says nothing; an hour off is dated oddly the first time and told as the
// clock an hour behind only when the next answer agrees within two minutes,
// and not when it does not. Each case starts after the answer that deletes
// the previous case's row, dated right.
TEST_F(EmissaoNFCeTest, TheClockIsToldOnlyByAnAnswersMomentThatCanBeSo) {
    const TDateTime inicio = EncodeDateTime(2026, 12, 15, 12, 0, 0);
    const auto as = [&inicio](int minutos) { return TDateTime(inicio.Value() + minutos / 1440.0); };
    const auto dataHora = [](TDateTime hora, const char* fuso) { return DataHoraParaISO(hora) + fuso; };
    const auto estranha = [](const std::string& momento) {
        return "Resposta da SEFAZ com data estranha (" + momento + "): não acerte o relógio por ela.";
    };
    const std::string certa = "";  // the answer as the authority dates it
    const struct {
        const char* caso;
        std::vector<std::string> dhRecbto;  // of each answer in turn
        std::vector<std::string> relogio;   // what the row's message then says of the clock ("" nothing)
    } casos[] = {
        {"um dia antes",
         {dataHora(as(4 - 1440), "-03:00"), dataHora(as(4 - 1440), "-03:00")},
         {estranha("14/12/2026 12:04:00 -03:00"), estranha("14/12/2026 12:04:00 -03:00")}},
        {"com +14:00",
         {dataHora(as(4), "+14:00"), dataHora(as(4), "+14:00")},
         {estranha("15/12/2026 12:04:00 +14:00"), estranha("15/12/2026 12:04:00 +14:00")}},
        {"com o -02:00 de um horário de verão que acabou",
         {dataHora(as(4), "-02:00"), dataHora(as(4), "-02:00")},
         {estranha("15/12/2026 12:04:00 -02:00"), estranha("15/12/2026 12:04:00 -02:00")}},
        {"em 1969", {"1969-12-31T21:00:00-03:00"}, {estranha("31/12/1969 21:00:00 -03:00")}},
        {"com um fuso que não existe", {dataHora(as(4), "-99:99")}, {"Resposta da SEFAZ com data estranha: "
                                                                     "não acerte o relógio por ela."}},
        {"a certa", {certa, certa}, {"", ""}},
        {"duas que concordam",
         {dataHora(as(64), "-03:00"), dataHora(as(65), "-03:00")},
         {estranha("15/12/2026 13:04:00 -03:00"),
          "Relógio deste terminal 61 min atrasado em relação ao da SEFAZ, que conta o prazo: acerte-o."}},
        {"duas que discordam",
         {dataHora(as(64), "-03:00"), dataHora(as(-56), "-03:00")},
         {estranha("15/12/2026 13:04:00 -03:00"), estranha("15/12/2026 11:04:00 -03:00")}},
    };
    int pedido = 30;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        FixaRelogio(inicio);
        PedidoCartaoEDinheiro(pedido);
        autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
        EXPECT_TRUE(Emite(pedido));
        EnviadaHa(6, pedido);
        FixaRelogio(as(4));
        for (size_t i = 0; i < c.dhRecbto.size(); ++i) {
            SCOPED_TRACE(i);
            autoridade_->FormaDaResposta = [dh = c.dhRecbto[i]](const std::string& corpo) {
                const size_t d = corpo.find("<dhRecbto>");
                if (dh.empty() || d == std::string::npos) return corpo;
                return corpo.substr(0, d + 10) + dh + corpo.substr(corpo.find("</dhRecbto>", d));
            };
            const std::string mensagem = Aguarda(pedido, as(4), ConsultaNFCePendentes);
            autoridade_->FormaDaResposta = nullptr;
            if (c.relogio[i].empty()) {
                EXPECT_EQ(mensagem.find("Relógio"), std::string::npos) << mensagem;
                EXPECT_EQ(mensagem.find("estranha"), std::string::npos) << mensagem;
            } else {
                EXPECT_TRUE(mensagem.ends_with(" para este pedido. " + c.relogio[i])) << mensagem;
            }
        }
        EnviadaHa(11, pedido);
        ConsultaNFCePendentes();
        EXPECT_EQ(Consulta("select count(*) from nfce where pedido = " + std::to_string(pedido)), "0");
        ++pedido;
    }
}

// This terminal's clock right, the authority's answers dated as each case
// says (minutes off the right time): every answer read is judged, an
// authorisation and the status service's answer as well as a refusal, so a
// refusal dated an hour ahead is confirmed only by the answer read just
// before it, and only when that one was read minutes before. A balanced
// authority with one node's clock an hour ahead gives the cases of hours.
TEST_F(EmissaoNFCeTest, OnlyTheAnswerReadJustBeforeAndRecentlyConfirmsTheClock) {
    const TDateTime inicio = EncodeDateTime(2026, 12, 15, 12, 0, 0);
    const auto as = [&inicio](int minutos) { return TDateTime(inicio.Value() + minutos / 1440.0); };
    const std::string recusa = "Rejeição: Falha no Schema XML da NFe";
    const auto estranha = [&](int minutos) {
        return recusa + ". Resposta da SEFAZ com data estranha (" + FormatarDataHora(as(minutos)) +
               " -03:00): não acerte o relógio por ela.";
    };
    const auto atrasado = [&](int minutos) {
        return recusa + ". Relógio deste terminal " + std::to_string(minutos) +
               " min atrasado em relação ao da SEFAZ, que conta o prazo: acerte-o.";
    };
    enum TResposta { Recusa, Autorizacao, Status };
    struct TPasso {
        int minuto;        // on this terminal's clock, from the start
        TResposta resposta;
        int adiantada;     // minutes the answer's dhRecbto is ahead of the right time
        std::string aviso; // of a refusal: what the cashier reads
    };
    const struct {
        const char* caso;
        std::vector<TPasso> passos;
    } casos[] = {
        {"autorizadas certas entre as recusas",
         {{0, Recusa, 60, estranha(60)}, {1, Autorizacao, 0, ""}, {2, Autorizacao, 0, ""}, {3, Autorizacao, 0, ""},
          {4, Autorizacao, 0, ""}, {5, Autorizacao, 0, ""}, {180, Recusa, 61, estranha(241)}}},
        {"três horas sem resposta entre as recusas", {{0, Recusa, 60, estranha(60)}, {180, Recusa, 61, estranha(241)}}},
        {"uma resposta lida há onze minutos", {{0, Recusa, 60, estranha(60)}, {11, Recusa, 61, estranha(72)}}},
        {"minutos entre as recusas", {{0, Recusa, 60, estranha(60)}, {3, Recusa, 61, atrasado(61)}}},
        {"uma autorização datada como elas entre as recusas",
         {{0, Recusa, 60, estranha(60)}, {2, Autorizacao, 60, ""}, {4, Recusa, 61, atrasado(61)}}},
        {"o status do serviço certo entre as recusas",
         {{0, Recusa, 60, estranha(60)}, {1, Status, 0, ""}, {2, Recusa, 61, estranha(63)}}},
        {"o status do serviço datado como elas",
         {{0, Status, 60, ""}, {2, Recusa, 61, atrasado(61)}}},
    };
    int pedido = 200;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        DM->NFCe.RelogioAutoridade() = TRelogioAutoridade();
        for (const TPasso& p : c.passos) {
            SCOPED_TRACE(p.minuto);
            FixaRelogio(as(p.minuto));
            autoridade_->FormaDaResposta = [dh = DataHoraParaISO(as(p.minuto + p.adiantada)) + "-03:00"](
                                               const std::string& corpo) {
                const size_t d = corpo.find("<dhRecbto>");
                if (d == std::string::npos) return corpo;
                return corpo.substr(0, d + 10) + dh + corpo.substr(corpo.find("</dhRecbto>", d));
            };
            dialogos_->ClearShown();
            if (p.resposta == Status) {
                std::string erro;
                ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;
                EXPECT_TRUE(DM->NFCe.WebServices().StatusServico.Executar());
            } else {
                PedidoCartaoEDinheiro(++pedido);
                if (p.resposta == Recusa)
                    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Rejeitar, 225, recusa});
                EXPECT_EQ(Emite(pedido), p.resposta == Autorizacao);
                EXPECT_EQ(Mensagens(), p.aviso.empty() ? std::vector<std::string>{}
                                                       : std::vector<std::string>{p.aviso});
            }
            autoridade_->FormaDaResposta = nullptr;
        }
    }
}

// The issuing terminal three hours ahead of the authority, its send kept by
// the authority (HTTP 500), which refuses the document when it comes to
// process it (dated ahead of its clock): the row waits no longer than ten
// minutes since its send on the database server's clock, its message
// saying that the first answer was dated oddly, then, the second agreeing,
// that this terminal's clock is 180 minutes ahead. The next issue on that
// clock is refused for its time (703), which confirms it: the cashier reads
// the authority's reason with the same warning; so does whoever sends again
// an NFC-e saved for later, and so does its row. With the clock set right every order is issued.
TEST_F(EmissaoNFCeTest, ATerminalHoursAheadWaitsTheServersMinutesAndIsToldWhyItIsRefused) {
    const TDateTime adiantado = EncodeDateTime(2026, 12, 15, 15, 0, 0);
    const auto depois = [&adiantado](int minutos) { return TDateTime(adiantado.Value() + minutos / 1440.0); };
    const std::string relogio =
        "Relógio deste terminal 180 min adiantado em relação ao da SEFAZ, que conta o prazo: acerte-o.";
    FixaRelogio(adiantado, -3 * 3600);
    PedidoCartaoEDinheiro(30);
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(1));
    EXPECT_TRUE(Emite(30));
    const std::string chave = Consulta("select chave from nfce where pedido = 30");
    for (const int minutos : {6, 9}) {
        FixaRelogio(depois(minutos), -3 * 3600);
        EnviadaHa(minutos, 30);
        SCOPED_TRACE(minutos);
        const std::string mensagem = Aguarda(30, depois(minutos), ConsultaNFCePendentes);
        // The first answer alone is only dated oddly; the second agrees.
        EXPECT_NE(mensagem.find(minutos == 6 ? "Resposta da SEFAZ com data estranha (15/12/2026 12:06:00 -03:00): "
                                               "não acerte o relógio por ela."
                                             : relogio),
                  std::string::npos)
            << mensagem;
    }
    EXPECT_EQ(autoridade_->ProtocoloDe(chave), "");

    const std::string recusa = "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento. " + relogio;
    PedidoCartaoEDinheiro(31);
    dialogos_->ClearShown();
    EXPECT_FALSE(Emite(31));
    EXPECT_EQ(Mensagens(), std::vector<std::string>{recusa});
    EXPECT_EQ(Consulta("select count(*) from nfce where pedido = 31"), "0");
    PedidoCartaoEDinheiro(32);
    ASSERT_TRUE(EmitirNFCe(32, "", "", Currency(2), {{bcVisa, "A1"}}, false, true));
    const int guardada = std::stoi(Consulta("select codigo from nfce where pedido = 32"));
    std::string erro;
    ASSERT_TRUE(ConfiguraNFCe(erro)) << erro;
    try {
        ReenviaNFCe(guardada);
        ADD_FAILURE() << "reenvio autorizado com o relógio adiantado";
    } catch (const Exception& e) {
        EXPECT_EQ(std::string(e.what()), "A NFC-e não foi autorizada: " + recusa);
    }
    EXPECT_EQ(Linhas("select status, mensagem from nfce where pedido = 32"), std::vector<std::string>{"O|" + recusa});

    EnviadaHa(11, 30);
    ConsultaNFCePendentes();
    EXPECT_EQ(Linhas("select status from nfce where pedido = 30"), std::vector<std::string>{});
    EXPECT_EQ(autoridade_->ProtocoloDe(chave), "");
    FixaRelogio(EncodeDateTime(2026, 12, 15, 12, 12, 0));
    ASSERT_TRUE(Emite(30));
    ASSERT_TRUE(Emite(31));
    const std::string resposta = ReenviaNFCe(guardada);
    EXPECT_NE(resposta.find("<cStat>100</cStat>"), std::string::npos) << resposta;
    EXPECT_EQ(Linhas("select pedido, status from nfce order by pedido"),
              (std::vector<std::string>{"30|A", "31|A", "32|A"}));
    ConfereAutorizacoes();
}

// The authority's refusal of this terminal's own NFC-e for its time (703,
// emitted after the authority received it) confirms by itself the clock its
// answer shows, three hours ahead, with no answer before it; an answer of
// that refusal dated with +14:00, or dated so that the clock would be
// behind, confirms nothing, and the cashier reads the authority's reason
// alone.
TEST_F(EmissaoNFCeTest, ARefusalForTheTimeConfirmsTheClockItsAnswerShows) {
    FixaRelogio(EncodeDateTime(2026, 12, 15, 15, 0, 0), -3 * 3600);
    const std::string recusa = "Rejeição: Data-Hora de Emissão posterior ao horário de recebimento";
    const struct {
        const char* caso;
        std::string dhRecbto;  // "" for the answer as the authority dates it
        std::string mensagem;
    } casos[] = {
        {"a resposta da SEFAZ", "",
         recusa + ". Relógio deste terminal 180 min adiantado em relação ao da SEFAZ, que conta o prazo: acerte-o."},
        {"com +14:00", "2026-12-15T12:00:00+14:00", recusa},
        {"com o terminal atrasado", "2026-12-15T16:00:00-03:00", recusa},
    };
    int pedido = 30;
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        PedidoCartaoEDinheiro(pedido);
        dialogos_->ClearShown();
        autoridade_->FormaDaResposta = [dh = c.dhRecbto](const std::string& corpo) {
            const size_t d = corpo.find("<dhRecbto>");
            if (dh.empty() || d == std::string::npos) return corpo;
            return corpo.substr(0, d + 10) + dh + corpo.substr(corpo.find("</dhRecbto>", d));
        };
        EXPECT_FALSE(Emite(pedido));
        autoridade_->FormaDaResposta = nullptr;
        EXPECT_EQ(Mensagens(), std::vector<std::string>{c.mensagem});
        EXPECT_EQ(Consulta("select count(*) from nfce where pedido = " + std::to_string(pedido)), "0");
        ++pedido;
    }
}

// The authority's answer in each form a server may write its envelope: the
// authorisation is read as the plain one, and the NFC-e keeps its protocol.
TEST_F(EmissaoNFCeTest, AnAuthorisationInAnyFormOfTheAnswerLeavesTheNFCeWithItsProtocol) {
    int pedido = 30;
    for (const TFormaResposta& forma : FormasDoResultado("nfeResultMsg")) {
        SCOPED_TRACE(forma.nome);
        PedidoCartaoEDinheiro(pedido);
        autoridade_->FormaDaResposta = forma.escrever;
        EXPECT_TRUE(Emite(pedido));
        autoridade_->FormaDaResposta = nullptr;
        const std::string doPedido = " from nfce where pedido = " + std::to_string(pedido);
        const std::string chave = Consulta("select chave" + doPedido);
        EXPECT_FALSE(autoridade_->ProtocoloDe(chave).empty());
        EXPECT_EQ(Linhas("select status, protocolo" + doPedido),
                  std::vector<std::string>{"A|" + autoridade_->ProtocoloDe(chave)});
        ++pedido;
    }
    ConfereAutorizacoes();
}

// An answer 217 dated off (a day or an hour before, as an out-of-date zone
// table writes São Paulo's December time with -02:00, with +14:00, eleven
// or nine minutes before the emission, a day ahead, in 2099, with an offset
// no zone has) or the real one, to a counter's send the authority kept
// (HTTP 500) and registers right after that answer. Within the ten minutes
// since the send on the database server's clock the row is kept, whatever
// the answer's time: its message says not to issue another NFC-e and, when
// the answer is more than five minutes off this terminal's clock, that it
// was dated oddly (one answer alone never tells the clock to be moved). The next query stores the authorisation once and the
// cashier is told; the order is never authorised twice. Through the
// resolution of pending rows and through "Consulta NFCe".
TEST_F(EmissaoNFCeTest, A217DatedOffNeverDeletesARowTheAuthorityThenRegisters) {
    const TDateTime inicio(Date().Value() + 0.5);  // today, as the NFC-e screen lists
    const auto as = [&inicio](int minutos) { return TDateTime(inicio.Value() + minutos / 1440.0); };
    const auto dataHora = [](TDateTime hora, const char* fuso) { return DataHoraParaISO(hora) + fuso; };
    const struct {
        const char* caso;
        std::string dhRecbto;  // "" for the answer as the authority dates it
        bool estranha;         // the row's message says the answer was dated oddly (else nothing of the clock)
    } casos[] = {
        {"um dia antes", dataHora(as(4 - 1440), "-03:00"), true},
        {"uma hora antes, com -02:00", dataHora(as(4), "-02:00"), true},
        {"com +14:00", dataHora(as(4), "+14:00"), true},
        {"11 min antes da emissão", dataHora(as(-11), "-03:00"), true},
        {"9 min antes da emissão", dataHora(as(-9), "-03:00"), true},
        {"um dia depois", dataHora(as(4 + 1440), "-03:00"), true},
        {"em 2099", "2099" + dataHora(as(4), "-03:00").substr(4), true},
        {"fuso que não existe", dataHora(as(4), "-99:99"), true},
        {"a resposta da SEFAZ", "", false},
    };
    int pedido = 30;
    for (const bool tela : {false, true}) {
        for (const auto& c : casos) {
            SCOPED_TRACE(std::string(c.caso) + (tela ? ", Consulta NFCe" : ", resolução das pendentes"));
            FixaRelogio(inicio);
            PedidoCartaoEDinheiro(pedido);
            autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao,
                                   TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(1));
            EXPECT_TRUE(Emite(pedido));
            const std::string doPedido = " from nfce where pedido = " + std::to_string(pedido);
            const std::string chave = Consulta("select chave" + doPedido);
            const std::string numero = Consulta("select numero" + doPedido);
            EnviadaHa(6, pedido);
            FixaRelogio(as(4));
            dialogos_->ClearShown();
            autoridade_->FormaDaResposta = [dh = c.dhRecbto](const std::string& corpo) {
                const size_t i = corpo.find("<dhRecbto>");
                if (dh.empty() || corpo.find("<cStat>217</cStat>") == std::string::npos || i == std::string::npos)
                    return corpo;
                return corpo.substr(0, i + 10) + dh + corpo.substr(corpo.find("</dhRecbto>", i));
            };
            const auto consulta = [&] { tela ? ConsultaNaTela(pedido) : ConsultaNFCePendentes(); };
            const std::string mensagem = Aguarda(pedido, as(4), consulta);
            autoridade_->FormaDaResposta = nullptr;
            ASSERT_FALSE(autoridade_->ProtocoloDe(chave).empty()) << "a autoridade não registrou o envio";
            ASSERT_EQ(Consulta("select status" + doPedido, "(apagada)"), "R");
            EXPECT_EQ(mensagem.find("Relógio"), std::string::npos) << mensagem;
            EXPECT_EQ(mensagem.find("Resposta da SEFAZ com data estranha") != std::string::npos, c.estranha)
                << mensagem;
            EXPECT_EQ(Mensagens(),
                      (tela ? std::vector<std::string>{"Motivo: " + mensagem} : std::vector<std::string>{}));

            dialogos_->ClearShown();
            consulta();
            EXPECT_EQ(Linhas("select status, chave, protocolo" + doPedido),
                      std::vector<std::string>{"A|" + chave + "|" + autoridade_->ProtocoloDe(chave)});
            const std::string avisada = "A NFC-e nº " + numero + " do pedido " + std::to_string(pedido) +
                                        ", que a SEFAZ ainda não tinha registrado, foi autorizada e gravada como a "
                                        "NFC-e do pedido.";
            EXPECT_EQ(Mensagens(), (tela ? std::vector<std::string>{avisada, "NFCe Autorizada!"}
                                         : std::vector<std::string>{avisada}));
            EXPECT_FALSE(Emite(pedido));  // one NFC-e per order
            ++pedido;
        }
    }
    ConfereAutorizacoes();
}

// The row that the authority said it did not know yet keeps that state
// whatever message a later query without an answer gives it: when the late
// authorisation comes, the cashier is told.
TEST_F(EmissaoNFCeTest, ALateAuthorisationIsToldAfterAQueryWithoutAnswer) {
    FixaRelogio(EncodeDateTime(2026, 12, 15, 12, 0, 0));
    PedidoCartaoEDinheiro();
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, TAutoridadeFiscalTeste::TProgramacao::RegistroTardio(1));
    EXPECT_TRUE(Emite());
    Grava("update nfce set criado = dateadd(-6 minute to criado)");
    FixaRelogio(EncodeDateTime(2026, 12, 15, 12, 3, 0));
    ConsultaNFCePendentes();
    EXPECT_TRUE(Consulta("select mensagem from nfce").starts_with("Ainda não registrada pela SEFAZ"));
    autoridade_->EsperarRegistrosTardios();
    autoridade_->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {TModo::Falha500});
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select status from nfce"), "R");
    EXPECT_FALSE(Consulta("select mensagem from nfce").starts_with("Ainda não registrada pela SEFAZ"));
    dialogos_->ClearShown();
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select status from nfce"), "A");
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"A NFC-e nº " + Consulta("select numero from nfce") +
                                                    " do pedido 30, que a SEFAZ ainda não tinha registrado, foi "
                                                    "autorizada e gravada como a NFC-e do pedido."});
    ConfereAutorizacoes();
}

// One NFC-e per order: an order that already has an NFC-e row, whatever
// its status, is refused with that NFC-e named and the cashier sent to the
// NFC-e screen, and so is an order that no longer exists; nothing is drawn,
// written or sent.
TEST_F(EmissaoNFCeTest, AnOrderWithAnNFCeOrNoLongerThereIsRefused) {
    PedidoCartaoEDinheiro(30);
    ASSERT_TRUE(Emite(30));
    PedidoCartaoEDinheiro(31);
    ASSERT_TRUE(EmitirNFCe(31, "", "", Currency(2), {{bcVisa, "A1B2C3"}}, false));
    const std::string numero30 = Consulta("select numero from nfce where pedido = 30");
    const std::string numero31 = Consulta("select numero from nfce where pedido = 31");
    const std::string proximo = Consulta("select geral_nfce from configuracao");
    const std::string fim = "): nenhuma outra foi emitida. Acesse a tela de NFCe para ter acesso aos dados.";
    const struct {
        int pedido;
        std::string texto;
    } casos[] = {
        {30, "A venda nº 30 já tem a NFC-e nº " + numero30 + " (autorizada" + fim},
        {31, "A venda nº 31 já tem a NFC-e nº " + numero31 + " (off-line, aguardando envio" + fim},
        {99, "A venda nº 99 não existe mais. Nenhuma NFC-e foi emitida."},
    };
    for (const auto& c : casos) {
        dialogos_->ClearShown();
        EXPECT_FALSE(Emite(c.pedido)) << c.pedido;
        EXPECT_EQ(Mensagens(), std::vector<std::string>{c.texto});
    }
    EXPECT_EQ(Consulta("select count(*) from nfce"), "2");
    EXPECT_EQ(Consulta("select geral_nfce from configuracao"), proximo);
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), 1u);
}

// The deletion of the sale on another terminal takes the order's row before
// anything else and holds it to its commit: an issue begun meanwhile waits
// for it, then finds the order gone and tells who deleted it, where and
// when; nothing is drawn, written or sent.
TEST_F(EmissaoNFCeTest, AnIssueWaitsForADeletionUnderWayAndFindsTheOrderGone) {
    PedidoCartaoEDinheiro(30);
    Grava("update or insert into usuarios (codigo, login, senha) values (2, 'bia', 'x') matching (codigo)");
    const std::string proximo = Consulta("select geral_nfce from configuracao");
    bool emitida = true;
    EXPECT_TRUE(ExclusaoDurante(*db_, 30, 2, 2, [&] { emitida = Emite(30); }));
    EXPECT_FALSE(emitida);
    EXPECT_EQ(Mensagens(), std::vector<std::string>{ExcluidaNoOutroTerminal(*db_, 30, 2, "bia") +
                                                    " Nenhuma NFC-e foi emitida."});
    EXPECT_EQ(Consulta("select count(*) from nfce"), "0");
    EXPECT_EQ(Consulta("select geral_nfce from configuracao"), proximo);
    EXPECT_TRUE(autoridade_->Pedidos(TAutoridadeFiscalTeste::Autorizacao).empty());
}

// The keys a row sent before go with the row, and a code drawn again (a
// generator set back by a restore) inherits none left under it by a row an
// older program deleted: the authorisation of that other sale is never
// stored as this row's.
TEST_F(EmissaoNFCeTest, AReusedCodeInheritsNoEarlierKeysAndADeletedRowTakesItsOwn) {
    const TDateTime inicio = EncodeDateTime(2026, 12, 15, 12, 0, 0);
    FixaRelogio(inicio);
    PedidoCartaoEDinheiro(30);
    ASSERT_TRUE(Emite(30));
    const std::string daOutraVenda = Consulta("select chave from nfce where pedido = 30");
    ASSERT_FALSE(autoridade_->ProtocoloDe(daOutraVenda).empty());
    // Left under the next code by a row deleted before.
    const std::string proximo = Consulta("select gen_id(GEN_NFCE, 0) + 1 from rdb$database");
    Grava("insert into NFCE_ANTERIORES (nfce, chave, xml) select " + proximo + ", chave, xml from nfce where pedido = 30");

    PedidoCartaoEDinheiro(31);
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
    EXPECT_TRUE(Emite(31));
    ASSERT_EQ(Consulta("select codigo from nfce where pedido = 31"), proximo);
    const std::string numero = Consulta("select numero from nfce where pedido = 31");
    // A key of its own number it sent before, kept as a send again keeps it.
    const std::string anterior = GerarChaveAcesso(35, inicio, "11222333000181", 1, std::stoi(numero), 1, 12345678, 65);
    Grava("insert into NFCE_ANTERIORES (nfce, chave, xml) values (" + proximo + ", '" + anterior + "', '')");
    Grava("update nfce set criado = dateadd(-1 hour to criado) where pedido = 31");
    FixaRelogio(EncodeDateTime(2026, 12, 15, 12, 30, 0));
    ConsultaNFCePendentes();
    EXPECT_EQ(Linhas("select status from nfce where pedido = 31"), std::vector<std::string>{});
    EXPECT_EQ(Linhas("select chave from NFCE_ANTERIORES where nfce = " + proximo), std::vector<std::string>{});
    EXPECT_EQ(Linhas("select status, chave from nfce"), std::vector<std::string>{"A|" + daOutraVenda});
    ConfereAutorizacoes();
}

// Rows left 'R' before the key was kept were never sent: they go.
TEST_F(EmissaoNFCeTest, PendingRowsNeverSentAreDeleted) {
    PedidoCartaoEDinheiro();
    Grava("insert into nfce (codigo, pedido, status, criado, chave) values (900, 30, 'R', current_date - 1, '')");
    Grava("insert into nfce_itens (codigo, codnfe) values (900, 900)");
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select count(*) from nfce"), "0");
    EXPECT_EQ(Consulta("select count(*) from nfce_itens"), "0");
}

// The files the fiscal component left in the installation's NFC-e folder.
int ArquivosEm(const fs::path& pasta) {
    if (!fs::exists(pasta)) return 0;
    int n = 0;
    for (const auto& e : fs::recursive_directory_iterator(pasta)) n += e.is_regular_file();
    return n;
}

// What an issue needs is checked before a number is drawn: an issue that
// cannot succeed spends no number, writes no row, leaves no file and sends
// nothing, and says what to fix and where.
TEST_F(EmissaoNFCeTest, AnIssueThatCannotSucceedDrawsNoNumberAndSaysWhatToFix) {
    PedidoCartaoEDinheiro();
    const fs::path store = instalacao_->Pasta() / "store";
    fs::copy_file(instalacao_->Pki().ClienteVencidoPfx, store / "vencido.pfx");
    const std::string serieVencido = SaidaComando(
        "openssl pkcs12 -legacy -in " + Aspas((store / "vencido.pfx").string()) + " -nokeys -clcerts -passin pass:" +
        TPkiTeste::Senha + " 2>/dev/null | openssl x509 -noout -serial | cut -d= -f2 | tr -d '\n'");
    ASSERT_FALSE(serieVencido.empty());
    const struct {
        const char* caso;
        std::string ajuste;
        std::string mensagem;
    } casos[] = {
        {"sem certificado", "cert_serie = ''",
         "Certificado digital não configurado: informe o número de série e a senha do certificado em "
         "Configurações, página \"NFCe\"."},
        {"certificado fora do repositório", "cert_serie = '0BADC0DE'", "Certificado digital não pôde ser aberto"},
        {"senha errada", "cert_senha = 'errada'", "Certificado digital não pôde ser aberto"},
        {"certificado vencido", "cert_serie = '" + serieVencido + "'", "Certificado digital vencido em "},
        {"pasta de schemas sem o schema", "geral_dirschemas = '" + instalacao_->Pasta().string() + "'",
         "A pasta dos schemas da NFC-e (" + instalacao_->Pasta().string() + "/) não tem o schema da NFC-e"},
        {"sem CSC", "geral_token = ''",
         "CSC da NFC-e não informado: preencha o ID Token e o Token/CSC em Configurações, página \"NFCe\"."},
        {"sem identificador do CSC", "geral_idtoken = ''", "CSC da NFC-e não informado"},
    };
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        ConfiguraEmpresa();
        Grava("update configuracao set " + c.ajuste);
        DM->qConfig.Close();  // the settings row read again
        dialogos_->ClearShown();
        EXPECT_FALSE(Emite());
        ASSERT_EQ(Mensagens().size(), 1u);
        EXPECT_TRUE(Mensagens()[0].starts_with(c.mensagem)) << Mensagens()[0];
        EXPECT_EQ(Consulta("select geral_nfce || '|' || geral_lote from configuracao"), "41|7");
        EXPECT_EQ(Consulta("select count(*) from nfce"), "0");
        EXPECT_EQ(Consulta("select count(*) from nfce_itens"), "0");
        EXPECT_EQ(ArquivosEm(instalacao_->Pasta() / "nfe"), 0);
    }
    EXPECT_TRUE(autoridade_->Pedidos().empty());
    ConfiguraEmpresa();
    DM->qConfig.Close();
    ASSERT_TRUE(Emite());
    EXPECT_EQ(Linhas("select status, numero from nfce"), std::vector<std::string>{"A|42"});
}

// A request that never left the terminal (the authority's server not
// reached) was not received: the rows go and the cashier is told so, in
// Portuguese, not that the authority did not answer.
TEST_F(EmissaoNFCeTest, ASendThatNeverLeftTheTerminalIsNotReportedAsUnanswered) {
    PedidoCartaoEDinheiro();
    const fs::path ini = instalacao_->Pasta() / "FiscNFeServicos.ini";
    const std::string tabela = LerArquivo(ini);
    const std::string porta = autoridade_->Url(TAutoridadeFiscalTeste::Autorizacao);
    const std::string hostPorta = porta.substr(0, porta.find('/', 8));  // https://127.0.0.1:PORT
    std::string fechada = tabela;
    for (size_t p; (p = fechada.find(hostPorta)) != std::string::npos;)
        fechada.replace(p, hostPorta.size(), "https://127.0.0.1:" + std::to_string(PortaLivre()));
    std::ofstream(ini, std::ios::binary | std::ios::trunc) << fechada;

    EXPECT_FALSE(Emite());
    ASSERT_EQ(Mensagens().size(), 1u);
    const std::string m = Mensagens()[0];
    EXPECT_TRUE(m.starts_with("A NFC-e do pedido 30 não foi enviada, a SEFAZ não pôde ser alcançada (Conexão com o "
                              "Servidor falhou)")) << m;
    for (const char* ingles : {"Failed", "connect to", "refused", "Could not"})
        EXPECT_EQ(m.find(ingles), std::string::npos) << m;
    // Nothing waits for an answer: the order is free to be issued again.
    EXPECT_EQ(Consulta("select count(*) from nfce"), "0");
    EXPECT_EQ(Consulta("select count(*) from nfce_itens"), "0");
}

// The schema's own errors behind "Falha na validação dos dados da nota"
// are kept in the program folder's log, which the message names.
TEST_F(EmissaoNFCeTest, TheSchemaErrorsOfAFailedValidationAreLogged) {
    PedidoCartaoEDinheiro();
    Grava("update produtos set cest = '12' where codigo = 1");
    const bool emitida = Emite();
    Grava("update produtos set cest = '0302100' where codigo = 1");
    EXPECT_FALSE(emitida);
    const std::string log = DM->vcam + "nfce-erros.log";
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_TRUE(Mensagens()[0].starts_with("Falha na validação dos dados da nota: 42")) << Mensagens()[0];
    EXPECT_TRUE(Mensagens()[0].ends_with("(detalhes em " + log + ")")) << Mensagens()[0];
    ASSERT_TRUE(fs::exists(log));
    EXPECT_NE(LerArquivo(log).find("CEST"), std::string::npos) << LerArquivo(log);
    EXPECT_EQ(Consulta("select count(*) from nfce"), "0");
}

// Rows left waiting by earlier issues cost the cashier one exchange at
// most: one of them is asked after the issue, the one asked least recently.
TEST_F(EmissaoNFCeTest, PendingRowsCostTheCashierOneExchangeAtMost) {
    PedidoCartaoEDinheiro();
    ASSERT_TRUE(Emite());
    for (int codigo = 901; codigo <= 905; ++codigo)
        Grava("insert into nfce (codigo, pedido, numero, status, chave, xml, criado) select " + std::to_string(codigo) +
              ", pedido, numero, 'R', chave, xml, dateadd(-1 hour to current_timestamp) from nfce where status = 'A'");
    // Time enough for an issue's own exchange on a loaded machine; the
    // queries are answered later still.
    DM->NFCe.Configuracoes().WebServices().SetTimeOut(3000);
    autoridade_->Atraso = std::chrono::milliseconds(4000);
    for (int i = 0; i < 5; ++i)
        autoridade_->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {TModo::Atrasar});

    PedidoCartaoEDinheiro(31);
    ASSERT_TRUE(Emite(31));
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo).size(), 1u);
    const auto perguntada = Linhas("select codigo, mensagem from nfce where consultado is not null");
    ASSERT_EQ(perguntada.size(), 1u);
    EXPECT_EQ(perguntada[0], "901|TimeOut de Requisição");

    PedidoCartaoEDinheiro(32);
    ASSERT_TRUE(Emite(32));
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::ConsultaProtocolo).size(), 2u);
    EXPECT_EQ(Linhas("select codigo from nfce where consultado is not null order by codigo"),
              (std::vector<std::string>{"901", "902"}));
}

// The age of a pending row is the database server's, and a row whose
// issue is still running (its row locked) is never taken for a dead one.
TEST_F(EmissaoNFCeTest, TheResolutionLeavesAloneRowsALiveIssueMayOwn) {
    PedidoCartaoEDinheiro();
    // Written a minute ago by the server's clock, on a terminal whose clock is two days behind.
    Grava("insert into nfce (codigo, pedido, status, chave, data, hora, criado) values (910, 30, 'R', '', "
          "current_date - 2, current_time, dateadd(-1 minute to current_timestamp))");
    // A day old, and its issue still running on another terminal.
    Grava("insert into nfce (codigo, pedido, status, chave, data, hora, criado) values (911, 30, 'R', '', "
          "current_date, current_time, dateadd(-1 day to current_timestamp))");
    // A day old and nobody's: it was never sent, it goes.
    Grava("insert into nfce (codigo, pedido, status, chave, data, hora, criado) values (912, 30, 'R', '', "
          "current_date, current_time, dateadd(-1 day to current_timestamp))");
    auto outro = db_->Connect();
    TDbTransaction emissao(*outro);
    TDbQuery trava(*outro, &emissao);
    trava.SetSQL("select codigo from nfce where codigo = 911 with lock");
    trava.Open();

    ConsultaNFCePendentes();
    EXPECT_EQ(Linhas("select codigo from nfce order by codigo"), (std::vector<std::string>{"910", "911"}));
    emissao.Rollback();
}

// A file of a pending row that was cut (an older program killed while
// rewriting it): the row is asked by its key and its authorisation kept.
TEST_F(EmissaoNFCeTest, APendingRowWhoseFileIsLostIsAskedByItsKey) {
    PedidoCartaoEDinheiro();
    DM->NFCe.Configuracoes().WebServices().SetTimeOut(1000);
    autoridade_->Atraso = std::chrono::milliseconds(1500);
    autoridade_->Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Atrasar});
    ASSERT_TRUE(Emite());
    const std::string chave = Consulta("select chave from nfce");
    ASSERT_FALSE(autoridade_->EsperarProtocoloDe(chave).empty());
    std::ofstream(Consulta("select xml from nfce"), std::ios::trunc);  // 0 bytes
    Grava("update nfce set criado = dateadd(-1 hour to criado)");
    ConsultaNFCePendentes();
    EXPECT_EQ(Linhas("select status, chave, protocolo from nfce"),
              std::vector<std::string>{"A|" + chave + "|" + autoridade_->ProtocoloDe(chave)});
    EXPECT_EQ(Consulta("select mensagem from nfce"),
              "Autorizada; o arquivo XML desta NFC-e não foi encontrado neste terminal.");
}

// A row that has waited more than a day without an answer is told to the
// cashier, with why it waits.
TEST_F(EmissaoNFCeTest, ARowWaitingForADayIsToldToTheCashier) {
    PedidoCartaoEDinheiro();
    ASSERT_TRUE(Emite());
    Grava("insert into nfce (codigo, pedido, numero, status, chave, xml, criado) select 920, pedido, 77, 'R', chave, "
          "xml, timestamp '2024-03-01 10:15:00' from nfce where pedido = 30");
    autoridade_->Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {TModo::Falha500});
    dialogos_->ClearShown();
    EXPECT_TRUE(ConsultaNFCePendente());
    ASSERT_EQ(Mensagens().size(), 1u);
    EXPECT_TRUE(Mensagens()[0].starts_with("A NFC-e nº 77 do pedido 30 aguarda a resposta da SEFAZ desde 01/03/2024 "
                                           "10:15:00 (")) << Mensagens()[0];
    EXPECT_EQ(Consulta("select status from nfce where codigo = 920"), "R");
    EXPECT_FALSE(Consulta("select mensagem from nfce where codigo = 920").empty());
}

// The authorisation and its receipt in one commit: when the receipt cannot
// be queued the authorisation is not stored either, and the later query
// stores both.
TEST_F(EmissaoNFCeTest, TheAuthorisationIsNeverStoredWithoutItsReceipt) {
    PedidoCartaoEDinheiro();
    Grava("create exception e_fila_cheia 'fila cheia'");
    Grava("create trigger fila_cheia for nfce_impressao before insert as begin exception e_fila_cheia; end");
    const bool emitida = Emite();
    Grava("drop trigger fila_cheia");
    Grava("drop exception e_fila_cheia");
    EXPECT_FALSE(emitida);
    const std::string chave = Consulta("select chave from nfce");
    ASSERT_FALSE(autoridade_->ProtocoloDe(chave).empty());
    EXPECT_EQ(Consulta("select status from nfce"), "R");
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "0");

    Grava("update nfce set criado = dateadd(-1 hour to criado)");
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select status from nfce"), "A");
    EXPECT_EQ(Linhas("select xml from nfce_impressao"), std::vector<std::string>{Consulta("select xml from nfce")});
}

} // namespace
