// Every reader of the authority's answers, over the same answer written in
// each namespace form a peer may send: the NF-e's namespace by default or
// by a declared prefix is read; no namespace, another one, the service's,
// an undeclared prefix or a field from another namespace is refused whole.
#include <gtest/gtest.h>

#include <functional>
#include <regex>
#include <string>
#include <vector>

#include "fiscal/nfe/FiscDFeComum.RetConsStatServ.h"
#include "fiscal/nfe/FiscNFe.RetAdmCscNFCe.h"
#include "fiscal/nfe/FiscNFe.RetConsCad.h"
#include "fiscal/nfe/FiscNFe.RetConsReci.h"
#include "fiscal/nfe/FiscNFe.RetConsSit.h"
#include "fiscal/nfe/FiscNFe.RetDistDFeInt.h"
#include "fiscal/nfe/FiscNFe.RetEnvEvento.h"
#include "fiscal/nfe/FiscNFe.RetInut.h"
#include "fiscal/xml/FiscXmlDocument.h"
#include "tests/support/fiscal/NamespaceNFe.h"

namespace {

// The access key repeated across the protocol, the event and the answers. It is only ever compared
// through the readers' output.
const std::string kChave = "35260511222333000181650010000001231123456788";
// The root's namespace declaration, leading space included. Each answer carries it once, on its
// root, so Trocar's single replacement swaps or removes exactly that declaration.
const std::string kNs = " xmlns=\"" + NFeNs + "\"";

// The protocol declares no namespace of its own, so it takes its namespace only from the answer
// around it. Prefixado prefixes its elements along with the answer's.
std::string Prot() {
    return "<protNFe versao=\"4.00\"><infProt><tpAmb>2</tpAmb><verAplic>SP</verAplic><chNFe>" + kChave +
           "</chNFe><dhRecbto>2026-05-02T10:30:05-03:00</dhRecbto><nProt>135260000000077</nProt>"
           "<cStat>100</cStat><xMotivo>Autorizado o uso da NF-e</xMotivo></infProt></protNFe>";
}

// A processed cancellation with no namespace declaration of its own: it is
// in the NF-e's namespace by the answer around it.
std::string ProcEvento() {
    return "<procEventoNFe versao=\"1.00\"><evento versao=\"1.00\"><infEvento Id=\"ID110111" + kChave +
           "01\"><cOrgao>35</cOrgao><tpAmb>2</tpAmb><CNPJ>11222333000181</CNPJ><chNFe>" + kChave +
           "</chNFe><dhEvento>2026-05-02T10:40:00-03:00</dhEvento><tpEvento>110111</tpEvento>"
           "<nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento><detEvento versao=\"1.00\"><descEvento>"
           "Cancelamento</descEvento><nProt>135260000000077</nProt><xJust>Pedido cancelado pelo cliente"
           "</xJust></detEvento></infEvento></evento><retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb>"
           "<verAplic>SP</verAplic><cOrgao>35</cOrgao><cStat>135</cStat><xMotivo>Evento registrado</xMotivo>"
           "<chNFe>" + kChave + "</chNFe><tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento>"
           "<dhRegEvento>2026-05-02T10:40:05-03:00</dhRegEvento><nProt>135260000000099</nProt></infEvento>"
           "</retEvento></procEventoNFe>";
}

// One reader: a sound answer (its root declaring the NF-e's namespace as
// kNs) and what it reads of it: the status and a few fields joined, or
// "recusada" when it refuses the answer.
struct TLeitor {
    const char* nome;
    std::string resposta;
    // Takes an answer's text and returns the cStat followed by the chosen fields, or "recusada".
    std::function<std::string(const std::string&)> ler;
};

// Loads the text into XmlRetorno and calls the reader through the member-function pointer. It
// formats the cStat and the chosen fields only when that call returns true.
template <class R>
std::string Lido(R& r, const std::string& xml, bool (R::*ler)(), const std::function<std::string(R&)>& campos) {
    r.XmlRetorno = xml;
    return (r.*ler)() ? std::to_string(r.cStat) + " " + campos(r) : "recusada";
}

// Each reader's fields come from nested elements (a protocol number, an event's nProt, an entry
// count). The output therefore depends on more than the root's cStat being read.
std::vector<TLeitor> Leitores() {
    return {
        {"status", "<retConsStatServ" + kNs + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                   "<cStat>107</cStat><xMotivo>Servico em Operacao</xMotivo><cUF>35</cUF>"
                   "<dhRecbto>2026-05-02T10:30:00-03:00</dhRecbto><tMed>1</tMed></retConsStatServ>",
         [](const std::string& x) {
             TRetConsStatServ r;
             return Lido<TRetConsStatServ>(r, x, &TRetConsStatServ::LerXml,
                                           [](TRetConsStatServ& r) { return std::to_string(r.tMed); });
         }},
        {"autorização", "<retEnviNFe" + kNs + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                        "<cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                        "<dhRecbto>2026-05-02T10:30:05-03:00</dhRecbto>" + Prot() + "</retEnviNFe>",
         [](const std::string& x) {
             // The authorisation answer goes through TRetConsSitNFe's LerXmlAutorizacao, and the
             // protocol's nProt is the field checked.
             TRetConsSitNFe r("4.00");
             return Lido<TRetConsSitNFe>(r, x, &TRetConsSitNFe::LerXmlAutorizacao, [](TRetConsSitNFe& r) {
                 return r.protNFe.nProt;
             });
         }},
        {"recibo", "<retConsReciNFe" + kNs + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                   "<nRec>351000000012345</nRec><cStat>104</cStat><xMotivo>Lote processado</xMotivo><cUF>35</cUF>"
                   "<dhRecbto>2026-05-02T10:30:05-03:00</dhRecbto>" + Prot() + "</retConsReciNFe>",
         [](const std::string& x) {
             TRetConsReciNFe r;
             return Lido<TRetConsReciNFe>(r, x, &TRetConsReciNFe::LerXml, [](TRetConsReciNFe& r) {
                 // "?" stands in unless there is exactly one protocol, so a missing or doubled one
                 // changes the output instead of reaching Items(0).
                 return r.ProtNFe.Count() == 1 ? r.ProtNFe.Items(0).protNFe.nProt : std::string("?");
             });
         }},
        {"consulta do protocolo", "<retConsSitNFe" + kNs + " versao=\"4.00\"><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                                  "<cStat>101</cStat><xMotivo>Cancelamento homologado</xMotivo><cUF>35</cUF>"
                                  "<dhRecbto>2026-05-02T10:41:00-03:00</dhRecbto><chNFe>" + kChave + "</chNFe>" +
                                      Prot() + ProcEvento() + "</retConsSitNFe>",
         [](const std::string& x) {
             TRetConsSitNFe r("4.00");
             return Lido<TRetConsSitNFe>(r, x, &TRetConsSitNFe::LerXml, [](TRetConsSitNFe& r) {
                 // The same guard applies to the event. With exactly one processed event, the
                 // nested retEvento's nProt follows the protocol's.
                 const bool umEvento = r.procEventoNFe.Count() == 1;
                 return r.protNFe.nProt + " " +
                        (umEvento ? r.procEventoNFe.Items(0).RetEventoNFe.retEvento.Items(0).RetInfEvento.nProt
                                  : std::string("?"));
             });
         }},
        {"evento", "<retEnvEvento" + kNs + " versao=\"1.00\"><idLote>42</idLote><tpAmb>2</tpAmb><verAplic>SP"
                   "</verAplic><cOrgao>35</cOrgao><cStat>128</cStat><xMotivo>Lote de Evento Processado</xMotivo>"
                   "<retEvento versao=\"1.00\"><infEvento><tpAmb>2</tpAmb><verAplic>SP</verAplic><cOrgao>35</cOrgao>"
                   "<cStat>135</cStat><xMotivo>Evento registrado</xMotivo><chNFe>" + kChave + "</chNFe>"
                   "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><dhRegEvento>2026-05-02T10:40:05-03:00"
                   "</dhRegEvento><nProt>135260000000099</nProt></infEvento></retEvento></retEnvEvento>",
         [](const std::string& x) {
             TRetEventoNFe r;
             return Lido<TRetEventoNFe>(r, x, &TRetEventoNFe::LerXml, [](TRetEventoNFe& r) {
                 return r.retEvento.Count() == 1 ? r.retEvento.Items(0).RetInfEvento.nProt : std::string("?");
             });
         }},
        {"inutilização", "<retInutNFe" + kNs + " versao=\"4.00\"><infInut><tpAmb>2</tpAmb><verAplic>SP</verAplic>"
                         "<cStat>102</cStat><xMotivo>Inutilizacao de numero homologado</xMotivo><cUF>35</cUF>"
                         "<ano>26</ano><CNPJ>11222333000181</CNPJ><mod>65</mod><serie>1</serie><nNFIni>5</nNFIni>"
                         "<nNFFin>6</nNFFin><dhRecbto>2026-05-02T10:30:05-03:00</dhRecbto>"
                         "<nProt>135260000000100</nProt></infInut></retInutNFe>",
         [](const std::string& x) {
             TRetInutNFe r;
             return Lido<TRetInutNFe>(r, x, &TRetInutNFe::LerXml, [](TRetInutNFe& r) { return r.nProt; });
         }},
        {"cadastro", "<retConsCad" + kNs + " versao=\"2.00\"><infCons><verAplic>SP</verAplic><cStat>111</cStat>"
                     "<xMotivo>Consulta cadastro com uma ocorrencia</xMotivo><UF>SP</UF><CNPJ>11222333000181</CNPJ>"
                     "<dhCons>2026-05-02T10:30:00-03:00</dhCons><cUF>35</cUF><infCad><IE>110042490114</IE>"
                     "<CNPJ>11222333000181</CNPJ><UF>SP</UF><cSit>1</cSit><indCredNFe>1</indCredNFe>"
                     "<indCredCTe>4</indCredCTe><xNome>Bar Teste</xNome></infCad></infCons></retConsCad>",
         [](const std::string& x) {
             TRetConsCad r;
             // Only the number of infCad entries is reported, not their contents.
             return Lido<TRetConsCad>(r, x, &TRetConsCad::LerXml,
                                      [](TRetConsCad& r) { return std::to_string(r.InfCad.Count()); });
         }},
        {"CSC", "<retAdmCscNFCe" + kNs + " versao=\"1.00\"><tpAmb>2</tpAmb><indOp>1</indOp><cStat>150</cStat>"
                "<xMotivo>Consulta realizada</xMotivo><dadosCsc><idCsc>000001</idCsc><codigoCsc>ABCDEF</codigoCsc>"
                "</dadosCsc></retAdmCscNFCe>",
         [](const std::string& x) {
             TRetAdmCscNFCe r;
             // The field checked is the number of CSC entries read.
             return Lido<TRetAdmCscNFCe>(r, x, &TRetAdmCscNFCe::LerXml,
                                         [](TRetAdmCscNFCe& r) { return std::to_string(r.dadosCsc.size()); });
         }},
        {"distribuição", "<retDistDFeInt" + kNs + " versao=\"1.01\"><tpAmb>2</tpAmb><verAplic>AN</verAplic>"
                         "<cStat>137</cStat><xMotivo>Nenhum documento localizado</xMotivo>"
                         "<dhResp>2026-05-02T10:30:00-03:00</dhResp><ultNSU>000000000000002</ultNSU>"
                         "<maxNSU>000000000000002</maxNSU></retDistDFeInt>",
         [](const std::string& x) {
             TRetDistDFeInt r;
             // ultNSU is the field checked, so the reader must reach an element after cStat.
             return Lido<TRetDistDFeInt>(r, x, &TRetDistDFeInt::LerXml, [](TRetDistDFeInt& r) { return r.ultNSU; });
         }},
    };
}

// Every element of the answer under the prefix `prefixo`.
std::string Prefixado(const std::string& xml, const std::string& prefixo) {
    // The pattern matches "<" or "</" followed by a letter, so every start and end tag gains the
    // prefix. Attributes, including the xmlns declaration, stay as they are, so callers replace
    // kNs on their own.
    return std::regex_replace(xml, std::regex("<(/?)([A-Za-z])"), "<$1" + prefixo + ":$2");
}

std::string Trocar(std::string texto, const std::string& de, const std::string& para) {
    // Only the first occurrence is replaced. The text must contain de: otherwise find returns npos
    // and std::string::replace throws std::out_of_range.
    return texto.replace(texto.find(de), de.size(), para);
}

TEST(RespostaNamespace, EveryReaderTakesOnlyTheNFeNamespace) {
    // The NF-e's own URI followed by a service path. It must still be refused, so a reader that
    // matches only the start of the URI fails this case.
    const std::string wsdl = " xmlns=\"" + NFeNs + "/wsdl/NFeStatusServico4\"";
    for (const TLeitor& leitor : Leitores()) {
        SCOPED_TRACE(leitor.nome);
        // The unchanged answer must be accepted first. Its output then becomes the exact
        // expectation for every variant that must be read.
        const std::string bom = leitor.ler(leitor.resposta);
        ASSERT_NE(bom, "recusada");
        struct Caso {
            const char* nome;
            std::string resposta;
            bool lida;
        };
        // Read: the NF-e namespace under a declared nfe prefix, or the default namespace declared
        // again on a field. Refused whole: an undeclared prefix, the prefix bound elsewhere, no
        // namespace, a foreign one, the service one, or the first cStat moved to another namespace
        // or to none.
        const std::vector<Caso> casos{
            {"prefixo nfe declarado", Trocar(Prefixado(leitor.resposta, "nfe"), kNs, " xmlns:nfe=\"" + NFeNs + "\""),
             true},
            {"namespace padrão declarado outra vez num campo",
             Trocar(leitor.resposta, "<cStat>", "<cStat" + kNs + ">"), true},
            {"prefixo nfe sem declaração", Trocar(Prefixado(leitor.resposta, "nfe"), kNs, ""), false},
            {"prefixo declarado num outro namespace",
             Trocar(Prefixado(leitor.resposta, "nfe"), kNs, " xmlns:nfe=\"urn:outro\""), false},
            {"sem namespace", Trocar(leitor.resposta, kNs, ""), false},
            {"namespace urn:outro", Trocar(leitor.resposta, kNs, " xmlns=\"urn:outro\""), false},
            {"namespace do WSDL", Trocar(leitor.resposta, kNs, wsdl), false},
            {"status de outro namespace", Trocar(leitor.resposta, "<cStat>", "<cStat xmlns=\"urn:outro\">"), false},
            {"status sem namespace", Trocar(leitor.resposta, "<cStat>", "<cStat xmlns=\"\">"), false},
        };
        for (const Caso& c : casos) {
            SCOPED_TRACE(c.nome);
            // A readable variant must give exactly the baseline output, not just any success.
            EXPECT_EQ(leitor.ler(c.resposta), c.lida ? bom : "recusada") << c.resposta;
        }
    }
}

// What a reader passes on of an answer (a protocol, a processed event) is
// in the NF-e's namespace on its own, however the answer declared it.
TEST(RespostaNamespace, ProtocolAndEventKeepTheirNamespaceOutOfTheAnswer) {
    // Index 3 is the protocol query answer, the only one here that also carries a procEventoNFe.
    const std::string resposta = Leitores()[3].resposta;
    for (const std::string& forma :
         {resposta, Trocar(Prefixado(resposta, "nfe"), kNs, " xmlns:nfe=\"" + NFeNs + "\"")}) {
        SCOPED_TRACE(forma);
        TRetConsSitNFe r("4.00");
        r.XmlRetorno = forma;
        ASSERT_TRUE(r.LerXml());
        ASSERT_EQ(r.procEventoNFe.Count(), 1);
        // These are the fragments the reader hands on, each parsed alone. Each must therefore
        // declare the NF-e namespace itself, even when the answer bound it to the nfe prefix.
        for (const std::string& parte : {r.XMLprotNFe, r.procEventoNFe.Items(0).RetEventoNFe.XmlRetorno}) {
            TFiscXmlDocument documento;
            documento.LoadFromXml(parte);
            EXPECT_TRUE(documento.NamespacesDeclarados()) << parte;
            ASSERT_NE(documento.Root()->XmlNode()->ns, nullptr) << parte;
            // href is an unsigned-character string, so it is cast to const char* to compare with
            // NFeNs.
            EXPECT_EQ(reinterpret_cast<const char*>(documento.Root()->XmlNode()->ns->href), NFeNs);
        }
    }
}

}  // namespace
