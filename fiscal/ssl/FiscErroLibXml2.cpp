#include "fiscal/ssl/FiscErroLibXml2.h"

#include <libxml/xmlerror.h>

#include <regex>
#include <vector>

#include "fiscal/base/FiscStrUtil.h"

namespace {

// "{ns}nome" or "nome" → "nome".
std::string SemNamespace(const std::string& nome) {
    const size_t p = nome.rfind('}');
    return p == std::string::npos ? nome : nome.substr(p + 1);
}

// The names inside "( {ns}a, {ns}b )" without their namespaces.
std::string Nomes(const std::string& lista) {
    static const std::regex nome(R"((\{[^}]*\})?([A-Za-z_][A-Za-z0-9_.:-]*))");
    std::string r;
    for (std::sregex_iterator it(lista.begin(), lista.end(), nome), fim; it != fim; ++it)
        r += (r.empty() ? "" : ", ") + (*it)[2].str();
    return r;
}

// The schema's free text (TString and its kin: "[!-ÿ]{1}[ -ÿ]{0,}[!-ÿ]{1}").
const std::string TextoDoSchema =
    "ser um texto sem espaços nas pontas, sem quebras de linha e sem sinais fora do alfabeto latino";

// One alternative of a pattern of digits in words: "[0-9]{15}" → "15",
// "[0-9]{1,9}" → "de 1 a 9"; empty for any other.
std::string Alternativa(const std::string& padrao) {
    static const std::regex digitos(R"(\[0-9\]\{(\d+)(,(\d+))?\})");
    std::smatch m;
    if (!std::regex_match(padrao, m, digitos)) return {};
    if (!m[2].matched) return m[1].str();
    return "de " + m[1].str() + " a " + m[3].str();
}

// A pattern of fixed runs (an optional literal prefix, then runs of digits
// or of digits and capitals: "ID[0-9]{52}", "[0-9]{6}[0-9A-Z]{12}[0-9]{26}")
// in words; empty for any other (a count of five digits or more among them).
std::string Sequencia(const std::string& padrao) {
    static const std::regex forma(R"(([A-Z]*)((\[0-9(A-Z)?\]\{\d{1,4}\})+))");
    static const std::regex trecho(R"(\[0-9(A-Z)?\]\{(\d{1,4})\})");
    std::smatch m;
    if (!std::regex_match(padrao, m, forma)) return {};
    const std::string prefixo = m[1], trechos = m[2];
    int total = 0;
    std::string letras;
    for (std::sregex_iterator it(trechos.begin(), trechos.end(), trecho), fim; it != fim; ++it) {
        const int n = std::stoi((*it)[2]);
        if ((*it)[1].matched)
            letras += (letras.empty() ? "" : ", ") + std::to_string(total + 1) + " a " + std::to_string(total + n);
        total += n;
    }
    std::string r = std::to_string(total) + (letras.empty() ? " dígitos" : " caracteres");
    if (!letras.empty()) r += " (dígitos; letras maiúsculas também nas posições " + letras + ")";
    return prefixo.empty() ? "ter " + r : "ser \"" + prefixo + "\" seguido de " + r;
}

// What a pattern asks, in words when it is made of runs of digits, else the
// pattern itself.
std::string DescreverPadrao(const std::string& padrao) {
    if (std::string sequencia = Sequencia(padrao); !sequencia.empty() && padrao.find('|') == std::string::npos)
        return sequencia;
    std::vector<std::string> partes;
    size_t inicio = 0;
    for (size_t p; (p = padrao.find('|', inicio)) != std::string::npos; inicio = p + 1)
        partes.push_back(padrao.substr(inicio, p - inicio));
    partes.push_back(padrao.substr(inicio));
    std::string r;
    for (size_t i = 0; i < partes.size(); ++i) {
        const std::string parte = Alternativa(partes[i]);
        if (parte.empty()) return padrao.find("[!-\xC3\xBF]") != std::string::npos ? TextoDoSchema : "seguir o formato " + padrao;
        r += (i == 0 ? "" : i + 1 == partes.size() ? " ou " : ", ") + parte;
    }
    return "ter " + r + " dígitos";
}

// What the library says of the field, after "Element '...': ".
std::string Problema(const std::string& resto) {
    struct TForma {
        std::regex Expressao;
        std::string (*Texto)(const std::smatch&);
    };
    static const std::vector<TForma> formas = [] {
        std::vector<TForma> f;
        f.push_back({std::regex(R"(\[facet 'pattern'\] The value '(.*)' is not accepted by the pattern '(.*)'\.)"),
                     [](const std::smatch& m) { return "(\"" + m[1].str() + "\") deve " + DescreverPadrao(m[2]); }});
        f.push_back({std::regex(R"(\[facet 'length'\] The value has a length of '(\d+)'; this differs from the allowed length of '(\d+)'\.)"),
                     [](const std::smatch& m) { return "deve ter " + m[2].str() + " caracteres (tem " + m[1].str() + ")"; }});
        f.push_back({std::regex(R"(\[facet 'minLength'\] The value has a length of '(\d+)'; this underruns the allowed minimum length of '(\d+)'\.)"),
                     [](const std::smatch& m) { return "deve ter ao menos " + m[2].str() + " caracteres (tem " + m[1].str() + ")"; }});
        f.push_back({std::regex(R"(\[facet 'maxLength'\] The value has a length of '(\d+)'; this exceeds the allowed maximum length of '(\d+)'\.)"),
                     [](const std::smatch& m) { return "deve ter no máximo " + m[2].str() + " caracteres (tem " + m[1].str() + ")"; }});
        f.push_back({std::regex(R"(\[facet 'enumeration'\] The value '(.*)' is not an element of the set \{(.*)\}\.)"),
                     [](const std::smatch& m) {
                         return "(\"" + m[1].str() + "\") deve ser um destes valores: " +
                                fiscstr::ReplaceAll(m[2].str(), "'", "");
                     }});
        f.push_back({std::regex(R"(\[facet 'fractionDigits'\] The value '(.*)' has more fractional digits than are allowed \('(\d+)'\)\.)"),
                     [](const std::smatch& m) { return "(\"" + m[1].str() + "\") deve ter no máximo " + m[2].str() + " casas decimais"; }});
        f.push_back({std::regex(R"(\[facet 'totalDigits'\] The value '(.*)' has more digits than are allowed \('(\d+)'\)\.)"),
                     [](const std::smatch& m) { return "(\"" + m[1].str() + "\") deve ter no máximo " + m[2].str() + " dígitos"; }});
        f.push_back({std::regex(R"(\[facet 'minInclusive'\] The value '(.*)' is less than the minimum value allowed \('(.*)'\)\.)"),
                     [](const std::smatch& m) { return "(\"" + m[1].str() + "\") deve ser no mínimo " + m[2].str(); }});
        f.push_back({std::regex(R"(\[facet 'maxInclusive'\] The value '(.*)' is greater than the maximum value allowed \('(.*)'\)\.)"),
                     [](const std::smatch& m) { return "(\"" + m[1].str() + "\") deve ser no máximo " + m[2].str(); }});
        f.push_back({std::regex(R"(Character content other than whitespace is not allowed)"),
                     [](const std::smatch&) { return std::string("não pode ter texto, só os seus campos"); }});
        f.push_back({std::regex(R"(Element content is not allowed, because the content type is a simple type)"),
                     [](const std::smatch&) { return std::string("não pode ter outros campos, só o seu valor"); }});
        f.push_back({std::regex(R"(No matching global declaration available for the validation root)"),
                     [](const std::smatch&) { return std::string("não é o documento que o schema descreve"); }});
        f.push_back({std::regex(R"(This element is not expected\. Expected is (one of )?\((.*)\)\.)"),
                     [](const std::smatch& m) { return "não era esperado aqui (esperado: " + Nomes(m[2]) + ")"; }});
        f.push_back({std::regex(R"(This element is not expected\.)"),
                     [](const std::smatch&) { return std::string("não era esperado aqui"); }});
        f.push_back({std::regex(R"(Missing child element\(s\)\. Expected is (one of )?\((.*)\)\.)"),
                     [](const std::smatch& m) { return "está incompleto: falta " + Nomes(m[2]); }});
        f.push_back({std::regex(R"(The attribute '(.*)' is required but missing\.)"),
                     [](const std::smatch& m) { return "está sem o atributo obrigatório " + m[1].str(); }});
        f.push_back({std::regex(R"('(.*)' is not a valid value of the (atomic|union|list) type '(.*)'\.)"),
                     [](const std::smatch& m) {
                         return "(\"" + m[1].str() + "\") não é um valor do tipo " + SemNamespace(m[3]);
                     }});
        return f;
    }();
    std::smatch m;
    for (const TForma& forma : formas)
        if (std::regex_search(resto, m, forma.Expressao)) return forma.Texto(m);
    return "não está de acordo com o schema (" + resto + ")";
}

} // namespace

std::string ComErroLibXml2(const std::string& mensagem) {
    const xmlError* e = xmlGetLastError();
    if (!e || e->code == XML_ERR_OK) return mensagem;
    std::string r = mensagem + " --> " + std::to_string(e->code);
    if (e->message) r += " - " + fiscstr::Trim(e->message);
    return r;
}

std::string ErroEsquemaEmPortugues(const std::string& mensagem) {
    static const std::regex campo(R"(^Element '([^']*)'(, attribute '([^']*)')?: (.*)$)");
    const std::string texto = fiscstr::Trim(mensagem);
    // The library quotes the value whole, and the patterns backtrack by
    // recursion: a message quoting a long text is told by its field alone.
    constexpr size_t MaiorMensagemLida = 4096;
    if (texto.size() > MaiorMensagemLida) {
        const size_t fim = texto.rfind("Element '", 0) == 0 ? texto.find('\'', 9) : std::string::npos;
        if (fim == std::string::npos) return "O documento não está de acordo com o schema.";
        return "O campo " + SemNamespace(texto.substr(9, fim - 9)) + " não está de acordo com o schema.";
    }
    std::smatch m;
    if (!std::regex_match(texto, m, campo)) return "O documento não está de acordo com o schema (" + texto + ")";
    const std::string elemento = SemNamespace(m[1]);
    const std::string nome = m[2].matched ? "O atributo " + m[3].str() + " do campo " + elemento
                                          : "O campo " + elemento;
    return nome + " " + Problema(m[4]) + ".";
}
