// The back office's registrations and lookups on a fresh embedded database:
// the NCM lookup's first display over a full NCM table (about 15,000 rows),
// target 400 ms, with the reading of the table alone beside it; the
// products' search over 5,000 products (open and count), target 150 ms;
// opening the products and tax-profile forms, target 150 ms.
#include <QApplication>
#include <QLabel>
#include <QLineEdit>

#include <benchmark/benchmark.h>

#include <string>

#include "backoffice/cadastros/cadProdutos.h"
#include "backoffice/cadastros/cad_fiscal.h"
#include "backoffice/pesquisas/uPesqNCM.h"
#include "bench/support/AmbienteBench.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/udm.h"

namespace {

constexpr int LinhasNCM = 15000;

void PreencheNCM(TempDatabase& banco) {
    auto c = banco.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    q.SetSQL("insert into NCM (codigo, ex, tipo, descricao, nacionalfederal, importadosfederal, estadual, municipal, "
             "vigenciainicio, vigenciafim, chave, versao, fonte) values (:codigo, 0, 0, :descricao, 13.45, 15.20, 18, "
             "0, '2026-01-01', '2026-06-30', 'A1B2C3', '26.1.A', 'IBPT/empresometro.com.br')");
    for (int i = 0; i < LinhasNCM; ++i) {
        const std::string codigo = std::to_string(10000000 + i * 6173 % 89999999);
        q.ParamByName("codigo").SetString(codigo);
        q.ParamByName("descricao").SetString("Mercadoria de classificação " + codigo +
                                             " - outras preparações e produtos não especificados");
        q.ExecSQL();
    }
    t.Commit();
}

void BM_PesqNCMPrimeiraExibicao(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    PreencheNCM(ambiente.Banco());
    ambiente.EscreveRota();
    TDM dm(ambiente.Pasta());
    int linhas = 0;
    for (auto _ : state) {
        TfPesqNCM f;
        f.show();
        QApplication::processEvents();
        linhas = dm.qNCM.RecordCount();
        state.PauseTiming();
        f.close();
        state.ResumeTiming();
    }
    state.counters["linhas"] = linhas;
    if (linhas != LinhasNCM) state.SkipWithError("a tabela NCM não veio inteira");
}

// The part of the first display that is the database's: reading the whole
// table into the dataset.
void BM_LeituraTabelaNCM(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    PreencheNCM(ambiente.Banco());
    ambiente.EscreveRota();
    TDM dm(ambiente.Pasta());
    for (auto _ : state) {
        dm.qNCM.Open();
        dm.qNCM.Close();
    }
}

constexpr int Produtos = 5000;

void PreencheProdutos(TempDatabase& banco) {
    auto c = banco.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    q.SetSQL("insert into grupos (codigo, nome) values (1, 'BEBIDAS')");
    q.ExecSQL();
    q.SetSQL("insert into fornecedores (codigo, nome) values (1, 'DISTRIBUIDORA')");
    q.ExecSQL();
    q.SetSQL("insert into produtos (codigo, barras, nome, cupom, grupo, fornecedor, custo, venda, estoque, ativo) "
             "values (:codigo, :barras, :nome, :cupom, 1, 1, 3.25, 6.50, 10, :ativo)");
    for (int i = 1; i <= Produtos; ++i) {
        q.ParamByName("codigo").SetInteger(i);
        q.ParamByName("barras").SetString(std::to_string(7890000000000LL + i));
        q.ParamByName("nome").SetString("PRODUTO DE TESTE NÚMERO " + std::to_string(i));
        q.ParamByName("cupom").SetString("PRODUTO " + std::to_string(i));
        q.ParamByName("ativo").SetString(i % 10 ? "S" : "N");
        q.ExecSQL();
    }
    t.Commit();
}

// The products' search by name with an empty text: every product, counted.
void BM_PesquisaProdutos(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    PreencheProdutos(ambiente.Banco());
    ambiente.EscreveRota();
    TDM dm(ambiente.Pasta());
    TfcadProdutos f(dm, nullptr);
    f.FormShow();
    f.SetOpcao(1);
    f.edtValorPesquisa->clear();
    for (auto _ : state) f.edtValorPesquisaKeyPress();
    state.counters["produtos"] = dm.qProdutos.RecordCount();
    if (f.pnlTotalReg->text() != "Total de Registros Encontrados = " + QString::number(Produtos))
        state.SkipWithError("a pesquisa não achou todos os produtos");
}

// Opening the products form: built, first display (lists opened, the
// product with the highest code loaded) and painted.
void BM_AbreCadastroProdutos(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    PreencheProdutos(ambiente.Banco());
    ambiente.EscreveRota();
    TDM dm(ambiente.Pasta());
    for (auto _ : state) {
        TfcadProdutos f(dm, nullptr);
        f.show();
        QApplication::processEvents();
        state.PauseTiming();
        f.close();
        state.ResumeTiming();
    }
}

// The same for the tax profiles.
void BM_AbreCadastroFiscal(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    ambiente.CarregaDemo();
    ambiente.EscreveRota();
    TDM dm(ambiente.Pasta());
    for (auto _ : state) {
        Tfcad_fiscal f(dm, nullptr);
        f.show();
        QApplication::processEvents();
        state.PauseTiming();
        f.close();
        state.ResumeTiming();
    }
}

} // namespace

BENCHMARK(BM_PesqNCMPrimeiraExibicao)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_LeituraTabelaNCM)->Unit(benchmark::kMillisecond)->Iterations(10);
BENCHMARK(BM_PesquisaProdutos)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AbreCadastroProdutos)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK(BM_AbreCadastroFiscal)->Unit(benchmark::kMillisecond)->Iterations(20);
BENCHMARK_MAIN();
