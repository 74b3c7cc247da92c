// Speed of the fiscal XML layer: parsing and serialising a 1 MB document
// (target under 20 ms) and one million typed decimal fields (under 1 s).
#include <benchmark/benchmark.h>

#include <libxml/parser.h>

#include <string>

#include "fiscal/xml/FiscXmlDocument.h"
#include "fiscal/xml/FiscXmlWriter.h"

namespace {

// Identical det items with increasing nItem are appended until the text reaches 1 MiB (1,048,576
// bytes). The size is checked before each append, so the result ends up to one item plus the
// closing tags over that. Each item holds non-ASCII UTF-8 text and an escaped ampersand, so both
// take part in parsing and serialising.
std::string DocumentoDeUmMega() {
    std::string xml = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><nfeProc xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                      "versao=\"4.00\"><NFe><infNFe Id=\"NFe35240511222333000181650010000000011123456780\">";
    for (int i = 1; xml.size() < 1024 * 1024; ++i) {
        std::string n = std::to_string(i);
        xml += "<det nItem=\"" + n + "\"><prod><cProd>" + n + "</cProd><cEAN>SEM GTIN</cEAN><xProd>Açaí na tigela "
               "500ml &amp; granola</xProd><NCM>21069090</NCM><CFOP>5102</CFOP><uCom>UN</uCom><qCom>1.0000</qCom>"
               "<vUnCom>19.9000000000</vUnCom><vProd>19.90</vProd></prod><imposto><ICMS><ICMSSN102><orig>0</orig>"
               "<CSOSN>102</CSOSN></ICMSSN102></ICMS></imposto></det>";
    }
    return xml + "</infNFe></NFe></nfeProc>";
}

void BM_ParseESerializa1MB(benchmark::State& state) {
    const std::string xml = DocumentoDeUmMega();
    // One document is reused by every iteration, so each LoadFromXml loads into the object the
    // previous iteration filled.
    TFiscXmlDocument doc;
    for (auto _ : state) {
        doc.LoadFromXml(xml);
        std::string saida = doc.Xml();
        benchmark::DoNotOptimize(saida.data());
    }
    // The bytes counted are the input's size per iteration, so the reported rate is input
    // megabytes per second.
    state.SetBytesProcessed(static_cast<int64_t>(state.iterations()) * static_cast<int64_t>(xml.size()));
}
BENCHMARK(BM_ParseESerializa1MB)->Unit(benchmark::kMillisecond);

// The same work done by libxml2 alone, to show what the object layer adds.
void BM_LibXml2Sozinha1MB(benchmark::State& state) {
    const std::string xml = DocumentoDeUmMega();
    for (auto _ : state) {
        // XML_PARSE_NONET keeps the parser off the network. The dump buffer and the tree are freed
        // in every iteration, so memory does not build up across iterations.
        xmlDocPtr d = xmlReadMemory(xml.data(), static_cast<int>(xml.size()), nullptr, nullptr, XML_PARSE_NONET);
        xmlChar* saida = nullptr;
        int len = 0;
        xmlDocDumpMemoryEnc(d, &saida, &len, "UTF-8");
        benchmark::DoNotOptimize(saida);
        xmlFree(saida);
        xmlFreeDoc(d);
    }
}
BENCHMARK(BM_LibXml2Sozinha1MB)->Unit(benchmark::kMillisecond);

// This writer has a GerarXml that does nothing and default options, so only CreateElement, AddNode
// and AppendChild are measured.
class TWriterBench : public TFiscXmlWriter {
public:
    bool GerarXml() override { return true; }

protected:
    std::unique_ptr<TFiscXmlWriterOptions> CriarOpcoes() override { return std::make_unique<TFiscXmlWriterOptions>(); }
};

void BM_UmMilhaoDeCamposDecimais(benchmark::State& state) {
    TWriterBench w;
    for (auto _ : state) {
        w.Document().SetRoot(w.CreateElement("det"));
        TFiscXmlNode* pai = w.Document().Root();
        for (int i = 0; i < 1000000; ++i) {
            // A fresh root is set every 10,000 fields, so no parent holds more than 10,000
            // children. That gives 100 roots per iteration.
            if (i % 10000 == 0) {
                w.Document().SetRoot(w.CreateElement("det"));
                pai = w.Document().Root();
            }
            // The values run 1234.565, 1234.575 and so on, each with a 5 in the third decimal, so
            // every tcDe2 field has to round to two places.
            pai->AppendChild(w.AddNode(tcDe2, "W07", "vProd", 1, 15, 1, 1234.565 + i * 0.01));
        }
    }
    state.SetItemsProcessed(static_cast<int64_t>(state.iterations()) * 1000000);
}
BENCHMARK(BM_UmMilhaoDeCamposDecimais)->Unit(benchmark::kMillisecond);

} // namespace

BENCHMARK_MAIN();
