/*
 * Replaces the whole NCM table with the rows of a table already read, in one transaction. Every
 * row gets the same validity dates, version and source, taken from the table. A row the database
 * refuses is counted and the import goes on. A lost connection ends the import with nothing
 * committed.
 */
#include "backoffice/estoque/ImportacaoNCM.h"

#include "platform/Currency.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/uGravacaoUnica.h"

namespace {

// An absent date becomes an empty TDbValue; a present one is passed through as it is.
TDbValue Data(const std::optional<TDateTime>& d) { return d ? TDbValue(*d) : TDbValue(); }

} // namespace

TResultadoImportacaoNCM SubstituiTabelaNCM(TDbConnection& banco, const TTabelaIBPT& tabela,
                                           const std::function<void(int)>& progresso) {
    TResultadoImportacaoNCM r;
    TDbTransaction t(banco);
    t.StartTransaction();
    TDbStatement apaga(banco);
    apaga.Prepare(t, "delete from ncm");
    apaga.Execute(t, {});
    TDbStatement insere(banco);
    insere.Prepare(t, "insert into ncm (codigo, ex, descricao, nacionalfederal, importadosfederal, estadual, "
                      "municipal, vigenciainicio, vigenciafim, versao, fonte) values (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    // The table has one validity, version and source, so these four values are built once and
    // repeated in every row's last four parameters.
    const TDbValue inicio = Data(tabela.vigenciaInicio), fim = Data(tabela.vigenciaFim);
    const TDbValue versao(tabela.versao), fonte(tabela.fonte);
    std::vector<TDbValue> valores(11);
    int indice = 0;
    for (const TLinhaIBPT& l : tabela.linhas) {
        valores = {TDbValue(l.codigo),
                   TDbValue(l.ex),
                   TDbValue(l.descricao),
                   TDbValue(Currency::FromDouble(l.nacionalFederal)),
                   TDbValue(Currency::FromDouble(l.importadosFederal)),
                   TDbValue(Currency::FromDouble(l.estadual)),
                   TDbValue(Currency::FromDouble(l.municipal)),
                   inicio, fim, versao, fonte};
        try {
            insere.Execute(t, valores);
            ++r.gravadas;
        } catch (const EDbConnectionLost&) {
            throw;
        } catch (const EDatabaseError&) {
            // A failed statement undoes only itself: the rows before it stay.
            ++r.recusadas;
        }
        // indice also counts refused rows, so the last call gets tabela.linhas.size(). For
        // example, 3 rows with 1 refused give calls with 1, 2 and 3.
        if (progresso) progresso(++indice);
    }
    // A version "24.1" gives "A importação da tabela NCM (versão 24.1)"; an empty version leaves
    // out the parentheses.
    const std::string qual = tabela.versao.empty() ? "" : " (versão " + tabela.versao + ")";
    // The record gets the same transaction before Commit, so it is kept only together with the new
    // rows.
    TGravacaoDe::Registro("A importação da tabela NCM" + qual, true,
                          "A tabela anterior continua valendo; importe a nova de novo.")
        .Descreve(t);
    t.Commit();
    return r;
}
