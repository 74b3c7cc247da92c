// The taxpayer-register query: the record of a registered company found by
// CNPJ or IE, the authority's refusals (unknown taxpayer, CPF, another
// state's service), and what never leaves the component (bad documents,
// markup, a state without the service in the table).
#include "tests/fiscal/webservices/WebServicesFixture.h"

namespace webservices {
namespace {

using ConsultaCadastro = WebServicesFixture;

// Runs the same query twice, once by a punctuated CNPJ and once by an IE padded with blanks. Each
// run must give one record, and the request's identifier element must hold only the digits: the
// punctuation is stripped from the CNPJ and the blanks are trimmed from the IE.
TEST_F(ConsultaCadastro, ARegisteredCompanyIsFoundByCnpjOrIe) {
    struct Caso {
        const char* cnpj;
        const char* ie;
        const char* elemento;
    };
    for (const Caso& c : {Caso{"11.222.333/0001-81", "", "<CNPJ>11222333000181</CNPJ>"},
                          Caso{"", " 110042490114 ", "<IE>110042490114</IE>"}}) {
        std::vector<TStatusFiscNFe> status;
        // The handler is replaced on each pass and records Status() at every change, so the
        // expected pair proves exactly two changes on success: busy with the register query, then
        // idle again.
        nfe->OnStatusChange = [&](TFiscDFe&) { status.push_back(nfe->Status()); };
        ASSERT_TRUE(nfe->ConsultarCadastro("sp", c.cnpj, c.ie)) << c.elemento;
        EXPECT_EQ(status, (std::vector<TStatusFiscNFe>{stNFeCadastro, stIdle}));
        const TNFeConsultaCadastro& s = nfe->WebServices().ConsultaCadastro;
        EXPECT_EQ(s.cStat, 111);
        EXPECT_EQ(s.Msg, "Consulta cadastro com uma ocorrência");
        EXPECT_EQ(s.versao, "2.00");
        EXPECT_EQ(s.cUF, 35);
        ASSERT_EQ(s.RetConsCad.InfCad.Count(), 1);
        const TInfCadCollectionItem& cad = s.RetConsCad.InfCad[0];
        EXPECT_EQ(cad.CNPJ, TPkiTeste::CNPJ);
        EXPECT_EQ(cad.IE, TAutoridadeFiscalTeste::IECadastro);
        EXPECT_EQ(cad.xNome, TAutoridadeFiscalTeste::NomeCadastro);
        EXPECT_EQ(cad.cSit, 1);
        EXPECT_EQ(cad.CNAE, 5611201);
        EXPECT_EQ(cad.cMun, 3550308);
        EXPECT_EQ(cad.CEP, 1304001);
        EXPECT_EQ(FormatarData(cad.dIniAtiv), "01/03/2010");
        // A dBaixa of zero means the record carries no closing date.
        EXPECT_EQ(cad.dBaixa.Value(), 0);

        // Requests accumulate across both passes, so back() is the one sent by the current case.
        const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::ConsultaCadastro);
        ASSERT_FALSE(pedidos.empty());
        EXPECT_EQ(pedidos.back().Dados, std::string("<ConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                                                    "versao=\"2.00\"><infCons><xServ>CONS-CAD</xServ><UF>SP</UF>") +
                                            c.elemento + "</infCons></ConsCad>");
        EXPECT_EQ(pedidos.back().SoapAction,
                  "http://www.portalfiscal.inf.br/nfe/wsdl/CadConsultaCadastro4/consultaCadastro");
    }
}

// Each of these refusals comes back from the authority rather than from local checks. The
// rejection text becomes the thrown message, cStat keeps the code, the record list stays empty and
// the status returns to idle.
TEST_F(ConsultaCadastro, TheAuthorityRefusesWhatItCannotAnswer) {
    struct Caso {
        const char* cnpj;
        const char* ie;
        const char* cpf;
        int cStat;
        const char* xMotivo;
    };
    for (const Caso& c : {
             Caso{"45997418000153", "", "", 259, "Rejeição: CNPJ da consulta não cadastrado como contribuinte na UF"},
             Caso{"", "111111111111", "", 261, "Rejeição: IE da consulta não cadastrada como contribuinte na UF"},
             Caso{"", "", "52998224725", 262, "Rejeição: UF não fornece consulta por CPF"},
         }) {
        EXPECT_EQ(Erro([&] { nfe->ConsultarCadastro("SP", c.cnpj, c.ie, c.cpf); }), c.xMotivo);
        EXPECT_EQ(nfe->WebServices().ConsultaCadastro.cStat, c.cStat);
        EXPECT_EQ(nfe->WebServices().ConsultaCadastro.RetConsCad.InfCad.Count(), 0);
        EXPECT_EQ(nfe->Status(), stIdle);
    }
    // One request per case: all three reached the authority, unlike every case of the next test.
    EXPECT_EQ(autoridade->Pedidos(TAutoridadeFiscalTeste::ConsultaCadastro).size(), 3u);
}

TEST_F(ConsultaCadastro, WhatNeverLeavesTheComponent) {
    struct Caso {
        const char* uf;
        const char* cnpj;
        const char* ie;
        const char* cpf;
        const char* erro;
    };
    for (const Caso& c : {
             Caso{"SP", "11222333000180", "", "", "CNPJ inválido para a consulta de cadastro: 11222333000180"},
             Caso{"SP", "", "1100<x/>", "", "IE inválida para a consulta de cadastro: 1100<x/>"},
             Caso{"SP", "", "", "52998224700", "CPF inválido para a consulta de cadastro: 52998224700"},
             Caso{"SP", "", "", "", "Informe o CNPJ, a IE ou o CPF a consultar no cadastro"},
             Caso{"XX", TPkiTeste::CNPJ, "", "", "UF inválida para a consulta de cadastro: XX"},
             // The installation's table sends only São Paulo's services.
             Caso{"RJ", TPkiTeste::CNPJ, "", "",
                  "Sessão \"NFe_RJ_H\", não encontrada no arquivo \"FiscNFeServicos\""},
         }) {
        EXPECT_EQ(Erro([&] { nfe->ConsultarCadastro(c.uf, c.cnpj, c.ie, c.cpf); }), c.erro);
        EXPECT_EQ(nfe->Status(), stIdle) << c.erro;
    }
    // Pedidos() without a service kind covers every service, so no request of any sort was made.
    EXPECT_TRUE(autoridade->Pedidos().empty());
}

// An answer that does not read whole is refused whole: no "one record"
// status without its record.
TEST_F(ConsultaCadastro, AnAnswerThatDoesNotReadWholeIsRefused) {
    // Builds an otherwise readable answer whose only variable part is dhCons, so the date is the
    // sole reason a later answer is refused.
    const auto resposta = [](const std::string& dhCons) {
        return "<retConsCad xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"2.00\"><infCons><verAplic>SP"
               "</verAplic><cStat>111</cStat><xMotivo>Consulta cadastro com uma ocorrência</xMotivo><UF>SP</UF>"
               "<CNPJ>11222333000181</CNPJ><dhCons>" + dhCons + "</dhCons><cUF>35</cUF><infCad><IE>110042490114"
               "</IE><CNPJ>11222333000181</CNPJ><UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe><indCredCTe>4"
               "</indCredCTe><xNome>EMPRESA TESTE LTDA</xNome></infCad></infCons></retConsCad>";
    };
    // s refers to the live service, so it shows what each later call leaves behind.
    const TNFeConsultaCadastro& s = nfe->WebServices().ConsultaCadastro;
    autoridade->Programar(TAutoridadeFiscalTeste::ConsultaCadastro,
                          {TAutoridadeFiscalTeste::TModo::Documento, 0, resposta("2026-05-02T10:30:00-03:00")});
    // A readable answer first fills one record, so the refusals below must actively clear it and
    // cannot pass just by leaving it empty.
    ASSERT_TRUE(nfe->ConsultarCadastro("SP", TPkiTeste::CNPJ, ""));
    EXPECT_EQ(s.RetConsCad.InfCad.Count(), 1);
    // "ontem" has no date shape at all; the second value has the right shape but month 13, day 45
    // and hour 99.
    for (const std::string ruim : {"ontem", "2026-13-45T99:00:00-03:00"}) {
        SCOPED_TRACE(ruim);
        autoridade->Programar(TAutoridadeFiscalTeste::ConsultaCadastro,
                              {TAutoridadeFiscalTeste::TModo::Documento, 0, resposta(ruim)});
        EXPECT_EQ(Erro([&] { nfe->ConsultarCadastro("SP", TPkiTeste::CNPJ, ""); }),
                  "A resposta do webservice veio incompleta ou ilegível e foi recusada por inteiro.");
        // cStat is back to 0: the 111 read before the bad date is not kept.
        EXPECT_EQ(s.cStat, 0);
        EXPECT_EQ(s.RetConsCad.InfCad.Count(), 0);
    }
}

}  // namespace
}  // namespace webservices
