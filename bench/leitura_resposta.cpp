// The reading of an answer as large as the transport takes (36 MiB), by the
// status service's reader (the one every service shares: the envelope
// parsed, its result cut out and read), in the shapes that cost libxml2 most
// within the markup MarcacaoAlemDosLimites lets through: the most elements,
// each with the most attributes, the most namespace declarations in scope at
// the deepest level libxml2 reads, long attribute values, the most comments
// and processing instructions, and the largest distribution answer's Base64.
// Then the shapes that cost the limit check itself most, each refused: a
// start tag of nothing but '=' (of 100,000 and of the whole 36 MiB), tags of
// 32 '=' each, long names and blanks before an '=', and the Body filled with
// empty processing instructions, comments or CDATA sections. Target: each
// under 3 s, the refusals in proportion to their size; the counter "MB" is
// the answer's size. Peak memory: run one shape at a time under
// `/usr/bin/time -v` (--benchmark_filter).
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

// The Body filled up to the limit with as many comments or instructions
// (`inicio`, text, `fim`) as MarcacaoAlemDosLimites lets through, each
// holding its share of the 36 MiB.
std::string MaisMarcas(const std::string& inicio, const std::string& fim) {
    constexpr size_t quantas = 199990;
    const size_t cada = (kLimite - 4096) / quantas;
    const std::string marca = inicio + std::string(cada - inicio.size() - fim.size(), 'A') + fim;
    std::string r;
    r.reserve(quantas * marca.size());
    for (size_t i = 0; i < quantas; ++i) r += marca;
    return kInicio + r + kFim;
}
std::string MaisComentarios() { return MaisMarcas("<!--", "-->"); }
std::string MaisInstrucoes() { return MaisMarcas("<?a ", "?>"); }

// The Body filled up to the limit with `marca`, over and over.
std::string Repetida(const std::string& marca) {
    std::string r = kInicio;
    r.reserve(kLimite);
    while (r.size() + marca.size() + kFim.size() <= kLimite) r += marca;
    return r + kFim;
}

// One start tag of `n` '=' characters.
std::string Igualdades(size_t n) { return kInicio + "<a " + std::string(n, '=') + ">" + kFim; }
std::string Igualdades100000() { return Igualdades(100000); }
std::string IgualdadesAteOLimite() { return Igualdades(kLimite - kInicio.size() - kFim.size() - 4); }
std::string TagsDe32Igualdades() { return Repetida("<a " + std::string(32, '=') + ">"); }
// One attribute whose name, then the blanks before its '=', fill the answer.
std::string NomeLongo() { return kInicio + "<a " + std::string(kLimite - 4096, 'n') + "=\"\"/>" + kFim; }
std::string BrancosLongos() { return kInicio + "<a n" + std::string(kLimite - 4096, ' ') + "=\"\"/>" + kFim; }
std::string InstrucoesVazias() { return Repetida("<?a?>"); }
std::string ComentariosVazios() { return Repetida("<!---->"); }
std::string CDataVazios() { return Repetida("<![CDATA[]]>"); }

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
BENCHMARK_CAPTURE(Ler, MaisComentarios, MaisComentarios)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, MaisInstrucoes, MaisInstrucoes)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, Igualdades100000, Igualdades100000)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Ler, IgualdadesAteOLimite, IgualdadesAteOLimite)->Unit(benchmark::kMillisecond)->Iterations(1);
BENCHMARK_CAPTURE(Ler, TagsDe32Igualdades, TagsDe32Igualdades)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, NomeLongo, NomeLongo)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, BrancosLongos, BrancosLongos)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, InstrucoesVazias, InstrucoesVazias)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, ComentariosVazios, ComentariosVazios)->Unit(benchmark::kMillisecond)->Iterations(3);
BENCHMARK_CAPTURE(Ler, CDataVazios, CDataVazios)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
