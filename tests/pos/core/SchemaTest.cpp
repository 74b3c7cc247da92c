// The database schema of resources/schema.sql, with the municipalities of
// resources/municipios.sql, on a fresh embedded database (as a new database
// is made):
// the column order of the tables written positionally, the triggers that
// fill codes and derived columns, the open-tabs view and every stored
// procedure on a small fixture with hand-computed figures.
#include "platform/db/DbQuery.h"
#include "platform/db/DbScript.h"
#include "platform/db/DbTransaction.h"
#include "tests/support/TempDatabase.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

namespace {

using TRow = std::vector<std::string>;
using TRows = std::vector<TRow>;

// The script paths are built from PDV_SOURCE_DIR, so the tests read the schema, municipality and
// demo scripts from the source tree and not from the directory the test binary runs in.
const std::string kSchema = std::string(PDV_SOURCE_DIR) + "/resources/schema.sql";
const std::string kMunicipios = std::string(PDV_SOURCE_DIR) + "/resources/municipios.sql";
const std::string kDemo = std::string(PDV_SOURCE_DIR) + "/resources/demo.sql";

// Every value of every row as text ("" for NULL), in the statement's order.
TRows Rows(TDbConnection& connection, const std::string& sql) {
    TDbQuery q(connection);
    q.SetSQL(sql);
    q.Open();
    TRows rows;
    // Reads every row until Eof and turns each field into text, with NULL as "". A NULL and an
    // empty string therefore compare equal here, so a test that must tell them apart has to ask
    // "is null" in its own SQL.
    for (; !q.Eof(); q.Next()) {
        TRow row;
        for (size_t i = 0; i < q.FieldCount(); ++i)
            row.push_back(q.Fields(i).IsNull() ? "" : q.Fields(i).AsString());
        rows.push_back(row);
    }
    return rows;
}

std::string One(TDbConnection& connection, const std::string& sql) {
    TRows rows = Rows(connection, sql);
    // Gives the first value of the first row, or the text "<sem linha>" when the statement returns
    // no row or no column. A missing row then fails an EXPECT_EQ with readable text, where
    // rows[0][0] would index out of range.
    return rows.empty() || rows[0].empty() ? "<sem linha>" : rows[0][0];
}

// Runs a whole script in its own transaction and commits it at the end. If a statement throws,
// Commit is not reached and the exception reaches the test.
void Exec(TDbConnection& connection, const std::string& script) {
    TDbTransaction transaction(connection);
    TDbScript(connection, &transaction).Execute(script);
    transaction.Commit();
}

// The column names of a table or view in their stored order.
TRow Columns(TDbConnection& connection, const std::string& table) {
    // System tables keep names in upper case and padded to a fixed width. The query upper-cases
    // the table name and trims the result, so callers can pass "pedido" and compare with plain
    // "CODIGO". An empty result means no table or view by that name, which is how
    // EveryObjectTheProgramNamesExists checks that a table exists.
    TRow names;
    for (const TRow& row : Rows(connection,
             "select trim(rdb$field_name) from rdb$relation_fields "
             "where rdb$relation_name = upper('" + table + "') order by rdb$field_position"))
        names.push_back(row[0]);
    return names;
}

// The database is static and built once per suite, while every test opens its own connection. Rows
// one test commits are seen by the later tests of the same suite. The schema script runs before
// the municipality script, because the latter fills tables the former creates.
class SchemaTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        db_ = std::make_unique<TempDatabase>();
        db_->RunScriptFile(kSchema);
        db_->RunScriptFile(kMunicipios);
    }
    static void TearDownTestSuite() { db_.reset(); }
    // A new connection for each test, released with the fixture when the test ends.
    void SetUp() override { conn_ = db_->Connect(); }

    static std::unique_ptr<TempDatabase> db_;
    std::unique_ptr<TDbConnection> conn_;
};
// Out-of-class definition of the static member that the derived suites share and replace in their
// own SetUpTestSuite.
std::unique_ptr<TempDatabase> SchemaTest::db_;

TEST_F(SchemaTest, TablesWrittenByPositionKeepTheirColumnOrder) {
    // Order matters because several inserts give no column list, for example "insert into pedido
    // values (...)" in SchemaClosedRegisterTest. A column added or moved in the middle of one of
    // these tables would shift every positional value after it. The pedidos_abertos view is listed
    // too, so its column order is checked as well.
    const std::map<std::string, TRow> expected = {
        {"pedido", {"CODIGO", "DATA", "HORA", "CLIENTE", "TOTAL", "DESCPERC", "DESCONTO", "APAGAR",
                    "PAGO", "TROCO", "CAIXA", "SERVICO", "COUVERT", "PESSOAS"}},
        {"pagcaixa", {"FORMA", "VALOR", "CAIXA", "PEDIDO", "USUARIO"}},
        {"perdas", {"CODIGO", "DATA", "HORA", "CLIENTE", "GARCON", "PRODUTO", "PUNITARIO",
                    "QUANTIDADE", "PTOTAL", "MESA", "CAIXA", "ACABAMENTO"}},
        {"nfce", {"CODIGO", "PEDIDO", "OPERACAO", "NUMERO", "ID", "SERIE", "LOTE", "MODELO", "DATA",
                  "HORA", "DTSAIENTRA", "HSAIENTRA", "TIPONOTA", "TIPOEMISSAO", "AMBIENTE", "INDPAG",
                  "CPF", "NOME", "CHAVE", "PROTOCOLO", "RECIBO", "STATUS", "PDF", "XML", "TOTAL",
                  "DESCPERC", "DESCONTO", "APAGAR", "PAGO", "TROCO", "SERVICO", "COUVERT",
                  "ICMSVPROD", "ICMSVDESC", "ICMSVNF", "ICMSTOTNAC",
                  // the server's own: when written, when last asked, why it waits,
                  // whether its number is kept whatever its send gives, when its
                  // document was issued (UTC), whether the authority may still
                  // register it
                  "CRIADO", "CONSULTADO", "MENSAGEM", "ADIADA", "EMITIDA_UTC", "NAO_REGISTRADA"}},
        {"nfce_itens", {"CODIGO", "CODNFE", "NITEM", "CODPROD", "EAN", "NCM", "CEST", "CFOP", "CSOSN",
                        "DESCRICAO", "UND", "QTD", "PUNIT", "PTOTAL", "VDESC", "ICMSVTOTTRIB"}},
        {"nfce_pagcaixa", {"FORMA", "VALOR", "NFCE", "XPAG", "TBAND", "CAUT"}},
        {"nfce_impressao", {"CODIGO", "XML"}},
        {"itenspedido", {"CODIGO", "DATA", "HORA", "PRODUTO", "PUNITARIO", "QUANTIDADE", "ACRESCIMO",
                         "PTOTAL", "GARCON", "PEDIDO", "ACABAMENTO", "PGARCON", "OBS", "DESCONTO", "LANCAMENTO"}},
        {"pedidos_abertos", {"CLIENTE", "NOME", "FOTO", "TOTAL", "CONSUMO", "SERVICO", "VLCOUVERT",
                             "QPESSOAS", "PREFECHAMENTO"}},
    };
    // The map iterates in key order, and each failure is labelled with its table name.
    for (const auto& [table, columns] : expected)
        EXPECT_EQ(Columns(*conn_, table), columns) << table;
}

TEST_F(SchemaTest, EveryObjectTheProgramNamesExists) {
    for (const char* table :
         {"configuracao", "usuarios", "grupos", "complementos", "produtos", "it_combo", "clientes",
          "convenios", "fornecedores", "garcon", "formapagto", "acabamento", "impressoras", "fiscal",
          "caixa", "sangria", "pedidotemp", "pedidoscanc", "pontos_pendentes", "entrada", "apagar",
          "rel_estoque", "rel_it_estoque", "impressao", "prefechamento", "ncm", "cest", "cfop",
          "prod_orig", "cst_icms", "cst_csosn", "cst_piscofins", "cst_ipi", "fpag_nfce",
          "card_bandeira", "unidades", "estados", "cidades"})
        EXPECT_FALSE(Columns(*conn_, table).empty()) << table;
    // Procedure names are compared in upper case, as the system table stores them. A count of "1"
    // shows that the procedure exists under exactly that name.
    for (const char* procedure :
         {"CONSPEDIDO", "RELCAIXAGARCON", "RELSERVICO", "RELCOUVERT", "RELCAIXAPROD",
          "RELCAIXAPERDAS", "RELCAIXACANC", "RELCAIXAFORMA", "RELCAIXAUSUARIO", "RELCAIXAGARCONPER",
          "ANALISE_GARCON", "GRAF_FATURAMENTO", "SUMARIO_VENDAS", "FICHAPRODUTO", "GRAF_REC_VENDAS",
          "GRAF_RECEBIMENTOS"})
        EXPECT_EQ(One(*conn_, std::string("select count(*) from rdb$procedures where rdb$procedure_name = '") +
                                  procedure + "'"),
                  "1")
            << procedure;
    EXPECT_EQ(One(*conn_, "select count(*) from rdb$generators where rdb$generator_name = 'COD_PEDIDO'"), "1");
    // Passwords that are stored as hashes have room for pbkdf2$100000$<32 hex>$<64 hex>.
    for (const char* column : {"USUARIOS.SENHA", "GARCON.SENHA", "CONFIGURACAO.SENHAMASTER",
                               "CONFIGURACAO.SENHACOUVERT"}) {
        // Splits "TABLE.COLUMN" at the dot into the relation name and the field name. The declared
        // length is then read through the field's domain in rdb$fields. The hash format in the
        // comment is 6+1+6+1+32+1+64 = 111 characters, which fits in 120.
        std::string c(column);
        auto dot = c.find('.');
        EXPECT_EQ(One(*conn_, "select f.rdb$character_length from rdb$relation_fields r "
                              "join rdb$fields f on f.rdb$field_name = r.rdb$field_source "
                              "where r.rdb$relation_name = '" + c.substr(0, dot) +
                                  "' and r.rdb$field_name = '" + c.substr(dot + 1) + "'"),
                  "120")
            << column;
    }
}

// The database the tests copy (made by the build) is the one this script
// makes now: a schema changed without it made again shows here. Its forced
// writes are off, and only there.
TEST_F(SchemaTest, TheTestsCopyIsWhatTheScriptMakes) {
    // A copy of the prebuilt schema database is compared, query by query, with the suite database
    // built from the scripts. Each query orders its rows, so the two row lists line up. The
    // trigger, procedure and view source texts are part of the comparison, so a body edited in the
    // script without rebuilding the copy fails here. The state and city counts check the
    // municipality data as well.
    TempDatabase copia(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    auto c = copia.Connect();
    for (const char* metadados :
         {"select trim(rdb$relation_name), trim(rdb$field_name), rdb$field_position, trim(rdb$field_source), "
          "rdb$default_source, rdb$null_flag from rdb$relation_fields where coalesce(rdb$system_flag, 0) = 0 "
          "order by 1, 2",
          "select trim(rdb$field_name), rdb$field_type, rdb$field_length, rdb$field_scale, rdb$character_length "
          "from rdb$fields where coalesce(rdb$system_flag, 0) = 0 and rdb$field_name not starting 'RDB$' order by 1",
          "select trim(rdb$trigger_name), rdb$trigger_type, rdb$trigger_source from rdb$triggers "
          "where coalesce(rdb$system_flag, 0) = 0 order by 1",
          "select trim(rdb$procedure_name), rdb$procedure_source from rdb$procedures order by 1",
          "select trim(rdb$generator_name) from rdb$generators where coalesce(rdb$system_flag, 0) = 0 order by 1",
          "select trim(rdb$index_name), trim(rdb$relation_name), rdb$unique_flag from rdb$indices "
          "where coalesce(rdb$system_flag, 0) = 0 order by 1",
          "select trim(rdb$relation_name), rdb$view_source from rdb$relations "
          "where coalesce(rdb$system_flag, 0) = 0 order by 1",
          "select trim(rdb$exception_name), rdb$message from rdb$exceptions order by 1",
          "select count(*) from estados", "select count(*) from cidades"})
        EXPECT_EQ(Rows(*c, metadados), Rows(*conn_, metadados)) << metadados;
    // mon$database describes the database of the connection that asks, so each line checks the
    // forced-writes setting of its own database.
    EXPECT_EQ(One(*c, "select mon$forced_writes from mon$database"), "0");
    EXPECT_EQ(One(*conn_, "select mon$forced_writes from mon$database"), "1");
}

// Brazil's 5,570 municipalities, each with a 7-digit IBGE code whose first
// two digits are the code of its state, and every state with its cities.
TEST_F(SchemaTest, MunicipalitiesOfBrazilWithTheirStates) {
    EXPECT_EQ(One(*conn_, "select count(*) from cidades"), "5570");
    // order by c.ibge sorts the codes as text, so the code starting with '16' comes before those
    // starting with '31', '35' and '53'. The expected rows follow that order.
    EXPECT_EQ(Rows(*conn_, "select c.nome, e.uf from cidades c join estados e on e.id = c.estado "
                           "where c.ibge in ('3106200', '3550308', '5300108', '1600303') order by c.ibge"),
              (TRows{{"Macapá", "AP"}, {"Belo Horizonte", "MG"}, {"São Paulo", "SP"}, {"Brasília", "DF"}}));
    // The left join keeps cities whose state is missing, and these show up with e.id null. The
    // other conditions catch a code that is not exactly seven digits, or whose first two
    // characters differ from the state id as text; for example, code '3550308' needs estado 35. An
    // empty result means every city passes all of these checks.
    EXPECT_EQ(Rows(*conn_, "select c.ibge, c.nome, c.estado from cidades c left join estados e on e.id = c.estado "
                           "where e.id is null or char_length(c.ibge) <> 7 or c.ibge not similar to '[0-9]{7}' "
                           "or substring(c.ibge from 1 for 2) <> cast(c.estado as varchar(2))"),
              TRows{});
    // The reverse check: no state is left without at least one city.
    EXPECT_EQ(One(*conn_, "select count(*) from estados e where not exists "
                          "(select 1 from cidades c where c.estado = e.id)"),
              "0");
    EXPECT_EQ(One(*conn_, "select count(*) from cidades where ibge starting '31'"), "853");
}

TEST_F(SchemaTest, OrderNumbersComeFromTheGenerator) {
    // gen_id with step 1 advances the generator and returns the new value, so the next call must
    // return exactly one more.
    int first = std::stoi(One(*conn_, "select gen_id(COD_PEDIDO, 1) from rdb$database"));
    EXPECT_EQ(std::stoi(One(*conn_, "select gen_id(COD_PEDIDO, 1) from rdb$database")), first + 1);
}

TEST_F(SchemaTest, QueueRowsGetTheirCodeAndDefaults) {
    // Two nfce_impressao rows are written positionally with a null code, so the trigger has to
    // assign the codes 1 and 2. The first prefechamento row brings its own code 1 and the second
    // brings none. it_combo is given no uuid, so the one it ends up with is filled by the
    // database.
    Exec(*conn_, R"(
        insert into nfce_impressao values (null, '/dados/xml/1-nfe.xml');
        insert into nfce_impressao values (null, '/dados/xml/2-nfe.xml');
        insert into pontos_pendentes (cartao, empresa, valor, tipo) values ('123456789012345', 3, 25.5, 'C');
        insert into impressao (acabamento, quantidade, tipo) values ('123456789012345', 25.5, 4);
        insert into prefechamento (codigo, mesa, cliente, garcon, tipo, pedido) values (1, 0, 5, 0, 2, 77);
        insert into prefechamento (cliente, garcon) values (5, 0);
        insert into it_combo (produto, coditem, qtde) values (50, 51, 2);)");
    EXPECT_EQ(Rows(*conn_, "select codigo, xml from nfce_impressao order by codigo"),
              (TRows{{"1", "/dados/xml/1-nfe.xml"}, {"2", "/dados/xml/2-nfe.xml"}}));
    EXPECT_EQ(Rows(*conn_, "select codigo, tipo, data = current_date from pontos_pendentes"),
              (TRows{{"1", "C", "true"}}));
    EXPECT_EQ(Rows(*conn_, "select codigo, acabamento, tipo, data = current_date, hora is not null from impressao"),
              (TRows{{"1", "123456789012345", "4", "true", "true"}}));
    // The generator skips the code a receipt request already took.
    EXPECT_EQ(Rows(*conn_, "select codigo, tipo, pedido, mesa from prefechamento order by codigo"),
              (TRows{{"1", "2", "77", "0"}, {"2", "1", "", "0"}}));
    // A uuid of 36 characters is the text form with hyphens.
    EXPECT_EQ(One(*conn_, "select char_length(uuid) from it_combo where produto = 50"), "36");
    // The queue tables are emptied again, so later tests of this suite find them as the scripts
    // left them. The generators keep the values they reached.
    Exec(*conn_, "delete from nfce_impressao; delete from pontos_pendentes; delete from impressao;"
                 "delete from prefechamento; delete from it_combo;");
}

// A register with two closed-out lines, one cancelled line, an open tab and a
// loss of a combo: the figures every report procedure gives for it.
class SchemaSalesTest : public SchemaTest {
protected:
    // The base SetUpTestSuite replaces the shared static database, so this suite starts from a
    // fresh schema with only the fixture below. The connection is local because conn_ does not
    // exist yet in a static setup. Client 7 is inserted twice, with tipos 2 and 1, and
    // OpenTabsAddServiceAndCouvert expects the type-1 name. The pedidotemp rows give no price,
    // total, register or code, so the triggers must supply them.
    static void SetUpTestSuite() {
        SchemaTest::SetUpTestSuite();
        auto c = db_->Connect();
        Exec(*c, R"(
            insert into configuracao (codigo, servico, cobrarservico, couvert, vcouvert, estoque)
              values (1, 10, 'S', 'S', 5.00, 'S');
            insert into produtos (codigo, nome, cupom, venda, custo, calculoservico, pgarcon)
              values (1, 'CERVEJA LONG NECK', 'CERVEJA', 10.00, 4.00, 'S', 0);
            insert into produtos (codigo, nome, cupom, venda, custo, calculoservico, pgarcon)
              values (2, 'PUDIM', '', 7.50, 2.00, 'N', 5);
            insert into produtos (codigo, nome, cupom, venda, custo) values (3, 'BALDE', 'BALDE', 45.00, 16.00);
            insert into it_combo (produto, coditem, qtde) values (3, 1, 4);
            insert into garcon (codigo, nome, comissao) values (1, 'ANA', 10);
            insert into clientes (codigo, nome, tipo) values (7, 'CARTAO SETE', 2);
            insert into clientes (codigo, nome, tipo) values (7, 'MESA SETE', 1);
            insert into formapagto (codigo, descricao, tipo) values (1, 'DINHEIRO', 0);
            insert into formapagto (codigo, descricao, tipo) values (2, 'CARTAO', 0);
            insert into formapagto (codigo, descricao, tipo, desconto) values (3, 'DESCONTO', 1, 10);
            insert into usuarios (codigo, login, senha) values (1, 'CAIXA1', 'x');
            insert into caixa (codigo, dataabertura, horaabertura, operador, suprimento, total, sit)
              values (1, current_date, current_time, 1, 100, 0, 'A');
            insert into entrada (data, produto, quant, punit, nota, fornecedor)
              values (current_date - 1, 1, 10, 4.00, 'NF 1', 1);
            insert into entrada (data, produto, quant, punit, nota, fornecedor)
              values (current_date, 1, 100, 4.00, 'NF 2', 1);
            insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas, obs, acrescimo)
              values (7, 1, 1, 3, 4, 2, '', 0);
            insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas, obs, acrescimo)
              values (7, 1, 2, 2, 4, 2, 'COM CALDA', 1.25);
            insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas, obs, acrescimo)
              values (9, 0, 1, 1, 5, 1, '', 0);
            insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas, obs, acrescimo)
              values (8, 1, 1, 1, 6, 1, '', 0);
            insert into prefechamento (cliente, garcon) values (7, 0);)");
    }
};

// The same register after the close-out of tab 7 as the payment form writes
// it (discount 6.05, cash 50.00 and card 10.00 on a total of 60.50, change
// 5.55), the cancellation of tab 9 and the loss of two combos at closing.
class SchemaClosedRegisterTest : public SchemaSalesTest {
protected:
    // The pedido row is positional and follows the column order checked above: total 47.50,
    // discount 6.05, to pay 60.50, paid 66.05, change 5.55, service 3.00, couvert 10.00. The paid
    // amount is 50.00 + 10.00 + 6.05 = 66.05, and 66.05 - 60.50 = 5.55. Tab 7's lines are marked
    // 'N' before they are deleted, so only tab 9's deletion becomes a cancellation. The
    // itenspedido rows pass code 0, and the trigger replaces it (ClosedRegisterReports expects
    // codes 1 and 2).
    static void SetUpTestSuite() {
        SchemaSalesTest::SetUpTestSuite();
        auto c = db_->Connect();
        Exec(*c, R"(
            insert into itenspedido(codigo, data, hora, produto, punitario, quantidade, acrescimo, ptotal,
                                    garcon, pedido, acabamento, pgarcon, obs, desconto)
              values (0, current_date, current_time, 1, 10.00, 3, 0, 30.00, 1, 1, 0, 0, '', 0);
            insert into itenspedido(codigo, data, hora, produto, punitario, quantidade, acrescimo, ptotal,
                                    garcon, pedido, acabamento, pgarcon, obs, desconto)
              values (0, current_date, current_time, 2, 7.50, 2, 1.25, 17.50, 1, 1, 0, 0, 'COM CALDA', 0);
            insert into pedido values (1, current_date, current_time, 7, 47.50, 0, 6.05, 60.50, 66.05, 5.55,
                                       1, 3.00, 10.00, 2);
            update pedidotemp set cancelamento = 'N' where cliente = 7;
            insert into pagcaixa values (3, 6.05, 1, 1, 1);
            insert into pagcaixa values (1, 50.00, 1, 1, 1);
            insert into pagcaixa values (2, 10.00, 1, 1, 1);
            delete from pedidotemp where cliente = 7;
            delete from pedidotemp where cliente = 9;
            insert into perdas values (1, current_date, current_time, 8, 1, 3, 45.00, 2, 90.00, 6, 1, 0);)");
    }
};

// The price comes from the product. The total adds the increase to each unit: pudding (7.50 +
// 1.25) x 2 = 17.50. The register is the open one (1), cancelamento starts as 'S', and the codes 1
// to 4 follow the insert order.
TEST_F(SchemaSalesTest, OpenLinesGetPriceTotalRegisterAndCode) {
    EXPECT_EQ(Rows(*conn_, "select codigo, cliente, punitario, quantidade, ptotal, caixa, garcon, cancelamento,"
                           " acabamento, data = current_date from pedidotemp order by codigo"),
              (TRows{{"1", "7", "10.00", "3.000", "30.00", "1", "1", "S", "0", "true"},
                     {"2", "7", "7.50", "2.000", "17.50", "1", "1", "S", "0", "true"},
                     {"3", "9", "10.00", "1.000", "10.00", "1", "0", "S", "0", "true"},
                     {"4", "8", "10.00", "1.000", "10.00", "1", "1", "S", "0", "true"}}));
}

TEST_F(SchemaSalesTest, OpenTabsAddServiceAndCouvert) {
    // Tab 7: consumption 30.00 + 17.50; service 10 % of the 30.00 that counts
    // for it; couvert 5.00 for each of 2 people; the client of type 1 names it.
    TRows rows = Rows(*conn_, "select cliente, nome, total, consumo, servico, vlcouvert, qpessoas,"
                              " prefechamento starting with 'PRÉ-FECHAMENTO ' from pedidos_abertos order by cliente");
    // Tabs 8 and 9 have no clientes row and are shown as "CONSUMIDOR". Each comes to 10.00 + 1.00
    // service (10 % of the beer) + 5.00 couvert for one person = 16.00. Only tab 7 has a receipt
    // request, so only its prefechamento text starts as tested.
    EXPECT_EQ(rows, (TRows{{"7", "MESA SETE", "60.50", "47.50", "3.00", "10.00", "2", "true"},
                           {"8", "CONSUMIDOR", "16.00", "10.00", "1.00", "5.00", "1", "false"},
                           {"9", "CONSUMIDOR", "16.00", "10.00", "1.00", "5.00", "1", "false"}}));
    // conspedido gives the tab's consumption, service, couvert and people, and no row for a tab
    // that has no lines.
    EXPECT_EQ(Rows(*conn_, "select * from conspedido(7)"), (TRows{{"7", "47.50", "3.00", "10.00", "2"}}));
    EXPECT_TRUE(Rows(*conn_, "select * from conspedido(99)").empty());
}

TEST_F(SchemaClosedRegisterTest, ClosedRegisterReports) {
    // Lines of the order got their code and the commission percent: the
    // waiter's 10 % for the beer, the product's own 5 % for the pudding.
    EXPECT_EQ(Rows(*conn_, "select codigo, produto, pgarcon from itenspedido order by codigo"),
              (TRows{{"1", "1", "10.0000"}, {"2", "2", "5.0000"}}));
    // Only the line deleted without 'N' is a cancellation.
    EXPECT_EQ(Rows(*conn_, "select cliente, produto, quantidade, ptotal, caixa, datacanc = current_date"
                           " from pedidoscanc"),
              (TRows{{"9", "1", "1.000", "10.00", "1", "true"}}));
    // Stock: 10 + 100 entered, 3 sold, 2 combos of 4 lost; the pudding had none.
    EXPECT_EQ(Rows(*conn_, "select codigo, estoque from produtos order by codigo"),
              (TRows{{"1", "99.000"}, {"2", "-2.000"}, {"3", "0.000"}}));

    // Each query is paired with the rows it must return, in the procedure's own order, and an
    // empty list means no row. Register 2 and tomorrow's date have no sales, so they show which
    // procedures return no row and which return a row of zeros.
    const std::vector<std::pair<std::string, TRows>> cases = {
        // commission: 30.00 x 10 % + 17.50 x 5 % = 3.875 -> 3.88
        {"select * from relcaixagarcon(1)", {{"1", "ANA", "47.50", "10.0000", "3.88"}}},
        {"select * from relcaixagarconper(current_date, current_date)",
         {{"1", "ANA", "47.50", "10.0000", "3.88"}}},
        {"select * from relcaixagarconper(current_date + 1, current_date + 1)", {}},
        // discount 6.05 of 60.50 is 10 %: 0.30 of the service, 1.00 of the couvert
        {"select * from relservico(1)", {{"1", "10.0000", "3.00", "0.30", "2.70"}}},
        {"select * from relcouvert(1)", {{"2", "10.00", "9.00", "1.00"}}},
        {"select * from relservico(2)", {}},
        {"select * from relcouvert(2)", {}},
        {"select * from relcaixaprod(1)", {{"1", "CERVEJA", "3.000", "30.00"}, {"2", "PUDIM", "2.000", "17.50"}}},
        {"select * from relcaixacanc(1)", {{"1", "CERVEJA", "1.000", "10.00"}}},
        {"select * from relcaixaperdas(1)", {{"3", "BALDE", "2.000", "90.00"}}},
        {"select formapagto, valor, tipo, numcaixa from relcaixaforma(1)",
         {{"CARTAO", "10.00", "0", "1"}, {"DINHEIRO", "50.00", "0", "1"}, {"DESCONTO", "6.05", "1", "1"}}},
        // per user too, the change comes out of the cash the user took
        {"select * from relcaixausuario(1)",
         {{"0", "CAIXA1", "CARTAO", "10.00"}, {"0", "CAIXA1", "DINHEIRO", "44.45"}, {"1", "CAIXA1", "DESCONTO", "6.05"}}},
        // the change comes out of the cash form
        {"select * from graf_recebimentos(1)", {{"CARTAO", "10.00"}, {"DINHEIRO", "44.45"}}},
        {"select * from graf_faturamento(1)", {{"47.50", "10.00", "3.00"}}},
        {"select * from graf_faturamento(2)", {{"0.00", "0.00", "0.00"}}},
        // tab 8 is still open: 10.00 + 1.00 service + 5.00 couvert; received
        // as graf_recebimentos: without the discount and the change
        {"select * from graf_rec_vendas(1)", {{"16.00", "54.45"}}},
        {"select * from analise_garcon(1)", {{"ANA", "47.50", "10.00"}}},
        {"select * from sumario_vendas(current_date, current_date)",
         {{"+", "CARTAO", "10.00"}, {"+", "DINHEIRO", "50.00"}, {"-", "DESCONTO", "6.05"}, {"-", "TROCO", "5.55"}}},
        {"select * from sumario_vendas(current_date + 1, current_date + 1)", {}},
    };
    for (const auto& [sql, expected] : cases) EXPECT_EQ(Rows(*conn_, sql), expected) << sql;
}

// saldoanterior is the balance before the period, 10 from yesterday. The outgoing total runs 8,
// then 11, and saldofinal goes 110, 102, 99. Valor is the quantity at the 4.00 cost: 8 x 4 =
// 32.00, 3 x 4 = 12.00.
TEST_F(SchemaClosedRegisterTest, MovementCardRunsThroughThePeriod) {
    // The beer moved +10 yesterday, +100 today, -8 as item of the lost
    // combos and -3 sold.
    TRows rows = Rows(*conn_, "select operacao, nota, codfor, quantidade, custo, valor, saldoanterior,"
                              " entradas, saidas, saldofinal from fichaproduto(current_date, current_date, 1)");
    EXPECT_EQ(rows, (TRows{{"Entrada", "NF 2", "1", "100.000", "4.00", "400.00", "10.000", "100.000", "0.000", "110.000"},
                           {"Perdas Combo", "Caixa 1", "", "-8.000", "4.00", "32.00", "10.000", "100.000", "8.000", "102.000"},
                           {"Vendas", "Pedido 1", "", "-3.000", "4.00", "12.00", "10.000", "100.000", "11.000", "99.000"}}));
    // Starting a day earlier brings in yesterday's entry of 10, which makes four movements.
    EXPECT_EQ(Rows(*conn_, "select count(*) from fichaproduto(current_date - 1, current_date, 1)"), (TRows{{"4"}}));
    EXPECT_TRUE(Rows(*conn_, "select * from fichaproduto(current_date, current_date, 999)").empty());
}

TEST_F(SchemaSalesTest, EntriesMoveTheStockAndFillTheirTotal) {
    // 2.5 x 3.33 = 8.325, stored as 8.33. The supplier defaults to 0 and the date to today.
    Exec(*conn_, "insert into produtos (codigo, nome) values (20, 'GELO');"
                 "insert into entrada (produto, quant, punit, nota) values (20, 2.5, 3.33, 'AJUSTE');");
    EXPECT_EQ(Rows(*conn_, "select quant, ptotal, fornecedor, data = current_date from entrada where produto = 20"),
              (TRows{{"2.500", "8.33", "0", "true"}}));
    EXPECT_EQ(One(*conn_, "select estoque from produtos where codigo = 20"), "2.500");
    // The update replaces the entry's 2.5 with -1, so the stock becomes -1 and not 1.5. The delete
    // then takes the entry out of the stock entirely.
    Exec(*conn_, "update entrada set quant = -1 where produto = 20;");
    EXPECT_EQ(One(*conn_, "select estoque from produtos where codigo = 20"), "-1.000");
    Exec(*conn_, "delete from entrada where produto = 20;");
    EXPECT_EQ(One(*conn_, "select estoque from produtos where codigo = 20"), "0.000");
}

// The orders map's log names each tab once for the lines a transaction writes
// for it in a row (an order of many lines), and again whenever that could
// hide a change: another tab in between, a statement that failed and took
// its row back with it, a new unit of work after a retaining commit.
TEST(SchemaMapaTest, TheLogNamesATabOnceForTheLinesWrittenInARow) {
    // Uses its own database copied from the prebuilt schema, so the log holds only what this test
    // writes. Rows and One are given no transaction here. t is set as the connection's default
    // before they run and is cleared at the end.
    TempDatabase db(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    auto c = db.Connect();
    TDbTransaction t(*c);
    c->SetDefaultTransaction(&t);
    // exec runs each statement of the text separately. block wraps the body in a single execute
    // block, so all its inserts are one statement.
    auto exec = [&](const std::string& sql) { TDbScript(*c, &t).Execute(sql); };
    auto block = [&](const std::string& body) { TDbScript(*c, &t).ExecuteAsOne("execute block as begin " + body + " end"); };
    auto linha = [](int cliente) {
        return "insert into pedidotemp (cliente, produto, quantidade) values (" + std::to_string(cliente) + ", 1, 1);";
    };
    // The log's clients in the order they were written; a log row without a client shows as "".
    auto tabs = [&] {
        TRow names;
        for (const TRow& row : Rows(*c, "select cliente from mapa_mudanca order by codigo")) names.push_back(row[0]);
        return names;
    };

    // A configuracao row is needed so that the updates further down have a row to change.
    exec("insert into configuracao (codigo) values (1);");
    // The block's three lines log 7 once. In the next exec, the first line for 7 continues that
    // run and adds nothing; 8 breaks it and logs, and the following 7 logs again. That makes 7, 8,
    // 7.
    block(linha(7) + linha(7) + linha(7));
    exec(linha(7) + linha(8) + linha(7));
    EXPECT_EQ(tabs(), (TRow{"7", "8", "7"}));

    // The block fails after its insert, so the line and its log row are both undone. The next line
    // for 9 is then logged even though the failed statement had written for 9 just before.
    EXPECT_ANY_THROW(block(linha(9) + " exception caixa_fechado;"));
    exec(linha(9));
    EXPECT_EQ(tabs(), (TRow{"7", "8", "7", "9"}));

    t.CommitRetaining();
    // After the retaining commit, the line for 9 logs again. The two configuracao updates in a row
    // add a single row without a client. The pedidotemp update for 9 after them logs 9 once more,
    // which makes the three entries 9, "", 9.
    exec(linha(9) + "update configuracao set servico = 12; update configuracao set servico = 11;");
    exec("update pedidotemp set quantidade = 2 where cliente = 9;");
    EXPECT_EQ(tabs(), (TRow{"7", "8", "7", "9", "9", "", "9"}));
    // 3 from the block, 3 from the first exec, 1 after the failure and 1 after the commit: 8. The
    // failed line is not counted.
    EXPECT_EQ(One(*c, "select count(*) from pedidotemp"), "8");
    // Rolls everything back and clears the default, so the connection keeps no pointer to t. t is
    // destroyed before c because it was declared after it.
    t.Rollback();
    c->SetDefaultTransaction(nullptr);
}

// The demo data loads on the schema and leaves the rows the program needs.
TEST(SchemaDemoTest, DemoDataLoads) {
    TempDatabase db(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    // The demo script runs after the schema copy, because it fills the tables that the schema
    // creates.
    db.RunScriptFile(kDemo);
    auto c = db.Connect();
    // An empty master password reads the same whether it is stored as NULL or as empty text, since
    // Rows turns NULL into "".
    EXPECT_EQ(Rows(*c, "select codigo, ws_ambiente, senhamaster from configuracao"), (TRows{{"1", "2", ""}}));
    EXPECT_EQ(Rows(*c, "select codigo, porta from impressoras where caixa = 'S'"),
              (TRows{{"1", "FILE:impressora-caixa.txt"}}));
    EXPECT_EQ(Rows(*c, "select descricao, nfce, fpag_nfce from formapagto where codigo in (1, 4) order by codigo"),
              (TRows{{"DINHEIRO", "N", "0"}, {"PIX", "S", "12"}}));
    EXPECT_EQ(One(*c, "select fantasia from configuracao"), "BAR DEMONSTRAÇÃO");
}

} // namespace
