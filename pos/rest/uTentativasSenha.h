#pragma once
// The wrong answers to the passwords the REST server checks (the app's
// HTTP Basic pair, the supervisor's, each waiter's), counted per client
// address and account and per account from every address, so that a
// password cannot be guessed from the network:
// - an address's first wrong answers in a row to an account
//   (ErrosPorEndereco) are answered as ever; after that many, and after each
//   further one, its next try of that account waits: 1 s, 2 s, 4 s...,
//   twice as long each time, up to EsperaMaxima;
// - an account's wrong answers in a row from every address together count
//   the same way from ErrosPorConta on (a guess spread over many addresses),
//   and then every address waits for it;
// - once an address has a wrong answer in a row to an account, its tries of
//   it are checked one at a time past that count (tries sent at once over
//   several connections do not all pass in one wait);
// - a right answer clears the address's run and the account's; a run with
//   no wrong answer for a day is forgotten.
// A try that must wait is refused at once with the wait left, never held
// (no thread sleeps on it), and is written to pdv.log with the client's
// address, once per address and minute at most (the lines left out are
// counted in the next). The tables hold a bounded number of entries (the
// ones used longest ago make room), whatever addresses or names clients
// send. Thread-safe.
#include <chrono>
#include <functional>
#include <mutex>
#include <string>

#include "pos/rest/uTabelaLimitada.h"

class TTentativasSenha {
public:
    using TRelogio = std::function<std::chrono::steady_clock::time_point()>;

    static constexpr int ErrosPorEndereco = 5;
    static constexpr int ErrosPorConta = 10 * ErrosPorEndereco;
    static constexpr std::chrono::seconds EsperaMaxima{15 * 60};
    static constexpr std::chrono::hours Esquecimento{24};
    static constexpr size_t Entradas = 4096;  // of each table
    static constexpr std::chrono::seconds IntervaloDoRegistro{60};

    explicit TTentativasSenha(TRelogio relogio = std::chrono::steady_clock::now);
    TTentativasSenha(const TTentativasSenha&) = delete;
    TTentativasSenha& operator=(const TTentativasSenha&) = delete;

    // One try of the password of `conta` (an account that exists) from
    // `endereco`: refused (false) with the wait left, or to be checked and
    // told its answer (Certa or Errada). Given neither (the check failed), it
    // counts for nothing.
    class TTentativa {
    public:
        ~TTentativa();
        TTentativa(const TTentativa&) = delete;
        TTentativa& operator=(const TTentativa&) = delete;

        explicit operator bool() const { return espera_.count() == 0; }
        // The wait left, rounded up to whole seconds (0 when the try goes on).
        std::chrono::seconds Espera() const { return espera_; }
        void Certa();
        void Errada();

    private:
        friend class TTentativasSenha;
        TTentativa(TTentativasSenha* dono, std::string endereco, std::string conta, bool pendenteNoEndereco,
                   bool pendenteNaConta);
        explicit TTentativa(std::chrono::seconds espera) : espera_(espera) {}

        TTentativasSenha* dono_ = nullptr;  // null once answered or refused
        std::string endereco_, conta_;
        bool pendenteNoEndereco_ = false, pendenteNaConta_ = false;
        std::chrono::seconds espera_{0};
    };

    TTentativa Tenta(const std::string& endereco, const std::string& conta);

    // What a refused client is told.
    static std::string Recusa(std::chrono::seconds espera);

private:
    using TInstante = std::chrono::steady_clock::time_point;
    // A run of wrong answers in a row, and the tries being checked.
    struct TErros {
        int Seguidos = 0;
        int Pendentes = 0;
        TInstante Ultimo{};  // of the last wrong answer
        TInstante Libera{};  // before this the next try waits
    };
    // The refusals of an address written to the log.
    struct TRegistro {
        TInstante Ultimo{};
        int Calados = 0;  // refused since, without a line
    };

    static std::string Chave(const std::string& endereco, const std::string& conta);
    // The entry, unless missing or forgotten (then removed).
    TErros* Vigente(TTabelaLimitada<TErros>& tabela, const std::string& chave, TInstante agora);
    // The wait left before the run's next try (see the rule above).
    static std::chrono::seconds Espera(const TErros* erros, int limite, TInstante agora);
    static void Errou(TErros& erros, int limite, TInstante agora);
    // The log line of a refusal, or "" within the minute of the last one.
    std::string Registra(const std::string& endereco, const std::string& conta, std::chrono::seconds espera,
                         TInstante agora);
    void Responde(TTentativa& t, bool certa);
    void Solta(TTentativa& t);

    const TRelogio relogio_;
    std::mutex mutex_;
    TTabelaLimitada<TErros> enderecos_{Entradas};  // by address and account
    TTabelaLimitada<TErros> contas_{Entradas};
    TTabelaLimitada<TRegistro> registros_{Entradas};  // by address
};
