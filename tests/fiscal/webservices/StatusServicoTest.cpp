// The service status query against the fake authority: the request, the
// envelope and the answer read, and the failure modes of an exchange.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include <algorithm>
#include <regex>

#include "fiscal/base/FiscDataHora.h"
#include "fiscal/base/FiscXmlUtil.h"
#include "tests/support/TimeZoneGuard.h"

namespace webservices {
namespace {

using TModo = TAutoridadeFiscalTeste::TModo;

class StatusServico : public WebServicesFixture {};

TEST_F(StatusServico, ServiceInOperationOverTlsWithTheClientCertificate) {
    // Saving is turned on so the exchange's files are written under dir/"salvar", which the end of
    // the test lists.
    nfe->Configuracoes().WebServices().Salvar = true;
    TNFeStatusServico& s = nfe->WebServices().StatusServico;
    // ASSERT stops here on failure, because the checks below read the fields of a successful run.
    // Msg is xMotivo followed by CRLF.
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(s.cStat, 107);
    EXPECT_EQ(s.xMotivo, "Serviço em Operação");
    EXPECT_EQ(s.Msg, "Serviço em Operação\r\n");
    // cUF 35 and ambiente 2 are the same values the request below carries.
    EXPECT_EQ(s.cUF, 35);
    EXPECT_EQ(s.tpAmb, taHomologacao);
    EXPECT_EQ(s.TMed, 1);
    EXPECT_GT(s.dhRecbto.Value(), 0);
    // After the run the component is back to idle.
    EXPECT_EQ(nfe->Status(), stIdle);

    // Only the status service's requests are taken, and exactly one is expected.
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::StatusServico);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Dados,
              "<consStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
              "<cUF>35</cUF><xServ>STATUS</xServ></consStatServ>");
    EXPECT_EQ(pedidos[0].SoapAction,
              "http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4/nfeStatusServicoNF");
    // Only the start of the envelope is fixed: the UTF-8 declaration, the soap12 Envelope with its
    // xsi and xsd namespaces, and nfeDadosMsg in the service's WSDL namespace.
    EXPECT_TRUE(pedidos[0].Corpo.starts_with(
        "<?xml version=\"1.0\" encoding=\"UTF-8\"?><soap12:Envelope xmlns:xsi=\"http://www.w3.org/2001/"
        "XMLSchema-instance\" xmlns:xsd=\"http://www.w3.org/2001/XMLSchema\" xmlns:soap12=\"http://www.w3.org/2003/"
        "05/soap-envelope\"><soap12:Body><nfeDadosMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/"
        "NFeStatusServico4\"><consStatServ"))
        << pedidos[0].Corpo;

    // Request, answer and both envelopes saved under the time stamp.
    std::vector<std::string> nomes;
    // The first 14 characters of each name are the time stamp and are cut off, so the names
    // compare the same on any run. They are sorted because directory order is not fixed.
    for (const fs::path& p : Arquivos(dir / "salvar", ".xml")) nomes.push_back(p.filename().string().substr(14));
    std::sort(nomes.begin(), nomes.end());
    EXPECT_EQ(nomes, (std::vector<std::string>{"-ped-sta-soap.xml", "-ped-sta.xml", "-sta-soap.xml", "-sta.xml"}));
    fs::path arquivoResposta;
    // The suffix "-sta.xml" also matches "-ped-sta.xml", so the exact rest of the name after the
    // stamp picks out the answer file.
    for (const fs::path& p : Arquivos(dir / "salvar", "-sta.xml"))
        if (p.filename().string().substr(14) == "-sta.xml") arquivoResposta = p;
    const std::string resposta = LerArquivo(arquivoResposta);
    EXPECT_TRUE(resposta.starts_with(CDeclaracaoXMLUTF8));
    EXPECT_NE(resposta.find("<cStat>107</cStat>"), std::string::npos);
}

TEST_F(StatusServico, StatusChangesAndTheLogOfARun) {
    std::vector<TStatusFiscNFe> estados;
    // Records the status at each change. A run moves to stNFeStatusServico and then back to
    // stIdle.
    nfe->OnStatusChange = [&](TFiscDFe&) { estados.push_back(nfe->Status()); };
    std::vector<std::string> log;
    // Collects each log line. The handled flag is left alone here.
    nfe->OnGerarLog = [&](const std::string& linha, bool&) { log.push_back(linha); };
    ASSERT_TRUE(nfe->WebServices().StatusServico.Executar());
    EXPECT_EQ(estados, (std::vector<TStatusFiscNFe>{stNFeStatusServico, stIdle}));
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[0], "Inicio TNFeStatusServico");
    // The reception time between "Recebimento: " and the average time changes from run to run, so
    // only the start and the end of the summary are compared.
    EXPECT_TRUE(log[1].starts_with("Versão Layout: 4.00 \r\nAmbiente: 2\r\nVersão Aplicativo: SEFAZ_TESTE_1.0 \r\n"
                                   "Status Código: 107\r\nStatus Descrição: Serviço em Operação\r\nUF: SP\r\n"
                                   "Recebimento: "))
        << log[1];
    EXPECT_TRUE(log[1].ends_with("\r\nTempo Médio: 1\r\nRetorno: \r\nObservação: \r\n")) << log[1];
}

TEST_F(StatusServico, FailureModes) {
    struct Caso {
        std::string nome;
        TAutoridadeFiscalTeste::TProgramacao prog;
        bool resultado;
        std::string mensagem;  // Msg for a false result, the start of the exception's text otherwise
    };
    const std::vector<Caso> casos{
        {"paralisado", {TModo::Rejeitar, 108, "Serviço Paralisado Momentaneamente (curto prazo)"}, false,
         "Serviço Paralisado Momentaneamente (curto prazo)\r\nServico em manutencao programada"},
        {"SOAP Fault", {TModo::Falha500}, false, kFalha500},
        {"corpo vazio", {TModo::CorpoVazio}, false, "Erro ao obter resposta do webservice."},
        // A well-formed result inside an envelope that does not parse.
        {"envelope quebrado",
         {TModo::Corpo, 0,
          "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
          "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\" xmlns:x=><soap:Body><nfeResultMsg "
          "xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\"><retConsStatServ versao=\"4.00\" "
          "xmlns=\"http://www.portalfiscal.inf.br/nfe\"><tpAmb>2</tpAmb><verAplic>X</verAplic><cStat>107</cStat>"
          "<xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF><dhRecbto>2026-12-14T10:00:00-03:00</dhRecbto>"
          "<tMed>1</tMed></retConsStatServ></nfeResultMsg></soap:Body></soap:Envelope>"},
         false, "A resposta do webservice veio incompleta ou ilegível e foi recusada por inteiro."},
        {"conexão cortada", {TModo::Cortar}, false, "Erro Interno: 12030\r\n"},
        {"tempo esgotado", {TModo::Atrasar}, false, "Erro Interno: 12002\r\n"},
    };
    // The 2500 ms delay is longer than the 1000 ms timeout. That is what makes the Atrasar case
    // end with "Erro Interno: 12002".
    nfe->Configuracoes().WebServices().SetTimeOut(1000);
    autoridade->Atraso = std::chrono::milliseconds(2500);
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        // Programs the fake authority's answer to the status service for this case only.
        autoridade->Programar(TAutoridadeFiscalTeste::StatusServico, c.prog);
        TNFeStatusServico& s = nfe->WebServices().StatusServico;
        // resultado starts as true, so the Rejeitar case proves that Executar returned false
        // rather than never setting it.
        bool resultado = true;
        const std::string erro = Erro([&] { resultado = s.Executar(); });
        // Only a Rejeitar answer is readable. It raises nothing, returns false, and fills cStat
        // 108 and a two-line Msg. Every other mode raises, and only the start of its text is
        // compared.
        if (c.prog.Modo == TModo::Rejeitar) {
            EXPECT_EQ(erro, "");
            EXPECT_FALSE(resultado);
            EXPECT_EQ(s.cStat, 108);
            EXPECT_EQ(s.Msg, c.mensagem);
        } else {
            EXPECT_TRUE(erro.starts_with(c.mensagem)) << erro;
        }
        // Even after an exception the component is left idle.
        EXPECT_EQ(nfe->Status(), stIdle);
    }
    // There is one request per case, so every case, the cut and the timed-out ones included,
    // reached the authority.
    EXPECT_EQ(autoridade->Pedidos().size(), casos.size());
}

TEST_F(StatusServico, AStateMissingFromTheTableFailsBeforeAnyRequest) {
    // The services file has no section for RS, so the run fails while looking up the address. The
    // message names the missing section, "NFCe_RS_H".
    nfe->Configuracoes().WebServices().SetUF("RS");
    const std::string erro = Erro([&] { nfe->WebServices().StatusServico.Executar(); });
    EXPECT_EQ(erro, "Sessão \"NFCe_RS_H\", não encontrada no arquivo \"FiscNFeServicos\"");
    EXPECT_TRUE(autoridade->Pedidos().empty());
    EXPECT_EQ(nfe->Status(), stIdle);
}

TEST_F(StatusServico, AnExpiredCertificateFailsBeforeAnyRequest) {
    UsarPfx(*nfe, pki.ClienteVencidoPfx);
    // Saving is turned on so the saved request can be counted after the refusal.
    nfe->Configuracoes().WebServices().Salvar = true;
    const std::string erro = Erro([&] { nfe->WebServices().StatusServico.Executar(); });
    // The test PKI is kept between runs: the certificate expired a day
    // before it was made, not necessarily yesterday.
    const TDateTime vencimento = nfe->SSL().CertDataVenc();
    EXPECT_LT(vencimento, Now());
    EXPECT_EQ(erro, "Data de Validade do Certificado já expirou: " + FormatarData(vencimento));
    EXPECT_TRUE(autoridade->Pedidos().empty());
    // The request was saved before the check, as every request is.
    EXPECT_EQ(Arquivos(dir / "salvar", "-ped-sta-soap.xml").size(), 1u);
    // Without the check the authority itself refuses the handshake.
    nfe->Configuracoes().Certificados().VerificarValidade = false;
    // Only the prefix "Erro Interno: 12" is fixed. No request is recorded either way.
    EXPECT_TRUE(Erro([&] { nfe->WebServices().StatusServico.Executar(); }).starts_with("Erro Interno: 12"));
    EXPECT_TRUE(autoridade->Pedidos().empty());
}

// The SVRS clock answers an hour ahead outside daylight saving: its
// reception time is put back an hour, another authority's is kept. The
// exchange goes through the component's transmit hook, since the SVRS
// address cannot be served here.
TEST_F(StatusServico, ReceptionTimeOfTheSvrsIsCorrected) {
    // Sets the process zone to São Paulo for this test only, so the "-03:00" offset in the answer
    // matches the local clock.
    TimeZoneGuard fuso("America/Sao_Paulo");
    // One hour ahead of now, since 1/24 of a day is one hour.
    const TDateTime adiantado = Now() + 1.0 / 24;
    // With an empty wsdl the nfeResultMsg element carries no namespace of its own.
    const std::string resposta = EnvelopeResposta(
        "", "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
            "<verAplic>SVRS</verAplic><cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF><dhRecbto>" +
                DataHoraParaISO(adiantado) + "-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>");
    std::vector<std::string> urls;
    // The hook records each URL and hands back the prepared answer with HTTP 200, so nothing goes
    // over the network.
    const TFiscDFe::TFiscDFeOnTransmit transmitir = [&](const std::string&, const std::string& url, const std::string&, const std::string&,
                          std::string& r, int& http, int&) {
        urls.push_back(url);
        r = resposta;
        http = 200;
    };
    // For each host a new component is configured, and the services file is rewritten so that the
    // SP status service points at that host.
    for (const std::string host : {"nfce-homologacao.svrs.rs.gov.br", "homologacao.nfce.fazenda.sp.gov.br"}) {
        SCOPED_TRACE(host);
        auto outro = std::make_unique<TFiscNFe>();
        instalacao->Configurar(*outro);
        std::ofstream(dir / "FiscNFeServicos.ini", std::ios::binary)
            << "[NFCe_SP_H]\r\nNfeStatusServico_4.00=https://" + host + "/ws/NfeStatusServico4.asmx\r\n";
        outro->OnTransmit = transmitir;
        TNFeStatusServico& s = outro->WebServices().StatusServico;
        ASSERT_TRUE(s.Executar());
        // The gap between the sent time and the time read, in hours. It is 1.0 when the SVRS
        // answer was put back an hour and 0 otherwise, within a tolerance of one second (1/3600 of
        // an hour).
        const double horas = (adiantado - s.dhRecbto) * 24;
        EXPECT_NEAR(horas, host.starts_with("nfce-homologacao.svrs") ? 1.0 : 0.0, 1.0 / 3600);
    }
    // Both runs went through the hook, and the fake authority received nothing.
    EXPECT_EQ(urls.size(), 2u);
    EXPECT_TRUE(autoridade->Pedidos().empty());
}

// The status is the schema's three digits exactly, as written: a blank, a
// leading zero or no status at all refuses the answer whole.
TEST_F(StatusServico, AStatusThatIsNotThreeDigitsRefusesTheAnswerWhole) {
    // Places the cStat text exactly as given. The empty string leaves out the element altogether.
    const auto resposta = [](const std::string& cStat) {
        return "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
               "<verAplic>X</verAplic>" + cStat + "<xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
               "<dhRecbto>2026-12-14T10:00:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>";
    };
    TNFeStatusServico& s = nfe->WebServices().StatusServico;
    // The cases are a leading or trailing blank, a leading zero, a plus sign, two digits, an empty
    // element and no element.
    for (const std::string cStat : {"<cStat> 107</cStat>", "<cStat>107 </cStat>", "<cStat>0107</cStat>",
                                    "<cStat>+107</cStat>", "<cStat>10</cStat>", "<cStat></cStat>", ""}) {
        SCOPED_TRACE(cStat);
        autoridade->Programar(TAutoridadeFiscalTeste::StatusServico, {TModo::Documento, 0, resposta(cStat)});
        // Each refusal gives the exact text, and cStat stays 0.
        EXPECT_EQ(Erro([&] { s.Executar(); }), kRespostaRecusada);
        EXPECT_EQ(s.cStat, 0);
        EXPECT_EQ(nfe->Status(), stIdle);
    }
    // The same service object, after all those refusals, still reads a correct three-digit status.
    autoridade->Programar(TAutoridadeFiscalTeste::StatusServico,
                          {TModo::Documento, 0, resposta("<cStat>107</cStat>")});
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(s.cStat, 107);
}

// A status answer holding elements or text where its schema has none is
// refused whole, whichever field holds them: the fuzzer's answer (a second
// status inside dhRetorno, a text beside the fields), and the shapes every
// answer reader is tried with.
TEST_F(StatusServico, AnAnswerWithElementsOutOfItsFormIsRefusedWhole) {
    // A sound answer that also carries dhRetorno and xObs, so those fields can be damaged too.
    const std::string bom =
        "<retConsStatServ xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"4.00\"><tpAmb>2</tpAmb>"
        "<verAplic>SP_NFE_PL010_V4</verAplic><cStat>107</cStat><xMotivo>Serviço em Operação</xMotivo><cUF>35</cUF>"
        "<dhRecbto>2026-05-02T10:30:00-03:00</dhRecbto><tMed>1</tMed><dhRetorno>2026-05-02T11:30:00-03:00"
        "</dhRetorno><xObs>ok</xObs></retConsStatServ>";
    // Replaces the first occurrence of `de`. If `de` is absent, std::string::replace throws
    // std::out_of_range.
    const auto trocar = [&bom](const std::string& de, const std::string& para) {
        std::string r = bom;
        r.replace(r.find(de), de.size(), para);
        return r;
    };
    // Starts from the damaged shapes shared by every answer reader, then adds four cases for the
    // status answer.
    std::vector<TRespostaDanificada> casos = RespostasForaDaForma(bom);
    casos.push_back({"status dentro da data", trocar("-03:00</dhRetorno>", "-<cStat>108</cStat>03:00</dhRetorno>")});
    casos.push_back({"tempo médio só com um elemento", trocar("<tMed>1</tMed>", "<tMed><cStat>108</cStat></tMed>")});
    casos.push_back({"texto solto na raiz", trocar("<cUF>", "codigocsc<cUF>")});
    // The regex renames both the opening and the closing root tag.
    casos.push_back({"outra raiz", std::regex_replace(bom, std::regex("retConsStatServ"), "retConsStapServ")});
    // A second dhRecbto, so the field is given twice.
    casos.push_back({"data repetida", trocar("<tMed>", "<dhRecbto>2026-05-02T10:30:00-03:00</dhRecbto><tMed>")});
    TNFeStatusServico& s = nfe->WebServices().StatusServico;
    for (const TRespostaDanificada& caso : casos) {
        SCOPED_TRACE(caso.nome);
        autoridade->Programar(TAutoridadeFiscalTeste::StatusServico, {TModo::Documento, 0, caso.texto});
        EXPECT_EQ(Erro([&] { s.Executar(); }), kRespostaRecusada);
        EXPECT_EQ(s.cStat, 0);
        EXPECT_EQ(nfe->Status(), stIdle);
    }
    // A result written where no element can be (a comment, a processing
    // instruction, a CDATA section) beside an empty body is no result.
    const std::string resultado =
        "<nfeResultMsg xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeStatusServico4\">" + bom + "</nfeResultMsg>";
    const std::string envelope = "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>";
    // The result is hidden in a processing instruction, a comment or a CDATA section. Each expects
    // kSemResultado, not kRespostaRecusada.
    for (const std::string& corpo :
         {"<?xml version=\"1.0\" encoding=\"utf-8\"?><?x " + resultado + "?>" + envelope + "</soap:Body></soap:Envelope>",
          envelope + "<!--" + resultado + "--></soap:Body></soap:Envelope>",
          envelope + "<![CDATA[" + resultado + "]]></soap:Body></soap:Envelope>"}) {
        SCOPED_TRACE(corpo);
        autoridade->Programar(TAutoridadeFiscalTeste::StatusServico, {TModo::Corpo, 0, corpo});
        EXPECT_EQ(Erro([&] { s.Executar(); }), kSemResultado);
        EXPECT_EQ(s.cStat, 0);
    }
    // The same answer pretty-printed, as some states send it, reads.
    std::string linhas = bom;
    // Inserts a newline and two spaces after each '>' that comes before a '<'. The search restarts
    // at p + 4, the moved '<'. For example, "<a><b>" becomes "<a>\n  <b>" and the search goes on
    // from index 6.
    for (size_t p = linhas.find("><"); p != std::string::npos; p = linhas.find("><", p + 4)) linhas.insert(p + 1, "\n  ");
    autoridade->Programar(TAutoridadeFiscalTeste::StatusServico, {TModo::Documento, 0, linhas});
    ASSERT_TRUE(s.Executar()) << s.Msg;
    EXPECT_EQ(s.cStat, 107);
    // xObs, the last field, is read after the pretty-printing too.
    EXPECT_EQ(s.xObs, "ok");
}

// The result is judged in the envelope it came in: a prefix or a default
// namespace it takes from the envelope around it stays its own once cut
// out, so a declared "nfe:" reads wherever it is declared, and a result in
// the service's namespace, in none or under an undeclared prefix is refused.
TEST_F(StatusServico, TheResultKeepsTheNamespaceTheEnvelopeGivesIt) {
    const std::string nfeNs = "http://www.portalfiscal.inf.br/nfe", wsdl = nfeNs + "/wsdl/NFeStatusServico4";
    const std::string campos = "<tpAmb>2</tpAmb><verAplic>SP</verAplic><cStat>107</cStat><xMotivo>Servico em "
                               "Operacao</xMotivo><cUF>35</cUF><dhRecbto>2026-05-02T10:30:00-03:00</dhRecbto>";
    // The regex prefixes every tag name in campos with "nfe:", turning "<tpAmb>" into
    // "<nfe:tpAmb>" and "</tpAmb>" into "</nfe:tpAmb>". The root carries the prefix with no
    // declaration, so its namespace comes wholly from the envelope around it.
    const std::string prefixado = "<nfe:retConsStatServ versao=\"4.00\">" +
                                  std::regex_replace(campos, std::regex("<(/?)([a-zA-Z])"), "<$1nfe:$2") +
                                  "</nfe:retConsStatServ>";
    // The same fields with no namespace, so they take whatever default namespace the enclosing
    // element sets.
    const std::string semNs = "<retConsStatServ versao=\"4.00\">" + campos + "</retConsStatServ>";
    const auto envelope = [](const std::string& atributos, const std::string& corpo) {
        return "<soap:Envelope xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"" + atributos +
               "><soap:Body>" + corpo + "</soap:Body></soap:Envelope>";
    };
    struct Caso {
        const char* nome;
        std::string corpo;
        bool lida;
    };
    // Three cases put the result in the NF-e namespace and must read. The other four, with an
    // undeclared prefix, another URN, the WSDL namespace or none, must be refused.
    const std::vector<Caso> casos{
        {"prefixo declarado no envelope",
         envelope(" xmlns:nfe=\"" + nfeNs + "\"", "<nfeResultMsg xmlns=\"" + wsdl + "\">" + prefixado + "</nfeResultMsg>"),
         true},
        {"prefixo declarado no elemento do resultado",
         envelope("", "<nfeResultMsg xmlns=\"" + wsdl + "\" xmlns:nfe=\"" + nfeNs + "\">" + prefixado + "</nfeResultMsg>"),
         true},
        {"namespace padrão do elemento do resultado",
         envelope("", "<nfeResultMsg xmlns=\"" + nfeNs + "\">" + semNs + "</nfeResultMsg>"), true},
        {"prefixo sem declaração",
         envelope("", "<nfeResultMsg xmlns=\"" + wsdl + "\">" + prefixado + "</nfeResultMsg>"), false},
        {"prefixo declarado noutro namespace",
         envelope(" xmlns:nfe=\"urn:outro\"", "<nfeResultMsg xmlns=\"" + wsdl + "\">" + prefixado + "</nfeResultMsg>"),
         false},
        {"no namespace do WSDL", envelope("", "<nfeResultMsg xmlns=\"" + wsdl + "\">" + semNs + "</nfeResultMsg>"),
         false},
        {"sem namespace", envelope("", "<nfeResultMsg>" + semNs + "</nfeResultMsg>"), false},
    };
    TNFeStatusServico& s = nfe->WebServices().StatusServico;
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        autoridade->Programar(TAutoridadeFiscalTeste::StatusServico, {TModo::Corpo, 0, c.corpo});
        // A readable case asserts success and cStat 107. The others expect the exact refusal and
        // cStat left at 0.
        if (c.lida) {
            ASSERT_TRUE(s.Executar()) << s.Msg;
            EXPECT_EQ(s.cStat, 107);
        } else {
            EXPECT_EQ(Erro([&] { s.Executar(); }), kRespostaRecusada);
            EXPECT_EQ(s.cStat, 0);
        }
    }
}

}  // namespace
}  // namespace webservices
