// The settings form: opening it (built, rota.ini and the settings row read,
// the printer list filled, shown and laid out on the offscreen platform) and
// the certificate list over a store folder of 20 PFX files (each opened with
// the password and read). Targets: opening 200 ms; listing 20 files 300 ms.
#include <QApplication>

#include <benchmark/benchmark.h>

#include <filesystem>

#include "backoffice/config/cadConfiguracao.h"
#include "backoffice/config/uFuncoesFiscais.h"
#include "bench/support/AmbienteBench.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/udm.h"
#include "tests/support/PkiTeste.h"

namespace {

void LinhaDeConfiguracao(TempDatabase& db) {
    auto c = db.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    q.SetSQL("insert into configuracao (codigo, empresa, endereco, servico) values (1, 'BAR DO ZE', 'RUA A', 10)");
    q.ExecSQL();
    t.Commit();
}

void BM_AbreConfiguracao(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    ambiente.EscreveRota();
    LinhaDeConfiguracao(ambiente.Banco());
    TDM dm(ambiente.Pasta());
    for (auto _ : state) {
        TfcadConfiguracao form(dm, nullptr);
        form.show();
        QApplication::processEvents();
        form.close();
    }
}

void BM_ListaCertificados(benchmark::State& state) {
    AmbienteBench ambiente;
    ambiente.EscreveRota();
    LinhaDeConfiguracao(ambiente.Banco());
    const std::string pasta = ambiente.Pasta() + "Certificados";
    std::filesystem::create_directories(pasta);
    TPkiTeste::CriarLoja(pasta, static_cast<int>(state.range(0)));
    TDM dm(ambiente.Pasta());
    dm.NFCe.SSL().PastaCertificados = pasta;
    for (auto _ : state) {
        const auto lista = funcoesfiscais::CertificadosDaStore(dm, TPkiTeste::Senha);
        if (lista.Certificados.size() != static_cast<size_t>(state.range(0)))
            state.SkipWithError("certificados faltando");
        benchmark::DoNotOptimize(lista.Certificados.data());
    }
}

} // namespace

BENCHMARK(BM_AbreConfiguracao)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ListaCertificados)->Arg(20)->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
