// The HTTP layer of the REST server on 127.0.0.1, with small limits so each
// one shows: a handler that echoes the request, credentials "ok"; the paths
// under /lista are shared large replies of megabytes, built a piece at a time.
#include <gtest/gtest.h>
#include <sys/mount.h>

#include <atomic>
#include <cstdlib>
#include <fstream>
#include <functional>
#include <memory>
#include <set>
#include <thread>
#include <vector>

#include "platform/os/RegistroFalhas.h"
#include "pos/rest/uServidorHttp.h"
#include "tests/support/ClienteTcp.h"
#include "tests/support/EsperaQue.h"
#include "tests/support/MemoriaProcesso.h"
#include "tests/support/TempDir.h"

namespace {

using namespace std::chrono_literals;

class ServidorHttp : public ::testing::Test {
protected:
    void Inicia(TLimitesHttp limites = Limites()) {
        TServidorHttp::TTratadores tratadores{
            [this](const TCabecalhoHttp& c) {
                if (c.Autorizacao != "ok") return TAdmissao{TRespostaHttp{401, "text/plain", "nao", {}, {}, {}}};
                TAdmissao admissao;
                if (c.Caminho.starts_with("/lista")) {
                    admissao.Compartilhada = true;
                    ++listasAdmitidas_;
                }
                return admissao;
            },
            [this](const TRequisicaoHttp& r) {
                if (r.Caminho.starts_with("/lista")) return Lista(r);
                if (r.Caminho == "/demora") {
                    ++demoras_;
                    std::this_thread::sleep_for(300ms);
                }
                if (r.Caminho == "/trava") {
                    ++travados_;
                    while (!solta_) std::this_thread::sleep_for(1ms);
                    --travados_;
                }
                if (r.Caminho == "/escreve") ++escritas_;
                std::string eco = r.Metodo + " " + r.Caminho;
                for (const auto& [nome, valor] : r.Campos) eco += " " + nome + "=" + valor;
                return TRespostaHttp{200, "text/plain", eco, {}, {}, {}};
            },
        };
        servidor_ = std::make_unique<TServidorHttp>(0, std::move(tratadores), limites);
    }
    static TLimitesHttp Limites() {
        TLimitesHttp l;
        l.Corpo = 1024;
        l.PrazoOcioso = 500ms;
        l.PrazoOciosoAnonima = 500ms;
        l.PrazoCabecalho = 500ms;
        l.PrazoDescarte = 500ms;
        l.Trabalhadores = 4;
        return l;
    }
    // A reply of `mb` megabytes (query "mb", default 4) built a piece of 64 KB
    // every `pausa` milliseconds (query "pausa", default 0), each counted;
    // with the query "segura=1" its build holds after its first piece until
    // solta_.
    TRespostaHttp Lista(const TRequisicaoHttp& r) {
        ++construcoes_;
        struct Fim {
            std::atomic<int>& n;
            ~Fim() { ++n; }
        } fim{encerradas_};  // counted however the build ends
        const auto campo = [&r](const char* nome, int padrao) {
            auto it = r.Campos.find(std::string_view(nome));
            return it == r.Campos.end() ? padrao : std::stoi(std::string(it->second.data(), it->second.size()));
        };
        const int pedacos = campo("mb", 4) * 16;
        const auto pausa = std::chrono::milliseconds(campo("pausa", 0));
        TCorpoHttp corpo;
        const bool segura = campo("segura", 0) != 0;
        for (int i = 0; i < pedacos; ++i) {
            std::this_thread::sleep_for(pausa);
            corpo.Acrescenta(std::string(64 * 1024, static_cast<char>('a' + i % 26)));
            ++pedacos_;
            while (segura && !solta_) std::this_thread::sleep_for(1ms);
        }
        return TRespostaHttp{200, "text/plain", std::move(corpo), {}, {}, {}};
    }

    std::unique_ptr<ClienteTcp> Conecta() { return std::make_unique<ClienteTcp>(servidor_->Porta()); }
    // Waits until the server holds `n` connections.
    bool EsperaConexoes(size_t n) {
        return EsperaQue([&] { return servidor_->Conexoes() == n; });
    }

    // A client of address `origem` that sent a GET of `alvo` and reads nothing yet.
    std::unique_ptr<ClienteTcp> Pede(const std::string& origem, const std::string& alvo) {
        auto cliente = std::make_unique<ClienteTcp>(servidor_->Porta(), origem.c_str());
        EXPECT_TRUE(cliente->Envia(Get(alvo)));
        return cliente;
    }
    static std::string Get(const std::string& alvo, const std::string& extra = "") {
        return "GET " + alvo + " HTTP/1.1\r\nHost: x\r\nAuthorization: ok\r\n" + extra + "\r\n";
    }
    static std::string Post(const std::string& alvo, const std::string& corpo, const std::string& extra = "") {
        return "POST " + alvo + " HTTP/1.1\r\nHost: x\r\nAuthorization: ok\r\n" +
               "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: " + std::to_string(corpo.size()) +
               "\r\n" + extra + "\r\n" + corpo;
    }

    std::unique_ptr<TServidorHttp> servidor_;
    std::atomic<int> construcoes_{0};  // of large replies begun
    std::atomic<int> pedacos_{0};      // of them written
    std::atomic<int> encerradas_{0};   // of them ended, finished or stopped
    std::atomic<int> demoras_{0};      // requests of /demora begun
    std::atomic<int> travados_{0};     // requests of /trava holding their worker until solta_
    std::atomic<bool> solta_{false};
    std::atomic<int> escritas_{0};     // requests of /escreve done (an event that writes)
    std::atomic<int> listasAdmitidas_{0};  // heads of large replies read and let go on
};

// A refused one ends the connection: what was sent after it is not answered.
TEST_F(ServidorHttp, PedidosEmSequenciaNaMesmaConexaoSaoRespondidosEmOrdem) {
    Inicia();
    auto c = Conecta();
    ASSERT_TRUE(c->Envia(Get("/um?a=1&b=x+y%21") + "HEAD /dois HTTP/1.1\r\nHost: x\r\nAuthorization: ok\r\n\r\n" +
                         Post("/tres", "sql=a%3Bb&a=2") + "GET /sem HTTP/1.1\r\nHost: x\r\n\r\n" + Get("/quatro")));
    const struct {
        int status;
        std::string corpo;
        bool aHead;
    } esperadas[] = {{200, "GET /um a=1 b=x y!", false},
                     {200, "", true},
                     {200, "POST /tres a=2 sql=a;b", false},
                     {401, "nao", false}};
    for (const auto& e : esperadas) {
        const std::string r = c->Resposta(10s, e.aHead);
        EXPECT_EQ(ClienteTcp::Status(r), e.status) << r;
        EXPECT_EQ(ClienteTcp::Corpo(r), e.corpo);
    }
    EXPECT_TRUE(c->Fechada(5s)) << "a recusa fecha a conexão sem responder o que veio depois";

    auto fim = Conecta();
    ASSERT_TRUE(fim->Envia(Get("/cinco", "Connection: close\r\n")));
    EXPECT_EQ(ClienteTcp::Corpo(fim->Resposta()), "GET /cinco");
    EXPECT_TRUE(fim->Fechada(2s)) << "Connection: close fecha depois da resposta";
}

TEST_F(ServidorHttp, HeadRespondeOTamanhoSemOCorpo) {
    Inicia();
    auto c = Conecta();
    ASSERT_TRUE(c->Envia("HEAD /x HTTP/1.1\r\nHost: x\r\nAuthorization: ok\r\n\r\n"));
    const std::string r = c->Resposta(10s, true);
    EXPECT_NE(r.find("Content-Length: 7\r\n"), std::string::npos) << r;
    EXPECT_EQ(ClienteTcp::Corpo(r), "");
}

TEST_F(ServidorHttp, LimitesDoCabecalhoEDoCorpo) {
    Inicia();
    std::string campos99, campos98;
    for (int i = 0; i < 99; ++i) (i < 98 ? campos98 : campos99) += "X-" + std::to_string(i) + ": v\r\n";
    campos99 = campos98 + campos99;
    std::string chunked = "POST /x HTTP/1.1\r\nHost: x\r\nAuthorization: ok\r\nTransfer-Encoding: chunked\r\n\r\n";
    for (int i = 0; i < 3; ++i) chunked += "200\r\n" + std::string(512, 'a') + "\r\n";
    chunked += "0\r\n\r\n";
    const std::pair<std::string, int> casos[] = {
        {Get("/x", campos98), 200},                                         // 100 fields
        {Get("/x", campos99), 431},                                         // 101 fields
        {Get("/x", "X-Longo: " + std::string(40 * 1024, 'a') + "\r\n"), 431},  // head over 32 KB
        {"GET /" + std::string(40 * 1024, 'a') + " HTTP/1.1\r\n\r\n", 431},
        {Post("/x", std::string(1024, 'a')), 200},
        {"POST /x HTTP/1.1\r\nHost: x\r\nAuthorization: ok\r\nContent-Length: 1025\r\n\r\n", 413},
        {"POST /x HTTP/1.1\r\nHost: x\r\nContent-Length: 99999999\r\n\r\n", 401},
        {chunked, 413},
        {"POST /x HTTP/1.1\r\nHost: x\r\nAuthorization: ok\r\nTransfer-Encoding: chunked\r\n\r\nzz\r\n", 400},
        {"GET\r\n\r\n", 400},
    };
    for (const auto& [pedido, status] : casos) {
        auto c = Conecta();
        c->Envia(pedido);
        EXPECT_EQ(ClienteTcp::Status(c->Resposta()), status) << pedido.substr(0, 80);
        if (status != 200) {
            EXPECT_TRUE(c->Fechada(5s)) << pedido.substr(0, 80);
        }
    }
}

TEST_F(ServidorHttp, ContinuaSoDepoisDasCredenciais) {
    Inicia();
    auto c = Conecta();
    ASSERT_TRUE(c->Envia("POST /x HTTP/1.1\r\nHost: x\r\nAuthorization: ok\r\nExpect: 100-continue\r\n"
                         "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\n"));
    EXPECT_EQ(ClienteTcp::Status(c->Resposta()), 100);
    ASSERT_TRUE(c->Envia("a=1"));
    EXPECT_EQ(ClienteTcp::Corpo(c->Resposta()), "POST /x a=1");

    auto sem = Conecta();
    ASSERT_TRUE(sem->Envia("POST /x HTTP/1.1\r\nHost: x\r\nExpect: 100-continue\r\nContent-Length: 3\r\n\r\n"));
    EXPECT_EQ(ClienteTcp::Status(sem->Resposta()), 401);
    EXPECT_TRUE(sem->Fechada(5s));
}

// An empty line before a request line is ignored (a client may end a body
// with one more CRLF, or send it in pieces); an HTTP/1.0 client, which knows
// no interim replies, gets no 100 Continue for its expectation.
TEST_F(ServidorHttp, LinhaVaziaAntesDoPedidoEExpectativaDoHttp10) {
    Inicia();
    auto c = Conecta();
    ASSERT_TRUE(c->Envia("\r\n" + Get("/um")));
    EXPECT_EQ(ClienteTcp::Corpo(c->Resposta()), "GET /um");
    ASSERT_TRUE(c->Envia(Post("/dois", "a=1") + "\r\n"));
    EXPECT_EQ(ClienteTcp::Corpo(c->Resposta()), "POST /dois a=1");
    ASSERT_TRUE(c->Envia("\r"));
    ASSERT_TRUE(c->Envia("\n\n" + Get("/tres")));
    EXPECT_EQ(ClienteTcp::Corpo(c->Resposta()), "GET /tres");

    auto http10 = Conecta();
    ASSERT_TRUE(http10->Envia("POST /x HTTP/1.0\r\nAuthorization: ok\r\nExpect: 100-continue\r\n"
                              "Content-Type: application/x-www-form-urlencoded\r\nContent-Length: 3\r\n\r\n"));
    ASSERT_TRUE(http10->Envia("a=1"));
    const std::string r = http10->Resposta();
    EXPECT_EQ(ClienteTcp::Status(r), 200) << r;
    EXPECT_EQ(ClienteTcp::Corpo(r), "POST /x a=1");
}

// A target in absolute form is served as its path and query (the handler
// and the credentials see the same); a Host that is not one host is refused.
TEST_F(ServidorHttp, AlvoEmFormaAbsolutaEHostDeUmSoHost) {
    Inicia();
    const std::pair<std::string, std::string> alvos[] = {
        {"http://pdv:8082/eventos/teste?a=1", "GET /eventos/teste a=1"},
        {"HTTP://pdv/x", "GET /x"},
        {"https://[::1]:8082/y%21", "GET /y!"},
        {"http://pdv", "GET /"},
        {"http://pdv?a=2", "GET / a=2"},
    };
    for (const auto& [alvo, eco] : alvos) {
        auto c = Conecta();
        ASSERT_TRUE(c->Envia("GET " + alvo + " HTTP/1.1\r\nHost: outro\r\nAuthorization: ok\r\n\r\n"));
        const std::string r = c->Resposta();
        EXPECT_EQ(ClienteTcp::Status(r), 200) << alvo;
        EXPECT_EQ(ClienteTcp::Corpo(r), eco) << alvo;
    }
    const std::pair<std::string, int> hosts[] = {
        {"a, b", 400}, {"a,b", 400}, {"a b", 400}, {"a\tb", 400}, {"a/b", 400}, {"a@b", 400},
        {"pdv:8082", 200}, {"[::1]:8082", 200}, {"192.168.0.10", 200}, {"", 200},
    };
    for (const auto& [host, status] : hosts) {
        auto c = Conecta();
        ASSERT_TRUE(c->Envia("GET /x HTTP/1.1\r\nHost: " + host + "\r\nAuthorization: ok\r\n\r\n"));
        EXPECT_EQ(ClienteTcp::Status(c->Resposta()), status) << host;
        if (status != 200) {
            EXPECT_TRUE(c->Fechada(5s)) << host;
        }
    }
}

// The head has a deadline, not an idle time-out: a client sending a byte now
// and then is closed all the same; and an idle connection, new or kept alive,
// is closed after its own wait.
TEST_F(ServidorHttp, CabecalhoTemPrazoInteiroEOciosaTemEspera) {
    Inicia();
    auto ocioso = Conecta();
    auto aposResposta = Conecta();
    ASSERT_TRUE(aposResposta->Envia(Get("/x")));
    EXPECT_EQ(ClienteTcp::Status(aposResposta->Resposta()), 200);

    auto lento = Conecta();
    ASSERT_TRUE(lento->Envia("GET /x HTTP/1.1\r\nX-Lento: "));
    bool fechou = false;
    for (int i = 0; i < 50 && !fechou; ++i) {
        fechou = !lento->Envia("a") || lento->Fechada(100ms);
    }
    EXPECT_TRUE(fechou) << "um byte a cada 100 ms não segura a conexão além do prazo";
    EXPECT_TRUE(ocioso->Fechada(5s));
    EXPECT_TRUE(aposResposta->Fechada(5s));
    EXPECT_TRUE(EsperaConexoes(0));
}

// Until a request of it passed the credentials, a connection waits idle only
// a short while.
TEST_F(ServidorHttp, ConexaoSemCredenciaisEsperaPouco) {
    TLimitesHttp limites = Limites();
    limites.PrazoOcioso = 30s;
    limites.PrazoOciosoAnonima = 300ms;
    Inicia(limites);
    auto anonima = Conecta();
    auto autenticada = Conecta();
    ASSERT_TRUE(autenticada->Envia(Get("/x")));
    EXPECT_EQ(ClienteTcp::Status(autenticada->Resposta()), 200);
    EXPECT_TRUE(anonima->Fechada(5s));
    EXPECT_FALSE(autenticada->Fechada(1s));
}

// A newcomer whose address holds every place of it is let in and read; when
// it authenticates, the oldest anonymous connection of its address gives it
// a place. At the server's cap, the oldest anonymous connection makes room
// for the newcomer. Authenticated connections keep their place, and a
// newcomer finding only those (of its address, or of the server) is closed.
TEST_F(ServidorHttp, NoLimiteAConexaoAnonimaMaisAntigaDaLugar) {
    TLimitesHttp limites = Limites();
    limites.Conexoes = 7;
    limites.ConexoesPorEndereco = 3;
    limites.PrazoOcioso = limites.PrazoOciosoAnonima = 30s;
    Inicia(limites);
    std::vector<std::unique_ptr<ClienteTcp>> abertas;
    auto abre = [&](const char* origem) {
        abertas.push_back(std::make_unique<ClienteTcp>(servidor_->Porta(), origem));
        return abertas.back().get();
    };
    auto atende = [](ClienteTcp* c) {
        return c->Envia(Get("/x")) && ClienteTcp::Corpo(c->Resposta()) == "GET /x";
    };
    // Accepted one by one, so the server knows which is the oldest.
    auto abreAceita = [&](const char* origem, size_t conexoes) {
        ClienteTcp* c = abre(origem);
        EXPECT_TRUE(EsperaConexoes(conexoes)) << origem;
        return c;
    };
    ClienteTcp* a1 = abreAceita("127.0.0.1", 1);
    ClienteTcp* a2 = abreAceita("127.0.0.1", 2);
    ClienteTcp* a3 = abreAceita("127.0.0.1", 3);
    ClienteTcp* b1 = abreAceita("127.0.0.2", 4);
    ASSERT_TRUE(atende(b1));
    ClienteTcp* b2 = abreAceita("127.0.0.2", 5);
    ClienteTcp* c1 = abreAceita("127.0.0.3", 6);

    ClienteTcp* a4 = abreAceita("127.0.0.1", 7);  // its address is full: in, without a place
    EXPECT_FALSE(a1->Fechada(300ms));
    EXPECT_TRUE(atende(a4));
    EXPECT_TRUE(a1->Fechada(2s)) << "a mais antiga do endereço cedeu o lugar";
    ASSERT_TRUE(EsperaConexoes(6));
    ClienteTcp* d1 = abreAceita("127.0.0.4", 7);
    ClienteTcp* d2 = abre("127.0.0.4");  // the server is full: the oldest anonymous, a2, goes
    EXPECT_TRUE(a2->Fechada(2s));
    EXPECT_TRUE(atende(d1));
    EXPECT_TRUE(atende(d2));
    for (ClienteTcp* c : {a3, b2, c1}) EXPECT_TRUE(atende(c));
    EXPECT_TRUE(atende(b1)) << "uma conexão autenticada nunca cede o lugar";

    // Every place held by an authenticated connection: the newcomer is closed.
    for (const char* origem : {"127.0.0.5", "127.0.0.1"}) EXPECT_TRUE(abre(origem)->Fechada(2s)) << origem;
    for (ClienteTcp* c : {a3, a4, b1, b2, c1, d1, d2}) EXPECT_TRUE(atende(c));
}

// At the cap of an address (a bar's shared NAT), the newcomers are read; one
// that authenticates takes the place of the oldest connection that has sent
// nothing, not of the waiter's older one whose request is on the way, and
// one whose address's places are all authenticated is answered 503.
TEST_F(ServidorHttp, ConexaoComPedidoACaminhoNaoCedeOLugar) {
    TLimitesHttp limites = Limites();
    limites.ConexoesPorEndereco = 3;
    limites.PrazoOcioso = limites.PrazoOciosoAnonima = limites.PrazoCabecalho = 30s;
    Inicia(limites);
    auto garcom = Conecta();
    ASSERT_TRUE(garcom->Envia("GET /x HTTP/1.1\r\nHost: x\r\n"));
    ASSERT_TRUE(EsperaConexoes(1));
    auto ocioso1 = Conecta();
    ASSERT_TRUE(EsperaConexoes(2));
    auto ocioso2 = Conecta();
    ASSERT_TRUE(EsperaConexoes(3));
    auto nova = Conecta();
    auto outra = Conecta();
    auto quarta = Conecta();
    ASSERT_TRUE(EsperaConexoes(6));
    ASSERT_TRUE(nova->Envia(Get("/y")));
    EXPECT_EQ(ClienteTcp::Corpo(nova->Resposta()), "GET /y");
    EXPECT_TRUE(ocioso1->Fechada(2s));
    ASSERT_TRUE(garcom->Envia("Authorization: ok\r\n\r\n"));
    EXPECT_EQ(ClienteTcp::Corpo(garcom->Resposta()), "GET /x");
    ASSERT_TRUE(outra->Envia(Get("/z")));
    EXPECT_EQ(ClienteTcp::Corpo(outra->Resposta()), "GET /z");
    EXPECT_TRUE(ocioso2->Fechada(2s));
    ASSERT_TRUE(quarta->Envia(Get("/w")));
    EXPECT_EQ(ClienteTcp::Status(quarta->Resposta()), 503);
    EXPECT_TRUE(quarta->Fechada(2s));
}

// Stopping lets the requests the workers run end and writes their replies
// before it closes their connections (kept alive, they are not kept): a
// waiter whose order was stored is told so. The requests not begun (queued
// behind the four busy workers) are not run and get no reply, and an idle
// connection is closed.
TEST_F(ServidorHttp, ParaComPedidoEmAndamento) {
    Inicia();
    std::vector<std::unique_ptr<ClienteTcp>> ocupadas, naFila;
    for (int i = 0; i < 4; ++i) {
        ocupadas.push_back(Conecta());
        ASSERT_TRUE(ocupadas.back()->Envia(Get("/demora")));
    }
    ASSERT_TRUE(EsperaQue([&] { return demoras_ == 4; }));
    for (int i = 0; i < 2; ++i) {
        naFila.push_back(Conecta());
        ASSERT_TRUE(naFila.back()->Envia(Get("/demora")));
    }
    auto ociosa = Conecta();
    ASSERT_TRUE(EsperaConexoes(7));
    servidor_.reset();
    for (auto& c : ocupadas) {
        EXPECT_EQ(ClienteTcp::Corpo(c->Resposta(2s)), "GET /demora");
        EXPECT_TRUE(c->Fechada(2s));
    }
    for (auto& c : naFila) EXPECT_EQ(c->Resposta(2s), "");
    EXPECT_TRUE(ociosa->Fechada(2s));
    EXPECT_EQ(demoras_, 4);
}

// Readers of a large reply, however many and however slow, share its build
// and never take the workers: while 20 clients wait for a list whose build is
// held unfinished, a short request is answered three times over (a reader
// that held a worker meanwhile would leave none of the four for it); 20
// readers that arrive together cause at most a build per builder and one
// more, and each reads the same whole reply once the build is let go.
TEST_F(ServidorHttp, ListaGrandeCompartilhadaNaoTomaOsTrabalhadores) {
    Inicia();
    const struct Solta {
        std::atomic<bool>& solta;
        ~Solta() { solta = true; }  // the held build ends with the test, however it ends
    } solta{solta_};
    std::vector<std::unique_ptr<ClienteTcp>> leitores;
    for (int i = 0; i < 20; ++i) {
        leitores.push_back(Conecta());
        ASSERT_TRUE(leitores.back()->Envia(Get("/lista?segura=1")));
    }
    ASSERT_TRUE(EsperaQue([&] { return listasAdmitidas_ == 20 && pedacos_ > 0; }));
    auto garcom = Conecta();
    for (int i = 0; i < 3; ++i) {
        ASSERT_TRUE(garcom->Envia(Get("/eco")));
        EXPECT_EQ(ClienteTcp::Corpo(garcom->Resposta(30s)), "GET /eco") << "pedido " << i;
    }
    EXPECT_EQ(encerradas_, 0) << "a lista terminou antes das respostas curtas";
    solta_ = true;
    for (auto& leitor : leitores) {
        const std::string resposta = leitor->Resposta(60s);
        ASSERT_EQ(ClienteTcp::Status(resposta), 200);
        EXPECT_EQ(ClienteTcp::Corpo(resposta).size(), 4u * 1024 * 1024);
    }
    EXPECT_LE(construcoes_, 3);
}

// Requests waiting at once share a build only when they are alike in all
// that the reply depends on: the query and the form tell replies apart, and
// each client gets its own (both builders busy meanwhile, so they all wait
// together).
TEST_F(ServidorHttp, ListaCompartilhadaSoPorPedidosIguais) {
    Inicia();
    auto ocupa1 = Conecta();
    auto ocupa2 = Conecta();
    ASSERT_TRUE(ocupa1->Envia(Get("/lista1?mb=1&pausa=20")));
    ASSERT_TRUE(ocupa2->Envia(Get("/lista2?mb=1&pausa=20")));
    ASSERT_TRUE(EsperaQue([&] { return construcoes_ == 2; })) << "os dois construtores ocupados";
    const struct {
        std::string Pedido;
        size_t Mb;
    } casos[] = {
        {Get("/lista?mb=1"), 1}, {Get("/lista?mb=2"), 2}, {Get("/lista?mb=1"), 1},
        {Post("/lista", "mb=3"), 3}, {Post("/lista", "mb=2"), 2},
    };
    std::vector<std::unique_ptr<ClienteTcp>> clientes;
    for (const auto& caso : casos) {
        clientes.push_back(Conecta());
        ASSERT_TRUE(clientes.back()->Envia(caso.Pedido));
    }
    for (size_t i = 0; i < clientes.size(); ++i) {
        const std::string resposta = clientes[i]->Resposta(30s);
        EXPECT_EQ(ClienteTcp::Status(resposta), 200) << i;
        EXPECT_EQ(ClienteTcp::Corpo(resposta).size(), casos[i].Mb * 1024 * 1024) << i;
    }
    EXPECT_EQ(construcoes_, 2 + 4);  // the two alike shared one
}

// A large reply is not built for a client that went away: not when it left
// before its turn (both builders busy meanwhile), and the build of one that
// leaves during it stops at its next piece.
TEST_F(ServidorHttp, ListaNaoEConstruidaParaQuemFoiEmbora) {
    Inicia();
    auto ocupa1 = Conecta();
    auto ocupa2 = Conecta();
    ASSERT_TRUE(ocupa1->Envia(Get("/lista1?mb=1&pausa=50")));
    ASSERT_TRUE(ocupa2->Envia(Get("/lista2?mb=1&pausa=50")));
    ASSERT_TRUE(EsperaQue([&] { return construcoes_ == 2; })) << "os dois construtores ocupados";
    for (int i = 0; i < 10; ++i) Conecta()->Envia(Get("/lista3"));  // closed at once
    EXPECT_EQ(ClienteTcp::Status(ocupa1->Resposta(30s)), 200);
    EXPECT_EQ(ClienteTcp::Status(ocupa2->Resposta(30s)), 200);
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(construcoes_, 2) << "a lista foi construída para clientes que já tinham ido embora";

    const int encerradas = encerradas_;
    auto sai = Conecta();
    ASSERT_TRUE(sai->Envia(Get("/lista4?mb=16&pausa=20")));  // 256 pieces, 5 s or more
    for (int i = 0; i < 3000 && construcoes_ < 3; ++i) std::this_thread::sleep_for(2ms);
    ASSERT_EQ(construcoes_, 3);
    const int antes = pedacos_;
    sai.reset();  // leaves during the build
    for (int i = 0; i < 3000 && encerradas_ == encerradas; ++i) std::this_thread::sleep_for(10ms);
    EXPECT_EQ(encerradas_, encerradas + 1) << "a construção não terminou";
    EXPECT_LT(pedacos_ - antes, 60) << "a construção seguiu depois que o cliente foi embora";
}

// A full folder of temporary files as TMPDIR while the object lives: a tmpfs
// mounted with `opcoes` on a folder of the test, where the system lets this
// process mount; otherwise a path where no file can be made at all.
class PastaTemporariaCheia {
public:
    explicit PastaTemporariaCheia(const std::string& opcoes) {
        montada_ = mount("tmpfs", pasta_.Path().c_str(), "tmpfs", 0, opcoes.c_str()) == 0;
        const std::string caminho = montada_ ? pasta_.Path().string() : "/dev/null/sem-pasta";
        const char* anterior = std::getenv("TMPDIR");
        if (anterior) anterior_ = anterior;
        setenv("TMPDIR", caminho.c_str(), 1);
    }
    ~PastaTemporariaCheia() {
        if (anterior_.empty()) unsetenv("TMPDIR");
        else setenv("TMPDIR", anterior_.c_str(), 1);
        if (montada_) umount2(pasta_.Path().c_str(), MNT_DETACH);
    }
    PastaTemporariaCheia(const PastaTemporariaCheia&) = delete;
    PastaTemporariaCheia& operator=(const PastaTemporariaCheia&) = delete;

private:
    TempDir pasta_;
    bool montada_ = false;
    std::string anterior_;
};

// With no room for large replies (the temporary folder full, or their files
// at their limit), a large reply is refused with 503 and a text the app
// shows, and it is not kept in memory instead: 16 readers of replies of 32 MB
// leave the process within a few megabytes. Room made again (a reader took
// its reply), the next one is served.
TEST_F(ServidorHttp, SemEspacoParaARespostaRecusaSemOcuparMemoria) {
    constexpr size_t MB = 1024 * 1024;
    const char* const SemEspaco = "O servidor está sem espaço para montar a resposta; tente de novo em instantes";
    Inicia();
    // Full of bytes (a file is made, its writes fail), and of files.
    for (const char* opcoes : {"size=512k,nr_inodes=40", "size=64m,nr_inodes=1"}) {
        const PastaTemporariaCheia cheia(opcoes);
        const size_t inicio = MemoriaResidente();
        std::vector<std::unique_ptr<ClienteTcp>> leitores;
        for (int i = 0; i < 16; ++i) {
            leitores.push_back(Conecta());
            ASSERT_TRUE(leitores.back()->Envia(Get("/lista" + std::to_string(i) + "?mb=32")));
        }
        for (auto& leitor : leitores) {
            size_t tamanho = 0;
            const std::string cabeca = leitor->RespostaDescartada(tamanho, 60s);
            EXPECT_EQ(ClienteTcp::Status(cabeca), 503) << opcoes;
            EXPECT_EQ(tamanho, std::string(SemEspaco).size()) << opcoes;
        }
        EXPECT_LT(MemoriaResidente(), inicio + 32 * MB) << opcoes;
    }
    // The files' limit (an address alone has half of it): a reply of 4 MB
    // held by a client that does not read it leaves no room for another of
    // 4 MB.
    TLimitesHttp limites = Limites();
    limites.Arquivos = 12 * MB;
    Inicia(limites);
    auto lento = Conecta();
    ASSERT_TRUE(lento->Envia(Get("/lista?mb=4")));
    ASSERT_TRUE(EsperaQue([] { return TCorpoHttp::EmArquivos() == 4 * MB; })) << "a lista do lento montada";
    auto outro = Conecta();
    ASSERT_TRUE(outro->Envia(Get("/lista-outra?mb=4")));
    const std::string recusa = outro->Resposta(30s);
    EXPECT_EQ(ClienteTcp::Status(recusa), 503);
    EXPECT_EQ(ClienteTcp::Corpo(recusa), SemEspaco);
    EXPECT_EQ(ClienteTcp::Status(lento->Resposta(30s)), 200);
    ASSERT_TRUE(EsperaQue([] { return TCorpoHttp::EmArquivos() == 0; })) << "o lento levou a sua lista";
    outro = Conecta();
    ASSERT_TRUE(outro->Envia(Get("/lista-outra?mb=4")));
    EXPECT_EQ(ClienteTcp::Status(outro->Resposta(30s)), 200);
}

// The replies in files of one address take no more than its share of their
// limit: with readers of one address holding replies they do not read, a
// client of another address is served (a bar's phones behind one address
// and a waiter's of another). The share is equal for each address holding
// files, with as much left for one more.
TEST_F(ServidorHttp, ArquivosDeUmEnderecoDeixamAParteDosOutros) {
    constexpr size_t MB = 1024 * 1024;
    TLimitesHttp limites = Limites();
    limites.Arquivos = 12 * MB;
    Inicia(limites);
    auto lento = Pede("127.0.0.2", "/lista-a1?mb=4");  // 4 of its 6 MB, held
    ASSERT_TRUE(EsperaQue([] { return TCorpoHttp::EmArquivos() == 4 * MB; })) << "a lista do lento montada";
    for (const char* alvo : {"/lista-a2?mb=4", "/lista-a3?mb=4"})
        EXPECT_EQ(ClienteTcp::Status(Pede("127.0.0.2", alvo)->Resposta(30s)), 503) << alvo;
    // Another address, with a third of the limit now.
    auto outro = Pede("127.0.0.3", "/lista-b?mb=4");
    const std::string resposta = outro->Resposta(30s);
    EXPECT_EQ(ClienteTcp::Status(resposta), 200);
    EXPECT_EQ(ClienteTcp::Corpo(resposta).size(), 4 * MB);
    EXPECT_EQ(ClienteTcp::Status(lento->Resposta(30s)), 200);
}

// A reply built once for clients of many addresses counts, once built, in
// the total once, for none of the addresses whose clients still hold it,
// and not for the one it was charged to while it was built: twenty
// addresses (127.0.0.30-49), each with a list of its own, whose readers hold
// their replies unread, and a waiter's phone (127.0.0.50) asking for the
// same list with them, round after round, both builders busy until all
// asked. Each build is charged to the waiter's address (it holds least);
// its phone takes its reply each time, and is served each time: the total
// has room, and the share of a 21st address (144 MB / 22, 6.5 MB) holds a
// list of 6 MB (larger than what the sockets of a reader that does not
// read take in).
TEST_F(ServidorHttp, ListaDeMuitosEnderecosNaoPesaSobreQuemJaLeu) {
    constexpr size_t MB = 1024 * 1024;
    TLimitesHttp limites = Limites();
    limites.Arquivos = 144 * MB;
    limites.ConexoesPorEndereco = 8;
    Inicia(limites);
    const auto lento = [](int i) { return "127.0.0." + std::to_string(30 + i); };
    const std::string garcom = "127.0.0.50";
    std::vector<std::unique_ptr<ClienteTcp>> lentos;
    for (int i = 0; i < 20; ++i) lentos.push_back(Pede(lento(i), "/lista-" + std::to_string(i) + "?mb=6"));
    for (int i = 0; i < 3000 && TCorpoHttp::EmArquivos() < 120 * MB; ++i) std::this_thread::sleep_for(10ms);
    ASSERT_EQ(TCorpoHttp::EmArquivos(), 120 * MB) << "cada endereço lento segura a sua lista";
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE("rodada " + std::to_string(rodada));
        const int antes = construcoes_;
        auto ocupa1 = Pede("127.0.0.51", "/lista-ocupa1?mb=1&pausa=40&r=" + std::to_string(rodada));
        auto ocupa2 = Pede("127.0.0.51", "/lista-ocupa2?mb=1&pausa=40&r=" + std::to_string(rodada));
        for (int i = 0; i < 500 && construcoes_ < antes + 2; ++i) std::this_thread::sleep_for(2ms);
        ASSERT_EQ(construcoes_, antes + 2);
        auto telefone = Pede(garcom, "/lista?mb=6&r=" + std::to_string(rodada));
        for (int i = 0; i < 20; ++i) lentos.push_back(Pede(lento(i), "/lista?mb=6&r=" + std::to_string(rodada)));
        EXPECT_EQ(ClienteTcp::Status(ocupa1->Resposta(30s)), 200);
        EXPECT_EQ(ClienteTcp::Status(ocupa2->Resposta(30s)), 200);
        size_t tamanho = 0;
        const std::string cabeca = telefone->RespostaDescartada(tamanho, 30s);
        ASSERT_EQ(ClienteTcp::Status(cabeca), 200) << cabeca;
        EXPECT_EQ(tamanho, 6 * MB);
        EXPECT_EQ(construcoes_, antes + 3) << "a lista da rodada foi construída uma vez";
        for (int i = 0; i < 500 && TCorpoHttp::EmArquivosDe(garcom) > 0; ++i) std::this_thread::sleep_for(2ms);
        EXPECT_EQ(TCorpoHttp::EmArquivosDe(garcom), 0u) << "o telefone já levou a sua resposta";
        EXPECT_EQ(TCorpoHttp::EmArquivosDe(lento(0)), 6 * MB) << "só a sua própria lista conta";
    }
    EXPECT_EQ(TCorpoHttp::EmArquivos(), 138 * MB) << "cada lista conta uma vez no total";
}

// However many addresses read a list slowly, none is refused for its share:
// fifteen addresses (127.0.0.60-74), more than the files' limit (48 MB)
// over the list's size (6 MB, more than the sockets of a reader that does
// not read take in), each holding unread every list it was given, ask for
// the list together round after round (both builders busy until all asked):
// each round's list is built once and every one gets it, the copies of lists
// that several addresses read counting for none of them. Three addresses
// holding a list of 6 MB of their own each leave a fourth its list of 12 MB,
// though 48 MB / 5 is less: a share is never smaller than the largest list
// being built. One address alone still gets no more than its share of lists
// of its own (half the limit, the others' copies counting for nobody),
// however much room the total has.
TEST_F(ServidorHttp, MuitosEnderecosLendoDevagarNaoSaoRecusados) {
    constexpr size_t MB = 1024 * 1024;
    TLimitesHttp limites = Limites();
    limites.Arquivos = 48 * MB;
    limites.ConexoesPorEndereco = 8;
    Inicia(limites);
    // Reads each reply whole: a list of `mb` megabytes.
    const auto leTodas = [](std::vector<std::unique_ptr<ClienteTcp>>& clientes, size_t mb) {
        for (size_t i = 0; i < clientes.size(); ++i) {
            size_t tamanho = 0;
            EXPECT_EQ(ClienteTcp::Status(clientes[i]->RespostaDescartada(tamanho, 30s)), 200) << "cliente " << i;
            EXPECT_EQ(tamanho, mb * MB) << "cliente " << i;
        }
        clientes.clear();
    };

    std::vector<std::unique_ptr<ClienteTcp>> lentos;
    for (int rodada = 0; rodada < 3; ++rodada) {
        SCOPED_TRACE("rodada " + std::to_string(rodada));
        const int antes = construcoes_;
        auto ocupa1 = Pede("127.0.0.51", "/lista-ocupa1?mb=1&pausa=40&r=" + std::to_string(rodada));
        auto ocupa2 = Pede("127.0.0.51", "/lista-ocupa2?mb=1&pausa=40&r=" + std::to_string(rodada));
        ASSERT_TRUE(EsperaQue([&] { return construcoes_ == antes + 2; }));
        for (int i = 0; i < 15; ++i)
            lentos.push_back(Pede("127.0.0." + std::to_string(60 + i), "/lista?mb=6&r=" + std::to_string(rodada)));
        EXPECT_EQ(ClienteTcp::Status(ocupa1->Resposta(30s)), 200);
        EXPECT_EQ(ClienteTcp::Status(ocupa2->Resposta(30s)), 200);
        const size_t total = (rodada + 1) * 6 * MB;
        EXPECT_TRUE(EsperaQue([&] { return TCorpoHttp::EmArquivos() == total; }))
            << TCorpoHttp::EmArquivos() / MB << " MB em arquivos: a lista da rodada foi recusada";
        EXPECT_EQ(construcoes_, antes + 3) << "a lista da rodada foi construída uma vez";
        EXPECT_TRUE(EsperaQue([] { return TCorpoHttp::EmArquivosDe("127.0.0.60") == 0; }))
            << "a cópia de uma lista de muitos não conta";
    }
    leTodas(lentos, 6);
    ASSERT_TRUE(EsperaQue([] { return TCorpoHttp::EmArquivos() == 0; }));

    for (int i = 0; i < 3; ++i) {
        const std::string origem = "127.0.0." + std::to_string(80 + i);
        lentos.push_back(Pede(origem, "/lista-" + std::to_string(i) + "?mb=6"));
        ASSERT_TRUE(EsperaQue([&] { return TCorpoHttp::EmArquivosDe(origem) == 6 * MB; })) << origem;
    }
    auto quarto = Pede("127.0.0.83", "/lista-quarto?mb=12");
    size_t tamanho = 0;
    EXPECT_EQ(ClienteTcp::Status(quarto->RespostaDescartada(tamanho, 30s)), 200);
    EXPECT_EQ(tamanho, 12 * MB);
    leTodas(lentos, 6);
    ASSERT_TRUE(EsperaQue([] { return TCorpoHttp::EmArquivos() == 0; }));

    const std::string so = "127.0.0.95";
    for (int i = 0; i < 4; ++i) {
        lentos.push_back(Pede(so, "/lista-so" + std::to_string(i) + "?mb=6"));
        ASSERT_TRUE(EsperaQue([&] { return TCorpoHttp::EmArquivosDe(so) == (i + 1) * 6 * MB; })) << i;
    }
    EXPECT_EQ(ClienteTcp::Status(Pede(so, "/lista-so4?mb=6")->Resposta(30s)), 503);
    leTodas(lentos, 6);
}

// A list whose build found no room refuses every client waiting for it, and
// each refusal is written to the log with the client's address: five
// clients of five addresses share a build that passes the files' limit.
TEST_F(ServidorHttp, RecusaCompartilhadaRegistradaParaCadaCliente) {
    TLimitesHttp limites = Limites();
    limites.Arquivos = 2 * 1024 * 1024;
    Inicia(limites);
    const auto tamanhoDoRegistro = [] {
        std::ifstream registro(ArquivoFalhas(), std::ios::binary | std::ios::ate);
        return registro ? static_cast<std::streamoff>(registro.tellg()) : std::streamoff(0);
    };
    const std::streamoff inicio = tamanhoDoRegistro();
    auto ocupa1 = Conecta();
    auto ocupa2 = Conecta();
    ASSERT_TRUE(ocupa1->Envia(Get("/lista1?mb=1&pausa=40")));
    ASSERT_TRUE(ocupa2->Envia(Get("/lista2?mb=1&pausa=40")));
    for (int i = 0; i < 1000 && construcoes_ < 2; ++i) std::this_thread::sleep_for(2ms);
    ASSERT_EQ(construcoes_, 2);
    std::vector<std::unique_ptr<ClienteTcp>> clientes;
    for (int i = 0; i < 5; ++i) {
        clientes.push_back(std::make_unique<ClienteTcp>(servidor_->Porta(), ("127.0.0." + std::to_string(100 + i)).c_str()));
        ASSERT_TRUE(clientes.back()->Envia(Get("/lista?mb=4")));
    }
    EXPECT_EQ(ClienteTcp::Status(ocupa1->Resposta(30s)), 200);
    EXPECT_EQ(ClienteTcp::Status(ocupa2->Resposta(30s)), 200);
    for (auto& cliente : clientes) EXPECT_EQ(ClienteTcp::Status(cliente->Resposta(30s)), 503);
    EXPECT_EQ(construcoes_, 3);

    std::ifstream registro(ArquivoFalhas(), std::ios::binary);
    registro.seekg(inicio);
    std::multiset<std::string> enderecos;
    for (std::string linha; std::getline(registro, linha);) {
        const size_t onde = linha.find("503 para 127.0.0.10");
        if (onde != std::string::npos && linha.find("na resposta de /lista: ") != std::string::npos)
            enderecos.insert(linha.substr(onde + 9, 11));
    }
    EXPECT_EQ(enderecos, (std::multiset<std::string>{"127.0.0.100", "127.0.0.101", "127.0.0.102", "127.0.0.103",
                                                     "127.0.0.104"}));
}

// A request waiting for a worker is not begun for a client that closed or
// reset its connection meanwhile, however soon after sending it the client
// left (a phone whose Wi-Fi dropped): the order it sends again after its
// time-out is the one stored. The four workers are held meanwhile.
TEST_F(ServidorHttp, PedidoNaoComecaParaQuemJaFoiEmbora) {
    Inicia();
    for (const int atraso : {0, 1, 5, 20, 100}) {
        for (const bool reinicia : {false, true}) {
            SCOPED_TRACE(std::to_string(atraso) + " ms, " + (reinicia ? "reiniciada" : "fechada"));
            solta_ = false;
            escritas_ = 0;
            std::vector<std::unique_ptr<ClienteTcp>> ocupam;
            for (int i = 0; i < 4; ++i) {
                ocupam.push_back(Conecta());
                ASSERT_TRUE(ocupam.back()->Envia(Get("/trava")));
            }
            for (int i = 0; i < 1000 && travados_ < 4; ++i) std::this_thread::sleep_for(5ms);
            ASSERT_EQ(travados_, 4);
            auto foi = Conecta();
            ASSERT_TRUE(foi->Envia(Post("/escreve", "sql=pedido")));
            std::this_thread::sleep_for(std::chrono::milliseconds(atraso));
            if (reinicia) foi->Reinicia();
            foi.reset();
            solta_ = true;
            for (auto& o : ocupam) EXPECT_EQ(ClienteTcp::Status(o->Resposta()), 200);
            auto reenvio = Conecta();
            ASSERT_TRUE(reenvio->Envia(Post("/escreve", "sql=pedido")));
            EXPECT_EQ(ClienteTcp::Corpo(reenvio->Resposta()), "POST /escreve sql=pedido");
            EXPECT_EQ(escritas_, 1) << "o pedido de quem já tinha ido embora foi feito";
        }
    }
}

// Stopping drops the requests not begun and abandons a large reply being
// built: with four workers busy and eight requests queued behind them, and a
// reply that takes seconds to build, the server ends within a second or so.
TEST_F(ServidorHttp, ParaSemEsperarOQueNaoComecou) {
    Inicia();
    std::vector<std::unique_ptr<ClienteTcp>> clientes;
    for (int i = 0; i < 12; ++i) {
        clientes.push_back(Conecta());
        ASSERT_TRUE(clientes.back()->Envia(Get("/demora")));
    }
    clientes.push_back(Conecta());
    ASSERT_TRUE(clientes.back()->Envia(Get("/lista?mb=16&pausa=20")));
    ASSERT_TRUE(EsperaQue([&] { return demoras_ == 4 && construcoes_ == 1; }));
    const auto inicio = std::chrono::steady_clock::now();
    servidor_.reset();
    EXPECT_LT(std::chrono::steady_clock::now() - inicio, 1500ms);
    for (auto& c : clientes) EXPECT_TRUE(c->Fechada(2s));
}

} // namespace
