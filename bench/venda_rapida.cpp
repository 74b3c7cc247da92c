// The quick sale end to end: 50 lines added by touching product tiles (a
// product already in the list is asked about and answered "No", so every
// touch makes a line) and sent to the tab as open lines, committed. On an
// embedded database made from the schema and the demo rows. Target: under
// 100 ms for the whole round.
#include <QApplication>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <vector>

#include "platform/ui/ScriptedDialogs.h"
#include "pos/udm.h"
#include "pos/uVendaRapida.h"
#include "tests/support/TempDatabase.h"

namespace {

constexpr int Linhas = 50;

void BM_VendaRapida50Linhas(benchmark::State& state) {
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    int argc = 1;
    char nome[] = "bench_venda_rapida";
    char* argv[] = {nome, nullptr};
    QApplication app(argc, argv);

    TempDatabase db;
    db.RunScriptFile(PDV_SOURCE_DIR "/resources/schema.sql");
    db.RunScriptFile(PDV_SOURCE_DIR "/resources/demo.sql");
    std::string pasta = (std::filesystem::temp_directory_path() / "pdv-bench-XXXXXX").string();
    if (!mkdtemp(pasta.data())) {
        state.SkipWithError("mkdtemp falhou");
        return;
    }
    pasta += "/";
    std::ofstream(pasta + "rota.ini") << "[CONEXAO]\r\nSERVIDOR=\"  \"\r\nBANCO=" << db.Path() << "\r\n";
    auto dialogos = std::make_unique<ScriptedDialogs>();
    ScriptedDialogs* respostas = dialogos.get();
    SetDialogs(std::move(dialogos));
    {
        TDM dm(pasta);
        TVendaRapidaPrincipal principal;
        principal.vtipovenda = [] { return 2; };
        principal.btnMapaPedidosClick = [] {};
        TfVendaRapida venda(principal);
        venda.FormShow();
        venda.gridGruposClick(0);  // every product
        std::vector<int> tiles;    // products without complements
        for (int i = 1; i <= venda.qProdGrid.RecordCount(); ++i) {
            venda.qProdGrid.SetRecNo(i);
            if (venda.qProdGrid.FieldByName("CP").AsInteger() < 1) tiles.push_back(i - 1);
        }
        venda.edtCodCli->setText("10");

        for (auto _ : state) {
            state.PauseTiming();
            for (int i = 0; i < Linhas; ++i) respostas->QueueAnswer(DialogResult::No);
            respostas->ClearShown();
            dm.qaux.Close();
            dm.qaux.SetSQL("delete from pedidotemp");
            dm.qaux.ExecSQL();
            dm.transacao.CommitRetaining();
            state.ResumeTiming();

            for (int i = 0; i < Linhas; ++i) venda.gridProdutosClick(tiles[i % tiles.size()]);
            venda.btnProcessarClick();
        }
        dm.qaux.Close();
        dm.qaux.SetSQL("select count(*) from pedidotemp");
        dm.qaux.Open();
        state.counters["linhas_gravadas"] = dm.qaux.Fields(0).AsInteger();
        dm.qaux.Close();
        if (!venda.tabItens.IsEmpty()) state.SkipWithError("as linhas não foram enviadas");
    }
    SetDialogs(nullptr);
    std::filesystem::remove_all(pasta);
}

} // namespace

BENCHMARK(BM_VendaRapida50Linhas)->Unit(benchmark::kMillisecond)->Iterations(30);
BENCHMARK_MAIN();
