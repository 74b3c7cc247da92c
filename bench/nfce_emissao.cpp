// One NFC-e of 30 items issued from a closed order: the fiscal component
// configured from the settings row, the number drawn and the rows written
// and committed, the document filled, generated, signed and validated, its
// key and signed XML kept, sent to the fake tax authority on 127.0.0.1 and
// the answer stored with the receipt queued. The time counted is the
// terminal's own: the authority's work on its side is taken off. On an
// embedded database made from the schema; the order is written once,
// untimed, and issued again each round. Target: under 300 ms.
#include <benchmark/benchmark.h>

#include <chrono>
#include <filesystem>

#include "bench/support/AmbienteBench.h"
#include "fiscal/services/FiscNFe.h"
#include "fiscal/ssl/FiscDFeSSL.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/udm.h"
#include "pos/nfce/uEmissaoNFCe.h"
#include "tests/support/fiscal/InstalacaoFiscalTeste.h"
#include "tests/support/fiscal/NFeFixtures.h"

namespace {

constexpr int Itens = 30;
constexpr int Pedido = 1;

void Executa(TDbQuery& q, const std::string& sql) {
    q.SetSQL(sql);
    q.ExecSQL();
}

// The company (its certificate in the installation's store), 30 products
// and one closed order of 30 lines paid with a card and cash.
void Povoa(TempDatabase& db, const TInstalacaoFiscalTeste& instalacao) {
    auto c = db.Connect();
    TDbTransaction t(*c);
    TDbQuery q(*c, &t);
    const std::string pasta = instalacao.Pasta().string();
    Executa(q, "insert into configuracao (codigo, cnpj, ie, empresa, fantasia, endereco, numero, bairro, cidade, "
               "codcidade, uf, cep, crt, aliquota_simples, geral_nfce, geral_lote, geral_serie, ws_ambiente, ws_uf, "
               "wsssl, geral_idtoken, geral_token, geral_dirschemas, arq_salvar, arq_dirnfe, arq_direvento, "
               "cert_senha, cert_serie) values (1, '11222333000181', '110042490114', "
               "'BAR E RESTAURANTE BOA MESA LTDA', 'Boa Mesa', 'Rua Augusta', '1500', 'Consolação', 'São Paulo', "
               "'3550308', 'SP', 1304001, 1, 4.5, 0, 0, 1, 2, 'SP', 5, '1', '0123456789ABCDEF0123456789ABCDEF0123', '" +
                   std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30', 'S', '" + pasta + "/nfe', '" +
                   pasta + "/evento', '" + TPkiTeste::Senha + "', '" + instalacao.Pki().ClienteSerie + "')");
    Executa(q, "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (1, 'DINHEIRO', 0, 'N', '0')");
    Executa(q, "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (2, 'CREDITO', 0, 'S', '2')");
    q.SetSQL("insert into produtos (codigo, barras, nome, ncm, cfop, csosn, und, ipfederal, venda) "
             "values (:codigo, '7891234567895', :nome, '21069090', '5102', '102', 'UNID', 13.45, 10)");
    for (int p = 1; p <= Itens; ++p) {
        q.ParamByName("codigo").SetInteger(p);
        q.ParamByName("nome").SetString("PRATO " + std::to_string(p));
        q.ExecSQL();
    }
    q.SetSQL("insert into itenspedido (codigo, produto, quantidade, punitario, ptotal, pedido) "
             "values (0, :produto, 1, 10, 10, :pedido)");
    for (int p = 1; p <= Itens; ++p) {
        q.ParamByName("produto").SetInteger(p);
        q.ParamByName("pedido").SetInteger(Pedido);
        q.ExecSQL();
    }
    Executa(q, "insert into pagcaixa values (2, 200, 1, 1, 1)");
    Executa(q, "insert into pagcaixa values (1, 127, 1, 1, 1)");
    Executa(q, "insert into pedido (codigo, data, hora, cliente, total, descperc, desconto, apagar, pago, troco, "
               "caixa, servico, couvert, pessoas) values (1, current_date, current_time, 1, 300, 0, 3, 330, 327, 0, "
               "1, 30, 0, 4)");
    t.Commit();
}

void BM_EmissaoNFCe30(benchmark::State& state) {
    AmbienteBench ambiente(AmbienteBench::TJanelas::Offscreen);
    TInstalacaoFiscalTeste instalacao("bench_nfce");
    std::filesystem::copy_file(instalacao.Pki().ClientePfx, instalacao.Pasta() / "store" / "empresa.pfx");
    Povoa(ambiente.Banco(), instalacao);
    ambiente.EscreveRota();
    TDM dm(ambiente.Pasta());
    dm.NFCe.SSL().PastaCertificados = (instalacao.Pasta() / "store").string();
    dm.NFCe.Configuracoes().Arquivos().SetIniServicos((instalacao.Pasta() / "FiscNFeServicos.ini").string());
    TAutoridadeFiscalTeste& autoridade = instalacao.Autoridade();
    for (auto _ : state) {
        const auto inicio = std::chrono::steady_clock::now();
        const auto daAutoridade = autoridade.TempoProprio();
        if (!EmitirNFCe(Pedido, "12345678909", "CONSUMIDOR", Currency(3), {{0, "A1B2C3"}}))
            state.SkipWithError("NFC-e não emitida");
        const auto total = std::chrono::steady_clock::now() - inicio;
        state.SetIterationTime(std::chrono::duration<double>(total - (autoridade.TempoProprio() - daAutoridade)).count());
    }
}
BENCHMARK(BM_EmissaoNFCe30)->UseManualTime()->Unit(benchmark::kMillisecond);

// The document list's three steps on a 30-item NFC-e, together and one by
// one, beside the signature and the schema check called alone on the same
// document's text (the list hands its trees from step to step instead, so
// it writes the text once and parses none): the three together should cost
// their sum, at most 1.6 ms median.
struct TListaNFCe {
    TInstalacaoFiscalTeste instalacao{"bench_nfce_gerar"};
    TFiscNFe nfe;
    TNotasFiscais& lista = nfe.NotasFiscais();
    TListaNFCe() {
        instalacao.Configurar(nfe);
        nfe.Configuracoes().Arquivos().Salvar = false;
    }
    void Nova() {
        lista.Clear();
        nfefixtures::NFCeItens(lista.Add().NFe, Itens);
    }
};

// Each round a new document; `antes` runs untimed, `medido` is what is timed.
template <typename Antes, typename Medido>
void MedeNaLista(benchmark::State& state, Antes antes, Medido medido) {
    TListaNFCe l;
    for (auto _ : state) {
        state.PauseTiming();
        l.Nova();
        antes(l);
        state.ResumeTiming();
        medido(l);
    }
}

void BM_GerarAssinarValidarNFCe30(benchmark::State& state) {
    MedeNaLista(state, [](TListaNFCe&) {}, [](TListaNFCe& l) {
        l.lista.GerarNFe();
        l.lista.Assinar();
        l.lista.Validar();
    });
}

void BM_ListaGerarNFCe30(benchmark::State& state) {
    MedeNaLista(state, [](TListaNFCe&) {}, [](TListaNFCe& l) { l.lista.GerarNFe(); });
}

void BM_ListaAssinarNFCe30(benchmark::State& state) {
    MedeNaLista(state, [](TListaNFCe& l) { l.lista.GerarNFe(); }, [](TListaNFCe& l) { l.lista.Assinar(); });
}

void BM_ListaValidarNFCe30(benchmark::State& state) {
    TListaNFCe l;
    l.Nova();
    l.lista.GerarNFe();
    l.lista.Assinar();
    for (auto _ : state) l.lista.Validar();
}

void BM_SoAssinarNFCe30(benchmark::State& state) {
    TListaNFCe l;
    l.Nova();
    l.lista.GerarNFe();
    const std::string gerado = l.lista.Items(0).XMLOriginal();
    for (auto _ : state) benchmark::DoNotOptimize(l.nfe.SSL().Assinar(gerado, "NFe", "infNFe"));
}

void BM_SoValidarNFCe30(benchmark::State& state) {
    TListaNFCe l;
    l.Nova();
    l.lista.GerarNFe();
    l.lista.Assinar();
    const std::string assinado = l.lista.Items(0).XMLAssinado();
    const std::string esquema =
        std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30/nfe_v4.00.xsd";
    std::string erro;
    for (auto _ : state) benchmark::DoNotOptimize(l.nfe.SSL().Validar(assinado, esquema, erro));
}

#define BENCH_LISTA(f) BENCHMARK(f)->Unit(benchmark::kMillisecond)->Repetitions(9)->ReportAggregatesOnly(true)
BENCH_LISTA(BM_GerarAssinarValidarNFCe30);
BENCH_LISTA(BM_ListaGerarNFCe30);
BENCH_LISTA(BM_ListaAssinarNFCe30);
BENCH_LISTA(BM_SoAssinarNFCe30);
BENCH_LISTA(BM_ListaValidarNFCe30);
BENCH_LISTA(BM_SoValidarNFCe30);

} // namespace

BENCHMARK_MAIN();
