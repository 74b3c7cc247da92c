// The settings form's fiscal operations against the fake tax authority on
// 127.0.0.1, with the fiscal component configured from the settings row of a
// real database and the certificates of the test PKI in the store folder.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <regex>

#include "backoffice/config/cadConfiguracao.h"
#include "backoffice/config/uFuncoesFiscais.h"
#include "backoffice/config/uStatusResposta.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/FormatBR.h"
#include "platform/os/RegistroFalhas.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/backoffice/config/JanelaResposta.h"
#include "tests/pos/nfce/NFCeAutoridadeFixture.h"
#include "tests/support/Arquivos.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"

namespace {

namespace fs = std::filesystem;
using TModo = TAutoridadeFiscalTeste::TModo;

bool Contem(const std::vector<std::string>& linhas, const std::string& texto) {
    return std::any_of(linhas.begin(), linhas.end(),
                       [&](const std::string& l) { return l.find(texto) != std::string::npos; });
}

class FuncoesFiscaisTest : public NFCeAutoridadeFixture {
protected:
    void Entradas(const std::vector<std::string>& textos) {
        for (const std::string& t : textos) dialogos_->QueueInput(t);
    }
    // An authorised NFC-e of order 30: its access key.
    std::string NotaAutorizada() {
        Pedido(30, {{1, "2", "10", "20"}}, {{1, "20"}});
        EXPECT_TRUE(EmitirNFCe(30, "", "", Currency(0), {}));
        dialogos_->ClearShown();
        return Consulta("select chave from nfce");
    }
    // The messages shown (input boxes left out).
    std::vector<std::string> Mensagens() const {
        std::vector<std::string> r;
        for (const auto& d : dialogos_->Shown())
            if (d.kind != DialogKind::Input) r.push_back(d.text);
        return r;
    }
    // "Inutilizar Numeração", the accepted numbers taken off the list by one
    // keeper as the settings form holds one.
    TResposta Inutiliza() {
        if (!baixa_) baixa_ = std::make_unique<TBaixaInutilizados>(*DM);
        return funcoesfiscais::Inutilizar(*DM, *baixa_);
    }
    std::unique_ptr<TBaixaInutilizados> baixa_;
};

TEST_F(FuncoesFiscaisTest, ServiceStatusShowsTheAuthoritysAnswer) {
    const TResposta r = funcoesfiscais::StatusServico(*DM);
    ASSERT_TRUE(r);
    EXPECT_EQ((*r)[1], "Status Serviço");
    EXPECT_TRUE(Contem(*r, "cStat: 107")) << ::testing::PrintToString(*r);
    EXPECT_TRUE(Contem(*r, "tpAmb: 2"));
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::StatusServico).size(), 1u);
}

// Settings the component cannot take stop every operation before anything
// is sent, with the fixed message (never the reason, which may name a secret).
TEST_F(FuncoesFiscaisTest, SettingsThatCannotBeLoadedSendNothing) {
    // The settings row cannot be read: the database is out of reach.
    DM->qConfig.Close();
    DM->Banco.Disconnect();
    TDbConnectionParams p = DM->Banco.Params;
    p.Database = pasta_ + "nao-existe.fdb";
    DM->Banco.Params = p;
    EXPECT_FALSE(funcoesfiscais::StatusServico(*DM));
    Entradas({"26", "65", "2", "10", "12", "Numeracao pulada por falha no sistema"});
    EXPECT_FALSE(Inutiliza());
    EXPECT_EQ(Mensagens(), (std::vector<std::string>{"Erro ao carregar configurações!", "Erro ao carregar configurações!"}));
    EXPECT_TRUE(autoridade_->Pedidos().empty());
}

TEST_F(FuncoesFiscaisTest, DisablementListsItsThirteenResults) {
    Entradas({"26", "65", "2", "10", "12", "Numeracao pulada por falha no sistema"});
    const TResposta r = Inutiliza();
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 15u) << ::testing::PrintToString(*r);
    EXPECT_EQ((*r)[0], "");
    EXPECT_EQ((*r)[1], "Inutilização");
    const std::vector<std::string> rotulos = {"tpAmb: ", "verAplic: ", "cStat: ", "xMotivo: ", "cUF: ",
                                              "Ano: ", "CNPJ: ", "Modelo: ", "Serie: ", "NumeroInicial: ",
                                              "NumeroFinal: ", "dhRecbto: ", "Protocolo: "};
    for (size_t i = 0; i < rotulos.size(); ++i) EXPECT_TRUE((*r)[i + 2].starts_with(rotulos[i])) << (*r)[i + 2];
    EXPECT_EQ((*r)[4], "cStat: 102");
    EXPECT_EQ((*r)[8], "CNPJ: 11222333000181");
    EXPECT_EQ((*r)[12], "NumeroFinal: 12");
    EXPECT_TRUE(std::regex_match((*r)[13], std::regex(R"(dhRecbto: \d\d/\d\d/\d{4} \d\d:\d\d:\d\d)"))) << (*r)[13];
    EXPECT_GT((*r)[14].size(), std::string("Protocolo: ").size());
}

// Cancel on any of the six boxes, or a number that is not one, sends nothing.
TEST_F(FuncoesFiscaisTest, DisablementStopsBeforeSendingOnCancelOrBadNumber) {
    const std::vector<std::string> respostas = {"26", "65", "2", "10", "12", "Numeracao pulada por falha no sistema"};
    for (size_t cancela = 0; cancela < respostas.size(); ++cancela) {
        Entradas(std::vector<std::string>(respostas.begin(), respostas.begin() + static_cast<long>(cancela)));
        dialogos_->QueueInput(std::nullopt);
        EXPECT_FALSE(Inutiliza()) << cancela;
    }
    EXPECT_TRUE(autoridade_->Pedidos(TAutoridadeFiscalTeste::Inutilizacao).empty());
}

// Each answer is checked as it is typed: a wrong one is named with what is
// expected and asked again (here cancelled then), never sent.
TEST_F(FuncoesFiscaisTest, DisablementNamesTheWrongAnswerAtOnce) {
    const std::vector<std::string> certas = {"26", "65", "2", "10", "12", "Numeracao pulada por falha no sistema"};
    const struct {
        size_t campo;
        const char* digitado;
        const char* aviso;
    } casos[] = {
        {0, "2o26", "Ano: informe o ano com 2 ou 4 dígitos (ex.: 26 ou 2026)."},
        {0, "202", "Ano: informe o ano com 2 ou 4 dígitos (ex.: 26 ou 2026)."},
        {1, "59", "Modelo: informe 65 (NFC-e) ou 55 (NF-e)."},
        {2, "dois", "Série: informe um número de 0 a 999."},
        {3, "0", "Número Inicial: informe um número de 1 a 999999999."},
        {4, "9", "Número Final: informe um número de 10 a 999999999."},
        {5, "curta", "A justificativa deve ter de 15 a 255 caracteres (informados: 5)."},
    };
    for (const auto& c : casos) {
        dialogos_->ClearShown();
        std::vector<std::string> respostas(certas.begin(), certas.begin() + static_cast<long>(c.campo));
        respostas.push_back(c.digitado);
        Entradas(respostas);
        dialogos_->QueueInput(std::nullopt);  // asked again: cancelled
        EXPECT_FALSE(Inutiliza()) << c.digitado;
        EXPECT_EQ(Mensagens(), std::vector<std::string>{c.aviso}) << c.digitado;
    }
    EXPECT_TRUE(autoridade_->Pedidos(TAutoridadeFiscalTeste::Inutilizacao).empty());

    // Corrected in place, the disablement goes on.
    Entradas({"26", "65", "2", "10", "9", "12", "Numeracao pulada por falha no sistema"});
    EXPECT_TRUE(Inutiliza());
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::Inutilizacao).size(), 1u);
}

// The authority not reached: the owner reads what to do in Portuguese; the
// transport's codes and libcurl's words go to the log only.
TEST_F(FuncoesFiscaisTest, ATransportFailureIsToldInPortugueseWithItsCauseInTheLog) {
    autoridade_->Programar(TAutoridadeFiscalTeste::StatusServico, {TModo::Cortar});
    TfcadConfiguracao form(*DM, nullptr);
    form.btStatusClick();
    const auto mostradas = Mensagens();
    ASSERT_EQ(mostradas.size(), 1u) << ::testing::PrintToString(mostradas);
    EXPECT_EQ(mostradas[0], "Não foi possível falar com o servidor da SEFAZ. Verifique a internet deste computador; "
                            "se ela estiver funcionando, o serviço da SEFAZ pode estar fora do ar: tente de novo "
                            "mais tarde.");
    const std::string log = LerArquivo(ArquivoFalhas());
    EXPECT_NE(log.find("SEFAZ: Erro Interno: 12030"), std::string::npos) << log;
}

// A justification the authority would refuse is named before anything is sent.
TEST_F(FuncoesFiscaisTest, AShortJustificationIsRefusedBeforeSending) {
    const std::string chave = NotaAutorizada();
    Entradas({chave, "1", funcoesfiscais::AutorDaChave(chave), autoridade_->ProtocoloDe(chave), "desistiu"});
    EXPECT_FALSE(funcoesfiscais::CancelarPelaChave(*DM));
    EXPECT_EQ(Mensagens(), std::vector<std::string>{"A justificativa deve ter de 15 a 255 caracteres (informados: 8)."});
    EXPECT_TRUE(autoridade_->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).empty());
}

TEST_F(FuncoesFiscaisTest, ConsultationShowsExtractedAnswerThenWholeAnswer) {
    const std::string chave = NotaAutorizada();
    // Typed with blanks: the component keeps the digits.
    Entradas({chave.substr(0, 20) + " " + chave.substr(20)});
    const TResposta r = funcoesfiscais::ConsultarPelaChave(*DM);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 5u);
    EXPECT_EQ((*r)[1], "Consulta NFCe");
    EXPECT_NE((*r)[2].find("<cStat>100</cStat>"), std::string::npos) << (*r)[2];
    EXPECT_EQ((*r)[3], "************-------------****************");
    EXPECT_NE((*r)[4].find("retConsSitNFe"), std::string::npos);
    EXPECT_NE((*r)[4].find(autoridade_->ProtocoloDe(chave)), std::string::npos);
    EXPECT_LE((*r)[2].size(), (*r)[4].size());
}

TEST_F(FuncoesFiscaisTest, CancellationByKeyWithTheKeyTypedWithDotsAndBlanks) {
    const std::string chave = NotaAutorizada();
    std::string digitada;
    for (size_t i = 0; i < chave.size(); i += 4) digitada += chave.substr(i, 4) + (i % 8 ? ". " : " ");
    Entradas({digitada, "1", funcoesfiscais::AutorDaChave(chave), autoridade_->ProtocoloDe(chave),
              "Cliente desistiu da compra no caixa"});
    const TResposta r = funcoesfiscais::CancelarPelaChave(*DM);
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 5u);
    EXPECT_EQ((*r)[1], "Cancelamento NFCe");
    EXPECT_NE((*r)[2].find("<cStat>135</cStat>"), std::string::npos) << (*r)[2];
    EXPECT_EQ((*r)[3], "************-------------*****************");
    const auto pedidos = autoridade_->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_NE(pedidos[0].Dados.find("<chNFe>" + chave + "</chNFe>"), std::string::npos);
    EXPECT_NE(pedidos[0].Dados.find("<CNPJ>11222333000181</CNPJ>"), std::string::npos);
}

TEST(AutorDoCancelamento, TheAuthorOfferedIsTheEmittersCnpjInsideTheKey) {
    const std::vector<std::pair<std::string, std::string>> casos = {
        {"35240611222333000181650020000000421000000420", "11222333000181"},
        {"3524061122", "1122"},
        {"352406", ""},
        {"", ""},
    };
    for (const auto& [chave, autor] : casos) EXPECT_EQ(funcoesfiscais::AutorDaChave(chave), autor) << chave;
}

// A refused event is the authority's answer, shown in the answer window
// like any other (the batch itself was processed).
TEST_F(FuncoesFiscaisTest, RejectedCancellationIsShownInTheAnswerWindow) {
    const std::string chave = NotaAutorizada();
    autoridade_->Programar(TAutoridadeFiscalTeste::RecepcaoEvento,
                           {TModo::Rejeitar, 573, "Rejeição: Duplicidade de evento"});
    Entradas({chave, "1", funcoesfiscais::AutorDaChave(chave), autoridade_->ProtocoloDe(chave),
              "Cliente desistiu da compra no caixa"});
    TfcadConfiguracao form(*DM, nullptr);
    const std::string mostrado = TextoDaResposta([&] { form.btnCancChaveClick(); });
    EXPECT_NE(mostrado.find("Cancelamento NFCe"), std::string::npos) << mostrado;
    EXPECT_NE(mostrado.find("Rejeição: Duplicidade de evento"), std::string::npos) << mostrado;
    EXPECT_TRUE(Mensagens().empty()) << ::testing::PrintToString(Mensagens());
}

TEST_F(FuncoesFiscaisTest, CancellationFromTheXmlFileTakesKeyAndProtocolFromIt) {
    const std::string chave = NotaAutorizada();
    std::string pastaOferecida;
    Entradas({"3", "Cliente desistiu da compra no caixa"});
    const TResposta r = funcoesfiscais::CancelarPeloXML(*DM, [&](const std::string& pasta) {
        pastaOferecida = pasta;
        return std::optional<std::string>(DM->vxml);
    });
    ASSERT_TRUE(r);
    ASSERT_EQ(r->size(), 8u) << ::testing::PrintToString(*r);
    EXPECT_EQ((*r)[1], "Cancelamento NFCe pelo XML");
    EXPECT_EQ((*r)[6], "Código de Retorno: 128");
    EXPECT_TRUE((*r)[7].starts_with("Protocolo: 1")) << (*r)[7];
    EXPECT_FALSE(pastaOferecida.empty());
    const auto pedidos = autoridade_->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_NE(pedidos[0].Dados.find("<idLote>3</idLote>"), std::string::npos);
    EXPECT_NE(pedidos[0].Dados.find("<nProt>" + autoridade_->ProtocoloDe(chave) + "</nProt>"), std::string::npos);
    // A cancelled file choice sends nothing.
    EXPECT_FALSE(funcoesfiscais::CancelarPeloXML(*DM, [](const std::string&) { return std::optional<std::string>(); }));
    EXPECT_EQ(autoridade_->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).size(), 1u);
}

// A file that is not an NFC-e's XML is named as such when chosen: nothing
// is asked or sent (no "UF não pode ser vazia" from deep inside the event).
TEST_F(FuncoesFiscaisTest, CancellationFromAFileThatIsNoNFCeSaysSo) {
    for (const std::string& conteudo : {std::string("isto não é xml"), std::string("<?xml version=\"1.0\"?><nota/>"),
                                       std::string("<NFe><infNFe></infNFe></NFe>")}) {
        const fs::path arquivo = instalacao_->Pasta() / "lixo-nfe.xml";
        std::ofstream(arquivo) << conteudo;
        dialogos_->ClearShown();
        EXPECT_FALSE(funcoesfiscais::CancelarPeloXML(
            *DM, [&](const std::string&) { return std::optional<std::string>(arquivo.string()); }))
            << conteudo;
        EXPECT_EQ(Mensagens(), std::vector<std::string>{"O arquivo escolhido não é o XML de uma NFC-e: escolha o "
                                                        "arquivo da nota, terminado em -nfe.xml."})
            << conteudo;
    }
    EXPECT_TRUE(autoridade_->Pedidos(TAutoridadeFiscalTeste::RecepcaoEvento).empty());
}

// The store list: the PFX files the password opens that carry a CNPJ (an
// expired one is listed, with its date, so the user sees why it fails); the
// files that do not open are named apart, a wrong password told from a
// damaged file.
TEST_F(FuncoesFiscaisTest, CertificateListOfTheStoreFolder) {
    const TPkiTeste& pki = instalacao_->Pki();
    const fs::path store = instalacao_->Pasta() / "store";
    fs::copy_file(pki.ClienteVencidoPfx, store / "vencido.pfx");
    fs::copy_file(pki.PessoaFisicaPfx, store / "pessoa-fisica.pfx");
    fs::copy_file(pki.CorrompidoPfx, store / "corrompido.pfx");

    auto daStore = funcoesfiscais::CertificadosDaStore(*DM, TPkiTeste::Senha);
    auto& lista = daStore.Certificados;
    // A person's certificate is listed by the CPF in its CNPJ place.
    const auto pessoa = std::find_if(lista.begin(), lista.end(),
                                     [&](const TDadosCertificado& d) { return d.CNPJ == pki.PessoaFisicaCPF; });
    ASSERT_NE(pessoa, lista.end());
    lista.erase(pessoa);
    ASSERT_EQ(lista.size(), 2u);
    const auto valido = std::find_if(lista.begin(), lista.end(),
                                     [&](const TDadosCertificado& d) { return d.NumeroSerie == pki.ClienteSerie; });
    ASSERT_NE(valido, lista.end());
    EXPECT_EQ(valido->CNPJ, TPkiTeste::CNPJ);
    EXPECT_GT(valido->DataVenc.Value(), Now().Value());
    const auto vencido = valido == lista.begin() ? lista.end() - 1 : lista.begin();
    EXPECT_LT(vencido->DataVenc.Value(), Now().Value());

    // Each file that did not open, by name, and whether the password was the reason.
    const auto naoAbertos = [](const funcoesfiscais::TCertificadosDaStore& l) {
        std::vector<std::string> r;
        for (const TPFXNaoAberto& a : l.NaoAbertos)
            r.push_back(fs::path(a.Arquivo).filename().string() + (a.SenhaRecusada ? ": senha" : ": danificado"));
        return r;
    };
    EXPECT_EQ(naoAbertos(daStore), std::vector<std::string>{"corrompido.pfx: danificado"});
    const auto comSenhaErrada = funcoesfiscais::CertificadosDaStore(*DM, "senha-errada");
    EXPECT_TRUE(comSenhaErrada.Certificados.empty());
    EXPECT_EQ(naoAbertos(comSenhaErrada),
              (std::vector<std::string>{"corrompido.pfx: danificado", "empresa.pfx: senha", "pessoa-fisica.pfx: senha",
                                        "vencido.pfx: senha"}));

    // The validity of the chosen certificate, as "DD/MM/YYYY".
    EXPECT_EQ(funcoesfiscais::DataValidade(*DM, pki.ClienteSerie, TPkiTeste::Senha), FormatBR::Data(valido->DataVenc));
    EXPECT_THROW(funcoesfiscais::DataValidade(*DM, pki.ClienteSerie, "senha-errada"), std::exception);
}

TEST(StatusResposta, TheWindowShowsTheLinesInOrder) {
    const std::string mostrado =
        TextoDaResposta([] { MostraResposta({"", "Consulta NFCe", "<retConsSitNFe/>"}, nullptr); });
    EXPECT_EQ(mostrado, "\nConsulta NFCe\n<retConsSitNFe/>");
}

} // namespace
