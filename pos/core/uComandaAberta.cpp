/*
 * Reads and changes the open lines of a tab (pedidotemp rows keyed by CLIENTE) in the one
 * transaction given at construction. It also finds where a line or a booking identity (lancamento)
 * went after leaving the tab: another tab, a closed sale, a deleted sale or a cancellation.
 * TComandaAberta keeps one query object per statement, all on that connection and transaction.
 * Pronta closes a query and replaces its text only when the text differs. Linhas leaves the tab's
 * lines open, and FechadaEm walks that same cursor, so Linhas must be called for the tab first.
 * Lines are inserted either one statement at a time or in checked batches, each batch run as one
 * execute block.
 */
#include "pos/core/uComandaAberta.h"

#include <algorithm>
#include <functional>

#include "platform/db/DbConnection.h"
#include "platform/db/DbStatement.h"
#include "platform/db/DbTransaction.h"
#include "pos/core/funcoesBanco.h"

namespace {

const char* const SqlPessoas = "select QPESSOAS from pedidos_abertos where CLIENTE = :cliente";
// The left join keeps a line whose product row is missing; its cupom then reads as null.
const char* const SqlLinhas =
    "select t.codigo, t.data, t.hora, t.produto, t.punitario, t.quantidade, t.acrescimo, t.ptotal, t.garcon, t.obs, "
    "t.desconto, t.lancamento, p.cupom from pedidotemp t left join produtos p on p.codigo = t.produto "
    "where t.cliente = :cliente order by t.codigo";
// The booking identity is looked for both on open lines (pedido given as 0) and on closed sale
// lines (cliente 0 when the sale row is missing). Procura reads only the first row returned.
const char* const SqlLancado =
    "select cliente, 0 as pedido, punitario from pedidotemp where lancamento = :l union all select "
    "coalesce(p.cliente, 0), i.pedido, i.punitario from itenspedido i left join pedido p on p.codigo = i.pedido "
    "where i.lancamento = :l";
// The latest cancellation of the booking's line (a row of an earlier
// version may have booked it twice).
const char* const SqlCancelado =
    "select first 1 cliente, punitario, coalesce(terminal, 0) as terminal, responsavel, datacanc, horacanc from "
    "pedidoscanc where lancamento = :l order by codigo desc";
// The latest deleted sale that held the booking's line.
const char* const SqlExcluido =
    "select first 1 v.pedido, coalesce(v.cliente, 0) as cliente, i.punitario, coalesce(v.terminal, 0) as terminal, "
    "v.responsavel, v.dataexc, v.horaexc from vendaexcluida_itens i join vendaexcluida v on v.codigo = i.venda "
    "where i.lancamento = :l order by v.codigo desc";
// The line moves only while it is still on tab :de. A line already moved or closed elsewhere
// changes no row, and MudaLancamento returns false.
const char* const SqlMudaLancamento =
    "update pedidotemp set cliente = :cliente, garcon = :garcon, mesa = :mesa, pessoas = :pessoas where "
    "lancamento = :l and cliente = :de";
// A closed line keeps the date, time, product, quantity and booking
// identity of the open line it came from.
const char* const SqlFechada =
    "select first 1 p.codigo, p.apagar, coalesce(t.terminal, 0) as terminal from itenspedido i join pedido p on "
    "p.codigo = i.pedido left join pedido_terminal t on t.pedido = p.codigo where p.cliente = :cliente and "
    "p.codigo <> :exceto and i.produto = :produto and i.data = :data and i.hora = :hora and i.quantidade = "
    ":quantidade and i.lancamento is not distinct from :lancamento order by p.codigo desc";
// A deleted sale keeps its lines' product, quantity and booking identity,
// not their date and time: a line without an identity is matched in a sale
// deleted after it was launched (both times are the server's).
const char* const SqlFechadaExcluida =
    "select first 1 v.pedido as codigo, v.apagar, coalesce(v.terminal_venda, 0) as terminal from "
    "vendaexcluida_itens i join vendaexcluida v on v.codigo = i.venda where v.cliente = :cliente and "
    "v.pedido <> :exceto and i.produto = :produto and i.quantidade = :quantidade and i.lancamento is not distinct "
    "from :lancamento and (i.lancamento is not null or v.dataexc > :data or (v.dataexc = :data and v.horaexc >= "
    ":hora)) order by v.codigo desc";
// The line by its code, wherever it is now, and locked while on its tab.
const char* const SqlComandaDaLinha = "select cliente from pedidotemp where codigo = :codigo";
// The row is locked only while the line is still on the given tab. A line that moved returns no
// row, and TravaRegistro reports false.
const char* const SqlTravaLinha = "select codigo from pedidotemp where codigo = :codigo and cliente = :cliente with lock";
// A cancelled line keeps the tab, date, time, product, quantity and booking
// identity of the open line it was.
const char* const SqlCanceladaLinha =
    "select first 1 coalesce(terminal, 0) as terminal, responsavel, datacanc, horacanc from pedidoscanc where "
    "cliente = :cliente and produto = :produto and data = :data and hora = :hora and quantidade = :quantidade and "
    "lancamento is not distinct from :lancamento order by codigo desc";
// Keyed by both identity and tab, so a line that has already left this tab is not deleted.
const char* const SqlApagaLancamento = "delete from pedidotemp where lancamento = :l and cliente = :cliente";
const char* const SqlApaga = "delete from pedidotemp where codigo = :codigo";
// Only a line still on the given tab is marked.
const char* const SqlMarca = "update pedidotemp set cancelamento = 'N' where codigo = :codigo and cliente = :cliente";
// Every line of the tab gets the new people count.
const char* const SqlMudaPessoas = "update pedidotemp set pessoas = :qtde where cliente = :codcli";
// Moves every line of tab :anterior to tab :novo, joining the two tabs.
const char* const SqlUne = "update pedidotemp set cliente = :novo, pessoas = :qtde where cliente = :anterior";
// The closed copy of an open line. CopiaParaPedido binds codigo, acabamento and pgarcon as 0.
const char* const SqlCopia =
    "insert into itenspedido(codigo, data, hora, produto, punitario, quantidade, acrescimo,  ptotal, garcon, "
    "pedido, acabamento, pgarcon, obs, desconto, lancamento)values (:codigo,:data,:hora,:produto,:punitario,"
    ":quantidade,:acrescimo, :ptotal,:garcon,:pedido,:acabamento,:pgarcon,:obs,:desconto,:lancamento)";

// The n items item(0) ... item(n - 1), separated by ", ".
std::string Lista(size_t n, const std::function<std::string(size_t)>& item) {
    std::string r;
    // Example: n = 3 with items a, b, c gives "a, b, c". When n = 0 the result is the empty
    // string.
    for (size_t i = 0; i < n; ++i) r += (i > 0 ? ", " : "") + item(i);
    return r;
}

// Parametro(2) is ":p2", the same name ExecutaInclusao binds valores[2] to.
std::string Parametro(size_t i) { return ":p" + std::to_string(i); }

// "insert into pedidotemp (CLIENTE, OBS) values (:p0, :p1)".
std::string SqlInclui(const std::vector<std::string>& colunas) {
    // Column i is paired with :p<i>, so valores[i] passed with these columns must be the value of
    // colunas[i].
    return "insert into pedidotemp (" + Lista(colunas.size(), [&](size_t i) { return colunas[i]; }) +
           ") values (" + Lista(colunas.size(), Parametro) + ")";
}

// Lines sent to the server in one statement: enough for the usual order in
// one trip, few enough to keep the statement well inside the server's limits.
constexpr size_t LinhasPorLote = 25;

// The variable of line `l`'s column `c` in the batch's statement.
std::string Variavel(size_t l, size_t c) { return "l" + std::to_string(l) + "c" + std::to_string(c); }

// "insert into pedidotemp (CLIENTE, PRODUTO) select :l0c0, :l0c1 from
// rdb$database where <the product, waiter and tab exist and the table is not
// negative>", for line `l` of the batch.
std::string SqlIncluiConferida(const std::vector<std::string>& colunas, size_t l) {
    auto valor = [l](size_t c) { return ":" + Variavel(l, c); };
    // Finds a named column among this line's own columns; a column the line lacks becomes the
    // literal null. A missing GARCON then checks waiter coalesce(null, 0) = 0, and a missing MESA
    // checks 0 >= 0. A missing PRODUTO or CLIENTE compares codigo = null, so its exists test is
    // false and the line is skipped.
    auto coluna = [&](const char* nome) {
        for (size_t c = 0; c < colunas.size(); ++c)
            if (colunas[c] == nome) return valor(c);
        return std::string("null");
    };
    // The select from rdb$database yields its single row only when every check holds. A line with
    // an unknown product, waiter or tab, or a negative table, therefore inserts nothing instead of
    // failing the whole block.
    return "insert into pedidotemp (" + Lista(colunas.size(), [&](size_t c) { return colunas[c]; }) +
           ") select " + Lista(colunas.size(), valor) +
           " from rdb$database where exists (select 1 from produtos where codigo = " + coluna("PRODUTO") +
           ") and exists (select 1 from garcon where codigo = coalesce(" + coluna("GARCON") +
           ", 0)) and exists (select 1 from clientes where codigo = " + coluna("CLIENTE") + ") and coalesce(" +
           coluna("MESA") + ", 0) >= 0";
}

// One statement for the batch: its values come in as the block's
// parameters (each of its column's type, one "?" each) and it returns the
// count of lines stored.
std::string SqlLote(const TLinhaComanda* linhas, size_t quantas) {
    // Each line brings its own column list, so the lines of one batch may differ. Every value
    // becomes one typed input parameter, taken line by line and then column by column.
    std::string parametros, corpo;
    for (size_t l = 0; l < quantas; ++l) {
        const std::vector<std::string>& colunas = linhas[l].Colunas;
        for (size_t c = 0; c < colunas.size(); ++c)
            parametros += (parametros.empty() ? "" : ", ") + Variavel(l, c) + " type of column pedidotemp." +
                          colunas[c] + " = ?";
        // row_count after each insert is 1 or 0, so incluidas counts the lines that passed their
        // checks. For example, 25 lines of which 2 name an unknown product return 23.
        corpo += "  " + SqlIncluiConferida(colunas, l) + ";\n  incluidas = incluidas + row_count;\n";
    }
    // suspend sends the single output row that carries the total.
    return "execute block (" + parametros + ") returns (incluidas integer) as\nbegin\n  incluidas = 0;\n" + corpo +
           "  suspend;\nend";
}

// What a line keeps wherever it went, bound to the statement's parameters
// of the same names.
TDbQuery& LigaLinha(TDbQuery& q, const TLinhaLida& linha) {
    // Binds the line's identifying values by name. Every statement that goes through LigaLinha
    // must declare all six of these parameters.
    q.ParamByName("cliente").SetInteger(linha.Cliente);
    q.ParamByName("produto").SetValue(linha.Produto);
    q.ParamByName("data").SetValue(linha.Data);
    q.ParamByName("hora").SetValue(linha.Hora);
    q.ParamByName("quantidade").SetValue(linha.Quantidade);
    q.ParamByName("lancamento").SetValue(linha.Lancamento);
    return q;
}

} // namespace

// For example, cliente 12 gives "A comanda 12 não tem mais itens abertos: foi fechada, unida a
// outra ou cancelada em outro terminal."
std::string MotivoComandaAusente(int cliente) {
    return "A comanda " + std::to_string(cliente) +
           " não tem mais itens abertos: foi fechada, unida a outra ou cancelada em outro terminal.";
}

// All queries share the one connection and transaction; the object holds references to both, so
// they must outlive it.
TComandaAberta::TComandaAberta(TDbConnection& banco, TDbTransaction& transacao)
    : banco_(banco),
      transacao_(transacao),
      pessoas_(banco, &transacao),
      linhas_(banco, &transacao),
      inclui_(banco, &transacao),
      apaga_(banco, &transacao),
      marca_(banco, &transacao),
      muda_(banco, &transacao),
      une_(banco, &transacao),
      copia_(banco, &transacao),
      lancado_(banco, &transacao),
      cancelado_(banco, &transacao),
      excluido_(banco, &transacao),
      mudaLancamento_(banco, &transacao),
      apagaLancamento_(banco, &transacao),
      fechada_(banco, &transacao),
      ondeLinha_(banco, &transacao) {}

// The statement is given once and stays prepared for the next calls.
TDbQuery& TComandaAberta::Pronta(TDbQuery& q, const char* sql) {
    // Closing first lets a query left open by an earlier call, such as Linhas' cursor, be bound
    // again.
    q.Close();
    if (q.SQL() != sql) q.SetSQL(sql);
    return q;
}

// Nothing when the tab has no row in pedidos_abertos; otherwise the first row's QPESSOAS.
std::optional<int> TComandaAberta::Pessoas(int cliente) {
    TDbQuery& q = Pronta(pessoas_, SqlPessoas);
    q.ParamByName("cliente").SetInteger(cliente);
    q.Open();
    std::optional<int> pessoas;
    if (!q.IsEmpty()) pessoas = q.FieldByName("QPESSOAS").AsInteger();
    q.Close();
    return pessoas;
}

// Returned open for the caller to walk. It stays open until the next use of linhas_ closes it
// through Pronta, and PedidoDasLinhas reads this same cursor.
TDbQuery& TComandaAberta::Linhas(int cliente) {
    TDbQuery& q = Pronta(linhas_, SqlLinhas);
    q.ParamByName("cliente").SetInteger(cliente);
    q.Open();
    return q;
}

void TComandaAberta::Inclui(const std::vector<std::string>& colunas, const std::vector<TDbValue>& valores) {
    ExecutaInclusao(SqlInclui(colunas), valores);
}

// Lines go in batches of LinhasPorLote. For example, 60 lines go as 25, 25 and 10, and an empty
// vector sends nothing and returns 0.
size_t TComandaAberta::IncluiConferidas(const std::vector<TLinhaComanda>& linhas) {
    size_t incluidas = 0;
    for (size_t inicio = 0; inicio < linhas.size(); inicio += LinhasPorLote)
        incluidas += IncluiLote(linhas.data() + inicio, std::min(LinhasPorLote, linhas.size() - inicio));
    return incluidas;
}

size_t TComandaAberta::IncluiLote(const TLinhaComanda* linhas, size_t quantas) {
    // Values are flattened in the same line-then-column order in which SqlLote numbers its "?"
    // parameters.
    std::vector<TDbValue> valores;
    for (size_t l = 0; l < quantas; ++l)
        valores.insert(valores.end(), linhas[l].Valores.begin(), linhas[l].Valores.end());
    const std::string sql = SqlLote(linhas, quantas);
    size_t incluidas = 0;
    // A kept connection the server dropped meanwhile is made again, as for
    // the other statements. The statement stays prepared on the connection:
    // its text depends only on the columns and the count of lines, so the
    // next order of the same shape is not compiled again.
    transacao_.RetryingLoss([&] {
        TDbStatement& lote = banco_.KeptStatement(transacao_, sql);
        lote.Execute(transacao_, valores);
        std::vector<TDbValue> linha;
        while (lote.Fetch(linha)) incluidas = static_cast<size_t>(linha.back().AsInt64());
    });
    return incluidas;
}

void TComandaAberta::ExecutaInclusao(const std::string& sql, const std::vector<TDbValue>& valores) {
    // Binds valores[i] to :p<i>. The text is replaced only when the column list changed since the
    // last insert.
    if (inclui_.SQL() != sql) inclui_.SetSQL(sql);
    for (size_t i = 0; i < valores.size(); ++i) inclui_.ParamByName("p" + std::to_string(i)).SetValue(valores[i]);
    inclui_.ExecSQL();
}

// For each identity, the first place found wins: a stored line (open or closed), then a
// cancellation, then a deleted sale. An identity found nowhere is left out of the map, and a
// repeated identity in the input only writes the same key again.
std::map<std::string, TLancamentoGravado> TComandaAberta::Lancados(const std::vector<std::string>& lancamentos) {
    std::map<std::string, TLancamentoGravado> lancados;
    for (const std::string& l : lancamentos) {
        // A line stored again (by an earlier version) counts where it is now.
        std::optional<TLancamentoGravado> onde = Gravado(l);
        if (!onde) onde = Cancelado(l);
        if (!onde) onde = Excluido(l);
        if (onde) lancados[l] = *onde;
    }
    return lancados;
}

std::optional<TLancamentoGravado> TComandaAberta::Gravado(const std::string& lancamento) {
    return Procura(lancado_, SqlLancado, lancamento, [](TDbQuery& q) {
        // A line still stored has neither a cancellation nor an exclusion.
        return TLancamentoGravado{q.FieldByName("cliente").AsInteger(), q.FieldByName("pedido").AsInteger(),
                                  q.FieldByName("punitario").AsCurrency(), std::nullopt, std::nullopt};
    });
}

std::optional<TLancamentoGravado> TComandaAberta::Cancelado(const std::string& lancamento) {
    return Procura(cancelado_, SqlCancelado, lancamento, [](TDbQuery& q) {
        // A cancelled line reports pedido 0, with who cancelled it and when.
        return TLancamentoGravado{
            q.FieldByName("cliente").AsInteger(), 0, q.FieldByName("punitario").AsCurrency(),
            TCancelamentoLinha{q.FieldByName("terminal").AsInteger(), q.FieldByName("responsavel").AsString(),
                               q.FieldByName("datacanc").AsDateTime(), q.FieldByName("horacanc").AsDateTime()},
            std::nullopt};
    });
}

std::optional<TLancamentoGravado> TComandaAberta::Excluido(const std::string& lancamento) {
    return Procura(excluido_, SqlExcluido, lancamento, [](TDbQuery& q) {
        TLancamentoGravado linha{q.FieldByName("cliente").AsInteger(), 0, q.FieldByName("punitario").AsCurrency(),
                                 std::nullopt, std::nullopt};
        // The deleted sale's number goes into the exclusion record; the pedido field of the result
        // stays 0.
        linha.Exclusao = TExclusaoDaLinha{q.FieldByName("pedido").AsInteger(), q.FieldByName("terminal").AsInteger(),
                                        q.FieldByName("responsavel").AsString(), q.FieldByName("dataexc").AsDateTime(),
                                        q.FieldByName("horaexc").AsDateTime()};
        return linha;
    });
}

std::optional<TLancamentoGravado> TComandaAberta::Procura(TDbQuery& q, const char* sql, const std::string& lancamento,
                                                          const std::function<TLancamentoGravado(TDbQuery&)>& le) {
    // Binds the identity, opens, and reads only the first row through `le`. The query is then
    // closed so it can be reused.
    Pronta(q, sql).ParamByName("l").SetString(lancamento);
    q.Open();
    std::optional<TLancamentoGravado> achado;
    if (!q.IsEmpty()) achado = le(q);
    q.Close();
    return achado;
}

bool TComandaAberta::MudaLancamento(const std::string& lancamento, int de, const TDestinoLinha& destino) {
    TDbQuery& q = Pronta(mudaLancamento_, SqlMudaLancamento);
    q.ParamByName("cliente").SetInteger(destino.Cliente);
    q.ParamByName("garcon").SetInteger(destino.Garcon);
    q.ParamByName("mesa").SetInteger(destino.Mesa);
    q.ParamByName("pessoas").SetInteger(destino.Pessoas);
    q.ParamByName("l").SetString(lancamento);
    q.ParamByName("de").SetInteger(de);
    q.ExecSQL();
    // True only when exactly one line moved; 0 means the line is no longer on tab `de`.
    return q.RowsAffected() == 1;
}

bool TComandaAberta::ApagaLancamento(const std::string& lancamento, int cliente) {
    TDbQuery& q = Pronta(apagaLancamento_, SqlApagaLancamento);
    q.ParamByName("l").SetString(lancamento);
    q.ParamByName("cliente").SetInteger(cliente);
    q.ExecSQL();
    // False when no line with this identity is on the tab.
    return q.RowsAffected() == 1;
}

bool TComandaAberta::Apaga(const TDbValue& codigo) {
    TDbQuery& q = Pronta(apaga_, SqlApaga);
    q.ParamByName("codigo").SetValue(codigo);
    q.ExecSQL();
    // True only when the row with this code was deleted.
    return q.RowsAffected() == 1;
}

bool TComandaAberta::Marca(const TDbValue& codigo, int cliente) {
    TDbQuery& q = Pronta(marca_, SqlMarca);
    q.ParamByName("codigo").SetValue(codigo);
    q.ParamByName("cliente").SetInteger(cliente);
    q.ExecSQL();
    // False when the line is gone or is on another tab.
    return q.RowsAffected() == 1;
}

bool TComandaAberta::MudaPessoas(int cliente, int pessoas) {
    TDbQuery& q = Pronta(muda_, SqlMudaPessoas);
    q.ParamByName("qtde").SetInteger(pessoas);
    q.ParamByName("codcli").SetInteger(cliente);
    q.ExecSQL();
    // True when at least one line changed; a tab with no open line gives false.
    return q.RowsAffected() > 0;
}

bool TComandaAberta::Une(int de, int para, int pessoas) {
    TDbQuery& q = Pronta(une_, SqlUne);
    q.ParamByName("novo").SetInteger(para);
    q.ParamByName("qtde").SetInteger(pessoas);
    q.ParamByName("anterior").SetInteger(de);
    q.ExecSQL();
    // False when tab `de` had no open line to move.
    return q.RowsAffected() > 0;
}

std::optional<TPedidoFechado> TComandaAberta::FechadaEm(int cliente, int exceto) {
    // Closed sales are searched first, and deleted sales only when no line of the tab matches a
    // closed one. `exceto` keeps one sale number out of both searches; MotivoLinhaAusente passes
    // 0.
    if (auto fechado = PedidoDasLinhas(fechada_, SqlFechada, cliente, exceto, false)) return fechado;
    return PedidoDasLinhas(fechada_, SqlFechadaExcluida, cliente, exceto, true);
}

std::optional<TPedidoFechado> TComandaAberta::PedidoDasLinhas(TDbQuery& q, const char* sql, int cliente,
                                                             int exceto, bool excluida) {
    // Walks the cursor Linhas left open, from its first row. The first line that matches a sale
    // decides the answer, and the cursor is left at that line or at its end.
    for (linhas_.First(); !linhas_.Eof(); linhas_.Next()) {
        // The name is left empty. Cliente is the tab that was asked for, not a column read from
        // the row.
        const TLinhaLida linha{linhas_.FieldByName("codigo").Value(), cliente, {},
                               linhas_.FieldByName("produto").Value(), linhas_.FieldByName("data").Value(),
                               linhas_.FieldByName("hora").Value(), linhas_.FieldByName("quantidade").Value(),
                               linhas_.FieldByName("lancamento").Value()};
        if (auto fechado = PedidoDaLinha(q, sql, linha, exceto, excluida)) return fechado;
    }
    return std::nullopt;
}

std::optional<TPedidoFechado> TComandaAberta::PedidoDaLinha(TDbQuery& q, const char* sql, const TLinhaLida& linha,
                                                           int exceto, bool excluida) {
    // "is not distinct from" makes a null identity match a null identity. In deleted sales, a line
    // with no identity is matched only if the deletion came at or after its date and time.
    LigaLinha(Pronta(q, sql), linha);
    q.ParamByName("exceto").SetInteger(exceto);
    q.Open();
    std::optional<TPedidoFechado> fechado;
    if (!q.IsEmpty())
        fechado = TPedidoFechado{q.FieldByName("codigo").AsInteger(), q.FieldByName("terminal").AsInteger(),
                                 q.FieldByName("apagar").AsCurrency(), excluida};
    q.Close();
    return fechado;
}

std::optional<int> TComandaAberta::ComandaDaLinha(const TLinhaLida& linha) {
    TDbQuery& q = Pronta(ondeLinha_, SqlComandaDaLinha);
    // Looks the line up by its code on any tab. Nothing when it is no longer an open line
    // anywhere.
    q.ParamByName("codigo").SetValue(linha.Codigo);
    q.Open();
    std::optional<int> cliente;
    if (!q.IsEmpty()) cliente = q.FieldByName("cliente").AsInteger();
    q.Close();
    return cliente;
}

std::optional<TCancelamentoLinha> TComandaAberta::CancelamentoDaLinha(const TLinhaLida& linha) {
    // Shares its query object with ComandaDaLinha and TravaLinha, so each call swaps in its own
    // text through Pronta.
    TDbQuery& q = LigaLinha(Pronta(ondeLinha_, SqlCanceladaLinha), linha);
    q.Open();
    std::optional<TCancelamentoLinha> cancelamento;
    if (!q.IsEmpty())
        cancelamento = TCancelamentoLinha{q.FieldByName("terminal").AsInteger(), q.FieldByName("responsavel").AsString(),
                                          q.FieldByName("datacanc").AsDateTime(), q.FieldByName("horacanc").AsDateTime()};
    q.Close();
    return cancelamento;
}

// The reasons are tried in order: moved to another tab, closed in a sale, closed in a sale since
// deleted, cancelled, and otherwise a generic sentence. For example, a line moved from tab 5 to
// tab 7 gives "O item X da comanda 5 foi passado para a comanda 7.".
std::string TComandaAberta::MotivoLinhaAusente(const TLinhaLida& linha) {
    const std::string comanda = "comanda " + std::to_string(linha.Cliente);
    const std::string item = "O item " + linha.Nome + " da " + comanda;
    if (const auto onde = ComandaDaLinha(linha); onde && *onde != linha.Cliente)
        return item + " foi passado para a comanda " + std::to_string(*onde) + ".";
    if (const auto fechado = PedidoDaLinha(fechada_, SqlFechada, linha, 0, false))
        return item + " já foi fechado no pedido " + std::to_string(fechado->Pedido) +
               (fechado->Terminal > 0 ? ", no terminal " + std::to_string(fechado->Terminal) : ", em outro terminal") +
               ".";
    if (const auto excluido = PedidoDaLinha(fechada_, SqlFechadaExcluida, linha, 0, true))
        return item + " foi fechado no pedido " + std::to_string(excluido->Pedido) + ". " +
               MotivoVendaAusente(banco_, transacao_, excluido->Pedido);
    if (const auto c = CancelamentoDaLinha(linha))
        return item + " foi cancelado" + NoTerminalPorQuando(c->Terminal, c->Responsavel, c->Data, c->Hora) + ".";
    return "O item " + linha.Nome + " não está mais na " + comanda + ".";
}

std::optional<std::string> TComandaAberta::LinhaAusente(const TLinhaLida& linha) {
    // An empty optional never equals an int, so a line that is gone from every tab also gets a
    // reason.
    if (ComandaDaLinha(linha) == linha.Cliente) return std::nullopt;
    return MotivoLinhaAusente(linha);
}

bool TComandaAberta::TravaLinha(const TLinhaLida& linha) {
    TDbQuery& q = Pronta(ondeLinha_, SqlTravaLinha);
    q.ParamByName("codigo").SetValue(linha.Codigo);
    q.ParamByName("cliente").SetInteger(linha.Cliente);
    // Locks the line in the transaction only while it is on its tab. EPedidoEmUso from
    // TravaRegistro means another terminal holds it.
    return TravaRegistro(q);
}

void TComandaAberta::TomaLinha(const TLinhaLida& linha, const std::string& nadaFeito) {
    if (TravaLinha(linha)) return;
    // False means the line has left the tab. The reason is followed by `nadaFeito`; EPedidoEmUso
    // from the lock passes through unchanged.
    throw ELinhaAusente(MotivoLinhaAusente(linha) + " " + nadaFeito);
}

void TComandaAberta::CopiaParaPedido(TDbQuery& linhas, int pedido) {
    TDbQuery& q = Pronta(copia_, SqlCopia);
    // Walks the given cursor from its first row, inserting one closed line per open line.
    // Acabamento and pgarcon are always 0 in the copy.
    for (linhas.First(); !linhas.Eof(); linhas.Next()) {
        q.ParamByName("codigo").SetInteger(0);
        for (const char* campo : {"data", "hora", "produto", "punitario", "quantidade", "acrescimo", "ptotal",
                                  "garcon", "obs", "desconto", "lancamento"})
            q.ParamByName(campo).SetValue(linhas.FieldByName(campo).Value());
        q.ParamByName("pedido").SetInteger(pedido);
        q.ParamByName("acabamento").SetInteger(0);
        q.ParamByName("pgarcon").SetInteger(0);
        q.ExecSQL();
    }
}
