/*
 * Sorts a dataset into a memory table without moving the dataset's cursor. The field definitions
 * are copied, the row indices are stable-sorted by the named fields, and the rows are appended in
 * that order. ListagemDoEstoque points the report's qProdutos at that copy and hands the report to
 * mostra.
 */
#include "backoffice/cadastros/uListagemEstoque.h"

#include <algorithm>
#include <numeric>

#include "platform/db/DbMemTable.h"
#include "platform/ui/uModeloDados.h"
#include "pos/relatorios/urel.h"

void CopiaOrdenado(TDbRecordSet& dados, const std::vector<std::string>& campos, TDbMemTable& destino) {
    destino.Close();
    destino.ClearFieldDefs();
    const TDbFieldDefs& defs = dados.FieldDefs();
    for (const TDbFieldDef& d : defs) destino.AddFieldDef(d.Name, d.Type, d.Size, d.Scale);
    destino.Open();
    // An inactive source leaves destino open with the fields and no rows.
    if (!dados.Active()) return;

    std::vector<int> indices;
    for (const std::string& c : campos) indices.push_back(defs.IndexOf(c));
    std::vector<int> ordem(dados.RecordCount());
    std::iota(ordem.begin(), ordem.end(), 0);
    // The first named field that differs decides, so GRUPO 2 comes before GRUPO 3 whatever the
    // NOME. A negative index is skipped, and rows that tie on every field keep their source order.
    std::stable_sort(ordem.begin(), ordem.end(), [&](int a, int b) {
        for (int i : indices) {
            if (i < 0) continue;
            const TDbValue& va = dados.RowAt(a)[i];
            const TDbValue& vb = dados.RowAt(b)[i];
            if (MenorValor(va, vb)) return true;
            if (MenorValor(vb, va)) return false;
        }
        return false;
    });
    for (int r : ordem) {
        destino.Append();
        for (size_t f = 0; f < defs.Count(); ++f) destino.SetFieldValue(static_cast<int>(f), dados.RowAt(r)[f]);
        destino.Post();
    }
    destino.First();
}

void ListagemDoEstoque(Tdmrel& rel, TDbRecordSet& produtos, const std::function<void(TReport&)>& mostra) {
    TDbMemTable ordenados;
    CopiaOrdenado(produtos, {"GRUPO", "NOME"}, ordenados);
    Tfrel relatorios(rel);
    relatorios.qProdutos = &ordenados;
    mostra(relatorios.relListaProd);
}
