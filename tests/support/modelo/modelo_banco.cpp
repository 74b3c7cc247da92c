// Makes the database the schema tests start from: the scripts run in order
// on a fresh database (the schema, then the data every new database gets),
// forced writes turned off and a page cache of its size set, the closed file
// written to SAIDA through a temporary name beside it, so a run that breaks
// halfway leaves no half-made database where the tests look for one.
//
//   modelo_banco ESQUEMA.sql [DADOS.sql ...] SAIDA.fdb
#include <sys/wait.h>

#include <cstdio>
#include <exception>
#include <filesystem>
#include <string>

#include "platform/Exception.h"
#include "platform/os/Spawn.h"
#include "tests/support/TempDatabase.h"

namespace {

// A setting of the database's header, through the embedded gfix.
void Gfix(const std::string& banco, const std::string& opcao, const std::string& valor) {
    const SpawnResult r = SpawnProgram({"gfix", opcao, valor, "-user", "SYSDBA", banco});
    if (!r) throw Exception("Não foi possível executar gfix: " + r.error);
    const int status = WaitProgram(r.pid);
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        throw Exception("gfix " + opcao + " " + valor + " falhou em " + banco);
}

}  // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "uso: modelo_banco ESQUEMA.sql [DADOS.sql ...] SAIDA.fdb\n");
        return 2;
    }
    try {
        TempDatabase banco;
        for (int i = 1; i < argc - 1; ++i) banco.RunScriptFile(argv[i]);
        banco.Release();  // gfix and the copy need the file free
        Gfix(banco.Path(), "-write", "async");
        // A test's database is a few megabytes: a cache of 512 pages (4 MB)
        // holds it, where the server's default of 2048 is set up and torn
        // down at every first attach and last detach.
        Gfix(banco.Path(), "-buffers", "512");
        const std::string saida = argv[argc - 1];
        const std::string temporario = saida + ".tmp";
        std::filesystem::copy_file(banco.Path(), temporario, std::filesystem::copy_options::overwrite_existing);
        std::filesystem::rename(temporario, saida);
    } catch (const std::exception& e) {
        std::fprintf(stderr, "modelo_banco: %s\n", e.what());
        return 1;
    }
    return 0;
}
