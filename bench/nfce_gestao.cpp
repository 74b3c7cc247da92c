// The NFC-e management and NFC-e files screens on a month of documents:
// - the month (3,000 NFC-e) listed and shown, laid out and painted: target
//   300 ms; sorted by a column title: target 100 ms;
// - 1,000 XML files of 8 KB packed into a ZIP: target 1.5 s;
// - the DANFE PDFs of a period, per document: target 15 ms.
// Embedded database made from the schema, offscreen platform.
#include <QApplication>
#include <QDate>
#include <QDateEdit>

#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>
#include <fstream>

#include "backoffice/nfce/envioemail.h"
#include "backoffice/nfce/uPesqNFCe.h"
#include "bench/support/AmbienteBench.h"
#include "fiscal/services/FiscNFe.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/comum/uGradeDados.h"
#include "pos/core/udm.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace {

namespace fs = std::filesystem;

// BM_ListaMesDeNFCe requires the grid to end with exactly this many rows, so every seeded document
// must fall inside the month the screen searches.
constexpr int NotasNoMes = 3000;

// One configuration row and the month's NFC-e rows are written in a single transaction and
// committed once at the end. Day 1 + i % 30 keeps every date between 1 and 30 November, e.g. i =
// 30 gives day 1 and i = 29 gives day 30.
void Povoa(TempDatabase& db) {
    auto c = db.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    q.SetSQL("insert into configuracao (codigo) values (1)");
    q.ExecSQL();
    q.SetSQL("insert into nfce (codigo, pedido, numero, serie, lote, modelo, data, hora, tiponota, tipoemissao, "
             "ambiente, indpag, nome, chave, protocolo, status, xml, total, apagar, pago) values (:c, :c, :c, 1, :c, "
             "65, :data, '12:30:00', 1, 0, 2, 0, :nome, :chave, '135260000000001', :status, :xml, 50, 55, 60)");
    // Indexed by i % 6, so of every six documents three get "A" and one each gets "C", "O" and
    // "R".
    const char* status[] = {"A", "A", "A", "C", "O", "R"};
    for (int i = 1; i <= NotasNoMes; ++i) {
        q.ParamByName("c").SetInteger(i);
        q.ParamByName("data").SetDate(EncodeDate(2026, 11, 1 + i % 30));
        // 7919 shares no factor with 3000, so the names are all distinct and out of order (i = 1
        // gives 1919, i = 2 gives 838), which gives the sort by name real work.
        q.ParamByName("nome").SetString("CLIENTE " + std::to_string((i * 7919) % NotasNoMes));
        // A 25-character prefix plus i zero-padded to 19 digits makes a unique 44-character key.
        // For example, i = 42 gives 17 zeros and then "42".
        q.ParamByName("chave").SetString("3526111122233300018165001" + std::string(19 - std::to_string(i).size(), '0') +
                                         std::to_string(i));
        q.ParamByName("status").SetString(status[i % 6]);
        // Only a path string is stored here. Povoa writes no file at it.
        q.ParamByName("xml").SetString("/var/nfce/2026-11/" + std::to_string(i) + "-nfe.xml");
        q.ExecSQL();
    }
    t.Commit();
}

// Members are built in order, so the database is seeded and the route written before the data
// module is created in the constructor body.
struct Tela {
    AmbienteBench ambiente{AmbienteBench::TJanelas::Offscreen};
    std::unique_ptr<TDM> dm;
    Tela() {
        Povoa(ambiente.Banco());
        ambiente.EscreveRota();
        dm = std::make_unique<TDM>(ambiente.Pasta());
    }
};

void BM_ListaMesDeNFCe(benchmark::State& state) {
    Tela t;
    TfPesqNFCe f(*t.dm, nullptr);
    f.resize(1366, 740);
    f.show();
    QApplication::processEvents();
    // Each round sets the period, runs the search, then repaints and drains events, so layout and
    // painting count in the time.
    for (auto _ : state) {
        f.dataini->setDate(QDate(2026, 11, 1));
        f.datafim->setDate(QDate(2026, 11, 30));
        f.btnlocalizarClick();
        f.gridNFCe->repaint();
        QApplication::processEvents();
    }
    // This reads the row count left by the last round.
    state.counters["linhas"] = f.gridNFCe->Modelo().rowCount();
    if (f.gridNFCe->Modelo().rowCount() != NotasNoMes) state.SkipWithError("o mês não foi listado inteiro");
    f.close();
}
BENCHMARK(BM_ListaMesDeNFCe)->Unit(benchmark::kMillisecond);

void BM_OrdenaPorColuna(benchmark::State& state) {
    Tela t;
    TfPesqNFCe f(*t.dm, nullptr);
    f.resize(1366, 740);
    f.show();
    f.dataini->setDate(QDate(2026, 11, 1));
    f.datafim->setDate(QDate(2026, 11, 30));
    f.btnlocalizarClick();
    QApplication::processEvents();
    const int nome = 10;
    // Each round clicks the same column title and repaints, so the time covers the sort plus
    // redrawing the grid.
    for (auto _ : state) {
        f.gridNFCe->ClicaTitulo(nome);
        f.gridNFCe->repaint();
        QApplication::processEvents();
    }
    f.close();
}
BENCHMARK(BM_OrdenaPorColuna)->Unit(benchmark::kMillisecond);

// The attachment list of the files screen filled with `arquivos`.
void Anexa(Tfenvioemail& f, const std::vector<std::string>& arquivos) {
    f.tbanexos.Close();
    f.tbanexos.Open();
    // Each file becomes one posted row whose ARQUIVO field holds its path.
    for (const std::string& a : arquivos) {
        f.tbanexos.Append();
        f.tbanexos.FieldByName("ARQUIVO").SetValue(TDbValue(a));
        f.tbanexos.Post();
    }
}

void BM_ZipDeMilArquivos(benchmark::State& state) {
    Tela t;
    const fs::path pasta = fs::path(t.ambiente.Pasta()) / "xml";
    fs::create_directories(pasta);
    std::vector<std::string> arquivos;
    std::string conteudo;
    // Item elements are appended until the text reaches 8192 bytes. Then it is cut to exactly
    // 8192, so every file has the same 8 KB content.
    for (int i = 0; conteudo.size() < 8192; ++i)
        conteudo += "<det nItem=\"" + std::to_string(i) + "\"><prod><cProd>" + std::to_string(i * 37) +
                    "</cProd><xProd>PRODUTO</xProd></prod></det>";
    conteudo.resize(8192);
    for (int i = 0; i < 1000; ++i) {
        arquivos.push_back((pasta / (std::to_string(i) + "-nfe.xml")).string());
        std::ofstream(arquivos.back()) << conteudo;
    }
    Tfenvioemail f(*t.dm, nullptr);
    Anexa(f, arquivos);
    const std::string zip = t.ambiente.Pasta() + "NFCes.zip";
    // The file chooser is replaced by a function that returns the same zip path, so every round
    // writes the same file.
    f.EscolheArquivo = [&](const std::string&) -> std::optional<std::string> { return zip; };
    for (auto _ : state) f.BitBtn6Click();
    // The size reported is that of the zip left by the last round.
    state.counters["KB"] = static_cast<double>(fs::file_size(zip)) / 1024;
    if (t.ambiente.Dialogos().Shown().back().text != "Arquivos criado com sucesso!")
        state.SkipWithError(t.ambiente.Dialogos().Shown().back().text.c_str());
}
BENCHMARK(BM_ZipDeMilArquivos)->Unit(benchmark::kMillisecond);

void BM_PdfsDoPeriodo(benchmark::State& state) {
    constexpr int Documentos = 50;
    Tela t;
    const fs::path pasta = fs::path(t.ambiente.Pasta()) / "xml";
    fs::create_directories(pasta);
    std::vector<std::string> arquivos;
    TNotasFiscais& lista = t.dm->NFCe.NotasFiscais();
    // The list is cleared before each document, so it holds one note at a time. Each XML is
    // written with its own number, 1 to 50.
    for (int i = 0; i < Documentos; ++i) {
        lista.Clear();
        NotaFiscal& nota = lista.Add();
        nfefixtures::NFCeItens(nota.NFe, 10);
        nota.NFe.Ide.nNF = i + 1;
        nfefixtures::PreencherQrCode(nota.NFe);
        const std::string nome = (pasta / (std::to_string(i) + "-nfe.xml")).string();
        std::ofstream(nome) << nota.GerarXML();
        arquivos.push_back(nome);
    }
    // The data module's list is emptied before the files screen uses it.
    lista.Clear();
    Tfenvioemail f(*t.dm, nullptr);
    Anexa(f, arquivos);
    const std::string destino = t.ambiente.Pasta() + "pdf";
    fs::create_directories(destino);
    f.EscolhePasta = [&]() -> std::optional<std::string> { return destino; };
    double ms = 0;
    int vezes = 0;
    for (auto _ : state) {
        ++vezes;
        // Timing is taken by hand. For example, three rounds taking 2,250 ms in total give 2250 /
        // (3 × 50) = 15 ms per document.
        const auto inicio = std::chrono::steady_clock::now();
        f.Button1Click();
        ms += std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - inicio).count();
    }
    state.counters["ms_por_documento"] = ms / (static_cast<double>(vezes) * Documentos);
    int pdfs = 0;
    // Every round writes into the same folder, so the count equals 50 only when all rounds produce
    // the same 50 file names.
    for (const auto& e : fs::directory_iterator(destino)) pdfs += e.path().extension() == ".pdf";
    state.counters["pdfs"] = pdfs;
    if (pdfs != Documentos) state.SkipWithError(t.ambiente.Dialogos().Shown().back().text.c_str());
}
BENCHMARK(BM_PdfsDoPeriodo)->Unit(benchmark::kMillisecond)->Iterations(3);

} // namespace

BENCHMARK_MAIN();
