#pragma once
// The wrong answers to the passwords the REST server checks (the app's
// HTTP Basic pair, the supervisor's, each waiter's), counted so that a
// password cannot be guessed from the network while the phones that know it
// are never kept waiting by those who guess it:
// - an address's first wrong answers in a row to an account
//   (ErrosPorEndereco) are answered as ever; after that many, and after each
//   further one, its next try of that account waits: 1 s, 2 s, 4 s...,
//   twice as long each time, up to EsperaMaxima; its own right answer ends
//   its run;
// - an address whose last answer to an account was right (a phone that
//   knows the password; it stays so for a day after its last right answer,
//   and until ErrosPorEndereco wrong answers in a row) is judged by its own
//   run alone: what other addresses guess never makes it wait;
// - the wrong answers of every other address to an account count together
//   (a guess spread over many addresses) the same way from ErrosPorConta on,
//   and then every such address waits for it; nobody's right answer clears
//   this count, which is forgotten only after a day without a wrong answer;
// - past a free count, the tries of a run are checked one at a time (tries
//   sent at once over several connections do not all pass in one wait);
// - an address's run is never dropped to make room: when the table of runs
//   is full, the addresses without a run of their own share one run per
//   account (a flood of new addresses gets no free tries back).
// So the password of one account is judged for the addresses that do not
// know it at most 154 times in a day, from any number of addresses: 50 free,
// 10 after the waits of 1 s to 512 s, then one every 15 minutes (94 more in
// the first day of a guess, 96 in each day after); a phone that answered
// right waits for nobody (0 s).
// That is for the passwords people choose. A password no one guesses at any
// rate (the installation's generated pair) is judged by each address's run
// alone (TJulgamento::PorEndereco): only the addresses that answer it wrong
// wait, and what many addresses guess never makes another one wait.
// A try that must wait is refused at once with the wait left, never held (no
// thread sleeps on it). pdv.log gets at most one line a minute of what was
// guessed (wrong answers and refusals, how many addresses, which accounts),
// never the password typed. Thread-safe.
#include <chrono>
#include <functional>
#include <mutex>
#include <set>
#include <string>
#include <vector>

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

    // `entradas`: the size of each table (the server's tests make it small).
    explicit TTentativasSenha(TRelogio relogio = std::chrono::steady_clock::now, size_t entradas = Entradas);
    // Writes what was left of the last minute's guesses.
    ~TTentativasSenha();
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
        TTentativa(TTentativasSenha* dono, std::string endereco, std::string conta, int pendentes);
        explicit TTentativa(std::chrono::seconds espera) : espera_(espera) {}

        TTentativasSenha* dono_ = nullptr;  // null once answered or refused
        std::string endereco_, conta_;
        int pendentes_ = 0;  // the runs that count this try as being checked (TPendente)
        std::chrono::seconds espera_{0};
    };

    // How the wrong answers to an account are judged.
    enum class TJulgamento {
        PorConta,     // a password a person chose: by the address's run and the account's
        PorEndereco,  // a password no one guesses at any rate: by the address's run alone
    };

    TTentativa Tenta(const std::string& endereco, const std::string& conta,
                     TJulgamento julgamento = TJulgamento::PorConta);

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
    // Of an account: the run of the addresses that do not know it, and the
    // one the addresses share that found the table of runs full.
    struct TConta {
        TErros Todos;
        TErros Outros;
    };
    // Which runs a try being checked counts in.
    enum TPendente { NoEndereco = 1, NosOutros = 2, NaConta = 4 };
    // What was guessed since the last line of pdv.log.
    struct TResumo {
        TInstante Inicio{}, Ultimo{};
        long long Erradas = 0, Recusadas = 0;
        std::set<std::string> Enderecos;  // at most Entradas
        std::vector<std::string> Primeiros;  // the first few addresses, in order
        std::set<std::string> Contas;
    };

    static std::string Chave(const std::string& endereco, const std::string& conta);
    bool Esquecido(const TErros& erros, TInstante agora) const;
    // The address's own run, unless missing or forgotten (then removed).
    TErros* DoEndereco(const std::string& chave, TInstante agora);
    // The account's runs, with those forgotten cleared.
    TConta& DaConta(const std::string& conta, TInstante agora);
    // Whether the address's last answer to the account was right.
    bool Conhecido(const std::string& chave, TInstante agora);
    // Whether a new run of an address has room in the table.
    bool CabeNovo(TInstante agora);
    // The wait left before the run's next try (see the rule above).
    static std::chrono::seconds Espera(const TErros* erros, int limite, TInstante agora);
    static void Errou(TErros& erros, int limite, TInstante agora);
    static void Solta(TErros* erros);
    // Notes a wrong answer (or a refusal) in the minute's summary, and gives
    // the line of pdv.log when a minute has passed since its first ("" otherwise).
    std::string Anota(const std::string& endereco, const std::string& conta, bool recusada, TInstante agora);
    std::string Linha();
    void Responde(TTentativa& t, bool certa);
    void Solta(TTentativa& t);

    const TRelogio relogio_;
    const size_t entradas_;
    std::mutex mutex_;
    TTabelaLimitada<TErros> enderecos_;  // by address and account
    TTabelaLimitada<TConta> contas_;
    TTabelaLimitada<TInstante> certas_;  // by address and account: when it last answered right
    TResumo resumo_;
};
