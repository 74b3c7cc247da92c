/*
 * Turns a request's query, content type and body into one name-to-value map. Le reads the query
 * first, then the body as URL-encoded pairs or as multipart parts. The map's emplace leaves an
 * existing name alone, so the earlier value wins. The unnamed helpers split header parameters
 * while honouring quotes, trim blanks, compare case-insensitively and percent-decode. LeMultipart
 * walks from one boundary delimiter to the next and raises through Malformado when the layout
 * breaks.
 */
#include "pos/rest/uCamposHttp.h"

#include <strings.h>

#include <cctype>

#include "platform/Exception.h"

namespace {

// Returns -1 for a non-hex character; callers test for it before combining two digits.
int Hex(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

std::string_view Apara(std::string_view texto) {
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.front()))) texto.remove_prefix(1);
    while (!texto.empty() && std::isspace(static_cast<unsigned char>(texto.back()))) texto.remove_suffix(1);
    return texto;
}

// A case-insensitive prefix test; with an equal size check it serves as case-insensitive equality.
bool ComecaCom(std::string_view texto, std::string_view inicio) {
    return texto.size() >= inicio.size() && strncasecmp(texto.data(), inicio.data(), inicio.size()) == 0;
}

// Where the parameter starting at the text's front ends: the first ";"
// outside a quoted string (a backslash inside one takes the next character
// as it is), or the text's end.
size_t FimDoParametro(std::string_view valor) {
    bool aspas = false;
    for (size_t i = 0; i < valor.size(); ++i) {
        const char c = valor[i];
        // Skips the escaped character, so an escaped quote does not close the string.
        if (aspas && c == '\\') ++i;
        else if (c == '"') aspas = !aspas;
        else if (c == ';' && !aspas) return i;
    }
    return std::string_view::npos;
}

// A parameter's value: a quoted string loses its quotes and escapes.
std::string SemAspas(std::string_view valor) {
    if (valor.size() < 2 || valor.front() != '"' || valor.back() != '"') return std::string(valor);
    std::string r;
    for (size_t i = 1; i + 1 < valor.size(); ++i) {
        // The closing quote is never taken as escaped: a backslash just before it is kept as a
        // character.
        if (valor[i] == '\\' && i + 2 < valor.size()) ++i;
        r += valor[i];
    }
    return r;
}

// The value of a parameter of a header ("form-data; name=\"sql\"" -> "sql"
// for "name"), or an empty text. A ";" inside quotes belongs to the value.
std::string ParametroDoCabecalho(std::string_view valor, std::string_view nome) {
    while (!valor.empty()) {
        const size_t fim = FimDoParametro(valor);
        const std::string_view parte = Apara(valor.substr(0, fim));
        const size_t igual = parte.find('=');
        const std::string_view chave = Apara(parte.substr(0, igual));
        // Example: for "form-data; name=\"a;b\"", the first part "form-data" has no "=" and is
        // skipped; the rest has its ";" inside quotes and yields a;b.
        if (igual != std::string_view::npos && chave.size() == nome.size() && ComecaCom(chave, nome))
            return SemAspas(Apara(parte.substr(igual + 1)));
        if (fim == std::string_view::npos) break;
        valor.remove_prefix(fim + 1);
    }
    return {};
}

// The field name of a part, from its Content-Disposition header line.
std::string NomeDaParte(std::string_view cabecalhos) {
    constexpr std::string_view disposicao = "content-disposition:";
    while (!cabecalhos.empty()) {
        const size_t fim = cabecalhos.find("\r\n");
        const std::string_view linha = cabecalhos.substr(0, fim);
        // The header name is matched case-insensitively; parameters are read only from the first
        // such line.
        if (ComecaCom(linha, disposicao)) return ParametroDoCabecalho(linha.substr(disposicao.size()), "name");
        if (fim == std::string_view::npos) break;
        cabecalhos.remove_prefix(fim + 2);
    }
    return {};
}

// Every structural failure of a multipart body ends here, so Le raises one exception text.
[[noreturn]] void Malformado() { throw Exception("Formulário multipart malformado"); }

template <typename TSaida>
TSaida Decodificado(std::string_view texto, bool maisEhEspaco) {
    TSaida saida;
    saida.reserve(texto.size());
    for (size_t i = 0; i < texto.size(); ++i) {
        const char c = texto[i];
        // Both following characters must exist and be hex; "%4" at the end or "%zz" is copied as
        // it is.
        if (c == '%' && i + 2 < texto.size() && Hex(texto[i + 1]) >= 0 && Hex(texto[i + 2]) >= 0) {
            saida += static_cast<char>(Hex(texto[i + 1]) * 16 + Hex(texto[i + 2]));
            i += 2;
        } else {
            saida += c == '+' && maisEhEspaco ? ' ' : c;
        }
    }
    return saida;
}

} // namespace

std::string TCamposHttp::Decodifica(std::string_view texto, bool maisEhEspaco) {
    return Decodificado<std::string>(texto, maisEhEspaco);
}

TCamposHttp::TCampos TCamposHttp::Le(std::string_view consulta, std::string_view tipo, std::string_view corpo) {
    TCampos campos;
    // The query is read before the body, so a name present in both keeps its query value.
    LeUrl(consulta, campos);
    if (ComecaCom(tipo, "application/x-www-form-urlencoded")) LeUrl(corpo, campos);
    else if (ComecaCom(tipo, "multipart/form-data")) LeMultipart(tipo, corpo, campos);
    return campos;
}

void TCamposHttp::LeUrl(std::string_view texto, TCampos& campos) {
    while (!texto.empty()) {
        const size_t fim = texto.find('&');
        const std::string_view par = texto.substr(0, fim);
        const size_t igual = par.find('=');
        // A pair without "=" still gets its name decoded and is stored with an empty value; a pair
        // with an empty name, such as "=x" or "&&", is dropped.
        TTexto nome = Decodificado<TTexto>(par.substr(0, igual), true);
        if (!nome.empty())
            campos.emplace(std::move(nome),
                           igual == std::string_view::npos ? TTexto() : Decodificado<TTexto>(par.substr(igual + 1), true));
        if (fim == std::string_view::npos) break;
        texto.remove_prefix(fim + 1);
    }
}

void TCamposHttp::LeMultipart(std::string_view tipo, std::string_view corpo, TCampos& campos) {
    // Example: boundary xyz gives delimiter "--xyz" and separator "\r\n--xyz"; a part's content
    // runs up to the next separator, so its trailing CRLF is not kept.
    const std::string fronteira = ParametroDoCabecalho(tipo, "boundary");
    if (fronteira.empty()) Malformado();
    const std::string delimitador = "--" + fronteira;
    const std::string separador = "\r\n" + delimitador;
    // Bytes before the first delimiter, if any, are ignored.
    size_t pos = corpo.find(delimitador);
    if (pos == std::string_view::npos) Malformado();
    pos += delimitador.size();
    // After each delimiter, "--" ends the body and CRLF starts a part; anything else is malformed,
    // including a body cut off right after a delimiter.
    while (corpo.substr(pos, 2) != "--") {
        if (corpo.substr(pos, 2) != "\r\n") Malformado();
        // The part's header lines, each ended by CRLF, then a blank line.
        const size_t fimCabecalhos = corpo.find("\r\n\r\n", pos);
        if (fimCabecalhos == std::string_view::npos) Malformado();
        const size_t conteudo = fimCabecalhos + 4;
        const size_t fim = corpo.find(separador, conteudo);
        if (fim == std::string_view::npos) Malformado();
        // The text handed over starts past the CRLF after the delimiter and ends with the CRLF of
        // the last header line.
        const std::string nome = NomeDaParte(corpo.substr(pos + 2, fimCabecalhos - pos));
        // A part without a name parameter is skipped; its content is not decoded.
        if (!nome.empty()) campos.emplace(TTexto(nome), TTexto(corpo.substr(conteudo, fim - conteudo)));
        pos = fim + separador.size();
    }
}
