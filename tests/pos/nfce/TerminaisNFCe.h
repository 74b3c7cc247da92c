#pragma once
// Terminals that issue NFC-e in processes of their own (this test program
// run again on a disabled test), on one database of a Firebird server of
// their own, reached over the network as on a bar's server terminal, and against the fake authority of the test process, which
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
#include <fstream>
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
#include "tests/support/ServidorFirebirdRede.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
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

class TerminaisNFCe : public BancoReal {
protected:
    // A database of its own for each test, on a server of its own.
    static void SetUpTestSuite() {}
    static void TearDownTestSuite() {}
    void SetUp() override {
        if (!ServidorFirebirdRede::Disponivel()) GTEST_SKIP() << "servidor Firebird não instalado";
        PastaPrograma::SetUp();
        rede_ = std::make_unique<ServidorFirebirdRede>();
        CriaBanco(std::make_unique<TempDatabase>(rede_->Acesso(), TempDatabase::TContents::Schema));
        instalacao_ = std::make_unique<TInstalacaoFiscalTeste>(
            ::testing::UnitTest::GetInstance()->current_test_info()->name());
        const fs::path pasta = instalacao_->Pasta();
        fs::copy_file(instalacao_->Pki().ClientePfx, pasta / "store" / "empresa.pfx");
        GravaTodos({
            "update configuracao set mei = 'N', cnpj = '11222333000181', ie = '110042490114', "
            "empresa = 'BAR E RESTAURANTE BOA MESA LTDA', endereco = 'Rua Augusta', numero = '1500', "
            "bairro = 'Centro', cidade = 'São Paulo', codcidade = '3550308', uf = 'SP', cep = 1304001, crt = 1, "
            "ws_uf = 'SP', ws_ambiente = 2, wsssl = 5, geral_idtoken = '1', "
            "geral_token = '0123456789ABCDEF0123456789ABCDEF0123', geral_dirschemas = '" + Schemas() +
                "', arq_salvar = 'S', arq_dirnfe = '" + (pasta / "nfe").string() + "', arq_direvento = '" +
                (pasta / "evento").string() + "', cert_senha = '" + TPkiTeste::Senha + "', cert_serie = '" +
                instalacao_->Pki().ClienteSerie + "'",
            "insert into produtos (codigo, barras, nome, ncm, cfop, csosn, und, venda) "
            "values (1, '', 'CERVEJA LONG NECK', '22030000', '5405', '500', 'UN', 10)",
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (1, 'DINHEIRO', 0, 'N', '0')",
        });
        const TServidorBanco acesso = rede_->Acesso();
        EscreveRota("[CONEXAO]\r\nSERVIDOR=" + acesso.Host + "\r\nPORTA=" + acesso.Porta + "\r\nBANCO=" + db_->Path() +
                    "\r\nSENHA=" + acesso.Senha + "\r\n");
    }
    void TearDown() override {
        if (!rede_) return;
        for (const std::string& erro : instalacao_->Autoridade().ErrosInternos()) ADD_FAILURE() << erro;
        instalacao_.reset();
        db_.reset();
        rede_.reset();
        PastaPrograma::TearDown();
    }

    static std::string Schemas() { return PDV_SOURCE_DIR "/resources/schemas/PL_010_V1.30"; }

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
        std::vector<std::string> arquivos;
        for (const std::string& linha :
             Linhas("select n.chave, n.protocolo, n.pedido, n.numero, n.xml, (select count(*) from nfce_impressao i "
                    "where i.xml = n.xml) from nfce n where n.status = 'A'")) {
            const auto c = Partes(linha);
            const std::string& chave = c[0];
            ++locais[chave];
            EXPECT_FALSE(autoridade.ProtocoloDe(chave).empty()) << "'A' sem autorização: " << linha;
            EXPECT_EQ(c[1], autoridade.ProtocoloDe(chave)) << linha;
            EXPECT_TRUE(pedidos.insert(c[2]).second) << "pedido autorizado duas vezes: " << linha;
            EXPECT_TRUE(numeros.insert(c[3]).second) << "número usado duas vezes: " << linha;
            EXPECT_EQ(c[5], "1") << "recibo não enfileirado uma vez: " << linha;
            EXPECT_FALSE(c[4].empty()) << linha;
            if (!c[4].empty()) arquivos.push_back(c[4]);
        }
        std::set<std::string> numerosAutorizados;
        for (const std::string& chave : autoridade.ChavesAutorizadas()) {
            EXPECT_EQ(locais[chave], 1) << "autorização sem linha 'A' única: " << chave;
            EXPECT_TRUE(numerosAutorizados.insert(chave.substr(25, 9)).second) << "número autorizado duas vezes: "
                                                                               << chave;
        }
        EXPECT_EQ(Consulta("select count(*) from nfce_impressao"), std::to_string(locais.size()));
        EXPECT_EQ(Linhas("select numero from nfce group by numero having count(*) > 1"), std::vector<std::string>{});
        ConfereXmls(arquivos);
    }

    // Every file an authorised wrapper, valid against the official schema
    // (xmllint) and with its signature verified (xmlsec1); the names of the
    // files that fail are listed.
    void ConfereXmls(const std::vector<std::string>& arquivos) const {
        const std::string lista = pasta_ + "xmls.txt";
        {
            std::ofstream l(lista);
            for (const std::string& a : arquivos) {
                l << a << "\n";
                EXPECT_NE(LerArquivo(a).find("<nfeProc"), std::string::npos) << a;
            }
        }
        EXPECT_EQ(SaidaComando("xargs -d '\\n' -n 100 xmllint --noout --schema " +
                               Aspas(Schemas() + "/procNFe_v4.00.xsd") + " < " + Aspas(lista) +
                               " 2>&1 | grep -v ' validates$' || true"),
                  "");
        EXPECT_EQ(SaidaComando("xargs -d '\\n' -P 4 -I{} sh -c 'xmlsec1 --verify --trusted-pem " +
                               Aspas(instalacao_->Pki().CaCert) +
                               " --id-attr:Id http://www.portalfiscal.inf.br/nfe:infNFe \"$1\" >/dev/null 2>&1 || "
                               "echo \"não verificado: $1\"' _ {} < " + Aspas(lista)),
                  "");
    }

    std::unique_ptr<ServidorFirebirdRede> rede_;
    std::unique_ptr<TInstalacaoFiscalTeste> instalacao_;
};

}  // namespace terminais
