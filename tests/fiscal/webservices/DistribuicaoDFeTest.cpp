// The national DF-e distribution against the fake authority: by last NSU,
// by one NSU and by access key; documents unpacked and saved in the download
// folders; the refusals.
#include "tests/fiscal/webservices/WebServicesFixture.h"
#include "tests/support/fiscal/GzipTeste.h"

#include <random>

#include "fiscal/base/FiscBase64.h"
#include "fiscal/nfe/FiscNFe.RetDistDFeInt.h"

namespace webservices {
namespace {

const std::string kChave1 = "35260511222333000181550010000001231000012343";
const std::string kChave2 = "35260599888777000100550010000004561000045679";

// The name is inserted as given, so callers pass text that is already escaped, such as "Loja &amp;
// Cia".
std::string ResNFe(const std::string& chave, const std::string& cnpj, const std::string& nome) {
    return "<resNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><chNFe>" + chave + "</chNFe><CNPJ>" +
           cnpj + "</CNPJ><xNome>" + nome + "</xNome><IE>123456789012</IE><dhEmi>2026-05-02T10:30:00-03:00</dhEmi>"
           "<tpNF>1</tpNF><vNF>125.50</vNF><digVal>YWJjZA==</digVal><dhRecbto>2026-05-02T10:30:05-03:00</dhRecbto>"
           "<nProt>135260000000001</nProt><cSitNFe>1</cSitNFe></resNFe>";
}

// A cancellation summary with sequence 1 for the given key. Its fixed CNPJ and protocol are not
// checked by the tests.
std::string ResEvento(const std::string& chave) {
    return "<resEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><cOrgao>35</cOrgao><CNPJ>"
           "99888777000166</CNPJ><chNFe>" + chave + "</chNFe><dhEvento>2026-05-03T09:00:00-03:00</dhEvento>"
           "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><xEvento>Cancelamento</xEvento>"
           "<dhRecbto>2026-05-03T09:00:02-03:00</dhRecbto><nProt>135260000000002</nProt></resEvento>";
}

class DistribuicaoDFe : public WebServicesFixture {
protected:
    void Disponibilizar() {
        autoridade->DisponibilizarDFe("resNFe_v1.01.xsd", ResNFe(kChave1, "11222333000181", "Loja &amp; Cia"));
        autoridade->DisponibilizarDFe("resNFe_v1.01.xsd", ResNFe(kChave2, "99888777000166", "Fornecedor Ltda"));
        autoridade->DisponibilizarDFe("resEvento_v1.01.xsd", ResEvento(kChave2));
    }
    TNFeDistribuicaoDFe& s() { return nfe->WebServices().DistribuicaoDFe; }
};

TEST_F(DistribuicaoDFe, NothingToDistribute) {
    std::vector<TStatusFiscNFe> estados;
    nfe->OnStatusChange = [&](TFiscDFe&) { estados.push_back(nfe->Status()); };
    ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, "11.222.333/0001-81", ""));
    EXPECT_EQ(estados, (std::vector<TStatusFiscNFe>{stDistDFeInt, stIdle}));
    EXPECT_EQ(s().cStat(), 137);
    EXPECT_EQ(s().xMotivo(), "Nenhum documento localizado");
    EXPECT_EQ(s().retDistDFeInt.ultNSU, "000000000000000");
    EXPECT_TRUE(s().retDistDFeInt.docZip.empty());
    const auto pedidos = autoridade->Pedidos(TAutoridadeFiscalTeste::DistribuicaoDFe);
    ASSERT_EQ(pedidos.size(), 1u);
    EXPECT_EQ(pedidos[0].Dados,
              "<distDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
              "<cUFAutor>35</cUFAutor><CNPJ>11222333000181</CNPJ><distNSU><ultNSU>000000000000000</ultNSU>"
              "</distNSU></distDFeInt>");
    EXPECT_EQ(pedidos[0].SoapAction,
              "http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe/nfeDistDFeInteresse");
    // Corpo is the whole SOAP envelope: the message must sit inside nfeDadosMsg, in the SOAP 1.2
    // body, under the service's wsdl namespace.
    EXPECT_NE(pedidos[0].Corpo.find("<soap12:Body><nfeDistDFeInteresse xmlns=\"http://www.portalfiscal.inf.br/nfe/"
                                    "wsdl/NFeDistribuicaoDFe\"><nfeDadosMsg><distDFeInt"),
              std::string::npos)
        << pedidos[0].Corpo;
}

TEST_F(DistribuicaoDFe, DocumentsByLastNsuAreUnpackedAndSaved) {
    Disponibilizar();
    nfe->Configuracoes().Arquivos().AdicionarLiteral = true;
    nfe->Configuracoes().Arquivos().SetSepararPorMes(true);
    ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(0, "11222333000181", "0"));
    EXPECT_EQ(s().cStat(), 138);
    // ultNSU and maxNSU are both 3, so all three documents came in this one batch.
    EXPECT_EQ(s().retDistDFeInt.ultNSU, "000000000000003");
    EXPECT_EQ(s().retDistDFeInt.maxNSU, "000000000000003");
    ASSERT_EQ(s().retDistDFeInt.docZip.size(), 3u);
    EXPECT_EQ(s().retDistDFeInt.docZip[0].NSU, "000000000000001");
    EXPECT_EQ(s().retDistDFeInt.docZip[0].NomeSchema(), "resNFe");
    EXPECT_EQ(s().retDistDFeInt.docZip[1].XML, ResNFe(kChave2, "99888777000166", "Fornecedor Ltda"));
    EXPECT_EQ(s().retDistDFeInt.docZip[2].XML, ResEvento(kChave2));
    // No cUFAutor when none is given.
    EXPECT_EQ(autoridade->Pedidos().back().Dados.find("cUFAutor"), std::string::npos);

    // Each document in the download folders of its own month, named by the digits of the answer.
    const fs::path salvar = dir / "salvar" / "202605";
    const std::vector<std::string> esperados{
        (salvar / "Down" / (kChave1 + "-resNFe.xml")).string(),
        (salvar / "Down" / (kChave2 + "-resNFe.xml")).string(),
        (salvar / "Evento" / "Cancelamento" / (kChave2 + "11011101-resEvento.xml")).string()};
    // Paths are listed in batch order. The event goes under Evento/Cancelamento, named by its key
    // followed by 110111 and 01.
    EXPECT_EQ(s().ArquivosSalvos, esperados);
    for (const std::string& arquivo : esperados) EXPECT_TRUE(fs::exists(arquivo)) << arquivo;
    // The text is saved as received, with the entity still escaped.
    EXPECT_NE(LerArquivo(esperados[0]).find("<xNome>Loja &amp; Cia</xNome>"), std::string::npos);

    // Asked again from the last NSU: nothing new.
    ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(0, "11222333000181", s().retDistDFeInt.ultNSU));
    EXPECT_EQ(s().cStat(), 137);
}

TEST_F(DistribuicaoDFe, OneNsuOrOneKey) {
    Disponibilizar();
    // NSU "2" is sent padded to fifteen digits and returns that one document only.
    ASSERT_TRUE(nfe->DistribuicaoDFePorNSU(35, "11222333000181", "2"));
    ASSERT_EQ(s().retDistDFeInt.docZip.size(), 1u);
    EXPECT_EQ(s().retDistDFeInt.docZip[0].NSU, "000000000000002");
    EXPECT_NE(autoridade->Pedidos().back().Dados.find("<consNSU><NSU>000000000000002</NSU></consNSU>"),
              std::string::npos);

    ASSERT_TRUE(nfe->DistribuicaoDFePorChaveNFe(35, "11222333000181", kChave2));
    EXPECT_NE(autoridade->Pedidos().back().Dados.find("<consChNFe><chNFe>" + kChave2 + "</chNFe></consChNFe>"),
              std::string::npos);
    ASSERT_EQ(s().retDistDFeInt.docZip.size(), 2u);  // the note and its event
    EXPECT_EQ(s().retDistDFeInt.docZip[1].NomeSchema(), "resEvento");

    // The full form: the key wins over the NSUs.
    ASSERT_TRUE(nfe->DistribuicaoDFe(35, "11222333000181", "1", "1", kChave1));
    ASSERT_EQ(s().retDistDFeInt.docZip.size(), 1u);
    EXPECT_EQ(s().retDistDFeInt.docZip[0].NSU, "000000000000001");
}

TEST_F(DistribuicaoDFe, Refusals) {
    Disponibilizar();
    // NSU 9 lies past the three documents available, so the authority refuses it.
    EXPECT_EQ(Erro([&] { nfe->DistribuicaoDFePorNSU(35, "11222333000181", "9"); }),
              "Rejeição: Número do NSU informado superior ao maior NSU da base de dados do Ambiente Nacional");
    // This CNPJ's base differs from the certificate's. Both refusals were sent, as the count of 2
    // on the next line shows.
    EXPECT_EQ(Erro([&] { nfe->DistribuicaoDFePorUltNSU(35, "99888777000100", "0"); }),
              "Rejeição: CNPJ-Base consultado difere do CNPJ-Base do Certificado Digital");
    EXPECT_EQ(autoridade->Pedidos(TAutoridadeFiscalTeste::DistribuicaoDFe).size(), 2u);

    // What the layout or the authority would refuse is named before sending.
    struct Caso {
        const char* nome;
        int cUF;
        std::string cnpj, ultNSU, nsu, chave, mensagem;
    };
    const std::string cnpj = "11222333000181";
    const std::vector<Caso> casos{
        {"neither CNPJ nor CPF", 35, "123", "0", "", "", "CNPJ/CPF do interessado inválido: 123"},
        {"CNPJ check digit", 35, "11222333000182", "0", "", "", "CNPJ/CPF do interessado inválido: 11222333000182"},
        {"CPF check digit", 35, "12345678900", "0", "", "", "CNPJ/CPF do interessado inválido: 12345678900"},
        {"cUFAutor 99", 99, cnpj, "0", "", "", "Código da UF do autor inválido: 99"},
        {"NSU of 16 digits", 35, cnpj, "", "1234567890123456", "",
         "NSU inválido: 1234567890123456 (até 15 dígitos)"},
        {"NSU with a letter", 35, cnpj, "", "12a", "", "NSU inválido: 12a (até 15 dígitos)"},
        {"last NSU of 16 digits", 35, cnpj, "1234567890123456", "", "",
         "último NSU inválido: 1234567890123456 (até 15 dígitos)"},
        {"negative last NSU", 35, cnpj, "-1", "", "", "último NSU inválido: -1 (até 15 dígitos)"},
        {"43-digit key", 35, cnpj, "", "", kChave1.substr(0, 43), "Chave de acesso inválida: " + kChave1.substr(0, 43)},
        {"key check digit", 35, cnpj, "", "", kChave1.substr(0, 43) + "0",
         "Chave de acesso inválida: " + kChave1.substr(0, 43) + "0"},
    };
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        EXPECT_EQ(Erro([&] { nfe->DistribuicaoDFe(c.cUF, c.cnpj, c.ultNSU, c.nsu, c.chave); }), c.mensagem);
        EXPECT_EQ(nfe->Status(), stIdle);
    }
    EXPECT_EQ(autoridade->Pedidos(TAutoridadeFiscalTeste::DistribuicaoDFe).size(), 2u);
}

// A batch written by hand: the header with the given dhResp, then each docZip as given.
std::string Lote(const std::string& dhResp, const std::vector<std::string>& docZips) {
    // The header always claims ultNSU and maxNSU 2, whatever docZips it holds; only dhResp and the
    // documents vary.
    std::string r = "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
                    "<verAplic>AN</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo><dhResp>" +
                    dhResp + "</dhResp><ultNSU>000000000000002</ultNSU><maxNSU>000000000000002</maxNSU>"
                    "<loteDistDFeInt>";
    for (const std::string& doc : docZips) r += doc;
    return r + "</loteDistDFeInt></retDistDFeInt>";
}

// atributos comes before schema, so an empty string gives a docZip with no NSU at all.
std::string DocZip(const std::string& atributos, const std::string& conteudo) {
    return "<docZip " + atributos + " schema=\"resNFe_v1.01.xsd\">" + conteudo + "</docZip>";
}

// Read whole or refused whole: no success with some of the documents, no
// NSU advanced past one that was lost, nothing saved.
TEST_F(DistribuicaoDFe, ADamagedAnswerIsRefusedWholeAndNothingIsSaved) {
    // The one good document, packed with gzip and then Base64. The damaged cases either keep it in
    // the batch or damage the batch around it, so a refusal proves that the good document is
    // dropped too.
    const std::string bom = DocZip("NSU=\"000000000000001\"",
                                   CodificarBase64(Gzip(ResNFe(kChave1, "11222333000181", "Loja"))));
    // This summary is longer than 60 characters, so the two-member case can split it at 60.
    const std::string dividido = ResNFe(kChave2, "99888777000100", "Fornecedor");
    struct Caso {
        const char* nome;
        std::string resposta, erro;
    };
    const std::string lote = Lote("2026-05-02T10:30:00-03:00", {bom});
    const std::string ilegivel = "A resposta do webservice veio incompleta ou ilegível e foi recusada por inteiro.";
    // Replaces only the first occurrence of de, in the one-document batch unless another text is
    // given. The "another root" case nests two calls to rename both the opening and the closing
    // tag.
    const auto trocar = [&](const std::string& de, const std::string& para, std::string r = {}) {
        if (r.empty()) r = lote;
        return r.replace(r.find(de), de.size(), para);
    };
    const std::string ns = "xmlns=\"http://www.portalfiscal.inf.br/nfe\"", versao = "versao=\"1.01\"";
    const std::string nsu = "NSU=\"000000000000001\"", fim = "</loteDistDFeInt></retDistDFeInt>";
    // The cases damage the batch's framing (namespace, root, version, NSU, where a docZip sits) or
    // one document's packing (not gzip, empty, trailing bytes, a truncated second member).
    const std::vector<Caso> casos{
        {"unreadable dhResp", Lote("ontem", {bom}), ilegivel},
        {"a root in another namespace", trocar(ns, "xmlns=\"http://www.portalfiscal.inf.br/nfe/x\""), ilegivel},
        {"a root in no namespace", trocar(ns, "xmlns=\"\""), ilegivel},
        {"another root", trocar("</retDistDFeInt>", "</distDFeInt>", trocar("<retDistDFeInt ", "<distDFeInt ")),
         ilegivel},
        {"version \"1.\"", trocar(versao, "versao=\"1.\""), ilegivel},
        {"version \"x\"", trocar(versao, "versao=\"x\""), ilegivel},
        {"no version", trocar(versao, ""), ilegivel},
        {"an empty NSU", trocar(nsu, "NSU=\"\""), ilegivel},
        {"an NSU of 19 digits", trocar(nsu, "NSU=\"0000000000000000001\""), ilegivel},
        {"an NSU naming a path", trocar(nsu, "NSU=\"12ab/../x\""), ilegivel},
        {"a docZip in a nested answer",
         trocar(fim, "</loteDistDFeInt><retDistDFeInt><loteDistDFeInt>" + bom + fim + "</retDistDFeInt>"), ilegivel},
        {"a docZip in a second batch", trocar(fim, "</loteDistDFeInt><loteDistDFeInt>" + bom + fim), ilegivel},
        {"a document that does not unpack, without NSU",
         Lote("2026-05-02T10:30:00-03:00", {bom, DocZip("", CodificarBase64("<a>sem gzip</a>"))}),
         "Documento sem NSU (posição 2 do lote) não pôde ser descompactado"},
        {"an empty document", Lote("2026-05-02T10:30:00-03:00", {bom, DocZip("NSU=\"000000000000002\"", "")}),
         "Documento do NSU 000000000000002 não pôde ser descompactado"},
        {"bytes after the gzip member",
         Lote("2026-05-02T10:30:00-03:00",
              {bom, DocZip("NSU=\"000000000000002\"", CodificarBase64(Gzip(dividido) + "lixo"))}),
         "Documento do NSU 000000000000002 não pôde ser descompactado"},
        {"a second member cut short",
         Lote("2026-05-02T10:30:00-03:00",
              {bom, DocZip("NSU=\"000000000000002\"", CodificarBase64(Gzip(dividido.substr(0, 60)) +
                                                                       Gzip(dividido.substr(60)).substr(0, 15)))}),
         "Documento do NSU 000000000000002 não pôde ser descompactado"},
    };
    // After each refusal the service must hold no status, no advanced ultNSU, no documents and no
    // saved file.
    for (const Caso& c : casos) {
        SCOPED_TRACE(c.nome);
        autoridade->Programar(TAutoridadeFiscalTeste::DistribuicaoDFe,
                              {TAutoridadeFiscalTeste::TModo::Documento, 0, c.resposta});
        EXPECT_EQ(Erro([&] { nfe->DistribuicaoDFePorUltNSU(35, "11222333000181", "0"); }), c.erro);
        EXPECT_EQ(s().retDistDFeInt.cStat, 0);
        EXPECT_EQ(s().retDistDFeInt.ultNSU, "");
        EXPECT_TRUE(s().retDistDFeInt.docZip.empty());
        EXPECT_TRUE(Arquivos(dir, "-resNFe.xml").empty());
    }
}

// A batch whose documents unpack, together, past the limit is refused before
// anything is kept, however small it travels.
TEST_F(DistribuicaoDFe, ABatchThatUnpacksPastItsLimitIsRefused) {
    // Tens of MB packed and unpacked on both sides: time enough on a loaded machine.
    nfe->Configuracoes().WebServices().SetTimeOut(60000);
    // 33u << 20 is 34,603,008 characters, so two such documents unpack to over 66 MiB, past the 64
    // MiB limit, while one alone stays under it.
    const std::string grande = ResNFe(kChave1, "11222333000181", std::string(33u << 20, 'A'));
    autoridade->DisponibilizarDFe("resNFe_v1.01.xsd", grande);
    autoridade->DisponibilizarDFe("resNFe_v1.01.xsd", grande);
    EXPECT_EQ(Erro([&] { nfe->DistribuicaoDFePorUltNSU(35, "11222333000181", "0"); }),
              "Os documentos do lote passam de 64 MiB descompactados: a resposta foi recusada");
    EXPECT_TRUE(s().retDistDFeInt.docZip.empty());
    EXPECT_TRUE(Arquivos(dir, "-resNFe.xml").empty());
    // One of them alone is within it.
    nfe->Configuracoes().Arquivos().Salvar = false;
    ASSERT_TRUE(nfe->DistribuicaoDFePorNSU(35, "11222333000181", "1"));
    ASSERT_EQ(s().retDistDFeInt.docZip.size(), 1u);
    EXPECT_EQ(s().retDistDFeInt.docZip[0].XML.size(), grande.size());
}

// The transport takes no answer past its limit, whatever the service, nor
// one a balancer packed small that unpacks past it.
TEST_F(DistribuicaoDFe, AnAnswerPastTheTransportsLimitIsRefused) {
    nfe->Configuracoes().WebServices().SetTimeOut(60000);
    // The same 37 MiB answer is sent once plain and once gzip-encoded. Spaces pack small, so the
    // gzip pass checks the limit against the unpacked size.
    for (const char* codificacao : {"", "gzip"}) {
        SCOPED_TRACE(codificacao);
        autoridade->Codificacao = codificacao;
        autoridade->Programar(TAutoridadeFiscalTeste::DistribuicaoDFe,
                              {TAutoridadeFiscalTeste::TModo::Documento, 0,
                               Lote("2026-05-02T10:30:00-03:00", {"<!--" + std::string(37u << 20, ' ') + "-->"})});
        const std::string erro = Erro([&] { nfe->DistribuicaoDFePorUltNSU(35, "11222333000181", "0"); });
        EXPECT_NE(erro.find("a resposta do servidor passou de 36 MiB e foi recusada"), std::string::npos) << erro;
        EXPECT_TRUE(s().retDistDFeInt.docZip.empty());
    }
    // The fake authority goes back to plain answers.
    autoridade->Codificacao.clear();
}

// The largest answer the distribution sends is within the limit: 50
// documents of 500 KiB of text that packs badly (printable characters but
// markup's, drawn at random from a fixed seed), each some 560 KB of Base64
// in the answer.
TEST_F(DistribuicaoDFe, FiftyLargeDocumentsThatPackBadlyAreRead) {
    nfe->Configuracoes().WebServices().SetTimeOut(60000);
    nfe->Configuracoes().Arquivos().Salvar = false;
    // A fixed seed makes the same text on every run.
    std::mt19937 sorteio(92);
    // Draws printable ASCII from space to tilde; the loop below redraws '<', '&' and ']', so the
    // text can stand in the XML as is.
    std::uniform_int_distribution<int> caractere(' ', '~');
    std::vector<std::string> documentos;
    for (int i = 0; i < 50; ++i) {
        // 500u << 10 is 512,000 characters per name.
        std::string nome(500u << 10, ' ');
        for (char& c : nome)
            do c = static_cast<char>(caractere(sorteio));
            while (c == '<' || c == '&' || c == ']');
        documentos.push_back(ResNFe(kChave1, "11222333000181", nome));
        autoridade->DisponibilizarDFe("resNFe_v1.01.xsd", documentos.back());
    }
    ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, "11222333000181", "0")) << s().Msg;
    // The raw answer is over 25 MiB, large yet under the 36 MiB transport limit of the previous
    // test.
    ASSERT_GT(s().RetornoWS.size(), 25u << 20);
    ASSERT_EQ(s().retDistDFeInt.docZip.size(), 50u);
    for (size_t i = 0; i < documentos.size(); ++i) EXPECT_EQ(s().retDistDFeInt.docZip[i].XML, documentos[i]) << i;
}

// Names taken from a damaged answer stay within the file system's limits:
// numbers of the wrong length name nothing, a company name is cut.
TEST_F(DistribuicaoDFe, NamesFromADamagedAnswerAreBounded) {
    // Both settings put values taken from the answer into the folder path.
    nfe->Configuracoes().Arquivos().DownloadDFe.SepararPorNome = true;
    nfe->Configuracoes().Arquivos().SepararPorCNPJ = true;
    const std::string chave(300, '3'), cnpj(300, '1');
    autoridade->DisponibilizarDFe("resNFe_v1.01.xsd", ResNFe(chave, cnpj, std::string(1000, 'N') + "\xC3\xA7"));
    ASSERT_TRUE(nfe->DistribuicaoDFePorUltNSU(35, "11222333000181", "0"));
    ASSERT_EQ(s().ArquivosSalvos.size(), 1u);
    const fs::path salvo = s().ArquivosSalvos[0];
    EXPECT_TRUE(fs::exists(salvo)) << salvo;
    EXPECT_EQ(salvo.filename().string(), "000000000000001-resNFe.xml");
    // Only the owner may read and write the saved file.
    EXPECT_EQ(fs::status(salvo).permissions() & fs::perms::all, fs::perms::owner_read | fs::perms::owner_write);
    // No path component may exceed 255 bytes.
    for (const fs::path& parte : salvo) EXPECT_LE(parte.string().size(), 255u) << salvo;
    EXPECT_NE(salvo.string().find("/" + std::string(60, 'N') + "/"), std::string::npos) << salvo;
}

// Reads a hand-made answer directly, with no transport involved.
TEST(RetDistDFeInt, ADocumentThatDoesNotUnpackFailsTheWholeBatch) {
    const auto resposta = [](const std::string& segundo) {
        return "<retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.01\"><tpAmb>2</tpAmb>"
               "<verAplic>X</verAplic><cStat>138</cStat><xMotivo>Documento localizado</xMotivo>"
               "<dhResp>2026-05-02T10:30:00-03:00</dhResp><ultNSU>000000000000002</ultNSU>"
               "<maxNSU>000000000000002</maxNSU><loteDistDFeInt><docZip NSU=\"000000000000001\" schema=\"a_v1.01.xsd\">" +
               CodificarBase64(Gzip("<a>1</a>")) + "</docZip><docZip NSU=\"000000000000002\" schema=\"a_v1.01.xsd\">" +
               segundo + "</docZip></loteDistDFeInt></retDistDFeInt>";
    };
    TRetDistDFeInt ret;
    // Baseline: both documents are valid and the second unpacks to its text.
    ret.XmlRetorno = resposta(CodificarBase64(Gzip("<a>2</a>")));
    ASSERT_TRUE(ret.LerXml());
    ASSERT_EQ(ret.docZip.size(), 2u);
    EXPECT_EQ(ret.docZip[1].XML, "<a>2</a>");
    // A document packed in two gzip members, cut in the middle of its text, is read whole.
    ret.XmlRetorno = resposta(CodificarBase64(Gzip("<a>2") + Gzip("2</a>")));
    ASSERT_TRUE(ret.LerXml());
    EXPECT_EQ(ret.docZip[1].XML, "<a>22</a>");
    // An "=" inside the text stands for no bits: the same zero bits an "A"
    // stands for would otherwise let it through.
    std::string igualDentro = CodificarBase64(Gzip("<a>2</a>"));
    // The prefix is checked so that position 11 is known before it is overwritten with '='.
    ASSERT_EQ(igualDentro.substr(0, 12), "H4sIAAAAAAAA");
    igualDentro[11] = '=';
    const std::string inteiro = CodificarBase64(Gzip("<a>2</a>"));
    // Every bad form sits in the second document: not gzip, not Base64, gzip cut short, an "="
    // inside, four extra Base64 characters, or the last character removed.
    for (const std::string& ruim : {CodificarBase64("<a>sem gzip</a>"), std::string("!!!"),
                                    CodificarBase64(Gzip("<a>2</a>").substr(0, 10)), igualDentro,
                                    inteiro + "AAAA", inteiro.substr(0, inteiro.size() - 1)}) {
        SCOPED_TRACE(ruim);
        ret.XmlRetorno = resposta(ruim);
        // LerXml must throw a message naming NSU 2, and afterwards docZip must be empty even
        // though document 1 read.
        try {
            ret.LerXml();
            ADD_FAILURE() << "sem erro para " << ruim;
        } catch (const EFiscDFeException& e) {
            EXPECT_EQ(std::string(e.what()), "Documento do NSU 000000000000002 não pôde ser descompactado");
        }
        EXPECT_TRUE(ret.docZip.empty());
    }
}

}  // namespace
}  // namespace webservices
