/*
 * Reads, creates and stores the waiters' app user and password in the RDW section of a route INI
 * file. Le treats an empty or factory password as no pair and fills a missing user with the
 * factory one. Garante returns a stored pair, or draws a new user and a strong password, marks
 * ParVisto "N", narrows the file's permissions and then writes the pair. Visto and MarcaVisto
 * track by that key whether the pair was shown. Bits estimates strength from the character classes
 * used, Forte adds length and distinct-character checks, and Basic builds HTTP Basic credentials.
 */
#include "pos/rest/uParDoApp.h"

#include <openssl/rand.h>

#include <cmath>
#include <cstring>
#include <filesystem>
#include <set>

#include "fiscal/base/FiscBase64.h"
#include "platform/Exception.h"
#include "platform/IniFile.h"

namespace {

constexpr const char* Secao = "RDW";

// `n` characters drawn evenly from `alfabeto` by the system's generator.
std::string Aleatorio(const char* alfabeto, size_t n) {
    const size_t tamanho = std::strlen(alfabeto);
    // Bytes past the last whole multiple of the alphabet's size are drawn again (no bias).
    const unsigned limite = 256 - 256 % tamanho;
    std::string texto;
    while (texto.size() < n) {
        unsigned char bytes[32];
        if (RAND_bytes(bytes, sizeof bytes) != 1) throw Exception("Falha ao gerar dados aleatórios");
        // A batch of 32 bytes may keep fewer characters than still needed, so the loop draws
        // further batches until n are kept.
        for (unsigned char b : bytes)
            if (b < limite && texto.size() < n) texto += alfabeto[b % tamanho];
    }
    return texto;
}

} // namespace

std::optional<TParDoApp> TParDoApp::Le(const std::string& arquivoRota) {
    const TIniFile ini(arquivoRota);
    TParDoApp par{ini.ReadString(Secao, "Usuario", ""), ini.ReadString(Secao, "Senha", "")};
    // A factory password counts as no pair, so Garante replaces it.
    if (par.Senha.empty() || par.Senha == SenhaDeFabrica) return std::nullopt;
    if (par.Usuario.empty()) par.Usuario = UsuarioDeFabrica;
    return par;
}

TParDoApp TParDoApp::Garante(const std::string& arquivoRota, TOrigem& origem) {
    if (auto par = Le(arquivoRota)) {
        origem = TOrigem::Guardado;
        return *par;
    }
    TIniFile ini(arquivoRota);
    // Judged before anything is written: Le failed, so a nonempty stored password can only be the
    // factory one.
    origem = ini.ReadString(Secao, "Senha", "").empty() ? TOrigem::Gerado : TOrigem::TrocouOFabrica;
    TParDoApp par{"garcons" + Aleatorio("23456789", 4), ""};
    // Drawn again in the rare case it mixes too few kinds of characters
    // (about one in eleven lacks digits, which still passes) or repeats too
    // many (about one in fifty).
    do par.Senha = Aleatorio(Alfabeto, TamanhoDaSenha);
    while (!par.Forte());
    try {
        // Closed to others before the password reaches it.
        ini.WriteString(Secao, "ParVisto", "N");
        // Any failure here or in the writes below is rethrown naming the file.
        std::filesystem::permissions(arquivoRota, std::filesystem::perms::owner_read |
                                                      std::filesystem::perms::owner_write);
        ini.WriteString(Secao, "Usuario", par.Usuario);
        ini.WriteString(Secao, "Senha", par.Senha);
    } catch (const std::exception& e) {
        throw Exception("Não foi possível gravar o usuário e a senha do app dos garçons em " + arquivoRota + ": " +
                        e.what());
    }
    return par;
}

bool TParDoApp::Visto(const std::string& arquivoRota) {
    // A missing key reads as "S", so only the "N" written by Garante counts as not yet seen.
    return TIniFile(arquivoRota).ReadString(Secao, "ParVisto", "S") != "N";
}

void TParDoApp::MarcaVisto(const std::string& arquivoRota) {
    TIniFile ini(arquivoRota);
    // Removing the key rather than writing "S" is enough, since an absent key reads as seen.
    if (ini.ValueExists(Secao, "ParVisto")) ini.DeleteKey(Secao, "ParVisto");
}

double TParDoApp::Bits(const std::string& senha) {
    bool minusculas = false, maiusculas = false, digitos = false, outros = false;
    for (const unsigned char c : senha) {
        if (c >= 'a' && c <= 'z') minusculas = true;
        else if (c >= 'A' && c <= 'Z') maiusculas = true;
        else if (c >= '0' && c <= '9') digitos = true;
        else outros = true;
    }
    // For example, 12 characters of lowercase letters and digits give a pool of 36 symbols, so 12
    // × log2 36 ≈ 62 bits.
    const int caracteres = 26 * minusculas + 26 * maiusculas + 10 * digitos + 33 * outros;
    // An empty password gives 0 instead of taking log2 of 0.
    return caracteres == 0 ? 0 : static_cast<double>(senha.size()) * std::log2(caracteres);
}

bool TParDoApp::Forte() const {
    const std::set<char> diferentes(Senha.begin(), Senha.end());
    // The set counts each character once, so a long run of one repeated character fails
    // DiferentesMinimos.
    return Senha.size() >= TamanhoDaSenha && diferentes.size() >= DiferentesMinimos && Bits(Senha) >= BitsMinimos;
}

// The user and password are joined by a colon and then Base64-encoded, as HTTP Basic expects.
std::string TParDoApp::Basic() const { return CodificarBase64(Usuario + ":" + Senha); }

std::string TParDoApp::BasicDeFabrica() {
    return CodificarBase64(std::string(UsuarioDeFabrica) + ":" + SenhaDeFabrica);
}
