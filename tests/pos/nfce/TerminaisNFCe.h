#pragma once
// Terminals that issue NFC-e in processes of their own (this test program
// run again on a disabled test), in shops (TLoja) of a Firebird server of
// the test's own, reached over the network as on a bar's server terminal,
// each shop with its database and the fake authority of its installation in
// the test process, which outlives them: a terminal can be killed at any
// moment, or two can issue at once; the shops are independent, so rounds
// can run in several at once. The invariants of a shop whatever happened:
// - no local 'A' without the authority's authorisation, keys and protocols
//   matching, and no authorisation without its one local 'A' or 'C' with
//   its own XML and its receipt;
// - a local 'C' only for a cancellation the authority registered, with its
//   protocol and its processed event (procEventoNFe, valid against the
//   official schema) kept beside the documents; no 'A' the authority has
//   cancelled;
// - no number used twice, no order authorised twice;
// - every stored XML valid against the official schema and its signature
//   verified by xmlsec;
// - no row left 'R'; a row left 'O' (off-line) was never authorised under
//   any key it sent, and an off-line order keeps its row and number
//   whatever happened.
#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>

#include <filesystem>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <thread>
#include <vector>

#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/core/udm.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/support/Arquivos.h"
#include "tests/support/ServidorFirebirdRede.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "platform/db/EDatabaseError.h"
#include "tests/support/pos/PosFixtures.h"
#include "tests/support/pos/ProcessoTerminal.h"

namespace terminais {

namespace fs = std::filesystem;

// The terminal's own settings that an installation keeps beside the program.
inline void Instala(TDM& dm, const fs::path& instalacao, int tempo) {
    dm.NFCe.SSL().PastaCertificados = (instalacao / "store").string();
    dm.NFCe.Configuracoes().Arquivos().SetIniServicos((instalacao / "FiscNFeServicos.ini").string());
    dm.NFCe.Configuracoes().WebServices().SetTimeOut(tempo);
}

// The body of a terminal process of a shop: `partes` (what it read,
// VariavelDoTerminal) give its program folder, installation and time-out;
// `trabalho` runs with its data module up and the messages it is shown
// recorded in `dialogos`.
inline void TerminalDaLoja(const std::vector<std::string>& partes,
                           const std::function<void(ScriptedDialogs& dialogos)>& trabalho) {
    auto gravados = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs& dialogos = *gravados;
    auto anteriores = SetDialogs(std::move(gravados));
    {
        TDM dm(partes[0]);
        EXPECT_FALSE(dm.ConexaoFalhou()) << dialogos.ShownTexts();
        if (!dm.ConexaoFalhou()) {
            Instala(dm, partes[1], std::stoi(partes[2]));
            trabalho(dialogos);
        }
    }
    SetDialogs(std::move(anteriores));
}

inline std::string Schemas() { return PDV_SOURCE_DIR "/resources/schemas/PL_010_V1.30"; }

// A shop: its database on the test's server, its program folder (whose
// rota.ini reaches that database) and its fiscal installation, with the
// company's settings, a beer and cash.
class TLoja {
public:
    TLoja(const TServidorBanco& servidor, const std::string& pasta, const std::string& nome)
        : banco_(std::make_unique<TempDatabase>(servidor, TempDatabase::TContents::Schema)), pasta_(pasta) {
        fs::create_directories(pasta_);
        instalacao_ = std::make_unique<TInstalacaoFiscalTeste>(nome);
        const fs::path inst = instalacao_->Pasta();
        fs::copy_file(instalacao_->Pki().ClientePfx, inst / "store" / "empresa.pfx");
        GravaTodos({
            "insert into configuracao (codigo, senhacouvert, pedisenhacouvert, mei, cnpj, ie, empresa, endereco, numero, bairro, cidade, codcidade, "
            "uf, cep, crt, ws_uf, ws_ambiente, wsssl, geral_idtoken, geral_token, geral_dirschemas, arq_salvar, "
            "arq_dirnfe, arq_direvento, cert_senha, cert_serie) values (1, 'h', 'S', 'N', '11222333000181', '110042490114', "
            "'BAR E RESTAURANTE BOA MESA LTDA', 'Rua Augusta', '1500', 'Centro', 'São Paulo', '3550308', 'SP', "
            "1304001, 1, 'SP', 2, 5, '1', '0123456789ABCDEF0123456789ABCDEF0123', '" + Schemas() + "', 'S', '" +
                (inst / "nfe").string() + "', '" + (inst / "evento").string() + "', '" + TPkiTeste::Senha + "', '" +
                instalacao_->Pki().ClienteSerie + "')",
            "insert into impressoras (codigo, nome, caixa) values (1, 'CAIXA', 'S')",
            "insert into produtos (codigo, barras, nome, ncm, cfop, csosn, und, venda) "
            "values (1, '', 'CERVEJA LONG NECK', '22030000', '5405', '500', 'UN', 10)",
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (1, 'DINHEIRO', 0, 'N', '0')",
        });
        guarda_ = banco_->Connect();
        // The shops' terminals connect all at once, beside other tests: no
        // server here goes silent, so a connection waits as long as the test
        // would, not a bar's few seconds.
        std::ofstream(pasta_ + "rota.ini") << "[CONEXAO]\r\nSERVIDOR=" << servidor.Host << "\r\nPORTA=" << servidor.Porta
                                           << "\r\nBANCO=" << banco_->Path() << "\r\nSENHA=" << servidor.Senha
                                           << "\r\nTEMPO_CONEXAO=60\r\n";
    }
    ~TLoja() {
        for (const std::string& erro : instalacao_->Autoridade().ErrosInternos()) ADD_FAILURE() << erro;
    }
    TLoja(const TLoja&) = delete;
    TLoja& operator=(const TLoja&) = delete;

    const std::string& Pasta() const { return pasta_; }
    TInstalacaoFiscalTeste& Instalacao() const { return *instalacao_; }
    TAutoridadeFiscalTeste& Autoridade() const { return instalacao_->Autoridade(); }

    // What a terminal of this shop reads (VariavelDoTerminal): its program
    // folder, the installation folder and the component's time-out, joined by
    // "|", `extra` appended.
    std::string AmbienteTerminal(int tempo, const std::string& extra = "") const {
        return pasta_ + "|" + instalacao_->Pasta().string() + "|" + std::to_string(tempo) + extra;
    }

    // Statements committed together, and reads of what is committed.
    void GravaTodos(const std::vector<std::string>& comandos) const { banco_->ExecuteAll(comandos); }
    void Grava(const std::string& sql) const { GravaTodos({sql}); }
    std::vector<std::string> Linhas(const std::string& sql) const { return banco_->Rows(sql); }
    std::string Consulta(const std::string& sql) const { return banco_->Value(sql); }
    // A connection of the test's own to the shop's database.
    std::unique_ptr<TDbConnection> Conecta() const { return banco_->Connect(); }

    // Closed orders `primeiro` .. `primeiro + n - 1`: two beers paid in cash.
    void Pedidos(int primeiro, int n) const {
        std::vector<std::string> sql;
        for (int codigo = primeiro; codigo < primeiro + n; ++codigo) {
            const std::string c = std::to_string(codigo);
            sql.push_back("insert into itenspedido (codigo, produto, quantidade, punitario, ptotal, pedido) "
                          "values (0, 1, 2, 10, 20, " + c + ")");
            sql.push_back("insert into pagcaixa values (1, 20, 7, " + c + ", 1)");
            sql.push_back("insert into pedido (codigo, data, hora, cliente, total, descperc, desconto, apagar, pago, "
                          "troco, caixa, servico, couvert, pessoas) values (" + c +
                          ", current_date, current_time, 10, 20, 0, 0, 20, 20, 0, 7, 0, 0, 1)");
        }
        GravaTodos(sql);
    }

    // Runs `trabalho` as a terminal of this shop in this process (one at a
    // time: the data module is the process's one).
    void ComoTerminal(int tempo, const std::function<void()>& trabalho) const {
        TDM dm(pasta_);
        ASSERT_FALSE(dm.ConexaoFalhou());
        Instala(dm, instalacao_->Pasta(), tempo);
        trabalho();
    }

    // Off-line NFC-e of the closed orders `primeiro` .. `primeiro + n - 1`:
    // issued while the authority failed before processing them (or, with
    // `tardio`, kept them to register late: each 0, 400 or 800 ms after the
    // first query of its key that it answers 217), and left 'O' a day ago,
    // with their keys and signed documents; the numbers of their rows, by
    // order.
    std::map<int, std::string> OffLine(int primeiro, int n, bool tardio = false) const {
        using TProgramacao = TAutoridadeFiscalTeste::TProgramacao;
        Pedidos(primeiro, n);
        ComoTerminal(10000, [&] {
            for (int pedido = primeiro; pedido < primeiro + n; ++pedido) {
                Autoridade().Programar(TAutoridadeFiscalTeste::Autorizacao,
                                       tardio ? TProgramacao::RegistroTardio(1, std::chrono::milliseconds(400 * (pedido % 3)))
                                              : TProgramacao(TAutoridadeFiscalTeste::TModo::Falha500));
                ASSERT_TRUE(EmitirNFCe(pedido, "", "", Currency(), {})) << pedido;
            }
        });
        const std::string faixa = std::to_string(primeiro) + " and " + std::to_string(primeiro + n - 1);
        Grava("update nfce set status = 'O', criado = dateadd(-1 day to criado) where pedido between " + faixa);
        std::map<int, std::string> numeros;
        for (const std::string& l : Linhas("select pedido, numero from nfce where pedido between " + faixa))
            numeros[std::stoi(Partes(l)[0])] = Partes(l)[1];
        return numeros;
    }
    // Each order of `numeros` (OffLine) still has its one row and number:
    // authorised since, or off-line still.
    void ConfereOffLine(const std::map<int, std::string>& numeros) const {
        for (const auto& [pedido, numero] : numeros)
            EXPECT_EQ(Linhas("select numero from nfce where pedido = " + std::to_string(pedido)),
                      std::vector<std::string>{numero})
                << "o pedido off-line " << pedido << " perdeu sua linha ou seu número";
    }

    // Time passes, within the minutes in which the authority may still
    // register what it kept (its clock does not move): what the terminals
    // left waiting was sent six minutes ago by the database server's clock,
    // old enough to be resolved.
    void Envelhece() const { EnviadasHa(6); }
    // Time passes beyond those minutes: what the terminals left waiting was
    // sent an hour ago by the server's clock, and a key the authority still
    // does not know is unknown for good. Only where the authority can
    // register nothing it kept any more (nothing kept, or its clock moved
    // as far).
    void PassaOPrazo() const { EnviadasHa(60); }

    // The rows waiting 'R' sent `minutos` ago by the server's clock. A killed
    // terminal's transaction ends only when the server notices the dead
    // connection; an update that met it is tried again.
    void EnviadasHa(int minutos) const {
        for (int tentativa = 1;; ++tentativa) {
            try {
                Grava("update nfce set criado = dateadd(" + std::to_string(-minutos) +
                      " minute to current_timestamp) where status = 'R'");
                return;
            } catch (const EDatabaseError&) {
                if (tentativa == 20) throw;
                std::this_thread::sleep_for(std::chrono::milliseconds(200));
            }
        }
    }

    // The cancellation of the NFC-e of key `chave` as the shop keeps it: its
    // row 'C' with the protocol of the cancellation the authority registered,
    // and the processed event in the event folder, valid against the
    // official schema and holding that protocol.
    void ConfereCancelamento(const std::string& chave) const {
        const std::string protocolo = Autoridade().CancelamentoDe(chave);
        EXPECT_FALSE(protocolo.empty()) << "'C' sem cancelamento na autoridade: " << chave;
        EXPECT_EQ(Linhas("select status || '|' || protocolo from nfce where chave = '" + chave + "'"),
                  std::vector<std::string>{"C|" + protocolo});
        const fs::path arquivo = instalacao_->Pasta() / "evento" / (chave + "-110111-procEventoNFe.xml");
        const std::string xml = fs::is_regular_file(arquivo) ? LerArquivo(arquivo) : std::string();
        EXPECT_TRUE(xml.find("<procEventoNFe") != std::string::npos && xml.find("<retConsSitNFe") == std::string::npos)
            << arquivo << ":\n" << xml;
        EXPECT_EQ(ErrosEsquemaXsd(xml, Schemas() + "/procEventoCancNFe_v1.00.xsd"), std::vector<std::string>{})
            << arquivo;
        EXPECT_NE(xml.find("<nProt>" + protocolo + "</nProt>"), std::string::npos) << arquivo << ":\n" << xml;
    }

    // The invariants of the file's opening comment; `contexto` (the seed)
    // goes with every failure.
    void ConfereInvariantes(const std::string& contexto) const {
        SCOPED_TRACE(contexto);
        TAutoridadeFiscalTeste& autoridade = Autoridade();
        EXPECT_EQ(Linhas("select codigo, pedido, chave, mensagem from nfce where status not in ('A', 'O', 'C')"),
                  std::vector<std::string>{});
        for (const std::string& chave :
             Linhas("select chave from nfce where status = 'O' union all select a.chave from NFCE_ANTERIORES a "
                    "join nfce n on n.codigo = a.nfce where n.status = 'O'"))
            EXPECT_EQ(autoridade.ProtocoloDe(chave), "") << "autorizada e deixada off-line: " << chave;
        std::map<std::string, int> locais;  // key -> its 'A' and 'C' rows
        std::set<std::string> pedidos, numeros;
        std::vector<std::string> arquivos;
        for (const std::string& linha :
             Linhas("select n.chave, n.protocolo, n.pedido, n.numero, n.xml, (select count(*) from nfce_impressao i "
                    "where i.xml = n.xml), n.status from nfce n where n.status in ('A', 'C')")) {
            const auto c = Partes(linha);
            const std::string& chave = c[0];
            ++locais[chave];
            EXPECT_FALSE(autoridade.ProtocoloDe(chave).empty()) << "'" << c[6] << "' sem autorização: " << linha;
            if (c[6] == "C") {
                ConfereCancelamento(chave);
            } else {
                EXPECT_EQ(c[1], autoridade.ProtocoloDe(chave)) << linha;
                EXPECT_EQ(autoridade.CancelamentoDe(chave), "") << "cancelada na autoridade e 'A': " << linha;
            }
            EXPECT_TRUE(pedidos.insert(c[2]).second) << "pedido autorizado duas vezes: " << linha;
            EXPECT_TRUE(numeros.insert(c[3]).second) << "número usado duas vezes: " << linha;
            EXPECT_EQ(c[5], "1") << "recibo não enfileirado uma vez: " << linha;
            EXPECT_FALSE(c[4].empty()) << linha;
            if (c[4].empty()) continue;
            arquivos.push_back(c[4]);
            EXPECT_NE(LerArquivo(c[4]).find("<chNFe>" + chave + "</chNFe>"), std::string::npos)
                << "XML de outra chave: " << linha;
        }
        std::set<std::string> numerosAutorizados;
        for (const std::string& chave : autoridade.ChavesAutorizadas()) {
            EXPECT_EQ(locais[chave], 1) << "autorização sem linha 'A' ou 'C' única: " << chave;
            EXPECT_TRUE(numerosAutorizados.insert(chave.substr(25, 9)).second) << "número autorizado duas vezes: "
                                                                               << chave;
        }
        EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), std::to_string(locais.size()));
        EXPECT_EQ(Linhas("select numero from nfce group by numero having count(*) > 1"), std::vector<std::string>{});
        ConfereXmls(arquivos);
    }

private:
    // Every file an authorised wrapper, valid against the official schema
    // and with its signature verified by xmlsec; each file that fails is
    // named.
    void ConfereXmls(const std::vector<std::string>& arquivos) const {
        for (const std::string& arquivo : arquivos) {
            const std::string xml = LerArquivo(arquivo);
            EXPECT_NE(xml.find("<nfeProc"), std::string::npos) << arquivo;
            EXPECT_EQ(ErrosEsquemaXsd(xml, Schemas() + "/procNFe_v4.00.xsd"), std::vector<std::string>{}) << arquivo;
            EXPECT_EQ(FalhaAssinaturaXmlsec(xml, instalacao_->Pki().CaCert, "infNFe"), "") << arquivo;
        }
    }

    std::unique_ptr<TempDatabase> banco_;
    std::unique_ptr<TDbConnection> guarda_;
    std::string pasta_;
    std::unique_ptr<TInstalacaoFiscalTeste> instalacao_;
};

// A server of the test's own and its shops; the first is made for every
// test, more on request.
class TerminaisNFCe : public PastaPrograma {
protected:
    void SetUp() override {
        if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
        PastaPrograma::SetUp();
        rede_ = std::make_unique<ServidorFirebirdRede>();
        Lojas(1);
    }
    void TearDown() override {
        if (!rede_) return;
        lojas_.clear();
        rede_.reset();
        PastaPrograma::TearDown();
    }

    // At least `n` shops, made side by side.
    void Lojas(size_t n) {
        const std::string teste = ::testing::UnitTest::GetInstance()->current_test_info()->name();
        std::vector<std::unique_ptr<TLoja>> novas(n > lojas_.size() ? n - lojas_.size() : 0);
        std::vector<std::thread> criacao;
        for (size_t i = 0; i < novas.size(); ++i)
            criacao.emplace_back([&, i, numero = lojas_.size() + i] {
                const std::string nome = teste + "_" + std::to_string(numero);
                novas[i] = std::make_unique<TLoja>(rede_->Acesso(), pasta_ + nome + "/", nome);
            });
        for (std::thread& t : criacao) t.join();
        for (auto& loja : novas) lojas_.push_back(std::move(loja));
    }
    TLoja& Loja(size_t i = 0) const { return *lojas_.at(i); }

    std::unique_ptr<ServidorFirebirdRede> rede_;
    std::vector<std::unique_ptr<TLoja>> lojas_;
};

// Runs `rodada(i)` for i = 0 .. n - 1 side by side, one thread each.
inline void LadoALado(size_t n, const std::function<void(size_t)>& rodada) {
    std::vector<std::thread> pistas;
    for (size_t i = 0; i < n; ++i) pistas.emplace_back(rodada, i);
    for (std::thread& t : pistas) t.join();
}

}  // namespace terminais
