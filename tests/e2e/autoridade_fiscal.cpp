// The fiscal installation of a program folder and the fake tax authority it
// talks to, for the real-display scenarios that run the real program in a
// process of its own (turno.sh):
//
//   autoridade_fiscal PASTA_DO_PROGRAMA
//
// Puts into the program folder what a shop in São Paulo installs: the test
// PKI's certificate in the store (Certificados/, its authority in
// Certificados/ca/) and the service-table override file
// (FiscNFeServicos.ini) that sends the state's services to the authority on
// 127.0.0.1. Writes into the folder's database (DADOS/VANTORA.FDB on the
// server of 127.0.0.1) the settings the NFC-e needs: the issuer's CNPJ, the
// certificate, the CSC, the schema and document folders, São Paulo in
// homologation. Then prints "pronto" and serves until SIGTERM; on leaving it
// prints one line "autorizada KEY" per document the authority authorised
// and one "erro interno: ..." per answer of its own that failed its schema
// (exit status 1 when there is any).
#include <signal.h>
#include <sys/prctl.h>

#include <filesystem>
#include <fstream>
#include <iostream>
#include <string>

#include "platform/db/DbConnection.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/TempDatabase.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"

namespace {

namespace fs = std::filesystem;

void InstalaArquivos(TInstalacaoFiscalTeste& instalacao, const fs::path& programa) {
    const fs::path store = programa / "Certificados";
    fs::create_directories(store / "ca");
    fs::copy_file(instalacao.Pki().CaCert, store / "ca" / "teste.pem", fs::copy_options::overwrite_existing);
    fs::copy_file(instalacao.Pki().ClientePfx, store / "empresa.pfx", fs::copy_options::overwrite_existing);
    fs::copy_file(instalacao.Pasta() / "FiscNFeServicos.ini", programa / "FiscNFeServicos.ini",
                  fs::copy_options::overwrite_existing);
    fs::create_directories(programa / "NFCe" / "Eventos");
}

std::string CnpjFormatado(const std::string& d) {
    return d.substr(0, 2) + "." + d.substr(2, 3) + "." + d.substr(5, 3) + "/" + d.substr(8, 4) + "-" + d.substr(12, 2);
}

void Configura(TInstalacaoFiscalTeste& instalacao, const fs::path& programa) {
    TDbConnection banco;
    banco.Params.Server = "127.0.0.1";
    banco.Params.Port = TempDatabase::ServerPort();
    banco.Params.Database = (programa / "DADOS" / "VANTORA.FDB").string();
    banco.Params.Password = TempDatabase::ServerPassword();
    banco.Connect();
    TDbTransaction t(banco);
    TDbQuery q(banco, &t);
    q.SetSQL("update configuracao set cnpj = :cnpj, cert_senha = :senha, cert_serie = :serie, "
             "geral_idtoken = :idcsc, geral_token = :csc, geral_dirschemas = :schemas, arq_salvar = 'S', "
             "arq_dirnfe = :nfe, arq_direvento = :eventos, ws_uf = 'SP', ws_ambiente = 2");
    q.ParamByName("cnpj").SetString(CnpjFormatado(TPkiTeste::CNPJ));
    q.ParamByName("senha").SetString(TPkiTeste::Senha);
    q.ParamByName("serie").SetString(instalacao.Pki().ClienteSerie);
    const auto& [idcsc, csc] = *instalacao.Autoridade().CSCs.begin();
    q.ParamByName("idcsc").SetString(std::to_string(idcsc));
    q.ParamByName("csc").SetString(csc);
    q.ParamByName("schemas").SetString(PDV_SOURCE_DIR "/resources/schemas/PL_010_V1.30");
    q.ParamByName("nfe").SetString((programa / "NFCe").string());
    q.ParamByName("eventos").SetString((programa / "NFCe" / "Eventos").string());
    q.ExecSQL();
    t.Commit();
}

// Blocks until SIGTERM (or SIGINT) arrives.
void EsperaTermino(const sigset_t& sinais) {
    int sinal = 0;
    sigwait(&sinais, &sinal);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "uso: autoridade_fiscal PASTA_DO_PROGRAMA\n";
        return 2;
    }
    // Before any thread starts, so that the signals reach only sigwait; the
    // authority also goes when the script that started it dies.
    sigset_t sinais;
    sigemptyset(&sinais);
    sigaddset(&sinais, SIGTERM);
    sigaddset(&sinais, SIGINT);
    pthread_sigmask(SIG_BLOCK, &sinais, nullptr);
    prctl(PR_SET_PDEATHSIG, SIGTERM);

    const fs::path programa = fs::absolute(argv[1]);
    TInstalacaoFiscalTeste instalacao("autoridade-e2e");
    try {
        InstalaArquivos(instalacao, programa);
        Configura(instalacao, programa);
    } catch (const std::exception& e) {
        std::cerr << "a instalação fiscal falhou: " << e.what() << std::endl;
        return 1;
    }
    std::cout << "pronto" << std::endl;
    EsperaTermino(sinais);

    for (const std::string& chave : instalacao.Autoridade().ChavesAutorizadas())
        std::cout << "autorizada " << chave << "\n";
    const auto erros = instalacao.Autoridade().ErrosInternos();
    for (const std::string& erro : erros) std::cout << "erro interno: " << erro << "\n";
    std::cout.flush();
    return erros.empty() ? 0 : 1;
}
