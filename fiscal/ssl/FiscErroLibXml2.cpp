#include "fiscal/ssl/FiscErroLibXml2.h"

#include <libxml/xmlerror.h>

#include <string>
#include <string_view>
#include <vector>

#include "fiscal/base/FiscStrUtil.h"

// The library's wordings are read by plain scans, each text found once from
// the right: time stays linear in the message, whatever it quotes.
namespace {

using std::string_view;
using TCapturas = std::vector<std::string>;

// The library quotes a value whole: a message past this is told without it.
constexpr size_t MaiorMensagemLida = 4096;

bool Comeca(string_view texto, string_view inicio) { return texto.substr(0, inicio.size()) == inicio; }
bool Termina(string_view texto, string_view fim) {
    return texto.size() >= fim.size() && texto.substr(texto.size() - fim.size()) == fim;
}

size_t Digitos(string_view texto, size_t de) {
    size_t n = 0;
    while (de + n < texto.size() && texto[de + n] >= '0' && texto[de + n] <= '9') ++n;
    return n;
}
bool SoDigitos(string_view texto) { return !texto.empty() && Digitos(texto, 0) == texto.size(); }

// "{ns}nome" or "nome" → "nome".
std::string SemNamespace(string_view nome) {
    const size_t p = nome.rfind('}');
    return std::string(p == string_view::npos ? nome : nome.substr(p + 1));
}

// The names of a list "{ns}a, {ns}b " without their namespaces.
std::string Nomes(string_view lista) {
    std::string r;
    while (!lista.empty()) {
        const size_t virgula = lista.find(',');
        const std::string nome = fiscstr::Trim(SemNamespace(fiscstr::Trim(lista.substr(0, virgula))));
        if (!nome.empty()) r += (r.empty() ? "" : ", ") + nome;
        lista = virgula == string_view::npos ? string_view() : lista.substr(virgula + 1);
    }
    return r;
}

// The schema's free text (TString and its kin: "[!-ÿ]{1}[ -ÿ]{0,}[!-ÿ]{1}").
const std::string TextoDoSchema =
    "ser um texto sem espaços nas pontas, sem quebras de linha e sem sinais fora do alfabeto latino";

// One alternative of a pattern of digits in words: "[0-9]{15}" → "15",
// "[0-9]{1,9}" → "de 1 a 9"; empty for any other.
std::string Alternativa(string_view padrao) {
    if (!Comeca(padrao, "[0-9]{") || !Termina(padrao, "}")) return {};
    const string_view contagem = padrao.substr(6, padrao.size() - 7);
    const size_t virgula = contagem.find(',');
    if (virgula == string_view::npos) return SoDigitos(contagem) ? std::string(contagem) : std::string();
    const string_view de = contagem.substr(0, virgula), ate = contagem.substr(virgula + 1);
    if (!SoDigitos(de) || !SoDigitos(ate)) return {};
    return "de " + std::string(de) + " a " + std::string(ate);
}

// A pattern of fixed runs (an optional literal prefix of capitals, then runs
// of digits or of digits and capitals: "ID[0-9]{52}",
// "[0-9]{6}[0-9A-Z]{12}[0-9]{26}") in words; empty for any other (a count
// of five digits or more among them).
std::string Sequencia(string_view padrao) {
    size_t i = 0;
    while (i < padrao.size() && padrao[i] >= 'A' && padrao[i] <= 'Z') ++i;
    const std::string prefixo(padrao.substr(0, i));
    int total = 0;
    std::string letras;
    do {
        const bool maiusculas = Comeca(padrao.substr(i), "[0-9A-Z]{");
        if (!maiusculas && !Comeca(padrao.substr(i), "[0-9]{")) return {};
        i += maiusculas ? 9 : 6;
        const size_t n = Digitos(padrao, i);
        if (n < 1 || n > 4 || i + n >= padrao.size() || padrao[i + n] != '}') return {};
        const int quantos = std::stoi(std::string(padrao.substr(i, n)));
        if (maiusculas)
            letras += (letras.empty() ? "" : ", ") + std::to_string(total + 1) + " a " + std::to_string(total + quantos);
        total += quantos;
        i += n + 1;
    } while (i < padrao.size());
    std::string r = std::to_string(total) + (letras.empty() ? " dígitos" : " caracteres");
    if (!letras.empty()) r += " (dígitos; letras maiúsculas também nas posições " + letras + ")";
    return prefixo.empty() ? "ter " + r : "ser \"" + prefixo + "\" seguido de " + r;
}

// What a pattern asks, in words when it is made of runs of digits, else the
// pattern itself.
std::string DescreverPadrao(string_view padrao) {
    if (std::string sequencia = Sequencia(padrao); !sequencia.empty()) return sequencia;
    std::string r;
    for (size_t inicio = 0, barra = 0; barra != string_view::npos; inicio = barra + 1) {
        barra = padrao.find('|', inicio);
        const std::string parte = Alternativa(padrao.substr(inicio, barra == string_view::npos ? barra : barra - inicio));
        if (parte.empty())
            return padrao.find("[!-\xC3\xBF]") != string_view::npos ? TextoDoSchema
                                                                     : "seguir o formato " + std::string(padrao);
        r += (r.empty() ? "" : barra == string_view::npos ? " ou " : ", ") + parte;
    }
    return "ter " + r + " dígitos";
}

std::string Valor(const std::string& valor) { return "(\"" + valor + "\") "; }

// One of the library's wordings after "Element '...': ": literal texts with
// a captured text between each two, from the start of the message to its
// end (a wording of one text: the message starts with it).
struct TForma {
    std::vector<string_view> Textos;
    // The message in Portuguese; empty when the captures are not of the form.
    std::string (*Traduzir)(const TCapturas&);
    // What the field is asked, for a message cut short or too long to quote.
    const char* Regra;
};

// Each capture as long as the texts after it allow (as ".*" would take it),
// finding each text once from the right.
bool Casar(string_view resto, const std::vector<string_view>& textos, TCapturas& capturas) {
    if (!Comeca(resto, textos.front())) return false;
    capturas.clear();
    if (textos.size() == 1) return true;
    const size_t inicio = textos.front().size();
    if (!Termina(resto, textos.back()) || resto.size() < inicio + textos.back().size()) return false;
    capturas.assign(textos.size() - 1, {});
    size_t fim = resto.size() - textos.back().size();
    for (size_t i = textos.size() - 2; i >= 1; --i) {
        if (fim < inicio + textos[i].size()) return false;
        const size_t p = resto.rfind(textos[i], fim - textos[i].size());
        if (p == string_view::npos || p < inicio) return false;
        capturas[i] = resto.substr(p + textos[i].size(), fim - p - textos[i].size());
        fim = p;
    }
    capturas[0] = resto.substr(inicio, fim - inicio);
    return true;
}

// "( {ns}a, {ns}b " or "one of ( {ns}a " → "a, b"; empty for another list.
std::string Esperados(const std::string& lista) {
    const string_view sem = Comeca(lista, "one of ") ? string_view(lista).substr(7) : string_view(lista);
    return Comeca(sem, "(") ? Nomes(sem.substr(1)) : std::string();
}

// The type of "atomic type 'xs:decimal" and its kin; empty for another text.
std::string Tipo(const std::string& texto) {
    for (const char* genero : {"atomic type '", "union type '", "list type '"})
        if (Comeca(texto, genero)) return SemNamespace(string_view(texto).substr(std::char_traits<char>::length(genero)));
    return {};
}

const std::vector<TForma>& Formas() {
    static const std::vector<TForma> formas{
        {{"[facet 'pattern'] The value '", "' is not accepted by the pattern '", "'."},
         [](const TCapturas& c) { return Valor(c[0]) + "deve " + DescreverPadrao(c[1]); },
         "não segue o formato que o schema pede"},
        {{"[facet 'length'] The value has a length of '", "'; this differs from the allowed length of '", "'."},
         [](const TCapturas& c) {
             return SoDigitos(c[0]) && SoDigitos(c[1]) ? "deve ter " + c[1] + " caracteres (tem " + c[0] + ")" : "";
         },
         "não tem o tamanho que o schema pede"},
        {{"[facet 'minLength'] The value has a length of '", "'; this underruns the allowed minimum length of '", "'."},
         [](const TCapturas& c) {
             return SoDigitos(c[0]) && SoDigitos(c[1]) ? "deve ter ao menos " + c[1] + " caracteres (tem " + c[0] + ")"
                                                       : "";
         },
         "é mais curto do que o schema permite"},
        {{"[facet 'maxLength'] The value has a length of '", "'; this exceeds the allowed maximum length of '", "'."},
         [](const TCapturas& c) {
             return SoDigitos(c[0]) && SoDigitos(c[1]) ? "deve ter no máximo " + c[1] + " caracteres (tem " + c[0] + ")"
                                                       : "";
         },
         "é mais longo do que o schema permite"},
        {{"[facet 'enumeration'] The value '", "' is not an element of the set {", "}."},
         [](const TCapturas& c) {
             return Valor(c[0]) + "deve ser um destes valores: " + fiscstr::ReplaceAll(c[1], "'", "");
         },
         "não é um dos valores que o schema aceita"},
        {{"[facet 'fractionDigits'] The value '", "' has more fractional digits than are allowed ('", "')."},
         [](const TCapturas& c) {
             return SoDigitos(c[1]) ? Valor(c[0]) + "deve ter no máximo " + c[1] + " casas decimais" : "";
         },
         "tem mais casas decimais do que o schema permite"},
        {{"[facet 'totalDigits'] The value '", "' has more digits than are allowed ('", "')."},
         [](const TCapturas& c) { return SoDigitos(c[1]) ? Valor(c[0]) + "deve ter no máximo " + c[1] + " dígitos" : ""; },
         "tem mais dígitos do que o schema permite"},
        {{"[facet 'minInclusive'] The value '", "' is less than the minimum value allowed ('", "')."},
         [](const TCapturas& c) { return Valor(c[0]) + "deve ser no mínimo " + c[1]; },
         "está abaixo do mínimo que o schema permite"},
        {{"[facet 'maxInclusive'] The value '", "' is greater than the maximum value allowed ('", "')."},
         [](const TCapturas& c) { return Valor(c[0]) + "deve ser no máximo " + c[1]; },
         "está acima do máximo que o schema permite"},
        {{"Character content other than whitespace is not allowed"},
         [](const TCapturas&) { return std::string("não pode ter texto, só os seus campos"); }, nullptr},
        {{"Element content is not allowed, because the content type is a simple type"},
         [](const TCapturas&) { return std::string("não pode ter outros campos, só o seu valor"); }, nullptr},
        {{"No matching global declaration available for the validation root"},
         [](const TCapturas&) { return std::string("não é o documento que o schema descreve"); }, nullptr},
        {{"This element is not expected. Expected is ", ")."},
         [](const TCapturas& c) {
             const std::string nomes = Esperados(c[0]);
             return nomes.empty() ? nomes : "não era esperado aqui (esperado: " + nomes + ")";
         },
         "não era esperado aqui"},
        {{"This element is not expected."}, [](const TCapturas&) { return std::string("não era esperado aqui"); },
         nullptr},
        {{"Missing child element(s). Expected is ", ")."},
         [](const TCapturas& c) {
             const std::string nomes = Esperados(c[0]);
             return nomes.empty() ? nomes : "está incompleto: falta " + nomes;
         },
         "está incompleto"},
        {{"The attribute '", "' is required but missing."},
         [](const TCapturas& c) { return "está sem o atributo obrigatório " + c[0]; },
         "está sem um atributo obrigatório"},
        {{"'", "' is not a valid value of the ", "'."},
         [](const TCapturas& c) {
             const std::string tipo = Tipo(c[1]);
             return tipo.empty() ? tipo : Valor(c[0]) + "não é um valor do tipo " + tipo;
         },
         "não tem um valor do tipo que o schema pede"},
    };
    return formas;
}

// What the library says of the field, after "Element '...': ". A message
// that starts as a known wording but is cut short (libxml2 hands over only
// its first 149 bytes past 64,000) or too long to quote gives that
// wording's rule; a wording not known, the library's text when it is short
// and whole, else nothing more.
std::string Problema(string_view resto, bool longa) {
    const char* regra = nullptr;
    TCapturas capturas;
    for (const TForma& forma : Formas()) {
        if (!Comeca(resto, forma.Textos.front())) continue;
        if (!longa && Casar(resto, forma.Textos, capturas))
            if (std::string texto = forma.Traduzir(capturas); !texto.empty()) return texto;
        if (!regra) regra = forma.Regra;
    }
    if (regra) return regra;
    // Every whole message of the library ends with a full stop.
    if (longa || !Termina(resto, ".")) return "não está de acordo com o schema";
    return "não está de acordo com o schema (" + std::string(resto) + ")";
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
    const std::string texto = fiscstr::Trim(mensagem);
    const bool longa = texto.size() > MaiorMensagemLida;
    const string_view t = texto;
    const size_t fimElemento = Comeca(t, "Element '") ? t.find('\'', 9) : string_view::npos;
    if (fimElemento == string_view::npos)
        return longa ? "O documento não está de acordo com o schema."
                     : "O documento não está de acordo com o schema (" + texto + ")";
    std::string nome = "O campo " + SemNamespace(t.substr(9, fimElemento - 9));
    string_view resto = t.substr(fimElemento + 1);
    if (Comeca(resto, ", attribute '")) {
        const size_t fimAtributo = resto.find('\'', 13);
        if (fimAtributo != string_view::npos) {
            nome = "O atributo " + std::string(resto.substr(13, fimAtributo - 13)) + " do campo " + nome.substr(8);
            resto = resto.substr(fimAtributo + 1);
        }
    }
    if (!Comeca(resto, ": ")) return nome + " não está de acordo com o schema.";
    return nome + " " + Problema(resto.substr(2), longa) + ".";
}
