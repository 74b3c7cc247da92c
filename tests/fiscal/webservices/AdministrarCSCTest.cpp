// The CSC administration of the NFC-e against the fake authority: query, a
// new code, revocation, the refusals, and the codes kept out of saved files.
#include "tests/fiscal/webservices/WebServicesFixture.h"

#include "fiscal/base/FiscXmlUtil.h"
#include "platform/Utf8.h"
#include "tests/support/CodificacaoTeste.h"

namespace webservices {
namespace {

const std::string kCscAtivo = "0123456789ABCDEF0123456789ABCDEF0123";
// A code the authority is made to answer, to be kept out of every file.
const std::string kSegredo = "SEGREDO0123456789ABCDEFGHIJ";

// The authority's answer to a query, with the CSC data `dados`.
std::string RespostaConsulta(const std::string& dados) {
    return "<retAdmCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb>"
           "<indOp>1</indOp><cStat>150</cStat><xMotivo>Consulta CSC realizada com sucesso</xMotivo>" + dados +
           "</retAdmCscNFCe>";
}

class AdministrarCSC : public WebServicesFixture {};

TEST_F(AdministrarCSC, QueryNewCodeAndRevocation) {
    nfe->Configuracoes().WebServices().Salvar = true;
    std::vector<TStatusFiscNFe> estados;
    nfe->OnStatusChange = [&](TFiscDFe&) { estados.push_back(nfe->Status()); };
    TNFeAdministrarCSC& s = nfe->WebServices().AdministrarCSCNFCe;

    ASSERT_TRUE(nfe->AdministrarCSC("11.222.333/0001-81", ioConsultaCSC, 0, ""));
    EXPECT_EQ(estados, (std::vector<TStatusFiscNFe>{stAdmCSCNFCe, stIdle}));
    EXPECT_EQ(s.cStat, 150);
    ASSERT_EQ(s.dadosCsc.size(), 1u);
    EXPECT_EQ(s.dadosCsc[0].idCsc, "000001");
    EXPECT_EQ(s.dadosCsc[0].codigoCsc, kCscAtivo);
    auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::AdministrarCSC);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Dados,
              "<admCscNFCe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><tpAmb>2</tpAmb>"
              "<indOp>1</indOp><raizCNPJ>11222333</raizCNPJ></admCscNFCe>");
    EXPECT_EQ(pedidos[0].SoapAction, "http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe/admCscNFCe");

    ASSERT_TRUE(nfe->AdministrarCSC("11222333", ioNovoCSC, 0, ""));
    EXPECT_EQ(s.cStat, 151);
    ASSERT_EQ(s.dadosCsc.size(), 1u);
    const TDadosCsc novo = s.dadosCsc[0];
    EXPECT_EQ(novo.idCsc, "000002");

    ASSERT_TRUE(nfe->AdministrarCSC("11222333", ioRevogaCSC, 2, novo.codigoCsc));
    EXPECT_EQ(s.cStat, 152);
    EXPECT_NE(autoridade->Pedidos(TAutoridadeFiscalTeste::AdministrarCSC)
                  .back()
                  .Dados.find("<dadosCsc><idCsc>000002</idCsc><codigoCsc>" + novo.codigoCsc + "</codigoCsc>"),
              std::string::npos);
    ASSERT_TRUE(nfe->AdministrarCSC("11222333", ioConsultaCSC, 0, ""));
    ASSERT_EQ(s.dadosCsc.size(), 1u);
    EXPECT_EQ(s.dadosCsc[0].idCsc, "000001");

    // The codes went over the wire but into no saved file (request, answer,
    // both envelopes; runs within one second share their file names).
    const auto salvos = Arquivos(dir / "salvar", ".xml");
    EXPECT_FALSE(Arquivos(dir / "salvar", "-csc.xml").empty());
    EXPECT_FALSE(Arquivos(dir / "salvar", "-ped-csc-soap.xml").empty());
    bool mascarado = false;
    for (const fs::path& arquivo : salvos) {
        const std::string texto = LerArquivo(arquivo);
        EXPECT_EQ(texto.find(kCscAtivo), std::string::npos) << arquivo;
        EXPECT_EQ(texto.find(novo.codigoCsc), std::string::npos) << arquivo;
        mascarado = mascarado || texto.find("<codigoCsc>********</codigoCsc>") != std::string::npos;
    }
    EXPECT_TRUE(mascarado);
}

TEST_F(AdministrarCSC, RefusalsOfTheAuthorityAndOfTheClient) {
    // The authority's refusals raise its reason.
    EXPECT_EQ(Erro([&] { nfe->AdministrarCSC("11222333", ioRevogaCSC, 1, "OUTRO6789ABCDEF0"); }),
              "Rejeição: CSC informado não confere com o CSC ativo do contribuinte");
    EXPECT_EQ(Erro([&] { nfe->AdministrarCSC("99888777", ioConsultaCSC, 0, ""); }),
              "Rejeição: CNPJ-Base do Emitente difere do CNPJ-Base do Certificado Digital");
    // A server failure is told in Portuguese with its status, the body kept out of the message.
    autoridade->Programar(TAutoridadeFiscalTeste::AdministrarCSC, {TAutoridadeFiscalTeste::TModo::Falha500});
    EXPECT_EQ(Erro([&] { nfe->AdministrarCSC("11222333", ioConsultaCSC, 0, ""); }), kFalha500);
    EXPECT_EQ(autoridade->Pedidos(TAutoridadeFiscalTeste::AdministrarCSC).size(), 3u);
    EXPECT_EQ(nfe->Status(), stIdle);

    // What cannot be a request is refused before anything is sent.
    EXPECT_EQ(Erro([&] { nfe->AdministrarCSC("1122", ioConsultaCSC, 0, ""); }),
              "Raiz do CNPJ inválida: informe os 8 primeiros dígitos do CNPJ");
    EXPECT_EQ(Erro([&] { nfe->AdministrarCSC("11222333", ioRevogaCSC, 0, kCscAtivo); }),
              "Para revogar um CSC informe o seu identificador e o seu código");
    EXPECT_EQ(Erro([&] { nfe->AdministrarCSC("11222333", ioRevogaCSC, 1000000, kCscAtivo); }),
              "Identificador do CSC inválido: 1000000 (no máximo 6 dígitos)");
    // A code off the schema's form (a sign, markup, a CDATA section, an
    // accent, a length beyond 16 to 36) is named, never sent nor changed.
    const std::string foraDaForma = "Código do CSC inválido: deve ter de 16 a 36 letras sem acento ou dígitos, como "
                                    "a SEFAZ o forneceu";
    for (const std::string& codigo :
         {std::string("ABC-DEF-0123456789"), std::string("ABC&DEF<x>&amp;\"'0123456789"),
          "<![CDATA[" + kCscAtivo + "]]>", "<![CDATA[" + kCscAtivo, std::string("AÇÃO0123456789ABCDEF"), std::string(15, 'A'),
          std::string(37, 'A')}) {
        SCOPED_TRACE(codigo);
        EXPECT_EQ(Erro([&] { nfe->AdministrarCSC("11222333", ioRevogaCSC, 1, codigo); }), foraDaForma);
    }
    EXPECT_EQ(autoridade->Pedidos(TAutoridadeFiscalTeste::AdministrarCSC).size(), 3u);
    EXPECT_EQ(nfe->Status(), stIdle);
}

// The codes of an answer are masked on the parsed answer, however it spells
// them; a code of any length is masked without harm.
TEST_F(AdministrarCSC, EverySpellingOfTheCodeIsMaskedInTheSavedFiles) {
    nfe->Configuracoes().WebServices().Salvar = true;
    const std::string longo(30000, 'K');
    struct Caso {
        const char* nome;
        std::string dados;
    };
    const std::vector<Caso> casos{
        {"plain", "<dadosCsc><idCsc>000001</idCsc><codigoCsc>" + kSegredo + "</codigoCsc></dadosCsc>"},
        {"CDATA", "<dadosCsc><idCsc>000001</idCsc><codigoCsc><![CDATA[" + kSegredo + "]]></codigoCsc></dadosCsc>"},
        {"attribute", "<dadosCsc codigoCsc=\"" + kSegredo + "\"><idCsc>000001</idCsc></dadosCsc>"},
        {"blank before >", "<dadosCsc><idCsc>000001</idCsc><codigoCsc >" + kSegredo + "</codigoCsc ></dadosCsc>"},
        {"comment inside", "<dadosCsc><idCsc>000001</idCsc><codigoCsc>" + kSegredo.substr(0, 13) + "<!-- -->" +
                               kSegredo.substr(13) + "</codigoCsc></dadosCsc>"},
        {"prefixed", "<dadosCsc><idCsc>000001</idCsc><x:codigoCsc xmlns:x=\"http://www.portalfiscal.inf.br/nfe\">" +
                         kSegredo + "</x:codigoCsc></dadosCsc>"},
        {"character reference", "<dadosCsc><idCsc>000001</idCsc><codigoCsc>&#83;" + kSegredo.substr(1) +
                                    "</codigoCsc></dadosCsc>"},
        {"30,000 characters", "<dadosCsc><idCsc>000001</idCsc><codigoCsc>" + longo + "</codigoCsc></dadosCsc>"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(dir / "salvar");
        autoridade->Programar(TAutoridadeFiscalTeste::AdministrarCSC,
                              {TAutoridadeFiscalTeste::TModo::Documento, 0, RespostaConsulta(c.dados)});
        ASSERT_TRUE(nfe->AdministrarCSC("11222333", ioConsultaCSC, 0, ""));
        const auto salvos = Arquivos(dir / "salvar", ".xml");
        EXPECT_EQ(salvos.size(), 4u);  // the request and the answer, each alone and in its envelope
        for (const fs::path& arquivo : salvos) {
            const std::string texto = LerArquivo(arquivo);
            EXPECT_EQ(texto.find(kSegredo.substr(13)), std::string::npos) << texto.substr(0, 2000);
            EXPECT_EQ(texto.find("KKKKKKKK"), std::string::npos) << arquivo;
            if (arquivo.filename().string().find("-ped-") == std::string::npos) {
                EXPECT_NE(texto.find("********"), std::string::npos) << texto.substr(0, 2000);
            }
        }
    }
}

// An answer whose form could hide the code from the masking (another
// encoding, a DTD entity) is refused whole; one without the SOAP wrapper is
// refused without being put into the message. In no case does the code
// reach a saved file, the log or the message.
TEST_F(AdministrarCSC, AnAnswerThatCouldHideTheCodeIsRefusedAndTheCodeGoesNowhere) {
    nfe->Configuracoes().WebServices().Salvar = true;
    std::vector<std::string> log;
    nfe->OnGerarLog = [&](const std::string& linha, bool&) { log.push_back(linha); };
    const auto resposta = [](const std::string& codigo) {
        return RespostaConsulta("<dadosCsc><idCsc>000001</idCsc>" + codigo + "</dadosCsc>");
    };
    const std::string wsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe";
    const std::string recusada = "A resposta do webservice foi recusada: ";
    struct Caso {
        const char* nome;
        std::string corpo, erro;
    };
    const std::string latin1 = "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>";
    const std::vector<Caso> casos{
        // Not well-formed, the name cut by bytes that are letters of
        // Latin-1 and no UTF-8 at all: a reader that skips them reads
        // codigoCsc.
        {"ISO-8859-1, a name cut by 0xFF",
         latin1 + EnvelopeResposta(wsdl, resposta("<codig" + std::string(35, '\xFF') + "oCsc>" + kSegredo)),
         "A resposta do webservice veio incompleta ou ilegível e foi recusada por inteiro."},
        {"UTF-7", "<?xml version=\"1.0\" encoding=\"UTF-7\"?>" +
                      EnvelopeResposta(wsdl, resposta("<codigoCsc>" + kSegredo + "</codigoCsc>")),
         recusada + "declara a codificação UTF-7 (aceitas: UTF-8 e ISO-8859-1)."},
        {"UTF-7 name", "<?xml version='1.0' encoding='utf-7'?>" +
                           EnvelopeResposta(wsdl, resposta("<+AGM-odigoCsc>" + kSegredo + "</+AGM-odigoCsc>")),
         recusada + "declara a codificação UTF-7 (aceitas: UTF-8 e ISO-8859-1)."},
        {"DTD entity", "<!DOCTYPE soap:Envelope [<!ENTITY c \"" + kSegredo + "\">]>" +
                           EnvelopeResposta(wsdl, resposta("<codigoCsc>&c;</codigoCsc>")),
         recusada + "traz uma declaração DOCTYPE."},
        {"no SOAP wrapper", resposta("<codigoCsc>" + kSegredo + "</codigoCsc>"), kSemResultado},
        {"EBCDIC", Codificado("<?xml version=\"1.0\" encoding=\"IBM037\"?>" +
                                  EnvelopeResposta(wsdl, resposta("<codigoCsc>" + kSegredo + "</codigoCsc>")),
                              "IBM037"),
         recusada + "não começa por uma marca XML."},
        {"UTF-7 declared inside the body",
         "<?xml version=\"1.0\" encoding=\"utf-8\"?>" +
             EnvelopeResposta(wsdl, "&lt;?xml version=\"1.0\" encoding=\"UTF-7\"?&gt;" +
                                        Codificado(resposta("<codigoCsc>" + kSegredo + "</codigoCsc>"), "UTF-7")),
         kSemResultado},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        fs::remove_all(dir / "salvar");
        log.clear();
        autoridade->Programar(TAutoridadeFiscalTeste::AdministrarCSC,
                              {TAutoridadeFiscalTeste::TModo::Corpo, 0, c.corpo});
        const std::string erro = Erro([&] { nfe->AdministrarCSC("11222333", ioConsultaCSC, 0, ""); });
        EXPECT_EQ(erro, c.erro);
        EXPECT_TRUE(nfe->WebServices().AdministrarCSCNFCe.dadosCsc.empty());
        EXPECT_FALSE(Arquivos(dir / "salvar", "-csc-soap.xml").empty());
        // Nor in the bytes of another encoding: EBCDIC spells it otherwise.
        for (const std::string& segredo : {kSegredo, Codificado(kSegredo, "IBM037")}) {
            for (const fs::path& arquivo : Arquivos(dir / "salvar", ".xml"))
                EXPECT_EQ(LerArquivo(arquivo).find(segredo), std::string::npos) << arquivo;
            for (const std::string& linha : log) EXPECT_EQ(linha.find(segredo), std::string::npos) << linha;
        }
    }
}

// An answer in ISO-8859-1 is saved as it reads: in UTF-8 under one
// declaration, its letters converted, its code masked, also where a letter
// of Latin-1 stands between the letters of the code's name.
TEST_F(AdministrarCSC, AnAnswerInLatin1IsSavedInUtf8WithItsCodeMasked) {
    nfe->Configuracoes().WebServices().Salvar = true;
    const std::string wsdl = "http://www.portalfiscal.inf.br/nfe/wsdl/CscNFCe";
    const std::string corpo =
        "<?xml version='1.0' encoding='iso-8859-1'?>" +
        EnvelopeResposta(wsdl, RespostaConsulta("<dadosCsc><idCsc>000001</idCsc><codigoCsc>" + kSegredo +
                                                "</codigoCsc><codig\xFFoCsc>" + kSegredo +
                                                "</codig\xFFoCsc></dadosCsc>"));
    autoridade->Programar(TAutoridadeFiscalTeste::AdministrarCSC,
                          {TAutoridadeFiscalTeste::TModo::Corpo, 0, corpo});
    ASSERT_TRUE(nfe->AdministrarCSC("11222333", ioConsultaCSC, 0, ""));
    std::vector<fs::path> respostas;
    for (const fs::path& arquivo : Arquivos(dir / "salvar", "-csc-soap.xml"))
        if (arquivo.filename().string().find("-ped-") == std::string::npos) respostas.push_back(arquivo);
    ASSERT_EQ(respostas.size(), 1u);
    const std::string texto = LerArquivo(respostas[0]);
    EXPECT_TRUE(texto.starts_with(CDeclaracaoXMLUTF8)) << texto;
    EXPECT_EQ(texto.find("<?xml", 1), std::string::npos) << texto;
    EXPECT_TRUE(utf8::IsValid(texto)) << texto;
    EXPECT_NE(texto.find("<codig\xC3\xBFoCsc>********</codig\xC3\xBFoCsc>"), std::string::npos) << texto;
    EXPECT_NE(texto.find("<codigoCsc>********</codigoCsc>"), std::string::npos) << texto;
    EXPECT_EQ(texto.find(kSegredo), std::string::npos) << texto;
}

// The transport's trace writes the bodies with the codes masked as well.
TEST_F(AdministrarCSC, TheHttpTraceMasksTheCodes) {
    const std::string log = (dir / "http.log").string();
    nfe->SSL().SSLHttpClass().LogFile = log;
    ASSERT_TRUE(nfe->AdministrarCSC("11222333", ioConsultaCSC, 0, ""));
    EXPECT_EQ(Erro([&] { nfe->AdministrarCSC("11222333", ioRevogaCSC, 1, "OUTRO6789ABCDEF0"); }),
              "Rejeição: CSC informado não confere com o CSC ativo do contribuinte");
    const std::string texto = LerArquivo(log);
    EXPECT_NE(texto.find("Response Data: "), std::string::npos);
    EXPECT_NE(texto.find("<admCscNFCe"), std::string::npos) << "the bodies are still traced";
    EXPECT_EQ(texto.find(kCscAtivo), std::string::npos);
    EXPECT_EQ(texto.find("OUTRO6789ABCDEF0"), std::string::npos);
    EXPECT_NE(texto.find("<codigoCsc>********</codigoCsc>"), std::string::npos);
}

}  // namespace
}  // namespace webservices
