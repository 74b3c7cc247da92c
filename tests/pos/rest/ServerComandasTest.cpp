// The REST server of the waiters' app over real HTTP on 127.0.0.1, against a
// database made from the schema.
#include <gtest/gtest.h>
#include <httplib.h>

#include <atomic>
#include <chrono>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <nlohmann/json.hpp>
#include <thread>

#include <sys/stat.h>

#include "fiscal/base/FiscBase64.h"
#include "platform/Exception.h"
#include "platform/os/RegistroFalhas.h"
#include "platform/PasswordHash.h"
#include "pos/rest/uCorpoHttp.h"
#include "pos/rest/uParDoApp.h"
#include "pos/rest/uServerComandas.h"
#include "pos/core/udm.h"
#include "tests/support/AparelhoNaRede.h"
#include "tests/support/LinhasPresas.h"
#include "tests/support/Arquivos.h"
#include "tests/support/ClienteTcp.h"
#include "tests/support/EsperaQue.h"
#include "tests/support/InundacaoTcp.h"
#include "tests/support/MemoriaProcesso.h"
#include "tests/support/pos/PosFixtures.h"

namespace {

using json = nlohmann::ordered_json;
using namespace std::chrono_literals;

// The pair of the installation the tests set up in rota.ini (one of its own,
// as strong as the server's first start generates), and its Authorization
// field; and a weaker password typed by hand, with its field.
constexpr const char* UsuarioDoTeste = "garcons-teste";
constexpr const char* SenhaDoTeste = "Tq7mW2xPa9LzR4vNe";
constexpr const char* Credenciais = "Authorization: Basic Z2FyY29ucy10ZXN0ZTpUcTdtVzJ4UGE5THpSNHZOZQ==\r\n";
constexpr const char* ParDoApp = "Basic Z2FyY29ucy10ZXN0ZTpUcTdtVzJ4UGE5THpSNHZOZQ==";
constexpr const char* SenhaFraca = "Par-do-Teste-7";
constexpr const char* ParFraco = "Basic Z2FyY29ucy10ZXN0ZTpQYXItZG8tVGVzdGUtNw==";

// The wait a refusal after wrong passwords states ("... tente de novo em 8 s"), or 0 for any other text.
long long EsperaDita(const std::string& texto) {
    static const std::string recusa = "Senha errada vezes demais: tente de novo em ";
    const size_t i = texto.find(recusa);
    return i == std::string::npos ? 0 : std::stoll(texto.substr(i + recusa.size()));
}

// The rule's wait after the n-th wrong answer in a row of an address: none
// for the first four, then 1 s, twice as long after each next one, at most 15 minutes.
long long EsperaDaRegra(int n) { return n < 5 ? 0 : std::min(900LL, 1LL << std::min(n - 5, 20)); }

size_t Ocorrencias(const std::string& texto, const std::string& parte) {
    size_t n = 0;
    for (size_t i = texto.find(parte); i != std::string::npos; i = texto.find(parte, i + 1)) ++n;
    return n;
}

std::string ToHex(size_t n) {
    static const char* const hex = "0123456789abcdef";
    std::string texto;
    do {
        texto.insert(texto.begin(), hex[n % 16]);
        n /= 16;
    } while (n > 0);
    return texto;
}

// Every byte but letters and digits as %XX: what the app sends.
std::string Codifica(const std::string& texto) {
    static const char* const hex = "0123456789ABCDEF";
    std::string saida;
    for (unsigned char c : texto) {
        if (std::isalnum(c)) {
            saida += static_cast<char>(c);
        } else {
            saida += '%';
            saida += hex[c >> 4];
            saida += hex[c & 15];
        }
    }
    return saida;
}

class ServerComandas : public BancoReal {
protected:
    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        auto c = db_->Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        auto executa = [&q](const std::string& sql) {
            q.SetSQL(sql);
            q.ExecSQL();
        };
        q.SetSQL("update configuracao set senhamaster = :s, tabletpf = 'S', cobrarservico = 'S', servico = 10");
        q.ParamByName("s").SetString(PasswordHash::Hash("1234", 1000));
        q.ExecSQL();
        q.SetSQL("insert into grupos (codigo, nome, foto) values (1, 'Bebidas', :foto)");
        q.ParamByName("foto").SetBlob(std::string("\x01\x02\xff", 3));
        q.ExecSQL();
        executa("insert into grupos (codigo, nome) values (2, 'Sem produtos')");
        executa("insert into produtos (codigo, nome, venda, grupo) values (10, 'Cerveja', 12.50, 1)");
        executa("insert into produtos (codigo, nome, venda, grupo) values (11, 'Água', 3, 1)");
        executa("insert into produtos (codigo, nome, venda, grupo, ativo) values (12, 'Inativo', 1, 1, 'N')");
        executa("insert into produtos (codigo, nome, venda, grupo, tablet) values (13, 'Só balcão', 1, 1, 1)");
        executa("insert into complementos (codigo, grupo, descricao, valor) values (1, 1, 'Limão', 1)");
        executa("insert into complementos (codigo, grupo, descricao, ativo) values (2, 1, 'Velho', 'N')");
        q.SetSQL("insert into clientes (codigo, nome, bairro, tipo, foto) values (5, 'Mesa 5', 'Centro', 1, :foto)");
        q.ParamByName("foto").SetBlob("abc");
        q.ExecSQL();
        executa("insert into clientes (codigo, nome, tipo) values (7, 'Cartão', 2)");
        q.SetSQL("insert into garcon (codigo, nome, senha) values (1, 'Ana', :s)");
        q.ParamByName("s").SetString(PasswordHash::Hash("x'y", 1000));
        q.ExecSQL();
        executa("insert into garcon (codigo, nome) values (0, 'Balcão')");
        t.Commit();
        // Kept open while the suite runs: the database stays open in the
        // engine between tests, instead of being opened again by each one.
        aberta_ = std::move(c);
    }
    static void TearDownTestSuite() {
        aberta_.reset();
        BancoReal::TearDownTestSuite();
    }

    // rota.ini with the test's pair in its [RDW] section, and `mais` there too
    // (one section: a second [RDW] would not be read).
    void EscreveRDW(const std::string& mais, const std::string& senha = SenhaDoTeste) {
        EscreveRota(rotaSemPar_ + "[RDW]\r\nUsuario=" + UsuarioDoTeste + "\r\nSenha=" + senha + "\r\n" + mais);
    }

    void SetUp() override {
        BancoReal::SetUp();
        rotaSemPar_ = LeRota();
        EscreveRDW("");
        dm_ = std::make_unique<TDM>(pasta_);
        servidor_ = std::make_unique<TServerComandas>(*dm_);
        servidor_->Start(0);
        Grava("delete from pedidotemp");
        Grava("delete from pedidoscanc");
        Grava("delete from prefechamento");
    }
    void TearDown() override {
        servidor_.reset();
        dm_.reset();
        BancoReal::TearDown();
    }

    std::unique_ptr<httplib::Client> Cliente(const std::string& usuario = UsuarioDoTeste,
                                             const std::string& senha = SenhaDoTeste) {
        auto c = std::make_unique<httplib::Client>("127.0.0.1", servidor_->Port());
        if (!usuario.empty()) c->set_basic_auth(usuario, senha);
        // The app waits for its reply as long as rota.ini's TempoDoApp says (60 s
        // by default), not the library's 5 s, which a loaded machine can pass.
        c->set_read_timeout(60s);
        return c;
    }
    // The reply to `linha` ("GET /eventos/teste") sent from the loopback
    // address `origem` with the Authorization field `autorizacao` (none when
    // empty) and the form `corpo`.
    std::string De(const std::string& origem, const std::string& linha, const std::string& autorizacao,
                   const std::string& corpo = "") {
        ClienteTcp c(servidor_->Port(), origem.c_str());
        EXPECT_TRUE(c.Envia(linha + " HTTP/1.1\r\nHost: a\r\n" +
                            (autorizacao.empty() ? "" : "Authorization: " + autorizacao + "\r\n") +
                            "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
                            std::to_string(corpo.size()) + "\r\n\r\n" + corpo))
            << linha;
        return c.Resposta();
    }
    // The server started again with its waits after wrong passwords timed by
    // a clock that moves only by Avanca, and tables of `entradas`.
    void ComRelogioDoTeste(size_t entradas = TTentativasSenha::Entradas) {
        servidor_.reset();
        servidor_ = std::make_unique<TServerComandas>(
            *dm_, [this] { return std::chrono::steady_clock::time_point(std::chrono::seconds(agora_.load())); },
            entradas);
        servidor_->Start(0);
    }
    void Avanca(long long segundos) { agora_ += segundos; }
    // Waits until the server holds at least `n` client connections (accepted, not just queued by the system).
    bool EsperaConexoes(size_t n) {
        return EsperaQue([&] { return servidor_->Conexoes() >= n; });
    }
    // The body of a GET with the parameters encoded by the client.
    std::string Get(const std::string& caminho, const httplib::Params& p = {}) {
        auto r = Cliente()->Get(caminho, p, httplib::Headers{});
        EXPECT_TRUE(r) << caminho;
        if (!r) return "";
        EXPECT_EQ(r->status, 200) << caminho;
        return r->body;
    }
    // A script for confpedido, as the app writes it.
    static std::string Linha(int produto, const std::string& obs = "", int cliente = 5) {
        return "INSERT INTO pedidotemp (cliente, garcon, produto, quantidade, obs) VALUES (" + std::to_string(cliente) +
               ", 1, " + std::to_string(produto) + ", 1, '" + obs + "');";
    }

    // The raw request of a form with the field sql=`campo` (sent as it is) to `evento`.
    static std::string Formulario(const std::string& evento, const std::string& campo) {
        return "POST /eventos/" + evento + " HTTP/1.1\r\nHost: a\r\n" + Credenciais +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
               std::to_string(campo.size() + 4) + "\r\n\r\nsql=" + campo;
    }
    // `clientes` waiters at once, each sending `pedido` `vezes` on one
    // connection and reading each reply with `atende`: how many were sent and
    // answered as `atende` wants.
    int Garcons(int clientes, int vezes, const std::string& pedido, const std::function<bool(ClienteTcp&)>& atende) {
        std::vector<std::thread> threads;
        std::atomic<int> atendidos{0};
        for (int i = 0; i < clientes; ++i) {
            threads.emplace_back([&] {
                ClienteTcp c(servidor_->Port());
                for (int v = 0; v < vezes; ++v)
                    if (c.Envia(pedido) && atende(c)) ++atendidos;
            });
        }
        for (auto& t : threads) t.join();
        return atendidos;
    }
    // Products "Foto 0", "Foto 1"... with codes from `primeiro` on in group
    // `grupo`, the i-th with the photo foto(i); with a `grupoNovo` name the
    // group is made too. All of it goes when the object does.
    class TFotos {
    public:
        TFotos(int grupo, int primeiro, int quantos, const std::function<std::string(int)>& foto,
               const std::string& grupoNovo = "")
            : grupo_(grupoNovo.empty() ? 0 : grupo), primeiro_(primeiro), quantos_(quantos) {
            auto c = db_->Connect();
            TDbTransaction t(*c);
            TDbQuery q(*c, &t);
            if (!grupoNovo.empty()) {
                q.SetSQL("insert into grupos (codigo, nome) values (:c, :n)");
                q.ParamByName("c").SetInteger(grupo);
                q.ParamByName("n").SetString(grupoNovo);
                q.ExecSQL();
            }
            q.SetSQL("insert into produtos (codigo, nome, venda, grupo, foto) values (:c, :n, 1, :g, :f)");
            for (int i = 0; i < quantos; ++i) {
                q.ParamByName("c").SetInteger(primeiro + i);
                q.ParamByName("n").SetString("Foto " + std::to_string(i));
                q.ParamByName("g").SetInteger(grupo);
                q.ParamByName("f").SetBlob(foto(i));
                q.ExecSQL();
            }
            t.Commit();
        }
        ~TFotos() {
            Grava("delete from produtos where codigo between " + std::to_string(primeiro_) + " and " +
                  std::to_string(primeiro_ + quantos_ - 1));
            if (grupo_) Grava("delete from grupos where codigo = " + std::to_string(grupo_));
        }
        TFotos(const TFotos&) = delete;
        TFotos& operator=(const TFotos&) = delete;

    private:
        int grupo_, primeiro_, quantos_;
    };

    // A row another terminal may hold locked, and triggers that make the orders,
    // the line deletions and the pre-closings wait for it (a terminal at the
    // counter holding what the waiter's request needs): a request runs as long
    // as the row is held. All of it goes when the object does.
    class TravaDeTeste {
    public:
        TravaDeTeste() {
            Grava("recreate table trava_teste (x integer)");
            Grava("insert into trava_teste values (0)");
            for (const char* tabela : {"pedidotemp", "prefechamento"})
                Grava(std::string("create or alter trigger trava_teste_") + tabela + " for " + tabela +
                      " active before insert or delete position 20 as begin update trava_teste set x = x; end");
        }
        ~TravaDeTeste() {
            try {
                for (const char* tabela : {"pedidotemp", "prefechamento"})
                    Grava(std::string("drop trigger trava_teste_") + tabela);
                Grava("drop table trava_teste");
            } catch (const std::exception&) {
                // held by a connection still open: left for the suite's database
            }
        }
        TravaDeTeste(const TravaDeTeste&) = delete;
        TravaDeTeste& operator=(const TravaDeTeste&) = delete;

        // Another terminal holds the row until Solta.
        void Prende() {
            terminal_ = db_->Connect();
            transacao_ = std::make_unique<TDbTransaction>(*terminal_);
            TDbQuery q(*terminal_, transacao_.get());
            q.SetSQL("update trava_teste set x = x + 1");
            q.ExecSQL();
        }
        void Solta() {
            transacao_.reset();  // rolled back
            terminal_.reset();
        }
        // Requests of the server waiting for a locked row (their second try,
        // which waits 2 s at most).
        static int Esperando() {
            return std::stoi(Consulta(
                "select count(*) from mon$statements s join mon$transactions t on t.mon$transaction_id = "
                "s.mon$transaction_id where s.mon$state = 1 and t.mon$lock_timeout = 2 and "
                "s.mon$attachment_id <> current_connection"));
        }
        // Transactions of the server that wait for locked rows, running or not.
        static int TransacoesQueEsperam() {
            return std::stoi(Consulta("select count(*) from mon$transactions where mon$lock_timeout = 2 and "
                                      "mon$attachment_id <> current_connection"));
        }

    private:
        std::unique_ptr<TDbConnection> terminal_;
        std::unique_ptr<TDbTransaction> transacao_;
    };

    // Makes the commits of the orders, the line deletions and the
    // pre-closings wait, once armed, until let go: a request's commit is on
    // its way for as long as the test needs, after the server asked, right
    // before committing, whether its client still waits. All of it goes when
    // the object does.
    class CommitDemorado {
    public:
        CommitDemorado() {
            for (const char* sequencia : Sequencias) Grava(std::string("recreate sequence ") + sequencia);
            for (const char* tabela : {"pedidotemp", "prefechamento"})
                Grava(std::string("create or alter trigger commit_teste_") + tabela + " for " + tabela +
                      " active after insert or delete position 30 as declare n integer; "
                      "begin n = rdb$set_context('USER_TRANSACTION', 'GRAVOU', 1); end");
            // 'now' read anew at each turn bounds the wait however the test ends.
            Grava("create or alter trigger commit_teste active on transaction commit as "
                  "declare n bigint; declare ate timestamp; begin "
                  "if (gen_id(commit_armado, 0) > 0 and rdb$get_context('USER_TRANSACTION', 'GRAVOU') = '1') then "
                  "begin n = gen_id(commit_comecou, 1); ate = dateadd(30 second to cast('now' as timestamp)); "
                  "while (gen_id(commit_solto, 0) = 0 and cast('now' as timestamp) < ate) do n = n + 0; end end");
        }
        ~CommitDemorado() {
            try {
                Grava("drop trigger commit_teste");
                for (const char* tabela : {"pedidotemp", "prefechamento"})
                    Grava(std::string("drop trigger commit_teste_") + tabela);
                for (const char* sequencia : Sequencias) Grava(std::string("drop sequence ") + sequencia);
            } catch (const std::exception&) {
                // held by a connection still open: left for the suite's database
            }
        }
        CommitDemorado(const CommitDemorado&) = delete;
        CommitDemorado& operator=(const CommitDemorado&) = delete;

        // The commits of the writes from now on wait until Solta.
        void Arma() {
            for (const char* sequencia : Sequencias) Grava(std::string("alter sequence ") + sequencia + " restart with 0");
            Consulta("select gen_id(commit_armado, 1) from rdb$database");
        }
        // Whether `quantos` commits began waiting, within a few seconds.
        static bool Comecou(int quantos = 1) {
            for (int i = 0; i < 2500; ++i) {
                if (std::stoi(Consulta("select gen_id(commit_comecou, 0) from rdb$database")) >= quantos) return true;
                std::this_thread::sleep_for(2ms);
            }
            return false;
        }
        // The commits waiting go on, and the next ones do not wait.
        void Solta() {
            Grava("alter sequence commit_armado restart with 0");
            Consulta("select gen_id(commit_solto, 1) from rdb$database");
        }

    private:
        static constexpr const char* Sequencias[] = {"commit_armado", "commit_comecou", "commit_solto"};
    };

    // How a phone leaves: closing (FIN), resetting (RST), or shutting its
    // sending side after the request.
    enum class TSaida { Fecha, Reinicia, FechaEnvio };
    static const char* Nome(TSaida saida) {
        return saida == TSaida::Fecha ? ", fechada" : saida == TSaida::Reinicia ? ", reiniciada" : ", envio fechado";
    }
    // The client leaves so; one that shut its sending side stays to read.
    static void Sai(std::unique_ptr<ClienteTcp>& cliente, TSaida saida) {
        if (saida == TSaida::Reinicia) cliente->Reinicia();
        if (saida == TSaida::FechaEnvio) cliente->FechaEnvio();
        else cliente.reset();
    }

    // A write of each kind the app makes, as its raw request: the count of
    // rows it changes before and after it is done once, and its reply.
    struct TEventoQueGrava {
        const char* evento;
        std::function<std::string()> pedido;  // made after the tables were readied
        const char* conta;
        int antes, depois;
        std::string resposta;
    };
    static std::string PedidoDeTresLinhas() {
        return Formulario("confpedido", Codifica(Linha(10) + Linha(11) + Linha(10)));
    }
    static std::vector<TEventoQueGrava> EventosQueGravam() {
        const auto get = [](const std::string& alvo) {
            return "GET " + alvo + " HTTP/1.1\r\nHost: a\r\n" + Credenciais + "\r\n";
        };
        return {
            {"confpedido", [] { return PedidoDeTresLinhas(); }, "select count(*) from pedidotemp", 0, 3,
             R"({"resposta":"OK"})"},
            {"ExcluirPedido", [get] { return get("/ExcluirPedido?codigo=" + std::to_string(InsereLinha())); },
             "select count(*) from pedidotemp", 1, 0, R"({"parametros":{"resposta":"OK"},"resultado":""})"},
            {"getPreFechamento", [get] { return get("/eventos/getPreFechamento?codcli=5&codgarcon=1"); },
             "select count(*) from prefechamento", 0, 1, R"({"resposta":"Pré-fechamento solicitado."})"},
            {"ExecutarScript",
             [get] {
                 return get("/ExecutarScript?senha=1234&sql=" +
                            Codifica("insert into prefechamento (cliente, garcon) values (5, 1);"));
             },
             "select count(*) from prefechamento", 0, 1, R"({"parametros":{"resposta":"OK"},"resultado":""})"},
        };
    }

    // The database's connections other than the one asking: "id,id,...".
    static std::string Anexacoes() {
        return Consulta("select list(mon$attachment_id) from (select mon$attachment_id from mon$attachments "
                        "where mon$attachment_id <> current_connection and mon$system_flag = 0 order by 1)");
    }
    // Those of them made since Anexacoes gave `antes` (the server's).
    static std::string AnexacoesAlemDe(const std::string& antes) {
        return Consulta("select list(mon$attachment_id) from mon$attachments where mon$attachment_id <> "
                        "current_connection and mon$system_flag = 0 and mon$attachment_id not in (" +
                        (antes.empty() ? "0" : antes) + ")");
    }

    // `caso` for each write of EventosQueGravam and each way of leaving, with
    // the tables emptied and the request made anew each time; a fatal
    // failure ends them.
    static void CadaEventoESaida(
        const std::function<void(const TEventoQueGrava&, TSaida, const std::string& requisicao)>& caso) {
        for (const auto& evento : EventosQueGravam()) {
            for (const TSaida saida : {TSaida::Fecha, TSaida::Reinicia, TSaida::FechaEnvio}) {
                SCOPED_TRACE(std::string(evento.evento) + Nome(saida));
                Grava("delete from pedidotemp");
                Grava("delete from prefechamento");
                caso(evento, saida, evento.pedido());
                if (::testing::Test::HasFatalFailure()) return;
            }
        }
    }

    static int Linhas() { return std::stoi(Consulta("select count(*) from pedidotemp")); }
    static int InsereLinha(int produto = 10) {
        Grava("insert into pedidotemp (cliente, garcon, produto, quantidade) values (5, 1, " +
                std::to_string(produto) + ", 1)");
        return std::stoi(Consulta("select max(codigo) from pedidotemp"));
    }

    inline static std::unique_ptr<TDbConnection> aberta_;  // the suite's, idle
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TServerComandas> servidor_;
    std::atomic<long long> agora_{0};  // seconds, of the clock ComRelogioDoTeste gives
    std::string rotaSemPar_;  // rota.ini as the fixture's database wrote it, without [RDW]
};

TEST_F(ServerComandas, SemCredenciaisOuComCredenciaisErradasResponde401) {
    // Base64 of the right pair written another way (no pad, bits left over
    // set, a blank before it) is refused too: it is not what the app sends.
    // Each from an address of its own, whose few wrong answers are answered
    // as ever.
    const std::string autorizacoes[] = {"",
                                        "Basic " + CodificarBase64(std::string(UsuarioDoTeste) + ":errada"),
                                        "Basic " + CodificarBase64(std::string("outro:") + SenhaDoTeste),
                                        "Basic ====",
                                        "Basic Z2FyY29ucy10ZXN0ZTpUcTdtVzJ4UGE5THpSNHZOZQ",
                                        "Basic Z2FyY29ucy10ZXN0ZTpUcTdtVzJ4UGE5THpSNHZOZR==",
                                        "Basic  Z2FyY29ucy10ZXN0ZTpUcTdtVzJ4UGE5THpSNHZOZQ==",
                                        "Bearer Z2FyY29ucy10ZXN0ZTpUcTdtVzJ4UGE5THpSNHZOZQ==",
                                        "basic"};
    int origem = 10;
    for (const std::string& autorizacao : autorizacoes) {
        const std::string endereco = "127.0.0." + std::to_string(origem++);
        for (const char* caminho : {"/eventos/teste", "/eventos/getClientes", "/ExcluirPedido?codigo=1", "/nada"}) {
            const std::string resposta = De(endereco, std::string("GET ") + caminho, autorizacao);
            EXPECT_EQ(ClienteTcp::Status(resposta), 401) << autorizacao << " " << caminho;
            EXPECT_EQ(resposta.find(SenhaDoTeste), std::string::npos);
        }
        const std::string resposta =
            De(endereco, "POST /excluipedido", autorizacao, "codigo=" + std::to_string(InsereLinha()));
        EXPECT_EQ(ClienteTcp::Status(resposta), 401) << autorizacao;
    }
    EXPECT_EQ(Linhas(), 9) << "nada foi excluído sem autenticação";
    auto minusculo = Cliente("")->Get("/eventos/teste", httplib::Headers{{"Authorization", "basic Z2FyY29ucy10ZXN0ZTpUcTdtVzJ4UGE5THpSNHZOZQ=="}});
    EXPECT_EQ(minusculo->status, 200) << "o nome do esquema não diferencia maiúsculas";
}

// The installation's own pair in rota.ini opens the server, and nothing is
// said of it; the factory pair is refused with a 401, each address that sends
// it told once in pdv.log, and is no guess (it never makes the address wait).
TEST_F(ServerComandas, ParDaInstalacaoAbreEParDeFabricaERecusado) {
    EXPECT_EQ(servidor_->Aviso(), "");
    EXPECT_EQ(Cliente()->Get("/eventos/teste")->body, R"({"conexao":"OK"})");
    const size_t antes = TamanhoArquivo(ArquivoFalhas());
    const std::string fabrica = "Basic " + CodificarBase64("belmor:mavelt");
    for (int vez = 0; vez < 8; ++vez)
        for (const char* origem : {"127.0.0.31", "127.0.0.32"}) {
            const std::string r = De(origem, "GET /eventos/teste", fabrica);
            EXPECT_EQ(ClienteTcp::Status(r), 401) << origem << " " << vez;
            EXPECT_NE(r.find("WWW-Authenticate: Basic"), std::string::npos);
        }
    const std::string log = AcrescidoDesde(ArquivoFalhas(), antes);
    for (const char* origem : {"127.0.0.31", "127.0.0.32"})
        EXPECT_EQ(Ocorrencias(log, std::string("usuário e senha de fábrica recusados para ") + origem + ":"), 1u)
            << log;
    EXPECT_EQ(log.find("senhas adivinhadas"), std::string::npos) << log;
    EXPECT_EQ(ClienteTcp::Status(De("127.0.0.31", "GET /eventos/teste", ParDoApp)), 200);
}

// An installation without a pair of its own (none in rota.ini, an empty
// password, or the factory pair, which anyone who has the app knows) gets
// one at the server's start: a user name and a password of 16 letters and
// digits, written only to rota.ini (0600) and never to pdv.log. The start
// says so (status line and pdv.log), and the status line keeps saying where
// to see it until the settings screen has shown it; a restart keeps the pair.
TEST_F(ServerComandas, InstalacaoSemParDaCasaGanhaUmNaPartida) {
    struct TCaso {
        const char* nome;
        std::string rdw;
        bool trocouOFabrica;
    };
    const TCaso casos[] = {
        {"sem [RDW]", "", false},
        {"senha vazia", "[RDW]\r\nUsuario=app\r\nSenha=\r\n", false},
        {"par de fábrica", "[RDW]\r\nUsuario=belmor\r\nSenha=mavelt\r\nPorta=8082\r\n", true},
        {"senha de fábrica", "[RDW]\r\nUsuario=app\r\nSenha=mavelt\r\n", true},
    };
    std::set<std::string> senhas;
    for (const TCaso& caso : casos) {
        SCOPED_TRACE(caso.nome);
        servidor_->Stop();
        EscreveRota(rotaSemPar_ + caso.rdw);
        chmod(Rota().c_str(), 0644);
        const size_t antes = TamanhoArquivo(ArquivoFalhas());
        servidor_->Start(0);
        const auto par = TParDoApp::Le(Rota());
        ASSERT_TRUE(par);
        EXPECT_EQ(par->Senha.size(), 16u);
        EXPECT_EQ(par->Senha.find_first_not_of(TParDoApp::Alfabeto), std::string::npos) << par->Senha;
        EXPECT_TRUE(par->Usuario.starts_with("garcons")) << par->Usuario;
        EXPECT_TRUE(senhas.insert(par->Senha).second) << "cada instalação tem a sua";
        struct stat st {};
        ASSERT_EQ(stat(Rota().c_str(), &st), 0);
        EXPECT_EQ(st.st_mode & 0777, 0600u);
        EXPECT_EQ(Cliente(par->Usuario, par->Senha)->Get("/eventos/teste")->status, 200);
        EXPECT_EQ(Cliente("belmor", "mavelt")->Get("/eventos/teste")->status, 401);
        const std::string log = AcrescidoDesde(ArquivoFalhas(), antes);
        EXPECT_NE(log.find("usuário e senha do app dos garçons gerados para esta instalação"), std::string::npos)
            << log;
        EXPECT_EQ(log.find("no lugar do par de fábrica") != std::string::npos, caso.trocouOFabrica) << log;
        EXPECT_EQ(log.find("fracos"), std::string::npos) << "um par gerado é forte: " << log;
        EXPECT_EQ(log.find(par->Senha), std::string::npos);
        const std::string aviso = servidor_->Aviso();
        EXPECT_EQ(aviso, "Senha do app: Configurações > Empresa > Comanda Mobile");
        EXPECT_EQ(aviso.find(par->Senha), std::string::npos);

        servidor_->Stop();
        EXPECT_EQ(servidor_->Aviso(), "") << "parado, nada a dizer";
        servidor_->Start(0);
        EXPECT_EQ(TParDoApp::Le(Rota())->Senha, par->Senha) << "o par fica";
        EXPECT_EQ(servidor_->Aviso(), aviso) << "ainda não visto";
        TParDoApp::MarcaVisto(Rota());
        EXPECT_EQ(servidor_->Aviso(), "");
        EXPECT_EQ(LeRota().find("ParVisto"), std::string::npos);
    }
}

TEST_F(ServerComandas, RoteamentoMetodosECaminhos) {
    auto r = Cliente()->Get("/eventos/teste");
    EXPECT_EQ(r->body, R"({"conexao":"OK"})");
    EXPECT_EQ(r->get_header_value("Content-Type"), "application/json; charset=utf-8");
    EXPECT_EQ(Cliente()->Post("/eventos/teste")->body, R"({"conexao":"OK"})");
    // An oversized body is refused before anything reads it; without
    // credentials the credentials are what is refused.
    const std::string grande(9 * 1024 * 1024, 'x');
    EXPECT_EQ(Cliente()->Post("/eventos/teste", grande.substr(0, 8 * 1024 * 1024), "text/plain")->status, 200);
    EXPECT_EQ(Cliente()->Post("/eventos/teste", grande, "text/plain")->status, 413);
    EXPECT_EQ(Cliente("", "")->Post("/eventos/teste", grande, "text/plain")->status, 401);

    EXPECT_EQ(Cliente()->Get("/teste")->status, 404) << "teste só existe no contexto eventos";
    EXPECT_EQ(Cliente()->Get("/eventos/ExcluirPedido")->status, 404);
    EXPECT_EQ(Cliente()->Get("/eventos/naoexiste")->status, 404);
    EXPECT_EQ(Cliente()->Get("/eventos/../ExcluirPedido?codigo=1")->status, 400);
    EXPECT_EQ(Cliente()->Get("/eventos/%2e%2e/teste")->status, 400);
    // A target in absolute form is served as its path; its "teste" is answered at once as ever.
    for (const char* alvo : {"http://pdv:8082/eventos/teste", "http://pdv/eventos/getGarcons"}) {
        ClienteTcp absoluto(servidor_->Port());
        ASSERT_TRUE(absoluto.Envia(std::string("GET ") + alvo + " HTTP/1.1\r\nHost: pdv\r\n" + Credenciais + "\r\n"));
        const std::string resposta = absoluto.Resposta();
        EXPECT_EQ(ClienteTcp::Status(resposta), 200) << alvo << resposta;
    }
    ClienteTcp absolutoRuim(servidor_->Port());
    ASSERT_TRUE(absolutoRuim.Envia(std::string("GET http://pdv/eventos/../ExcluirPedido?codigo=1 HTTP/1.1\r\nHost: pdv\r\n") +
                                   Credenciais + "\r\n"));
    EXPECT_EQ(ClienteTcp::Status(absolutoRuim.Resposta()), 400);

    const int codigo = InsereLinha();
    r = Cliente()->Get("/excluipedido?codigo=" + std::to_string(codigo));
    EXPECT_EQ(r->status, 405) << "excluipedido só por POST";
    EXPECT_EQ(Linhas(), 1);
    r = Cliente()->Post("/excluipedido", httplib::Params{{"codigo", std::to_string(codigo)}});
    EXPECT_EQ(r->body, "OK");
    EXPECT_EQ(r->get_header_value("Content-Type"), "text/plain; charset=utf-8");
    EXPECT_EQ(Linhas(), 0);
    EXPECT_EQ(Cliente()->Post("/excluipedido", httplib::Params{})->body, "Código não informado!");
    EXPECT_EQ(Cliente()->Post("/excluipedido", httplib::Params{{"codigo", "x"}})->body, "R1 Erro ao excluir pedido! x");
}

TEST_F(ServerComandas, ListasDeClientesEGarcons) {
    json clientes = json::parse(Get("/eventos/getClientes"));
    ASSERT_EQ(clientes.size(), 2u);
    for (const json& c : clientes) {
        if (c["codigo"] == 5) {
            EXPECT_EQ(c.dump(), R"({"codigo":5,"nome":"Mesa 5","bairro":"Centro","foto":"YWJj"})");
        } else {
            EXPECT_EQ(c.dump(), R"({"codigo":7,"nome":"Cartão","bairro":"","foto":null})");
        }
    }
    EXPECT_EQ(Get("/eventos/getGarcons"), R"([{"codigo":1,"nome":"Ana"},{"codigo":0,"nome":"Balcão"}])");
}

TEST_F(ServerComandas, SincronizarDados) {
    json d = json::parse(Get("/eventos/sincronizardados"));
    std::vector<std::string> chaves;
    for (const auto& [chave, valor] : d.items()) chaves.push_back(chave);
    EXPECT_EQ(chaves, (std::vector<std::string>{"complementos", "produtos", "grupos", "clientes", "configuracao"}));

    EXPECT_EQ(d["complementos"].dump(),
              R"([{"CODIGO":"1","GRUPO":"1","DESCRICAO":"Limão","VALOR":"1","ATIVO":"S"}])");
    EXPECT_EQ(d["produtos"].dump(),
              R"([{"CODIGO":"10","NOME":"Cerveja","VENDA":"12,5","GRUPO":"1","OBS":"S","FOTO":null,"PESADO":"N"},)"
              R"({"CODIGO":"11","NOME":"Água","VENDA":"3","GRUPO":"1","OBS":"S","FOTO":null,"PESADO":"N"}])");
    EXPECT_EQ(d["grupos"].dump(), R"([{"CODIGO":"1","NOME":"Bebidas","ITENS":"4 Cadastrados","FOTO":"AQL/","CP":"2"}])");
    EXPECT_EQ(d["clientes"].dump(), R"([{"CODIGO":"5","NOME":"Mesa 5"}])");
    EXPECT_EQ(d["configuracao"].dump(), R"([{"CODIGO":"1","COBRARSERVICO":"S","SERVICO":"10"}])");
}

// A catalogue of megabytes (sent from a temporary file a piece at a time)
// arrives whole and exact, also twice in a row on one connection with the
// connection test pipelined after it.
TEST_F(ServerComandas, CatalogoGrandeChegaInteiro) {
    std::string foto;
    for (int i = 0; i < 34'000; ++i) foto += "abc";
    const TFotos fotos(3, 2000, 30, [&foto](int) { return foto; }, "Fotos");
    std::string base64;
    for (int i = 0; i < 34'000; ++i) base64 += "YWJj";

    const std::string corpo = Get("/eventos/sincronizardados");
    ASSERT_GT(corpo.size(), 3u * 1024 * 1024);
    const json d = json::parse(corpo);
    ASSERT_EQ(d["produtos"].size(), 32u);
    for (size_t i = 2; i < 32; ++i) {
        EXPECT_EQ(d["produtos"][i]["NOME"], "Foto " + std::to_string(i - 2));
        EXPECT_EQ(d["produtos"][i]["FOTO"], base64) << i;
    }
    EXPECT_EQ(d["configuracao"].dump(), R"([{"CODIGO":"1","COBRARSERVICO":"S","SERVICO":"10"}])");

    const std::string pedido = std::string("GET /eventos/sincronizardados HTTP/1.1\r\nHost: a\r\n") + Credenciais + "\r\n";
    ClienteTcp c(servidor_->Port());
    ASSERT_TRUE(c.Envia(pedido + pedido + "GET /eventos/teste HTTP/1.1\r\nHost: a\r\n" + Credenciais + "\r\n"));
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ClienteTcp::Corpo(c.Resposta(60s)), corpo) << i;
    EXPECT_EQ(ClienteTcp::Corpo(c.Resposta()), R"({"conexao":"OK"})");
}

// A catalogue is one moment of the database: with a writer that changes the
// price of 100 products together in each commit while the catalogue is read,
// every reply shows them all at one price.
TEST_F(ServerComandas, CatalogoEUmMomentoDoBanco) {
    const std::string foto(30'000, 'f');
    const TFotos fotos(3, 2000, 100, [&foto](int) { return foto; }, "Fotos");
    std::atomic<bool> fim{false};
    std::atomic<int> commits{0};
    // The writer writes while a catalogue is being read, and waits while the
    // test checks one: its commits in between would only leave versions for
    // the database to clean.
    std::atomic<bool> lendo{false};
    std::thread escritor([&] {
        auto c = db_->Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        q.SetSQL("update produtos set venda = :v where codigo between 2000 and 2099");
        for (int preco = 2; !fim; ++preco) {
            lendo.wait(false);
            q.ParamByName("v").SetInteger(preco);
            q.ExecSQL();
            t.Commit();
            ++commits;
        }
    });
    int misturadas = 0;
    for (int i = 0; i < 25; ++i) {
        lendo = true;
        lendo.notify_all();
        const std::string corpo = Get("/eventos/sincronizardados");
        lendo = false;
        const json d = json::parse(corpo);
        std::set<std::string> precos;
        for (const auto& produto : d["produtos"])
            if (std::stoi(produto["CODIGO"].get<std::string>()) >= 2000) precos.insert(produto["VENDA"]);
        EXPECT_EQ(d["produtos"].size(), 102u);
        if (precos.size() != 1) ++misturadas;
    }
    fim = true;
    lendo = true;
    lendo.notify_all();
    escritor.join();
    EXPECT_GT(commits, 25);
    EXPECT_EQ(misturadas, 0) << "de 25 respostas";
}

// A list's build given up (its client closed the socket while it was being
// built) or refused for lack of room leaves nothing behind: the next request
// for it is answered whole, never 500 (503 while there is no room).
TEST_F(ServerComandas, ListaAbandonadaOuSemEspacoNaoDeixaErroParaAProxima) {
    constexpr size_t MB = 1024 * 1024;
    const std::string foto(100'000, 'f');
    const TFotos fotos(3, 2000, 100, [&foto](int) { return foto; }, "Fotos");
    const std::string pedido =
        std::string("GET /eventos/sincronizardados HTTP/1.1\r\nHost: a\r\n") + Credenciais + "\r\n";
    const auto status = [&] {
        ClienteTcp c(servidor_->Port());
        EXPECT_TRUE(c.Envia(pedido));
        return ClienteTcp::Status(c.Resposta(60s));
    };
    for (const auto espera : {20ms, 50ms, 100ms}) {
        {
            ClienteTcp desiste(servidor_->Port());
            ASSERT_TRUE(desiste.Envia(pedido));
            std::this_thread::sleep_for(espera);
        }
        std::this_thread::sleep_for(300ms);  // the build noticed it
        EXPECT_EQ(status(), 200) << "depois de desistir em " << espera.count() << " ms";
    }
    TCorpoHttp::LimitaArquivos(4 * MB);
    EXPECT_EQ(status(), 503);
    TCorpoHttp::LimitaArquivos(1024 * MB);
    EXPECT_EQ(status(), 200);
}

TEST_F(ServerComandas, Login) {
    EXPECT_EQ(Get("/eventos/login", {{"codigo", "1"}, {"senha", "x'y"}}), R"([{"codigo":1,"nome":"Ana","foto":null}])");
    EXPECT_EQ(Get("/eventos/login", {{"codigo", "1"}, {"senha", "x"}}), R"({"erro":"Login Inválido"})");
    EXPECT_EQ(Get("/eventos/login", {{"codigo", "0"}, {"senha", ""}}), R"({"erro":"Login Inválido"})")
        << "um garçom sem senha não entra";
    EXPECT_EQ(Get("/eventos/login", {{"codigo", "1"}}), R"({"erro":"Paramentros incorretos"})");
    EXPECT_EQ(Get("/eventos/login", {{"codigo", "1 or 1=1"}, {"senha", "' or ''='"}}),
              R"({"erro":"Erro ao consultar garcon"})");
}

TEST_F(ServerComandas, SenhaAntigaEmClaroEntraUmaVezETrocaPeloHash) {
    Grava("insert into garcon (codigo, nome, senha) values (9, 'Zé', 'velha')");
    EXPECT_EQ(Get("/eventos/login", {{"codigo", "9"}, {"senha", "velha"}}), R"([{"codigo":9,"nome":"Zé","foto":null}])");
    const std::string guardada = Consulta("select senha from garcon where codigo = 9");
    EXPECT_TRUE(PasswordHash::IsHash(guardada));
    EXPECT_TRUE(PasswordHash::Verify("velha", guardada));
    EXPECT_EQ(Get("/eventos/login", {{"codigo", "9"}, {"senha", "velha"}}), R"([{"codigo":9,"nome":"Zé","foto":null}])");
    Grava("delete from garcon where codigo = 9");
}

TEST_F(ServerComandas, ConfPedidoGuardaOTextoExatoDecodificadoUmaVez) {
    const std::string obs = "sem gelo; ''limão'' + açúcar 50%25 100% a+b";
    const std::string esperado = "sem gelo; 'limão' + açúcar 50%25 100% a+b";
    const std::string script = Linha(10, obs) + "\n" + Linha(11);
    auto r = Cliente()->Get("/eventos/confpedido?sql=" + Codifica(script));
    EXPECT_EQ(r->body, R"({"resposta":"OK"})");
    EXPECT_EQ(Consulta("select obs from pedidotemp where produto = 10"), esperado);
    EXPECT_EQ(Linhas(), 2);

    // "+" in the query string is a blank, once.
    auto cru = Cliente();
    cru->set_url_encode(false);
    r = cru->Get("/eventos/confpedido?sql=insert+into+pedidotemp+(cliente,produto,obs)+values+(5,11,'a%2Bb+c')");
    EXPECT_EQ(r->body, R"({"resposta":"OK"})");
    EXPECT_EQ(Consulta("select obs from pedidotemp where obs starting with 'a+'"), "a+b c");

    // The same through a form body.
    r = Cliente()->Post("/eventos/confpedido", httplib::Params{{"sql", Linha(10, "50%")}});
    EXPECT_EQ(r->body, R"({"resposta":"OK"})");
    EXPECT_EQ(Consulta("select count(*) from pedidotemp where obs = '50%'"), "1");
}

TEST_F(ServerComandas, ConfPedidoVazioOuForaDaFormaNaoExecutaNada) {
    EXPECT_EQ(Get("/eventos/confpedido"), R"({"resposta":"SQL Vazio"})");
    EXPECT_EQ(Get("/eventos/confpedido", {{"sql", ""}}), R"({"resposta":"SQL Vazio"})");
    const int codigo = InsereLinha();
    const std::string recusados[] = {
        Linha(10) + " delete from pedidotemp;",
        Linha(10) + " update pedidotemp set quantidade = 99;",
        Linha(10) + " insert into prefechamento (cliente, garcon) values (5, 1);",
        "insert into pedidotemp (cliente, produto, obs) values (5, 10, (select first 1 senhamaster from configuracao))",
        Linha(10) + " drop table pedidotemp",
        // Columns the database fills, a quantity not above zero, a negative addition.
        "insert into pedidotemp (cliente, garcon, produto, quantidade, punitario) values (5, 1, 10, 1, 0.01)",
        "insert into pedidotemp (cliente, garcon, produto, quantidade) values (5, 1, 10, -5)",
        "insert into pedidotemp (cliente, garcon, produto, quantidade) values (5, 1, 10, 0)",
        "insert into pedidotemp (cliente, garcon, produto, acrescimo) values (5, 1, 10, -3)",
        "insert into pedidotemp (cliente, garcon, produto, desconto) values (5, 1, 10, 500)",
        "insert into pedidotemp (cliente, garcon, produto, caixa) values (5, 1, 10, 999)",
        "insert into pedidotemp (cliente, garcon, produto, cancelamento) values (5, 1, 10, 'N')",
    };
    for (const std::string& script : recusados)
        EXPECT_EQ(Get("/eventos/confpedido", {{"sql", script}}), R"({"resposta":"Erro ao confirmar pedido"})") << script;
    // Well-formed but failing in the database: the first line does not stay.
    EXPECT_EQ(Get("/eventos/confpedido", {{"sql", Linha(10) + "insert into pedidotemp (cliente) values (5);"}}),
              R"({"resposta":"Erro ao confirmar pedido"})");
    EXPECT_EQ(Linhas(), 1);
    EXPECT_EQ(Consulta("select quantidade from pedidotemp where codigo = " + std::to_string(codigo)), "1.000");
    EXPECT_EQ(Consulta("select count(*) from prefechamento"), "0");
}

TEST_F(ServerComandas, ConfirmaPedidoNoEnvelope) {
    auto r = Cliente()->Get("/ConfirmaPedido", httplib::Params{{"sql", Linha(10) + Linha(11)}}, httplib::Headers{});
    EXPECT_EQ(r->body, R"({"parametros":{"resposta":"OK"},"resultado":""})");
    EXPECT_EQ(Linhas(), 2);
    EXPECT_EQ(Get("/ConfirmaPedido"), R"({"parametros":{"resposta":"Comando vazio!"},"resultado":""})");
    EXPECT_EQ(Get("/ConfirmaPedido", {{"sql", "delete from pedidotemp"}}),
              R"({"parametros":{"resposta":"Erro ao confirmar pedido"},"resultado":""})");
    EXPECT_EQ(Linhas(), 2);
}

TEST_F(ServerComandas, ExecutarScriptSoComASenhaDoSupervisor) {
    const std::string script = "insert into prefechamento (cliente, garcon) values (5, 1);";
    auto resposta = [this](const httplib::Params& p) { return json::parse(Get("/ExecutarScript", p))["parametros"]["resposta"]; };
    EXPECT_EQ(resposta({}), "Script vazio!");
    EXPECT_EQ(resposta({{"sql", script}}), "senha não confere");
    EXPECT_EQ(resposta({{"sql", script}, {"senha", "errada"}}), "senha não confere");
    EXPECT_EQ(Consulta("select count(*) from prefechamento"), "0");
    EXPECT_EQ(resposta({{"sql", ""}, {"senha", "1234"}}), "A requisição está vazia");
    EXPECT_EQ(resposta({{"sql", script}, {"senha", "1234"}}), "OK");
    EXPECT_EQ(Consulta("select count(*) from prefechamento"), "1");
    EXPECT_EQ(resposta({{"sql", "insert into naoexiste values (1);"}, {"senha", "1234"}}), "Erro ao executar script!");
}

// Guessing the supervisor's password from one address: 100 wrong passwords
// take the waits of the rule (77,523 s: none before the fifth, then 1 s,
// 2 s, 4 s... up to 15 minutes), each try within a wait is refused at once
// saying what is left, without running anything; meanwhile another address
// runs a script with the right password and a waiter of the guessing address
// logs in; after the 100th, the right password runs the script only once the
// wait is over. The refusals are in pdv.log with the address, one line a minute.
TEST_F(ServerComandas, SenhaDoSupervisorAdivinhadaEsperaOTempoDaRegra) {
    ComRelogioDoTeste();
    const std::string script = "insert into prefechamento (cliente, garcon) values (5, 1);";
    const auto executa = [&](const std::string& senha) {
        return json::parse(Get("/ExecutarScript", {{"sql", script}, {"senha", senha}}))["parametros"]["resposta"]
            .get<std::string>();
    };
    const auto scripts = [] { return std::stoi(Consulta("select count(*) from prefechamento")); };
    const int linha = InsereLinha();
    long long esperado = 0;
    for (int n = 1; n <= 100; ++n) {
        ASSERT_EQ(executa("0000"), "senha não confere") << n;
        if (n == 100 || EsperaDaRegra(n) == 0) continue;
        const long long espera = EsperaDita(executa("0000"));
        ASSERT_EQ(espera, EsperaDaRegra(n)) << "depois da errada " << n;
        esperado += espera;
        if (n == 10) {
            const std::string outro = De("127.0.0.2", "GET /ExecutarScript?sql=" + Codifica(script) + "&senha=1234", ParDoApp);
            EXPECT_EQ(json::parse(ClienteTcp::Corpo(outro))["parametros"]["resposta"], "OK") << outro;
            EXPECT_EQ(Get("/eventos/login", {{"codigo", "1"}, {"senha", "x'y"}}), R"([{"codigo":1,"nome":"Ana","foto":null}])");
            // The line deletion asks the same password: it waits too.
            EXPECT_EQ(EsperaDita(Get("/eventos/delpedido", {{"codigo", std::to_string(linha)}, {"senha", "1234"}})),
                      espera);
            EXPECT_EQ(Linhas(), 1);
        }
        Avanca(espera - 1);
        ASSERT_EQ(EsperaDita(executa("0000")), 1) << n;
        Avanca(1);
    }
    EXPECT_EQ(esperado, 77523);
    EXPECT_EQ(scripts(), 1) << "só o do outro endereço";

    Avanca(60);
    const size_t antes = TamanhoArquivo(ArquivoFalhas());
    for (int i = 0; i < 10; ++i) EXPECT_EQ(EsperaDita(executa("1234")), 840);
    Avanca(60);
    EXPECT_EQ(EsperaDita(executa("1234")), 780);
    const std::string log = AcrescidoDesde(ArquivoFalhas(), antes);
    EXPECT_NE(log.find("senhas adivinhadas: 0 respostas erradas e 10 tentativas recusadas sem conferir em 0 s, "
                       "de 1 endereço (127.0.0.1), às senhas de supervisor"),
              std::string::npos)
        << log;
    EXPECT_EQ(log.find("1234"), std::string::npos);
    EXPECT_EQ(scripts(), 1);

    Avanca(779);
    EXPECT_EQ(EsperaDita(executa("1234")), 1);
    Avanca(1);
    EXPECT_EQ(executa("1234"), "OK");
    EXPECT_EQ(scripts(), 2);
    EXPECT_EQ(executa("0000"), "senha não confere") << "a senha certa zerou a conta do endereço";
}

// A waiter's password and an app's pair typed by hand weaker than a
// generated one follow the same rule, each an account of its own: five wrong
// answers of an address are answered as ever, and its next try, even with
// the right password, is refused saying the wait (the pair with 429 and
// Retry-After); another address is served meanwhile; once the wait is over
// the right password clears the run.
TEST_F(ServerComandas, SenhaDoGarcomEParFracoTambemEsperam) {
    EscreveRDW("", SenhaFraca);
    ComRelogioDoTeste();
    // "certa", "errada" or the wait stated.
    using TTenta = std::function<std::string(const std::string& origem, bool certa)>;
    const std::pair<const char*, TTenta> casos[] = {
        {"login",
         [this](const std::string& origem, bool certa) -> std::string {
             const std::string corpo = ClienteTcp::Corpo(
                 De(origem, std::string("GET /eventos/login?codigo=1&senha=") + (certa ? "x%27y" : "xy"), ParFraco));
             if (corpo == R"({"erro":"Login Inválido"})") return "errada";
             if (corpo == R"([{"codigo":1,"nome":"Ana","foto":null}])") return "certa";
             return "espera " + std::to_string(EsperaDita(corpo));
         }},
        {"par do app",
         [this](const std::string& origem, bool certa) -> std::string {
             const std::string r =
                 De(origem, "GET /eventos/teste", certa ? ParFraco : "Basic " + CodificarBase64(std::string(UsuarioDoTeste) + ":Par-do-Teste-"));
             if (ClienteTcp::Status(r) == 200) return "certa";
             if (ClienteTcp::Status(r) == 401) return "errada";
             const long long espera = EsperaDita(r);
             EXPECT_NE(r.find("Retry-After: " + std::to_string(espera) + "\r\n"), std::string::npos) << r;
             return std::to_string(ClienteTcp::Status(r)) + " espera " + std::to_string(espera);
         }},
    };
    int origem = 20;
    for (const auto& [nome, tenta] : casos) {
        SCOPED_TRACE(nome);
        const std::string a = "127.0.0." + std::to_string(origem++), b = "127.0.0." + std::to_string(origem++);
        const std::string recusa = std::string(nome) == "login" ? "espera " : "429 espera ";
        for (int i = 0; i < 5; ++i) EXPECT_EQ(tenta(a, false), "errada") << i;
        EXPECT_EQ(tenta(a, true), recusa + "1");
        EXPECT_EQ(tenta(b, true), "certa");
        Avanca(1);
        EXPECT_EQ(tenta(a, false), "errada");
        EXPECT_EQ(tenta(a, true), recusa + "2");
        Avanca(2);
        EXPECT_EQ(tenta(a, true), "certa");
        for (int i = 0; i < 5; ++i) EXPECT_EQ(tenta(a, false), "errada") << "zerada, " << i;
    }
}

// A guess spread over many addresses: 50 wrong answers in a row to one
// waiter's password, five from each of ten addresses, make every address wait
// for that waiter (the right password from an eleventh too), while the other
// passwords are served; tries sent at once over many connections are checked
// one at a time past the free ones.
TEST_F(ServerComandas, SenhaAdivinhadaDeMuitosEnderecosOuConexoesEspera) {
    ComRelogioDoTeste();
    const auto login = [this](const std::string& origem, const char* senha) {
        return ClienteTcp::Corpo(De(origem, std::string("GET /eventos/login?codigo=1&senha=") + senha, ParDoApp));
    };
    for (int a = 0; a < 10; ++a)
        for (int i = 0; i < 5; ++i) ASSERT_EQ(login("127.0.0." + std::to_string(40 + a), "xy"), R"({"erro":"Login Inválido"})");
    EXPECT_EQ(EsperaDita(login("127.0.0.50", "x%27y")), 1);
    EXPECT_EQ(ClienteTcp::Status(De("127.0.0.50", "GET /eventos/teste", ParDoApp)), 200);
    Avanca(1);
    const std::string ana = R"([{"codigo":1,"nome":"Ana","foto":null}])";
    EXPECT_EQ(login("127.0.0.50", "x%27y"), ana);
    // That right answer cleared nobody's count: the next guess from a new
    // address makes every address that never answered right wait 2 s, while
    // the phone that did is served at once.
    EXPECT_EQ(login("127.0.0.52", "xy"), R"({"erro":"Login Inválido"})");
    EXPECT_EQ(EsperaDita(login("127.0.0.53", "x%27y")), 2);
    EXPECT_EQ(EsperaDita(login("127.0.0.45", "xy")), 2);
    EXPECT_EQ(login("127.0.0.50", "x%27y"), ana);

    // One address's tries sent at once, past its free ones (another waiter, whose account has no run).
    Grava("update or insert into garcon (codigo, nome, senha) values (2, 'Bia', '" + PasswordHash::Hash("b", 1000) +
          "') matching (codigo)");
    const auto login2 = [this](const char* senha) {
        return ClienteTcp::Corpo(De("127.0.0.51", std::string("GET /eventos/login?codigo=2&senha=") + senha, ParDoApp));
    };
    for (int i = 0; i < 4; ++i) ASSERT_EQ(login2("xy"), R"({"erro":"Login Inválido"})");
    std::vector<std::thread> juntas;
    std::atomic<int> conferidas{0}, recusadas{0};
    for (int i = 0; i < 16; ++i)
        juntas.emplace_back([&] {
            const std::string corpo = login2("xy");
            if (corpo == R"({"erro":"Login Inválido"})") ++conferidas;
            if (EsperaDita(corpo) > 0) ++recusadas;
        });
    for (auto& t : juntas) t.join();
    EXPECT_EQ(conferidas, 1);
    EXPECT_EQ(recusadas, 15);
    Grava("delete from garcon where codigo = 2");
}

// Many addresses guess the app's pair, a waiter's password and the
// supervisor's as fast as they can (the real clock, the server's threads
// busy with them), past the point where the strangers wait and where every
// address that never answered right must wait for the waiter's password;
// meanwhile a phone that answered right keeps using all three and is never
// refused, and new addresses, and the strangers' own, are served at once
// with the generated pair, which no one guesses at any rate; the waiter's
// right password from a new address is not let in at once.
TEST_F(ServerComandas, QuemAcertouESempreAtendidoEnquantoOutrosAdivinham) {
    const int linha = 999999;  // none: the deletion judges the password and finds nothing
    const std::string telefone = "127.0.0.2";
    // One round of the phone: the pair, its waiter's login, the supervisor's password.
    const auto rodada = [&](const std::string& origem) {
        std::vector<std::string> recusas;
        const std::string teste = De(origem, "GET /eventos/teste", ParDoApp);
        if (ClienteTcp::Status(teste) != 200) recusas.push_back("par: " + teste);
        const std::string login = ClienteTcp::Corpo(De(origem, "GET /eventos/login?codigo=1&senha=x%27y", ParDoApp));
        if (login != R"([{"codigo":1,"nome":"Ana","foto":null}])") recusas.push_back("login: " + login);
        const std::string del = ClienteTcp::Corpo(
            De(origem, "GET /eventos/delpedido?codigo=" + std::to_string(linha) + "&senha=1234", ParDoApp));
        if (del.find("Erro ao excluir pedido") == std::string::npos) recusas.push_back("supervisor: " + del);
        return recusas;
    };
    ASSERT_EQ(rodada(telefone), std::vector<std::string>{});

    std::atomic<bool> fim{false};
    std::atomic<int> recusados{0}, estranhosRecusados{0};
    std::vector<std::thread> adivinhos;
    // Ten strangers guess the pair; ten phones that have it guess the passwords behind it.
    for (int a = 0; a < 20; ++a)
        adivinhos.emplace_back([&, a] {
            const std::string origem = "127.0.0." + std::to_string(10 + a);
            const std::string errado = "Basic " + CodificarBase64(std::string(UsuarioDoTeste) + ":chute" + origem);
            while (!fim) {
                if (a < 10) {
                    if (ClienteTcp::Status(De(origem, "GET /eventos/teste", errado)) == 429) ++estranhosRecusados;
                    continue;
                }
                if (EsperaDita(De(origem, "GET /eventos/login?codigo=1&senha=chute", ParDoApp)) > 0) ++recusados;
                if (EsperaDita(De(origem, "GET /eventos/delpedido?codigo=1&senha=chute", ParDoApp)) > 0) ++recusados;
            }
        });
    // The guess of the waiter's password is on once a new address (one
    // that never answered right) with the right password must wait.
    int novo = 0;
    const auto novoEspera = [&](const std::function<bool(const std::string&)>& espera) {
        const auto inicio = std::chrono::steady_clock::now();
        while (std::chrono::steady_clock::now() - inicio < 60s)
            if (espera("127.0.1." + std::to_string(++novo % 250 + 1))) return true;
        return false;
    };
    ASSERT_TRUE(EsperaQue([&] { return estranhosRecusados > 0; })) << "os estranhos esperam";
    std::vector<std::string> recusas;
    for (int i = 0; i < 30 && recusas.empty(); ++i) recusas = rodada(telefone);
    int novosAtendidos = 0, novosRecusados = 0;
    for (int i = 0; i < 50; ++i) {
        const std::string origem = i < 10 ? "127.0.0." + std::to_string(10 + i) : "127.0.2." + std::to_string(i);
        (ClienteTcp::Status(De(origem, "GET /eventos/teste", ParDoApp)) == 200 ? novosAtendidos : novosRecusados)++;
    }
    const bool loginEspera = novoEspera([&](const std::string& origem) {
        return EsperaDita(ClienteTcp::Corpo(De(origem, "GET /eventos/login?codigo=1&senha=x%27y", ParDoApp))) > 0;
    });
    for (int i = 0; i < 10 && recusas.empty(); ++i) recusas = rodada(telefone);
    fim = true;
    for (auto& t : adivinhos) t.join();
    EXPECT_EQ(recusas, std::vector<std::string>{});
    EXPECT_GT(recusados, 0);
    EXPECT_EQ(novosAtendidos, 50) << novosRecusados << " endereços novos ou que adivinhavam recusados com o par certo";
    EXPECT_TRUE(loginEspera) << "quem nunca acertou espera, mesmo com a senha certa";
}

// While a phone uses the supervisor's password right every 2.5 s, twenty
// addresses guess it at every turn for ten minutes: its right answers clear
// none of their count, so the guesses judged are those of the rule alone (50
// free, then one after each wait of 1 s, 2 s, 4 s...: 59 in ten minutes),
// and the phone is never refused.
TEST_F(ServerComandas, RespostaCertaDeOutroNaoZeraAContaDoAdivinho) {
    ComRelogioDoTeste();
    const auto supervisor = [this](const std::string& origem, const char* senha) {
        return ClienteTcp::Corpo(De(origem, std::string("GET /eventos/delpedido?codigo=999999&senha=") + senha, ParDoApp));
    };
    int julgadas = 0, telefoneRecusado = 0;
    for (long long decimos = 0; decimos < 6000; decimos += 25) {
        agora_ = decimos / 10;
        if (supervisor("127.0.0.2", "1234").find("Erro ao excluir pedido") == std::string::npos) ++telefoneRecusado;
        for (int a = 0; a < 20; ++a)
            julgadas += supervisor("127.0.0." + std::to_string(10 + a), "chute") == R"({"resposta":"senha não confere"})";
    }
    EXPECT_EQ(telefoneRecusado, 0);
    EXPECT_EQ(julgadas, 59);
}

// A guess of one password from any number of addresses, each try sent as
// soon as the last refusal's wait is over: judged 154 times in the first day
// (50 free, 10 after waits of 1 s to 512 s, then one every 15 minutes) and 96
// times in the next, whatever the addresses.
TEST_F(ServerComandas, UmaSenhaEJulgadaNoMaximo154VezesNoPrimeiroDiaE96NosSeguintes) {
    ComRelogioDoTeste();
    int origem = 0;
    const auto julgadasAte = [&](long long fim) {
        int julgadas = 0;
        while (agora_ < fim) {
            const std::string endereco = "127.0.0." + std::to_string(2 + origem++ % 199);
            const std::string corpo =
                ClienteTcp::Corpo(De(endereco, "GET /eventos/delpedido?codigo=999999&senha=chute", ParDoApp));
            if (corpo == R"({"resposta":"senha não confere"})") ++julgadas;
            else if (const long long espera = EsperaDita(corpo); espera > 0) Avanca(espera);
            else ADD_FAILURE() << corpo;
            if (HasFailure()) break;
        }
        return julgadas;
    };
    EXPECT_EQ(julgadasAte(86400), 154);
    EXPECT_EQ(julgadasAte(2 * 86400), 96);
}

// An address waiting after its wrong answers keeps waiting however many new
// addresses fill the table of runs, and once it is full, new addresses share
// one run per account: together they get the five free tries of one address
// (of the generated pair too, whose right answer still passes).
TEST_F(ServerComandas, TabelaCheiaNaoDevolveTentativasANinguem) {
    constexpr size_t entradas = 64;
    ComRelogioDoTeste(entradas);
    const auto supervisor = [this](const std::string& origem) {
        return ClienteTcp::Corpo(De(origem, "GET /eventos/delpedido?codigo=999999&senha=chute", ParDoApp));
    };
    const std::string errada = R"({"resposta":"senha não confere"})";
    for (int i = 0; i < 5; ++i) ASSERT_EQ(supervisor("127.0.0.2"), errada);
    ASSERT_EQ(EsperaDita(supervisor("127.0.0.2")), 1);
    // The rest of the table filled by runs of new addresses (32 for the pair,
    // 31 for a waiter: below each account's own count).
    for (int a = 0; a < 32; ++a) {
        const std::string origem = "127.0.0." + std::to_string(10 + a);
        ASSERT_EQ(ClienteTcp::Status(De(origem, "GET /eventos/teste", "Basic " + CodificarBase64("x:y"))), 401);
    }
    for (int a = 0; a < 31; ++a) {
        const std::string origem = "127.0.0." + std::to_string(50 + a);
        ASSERT_EQ(ClienteTcp::Corpo(De(origem, "GET /eventos/login?codigo=1&senha=chute", ParDoApp)),
                  R"({"erro":"Login Inválido"})");
    }
    EXPECT_EQ(EsperaDita(supervisor("127.0.0.2")), 1) << "a espera continua";
    int julgadas = 0, recusadas = 0;
    for (int a = 0; a < 10; ++a) {
        const std::string corpo = supervisor("127.0.0." + std::to_string(150 + a));
        julgadas += corpo == errada;
        recusadas += EsperaDita(corpo) > 0;
    }
    EXPECT_EQ(julgadas, 5);
    EXPECT_EQ(recusadas, 5);
    // So do wrong pairs; the right pair from a new address is served all the same.
    int parRecusado = 0;
    for (int a = 0; a < 10; ++a)
        parRecusado += ClienteTcp::Status(De("127.0.0." + std::to_string(170 + a), "GET /eventos/teste",
                                             "Basic " + CodificarBase64("x:y"))) == 429;
    EXPECT_EQ(parRecusado, 5);
    EXPECT_EQ(ClienteTcp::Status(De("127.0.0.190", "GET /eventos/teste", ParDoApp)), 200);
}

// Guesses go to pdv.log once a minute, with their size: twenty addresses
// guessing the pair for five minutes leave five lines, not one per refusal.
TEST_F(ServerComandas, AdivinhacaoVaiAoRegistroUmaVezPorMinuto) {
    ComRelogioDoTeste();
    const size_t antes = TamanhoArquivo(ArquivoFalhas());
    for (int minuto = 0; minuto <= 5; ++minuto) {
        for (int vez = 0; vez < (minuto < 5 ? 10 : 1); ++vez)
            for (int a = 0; a < 20; ++a) {
                const std::string origem = "127.0.0." + std::to_string(10 + a);
                De(origem, "GET /eventos/teste", "Basic " + CodificarBase64("x:" + std::to_string(vez)));
            }
        Avanca(60);
    }
    const std::string log = AcrescidoDesde(ArquivoFalhas(), antes);
    EXPECT_EQ(Ocorrencias(log, "senhas adivinhadas:"), 5u) << log;
    // Nothing else of the REST server (the log is shared with the tests
    // running beside this one, whose lines may come between).
    EXPECT_EQ(Ocorrencias(log, "Servidor REST:"), 5u) << log;
    EXPECT_EQ(Ocorrencias(log, "em 0 s, de 20 endereços (127.0.0.10, 127.0.0.11, 127.0.0.12...), às senhas de "
                               "usuário do app"),
              5u)
        << log;
    // Each address judged by its own run: five wrong answers and five refusals each in the first minute.
    EXPECT_NE(log.find("senhas adivinhadas: 100 respostas erradas e 100 tentativas recusadas"), std::string::npos)
        << log;
}

// Twenty addresses guess the generated pair for eight hours, six tries
// each every five minutes, and the server terminal's program starts again
// halfway: the phone in use, a phone back after a day off (its last right
// answer 25 hours before), a new phone or one on a new address, and a
// guessing address itself are served at once with the right pair at every
// turn, before and after the restart; a guessing address's wrong pair still
// waits, while a new phone's first wrong pair (a slip in typing it) is
// answered as ever. pdv.log gets a line a minute at most.
TEST_F(ServerComandas, ParGeradoNuncaEsperaPelosQueAdivinham) {
    ComRelogioDoTeste();
    const auto teste = [this](const std::string& origem, const std::string& autorizacao) {
        return ClienteTcp::Status(De(origem, "GET /eventos/teste", autorizacao));
    };
    const std::string errado = "Basic " + CodificarBase64(std::string(UsuarioDoTeste) + ":chute");
    const std::string emUso = "127.0.0.2", folga = "127.0.0.3", adivinho = "127.0.0.10";
    ASSERT_EQ(teste(folga, ParDoApp), 200);
    Avanca(25 * 3600);
    ASSERT_EQ(teste(emUso, ParDoApp), 200);
    const size_t antes = TamanhoArquivo(ArquivoFalhas());
    std::vector<std::string> recusas;
    int julgadas = 0, recusadas = 0, rodadas = 0;
    for (int minuto = 0; minuto < 8 * 60; minuto += 5, ++rodadas, Avanca(300)) {
        if (minuto == 4 * 60) ComRelogioDoTeste();
        for (int a = 0; a < 20; ++a)
            for (int vez = 0; vez < 6; ++vez) {
                const int status = teste("127.0.0." + std::to_string(10 + a), errado);
                if (status == 401) ++julgadas;
                else if (status == 429) ++recusadas;
                else ADD_FAILURE() << status;
            }
        const std::string novo = "127.0.1." + std::to_string(rodadas + 1);
        for (const std::string& origem : {emUso, folga, novo, adivinho})
            if (teste(origem, ParDoApp) != 200) recusas.push_back(origem + " aos " + std::to_string(minuto) + " min");
        EXPECT_EQ(teste(adivinho, errado), 429) << minuto;
        EXPECT_EQ(teste("127.0.2." + std::to_string(rodadas + 1), errado), 401) << minuto;
    }
    EXPECT_EQ(recusas, std::vector<std::string>{});
    EXPECT_GT(recusadas, julgadas) << "os endereços que adivinham esperam";
    servidor_.reset();  // its last minute's line written
    const std::string log = AcrescidoDesde(ArquivoFalhas(), antes);
    EXPECT_LE(Ocorrencias(log, "senhas adivinhadas:"), static_cast<size_t>(rodadas + 1)) << log;
    EXPECT_EQ(log.find(SenhaDoTeste), std::string::npos);
    EXPECT_EQ(log.find("fracos"), std::string::npos) << log;
}

// A request that guesses nothing (no Authorization field, another scheme,
// Basic without a password or that is not Base64) is refused with a 401 and
// counted for nothing, with the generated pair and with a weak one alike:
// after 90 of them from 15 addresses a new address is served with the right
// pair, no line of guesses goes to pdv.log, and one of those addresses still
// has its five free wrong answers.
TEST_F(ServerComandas, PedidoSemSenhaNaoEContado) {
    for (const bool forte : {true, false}) {
        SCOPED_TRACE(forte ? "par gerado" : "par fraco");
        if (!forte) EscreveRDW("", SenhaFraca);
        ComRelogioDoTeste();
        const std::string par = forte ? ParDoApp : ParFraco;
        const std::string usuario = UsuarioDoTeste;
        const std::string nadas[] = {"",
                                     "Bearer x",
                                     "Basic " + CodificarBase64(usuario + ":"),
                                     "Basic " + CodificarBase64(usuario),
                                     "Basic " + CodificarBase64(usuario + ":x").substr(1),
                                     "Digest username=\"" + usuario + "\""};
        const size_t antes = TamanhoArquivo(ArquivoFalhas());
        for (int a = 1; a <= 15; ++a)
            for (const std::string& nada : nadas) {
                const std::string r = De("127.0.3." + std::to_string(a), "GET /eventos/teste", nada);
                EXPECT_EQ(ClienteTcp::Status(r), 401) << nada;
                EXPECT_NE(r.find("WWW-Authenticate: Basic"), std::string::npos) << nada;
            }
        EXPECT_EQ(ClienteTcp::Status(De("127.0.3.100", "GET /eventos/teste", par)), 200);
        ComRelogioDoTeste();  // the last minute's line written, were there one
        EXPECT_EQ(AcrescidoDesde(ArquivoFalhas(), antes).find("senhas adivinhadas"), std::string::npos);
        const std::string errado = "Basic " + CodificarBase64(usuario + ":chute");
        for (int i = 0; i < 5; ++i) EXPECT_EQ(ClienteTcp::Status(De("127.0.3.1", "GET /eventos/teste", errado)), 401);
        EXPECT_EQ(ClienteTcp::Status(De("127.0.3.1", "GET /eventos/teste", errado)), 429);
    }
}

// A password typed by hand into rota.ini weaker than a generated one (under
// 16 characters, under 12 different ones, or under 90 bits by the kinds of
// characters it mixes) is
// said weak in pdv.log at the start, never shown there, and keeps the
// protection of a person's password: once ten addresses gave 50 wrong
// answers, a new address waits even with the right pair, and so does an
// address that must wait, while the phone that answered right is served.
TEST_F(ServerComandas, ParDigitadoMaisFracoQueOGeradoVaiAoRegistroEContinuaProtegido) {
    const std::pair<const char*, bool> senhas[] = {
        {"garcom2024", true},
        {"Par-do-Teste-7", true},          // 14 characters
        {"tq7mw2xpa9lzr4vn", true},        // 16 of 36: 83 bits
        {"abcdefghjkmnpqrst", true},       // 17 of 26: 80 bits
        {"TqmWxPaLzRvNeKbY", false},       // 16 of 52: 91 bits
        {"Tq7mW2xPa9LzR4vNe", false},      // 17 of 62: 101 bits
        {"qzxwvtsrpnmkjhgfdcba", false},   // 20 of 26: 94 bits
        {"aaaaaaaaaaaaaaaaA1", true},      // 18 of 62 (107 bits), 3 different
        {"Aa1Aa1Aa1Aa1Aa1A", true},        // 16 of 62 (95 bits), 3 different
        {"Tq7mW2xPa9Tq7mW2xPa9", true},    // 20 of 62 (119 bits), 10 different
        {"Tq7mW2xPa9LzTq7mW2", false},     // 18 of 62 (107 bits), 12 different
    };
    for (const auto& [senha, fraca] : senhas) {
        SCOPED_TRACE(senha);
        servidor_->Stop();
        EscreveRDW("", senha);
        const size_t antes = TamanhoArquivo(ArquivoFalhas());
        servidor_->Start(0);
        const std::string log = AcrescidoDesde(ArquivoFalhas(), antes);
        EXPECT_EQ(log.find("usuário e senha do app dos garçons em " + Rota() + " [RDW] fracos") != std::string::npos,
                  fraca)
            << log;
        EXPECT_EQ(log.find(senha), std::string::npos);
        EXPECT_EQ(Cliente(UsuarioDoTeste, senha)->Get("/eventos/teste")->status, 200);
    }

    EscreveRDW("", SenhaFraca);
    ComRelogioDoTeste();
    const auto teste = [this](const std::string& origem, const std::string& autorizacao) {
        return ClienteTcp::Status(De(origem, "GET /eventos/teste", autorizacao));
    };
    const std::string errado = "Basic " + CodificarBase64(std::string(UsuarioDoTeste) + ":chute");
    ASSERT_EQ(teste("127.0.0.2", ParFraco), 200);
    for (int a = 0; a < 10; ++a)
        for (int i = 0; i < 5; ++i) ASSERT_EQ(teste("127.0.0." + std::to_string(10 + a), errado), 401);
    EXPECT_EQ(teste("127.0.1.1", ParFraco), 429) << "endereço novo";
    EXPECT_EQ(teste("127.0.0.10", ParFraco), 429) << "endereço que adivinhava";
    EXPECT_EQ(teste("127.0.0.2", ParFraco), 200) << "aparelho que acertou";
}

// Every write of the app is recorded with the waiter and the phone's
// address: a deleted line's RESPONSAVEL names them (the waiter logged in last
// from that phone when the request names none) and TERMINAL this terminal;
// each write stored leaves a row in gravacoes_app, none a refused one.
TEST_F(ServerComandas, GravacoesDoAppNomeiamOGarcomEOAparelho) {
    Grava("delete from respostas_app");
    Grava("delete from gravacoes_app");
    const std::string fone = "127.0.0.23", outro = "127.0.0.24";
    ASSERT_EQ(ClienteTcp::Corpo(De(fone, "GET /eventos/login?codigo=1&senha=x%27y", ParDoApp)),
              R"([{"codigo":1,"nome":"Ana","foto":null}])");
    const auto cancelada = [](int linha) {
        return Consulta("select responsavel || '|' || coalesce(terminal, 0) from pedidoscanc where produto = 11 and "
                        "codigo = (select max(codigo) from pedidoscanc)") +
               (Consulta("select count(*) from pedidotemp where codigo = " + std::to_string(linha)) == "0" ? ""
                                                                                                            : " (ficou)");
    };
    const std::string doFone = "garçom 1, app 127.0.0.23|1";
    int l = InsereLinha(11);
    EXPECT_EQ(ClienteTcp::Status(De(fone, "GET /ExcluirPedido?codigo=" + std::to_string(l), ParDoApp)), 200);
    EXPECT_EQ(cancelada(l), doFone);
    l = InsereLinha(11);
    EXPECT_EQ(ClienteTcp::Corpo(De(fone, "POST /excluipedido", ParDoApp, "codigo=" + std::to_string(l))), "OK");
    EXPECT_EQ(cancelada(l), doFone);
    l = InsereLinha(11);
    EXPECT_EQ(ClienteTcp::Corpo(De(fone, "GET /eventos/delpedido?senha=1234&codigo=" + std::to_string(l), ParDoApp)),
              R"({"resposta":"OK"})");
    EXPECT_EQ(cancelada(l), doFone);
    l = InsereLinha(11);
    const std::string script = "delete from pedidotemp where codigo = " + std::to_string(l) + ";";
    EXPECT_NE(ClienteTcp::Corpo(De(fone, "GET /ExecutarScript?senha=1234&sql=" + Codifica(script), ParDoApp))
                  .find(R"("resposta":"OK")"),
              std::string::npos);
    EXPECT_EQ(cancelada(l), doFone);
    l = InsereLinha(11);
    EXPECT_EQ(ClienteTcp::Status(De(outro, "GET /ExcluirPedido?codigo=" + std::to_string(l), ParDoApp)), 200);
    EXPECT_EQ(cancelada(l), "app 127.0.0.24|1") << "nenhum garçom entrou desse aparelho";
    EXPECT_EQ(ClienteTcp::Corpo(De(outro, "POST /eventos/confpedido", ParDoApp, "sql=" + Codifica(Linha(10)))),
              R"({"resposta":"OK"})");
    EXPECT_EQ(ClienteTcp::Corpo(De(fone, "GET /eventos/getPreFechamento?codcli=5&codgarcon=1", ParDoApp)),
              R"({"resposta":"Pré-fechamento solicitado."})");
    // Refused: nothing stored, nothing recorded.
    EXPECT_EQ(ClienteTcp::Corpo(De(fone, "GET /eventos/delpedido?senha=0000&codigo=1", ParDoApp)),
              R"({"resposta":"senha não confere"})");
    EXPECT_EQ(ClienteTcp::Corpo(De(fone, "POST /excluipedido", ParDoApp, "codigo=999999")),
              "R1 Erro ao excluir pedido! 999999");

    const std::vector<std::string> esperadas = {
        "ExcluirPedido (linha " + std::to_string(l - 4) + ")|garçom 1, app 127.0.0.23",
        "excluipedido (linha " + std::to_string(l - 3) + ")|garçom 1, app 127.0.0.23",
        "delpedido (linha " + std::to_string(l - 2) + ")|garçom 1, app 127.0.0.23",
        "ExecutarScript|garçom 1, app 127.0.0.23",
        "ExcluirPedido (linha " + std::to_string(l) + ")|app 127.0.0.24",
        "confpedido (garçom 1, comanda 5)|garçom 1, app 127.0.0.24",
        "getPreFechamento (garçom 1, comanda 5)|garçom 1, app 127.0.0.23",
    };
    EXPECT_EQ(db_->Rows("select evento, responsavel from gravacoes_app order by codigo"), esperadas);
    EXPECT_EQ(Consulta("select count(*) from gravacoes_app where data is null or hora is null"), "0");
    // The supervisor's script is kept as it ran, and nothing for the others.
    EXPECT_EQ(Consulta("select cast(script as varchar(200)) from gravacoes_app where evento = 'ExecutarScript'"), script);
    EXPECT_EQ(Consulta("select count(*) from gravacoes_app where script is not null"), "1");
    // Each write keeps its reply beside it, acknowledged once its phone read it.
    const std::vector<std::string> respostas = {"OK", "OK", R"({"resposta":"OK"})", "OK", "OK", R"({"resposta":"OK"})",
                                                R"({"resposta":"Pré-fechamento solicitado."})"};
    EXPECT_EQ(db_->Rows("select r.resposta from gravacoes_app g join respostas_app r on r.gravacao = g.codigo "
                        "order by g.codigo"),
              respostas);
    EXPECT_TRUE(EsperaQue([] { return Consulta("select count(*) from respostas_app where recebida = 'S'") == "7"; }));
}

// Sixteen first logins at once of a waiter whose password is still kept in
// the clear all get in, and its hash is written once. While another terminal
// holds the waiter's row the login gets in all the same (the hash is left for
// a later login).
TEST_F(ServerComandas, PrimeirosLoginsAoMesmoTempoComSenhaEmClaroEntramTodos) {
    Grava("insert into garcon (codigo, nome, senha) values (9, 'Zé', 'velha')");
    Grava("recreate table trocas_senha (codigo integer)");
    Grava("create or alter trigger conta_trocas_senha for garcon active after update as begin "
          "if (new.senha is distinct from old.senha) then insert into trocas_senha values (new.codigo); end");
    const std::string entrou = R"([{"codigo":9,"nome":"Zé","foto":null}])";
    {
        const LinhasPresas outroTerminal(*db_, "update garcon set nome = nome where codigo = 9");
        EXPECT_EQ(Get("/eventos/login", {{"codigo", "9"}, {"senha", "velha"}}), entrou);
        EXPECT_EQ(Consulta("select senha from garcon where codigo = 9"), "velha");
    }
    std::vector<std::thread> logins;
    std::atomic<int> entraram{0};
    std::atomic<int> prontos{0};
    for (int i = 0; i < 16; ++i)
        logins.emplace_back([&] {
            auto c = Cliente();
            ++prontos;
            while (prontos < 16) std::this_thread::yield();
            auto r = c->Get("/eventos/login", httplib::Params{{"codigo", "9"}, {"senha", "velha"}}, httplib::Headers{});
            if (r && r->body == entrou) ++entraram;
        });
    for (auto& t : logins) t.join();
    EXPECT_EQ(entraram, 16);
    EXPECT_EQ(Consulta("select count(*) from trocas_senha"), "1");
    EXPECT_TRUE(PasswordHash::Verify("velha", Consulta("select senha from garcon where codigo = 9")));
    servidor_->Stop();  // its connections use the trigger
    Grava("drop trigger conta_trocas_senha");
    Grava("drop table trocas_senha");
    Grava("delete from garcon where codigo = 9");
}

TEST_F(ServerComandas, ExcluirPedidoELinhaComCodigoInjetado) {
    const int codigo = InsereLinha();
    InsereLinha(11);
    auto resposta = [this](const httplib::Params& p) { return json::parse(Get("/ExcluirPedido", p))["parametros"]["resposta"]; };
    EXPECT_EQ(resposta({}), "Código não informado!");
    EXPECT_EQ(resposta({{"codigo", "0 or 1=1"}}), "Erro ao excluir pedido!");
    EXPECT_EQ(resposta({{"codigo", "0; delete from pedidotemp"}}), "Erro ao excluir pedido!");
    EXPECT_EQ(Linhas(), 2);
    EXPECT_EQ(resposta({{"codigo", std::to_string(codigo)}}), "OK");
    EXPECT_EQ(Linhas(), 1);
}

TEST_F(ServerComandas, DelPedidoPedeASenhaDoSupervisor) {
    const int codigo = InsereLinha();
    const std::string c = std::to_string(codigo);
    EXPECT_EQ(Get("/eventos/delpedido", {{"codigo", c}}), R"({"resposta":"Código não informado"})");
    EXPECT_EQ(Get("/eventos/delpedido", {{"codigo", c}, {"senha", "errada"}}), R"({"resposta":"senha não confere"})");
    // Without a supervisor password set, an empty one opens nothing.
    const std::string mestra = Consulta("select senhamaster from configuracao");
    Grava("update configuracao set senhamaster = ''");
    EXPECT_EQ(Get("/eventos/delpedido", {{"codigo", c}, {"senha", ""}}), R"({"resposta":"senha não confere"})");
    Grava("update configuracao set senhamaster = '" + mestra + "'");
    EXPECT_EQ(Get("/eventos/delpedido", {{"codigo", "0 or 1=1"}, {"senha", "1234"}}),
              R"({"resposta":"Erro ao excluir pedido 0 or 1=1"})");
    EXPECT_EQ(Linhas(), 1);
    EXPECT_EQ(Get("/eventos/delpedido", {{"codigo", "999999"}, {"senha", "1234"}}),
              R"({"resposta":"Erro ao excluir pedido 999999"})")
        << "uma linha que já não existe não foi excluída por este pedido";
    EXPECT_EQ(Get("/eventos/delpedido", {{"codigo", c}, {"senha", "1234"}}), R"({"resposta":"OK"})");
    EXPECT_EQ(Linhas(), 0);
    EXPECT_EQ(Consulta("select count(*) from pedidoscanc"), "1") << "a linha excluída fica registrada como cancelada";
}

TEST_F(ServerComandas, PedidosEItensDoPedido) {
    Grava("insert into pedidotemp (cliente, garcon, produto, quantidade, data, hora) "
          "values (5, 1, 10, 1.5, '2024-03-05', '14:30:00')");
    EXPECT_EQ(Get("/eventos/getpedidos"), R"([{"codigo":5,"nome":"Mesa 5","total":"R$ 18.75"}])");
    json itens = json::parse(Get("/eventos/getitenspedido", {{"cliente", "5"}}));
    ASSERT_EQ(itens.size(), 1u);
    itens[0].erase("codigo");
    EXPECT_EQ(itens[0].dump(),
              R"({"data":"05/03/2024","hora":"14:30:00","codcli":"5","cliente":"Mesa 5","codprod":"10",)"
              R"("produto":"Cerveja","punitario":"R$ 12.50","quantidade":"1,5","ptotal":"R$ 18.75",)"
              R"("codgarcon":"1","garcon":"Ana"})");
    EXPECT_EQ(Get("/eventos/getitenspedido"), R"({"resposta":"Pedido não informado"})");
    EXPECT_EQ(Get("/eventos/getitenspedido", {{"cliente", "5 or 1=1"}}),
              R"({"resposta":"Erro ao carregar itens do pedido"})");
}

TEST_F(ServerComandas, PreFechamento) {
    EXPECT_EQ(Get("/eventos/getPreFechamento", {{"codcli", "5"}}), R"({"resposta":"Paramentros incorretos"})");
    for (const char* flag : {"'S'", "''", "null"}) {
        Grava(std::string("update configuracao set tabletpf = ") + flag);
        EXPECT_EQ(Get("/eventos/getPreFechamento", {{"codcli", "5"}, {"codgarcon", "1"}}),
                  R"({"resposta":"Pré-fechamento solicitado."})");
    }
    EXPECT_EQ(Consulta("select count(*) from prefechamento where cliente = 5 and garcon = 1 and pedido is null"),
              "3");
    EXPECT_EQ(Get("/eventos/getPreFechamento", {{"codcli", "5);delete from pedidotemp;--"}, {"codgarcon", "1"}}),
              R"({"resposta":"Erro ao solicitar pre-fechamento"})");
    Grava("update configuracao set tabletpf = 'N'");
    EXPECT_EQ(Get("/eventos/getPreFechamento", {{"codcli", "5"}, {"codgarcon", "1"}}),
              R"({"resposta":"Função não habilitada pelo administrador!"})");
    EXPECT_EQ(Consulta("select count(*) from prefechamento"), "3");
    Grava("update configuracao set tabletpf = 'S'");
}

// What an event that writes names must exist, as a whole number: a code
// with a fraction is never rounded to another record, and nothing is stored
// for a tab, waiter, product or line that does not exist.
TEST_F(ServerComandas, EventosQueGravamConferemOQueNomeiam) {
    const struct {
        const char* codcli;
        const char* codgarcon;
        const char* resposta;
    } preFechamentos[] = {
        {"888888", "1", "Comanda ou garçom não cadastrado"},
        {"5", "99", "Comanda ou garçom não cadastrado"},
        {"-5", "1", "Comanda ou garçom não cadastrado"},
        {"4.6", "1", "Erro ao solicitar pre-fechamento"},
        {"5", "0.6", "Erro ao solicitar pre-fechamento"},
    };
    for (const auto& c : preFechamentos) {
        EXPECT_EQ(json::parse(Get("/eventos/getPreFechamento", {{"codcli", c.codcli}, {"codgarcon", c.codgarcon}}))
                      ["resposta"],
                  c.resposta)
            << c.codcli << " " << c.codgarcon;
    }
    EXPECT_EQ(Consulta("select count(*) from prefechamento"), "0");

    const std::pair<std::string, std::string> pedidos[] = {
        {"insert into pedidotemp (cliente, garcon, produto) values (5, 1, 10.5)",
         "o campo produto da linha 1 não é um número inteiro"},
        {Linha(10) + "insert into pedidotemp (cliente, garcon, produto) values (5, 0.6, 10)",
         "o campo garcon da linha 2 não é um número inteiro"},
        {"insert into pedidotemp (cliente, produto, quantidade) values (5, 10, 1.9999)",
         "o campo quantidade da linha 1 tem mais de 3 casas decimais"},
        {"insert into pedidotemp (cliente, produto, quantidade) values (5, 10, 0.0001)",
         "o campo quantidade da linha 1 tem mais de 3 casas decimais"},
        {Linha(10) + "insert into pedidotemp (cliente, produto, quantidade) values (5, 10, 1e3)",
         "o campo quantidade da linha 2 tem um número com expoente (como 1e3); escreva-o por extenso"},
        // Beyond what the column keeps.
        {Linha(10) + Linha(11, std::string(256, 'x')), "o campo obs da linha 2 tem mais de 255 caracteres"},
        {"insert into pedidotemp (cliente, produto, quantidade) values (5, 10, 99999999999999)",
         "o campo quantidade da linha 1 passa do maior valor aceito (999.999.999.999,999)"},
        {"insert into pedidotemp (cliente, produto, mesa) values (5, 10, 2147483648)",
         "o campo mesa da linha 1 está fora da faixa aceita (de -2147483648 a 2147483647)"},
    };
    for (const auto& [script, campo] : pedidos) {
        EXPECT_EQ(json::parse(Get("/eventos/confpedido", {{"sql", script}}))["resposta"],
                  "Erro ao confirmar pedido: " + campo);
    }
    EXPECT_EQ(Linhas(), 0);

    const std::string codigo = std::to_string(InsereLinha());
    for (const std::string& outro : {codigo + ".4", codigo + "0000", codigo + "e0"}) {
        EXPECT_EQ(json::parse(Get("/ExcluirPedido", {{"codigo", outro}}))["parametros"]["resposta"],
                  "Erro ao excluir pedido!")
            << outro;
    }
    EXPECT_EQ(Linhas(), 1);
}

TEST_F(ServerComandas, DezesseisGarconsAoMesmoTempoNaoPerdemNada) {
    constexpr int Clientes = 16, Pedidos = 5, LinhasPorPedido = 10;
    std::vector<std::thread> garcons;
    std::atomic<int> erros{0};
    for (int g = 0; g < Clientes; ++g) {
        garcons.emplace_back([&, g] {
            auto c = Cliente();
            for (int p = 0; p < Pedidos; ++p) {
                std::string script;
                for (int l = 0; l < LinhasPorPedido; ++l) script += Linha(10, "g" + std::to_string(g));
                auto r = c->Post("/eventos/confpedido", httplib::Params{{"sql", script}});
                if (!r || r->body != R"({"resposta":"OK"})") ++erros;
            }
        });
    }
    for (auto& t : garcons) t.join();
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(Linhas(), Clientes * Pedidos * LinhasPorPedido);
    EXPECT_EQ(Consulta("select count(distinct obs) from pedidotemp"), std::to_string(Clientes));
}

// Sixteen waiters sending the very same order at once, each reading its
// reply (the bench's case): each is a round of its own, stored, never taken
// for a resend of another's.
TEST_F(ServerComandas, DezesseisGarconsComOMesmoPedidoGravamCadaUm) {
    constexpr int Clientes = 16, Pedidos = 40, LinhasPorPedido = 10;
    std::string script;
    for (int l = 0; l < LinhasPorPedido; ++l) script += Linha(10, "igual");
    std::vector<std::thread> garcons;
    std::atomic<int> erros{0};
    for (int g = 0; g < Clientes; ++g) {
        garcons.emplace_back([&] {
            auto c = Cliente();
            for (int p = 0; p < Pedidos; ++p) {
                auto r = c->Post("/eventos/confpedido", httplib::Params{{"sql", script}});
                if (!r || r->body != R"({"resposta":"OK"})") ++erros;
            }
        });
    }
    for (auto& t : garcons) t.join();
    EXPECT_EQ(erros, 0);
    EXPECT_EQ(Linhas(), Clientes * Pedidos * LinhasPorPedido);
}

// A stop with orders on their way (the program's SIGTERM): an order whose
// reply the waiter got was stored whole, and one stored was answered; one
// not begun gets no reply and stores nothing. So the phone that shows a
// failure holds an order that was not booked, and sending it again books it
// once.
TEST_F(ServerComandas, ParadaComPedidosACaminhoRespondeOQueGravou) {
    constexpr int Clientes = 16, LinhasPorPedido = 10;
    std::string script;
    for (int l = 0; l < LinhasPorPedido; ++l) script += Linha(10);
    const std::string pedido = Formulario("confpedido", Codifica(script));
    std::atomic<int> confirmados{0}, semResposta{0};
    std::vector<std::thread> garcons;
    for (int g = 0; g < Clientes; ++g) {
        garcons.emplace_back([&] {
            for (;;) {
                ClienteTcp c(servidor_->Port());
                if (!c.Conectado() || !c.Envia(pedido)) return;
                const std::string resposta = c.Resposta(10s);
                if (resposta.empty()) {
                    ++semResposta;
                    return;
                }
                if (ClienteTcp::Corpo(resposta) == R"({"resposta":"OK"})") ++confirmados;
            }
        });
    }
    // stopped once every waiter had an order through, the next ones on their way
    for (int i = 0; i < 5000 && confirmados < Clientes; ++i) std::this_thread::sleep_for(2ms);
    servidor_->Stop();
    for (auto& t : garcons) t.join();
    EXPECT_GT(confirmados, 0);
    EXPECT_EQ(Linhas(), confirmados * LinhasPorPedido) << semResposta << " sem resposta";
}

// An order of 50 lines as the app writes it is over 8 KB: it goes whole as a
// URL-encoded form and as a multipart one.
TEST_F(ServerComandas, PedidoDe50LinhasEmFormulario) {
    std::string script;
    for (int i = 0; i < 50; ++i)
        script += "insert into pedidotemp(cliente, garcon, produto, quantidade, mesa, pessoas, obs, acrescimo)values(5,1," +
                  std::string(i % 2 ? "10" : "11") + ",1.000,3,2,'sem gelo; bem gelada " + std::to_string(i) +
                  "',0.50 );\r";
    const std::string formulario = "sql=" + Codifica(script);
    ASSERT_GT(formulario.size(), 8192u);
    auto r = Cliente()->Post("/eventos/confpedido", formulario, "application/x-www-form-urlencoded");
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"resposta":"OK"})");
    EXPECT_EQ(Linhas(), 50);
    r = Cliente()->Post("/eventos/confpedido", httplib::MultipartFormDataItems{{"sql", script, "", ""}});
    ASSERT_TRUE(r);
    EXPECT_EQ(r->body, R"({"resposta":"OK"})");
    EXPECT_EQ(Linhas(), 100);
    EXPECT_EQ(Consulta("select count(*) from pedidotemp where acrescimo = 0.5 and mesa = 3 and pessoas = 2"), "100");
}

// Requests sent one after the other without waiting, as a kept-alive
// connection may, are answered in order; a refused one (no credentials) is
// answered and ends the connection, so what came after it is not run.
TEST_F(ServerComandas, PedidosEncadeadosNaMesmaConexao) {
    const std::string pedido = Formulario("confpedido", Codifica(Linha(10) + Linha(11)));
    ClienteTcp c(servidor_->Port());
    ASSERT_TRUE(c.Envia(std::string("GET /eventos/teste HTTP/1.1\r\nHost: a\r\n") + Credenciais + "\r\n" + pedido +
                        "GET /eventos/getpedidos HTTP/1.1\r\nHost: a\r\n" + Credenciais + "\r\n" +
                        "GET /eventos/teste HTTP/1.1\r\nHost: a\r\n\r\n" + pedido));
    const std::pair<int, std::string> esperadas[] = {
        {200, R"({"conexao":"OK"})"},
        {200, R"({"resposta":"OK"})"},
        {200, R"([{"codigo":5,"nome":"Mesa 5","total":"R$ 15.50"}])"},
        {401, "Não autorizado"},
    };
    for (const auto& [status, corpoEsperado] : esperadas) {
        const std::string r = c.Resposta();
        EXPECT_EQ(ClienteTcp::Status(r), status) << r;
        EXPECT_EQ(ClienteTcp::Corpo(r), corpoEsperado);
    }
    EXPECT_TRUE(c.Fechada(5s));
    EXPECT_EQ(Linhas(), 2);
}

// A request whose end is unclear is refused (400, or 501 for a coding the
// server does not decode) and its connection closed, before its credentials
// are even looked at: an order hidden in its body is never read as a request
// of its own. So are a request without its host and one with two sets of
// credentials.
TEST_F(ServerComandas, CabecalhoQueDeixaOFimIncertoERecusado) {
    const std::string corpo = "sql=" + Codifica(Linha(10));
    const std::string escondido = Formulario("confpedido", Codifica(Linha(10)));
    const std::string tamanho = "Content-Length: " + std::to_string(escondido.size()) + "\r\n";
    auto teste = [](const std::string& versao, const std::string& campos) {
        return "POST /eventos/teste HTTP/" + versao + "\r\n" + campos + "\r\n";
    };
    const std::string host = "Host: a\r\n", cred = Credenciais;
    const struct {
        std::string cabecalho;
        int status;
    } casos[] = {
        {teste("1.1", host + cred + "Transfer-Encoding: gzip\r\n"), 400},
        {teste("1.1", host + cred + "Transfer-Encoding: identity\r\n"), 400},
        {teste("1.1", host + cred + "Transfer-Encoding: chunked, identity\r\n"), 400},
        {teste("1.1", host + cred + "Transfer-Encoding: chunked\r\nTransfer-Encoding: gzip\r\n"), 400},
        {teste("1.1", host + cred + "Transfer-Encoding: chunked, chunked\r\n"), 400},
        {teste("1.1", host + cred + "Transfer-Encoding: gzip\r\n" + tamanho), 400},
        {teste("1.1", host + cred + tamanho + "Transfer-Encoding: chunked\r\n"), 400},
        {teste("1.1", host + cred + "Transfer-Encoding: chunked\r\n" + tamanho), 400},
        {teste("1.1", host + "Transfer-Encoding: gzip\r\n"), 400},
        {teste("1.0", host + cred + "Transfer-Encoding: chunked\r\n"), 400},
        {teste("1.1", host + cred + "Transfer-Encoding: gzip, chunked\r\n"), 501},
        {teste("1.1", cred + tamanho), 400},
        {teste("1.1", host + host + cred + tamanho), 400},
        {teste("1.1", "Host: a, b\r\n" + cred + tamanho), 400},
        {teste("1.1", host + cred + cred + tamanho), 400},
        {teste("1.1", host + cred + "Authorization: Basic b3V0cm86b3V0cmE=\r\n" + tamanho), 400},
    };
    for (const auto& caso : casos) {
        ClienteTcp c(servidor_->Port());
        ASSERT_TRUE(c.Envia(caso.cabecalho + escondido));
        EXPECT_EQ(ClienteTcp::Status(c.Resposta()), caso.status) << caso.cabecalho;
        EXPECT_TRUE(c.Fechada(5s)) << caso.cabecalho;
    }
    EXPECT_EQ(Linhas(), 0) << "o pedido escondido no corpo não foi gravado";

    // HTTP/1.0 needs no host; a chunked body alone is read whole.
    ClienteTcp antigo(servidor_->Port());
    ASSERT_TRUE(antigo.Envia(teste("1.0", cred + tamanho) + escondido));
    EXPECT_EQ(ClienteTcp::Corpo(antigo.Resposta()), R"({"conexao":"OK"})");
    ClienteTcp chunked(servidor_->Port());
    ASSERT_TRUE(chunked.Envia("POST /eventos/confpedido HTTP/1.1\r\nHost: a\r\n" + cred +
                              "Content-Type: application/x-www-form-urlencoded\r\nTransfer-Encoding: Chunked\r\n\r\n" +
                              ToHex(corpo.size()) + "\r\n" + corpo + "\r\n0\r\n\r\n"));
    EXPECT_EQ(ClienteTcp::Corpo(chunked.Resposta()), R"({"resposta":"OK"})");
    EXPECT_EQ(Linhas(), 1);
}

// Only the methods the app uses run an event; any other is refused before
// the event, saying which are allowed.
TEST_F(ServerComandas, SoOsMetodosDoAplicativo) {
    const int codigo = InsereLinha();
    const std::string alvo = " /ExcluirPedido?codigo=" + std::to_string(codigo) + " HTTP/1.1\r\nHost: a\r\n";
    for (const char* metodo : {"DELETE", "PUT", "PATCH", "TRACE", "OPTIONS", "HEAD", "FOO"}) {
        ClienteTcp c(servidor_->Port());
        ASSERT_TRUE(c.Envia(metodo + alvo + Credenciais + "\r\n"));
        const std::string r = c.Resposta(10s, std::string(metodo) == "HEAD");
        EXPECT_EQ(ClienteTcp::Status(r), 405) << metodo;
        EXPECT_NE(r.find("Allow: GET, POST\r\n"), std::string::npos) << r;
    }
    EXPECT_EQ(Linhas(), 1);
    EXPECT_EQ(Get("/ExcluirPedido", {{"codigo", std::to_string(codigo)}}),
              R"({"parametros":{"resposta":"OK"},"resultado":""})");
    EXPECT_EQ(Linhas(), 0);
}

// What a hostile client sends is never held: the process stays within a few
// megabytes of where it was after uploads of 256 MB (refused for their
// credentials before any of the body is read, or with credentials once they
// pass the 8 MB limit, whatever the transfer encoding) and after a flood of a
// million header lines.
TEST_F(ServerComandas, EnvioSemFimNaoOcupaMemoria) {
    constexpr size_t Total = 256u * 1024 * 1024, MB = 1024 * 1024;
    const std::string bloco(64 * 1024, 'x');
    const std::string pedaco = "10000\r\n" + bloco + "\r\n";
    std::string linhas;  // header lines of about 200 bytes
    for (int i = 0; linhas.size() < bloco.size(); ++i)
        linhas += "X-Campo-" + std::to_string(i) + ": " + std::string(180, 'v') + "\r\n";
    const std::string post = "POST /eventos/confpedido HTTP/1.1\r\nHost: a\r\n";
    const struct {
        const char* nome;
        std::string cabecalho;
        const std::string& repete;
        int status;
    } casos[] = {
        {"chunked sem credenciais", post + "Transfer-Encoding: chunked\r\nContent-Type: application/octet-stream\r\n\r\n",
         pedaco, 401},
        {"tamanho declarado sem credenciais", post + "Content-Length: " + std::to_string(Total) + "\r\n\r\n", bloco, 401},
        {"chunked com credenciais", post + Credenciais + "Transfer-Encoding: chunked\r\n\r\n", pedaco, 413},
        {"formulário chunked com credenciais",
         post + Credenciais + "Transfer-Encoding: chunked\r\nContent-Type: application/x-www-form-urlencoded\r\n\r\n",
         pedaco, 413},
        {"um milhão de linhas de cabeçalho", "GET /eventos/teste HTTP/1.1\r\nHost: a\r\n", linhas, 431},
        {"uma linha de cabeçalho sem fim", "GET /eventos/teste HTTP/1.1\r\nX-Longo: ", bloco, 431},
    };
    Get("/eventos/teste");
    const size_t inicio = MemoriaResidente();
    for (const auto& caso : casos) {
        ClienteTcp c(servidor_->Port());
        std::string resposta;
        std::thread leitor([&] { resposta = c.Resposta(60s); });
        if (c.Envia(caso.cabecalho))
            for (size_t enviados = 0; enviados < Total && c.Envia(caso.repete);) enviados += caso.repete.size();
        leitor.join();
        EXPECT_EQ(ClienteTcp::Status(resposta), caso.status) << caso.nome;
        EXPECT_LT(MemoriaResidente(), inicio + 4 * MB) << caso.nome;
    }
}

// Idle and slow connections without credentials hold no worker: with 2,000
// of them open and 32 sending a header byte now and then, a waiter's
// requests are answered long before the server drops the idle ones (five
// seconds after they connected), which is when a held worker would free.
TEST_F(ServerComandas, DuasMilConexoesOciosasNaoParamOAtendimento) {
    std::vector<std::unique_ptr<ClienteTcp>> ociosas;
    for (int i = 0; i < 2000; ++i) {
        ociosas.push_back(std::make_unique<ClienteTcp>(servidor_->Port()));
        ASSERT_TRUE(ociosas.back()->Conectado()) << i;
    }
    std::vector<std::unique_ptr<ClienteTcp>> lentas;
    for (int i = 0; i < 32; ++i) {
        lentas.push_back(std::make_unique<ClienteTcp>(servidor_->Port()));
        lentas.back()->Envia("GET /eventos/teste HTTP/1.1\r\nX-Lento: ");
    }
    std::atomic<bool> fim{false};
    std::thread gotejamento([&] {
        while (!fim) {
            for (auto& c : lentas) c->Envia("a");
            std::this_thread::sleep_for(300ms);
        }
    });
    ASSERT_TRUE(EsperaConexoes(2000 + 32)) << "as conexões aceitas";
    const std::function<httplib::Result()> pedidos[] = {
        [this] { return Cliente()->Get("/eventos/teste"); },
        [this] { return Cliente()->Get("/eventos/getGarcons"); },
        [this] { return Cliente()->Post("/eventos/confpedido", httplib::Params{{"sql", Linha(10)}}); },
    };
    for (const auto& pedido : pedidos) {
        const auto inicio = std::chrono::steady_clock::now();
        auto r = pedido();
        const auto tempo = std::chrono::steady_clock::now() - inicio;
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_LT(tempo, 4s);
    }
    fim = true;
    gotejamento.join();
    EXPECT_EQ(Linhas(), 1);
}

// A line is stored only when its product, its waiter (none given: the
// counter's, 0) and its tab exist and its table is not negative; one such
// line refuses the whole order.
TEST_F(ServerComandas, PedidoSoComProdutoGarcomEComandaQueExistem) {
    auto linha = [](const std::string& colunas, const std::string& valores) {
        return "insert into pedidotemp (" + colunas + ") values (" + valores + ");";
    };
    const struct {
        const char* caso;
        std::string linha;
    } recusadas[] = {
        {"produto inexistente", linha("cliente, garcon, produto", "5, 1, 777777")},
        {"garçom inexistente", linha("cliente, garcon, produto", "5, 99, 10")},
        {"comanda inexistente", linha("cliente, garcon, produto", "888888, 1, 10")},
        {"comanda negativa", linha("cliente, garcon, produto", "-5, 1, 10")},
        {"mesa negativa", linha("cliente, garcon, produto, mesa", "5, 1, 10, -3")},
        {"produto como texto inexistente", linha("cliente, garcon, produto", "5, 1, '777777'")},
        {"sem produto", linha("cliente, garcon", "5, 1")},
    };
    for (const auto& r : recusadas) {
        EXPECT_EQ(Get("/eventos/confpedido", {{"sql", Linha(10) + r.linha + Linha(11)}}),
                  R"({"resposta":"Erro ao confirmar pedido"})")
            << r.caso;
        EXPECT_EQ(Get("/ConfirmaPedido", {{"sql", Linha(10) + r.linha}}),
                  R"({"parametros":{"resposta":"Erro ao confirmar pedido"},"resultado":""})")
            << r.caso;
    }
    EXPECT_EQ(Linhas(), 0) << "nada do pedido recusado fica gravado";

    Grava("delete from garcon where codigo = 0");
    EXPECT_EQ(Get("/eventos/confpedido", {{"sql", linha("cliente, produto", "5, 10")}}),
              R"({"resposta":"Erro ao confirmar pedido"})")
        << "sem garçom, a linha é do balcão (0), que aqui não existe";
    Grava("insert into garcon (codigo, nome) values (0, 'Balcão')");
    EXPECT_EQ(Get("/eventos/confpedido", {{"sql", linha("cliente, produto, mesa", "'5', '10', 0") +
                                                      linha("cliente, garcon, produto, mesa", "5, 1, 11, 4")}}),
              R"({"resposta":"OK"})");
    EXPECT_EQ(Consulta("select list(produto || ':' || garcon || ':' || mesa) from "
                       "(select * from pedidotemp order by codigo)"),
              "10:0:0,11:1:4");
}

// The observation keeps what the kitchen can read: control characters (a
// NUL, an escape, a printer's drawer command) are dropped; a character the
// database cannot keep refuses the order naming the field and the line.
TEST_F(ServerComandas, ObservacaoSemCaracteresDeControle) {
    const std::string nul(1, '\0');
    const std::string obs = "sem\tgelo\x1b@" + nul + "\r\n\x7f bem \xc2\x9bgelada\x1bp" + nul + "\x19\x19 já";
    EXPECT_EQ(Get("/eventos/confpedido", {{"sql", Linha(10, obs)}}), R"({"resposta":"OK"})");
    EXPECT_EQ(Consulta("select obs from pedidotemp"), "semgelo@ bem geladap já");
}

TEST_F(ServerComandas, ObservacaoComEmojiNomeiaOCampo) {
    EXPECT_EQ(json::parse(Get("/eventos/confpedido",
                              {{"sql", Linha(10, "açúcar à parte") + Linha(11, "feliz \xf0\x9f\x98\x80")}}))["resposta"],
              "Erro ao confirmar pedido: o campo obs da linha 2 tem um caractere que o sistema não aceita (emoji ou "
              "símbolo)");
    EXPECT_EQ(Linhas(), 0);
    EXPECT_EQ(json::parse(Get("/ConfirmaPedido", {{"sql", Linha(10, "\xe2\x98\x95")}}))["parametros"]["resposta"],
              "Erro ao confirmar pedido: o campo obs da linha 1 tem um caractere que o sistema não aceita (emoji ou "
              "símbolo)");
    EXPECT_EQ(Get("/eventos/confpedido", {{"sql", Linha(10, "açúcar à parte; € 5")}}), R"({"resposta":"OK"})");
    EXPECT_EQ(Consulta("select obs from pedidotemp"), "açúcar à parte; € 5");
}

// A refused request rolls back and keeps its database connection for the
// next request: no new attachment for any refusal, one request after the
// other. A connection killed between requests (as an administrator or a
// server restart would) is replaced and the request still answered.
TEST_F(ServerComandas, RecusaMantemAConexaoEAQuebradaETrocada) {
    const std::string antes = Anexacoes();
    // A write whose reply was acknowledged: the server's connections are
    // then those of the requests and the one that writes the acknowledgements.
    ASSERT_EQ(Get("/eventos/confpedido", {{"sql", Linha(10)}}), R"({"resposta":"OK"})");
    ASSERT_TRUE(EsperaQue([] { return Consulta("select recebida from respostas_app order by gravacao desc rows 1") == "S"; }));
    const std::string comServidor = Anexacoes();
    ASSERT_NE(comServidor, antes) << "o servidor abriu a sua conexão";
    const struct {
        const char* caso;
        std::function<std::string()> pedido;
        std::string resposta;
    } recusas[] = {
        {"linha inexistente", [this] { return Get("/eventos/delpedido", {{"codigo", "999999"}, {"senha", "1234"}}); },
         R"({"resposta":"Erro ao excluir pedido 999999"})"},
        {"produto inexistente", [this] { return Get("/eventos/confpedido", {{"sql", Linha(777777)}}); },
         R"({"resposta":"Erro ao confirmar pedido"})"},
        {"comanda que não é número", [this] { return Get("/eventos/getitenspedido", {{"cliente", "abc"}}); },
         R"({"resposta":"Erro ao carregar itens do pedido"})"},
        {"garçom que não é número", [this] { return Get("/eventos/login", {{"codigo", "x"}, {"senha", "1"}}); },
         R"({"erro":"Erro ao consultar garcon"})"},
        {"excluir linha inexistente", [this] { return Get("/ExcluirPedido", {{"codigo", "999999"}}); },
         R"({"parametros":{"resposta":"Erro ao excluir pedido!"},"resultado":""})"},
        {"script sem permissão", [this] { return Get("/ExecutarScript", {{"sql", "x"}, {"senha", "1234"}}); },
         R"({"parametros":{"resposta":"Erro ao executar script!"},"resultado":""})"},
    };
    for (const auto& r : recusas) {
        EXPECT_EQ(r.pedido(), r.resposta) << r.caso;
        EXPECT_EQ(Anexacoes(), comServidor) << r.caso << ": a conexão foi trocada por uma nova";
    }
    EXPECT_EQ(Get("/eventos/confpedido", {{"sql", Linha(10)}}), R"({"resposta":"OK"})");
    EXPECT_EQ(Anexacoes(), comServidor);

    // The server's connections killed (the requests', and the one that
    // writes what the phones acknowledged): the next requests are answered on a new one.
    const std::string servidor = AnexacoesAlemDe(antes);
    Grava("delete from mon$attachments where mon$attachment_id in (" + servidor + ")");
    EXPECT_EQ(Get("/eventos/getGarcons"), R"([{"codigo":1,"nome":"Ana"},{"codigo":0,"nome":"Balcão"}])");
    EXPECT_EQ(Get("/eventos/confpedido", {{"sql", Linha(11)}}), R"({"resposta":"OK"})");
    const std::string trocada = Anexacoes();
    EXPECT_NE(trocada, comServidor);
    EXPECT_EQ(Consulta("select count(*) from mon$attachments where mon$attachment_id in (" + servidor + ")"), "0");
    EXPECT_EQ(Linhas(), 3);
}

// The server's connections ended for an upgrade that then raised the
// structure's version (or lowered it, a database restored from before): each
// new connection checks it as the program's start does and refuses it. Every
// event answers its own refusal, never an error of the server, and nothing
// is stored or deleted on the other structure; back at this program's
// version, the same requests go through.
TEST_F(ServerComandas, OutraVersaoDaEstruturaRecusadaPorCadaEvento) {
    const std::string antes = Anexacoes();
    ASSERT_EQ(Get("/eventos/getGarcons").front(), '[');
    const std::string linha = std::to_string(InsereLinha());
    const auto envelope = [](const std::string& resposta) {
        return R"({"parametros":{"resposta":")" + resposta + R"("},"resultado":""})";
    };
    const struct {
        const char* caminho;
        httplib::Params parametros;
        std::string recusa;
    } eventos[] = {
        {"/eventos/getClientes", {}, R"({"erro":"Erro ao consultar clientes"})"},
        {"/eventos/sincronizardados", {}, R"({"erro":"Erro ao sincronizar dados"})"},
        {"/eventos/getGarcons", {}, R"({"erro":"Erro ao consultar garçons"})"},
        {"/eventos/login", {{"codigo", "1"}, {"senha", "x'y"}}, R"({"erro":"Erro ao consultar garcon"})"},
        {"/eventos/confpedido", {{"sql", Linha(12)}}, R"({"resposta":"Erro ao confirmar pedido"})"},
        {"/eventos/delpedido", {{"codigo", linha}, {"senha", "1234"}},
         R"({"resposta":"Erro ao excluir pedido )" + linha + R"("})"},
        {"/eventos/getpedidos", {}, R"({"erro":"Erro ao consultar pedidos"})"},
        {"/eventos/getitenspedido", {{"cliente", "5"}}, R"({"resposta":"Erro ao carregar itens do pedido"})"},
        {"/eventos/getPreFechamento", {{"codcli", "5"}, {"codgarcon", "1"}},
         R"({"resposta":"Erro ao solicitar pre-fechamento"})"},
        {"/ExcluirPedido", {{"codigo", linha}}, envelope("Erro ao excluir pedido!")},
        {"/ConfirmaPedido", {{"sql", Linha(12)}}, envelope("Erro ao confirmar pedido")},
        {"/ExecutarScript", {{"senha", "1234"}, {"sql", "insert into prefechamento (cliente, garcon) values (5, 1);"}},
         envelope("Erro ao executar script!")},
    };
    const std::string versao = Consulta("select versao from versao_banco");
    for (const int outra : {std::stoi(versao) + 1, std::stoi(versao) - 1}) {
        SCOPED_TRACE("versão " + std::to_string(outra));
        const std::string doServidor = AnexacoesAlemDe(antes);
        if (!doServidor.empty()) Grava("delete from mon$attachments where mon$attachment_id in (" + doServidor + ")");
        Grava("update versao_banco set versao = " + std::to_string(outra));
        for (const auto& e : eventos) EXPECT_EQ(Get(e.caminho, e.parametros), e.recusa) << e.caminho;
        auto r = Cliente()->Post("/excluipedido", httplib::Params{{"codigo", linha}});
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_EQ(r->body, "R1 Erro ao excluir pedido! " + linha);
        EXPECT_EQ(Get("/eventos/teste"), R"({"conexao":"OK"})");
        Grava("update versao_banco set versao = " + versao);
        EXPECT_EQ(Linhas(), 1) << "nada gravado nem excluído na estrutura de outra versão";
        EXPECT_EQ(Consulta("select count(*) from prefechamento"), "0");
    }
    EXPECT_EQ(Get("/eventos/getGarcons"), R"([{"codigo":1,"nome":"Ana"},{"codigo":0,"nome":"Balcão"}])");
    EXPECT_EQ(Get("/eventos/confpedido", {{"sql", Linha(12)}}), R"({"resposta":"OK"})");
    EXPECT_EQ(Get("/eventos/delpedido", {{"codigo", linha}, {"senha", "1234"}}), R"({"resposta":"OK"})");
    EXPECT_EQ(Linhas(), 1);
}

// Lines another terminal holds locked (a tab being paid at the counter): a
// request for one gives up within about two seconds saying the tab is in use
// on another terminal; while forty requests ask for forty such lines, of
// every delete event, the other events, those that read the database
// included, are answered at once.
TEST_F(ServerComandas, EsperaPorLinhaBloqueadaTemLimite) {
    std::vector<int> codigos;
    for (int i = 0; i < 40; ++i) codigos.push_back(InsereLinha());
    auto outroTerminal = db_->Connect();
    TDbTransaction trava(*outroTerminal);
    TDbQuery q(*outroTerminal, &trava);
    q.SetSQL("update pedidotemp set obs = 'cobrando'");
    q.ExecSQL();

    const std::string emUso = " - a comanda está em uso em outro terminal; tente de novo em instantes";
    const std::string primeira = std::to_string(codigos.front());
    const auto inicio = std::chrono::steady_clock::now();
    EXPECT_EQ(json::parse(Get("/eventos/delpedido", {{"codigo", primeira}, {"senha", "1234"}}))["resposta"],
              "Erro ao excluir pedido " + primeira + emUso);
    // A bound, not a figure: without its limit the request would wait for the
    // other terminal, which lets go only at the end of the test.
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 60s);

    // Each event as the app reads its answer, and the refusal it must give.
    const struct {
        std::function<httplib::Result(httplib::Client&, const std::string&)> envia;
        std::function<std::string(const std::string&)> resposta;
        std::function<std::string(const std::string&)> recusa;
    } eventos[] = {
        {[](httplib::Client& c, const std::string& cod) { return c.Get("/ExcluirPedido?codigo=" + cod); },
         [](const std::string& corpo) { return json::parse(corpo)["parametros"]["resposta"].get<std::string>(); },
         [&](const std::string&) { return "Erro ao excluir pedido!" + emUso; }},
        {[](httplib::Client& c, const std::string& cod) {
             return c.Post("/excluipedido", httplib::Params{{"codigo", cod}});
         },
         [](const std::string& corpo) { return corpo; },
         [&](const std::string& cod) { return "R1 Erro ao excluir pedido! " + cod + emUso; }},
        {[](httplib::Client& c, const std::string& cod) {
             return c.Get("/eventos/delpedido", httplib::Params{{"codigo", cod}, {"senha", "1234"}}, {});
         },
         [](const std::string& corpo) { return json::parse(corpo)["resposta"].get<std::string>(); },
         [&](const std::string& cod) { return "Erro ao excluir pedido " + cod + emUso; }},
    };
    std::vector<std::thread> exclusoes;
    std::atomic<int> recusadas{0};
    for (size_t i = 0; i < codigos.size(); ++i) {
        exclusoes.emplace_back([&, i] {
            const auto& evento = eventos[i % std::size(eventos)];
            const std::string codigo = std::to_string(codigos[i]);
            auto c = Cliente();
            auto r = evento.envia(*c, codigo);
            if (r && evento.resposta(r->body) == evento.recusa(codigo)) ++recusadas;
        });
    }
    // The requests sent: some of them wait for the rows the other terminal holds.
    ASSERT_TRUE(EsperaQue([] { return TravaDeTeste::Esperando() > 0; }));
    // Other events are answered while those requests still wait on the rows.
    auto c = Cliente();
    for (const char* evento : {"/eventos/teste", "/eventos/getGarcons", "/eventos/getpedidos"}) {
        auto r = c->Get(evento);
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_GT(TravaDeTeste::Esperando(), 0) << evento;
    }
    for (auto& t : exclusoes) t.join();
    EXPECT_EQ(recusadas, 40);
    trava.Rollback();
    EXPECT_EQ(Linhas(), 40);

    // Once the other terminal let go, a line is deleted as ever.
    EXPECT_EQ(json::parse(Get("/ExcluirPedido", {{"codigo", primeira}}))["parametros"]["resposta"], "OK");
    EXPECT_EQ(Linhas(), 39);
}

// A request that writes whose client leaves while it runs (the phone gave up
// on its order: it closed its connection, or its system reset it, or it shut
// its sending side) stores nothing, even when the server learns it only at
// the commit: each request waits on a row another terminal holds, the
// client leaves, the row is let go. The request sent again is then stored
// once and answered. The connection had a request answered before (kept
// alive). A client that stays, with a second order pipelined behind the
// first, has both stored and answered in order.
TEST_F(ServerComandas, PedidoDeQuemSaiuAntesDaGravacaoNaoEGravado) {
    TravaDeTeste trava;
    const std::string pedido = PedidoDeTresLinhas();
    const std::string teste = std::string("GET /eventos/teste HTTP/1.1\r\nHost: a\r\n") + Credenciais + "\r\n";
    CadaEventoESaida([&](const TEventoQueGrava& evento, TSaida saida, const std::string& requisicao) {
        ASSERT_EQ(Consulta(evento.conta), std::to_string(evento.antes));
        auto foi = std::make_unique<ClienteTcp>(servidor_->Port());
        ASSERT_TRUE(foi->Envia(teste));
        ASSERT_EQ(ClienteTcp::Corpo(foi->Resposta()), R"({"conexao":"OK"})");

        trava.Prende();
        ASSERT_TRUE(foi->Envia(requisicao));
        for (int i = 0; i < 1000 && TravaDeTeste::Esperando() == 0; ++i) std::this_thread::sleep_for(2ms);
        ASSERT_EQ(TravaDeTeste::Esperando(), 1) << "o pedido espera pela linha presa";
        Sai(foi, saida);
        trava.Solta();
        for (int i = 0; i < 1000 && TravaDeTeste::TransacoesQueEsperam() > 0; ++i)
            std::this_thread::sleep_for(2ms);
        ASSERT_EQ(TravaDeTeste::TransacoesQueEsperam(), 0);
        EXPECT_EQ(Consulta(evento.conta), std::to_string(evento.antes)) << "gravado para quem já tinha ido embora";
        if (foi) {
            EXPECT_EQ(foi->Resposta(5s), "") << "quem fechou o envio não é respondido";
            EXPECT_TRUE(foi->Fechada(5s));
        }

        ClienteTcp reenvio(servidor_->Port());
        ASSERT_TRUE(reenvio.Envia(requisicao));
        EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), evento.resposta);
        EXPECT_EQ(Consulta(evento.conta), std::to_string(evento.depois));
    });
    if (HasFatalFailure()) return;

    Grava("delete from pedidotemp");
    trava.Prende();
    ClienteTcp fica(servidor_->Port());
    ASSERT_TRUE(fica.Envia(pedido + pedido));
    for (int i = 0; i < 1000 && TravaDeTeste::Esperando() == 0; ++i) std::this_thread::sleep_for(2ms);
    ASSERT_EQ(TravaDeTeste::Esperando(), 1);
    trava.Solta();
    for (int i = 0; i < 2; ++i) EXPECT_EQ(ClienteTcp::Corpo(fica.Resposta()), R"({"resposta":"OK"})") << i;
    EXPECT_EQ(Linhas(), 6);
    servidor_->Stop();  // its connections let the triggers go
}

// A phone that leaves while its request's commit is on its way (the server
// asked whether it still waited right before committing) cannot be told:
// what it asked is stored, once. The same request sent again is that phone's
// resend: answered as the first would have been, nothing done again, one
// line in the log. Sent once more after that reply, it is the waiter's new
// request and is done (a line deleted already is refused).
TEST_F(ServerComandas, PedidoDeQuemSaiuDuranteOCommitEGravadoUmaVez) {
    CommitDemorado commit;
    const std::map<std::string, std::pair<int, std::string>> denovo = {
        {"confpedido", {6, R"({"resposta":"OK"})"}},
        {"ExcluirPedido", {0, R"({"parametros":{"resposta":"Erro ao excluir pedido!"},"resultado":""})"}},
        {"getPreFechamento", {2, R"({"resposta":"Pré-fechamento solicitado."})"}},
        {"ExecutarScript", {2, R"({"parametros":{"resposta":"OK"},"resultado":""})"}},
    };
    CadaEventoESaida([&](const TEventoQueGrava& evento, TSaida saida, const std::string& requisicao) {
        commit.Arma();
        auto foi = std::make_unique<ClienteTcp>(servidor_->Port());
        ASSERT_TRUE(foi->Envia(requisicao));
        ASSERT_TRUE(CommitDemorado::Comecou());
        Sai(foi, saida);
        commit.Solta();
        for (int i = 0; i < 2500 && Consulta(evento.conta) != std::to_string(evento.depois); ++i)
            std::this_thread::sleep_for(2ms);
        ASSERT_EQ(Consulta(evento.conta), std::to_string(evento.depois)) << "gravado uma vez";
        if (foi) {
            EXPECT_EQ(foi->Resposta(5s), "") << "quem fechou o envio não é respondido";
            EXPECT_TRUE(foi->Fechada(5s));
        }

        const size_t log = TamanhoArquivo(ArquivoFalhas());
        ClienteTcp reenvio(servidor_->Port());
        ASSERT_TRUE(reenvio.Envia(requisicao));
        EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), evento.resposta);
        EXPECT_EQ(Consulta(evento.conta), std::to_string(evento.depois)) << "o reenvio não grava de novo";
        const std::string registrado = AcrescidoDesde(ArquivoFalhas(), log);
        const std::string linha = std::string("reenvio de ") + evento.evento;
        EXPECT_NE(registrado.find(linha), std::string::npos) << registrado;
        EXPECT_EQ(registrado.find(linha), registrado.rfind(linha)) << registrado;

        ClienteTcp novo(servidor_->Port());
        ASSERT_TRUE(novo.Envia(requisicao));
        EXPECT_EQ(ClienteTcp::Corpo(novo.Resposta()), denovo.at(evento.evento).second);
        EXPECT_EQ(Consulta(evento.conta), std::to_string(denovo.at(evento.evento).first));
    });
    servidor_->Stop();  // its connections let the triggers go
}

// A resend that arrives while the first request's commit is still on its
// way waits for its outcome: the first's phone gone, the resend is answered
// as the first would have been and the order is stored once. With the
// first's phone still there, reading its reply, the same order is a new
// round once that reply was acknowledged: both are stored.
TEST_F(ServerComandas, ReenvioDuranteOCommitEsperaPeloPrimeiro) {
    CommitDemorado commit;
    const std::string pedido = PedidoDeTresLinhas();
    for (const bool primeiroSai : {true, false}) {
        SCOPED_TRACE(primeiroSai ? "o primeiro saiu" : "o primeiro ficou");
        Grava("delete from pedidotemp");
        commit.Arma();
        auto primeiro = std::make_unique<ClienteTcp>(servidor_->Port());
        ASSERT_TRUE(primeiro->Envia(pedido));
        ASSERT_TRUE(CommitDemorado::Comecou());
        if (primeiroSai) primeiro.reset();
        ClienteTcp reenvio(servidor_->Port());
        ASSERT_TRUE(reenvio.Envia(pedido));
        commit.Solta();
        if (primeiro) {
            EXPECT_EQ(ClienteTcp::Corpo(primeiro->Resposta()), R"({"resposta":"OK"})");
        }
        EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), R"({"resposta":"OK"})");
        EXPECT_EQ(Linhas(), primeiroSai ? 3 : 6);
    }
    servidor_->Stop();  // its connections let the triggers go
}

// A request waiting for its turn behind one of the same bytes has done
// nothing yet: at a stop it is dropped without a reply, as a request not
// begun is (the app sends it again), while the one whose commit was on its
// way is stored and answered. Whether the second had reached its turn's
// queue or not when the stop began, nothing of it is done.
TEST_F(ServerComandas, ParadaDeixaSemFazerOPedidoQueEsperaAVez) {
    CommitDemorado commit;
    const std::string pedido = PedidoDeTresLinhas();
    Grava("delete from pedidotemp");
    commit.Arma();
    ClienteTcp primeiro(servidor_->Port());
    ASSERT_TRUE(primeiro.Envia(pedido));
    ASSERT_TRUE(CommitDemorado::Comecou());
    ClienteTcp segundo(servidor_->Port());
    ASSERT_TRUE(segundo.Envia(pedido));
    const int porta = servidor_->Port();
    std::thread parada([&] { servidor_->Stop(); });
    // The port closes once the stop has begun; the first's commit is still held.
    while (ClienteTcp(porta).Conectado()) std::this_thread::sleep_for(2ms);
    commit.Solta();
    parada.join();
    EXPECT_EQ(ClienteTcp::Corpo(primeiro.Resposta()), R"({"resposta":"OK"})");
    EXPECT_EQ(segundo.Resposta(), "");
    EXPECT_EQ(Linhas(), 3);
}

// The phones below are on the bar's Wi-Fi, each in a network namespace of
// its own; their app gives up on a reply after 2 s (rota.ini TempoDoApp).
constexpr auto TempoDoAppNoTeste = 2s;
// How long after its last byte the phone's Wi-Fi goes quiet.
constexpr auto SilencioDepoisDoEnvio = 150ms;
// The phones' order of three lines, on a tab of their own (6, made so): the
// failures' log is shared by the tests running at once, and theirs is told
// apart.
constexpr const char* MesaDoAparelho =
    "update or insert into clientes (codigo, nome, tipo) values (6, 'Mesa 6', 1) matching (codigo)";
std::string PedidoDoAparelho() {
    std::string script;
    for (const int produto : {10, 11, 10})
        script += "INSERT INTO pedidotemp (cliente, garcon, produto, quantidade, obs) VALUES (6, 1, " +
                  std::to_string(produto) + ", 1, '');";
    return "POST /eventos/confpedido HTTP/1.1\r\nHost: a\r\n" + std::string(Credenciais) +
           "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " +
           std::to_string(Codifica(script).size() + 4) + "\r\n\r\nsql=" + Codifica(script);
}
constexpr const char* ReenvioDoAparelho = "reenvio de confpedido (garçom 1, comanda 6)";

// A phone whose Wi-Fi goes quiet (no FIN, no RST) 150 ms after the last byte
// of its order, while the order's commit is held (by a row another terminal
// holds, or by a commit that takes its time): the order is stored while its
// link is down, and its reply never reaches it. Past the app's time-out its
// link comes back and the app sends the same bytes again: answered as
// stored, with nothing stored again and one line in pdv.log. Whether its app
// closed the first connection when it gave up (the FIN lost with the link)
// or left it open (its TCP acknowledging the reply late) changes nothing.
TEST_F(ServerComandas, WifiQueCalaDuranteOCommitGravaUmaVez) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    servidor_->Stop();
    EscreveRDW("TempoDoApp=2\r\n");
    servidor_->Start(0);
    AparelhoNaRede aparelho(0);
    TravaDeTeste trava;
    CommitDemorado commit;
    Grava(MesaDoAparelho);
    const std::string pedido = PedidoDoAparelho();
    for (const bool linhaPresa : {true, false}) {
        for (const bool fechaAoDesistir : {true, false}) {
            SCOPED_TRACE(std::string(linhaPresa ? "linha presa" : "commit demorado") +
                         (fechaAoDesistir ? ", o app fecha a conexão" : ", o app a deixa aberta"));
            Grava("delete from pedidotemp");
            linhaPresa ? trava.Prende() : commit.Arma();
            auto primeiro = std::make_unique<ClienteTcp>(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
            ASSERT_TRUE(primeiro->Conectado());
            ASSERT_TRUE(primeiro->Envia(pedido));
            const auto enviado = std::chrono::steady_clock::now();
            // The commit cannot be done before it is let go.
            if (!linhaPresa) {
                ASSERT_TRUE(CommitDemorado::Comecou());
            }
            std::this_thread::sleep_until(enviado + SilencioDepoisDoEnvio);
            aparelho.Cai();
            linhaPresa ? trava.Solta() : commit.Solta();
            ASSERT_TRUE(EsperaQue([] { return Linhas() == 3; })) << "gravado com o Wi-Fi calado";
            // The app gives up; its link comes back after that.
            std::this_thread::sleep_until(enviado + TempoDoAppNoTeste + 200ms);
            if (fechaAoDesistir) primeiro.reset();
            aparelho.Volta();

            const size_t log = TamanhoArquivo(ArquivoFalhas());
            ClienteTcp reenvio(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
            ASSERT_TRUE(reenvio.Envia(pedido));
            EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), R"({"resposta":"OK"})");
            EXPECT_EQ(Linhas(), 3) << "o reenvio não grava de novo";
            const std::string registrado = AcrescidoDesde(ArquivoFalhas(), log);
            const std::string linha = ReenvioDoAparelho;
            EXPECT_NE(registrado.find(linha), std::string::npos) << registrado;
            EXPECT_EQ(registrado.find(linha), registrado.rfind(linha)) << registrado;
        }
    }
    servidor_->Stop();  // its connections let the triggers go
}

// A phone whose Wi-Fi goes quiet while its order waits for a row another
// terminal holds, past the app's time-out (1 s here): its app gave up, so
// when the row is let go the order is rolled back rather than stored for
// nobody; the same bytes sent once the link is back are stored once, as a
// new order.
TEST_F(ServerComandas, WifiQueCalaAntesDoCommitNaoGrava) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    servidor_->Stop();
    EscreveRDW("TempoDoApp=1\r\n");
    servidor_->Start(0);
    AparelhoNaRede aparelho(0);
    TravaDeTeste trava;
    Grava(MesaDoAparelho);
    const std::string pedido = PedidoDoAparelho();
    trava.Prende();
    auto primeiro = std::make_unique<ClienteTcp>(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
    ASSERT_TRUE(primeiro->Envia(pedido));
    const auto enviado = std::chrono::steady_clock::now();
    std::this_thread::sleep_until(enviado + SilencioDepoisDoEnvio);
    aparelho.Cai();
    // Let go after the app's time-out, within the 2 s the order waits for the row.
    std::this_thread::sleep_until(enviado + 1s + 200ms);
    trava.Solta();
    ASSERT_TRUE(EsperaQue([] { return TravaDeTeste::TransacoesQueEsperam() == 0; }));
    EXPECT_EQ(Linhas(), 0) << "gravado para um aparelho que já tinha desistido";
    primeiro.reset();
    aparelho.Volta();
    const size_t log = TamanhoArquivo(ArquivoFalhas());
    ClienteTcp reenvio(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
    ASSERT_TRUE(reenvio.Envia(pedido));
    EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), R"({"resposta":"OK"})");
    EXPECT_EQ(Linhas(), 3);
    EXPECT_EQ(AcrescidoDesde(ArquivoFalhas(), log).find(ReenvioDoAparelho), std::string::npos);
    servidor_->Stop();  // its connections let the triggers go
}

// Three phones whose Wi-Fi goes quiet during their orders' commits (held by
// a row of their tab another terminal holds) while eight waiters post orders
// on loopback as fast as they are answered: each phone's order is stored
// once, and its resend answered from memory with one line each; every order
// of the others answered OK is stored (the same order posted again after its
// reply is a new round each time).
TEST_F(ServerComandas, WifiQueCalaSobCargaGravaCadaPedidoUmaVez) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    servidor_->Stop();
    EscreveRDW("TempoDoApp=2\r\n");
    servidor_->Start(0);
    constexpr int Aparelhos = 3, Carga = 8;
    constexpr int Mesas[Aparelhos] = {6, 8, 9};
    Grava("recreate table trava_mesas (mesa integer, x integer)");
    for (const int mesa : Mesas) {
        Grava("update or insert into clientes (codigo, nome, tipo) values (" + std::to_string(mesa) + ", 'Mesa " +
              std::to_string(mesa) + "', 1) matching (codigo)");
        Grava("insert into trava_mesas values (" + std::to_string(mesa) + ", 0)");
    }
    Grava("create or alter trigger trava_mesas for pedidotemp active before insert position 21 as "
          "begin update trava_mesas set x = x where mesa = new.cliente; end");
    const auto dosAparelhos = [] {
        return std::stoi(Consulta("select count(*) from pedidotemp where cliente in (6, 8, 9)"));
    };
    std::vector<std::unique_ptr<AparelhoNaRede>> aparelhos;
    std::vector<std::string> pedidos;
    for (int i = 0; i < Aparelhos; ++i) {
        aparelhos.push_back(std::make_unique<AparelhoNaRede>(i));
        std::string script;
        for (int l = 0; l < 3; ++l) script += Linha(10 + l % 2, "", Mesas[i]);
        pedidos.push_back(Formulario("confpedido", Codifica(script)));
    }

    std::atomic<bool> fim{false};
    std::atomic<int> respondidos{0}, falhas{0};
    struct TCarga {
        std::atomic<bool>& fim;
        std::vector<std::thread> garcons;
        void Para() {
            fim = true;
            for (auto& t : garcons)
                if (t.joinable()) t.join();
        }
        ~TCarga() { Para(); }
    } carga{fim, {}};
    for (int g = 0; g < Carga; ++g) {
        carga.garcons.emplace_back([&, g] {
            ClienteTcp c(servidor_->Port());
            const std::string pedido =
                Formulario("confpedido", Codifica(Linha(10, "carga " + std::to_string(g)) + Linha(11) + Linha(10)));
            while (!fim) {
                if (!c.Envia(pedido)) break;
                ClienteTcp::Corpo(c.Resposta()) == R"({"resposta":"OK"})" ? ++respondidos : ++falhas;
            }
        });
    }

    {
        const LinhasPresas terminal(*db_, "update trava_mesas set x = x + 1");
        std::vector<std::unique_ptr<ClienteTcp>> primeiros;
        for (int i = 0; i < Aparelhos; ++i) {
            primeiros.push_back(
                std::make_unique<ClienteTcp>(ClienteTcp::TConectado{aparelhos[i]->Conecta(servidor_->Port())}));
            ASSERT_TRUE(primeiros.back()->Envia(pedidos[i]));
        }
        std::this_thread::sleep_for(SilencioDepoisDoEnvio);
        for (auto& aparelho : aparelhos) aparelho->Cai();
        // The rows go with the terminal: the orders go on, their phones quiet.
    }
    ASSERT_TRUE(EsperaQue([&] { return dosAparelhos() == 3 * Aparelhos; })) << "gravados com o Wi-Fi calado";
    std::this_thread::sleep_for(TempoDoAppNoTeste + 200ms);
    for (auto& aparelho : aparelhos) aparelho->Volta();

    const size_t log = TamanhoArquivo(ArquivoFalhas());
    for (int i = 0; i < Aparelhos; ++i) {
        ClienteTcp reenvio(ClienteTcp::TConectado{aparelhos[i]->Conecta(servidor_->Port())});
        ASSERT_TRUE(reenvio.Envia(pedidos[i]));
        EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), R"({"resposta":"OK"})") << i;
    }
    carga.Para();
    EXPECT_EQ(dosAparelhos(), 3 * Aparelhos) << "nenhum pedido dos aparelhos gravado de novo";
    EXPECT_EQ(falhas, 0);
    EXPECT_GT(respondidos, 0);
    EXPECT_EQ(Linhas() - dosAparelhos(), 3 * respondidos) << "cada pedido respondido OK gravado";
    const std::string registrado = AcrescidoDesde(ArquivoFalhas(), log);
    for (const int mesa : Mesas)
        EXPECT_EQ(Ocorrencias(registrado, "reenvio de confpedido (garçom 1, comanda " + std::to_string(mesa) + ")"), 1u)
            << registrado;
    servidor_->Stop();
    Grava("drop trigger trava_mesas");
    Grava("drop table trava_mesas");
    Grava("delete from pedidotemp");
}

// A phone that read its reply and sends the same order again on purpose
// (a second round of the same items) gets it stored again: on the same
// connection, on a new one, and after its Wi-Fi went quiet for longer than
// the app's time-out once the reply was read. Nothing is taken for a resend.
TEST_F(ServerComandas, PedidoRecebidoEEnviadoDeNovoEOutraRodada) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    servidor_->Stop();
    EscreveRDW("TempoDoApp=2\r\n");
    servidor_->Start(0);
    AparelhoNaRede aparelho(0);
    Grava(MesaDoAparelho);
    const std::string pedido = PedidoDoAparelho();
    const size_t log = TamanhoArquivo(ArquivoFalhas());
    ClienteTcp c(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
    for (int vez = 0; vez < 2; ++vez) {
        ASSERT_TRUE(c.Envia(pedido));
        EXPECT_EQ(ClienteTcp::Corpo(c.Resposta()), R"({"resposta":"OK"})") << vez;
    }
    {
        ClienteTcp nova(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
        ASSERT_TRUE(nova.Envia(pedido));
        EXPECT_EQ(ClienteTcp::Corpo(nova.Resposta()), R"({"resposta":"OK"})");
    }
    aparelho.Cai();
    std::this_thread::sleep_for(TempoDoAppNoTeste + 200ms);
    aparelho.Volta();
    ASSERT_TRUE(c.Envia(pedido));
    EXPECT_EQ(ClienteTcp::Corpo(c.Resposta()), R"({"resposta":"OK"})");
    EXPECT_EQ(Linhas(), 12);
    EXPECT_EQ(AcrescidoDesde(ArquivoFalhas(), log).find(ReenvioDoAparelho), std::string::npos);
}

// The phones below wait for their reply as the app does by default (a
// minute, TempoDoApp as installed). Eight phones, each in a network
// namespace of its own, send an order whose commit takes its time; 150 ms
// after the send each one's Wi-Fi goes silent (four with the link down, four
// with the link up and both ways black-holed), the commits go on and each
// order is stored into its silent link; the link comes back after 10, 35, 45
// or 55 s. What each phone showed decides what the same order sent next must
// do: read within its minute (the reply retransmitted by the system), the
// same order on the same kept-alive connection (or a new one, when the
// server's idle deadline closed that one: the phone reads its end after the
// reply) is a second round and is stored; not read (the app gave up),
// the resend on a new connection is answered as stored and stores nothing.
// A phone whose link was down 10 s must have read its reply. The eight run
// at once.
TEST_F(ServerComandas, SilencioDuranteOCommitComOAppEsperandoSeuMinuto) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    constexpr auto MinutoDoApp = std::chrono::duration_cast<std::chrono::milliseconds>(TServerComandas::TempoDoAppPadrao);
    // The commits wait until the links went quiet: a row held instead would
    // have the orders give up on it (they wait 2 s) while eight links are
    // silenced on a busy machine.
    CommitDemorado commit;
    Grava(MesaDoAparelho);
    struct TAparelho {
        int silencio;  // seconds
        bool cai;      // the link goes down; otherwise black-holed
        std::unique_ptr<AparelhoNaRede> rede;
        std::string pedido;
        std::unique_ptr<ClienteTcp> conexao;
        std::chrono::steady_clock::time_point enviado;
        bool leu = false;
        std::string segunda;
    };
    std::vector<TAparelho> aparelhos;
    for (const bool cai : {true, false})
        for (const int silencio : {10, 35, 45, 55}) aparelhos.push_back({silencio, cai, {}, {}, {}, {}, false, {}});
    const auto dele = [](size_t i) {
        return "select count(*) from pedidotemp where obs = 'aparelho " + std::to_string(i) + "'";
    };
    for (size_t i = 0; i < aparelhos.size(); ++i) {
        auto& a = aparelhos[i];
        a.rede = std::make_unique<AparelhoNaRede>(static_cast<int>(i));
        a.pedido = Formulario("confpedido", Codifica(Linha(10, "aparelho " + std::to_string(i), 6) +
                                                     Linha(11, "aparelho " + std::to_string(i), 6)));
    }
    commit.Arma();
    for (auto& a : aparelhos) {
        a.conexao = std::make_unique<ClienteTcp>(ClienteTcp::TConectado{a.rede->Conecta(servidor_->Port())});
        ASSERT_TRUE(a.conexao->Envia(a.pedido));
        a.enviado = std::chrono::steady_clock::now();
    }
    ASSERT_TRUE(CommitDemorado::Comecou(static_cast<int>(aparelhos.size()))) << "os commits esperam";
    std::this_thread::sleep_until(aparelhos.back().enviado + SilencioDepoisDoEnvio);
    const auto calou = std::chrono::steady_clock::now();
    for (auto& a : aparelhos) a.cai ? a.rede->Cai() : a.rede->Cala();
    commit.Solta();
    std::vector<std::thread> fones;
    for (size_t i = 0; i < aparelhos.size(); ++i) {
        fones.emplace_back([&, i] {
            auto& a = aparelhos[i];
            std::this_thread::sleep_until(calou + std::chrono::seconds(a.silencio));
            a.cai ? a.rede->Volta() : a.rede->Fala();
            const auto resta =
                std::chrono::duration_cast<std::chrono::milliseconds>(a.enviado + MinutoDoApp - std::chrono::steady_clock::now());
            a.leu = ClienteTcp::Corpo(a.conexao->Resposta(std::max(resta, 1ms))) == R"({"resposta":"OK"})";
            if (a.leu) {
                // A second round of the same items on the same connection;
                // on a new one when the server closed that one (idle past
                // its deadline during the silence), as the app's HTTP client
                // does when it finds its kept connection ended.
                if (a.conexao->Envia(a.pedido)) a.segunda = ClienteTcp::Corpo(a.conexao->Resposta(30s));
                if (!a.segunda.empty() || !a.conexao->Fechada(10s)) return;
                ClienteTcp nova(ClienteTcp::TConectado{a.rede->Conecta(servidor_->Port())});
                if (nova.Envia(a.pedido)) a.segunda = ClienteTcp::Corpo(nova.Resposta(30s));
                return;
            }
            a.conexao.reset();  // the app gives up on it
            ClienteTcp reenvio(ClienteTcp::TConectado{a.rede->Conecta(servidor_->Port())});
            if (reenvio.Envia(a.pedido)) a.segunda = ClienteTcp::Corpo(reenvio.Resposta(30s));
        });
    }
    for (auto& f : fones) f.join();
    for (size_t i = 0; i < aparelhos.size(); ++i) {
        const auto& a = aparelhos[i];
        SCOPED_TRACE(std::to_string(a.silencio) + " s de silêncio, " + (a.cai ? "enlace caído" : "enlace mudo") +
                     (a.leu ? ": o app mostrou OK" : ": o app desistiu"));
        EXPECT_EQ(a.segunda, R"({"resposta":"OK"})");
        EXPECT_EQ(Consulta(dele(i)), a.leu ? "4" : "2") << (a.leu ? "a segunda rodada gravada" : "o reenvio gravado uma vez");
        if (a.silencio == 10 && a.cai) {
            EXPECT_TRUE(a.leu) << "a resposta chega com a retransmissão seguinte";
        }
    }
    servidor_->Stop();  // its connections let the triggers go
}

// A reply acknowledged is received whatever comes after it on the same
// connection: an order, then a catalogue of megabytes the phone does not
// read yet (its bytes wait in the server's buffer, unacknowledged), then
// the same order from the phone on another connection is a second round.
TEST_F(ServerComandas, RespostaSeguinteNaMesmaConexaoNaoEscondeARecebida) {
    servidor_->Stop();
    EscreveRDW("TempoDoApp=2\r\n");  // the app's time-out only bounds the watch here
    servidor_->Start(0);
    std::string foto;
    for (int i = 0; i < 34'000; ++i) foto += "abc";
    const TFotos fotos(3, 2000, 100, [&foto](int) { return foto; }, "Fotos");
    const std::string pedido = Formulario("confpedido", Codifica(Linha(10, "rodada")));
    ClienteTcp c(servidor_->Port());
    ASSERT_TRUE(c.Envia(pedido));
    ASSERT_EQ(ClienteTcp::Corpo(c.Resposta()), R"({"resposta":"OK"})");
    ASSERT_TRUE(c.Envia(std::string("GET /eventos/sincronizardados HTTP/1.1\r\nHost: a\r\n") + Credenciais + "\r\n"));
    ClienteTcp outra(servidor_->Port());
    ASSERT_TRUE(outra.Envia(pedido));
    EXPECT_EQ(ClienteTcp::Corpo(outra.Resposta()), R"({"resposta":"OK"})");
    EXPECT_EQ(Consulta("select count(*) from pedidotemp where obs = 'rodada'"), "2");
}

// A phone silent during its commit (the order stored, its reply never
// acknowledged) whose resend comes after the server was made anew (the
// program killed and started again: nothing of it in memory), 10 minutes
// later (past what memory keeps), more than an hour later (past the time of
// resends: the same bytes are a table's next request, as a bill asked again)
// or a day later (past what the database keeps): the first two are answered
// as stored and store nothing again; the last two are a new round. Once the
// resend's reply was read, the same order again is a new round too.
TEST_F(ServerComandas, ReenvioDepoisDeReinicioOuDezMinutosGravaUmaVez) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    AparelhoNaRede aparelho(0);
    TravaDeTeste trava;
    Grava(MesaDoAparelho);
    const std::string pedido = PedidoDoAparelho();
    const struct {
        const char* quando;
        const char* atras;  // how far back the stored reply is moved
        int depois;         // lines after the resend
    } casos[] = {{"logo depois de reiniciar", nullptr, 3}, {"10 minutos depois", "10 minute", 3},
                 {"mais de uma hora depois", "61 minute", 6}, {"um dia depois", "25 hour", 6}};
    for (const auto& caso : casos) {
        SCOPED_TRACE(caso.quando);
        Grava("delete from pedidotemp");
        trava.Prende();
        auto primeiro = std::make_unique<ClienteTcp>(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
        ASSERT_TRUE(primeiro->Envia(pedido));
        ASSERT_TRUE(EsperaQue([] { return TravaDeTeste::TransacoesQueEsperam() == 1; }));
        aparelho.Cai();
        trava.Solta();
        ASSERT_TRUE(EsperaQue([] { return Linhas() == 3; })) << "gravado com o Wi-Fi calado";
        // The program is killed: its watch and its memory go.
        servidor_.reset();
        if (caso.atras)
            Grava(std::string("update respostas_app set momento = dateadd(-") + caso.atras + " to momento)");
        servidor_ = std::make_unique<TServerComandas>(*dm_);
        servidor_->Start(0);
        primeiro.reset();
        aparelho.Volta();
        ClienteTcp reenvio(ClienteTcp::TConectado{aparelho.Conecta(servidor_->Port())});
        ASSERT_TRUE(reenvio.Envia(pedido));
        EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), R"({"resposta":"OK"})");
        EXPECT_EQ(Linhas(), caso.depois);
        ASSERT_TRUE(reenvio.Envia(pedido));
        EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), R"({"resposta":"OK"})");
        EXPECT_EQ(Linhas(), caso.depois + 3) << "lida a resposta, a mesma rodada é outra";
    }
    servidor_->Stop();  // its connections let the triggers go
}

// A phone whose Wi-Fi went quiet during its commit rejoins it with another
// address and sends the same bytes again, its app still waiting its minute:
// the reply to its old address is being retransmitted unanswered, so the
// resend is answered at once (well before that reply's minute runs out) as
// stored, nothing stored again; the old reply then counts as not received
// (its phone acknowledging it later changes nothing), and the resend's reply
// read, the same bytes are a new round, after a restart too (the
// acknowledgement written by its own connection). A phone that read its OK
// and sends the same bytes from another address sends a new round: a healthy
// connection's acknowledgement is waited for, not guessed.
TEST_F(ServerComandas, ReenvioDeOutroEnderecoRespondidoLogoSeOPrimeiroCalou) {
    if (!AparelhoNaRede::Possivel()) GTEST_SKIP() << "sem root: não há como fazer a rede do aparelho";
    constexpr auto MeioMinutoDoApp = TServerComandas::TempoDoAppPadrao / 2;
    TravaDeTeste trava;
    Grava(MesaDoAparelho);
    const std::string pedido = PedidoDoAparelho();
    for (const bool calou : {true, false}) {
        SCOPED_TRACE(calou ? "o Wi-Fi calou durante o commit" : "o aparelho leu o OK");
        Grava("delete from pedidotemp");
        AparelhoNaRede antes(0), depois(1);
        trava.Prende();
        ClienteTcp primeiro(ClienteTcp::TConectado{antes.Conecta(servidor_->Port())});
        ASSERT_TRUE(primeiro.Envia(pedido));
        ASSERT_TRUE(EsperaQue([] { return TravaDeTeste::TransacoesQueEsperam() == 1; }));
        if (calou) antes.Cai();
        trava.Solta();
        if (calou) {
            ASSERT_TRUE(EsperaQue([] { return Linhas() == 3; })) << "gravado com o Wi-Fi calado";
        } else {
            ASSERT_EQ(ClienteTcp::Corpo(primeiro.Resposta()), R"({"resposta":"OK"})");
        }
        ClienteTcp reenvio(ClienteTcp::TConectado{depois.Conecta(servidor_->Port())});
        ASSERT_TRUE(reenvio.Envia(pedido));
        EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta(MeioMinutoDoApp)), R"({"resposta":"OK"})");
        EXPECT_EQ(Linhas(), calou ? 3 : 6);
        if (!calou) continue;
        // The old reply reaches its phone by a retransmission once its link is back.
        antes.Volta();
        EXPECT_EQ(ClienteTcp::Corpo(primeiro.Resposta(MeioMinutoDoApp)), R"({"resposta":"OK"})");
        ASSERT_TRUE(reenvio.Envia(pedido));
        EXPECT_EQ(ClienteTcp::Corpo(reenvio.Resposta()), R"({"resposta":"OK"})");
        EXPECT_EQ(Linhas(), 6) << "lida a resposta do reenvio, a mesma rodada é outra";
        servidor_ = std::make_unique<TServerComandas>(*dm_);
        servidor_->Start(0);
        ClienteTcp depoisDoReinicio(ClienteTcp::TConectado{depois.Conecta(servidor_->Port())});
        ASSERT_TRUE(depoisDoReinicio.Envia(pedido));
        EXPECT_EQ(ClienteTcp::Corpo(depoisDoReinicio.Resposta()), R"({"resposta":"OK"})");
        EXPECT_EQ(Linhas(), 9) << "reiniciado o programa, o banco sabe que o reenvio foi lido";
    }
    servidor_->Stop();  // its connections let the triggers go
}

// 32 waiters' forms of 8 MB at once: their decoded fields go back to the
// system like the bodies do, whatever the event. The same 32 forms, small,
// set the mark: the workers and the database connections they take stay.
TEST_F(ServerComandas, FormulariosGrandesNaoFicamNaMemoria) {
    constexpr size_t MB = 1024 * 1024;
    const std::string campoGrande(8 * MB - 4, 'a');
    auto responde = [](ClienteTcp& c) { return ClienteTcp::Status(c.Resposta(60s)) == 200; };
    for (const char* evento : {"teste", "confpedido"}) {
        // Made before the mark: the client's own copy is not what is measured.
        const std::string grande = Formulario(evento, campoGrande);
        EXPECT_EQ(Garcons(32, 1, Formulario(evento, Codifica(Linha(10))), responde), 32) << evento;
        const size_t inicio = MemoriaResidente();
        EXPECT_EQ(Garcons(32, 1, grande, responde), 32) << evento;
        EXPECT_LT(MemoriaResidente(), inicio + 16 * MB) << evento;
    }
}

// Whatever the sizes of what comes and goes, the memory goes back: after each
// sequence the process is within 10 MB of where it was before it (64 waiters
// reading the small catalogue set the first mark: the workers, their
// database connections, the buffers they keep). 160 forms just under a
// megabyte, of an order refused at its last line and of the connection test; a
// catalogue of 13.7 MB (100 products with a photo of 100 KB) read by eight
// waiters at once, and by 64 that read it slowly (meanwhile the server holds
// a piece of each reply, not the replies); 4,000 connections that sent 31 KB
// of a head and went away.
TEST_F(ServerComandas, MemoriaVoltaDepoisDeQualquerSequencia) {
    constexpr size_t MB = 1024 * 1024;
    AumentaLimiteDeArquivos();
    // 100 products with a photo of 100 KB each, made by the sequence that reads them.
    std::optional<TFotos> fotos;

    // Each reply read a piece every `pausa` without keeping it: a 200 with a
    // body of `corpo` bytes or more.
    auto descarta = [](std::chrono::milliseconds pausa, size_t corpo) {
        return [=](ClienteTcp& c) {
            size_t lido = 0;
            return ClienteTcp::Status(c.RespostaDescartada(lido, 120s, pausa)) == 200 && lido >= corpo;
        };
    };
    const std::string sincroniza =
        std::string("GET /eventos/sincronizardados HTTP/1.1\r\nHost: a\r\n") + Credenciais + "\r\n";
    std::string pedidoGrande;
    while (pedidoGrande.size() < MB - 2 * 1024)
        pedidoGrande += "insert into pedidotemp (cliente, garcon, produto, quantidade, obs) values (5, 1, 10, 1, '" +
                        std::string(150, 'o') + "');";
    pedidoGrande += "insert into pedidotemp (cliente, produto, obs) values (5, 10, '" + std::string(256, 'o') + "')";
    const std::string quaseUmMega = std::string(MB - 1024, 'a');

    const struct {
        const char* nome;
        std::function<void()> sequencia;
        size_t pico;  // the most the process may grow meanwhile
    } sequencias[] = {
        {"160 formulários de quase 1 MB",
         [&] {
             EXPECT_EQ(Garcons(32, 3, Formulario("confpedido", pedidoGrande), descarta(0ms, 60)), 96);
             EXPECT_EQ(Garcons(32, 2, Formulario("teste", quaseUmMega), descarta(0ms, 10)), 64);
         },
         SIZE_MAX},
        {"catálogo grande, 8 garçons",
         [&] {
             fotos.emplace(1, 1000, 100, [](int i) { return std::string(100 * 1024, static_cast<char>(i)); });
             EXPECT_EQ(Garcons(8, 2, sincroniza, descarta(0ms, 13 * MB)), 16);
         },
         128 * MB},
        {"catálogo grande, 64 leitores lentos",
         [&] { EXPECT_EQ(Garcons(64, 1, sincroniza, descarta(2ms, 13 * MB)), 64); }, 128 * MB},
        {"4.000 cabeçalhos anônimos de 31 KB",
         [&] {
             const std::string cabeca = "GET /eventos/teste HTTP/1.1\r\nX-Longo: " + std::string(31 * 1024, 'a');
             std::vector<std::unique_ptr<ClienteTcp>> anonimas;
             for (int i = 0; i < 4000; ++i) {
                 static const char* const origens[] = {"127.0.0.1", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
                 anonimas.push_back(std::make_unique<ClienteTcp>(servidor_->Port(), origens[i % 4]));
                 anonimas.back()->Envia(cabeca);
             }
         },
         SIZE_MAX},
    };
    // The small catalogue to 64 waiters at once takes every worker and
    // database connection the sequences may take: the mark is set after it.
    EXPECT_EQ(Garcons(64, 1, sincroniza, descarta(0ms, 100)), 64);
    for (const auto& s : sequencias) {
        const size_t inicio = MemoriaResidente();
        std::atomic<bool> fim{false};
        std::atomic<size_t> pico{inicio};
        std::thread medidor([&] {
            while (!fim) {
                pico = std::max(pico.load(), MemoriaResidente());
                std::this_thread::sleep_for(10ms);
            }
        });
        s.sequencia();
        fim = true;
        medidor.join();
        // The server closes the connections the clients left as it notices
        // them, and gives their memory back on its next turn after: on a busy
        // machine that takes what it takes, and is waited for.
        EXPECT_TRUE(EsperaQue([&] { return servidor_->Conexoes() == 0; })) << s.nome << ": conexões abertas";
        size_t agora = MemoriaResidente();
        EsperaQue([&] { return (agora = MemoriaResidente()) < inicio + 10 * MB; });
        EXPECT_LT(agora, inicio + 10 * MB) << s.nome << ": " << inicio / MB << " MB antes, " << agora / MB << " depois";
        EXPECT_LT(pico - inicio, s.pico) << s.nome << ": " << inicio / MB << " MB antes, pico " << pico / MB;
    }
}

// Readers of the catalogue never starve the other waiters: 200 clients from
// four addresses asking for a catalogue of 13.7 MB (100 products with a
// photo of 100 KB) and not reading it leave a waiter's getGarcons answered
// at once, and the readers of the catalogue share its builds: the replies'
// files hold a few copies of it, not one a reader.
TEST_F(ServerComandas, LeitoresDoCatalogoNaoParamOsGarcons) {
    constexpr size_t MB = 1024 * 1024;
    AumentaLimiteDeArquivos();
    const TFotos fotos(1, 1000, 100, [](int i) { return std::string(100 * 1024, static_cast<char>(i)); });
    const std::string sincroniza =
        std::string("GET /eventos/sincronizardados HTTP/1.1\r\nHost: a\r\n") + Credenciais + "\r\n";
    static const char* const origens[] = {"127.0.0.1", "127.0.0.3", "127.0.0.4", "127.0.0.5"};
    std::vector<std::unique_ptr<ClienteTcp>> leitores;
    for (int i = 0; i < 200; ++i) {
        leitores.push_back(std::make_unique<ClienteTcp>(servidor_->Port(), origens[i % 4]));
        ASSERT_TRUE(leitores.back()->Envia(sincroniza));
    }
    auto garcom = Cliente();
    for (int i = 0; i < 5; ++i) {
        const auto inicio = std::chrono::steady_clock::now();
        auto r = garcom->Get("/eventos/getGarcons");
        ASSERT_TRUE(r);
        EXPECT_EQ(r->status, 200);
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 2s) << "getGarcons " << i;
        std::this_thread::sleep_for(300ms);
    }
    EXPECT_LT(TCorpoHttp::EmArquivos(), 4 * 14 * MB);
}

// Scripts of a megabyte that the form refuses at their first tokens, eight
// at a time: each is refused at once, and the memory they took goes back to
// the system (the same orders, small, set the mark).
TEST_F(ServerComandas, ScriptsGrandesRecusadosNaoFicamNaMemoria) {
    constexpr size_t MB = 1024 * 1024;
    // Each waiter sends four orders on one kept-alive connection; the
    // requests are made once, so the client side of this process keeps no
    // memory of its own for them.
    auto recusado = [](ClienteTcp& c) {
        return ClienteTcp::Corpo(c.Resposta(60s)) == R"({"resposta":"Erro ao confirmar pedido"})";
    };
    EXPECT_EQ(Garcons(8, 4, Formulario("confpedido", "("), recusado), 32);
    const size_t inicio = MemoriaResidente();
    EXPECT_EQ(Garcons(8, 4, Formulario("confpedido", std::string(MB, '(')), recusado), 32);
    EXPECT_LT(MemoriaResidente(), inicio + 10 * MB);
}

// One address opening 5,000 connections that never send a byte, and
// reopening each as soon as the server closes it, keeps a waiter from another
// address neither out nor waiting: his kept-alive connection and his new
// ones are answered within a second.
TEST_F(ServerComandas, InundacaoDeConexoesNaoBarraOGarcom) {
    AumentaLimiteDeArquivos();
    const std::string pedido = std::string("GET /eventos/teste HTTP/1.1\r\nHost: a\r\n") + Credenciais + "\r\n";
    ClienteTcp mantida(servidor_->Port(), "127.0.0.2");
    ASSERT_TRUE(mantida.Envia(pedido));
    ASSERT_EQ(ClienteTcp::Status(mantida.Resposta()), 200);

    InundacaoTcp inundacao(servidor_->Port(), 5000);
    // The server full of the flood's connections (at most 4,096: the flood makes room for itself).
    ASSERT_TRUE(EsperaConexoes(4000)) << "as conexões da inundação aceitas";
    for (int i = 0; i < 10; ++i) {
        auto inicio = std::chrono::steady_clock::now();
        ASSERT_TRUE(mantida.Envia(pedido));
        EXPECT_EQ(ClienteTcp::Corpo(mantida.Resposta(1s)), R"({"conexao":"OK"})") << "conexão mantida, pedido " << i;
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 1s);

        inicio = std::chrono::steady_clock::now();
        ClienteTcp nova(servidor_->Port(), "127.0.0.2");
        nova.Envia(pedido);
        EXPECT_EQ(ClienteTcp::Corpo(nova.Resposta(1s)), R"({"conexao":"OK"})") << "conexão nova, pedido " << i;
        EXPECT_LT(std::chrono::steady_clock::now() - inicio, 1s);
    }
    // The server closes the flood's idle connections (the oldest make room
    // past 4,096; the rest at their idle time), and the flood reopens them,
    // on its own thread, in its own time.
    EXPECT_TRUE(EsperaQue([&] { return inundacao.Abertas() > 5000u; }))
        << "o servidor fechou conexões ociosas e elas foram reabertas";
}

// A waiter behind the same address as a connection flood (a bar's shared
// NAT): 2,000 connections that never send a byte, reopened as soon as the
// server closes them, and 64 that send a request head a byte at a time,
// never make one of his 220 orders, each sent on a new connection, fail;
// each is stored once.
TEST_F(ServerComandas, InundacaoDoMesmoEnderecoNaoDerrubaPedidos) {
    AumentaLimiteDeArquivos();
    InundacaoTcp inundacao(servidor_->Port(), 2000);
    std::vector<std::unique_ptr<ClienteTcp>> lentas;
    for (int i = 0; i < 64; ++i) {
        lentas.push_back(std::make_unique<ClienteTcp>(servidor_->Port()));
        lentas.back()->Envia("POST /eventos/confpedido HTTP/1.1\r\nX-Lento: ");
    }
    std::atomic<bool> fim{false};
    std::thread gotejamento([&] {
        while (!fim) {
            for (auto& c : lentas) c->Envia("a");
            std::this_thread::sleep_for(200ms);
        }
    });
    ASSERT_TRUE(EsperaConexoes(2000 + 64)) << "as conexões da inundação aceitas";

    constexpr int Garcons = 4, PedidosPorGarcom = 55;
    std::atomic<int> aceitos{0};
    std::vector<std::thread> garcons;
    for (int g = 0; g < Garcons; ++g) {
        garcons.emplace_back([&, g] {
            for (int i = 0; i < PedidosPorGarcom; ++i) {
                auto c = Cliente();
                c->set_keep_alive(false);
                const std::string obs = "pedido " + std::to_string(g) + "-" + std::to_string(i);
                auto r = c->Post("/eventos/confpedido", httplib::Params{{"sql", Linha(10, obs)}});
                if (r && r->body == R"({"resposta":"OK"})") ++aceitos;
            }
        });
    }
    for (auto& t : garcons) t.join();
    fim = true;
    gotejamento.join();
    EXPECT_EQ(aceitos, Garcons * PedidosPorGarcom);
    EXPECT_EQ(Consulta("select count(*) || ' ' || count(distinct obs) from pedidotemp"), "220 220");
}

// The connections one address may hold come from rota.ini [RDW]
// ConexoesPorEndereco.
TEST_F(ServerComandas, ConexoesPorEnderecoDoRotaIni) {
    servidor_->Stop();
    EscreveRDW("ConexoesPorEndereco=2\r\n");
    TDM dm(pasta_);
    TServerComandas servidor(dm);
    servidor.Start(0);
    const std::string pedido = std::string("GET /eventos/teste HTTP/1.1\r\nHost: a\r\n") + Credenciais + "\r\n";
    std::vector<std::unique_ptr<ClienteTcp>> conexoes;
    for (int i = 0; i < 2; ++i) {
        conexoes.push_back(std::make_unique<ClienteTcp>(servidor.Port()));
        ASSERT_TRUE(conexoes.back()->Envia(pedido));
        ASSERT_EQ(ClienteTcp::Status(conexoes.back()->Resposta()), 200);
    }
    EXPECT_TRUE(ClienteTcp(servidor.Port()).Fechada(2s)) << "a terceira do mesmo endereço";
    ClienteTcp outro(servidor.Port(), "127.0.0.2");
    ASSERT_TRUE(outro.Envia(pedido));
    EXPECT_EQ(ClienteTcp::Status(outro.Resposta()), 200);
}

TEST_F(ServerComandas, PortaEmUsoEReinicio) {
    const int porta = servidor_->Port();
    EXPECT_TRUE(servidor_->Active());
    TServerComandas outro(*dm_);
    try {
        outro.Start(porta);
        FAIL() << "a porta em uso deveria ser recusada";
    } catch (const Exception& e) {
        EXPECT_NE(std::string(e.what()).find(std::to_string(porta)), std::string::npos);
    }
    EXPECT_FALSE(outro.Active());

    servidor_->Stop();
    EXPECT_FALSE(servidor_->Active());
    EXPECT_FALSE(Cliente()->Get("/eventos/teste"));
    outro.Start(porta);
    EXPECT_TRUE(outro.Active());
    EXPECT_EQ(outro.Port(), porta);
    auto c = std::make_unique<httplib::Client>("127.0.0.1", porta);
    c->set_basic_auth(UsuarioDoTeste, SenhaDoTeste);
    EXPECT_EQ(c->Get("/eventos/teste")->body, R"({"conexao":"OK"})");
    outro.Stop();
}

TEST_F(ServerComandas, RegraDeInicioNaAbertura) {
    const std::tuple<const char*, const char*, bool> casos[] = {
        {"SERVIDOR", "S", true}, {"SERVIDOR", "N", false}, {"CLIENTE", "S", false}, {"servidor", "S", false}};
    for (const auto& [modulo, abre, esperado] : casos) {
        dm_->rota.vmodulo = modulo;
        dm_->rota.vAbreRDW = abre;
        EXPECT_EQ(IniciaServidorRDWNaAbertura(*dm_), esperado) << modulo << " " << abre;
    }
}

} // namespace
