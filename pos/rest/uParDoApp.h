#pragma once
// The pair (user name and password) the waiters' app logs in to the REST
// server with: rota.ini [RDW] Usuario/Senha of the server terminal, a file
// only its owner reads (0600; root on an installation). The factory pair,
// which anyone who has the app knows, opens nothing: the first start of the
// server on an installation without a pair of its own (no Senha, or the
// factory one) generates one (Garante) and writes it there with
// [RDW] ParVisto=N, which stays until the manager has seen the pair on the
// settings screen (MarcaVisto). The password is never logged.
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
    // The pair in an Authorization field's Basic form ("usuario:senha" in Base64).
    std::string Basic() const;
    // The factory pair as the app sends it.
    static std::string BasicDeFabrica();
};
