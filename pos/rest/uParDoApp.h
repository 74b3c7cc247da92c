#pragma once
// The pair (user name and password) the waiters' app logs in to the REST
// server with: rota.ini [RDW] Usuario/Senha of the server terminal, a file
// only its owner reads (0600; root on an installation). The factory pair,
// which anyone who has the app knows, opens nothing: the first start of the
// server on an installation without a pair of its own (no Senha, or the
// factory one) generates one (Garante) and writes it there with
// [RDW] ParVisto=N, which stays until the manager has seen the pair on the
// settings screen (MarcaVisto). The password is never logged.
//
// A pair typed there by hand may be weaker than a generated one: Forte tells
// whether its password is as hard to guess (the REST server judges the wrong
// answers to a weak pair as those to a person's password).
#include <optional>
#include <string>

struct TParDoApp {
    std::string Usuario;
    std::string Senha;

    static constexpr const char* UsuarioDeFabrica = "belmor";
    static constexpr const char* SenhaDeFabrica = "mavelt";
    // Characters of a generated password: letters and digits that read alike
    // nowhere (no 0/O, 1/l/I), easy to type on a phone.
    static constexpr const char* Alfabeto = "abcdefghijkmnopqrstuvwxyzABCDEFGHJKLMNPQRSTUVWXYZ23456789";
    static constexpr size_t TamanhoDaSenha = 16;  // about 93 bits
    // The least estimate (Bits) of a password as strong as a generated one.
    static constexpr double BitsMinimos = 90;
    // The least count of different characters in a password as strong as a
    // generated one (about one generated in fifty has fewer, and is drawn
    // again): a repeated character or pattern ("aaaaaaaaaaaaaaaaA1",
    // "Aa1Aa1Aa1Aa1Aa1A") adds length, not strength.
    static constexpr size_t DiferentesMinimos = 12;

    // How the pair Garante gives came to be.
    enum class TOrigem { Guardado, Gerado, TrocouOFabrica };

    // The installation's own pair, or nothing while it has none (no Senha, or the factory one).
    static std::optional<TParDoApp> Le(const std::string& arquivoRota);
    // The installation's own pair; when it has none, one is generated and
    // written (the file closed to others), told in `origem`. Raises Exception
    // when it cannot be written.
    static TParDoApp Garante(const std::string& arquivoRota, TOrigem& origem);
    // Whether the pair was shown to the manager since it was generated.
    static bool Visto(const std::string& arquivoRota);
    static void MarcaVisto(const std::string& arquivoRota);
    // The estimate of a password's strength in bits: its length times log2 of
    // the count of the kinds of characters it uses (26 lower-case letters,
    // 26 upper-case, 10 digits, 33 for any other byte). An upper bound: words
    // and repeats are not seen (Forte counts the different characters apart).
    static double Bits(const std::string& senha);
    // Whether the password is as strong as a generated one: at least
    // TamanhoDaSenha characters, DiferentesMinimos of them different, and
    // BitsMinimos or more. A generated one always is (it is drawn again when
    // not). Words are not seen.
    bool Forte() const;
    // The pair in an Authorization field's Basic form ("usuario:senha" in Base64).
    std::string Basic() const;
    // The factory pair as the app sends it.
    static std::string BasicDeFabrica();
};
