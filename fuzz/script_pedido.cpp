// The order script of the waiters' app (REST confpedido), judged before any
// of it runs. Properties of an accepted script: every insert names only the
// app's columns, once each, with one value per column; codes and counts are
// whole numbers whose digits the script holds as written (nothing dropped
// from inside a code to make another), a quantity above zero, an addition
// not below zero, a text without control characters; and the inserts
// written back as a script are accepted again as the very same inserts.
#include <cstdlib>
#include <string>

#include "pos/rest/uScriptPedido.h"
#include "EntradaFuzz.h"

namespace {

bool DoApp(const std::string& coluna) {
    for (const char* c : {"CLIENTE", "GARCON", "PRODUTO", "QUANTIDADE", "MESA", "PESSOAS", "OBS", "ACRESCIMO"})
        if (coluna == c) return true;
    return false;
}

bool Decimal(const std::string& coluna) { return coluna == "QUANTIDADE" || coluna == "ACRESCIMO"; }

void Confere(const TInsercaoPedido& i, const std::string& script) {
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
        } else if (script.find(std::to_string(v.AsInt64() < 0 ? -v.AsInt64() : v.AsInt64())) == std::string::npos) {
            std::abort();  // a code the script never wrote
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
    for (const TInsercaoPedido& i : lidas) Confere(i, script);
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
