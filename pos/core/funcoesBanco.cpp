/*
 * Runs the database lookups and updates of the point of sale on a TDbConnection: next codes and
 * generator values, single-field lookups, the open register, the register printer, rewriting old
 * passwords as hashes, and locking a sale's row. Table, column and generator names are spliced
 * into SQL only after Identificador accepts them; values are bound as parameters. TravaRegistro
 * sorts lock failures into EPedidoEmUso, retrying once a conflict that arrived before the lock
 * wait ran out. TomaVenda combines the lock with MotivoVendaAusente to explain a sale that is
 * gone.
 */
#include "pos/core/funcoesBanco.h"

#include <cctype>
#include <charconv>
#include <chrono>

#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "pos/core/uGravacaoAlheia.h"
#include "pos/core/uGravacaoUnica.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/funcoes.h"

namespace {

// Table, column and generator names cannot be bound: only plain identifiers
// from the program's own constants are accepted.
const std::string& Identificador(const std::string& nome) {
    // The name must be non-empty, must not start with a digit, and may hold only letters, digits,
    // '_' and '$': "pedido" passes, while "1x" and "a b" throw.
    bool ok = !nome.empty() && !std::isdigit(static_cast<unsigned char>(nome[0]));
    for (char c : nome)
        ok = ok && (std::isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '$');
    if (!ok) throw Exception("Nome inválido no comando SQL: " + nome);
    return nome;
}

long long Inteiro(const std::string& texto) {
    std::string t = RemoveEspacos(texto);
    long long v = 0;
    auto r = std::from_chars(t.data(), t.data() + t.size(), v);
    // The whole trimmed text has to parse: "", "12a" and values beyond long long (from_chars
    // reports out of range) all throw, and the message quotes the original text.
    if (t.empty() || r.ec != std::errc() || r.ptr != t.data() + t.size())
        throw EConvertError("'" + texto + "' não é um número inteiro válido");
    return v;
}

int ProximoDe(TDbQuery& q) {
    q.Open();
    // On an empty table max() is null, so the first code is 1; otherwise it is max + 1 (a max of
    // 41 gives 42).
    return q.Fields(0).IsNull() ? 1 : q.Fields(0).AsInteger() + 1;
}

} // namespace

int ProximoCodigo(TDbConnection& banco, const std::string& tabela, const std::string& coluna) {
    TDbQuery q(banco);
    q.SetSQL("select max(" + Identificador(coluna) + ") from " + Identificador(tabela));
    return ProximoDe(q);
}

int CodigoGerado(TDbConnection& banco, const std::string& tabela, const std::string& generator) {
    const std::string nome = Identificador(tabela);
    // With no generator given, the name is GEN_ followed by the table name, and either name is
    // upper-cased: table "cliente" uses GEN_CLIENTE.
    std::string gerador = generator.empty() ? "GEN_" + nome : Identificador(generator);
    for (char& c : gerador) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    TDbQuery q(banco);
    // One statement: the increment lifts the generator past codes written
    // without it; the generator's own step keeps two callers apart.
    q.SetSQL("select gen_id(" + gerador + ", maxvalue(1, coalesce((select max(codigo) from " + nome +
             "), 0) + 1 - gen_id(" + gerador + ", 0))) from rdb$database");
    q.Open();
    return q.Fields(0).AsInteger();
}

long long ValorGenerator(TDbConnection& banco, const std::string& generator) {
    TDbQuery q(banco);
    // GEN_ID with 1 advances the generator, so each call uses up the value it returns.
    q.SetSQL("select GEN_ID(" + Identificador(generator) + ",1) AS ID_ATUAL FROM RDB$DATABASE");
    q.Open();
    return q.FieldByName("ID_ATUAL").AsInt64();
}

std::string BuscaCampo(TDbConnection& banco, const std::string& tabela, const std::string& campoChave,
                       const std::string& valorChave, const std::string& campoResultado, const std::string& tipo) {
    TDbQuery q(banco);
    q.SetSQL("select " + Identificador(campoResultado) + " from " + Identificador(tabela) + " where " +
             Identificador(campoChave) + " = :valor");
    // For tipo "I" the key is bound as an integer via Inteiro, so text that is not a number
    // throws; any other tipo binds the key as text.
    if (tipo == "I") {
        if (RemoveEspacos(valorChave).empty()) return std::string();  // a key not filled in finds nothing
        q.ParamByName("valor").SetInt64(Inteiro(valorChave));
    } else
        q.ParamByName("valor").SetString(valorChave);
    q.Open();
    // No row, or a null in the first row's value, gives an empty string; with several rows only
    // the first is read.
    return q.Eof() || q.Fields(0).IsNull() ? std::string() : q.Fields(0).AsString();
}

std::string ImpressoraCaixa(TDbConnection& banco) {
    TDbQuery q(banco);
    q.SetSQL("select i.fabricante, i.porta from impressoras i where i.caixa = 'S'");
    q.Open();
    // When there is no register printer (caixa = 'S') or its maker is null, the result is "Não
    // Informada"; otherwise it is "maker:port", trimmed only at both ends.
    if (q.Eof() || q.FieldByName("fabricante").IsNull()) return "Não Informada";
    return RemoveEspacos(q.FieldByName("fabricante").AsString() + ":" + q.FieldByName("porta").AsString());
}

std::optional<int> CaixaAberto(TDbConnection& banco, TDbTransaction& transacao) {
    // The query runs in the caller's transaction, so it sees that transaction's view of the
    // register table; with several open registers the first row returned wins.
    TDbQuery q(banco, &transacao);
    q.SetSQL("select codigo from caixa where sit = 'A'");
    q.Open();
    if (q.Eof()) return std::nullopt;
    return q.Fields(0).AsInteger();
}

int CaixaParaLancamento(TDbConnection& banco, TDbTransaction& transacao) {
    if (auto caixa = CaixaAberto(banco, transacao)) return *caixa;
    throw ECaixaFechado();
}

bool RecusaCaixaFechado(const std::exception& e) {
    if (dynamic_cast<const ECaixaFechado*>(&e)) return true;
    const std::string texto = e.what();  // the schema's exception CAIXA_FECHADO, by name or by its text
    return texto.find("CAIXA_FECHADO") != std::string::npos ||
           texto.find("nenhum valor pode ser lancado") != std::string::npos;
}

bool TrocaSenhaAntiga(TDbConnection& banco, const std::string& tabela, const std::string& coluna,
                      const std::string& chave, const TDbValue& valor, const std::string& antiga,
                      const std::string& hash) {
    // The condition on the old value makes the update apply only while the stored value is still
    // the old one; if another session already replaced it, no row changes and the result is false.
    std::string sql = "update " + Identificador(tabela) + " set " + Identificador(coluna) + " = :hash where " +
                      coluna + " = :antiga";
    // An empty `chave` updates every row whose column holds the old value, which is how the
    // configuracao row is updated.
    if (!chave.empty()) sql += " and " + Identificador(chave) + " = :chave";
    TDbTransaction troca(banco);
    // LockTimeout 0 means no waiting: a row that another transaction holds fails at once with a
    // lock conflict, which the catch below treats as no change.
    troca.LockTimeout = 0;
    TDbQuery q(banco, &troca);
    q.SetSQL(sql);
    q.ParamByName("hash").SetString(hash);
    q.ParamByName("antiga").SetString(antiga);
    if (!chave.empty()) q.ParamByName("chave").SetValue(valor);
    try {
        q.ExecSQL();
        const bool trocou = q.RowsAffected() > 0;
        q.Close();
        const std::string de = tabela == "configuracao" ? " da configuração"
                               : tabela == "usuarios"   ? " do usuário (código " + valor.AsString() + ")"
                               : tabela == "garcon"     ? " do garçom (código " + valor.AsString() + ")"
                                                        : " do registro " + valor.AsString() + " de " + tabela;
        // The record is described in the same transaction, before the commit that makes the update
        // final.
        TGravacaoDe::Registro("A troca da senha" + de + " pela forma protegida", true,
                              "A senha continua a mesma; a troca é feita de novo no próximo acesso.")
            .Descreve(troca);
        // The commit happens even when no row changed; the return value tells whether this call
        // replaced the value.
        troca.Commit();
        return trocou;
    } catch (const EDatabaseError& e) {
        // Another login holds the row (writing its own hash) or wrote it
        // since this statement began.
        if (e.HasCode(isc_lock_conflict) || e.HasCode(isc_update_conflict) || e.GdsCode == isc_deadlock) return false;
        throw;
    }
}

bool TravaPedido(TDbConnection& banco, TDbTransaction& transacao, int pedido) {
    TDbQuery q(banco, &transacao);
    // "with lock" locks the row in the caller's transaction until that transaction ends; the
    // result says whether the sale's row exists.
    q.SetSQL("select codigo from pedido where codigo = :pedido with lock");
    q.ParamByName("pedido").SetInteger(pedido);
    return TravaRegistro(q);
}

std::string EPedidoEmUso::Mensagem(const std::string& deQue, const std::string& nadaFeito) const {
    return RegistroPreso(deQue, Dono, nadaFeito);
}

namespace {

// The refusal `e` of a lock on `trava`'s row, with its holder asked now,
// while the holder's transaction still runs.
EPedidoEmUso EmUso(TDbQuery& trava, const EDatabaseError& e) {
    return EPedidoEmUso(dblock::HolderOf(trava.Connection(), e.ConcurrentTransaction()));
}

} // namespace

bool TravaRegistro(TDbQuery& trava) {
    // At most two attempts are made: a second failure of any kind throws.
    for (int tentativa = 0;; ++tentativa) {
        const auto inicio = std::chrono::steady_clock::now();
        try {
            trava.Open();
            break;
        } catch (const EDatabaseError& e) {
            // A lock timeout or conflict means the row is held right now: it fails at once with
            // the holder's identity, without a retry.
            if (e.HasCode(isc_lock_timeout) || e.HasCode(isc_lock_conflict)) throw EmUso(trava, e);
            const bool mudou = e.GdsCode == isc_deadlock || e.HasCode(isc_update_conflict);
            if (!mudou) throw;
            // Firebird 3 reports a lock wait that ran out in these same words:
            // only a conflict that came before the wait ran out is a holder that
            // committed meanwhile; one that came after it still holds the row,
            // and asking again would only make the cashier wait once more. The
            // server counts the wait in whole seconds, from within the first.
            const auto esperou = std::chrono::steady_clock::now() - inicio;
            // With LockTimeout 5 the limit is 4 s: a deadlock or update conflict after 1.2 s is
            // retried once, while one after 4.3 s counts as still held. With LockTimeout 0 the
            // limit is -1 s, so no retry ever happens.
            const auto espera = std::chrono::seconds(trava.Transaction().LockTimeout - 1);
            if (tentativa > 0 || esperou >= espera) throw EmUso(trava, e);
            // The query is closed so the next Open runs the statement again.
            trava.Close();
        }
    }
    // An empty result means the locked statement found no such row.
    const bool existe = !trava.IsEmpty();
    trava.Close();
    return existe;
}

std::string MotivoVendaAusente(TDbConnection& banco, TDbTransaction& transacao, int pedido) {
    const std::string venda = "A venda nº " + std::to_string(pedido);
    TDbQuery q(banco, &transacao);
    q.SetSQL("select first 1 terminal, responsavel, dataexc, horaexc from vendaexcluida where pedido = :pedido "
             "order by codigo desc");
    q.ParamByName("pedido").SetInteger(pedido);
    q.Open();
    // A sale with no exclusion record is reported only as no longer existing.
    if (q.IsEmpty()) return venda + " não existe mais.";
    const TDbValue terminal = q.FieldByName("TERMINAL").Value();
    const auto instante = [&q](const char* campo) {
        const TDbValue v = q.FieldByName(campo).Value();
        // A null date or time becomes nullopt, so NoTerminalPorQuando drops that part of the
        // sentence.
        return v.IsNull() ? std::nullopt : std::optional<TDateTime>(v.AsDateTime());
    };
    // With a null terminal, an empty responsible and no date or time, the sentence is just "A
    // venda nº 7 foi excluída.".
    return venda + " foi excluída" +
           NoTerminalPorQuando(terminal.IsNull() ? 0 : terminal.AsInteger(),
                               RemoveEspacos(q.FieldByName("RESPONSAVEL").AsString()), instante("DATAEXC"),
                               instante("HORAEXC")) +
           ".";
}

std::string NoTerminalPorQuando(int terminal, const std::string& responsavel, const std::optional<TDateTime>& data,
                                const std::optional<TDateTime>& hora) {
    // Each part appears only when present: terminal 0 or an empty responsible adds nothing, and
    // date and time are formatted through FormatBR.
    return (terminal != 0 ? " no terminal " + std::to_string(terminal) : "") +
           (responsavel.empty() ? "" : " por " + responsavel) + (data ? " em " + FormatBR::Data(*data) : "") +
           (hora ? " às " + FormatBR::Hora(*hora) : "");
}

std::optional<std::string> VendaAusente(TDbConnection& banco, TDbTransaction& transacao, int pedido) {
    TDbQuery q(banco, &transacao);
    q.SetSQL("select count(*) from pedido where codigo = :pedido");
    q.ParamByName("pedido").SetInteger(pedido);
    q.Open();
    // A count above zero means the sale is still there, so there is nothing to explain.
    if (q.Fields(0).AsInteger() > 0) return std::nullopt;
    q.Close();
    // The query is closed before the reason is looked up with a new query in the same transaction.
    return MotivoVendaAusente(banco, transacao, pedido);
}

void TomaVenda(TDbConnection& banco, TDbTransaction& transacao, int pedido, const std::string& nadaFeito) {
    // When the lock finds the row, the caller's transaction now holds it; otherwise the exception
    // carries the reason followed by the caller's `nadaFeito` text.
    if (TravaPedido(banco, transacao, pedido)) return;
    throw EVendaAusente(MotivoVendaAusente(banco, transacao, pedido) + " " + nadaFeito);
}

// Returns an SQL fragment: "NOME" becomes "NOME collate win_ptbr", for comparing or sorting with
// that collation.
std::string NomeSemAcentos(const std::string& coluna) { return coluna + " collate win_ptbr"; }
