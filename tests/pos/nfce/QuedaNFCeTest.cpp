// The program killed (SIGKILL) after the authority authorised its NFC-e and
// before the terminal stored the answer: on the next start the row left 'R'
// is resolved by protocol query and the NFC-e is 'A'. The terminal that dies
// is this test program run again on the disabled test below, on a database
// of the Firebird server on 127.0.0.1 that both processes reach.
#include <gtest/gtest.h>
#include <signal.h>
#include <stdlib.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <thread>

#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/os/Spawn.h"
#include "pos/core/udm.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/pos/PosFixtures.h"

namespace {

namespace fs = std::filesystem;
using TModo = TAutoridadeFiscalTeste::TModo;

constexpr const char* Ambiente = "PDV_NFCE_TERMINAL";  // the program folder of the terminal that dies

// The child terminal, killed and collected on every way out of the test (a
// failed assertion must not leave it waiting in an offscreen error dialog).
class TTerminalFilho {
public:
    explicit TTerminalFilho(pid_t pid) : pid_(pid) {}
    ~TTerminalFilho() {
        if (pid_ <= 0) return;
        kill(pid_, SIGKILL);
        WaitProgram(pid_);
    }
    TTerminalFilho(const TTerminalFilho&) = delete;
    TTerminalFilho& operator=(const TTerminalFilho&) = delete;
    // Kills it now; its wait status.
    int Mata() {
        kill(pid_, SIGKILL);
        const int status = WaitProgram(pid_);
        pid_ = -1;
        return status;
    }

private:
    pid_t pid_;
};

// The terminal's own settings that an installation keeps beside the program.
void Instala(TDM& dm, const fs::path& instalacao) {
    dm.NFCe.SSL().PastaCertificados = (instalacao / "store").string();
    dm.NFCe.Configuracoes().Arquivos().SetIniServicos((instalacao / "FiscNFeServicos.ini").string());
    dm.NFCe.Configuracoes().WebServices().SetTimeOut(30000);
}

class QuedaNFCeTest : public PastaPrograma {
protected:
    void SetUp() override {
        if (!TempDatabase::ServerListening())
            GTEST_SKIP() << "O servidor Firebird não está em 127.0.0.1:3050 (rode scripts/start-firebird)";
        PastaPrograma::SetUp();
        db_ = std::make_unique<TempDatabase>(TempDatabase::TMode::Server);
        db_->RunScriptFile(PDV_SOURCE_DIR "/resources/schema.sql");
        instalacao_ = std::make_unique<TInstalacaoFiscalTeste>("queda");
        const fs::path pasta = instalacao_->Pasta();
        fs::copy_file(instalacao_->Pki().ClientePfx, pasta / "store" / "empresa.pfx");
        Executa({
            "insert into configuracao (codigo, mei, cnpj, ie, empresa, endereco, numero, bairro, cidade, codcidade, "
            "uf, cep, crt, ws_uf, ws_ambiente, wsssl, geral_idtoken, geral_token, geral_dirschemas, arq_salvar, "
            "arq_dirnfe, arq_direvento, cert_senha, cert_serie) values (1, 'N', '11222333000181', '110042490114', "
            "'BAR E RESTAURANTE BOA MESA LTDA', 'Rua Augusta', '1500', 'Centro', 'São Paulo', '3550308', 'SP', "
            "1304001, 1, 'SP', 2, 5, '1', '0123456789ABCDEF0123456789ABCDEF0123', '" PDV_SOURCE_DIR
            "/resources/schemas/PL_010_V1.30', 'S', '" + (pasta / "nfe").string() + "', '" +
                (pasta / "evento").string() + "', '" + TPkiTeste::Senha + "', '" + instalacao_->Pki().ClienteSerie +
                "')",
            "insert into produtos (codigo, barras, nome, ncm, cfop, csosn, und, venda) "
            "values (1, '', 'CERVEJA LONG NECK', '22030000', '5405', '500', 'UN', 10)",
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (1, 'DINHEIRO', 0, 'N', '0')",
            "insert into itenspedido (codigo, produto, quantidade, punitario, ptotal, pedido) "
            "values (0, 1, 2, 10, 20, 30)",
            "insert into pagcaixa values (1, 20, 7, 30, 1)",
            "insert into pedido (codigo, data, hora, cliente, total, descperc, desconto, apagar, pago, troco, caixa, "
            "servico, couvert, pessoas) values (30, current_date, current_time, 10, 20, 0, 0, 20, 20, 0, 7, 0, 0, 1)",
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
    std::string Consulta(const std::string& sql) const {
        auto c = db_->Connect();
        TDbQuery q(*c);
        q.SetSQL(sql);
        q.Open();
        return q.IsEmpty() ? "" : q.Fields(0).AsString();
    }

    std::unique_ptr<TempDatabase> db_;
    std::unique_ptr<TInstalacaoFiscalTeste> instalacao_;
};

TEST_F(QuedaNFCeTest, KilledAfterTheAuthorisationTheNFCeIsResolvedOnRestart) {
    TAutoridadeFiscalTeste& autoridade = instalacao_->Autoridade();
    autoridade.Atraso = std::chrono::milliseconds(10000);
    autoridade.Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Atrasar});

    setenv(Ambiente, (pasta_ + "|" + instalacao_->Pasta().string()).c_str(), 1);
    const SpawnResult terminal = SpawnProgram({fs::read_symlink("/proc/self/exe").string(),
                                               "--gtest_also_run_disabled_tests",
                                               "--gtest_filter=QuedaNFCeTerminal.DISABLED_Emite"});
    unsetenv(Ambiente);
    ASSERT_TRUE(terminal) << terminal.error;
    TTerminalFilho filho(terminal.pid);

    // The authority has authorised the key the terminal kept before sending;
    // its answer is still on the way.
    std::string chave;
    const auto limite = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (std::chrono::steady_clock::now() < limite) {
        chave = Consulta("select chave from nfce");
        if (!chave.empty() && !autoridade.ProtocoloDe(chave).empty()) break;
        std::this_thread::sleep_for(std::chrono::milliseconds(20));
    }
    ASSERT_FALSE(autoridade.ProtocoloDe(chave).empty()) << "a autoridade não autorizou a tempo";
    const int status = filho.Mata();
    ASSERT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGKILL) << status;
    EXPECT_EQ(Consulta("select status from nfce"), "R");

    // The next start: the row is old enough and the query finds the authorisation.
    Executa({"update nfce set data = dateadd(-1 day to data)"});
    TDM dm(pasta_);
    ASSERT_FALSE(dm.ConexaoFalhou());
    Instala(dm, instalacao_->Pasta());
    ConsultaNFCePendentes();
    EXPECT_EQ(Consulta("select status || '|' || chave || '|' || protocolo from nfce"),
              "A|" + chave + "|" + autoridade.ProtocoloDe(chave));
    EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), "1");
    EXPECT_EQ(autoridade.Pedidos(TAutoridadeFiscalTeste::Autorizacao).size(), 1u);
}

// The terminal that is killed: issues the NFC-e of order 30 and waits for
// the answer. Run only by the test above.
TEST(QuedaNFCeTerminal, DISABLED_Emite) {
    const char* valor = getenv(Ambiente);
    ASSERT_NE(valor, nullptr);
    const std::string partes = valor;
    const size_t barra = partes.find('|');
    TDM dm(partes.substr(0, barra));
    ASSERT_FALSE(dm.ConexaoFalhou());
    Instala(dm, partes.substr(barra + 1));
    EmitirNFCe(30, "", "", Currency(), {});
    ADD_FAILURE() << "o terminal devia ter sido encerrado antes da resposta";
}

} // namespace
