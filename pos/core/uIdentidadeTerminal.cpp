/*
 * Reads this terminal's token from `terminal.id` in the folder and returns it when its first line
 * is exactly 32 hex digits; otherwise makes 16 random bytes with OpenSSL, writes their hex form
 * atomically with mode 0600 and returns that. Any failure is logged and yields "".
 */
#include "pos/core/uIdentidadeTerminal.h"

#include <openssl/rand.h>

#include <algorithm>
#include <array>
#include <cctype>
#include <filesystem>
#include <fstream>

#include "platform/ArquivoAtomico.h"
#include "platform/Exception.h"
#include "platform/Hexa.h"
#include "platform/os/RegistroFalhas.h"

namespace {

const char* const ArquivoIdentidade = "terminal.id";
constexpr size_t BytesIdentidade = 16;

bool Valida(const std::string& token) {
    // 16 bytes give 32 hex characters; the cast to unsigned char keeps isxdigit defined for bytes
    // above 127.
    return token.size() == 2 * BytesIdentidade &&
           std::all_of(token.begin(), token.end(), [](unsigned char c) { return std::isxdigit(c); });
}

} // namespace

std::string IdentidadeDoTerminal(const std::string& pasta) {
    const std::filesystem::path arquivo = std::filesystem::path(pasta) / ArquivoIdentidade;
    std::string token;
    // A file that cannot be opened leaves `token` empty, which fails Valida, so a new token is
    // made.
    std::getline(std::ifstream(arquivo), token);
    if (Valida(token)) return token;
    std::array<unsigned char, BytesIdentidade> bytes{};
    try {
        if (RAND_bytes(bytes.data(), static_cast<int>(bytes.size())) != 1)
            throw Exception("falha ao gerar dados aleatórios");
        token = ParaHexa(bytes.data(), bytes.size(), true);
        // The trailing newline is dropped by getline on the next read.
        arquivo::GravarAtomico(arquivo, token + "\n", 0600);
        return token;
    } catch (const std::exception& e) {
        RegistraFalha("identidade do terminal", arquivo.string() + ": " + e.what());
        return {};
    }
}
