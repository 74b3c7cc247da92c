#pragma once
// Terminals that issue NFC-e in processes of their own (this test program
// run again on a disabled test), on one database of the Firebird server on
// 127.0.0.1 and against the fake authority of the test process, which
// outlives them: a terminal can be killed at any moment, or two can issue
// at once. The invariants that hold whatever happened:
// - no local 'A' without the authority's authorisation, keys and protocols
//   matching, and no authorisation without its local 'A' and its receipt;
// - no number used twice, no order authorised twice;
// - every stored XML valid against the official schema and its signature
//   verified by xmlsec1;
// - no row left 'R'.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <filesystem>
#include <map>
#include <set>
#include <string>
#include <vector>

#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/os/Spawn.h"
#include "pos/core/udm.h"
#include "tests/support/Arquivos.h"
#include "tests/support/SaidaComando.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeValidacao.h"
#include "tests/support/pos/PosFixtures.h"

namespace terminais {

namespace fs = std::filesystem;

// What a terminal process reads: its program folder, the installation
// folder and the component's time-out, joined by "|".
constexpr const char* Ambiente = "PDV_NFCE_TERMINAL";

inline std::vector<std::string> Partes(const std::string& texto) {
    std::vector<std::string> partes;
    size_t i = 0;
    for (size_t j; (j = texto.find('|', i)) != std::string::npos; i = j + 1) partes.push_back(texto.substr(i, j - i));
    partes.push_back(texto.substr(i));
    return partes;
}

// The terminal's own settings that an installation keeps beside the program.
inline void Instala(TDM& dm, const fs::path& instalacao, int tempo) {
    dm.NFCe.SSL().PastaCertificados = (instalacao / "store").string();
    dm.NFCe.Configuracoes().Arquivos().SetIniServicos((instalacao / "FiscNFeServicos.ini").string());
    dm.NFCe.Configuracoes().WebServices().SetTimeOut(tempo);
}

// A terminal process, killed and collected on every way out of the test.
class TTerminal {
public:
    TTerminal(const std::string& filtro, const std::string& ambiente) {
        setenv(Ambiente, ambiente.c_str(), 1);
        const SpawnResult r = SpawnProgram({fs::read_symlink("/proc/self/exe").string(),
                                            "--gtest_also_run_disabled_tests", "--gtest_filter=" + filtro});
        unsetenv(Ambiente);
        pid_ = r.pid;
        erro_ = r.error;
    }
    ~TTerminal() {
        if (pid_ > 0) Mata();
    }
    TTerminal(const TTerminal&) = delete;
    TTerminal& operator=(const TTerminal&) = delete;

    bool Iniciou() const { return pid_ > 0; }
    const std::string& Erro() const { return erro_; }
    pid_t Pid() const { return pid_; }
    // SIGKILL and the status it left.
    int Mata() {
        kill(pid_, SIGKILL);
        return Espera();
    }
    int Espera() {
        const int status = WaitProgram(pid_);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_ = -1;
    std::string erro_;
};

class TerminaisNFCe : public PastaPrograma {
protected:
    void SetUp() override {
        if (!TempDatabase::ServerListening())
            GTEST_SKIP() << "O servidor Firebird não está em 127.0.0.1:3050 (rode scripts/start-firebird)";
        PastaPrograma::SetUp();
        db_ = std::make_unique<TempDatabase>(TempDatabase::TMode::Server);
        db_->RunScriptFile(PDV_SOURCE_DIR "/resources/schema.sql");
        instalacao_ = std::make_unique<TInstalacaoFiscalTeste>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        const fs::path pasta = instalacao_->Pasta();
        fs::copy_file(instalacao_->Pki().ClientePfx, pasta / "store" / "empresa.pfx");
        Executa({
            "insert into configuracao (codigo, mei, cnpj, ie, empresa, endereco, numero, bairro, cidade, codcidade, "
            "uf, cep, crt, ws_uf, ws_ambiente, wsssl, geral_idtoken, geral_token, geral_dirschemas, arq_salvar, "
            "arq_dirnfe, arq_direvento, cert_senha, cert_serie) values (1, 'N', '11222333000181', '110042490114', "
            "'BAR E RESTAURANTE BOA MESA LTDA', 'Rua Augusta', '1500', 'Centro', 'São Paulo', '3550308', 'SP', "
            "1304001, 1, 'SP', 2, 5, '1', '0123456789ABCDEF0123456789ABCDEF0123', '" + Schemas() +
                "', 'S', '" + (pasta / "nfe").string() + "', '" + (pasta / "evento").string() + "', '" +
                TPkiTeste::Senha + "', '" + instalacao_->Pki().ClienteSerie + "')",
            "insert into produtos (codigo, barras, nome, ncm, cfop, csosn, und, venda) "
            "values (1, '', 'CERVEJA LONG NECK', '22030000', '5405', '500', 'UN', 10)",
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (1, 'DINHEIRO', 0, 'N', '0')",
        });
        const TDbConnectionParams p = db_->Params();
        EscreveRota("[CONEXAO]\r\nSERVIDOR=" + p.Server + "\r\nBANCO=" + db_->Path() + "\r\nSENHA=" + p.Password +
                    "\r\n");
    }
    void TearDown() override {
        if (!db_) return;
        for (const std::string& erro : instalacao_->Autoridade().ErrosInternos()) ADD_FAILURE() << erro;
        instalacao_.reset();
        db_.reset();
        PastaPrograma::TearDown();
    }

    static std::string Schemas() { return PDV_SOURCE_DIR "/resources/schemas/PL_010_V1.30"; }

    void Executa(const std::vector<std::string>& comandos) const {
        auto c = db_->Connect();
        TDbTransaction t(*c);
        TDbQuery q(*c, &t);
        for (const auto& sql : comandos) {
            q.SetSQL(sql);
            q.ExecSQL();
        }
        t.Commit();
    }
    std::vector<std::string> Linhas(const std::string& sql) const {
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL(sql);
        q.Open();
        std::vector<std::string> linhas;
        for (q.First(); !q.Eof(); q.Next()) {
            std::string linha;
            for (size_t i = 0; i < q.FieldCount(); ++i) linha += (i ? "|" : "") + q.Fields(i).AsString();
            linhas.push_back(linha);
        }
        return linhas;
    }
    std::string Consulta(const std::string& sql) const {
        const auto l = Linhas(sql);
        return l.empty() ? "" : l[0];
    }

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
        Executa(sql);
    }

    std::string AmbienteTerminal(int tempo, const std::string& extra = "") const {
        return pasta_ + "|" + instalacao_->Pasta().string() + "|" + std::to_string(tempo) + extra;
    }

    // The invariants of the file's opening comment; `contexto` (the seed)
    // goes with every failure.
    void ConfereInvariantes(const std::string& contexto) const {
        SCOPED_TRACE(contexto);
        TAutoridadeFiscalTeste& autoridade = instalacao_->Autoridade();
        EXPECT_EQ(Linhas("select codigo, pedido, chave, mensagem from nfce where status <> 'A'"),
                  std::vector<std::string>{});
        std::map<std::string, int> locais;  // key -> its 'A' rows
        std::set<std::string> pedidos, numeros;
        for (const std::string& linha :
             Linhas("select chave, protocolo, pedido, numero, xml from nfce where status = 'A'")) {
            const auto c = Partes(linha);
            const std::string& chave = c[0];
            ++locais[chave];
            EXPECT_FALSE(autoridade.ProtocoloDe(chave).empty()) << "'A' sem autorização: " << linha;
            EXPECT_EQ(c[1], autoridade.ProtocoloDe(chave)) << linha;
            EXPECT_TRUE(pedidos.insert(c[2]).second) << "pedido autorizado duas vezes: " << linha;
            EXPECT_TRUE(numeros.insert(c[3]).second) << "número usado duas vezes: " << linha;
            EXPECT_EQ(Consulta("select count(*) from nfce_impressao where xml = '" + c[4] + "'"), "1") << linha;
            ConfereXml(c[4]);
        }
        std::set<std::string> numerosAutorizados;
        for (const std::string& chave : autoridade.ChavesAutorizadas()) {
            EXPECT_EQ(locais[chave], 1) << "autorização sem linha 'A' única: " << chave;
            EXPECT_TRUE(numerosAutorizados.insert(chave.substr(25, 9)).second) << "número autorizado duas vezes: "
                                                                               << chave;
        }
        EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), std::to_string(locais.size()));
        const auto numerosUsados = Linhas("select numero from nfce group by numero having count(*) > 1");
        EXPECT_EQ(numerosUsados, std::vector<std::string>{});
    }

    void ConfereXml(const std::string& xml) const {
        ASSERT_FALSE(xml.empty());
        const std::string texto = LerArquivo(xml);
        EXPECT_NE(texto.find("<nfeProc"), std::string::npos) << xml;
        EXPECT_EQ(ErrosEsquemaXsd(texto, Schemas() + "/procNFe_v4.00.xsd"), std::vector<std::string>{}) << xml;
        EXPECT_NO_THROW(SaidaComando("xmlsec1 --verify --trusted-pem " + Aspas(instalacao_->Pki().CaCert) +
                                     " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe " + Aspas(xml) +
                                     " 2>&1"))
            << xml;
    }

    std::unique_ptr<TempDatabase> db_;
    std::unique_ptr<TInstalacaoFiscalTeste> instalacao_;
};

}  // namespace terminais
