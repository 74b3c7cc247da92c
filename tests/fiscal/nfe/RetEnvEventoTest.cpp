// The event answers reader over answers written by hand from the authority's
// schemas (each checked with xmllint first, so the fixtures are real).
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <unistd.h>

#include "fiscal/nfe/FiscNFe.RetEnvEvento.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/fiscal/PastaSchemas.h"
#include <iterator>

namespace fs = std::filesystem;
// The tests live beside the event records they check.
namespace EventoNFe {

namespace {

// The leading space lets this text follow a root element's name directly, as in "<retEvento" +
// kNs.
const std::string kNs = " xmlns=\"http://www.portalfiscal.inf.br/nfe\"";
// A single 44-digit key is shared by the event fixture and every result, so each result's chNFe
// can be compared with it.
const std::string kChaveEvento = "43240511222333000181650010000001231123456788";

// Builds one retEvento answer whose cStat appears twice: at the end of the Id and in the cStat
// element. The extra text goes after nSeqEvento and before dhRegEvento, so optional fields such as
// CPFDest land where the schema places them. Everything else is the same in each result: event
// type 110111, nProt, and a registration time with a -03:00 offset.
std::string Resultado(int cStat, const std::string& motivo, const std::string& extra = "") {
    return "<retEvento versao=\"1.00\"><infEvento Id=\"ID143240000099" + std::to_string(cStat) +
           "\"><tpAmb>2</tpAmb>"
           "<verAplic>RS20240501</verAplic><cOrgao>43</cOrgao><cStat>" + std::to_string(cStat) +
           "</cStat><xMotivo>" + motivo + "</xMotivo><chNFe>" + kChaveEvento +
           "</chNFe><tpEvento>110111</tpEvento><xEvento>Cancelamento registrado</xEvento>"
           "<nSeqEvento>1</nSeqEvento>" + extra +
           "<dhRegEvento>2024-05-02T10:00:05-03:00</dhRegEvento><nProt>143240000099999</nProt>"
           "</infEvento></retEvento>";
}

// Wraps the results in a batch answer with idLote 42 and batch status 128. Only this root carries
// the namespace; the inner retEvento elements inherit it.
std::string Lote(const std::string& resultados) {
    return "<retEnvEvento xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\"><idLote>42</idLote>"
           "<tpAmb>2</tpAmb><verAplic>RS20240501</verAplic><cOrgao>43</cOrgao><cStat>128</cStat>"
           "<xMotivo>Lote de Evento Processado</xMotivo>" + resultados + "</retEnvEvento>";
}

// An evento whose root has no namespace. The text begins with the seven characters "<evento",
// which the bare-event case cuts off with substr(7) so it can put a namespaced opening in their
// place.
const std::string kEvento =
    "<evento versao=\"1.00\"><infEvento Id=\"ID110111" + kChaveEvento + "01\"><cOrgao>43</cOrgao><tpAmb>2</tpAmb>"
    "<CNPJ>11222333000181</CNPJ><chNFe>" + kChaveEvento + "</chNFe><dhEvento>2024-05-02T10:00:00-03:00</dhEvento>"
    "<tpEvento>110111</tpEvento><nSeqEvento>1</nSeqEvento><verEvento>1.00</verEvento>"
    "<detEvento versao=\"1.00\"><descEvento>Cancelamento</descEvento><nProt>143240000012345</nProt>"
    "<xJust>Cancelamento por erro de digitacao</xJust></detEvento></infEvento></evento>";

// Empty when the text validates against the schema.
std::string ErrosSchema(const std::string& xml, const std::string& schema) {
    // The process id keeps parallel test processes from writing to the same temporary file.
    const fs::path arquivo = fs::temp_directory_path() / ("retevento_" + std::to_string(::getpid()) + ".xml");
    // The temporary stream is destroyed at the end of this statement. That flushes and closes the
    // file before xmllint reads it.
    std::ofstream(arquivo) << xml;
    const fs::path log = arquivo.string() + ".log";
    // Both of xmllint's output streams go to the log. std::system returns nonzero when validation
    // fails or when the command cannot run at all.
    const int rc = std::system(("xmllint --noout --schema " + Aspas(kPastaSchemas + "/" + schema) + " " + Aspas(arquivo) +
                                " >" + Aspas(log) + " 2>&1")
                                   .c_str());
    std::ifstream f(log);
    const std::string erros((std::istreambuf_iterator<char>(f)), std::istreambuf_iterator<char>());
    fs::remove(arquivo);
    fs::remove(log);
    // The log is returned only on failure, because xmllint also writes a success line into it.
    return rc == 0 ? std::string() : erros;
}

// The reader takes its input from XmlRetorno, so the text must be set before LerXml is called. The
// result is LerXml's own success flag.
bool Ler(TRetEventoNFe& r, const std::string& xml) {
    r.XmlRetorno = xml;
    return r.LerXml();
}

}  // namespace

TEST(RetEnvEvento, BatchWithRegisteredAndRejectedEvents) {
    const std::string xml = Lote(Resultado(135, "Evento registrado e vinculado a NF-e") +
                                 Resultado(155, "Cancelamento homologado fora de prazo",
                                           "<CPFDest>12345678909</CPFDest>") +
                                 Resultado(136, "Evento registrado, mas nao vinculado a NF-e") +
                                 Resultado(573, "Rejeicao: Duplicidade de evento"));
    // The fixture is validated first, so a failure further down points at the reader and not at a
    // malformed answer.
    ASSERT_EQ(ErrosSchema(xml, "retEnvEvento_v1.00.xsd"), "");
    TRetEventoNFe r;
    ASSERT_TRUE(Ler(r, xml));
    EXPECT_EQ(r.cStat, 128);
    EXPECT_EQ(r.idLote, 42);
    EXPECT_EQ(r.tpAmb, taHomologacao);
    EXPECT_EQ(r.xMotivo, "Lote de Evento Processado");
    EXPECT_EQ(r.versao, "1.00");
    // ASSERT rather than EXPECT, since the loop below indexes results 0 to 3.
    ASSERT_EQ(r.retEvento.Count(), 4);
    const int esperados[] = {135, 155, 136, 573};
    for (int i = 0; i < 4; ++i) {
        const TRetInfEvento& ret = r.retEvento[i].RetInfEvento;
        EXPECT_EQ(ret.cStat, esperados[i]);
        EXPECT_EQ(ret.tpEvento, teCancelamento);
        EXPECT_EQ(ret.chNFe, kChaveEvento);
        EXPECT_EQ(ret.nProt, "143240000099999");
        EXPECT_EQ(ret.dhRegEvento, EncodeDateTime(2024, 5, 2, 10, 0, 5, 0));  // local time, offset dropped
        // Each result keeps the raw text of its own infEvento element, starting at offset 0. The
        // cStat search shows the text belongs to that result and not to a neighbour.
        EXPECT_EQ(ret.XML.find("<infEvento"), 0u);
        EXPECT_NE(ret.XML.find("<cStat>" + std::to_string(esperados[i]) + "</cStat>"), std::string::npos);
    }
    EXPECT_EQ(r.retEvento[1].RetInfEvento.CNPJDest, "12345678909");  // CPFDest when no CNPJDest
    EXPECT_EQ(r.retEvento[3].RetInfEvento.xMotivo, "Rejeicao: Duplicidade de evento");
}

TEST(RetEnvEvento, ProcessedEventAndBareEvent) {
    const std::string proc = "<procEventoNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\" versao=\"1.00\">" +
                             kEvento + Resultado(135, "Evento registrado e vinculado a NF-e") + "</procEventoNFe>";
    TRetEventoNFe r;
    ASSERT_TRUE(Ler(r, proc));
    // A processed event has no batch wrapper, so the batch fields stay at zero while the event and
    // its single result are filled in.
    EXPECT_EQ(r.idLote, 0);
    EXPECT_EQ(r.cStat, 0);
    EXPECT_EQ(r.InfEvento.tpEvento, teCancelamento);
    EXPECT_EQ(r.InfEvento.cOrgao(), 43);
    EXPECT_EQ(r.InfEvento.CNPJ, "11222333000181");
    EXPECT_EQ(r.InfEvento.detEvento.nProt, "143240000012345");
    EXPECT_EQ(r.InfEvento.detEvento.xJust, "Cancelamento por erro de digitacao");
    EXPECT_EQ(r.InfEvento.detEvento.xCondUso(), CCondUsoCCe);  // absent: the fixed text
    EXPECT_EQ(r.InfEvento.dhEvento, EncodeDateTime(2024, 5, 2, 10, 0, 0, 0));
    ASSERT_EQ(r.retEvento.Count(), 1);
    EXPECT_EQ(r.retEvento[0].RetInfEvento.cStat, 135);

    TRetEventoNFe bare;
    // Swaps "<evento" for a namespaced opening. An event with no answer yields an empty result
    // list.
    ASSERT_TRUE(Ler(bare, "<evento xmlns=\"http://www.portalfiscal.inf.br/nfe\"" + kEvento.substr(7)));
    EXPECT_EQ(bare.InfEvento.nSeqEvento, 1);
    EXPECT_EQ(bare.retEvento.Count(), 0);
}

TEST(RetEnvEvento, PendingKeysAndOtherRoots) {
    std::string comPendentes = Lote(Resultado(135, "Evento registrado"));
    // The first "</infEvento>" in this batch closes the result, so both pending keys go inside the
    // result's infEvento, after its nProt.
    comPendentes.insert(comPendentes.find("</infEvento>"),
                        "<chNFePend>" + kChaveEvento + "</chNFePend><chNFePend>43000000000000000000000000000000000000000000"
                        "</chNFePend>");
    TRetEventoNFe p;
    ASSERT_TRUE(Ler(p, comPendentes));
    ASSERT_EQ(p.retEvento[0].RetInfEvento.chNFePend.Count(), 2);
    EXPECT_EQ(p.retEvento[0].RetInfEvento.chNFePend[0].ChavePend, kChaveEvento);

    TRetEventoNFe outro;
    // A well-formed answer under another root still reads as success, but none of its fields are
    // taken, cStat included.
    EXPECT_TRUE(Ler(outro, "<retConsSitNFe xmlns=\"http://www.portalfiscal.inf.br/nfe\"><cStat>100</cStat></retConsSitNFe>"));
    EXPECT_EQ(outro.cStat, 0);
}

// SVRS answers a batch it could not read with an empty idLote: that reads
// as a batch with no number, and its status and reason are the answer's.
// An empty status is still no status.
TEST(RetEnvEvento, AnEmptyFieldReadsAsAbsent) {
    // An SVRS answer with status 215 and a self-closed idLote. The loop replaces that idLote with
    // each empty spelling in turn.
    const std::string svrs = "<retEnvEvento" + kNs + " versao=\"1.00\"><idLote /><tpAmb>2</tpAmb>"
                             "<verAplic>SVRS202401151130</verAplic><cOrgao>43</cOrgao><cStat>215</cStat>"
                             "<xMotivo>Rejeicao: Falha no schema XML</xMotivo></retEnvEvento>";
    for (const std::string& vazio : {std::string("<idLote />"), std::string("<idLote></idLote>"),
                                     std::string("<idLote>\n  </idLote>")}) {
        SCOPED_TRACE(vazio);
        std::string xml = svrs;
        // 10 is the length of "<idLote />".
        xml.replace(xml.find("<idLote />"), 10, vazio);
        TRetEventoNFe r;
        ASSERT_TRUE(Ler(r, xml));
        EXPECT_EQ(r.idLote, 0);
        EXPECT_EQ(r.cStat, 215);
        EXPECT_EQ(r.xMotivo, "Rejeicao: Falha no schema XML");
        EXPECT_EQ(r.cOrgao, 43);
    }
    std::string semStatus = svrs;
    // 18 is the length of "<cStat>215</cStat>". With an empty status the whole read fails.
    semStatus.replace(semStatus.find("<cStat>215</cStat>"), 18, "<cStat/>");
    TRetEventoNFe r;
    EXPECT_FALSE(Ler(r, semStatus));
}

TEST(RetEnvEvento, BrokenAnswersGiveFalseWithoutRaising) {
    // A sound batch with the first occurrence of a text changed.
    const auto Trocado = [](const std::string& de, const std::string& para) {
        // Each call builds a fresh valid batch, and replace changes only the first match. For
        // "<cStat>128" that match is the batch status; for chNFe, nSeqEvento and tpEvento it is
        // the result's own field.
        std::string xml = Lote(Resultado(135, "ok"));
        return xml.replace(xml.find(de), de.size(), para);
    };
    struct Caso {
        const char* nome;
        std::string xml;
    };
    const Caso casos[] = {
        {"vazio", ""},
        {"não é XML", "Erro interno do servidor"},
        {"truncado", Lote(Resultado(135, "ok")).substr(0, 200)},
        {"sem evento", "<procEventoNFe" + kNs + " versao=\"1.00\"><retEvento/></procEventoNFe>"},
        {"NFeDFe sem o interno", "<NFeDFe" + kNs + "><procEventoNFe/></NFeDFe>"},
        {"assinatura incompleta", "<evento" + kNs + "><infEvento Id=\"x\"/><Signature "
                                  "xmlns=\"http://www.w3.org/2000/09/xmldsig#\"><SignedInfo/></Signature></evento>"},
        {"aceitação inválida", "<evento" + kNs + "><infEvento><tpEvento>211128</tpEvento><detEvento>"
                               "<indAceitacao>7</indAceitacao></detEvento></infEvento></evento>"},
        // Numbers outside the schema's digits: never read as the digits they hold.
        {"cStat com sinal", Trocado("<cStat>128", "<cStat>+128")},
        {"nSeqEvento com bytes a mais", "<?xml version=\"1.0\" encoding=\"ISO-8859-1\"?>" +
                                            Trocado("<nSeqEvento>1<", "<nSeqEvento>1" + std::string(48, '\xFF') + "<")},
        {"idLote com letra", Trocado("<idLote>42", "<idLote>4x2")},
        {"cOrgao de um dígito", Trocado("<cOrgao>43", "<cOrgao>4")},
        // The fields a result is matched to its event by, only as the schema writes them.
        {"nSeqEvento com zero à esquerda", Trocado("<nSeqEvento>1<", "<nSeqEvento>01<")},
        {"chNFe com brancos", Trocado("<chNFe>" + kChaveEvento, "<chNFe> " + kChaveEvento + " ")},
        {"tpEvento com quebra de linha", Trocado("<tpEvento>110111", "<tpEvento>\n110111")},
    };
    for (const Caso& c : casos) {
        TRetEventoNFe r;
        r.cStat = 999;
        bool lido = true;
        // If LerXml throws, lido keeps its true value, so the case fails both checks.
        EXPECT_NO_THROW(lido = Ler(r, c.xml)) << c.nome;
        EXPECT_FALSE(lido) << c.nome;
    }
    // An external entity is never expanded.
    TRetEventoNFe externa;
    // The return value is ignored here. Only what reaches xMotivo matters, and the check below
    // looks there for the external file's content.
    Ler(externa, "<!DOCTYPE r [<!ENTITY e SYSTEM \"file:///etc/passwd\">]><retEnvEvento>"
                 "<xMotivo>&e;</xMotivo></retEnvEvento>");
    EXPECT_EQ(externa.xMotivo.find("root:"), std::string::npos);
    TRetEventoNFe vazio;
    // A nonzero starting status shows that a failed read of empty input leaves earlier values in
    // place.
    vazio.cStat = 7;
    EXPECT_FALSE(Ler(vazio, ""));
    EXPECT_EQ(vazio.cStat, 7);  // nothing touched
}

TEST(RetEnvEvento, ReformEventDetails) {
    // Two credit groups carry nItem attributes 7 and 9; one holds gIBS and the other gCBS.
    const std::string xml =
        "<evento" + kNs + "><infEvento Id=\"x\"><tpEvento>211110</tpEvento><detEvento versao=\"1.00\">"
        "<gCredPres nItem=\"7\"><vBC>100.00</vBC><gIBS><cCredPres>01</cCredPres><pCredPres>1.50</pCredPres>"
        "<vCredPres>1.50</vCredPres></gIBS></gCredPres>"
        "<gCredPres nItem=\"9\"><vBC>50.00</vBC><gCBS><cCredPres>02</cCredPres><pCredPres>2.00</pCredPres>"
        "<vCredPres>1.00</vCredPres></gCBS></gCredPres></detEvento></infEvento></evento>";
    TRetEventoNFe r;
    ASSERT_TRUE(Ler(r, xml));
    const auto& lista = r.InfEvento.detEvento.gCredPres;
    ASSERT_EQ(lista.Count(), 2);
    EXPECT_EQ(lista[0].nItem, 1);  // the position, not the attribute
    EXPECT_EQ(lista[1].nItem, 2);
    // The text code "01" is read into the enumerated value cp01.
    EXPECT_EQ(lista[0].gIBS.cCredPres, cp01);
    EXPECT_DOUBLE_EQ(lista[0].vBC, 100);
    EXPECT_EQ(lista[1].gCBS.cCredPres, cp02);
    EXPECT_DOUBLE_EQ(lista[1].gCBS.vCredPres, 1);
}

}  // namespace EventoNFe
