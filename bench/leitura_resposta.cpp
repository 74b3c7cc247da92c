// The reading of an answer as large as the transport takes (36 MiB), by the
// status service's reader (the one every service shares: the envelope
// parsed, its result cut out and read), in the shapes that cost libxml2 most
// within the markup MarcacaoAlemDosLimites lets through: the most elements,
// each with the most attributes, the most namespace declarations in scope at
// the deepest level libxml2 reads, long attribute values, and the largest
// distribution answer's Base64. Target: each under 3 s; the counter "MB"
// is the answer's size.
#include <benchmark/benchmark.h>

#include <string>

#include "fiscal/base/FiscExceptions.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/services/FiscNFeStatusServico.h"

namespace {

constexpr size_t kLimite = 36u << 20;

// The status service with its own reading of an answer in reach.
struct TStatusLido : TNFeStatusServico {
    using TNFeStatusServico::TNFeStatusServico;
    using TNFeStatusServico::TratarResposta;
};

const std::string kInicio = "<?xml version=\"1.0\" encoding=\"utf-8\"?><soap:Envelope "
                            "xmlns:soap=\"http://www.w3.org/2003/05/soap-envelope\"><soap:Body>";
const std::string kFim = "</soap:Body></soap:Envelope>";

// The envelope holding `miolo`, then text up to the limit, in pieces libxml2
// takes (a text node of at most 10 MB).
std::string Envelope(const std::string& miolo) {
    std::string r = kInicio + miolo;
    while (r.size() + kFim.size() + 10 < kLimite) {
        const size_t falta = kLimite - r.size() - kFim.size() - 10;
        r += "<t>" + std::string(std::min<size_t>(falta, 9u << 20), 'A') + "</t>";
    }
    return r + kFim;
}

// 32 attributes, `prefixo` before each name.
std::string Atributos(const std::string& prefixo) {
    std::string r;
    for (int i = 0; i < 32; ++i) r += " " + prefixo + "a" + std::to_string(i) + "=\"\"";
    return r;
}

std::string MaisElementos() {
    std::string r;
    for (int i = 0; i < 199990; ++i) r += "<a/>";
    return Envelope(r);
}

std::string MaisAtributos() {
    std::string r;
    const std::string elemento = "<a" + Atributos("") + "/>";
    for (int i = 0; i < 6000; ++i) r += elemento;
    return Envelope(r);
}

// 250 levels inside the Body (libxml2 reads 256 in all), the first 31
// declaring a namespace each (with the envelope's, 32 in scope); at the
// bottom, elements and attributes under the outermost of those prefixes,
// which libxml2 looks up past every other declaration.
std::string NamespacesFundos() {
    std::string r, fim;
    for (int i = 0; i < 250; ++i) {
        r += "<e" + (i < 31 ? " xmlns:p" + std::to_string(i) + "=\"urn:" + std::to_string(i) + "\"" : std::string()) +
             ">";
        fim += "</e>";
    }
    const std::string elemento = "<p0:a" + Atributos("p0:") + "/>";
    for (int i = 0; i < 6000; ++i) r += elemento;
    return Envelope(r + fim);
}

std::string ValoresLongos() {
    std::string r = "<a";
    for (int i = 0; i < 32; ++i) r += " a" + std::to_string(i) + "=\"" + std::string(1u << 20, 'A') + "\"";
    return Envelope(r + "/>");
}

// 50 docZip of the Base64 a document that does not pack takes.
std::string Distribuicao() {
    std::string r = "<nfeDistDFeInteresseResponse xmlns=\"http://www.portalfiscal.inf.br/nfe/wsdl/NFeDistribuicaoDFe\">"
                    "<nfeDistDFeInteresseResult><retDistDFeInt xmlns=\"http://www.portalfiscal.inf.br/nfe\" "
                    "versao=\"1.01\"><loteDistDFeInt>";
    for (int i = 0; i < 50; ++i)
        r += "<docZip NSU=\"00000000000000" + std::to_string(i % 10) + "\" schema=\"procNFe_v4.00.xsd\">" +
             std::string(((kLimite - 4096) / 50) - 80, 'Q') + "</docZip>";
    return kInicio + r + "</loteDistDFeInt></retDistDFeInt></nfeDistDFeInteresseResult></nfeDistDFeInteresseResponse>" +
           kFim;
}

void Ler(benchmark::State& state, std::string (*montar)()) {
    const std::string resposta = montar();
    TFiscNFe nfe;
    TStatusLido servico(nfe);
    for (auto _ : state) {
        servico.Clear();
        servico.RetornoWS = resposta;
        try {
            servico.TratarResposta();
        } catch (const EFiscDFeException&) {
        }
    }
    state.counters["MB"] = static_cast<double>(resposta.size()) / (1u << 20);
}

BENCHMARK_CAPTURE(Ler, MaisElementos, MaisElementos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, MaisAtributos, MaisAtributos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, NamespacesFundos, NamespacesFundos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, ValoresLongos, ValoresLongos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, Distribuicao, Distribuicao)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
