// The order script of the waiters' app (REST confpedido), judged before any
// of it runs. Properties of an accepted script: every insert names only the
// app's columns, once each, with one value per column; codes and counts are
// whole numbers, each the very literal the script holds in that insert's
// place for that column (found here by a tokenizer of its own: nothing
// dropped from inside a code, nor a code taken from another place), a
// quantity above zero, an addition not below zero, a text without control
// characters; and the inserts written back as a script are accepted again
// as the very same inserts.
#include <cctype>
#include <cstdlib>
#include <string>
#include <vector>

#include "pos/rest/uScriptPedido.h"
#include "EntradaFuzz.h"

namespace {

// The literals of each insert's VALUES list, in order, as the script
// writes them (a sign and its number joined), read apart from the reader:
// blanks, "--" and "/* */" comments skipped, quoted texts with "''" kept whole.
std::vector<std::vector<std::string>> LiteraisPorInsercao(const std::string& s) {
    std::vector<std::string> tokens;
    for (std::size_t i = 0; i < s.size();) {
        const char c = s[i];
        if (std::isspace(static_cast<unsigned char>(c))) {
            ++i;
        } else if (s.compare(i, 2, "--") == 0) {
            i = s.find('\n', i);
        } else if (s.compare(i, 2, "/*") == 0) {
            const std::size_t fim = s.find("*/", i + 2);
            i = fim == std::string::npos ? s.size() : fim + 2;
        } else if (c == '\'') {
            std::size_t j = i + 1;
            while (j < s.size() && (s[j] != '\'' || (j + 1 < s.size() && s[j + 1] == '\''))) j += s[j] == '\'' ? 2 : 1;
            tokens.push_back(s.substr(i, j + 1 - i));
            i = j + 1;
        } else if (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '.') {
            std::size_t j = i;
            while (j < s.size() && (std::isalnum(static_cast<unsigned char>(s[j])) || s[j] == '_' || s[j] == '.')) ++j;
            tokens.push_back(s.substr(i, j - i));
            i = j;
        } else {
            tokens.push_back(std::string(1, c));
            ++i;
        }
        if (i == std::string::npos) break;
    }
    std::vector<std::vector<std::string>> insercoes;
    for (std::size_t t = 0; t < tokens.size(); ++t) {
        std::string palavra = tokens[t];
        for (char& ch : palavra) ch = static_cast<char>(std::toupper(static_cast<unsigned char>(ch)));
        if (palavra != "VALUES" || t + 1 >= tokens.size() || tokens[t + 1] != "(") continue;
        std::vector<std::string> literais(1);
        for (t += 2; t < tokens.size() && tokens[t] != ")"; ++t) {
            if (tokens[t] == ",") literais.emplace_back();
            else literais.back() += tokens[t];
        }
        insercoes.push_back(literais);
    }
    return insercoes;
}

// The literal holds the code as written: its digits (quotes, a sign,
// leading zeros and a fraction of zeros aside) are the number's.
bool NoLugar(std::string literal, std::int64_t valor) {
    if (literal.size() >= 2 && literal.front() == '\'' && literal.back() == '\'')
        literal = literal.substr(1, literal.size() - 2);
    if (const std::size_t ponto = literal.find('.'); ponto != std::string::npos) {
        if (literal.find_first_not_of('0', ponto + 1) != std::string::npos) return false;
        literal.erase(ponto);
        if (literal.empty() || literal == "+" || literal == "-") literal += "0";  // ".00" is zero
    }
    std::size_t i = literal.size() > 0 && (literal[0] == '+' || literal[0] == '-') ? 1 : 0;
    while (i + 1 < literal.size() && literal[i] == '0') ++i;
    const std::string digitos = literal.substr(i);
    const std::string esperado = std::to_string(valor < 0 ? -valor : valor);
    return digitos == esperado && (valor >= 0 || literal[0] == '-');
}

bool DoApp(const std::string& coluna) {
    for (const char* c : {"CLIENTE", "GARCON", "PRODUTO", "QUANTIDADE", "MESA", "PESSOAS", "OBS", "ACRESCIMO"})
        if (coluna == c) return true;
    return false;
}

bool Decimal(const std::string& coluna) { return coluna == "QUANTIDADE" || coluna == "ACRESCIMO"; }

void Confere(const TInsercaoPedido& i, const std::vector<std::string>& literais) {
    if (i.Colunas.empty() || i.Colunas.size() != i.Valores.size()) std::abort();
    for (std::size_t c = 0; c < i.Colunas.size(); ++c) {
        const std::string& coluna = i.Colunas[c];
        const TDbValue& v = i.Valores[c];
        if (!DoApp(coluna)) std::abort();
        for (std::size_t d = 0; d < c; ++d)
            if (i.Colunas[d] == coluna) std::abort();
        if (v.IsNull()) continue;
        if (coluna == "OBS") {
            if (v.Type() != TFieldType::String) continue;
            for (unsigned char ch : v.AsBlob())
                if (ch < 0x20 || ch == 0x7f) std::abort();
        } else if (Decimal(coluna)) {
            if (v.Type() != TFieldType::Int64 && v.Type() != TFieldType::Numeric) std::abort();
            if (coluna == "QUANTIDADE" ? v.RawInt() <= 0 : v.RawInt() < 0) std::abort();
        } else if (v.Type() != TFieldType::Int64) {
            std::abort();  // a code or count that is not a whole number
        } else if (c >= literais.size() || !NoLugar(literais[c], v.AsInt64())) {
            std::abort();  // a code the script never wrote in its place
        }
    }
}

std::string Literal(const TDbValue& v) {
    if (v.IsNull()) return "null";
    if (v.Type() != TFieldType::String) return v.AsString();
    std::string t = "'";
    for (char c : v.AsBlob()) t += c == '\'' ? std::string("''") : std::string(1, c);
    return t + "'";
}

std::string Script(const std::vector<TInsercaoPedido>& insercoes) {
    std::string s;
    for (const TInsercaoPedido& i : insercoes) {
        s += "insert into pedidotemp (";
        for (std::size_t c = 0; c < i.Colunas.size(); ++c) s += (c ? ", " : "") + i.Colunas[c];
        s += ") values (";
        for (std::size_t c = 0; c < i.Valores.size(); ++c) s += (c ? ", " : "") + Literal(i.Valores[c]);
        s += ");\n";
    }
    return s;
}

bool Iguais(const TDbValue& a, const TDbValue& b) {
    return a.IsNull() == b.IsNull() && (a.IsNull() || (a.Type() == b.Type() && a.AsString() == b.AsString()));
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string script = TextoFuzz(dados, tamanho);
    std::vector<TInsercaoPedido> lidas;
    try {
        lidas = TScriptPedido(script).Insercoes();
    } catch (const Exception&) {
        return 0;  // refused whole
    }
    const std::vector<std::vector<std::string>> literais = LiteraisPorInsercao(script);
    if (literais.size() != lidas.size()) std::abort();  // an insert lost or invented
    for (std::size_t n = 0; n < lidas.size(); ++n) Confere(lidas[n], literais[n]);
    std::vector<TInsercaoPedido> deNovo;
    try {
        deNovo = TScriptPedido(Script(lidas)).Insercoes();
    } catch (const Exception&) {
        std::abort();  // what was accepted, written back, is refused
    }
    if (deNovo.size() != lidas.size()) std::abort();
    for (std::size_t n = 0; n < lidas.size(); ++n) {
        if (deNovo[n].Colunas != lidas[n].Colunas) std::abort();
        for (std::size_t c = 0; c < lidas[n].Valores.size(); ++c)
            if (!Iguais(deNovo[n].Valores[c], lidas[n].Valores[c])) std::abort();
    }
    return 0;
}
