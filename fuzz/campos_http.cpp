// The named values of a REST request (query string and URL-encoded or
// multipart form). The input is split in three at its first two NUL bytes:
// query, content type, body. Properties: reading never fails but by
// Exception on a malformed multipart body; decoding is done once: a text
// escaped whole ("%XX" for every byte) decodes back to itself, and a field
// of the query escaped so reads back as its name and value.
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/Exception.h"
#include "pos/rest/uCamposHttp.h"
#include "EntradaFuzz.h"

namespace {

std::string Escapa(std::string_view texto) {
    static const char* hexa = "0123456789ABCDEF";
    std::string r;
    for (unsigned char c : texto) r += {'%', hexa[c >> 4], hexa[c & 15]};
    return r;
}

std::string_view Parte(std::string_view& resto) {
    const std::size_t fim = resto.find('\0');
    const std::string_view parte = resto.substr(0, fim);
    resto = fim == std::string_view::npos ? std::string_view() : resto.substr(fim + 1);
    return parte;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* dados, std::size_t tamanho) {
    const std::string texto = TextoFuzz(dados, tamanho);
    std::string_view resto = texto;
    const std::string_view consulta = Parte(resto);
    const std::string_view tipo = Parte(resto);
    const std::string_view corpo = resto;
    try {
        TCamposHttp::Le(consulta, tipo, corpo);
    } catch (const Exception&) {
    }
    for (bool mais : {false, true})
        if (TCamposHttp::Decodifica(Escapa(texto), mais) != texto) std::abort();
    // The consulta's first two parts as a name and a value, escaped whole.
    std::string_view partes = consulta;
    const std::string nome(Parte(partes).substr(0, 64)), valor(partes);
    if (nome.empty()) return 0;
    const TCamposHttp::TCampos campos = TCamposHttp::Le(Escapa(nome) + "=" + Escapa(valor), "", "");
    const auto achado = campos.find(std::string_view(nome));
    if (achado == campos.end() || std::string_view(achado->second) != valor) std::abort();
    return 0;
}
