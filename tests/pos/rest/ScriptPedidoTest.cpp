// The allow-list of the order script: only inserts of literals into pedidotemp.
#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "pos/rest/uScriptPedido.h"

namespace {

const std::string PrimeiraLinha = "insert into pedidotemp (cliente, produto) values (5, 10);\n";

// An order of two lines whose second gives `coluna` the value `valor`.
std::string Linha2(const std::string& coluna, const std::string& valor) {
    return PrimeiraLinha + "insert into pedidotemp (cliente, produto, " + coluna + ") values (5, 10, " + valor + ")";
}

// The message a field refused in `script` gives, or "aceito".
std::string Recusa(const std::string& script) {
    try {
        TScriptPedido s(script);
        return "aceito";
    } catch (const ECampoPedido& e) {
        return e.Message();
    }
}

TEST(ScriptPedido, AceitaInsercoesDeLiteraisEmPedidotemp) {
    TScriptPedido s(
        "-- pedido da mesa 5\n"
        "INSERT INTO pedidotemp (cliente, garcon, produto, quantidade, obs) VALUES (5, 1, 10, 1.500, 'sem gelo; ''bem'' frio');\n"
        "insert into PEDIDOTEMP (\"CLIENTE\", produto, quantidade, acrescimo, mesa, pessoas) values (5, 11, .0010, +0.5, null, '2')\n");
    ASSERT_EQ(s.Insercoes().size(), 2u);

    const TInsercaoPedido& a = s.Insercoes()[0];
    EXPECT_EQ(a.Colunas, (std::vector<std::string>{"CLIENTE", "GARCON", "PRODUTO", "QUANTIDADE", "OBS"}));
    EXPECT_EQ(a.Valores[0].Type(), TFieldType::Int64);
    EXPECT_EQ(a.Valores[0].AsInt64(), 5);
    EXPECT_EQ(a.Valores[3].AsString(), "1.500");
    EXPECT_EQ(a.Valores[4].AsString(), "sem gelo; 'bem' frio");

    const TInsercaoPedido& b = s.Insercoes()[1];
    EXPECT_EQ(b.Valores[2].AsString(), "0.0010");
    EXPECT_EQ(b.Valores[3].AsString(), "0.5");
    EXPECT_TRUE(b.Valores[4].IsNull());
    EXPECT_EQ(b.Valores[5].Type(), TFieldType::Int64) << "a count written as a text is bound as the number it is";
    EXPECT_EQ(b.Valores[5].AsInt64(), 2);
}

// Codes and counts are whole numbers, never rounded to another record;
// a quantity or an addition keeps the decimals its column keeps. The
// refusal names the field and the line.
TEST(ScriptPedido, CodigosInteirosEDecimaisQueAColunaGuarda) {
    const std::pair<std::string, std::string> recusados[] = {
        {Linha2("garcon", "0.6"), "o campo garcon da linha 2 não é um número inteiro"},
        {Linha2("mesa", "'3.5'"), "o campo mesa da linha 2 não é um número inteiro"},
        {Linha2("pessoas", "'dois'"), "o campo pessoas da linha 2 não é um número inteiro"},
        {Linha2("quantidade", "1.9999"), "o campo quantidade da linha 2 tem mais de 3 casas decimais"},
        {Linha2("acrescimo", "0.005"), "o campo acrescimo da linha 2 tem mais de 2 casas decimais"},
        // Above zero but below what the column keeps, and a number with an exponent.
        {Linha2("quantidade", "0.0001"), "o campo quantidade da linha 2 tem mais de 3 casas decimais"},
        {Linha2("quantidade", "1e3"), "o campo quantidade da linha 2 tem um número com expoente (como 1e3); escreva-o por extenso"},
        {Linha2("acrescimo", "-2.5E-1"), "o campo acrescimo da linha 2 tem um número com expoente (como 1e3); escreva-o por extenso"},
        {"insert into pedidotemp (cliente, produto) values (5, 3.5)",
         "o campo produto da linha 1 não é um número inteiro"},
        {"insert into pedidotemp (cliente, produto) values ('5 ', 3)",
         "o campo cliente da linha 1 não é um número inteiro"},
        // A control character inside a code is not dropped to read another code.
        {"insert into pedidotemp (cliente, produto) values (5, '1\t2')",
         "o campo produto da linha 1 não é um número inteiro"},
        {Linha2("mesa", std::string("'3\0", 3) + "1'"), "o campo mesa da linha 2 não é um número inteiro"},
    };
    for (const auto& [script, mensagem] : recusados) EXPECT_EQ(Recusa(script), mensagem) << script;
    const TScriptPedido s(PrimeiraLinha + "insert into pedidotemp (cliente, produto, garcon, quantidade, acrescimo) "
                                          "values ('7', 11.00, '-0', 1.5000, 2.500)");
    const TInsercaoPedido& l = s.Insercoes()[1];
    for (size_t i : {0u, 1u, 2u}) EXPECT_EQ(l.Valores[i].Type(), TFieldType::Int64) << l.Colunas[i];
    EXPECT_EQ(l.Valores[0].AsInt64(), 7);
    EXPECT_EQ(l.Valores[1].AsInt64(), 11);
    EXPECT_EQ(l.Valores[2].AsInt64(), 0);
    EXPECT_EQ(l.Valores[3].AsString(), "1.5000");
    EXPECT_EQ(l.Valores[4].AsString(), "2.500");
}

// A value beyond what its column keeps (an observation over 255
// characters, a number past the column's digits or the integer range) is
// refused naming the field and the line; the largest value kept passes.
TEST(ScriptPedido, ValorAlemDaColunaNomeiaOCampo) {
    std::string cedilhas, euros;
    for (int i = 0; i < 255; ++i) {
        cedilhas += "ç";
        euros += "€";
    }
    const std::string inteiros = "está fora da faixa aceita (de -2147483648 a 2147483647)";
    const std::pair<std::string, std::string> recusados[] = {
        {Linha2("obs", "'" + std::string(256, 'a') + "'"), "o campo obs da linha 2 tem mais de 255 caracteres"},
        {Linha2("obs", "'" + euros + "€'"), "o campo obs da linha 2 tem mais de 255 caracteres"},
        {Linha2("obs", "'" + std::string(5000, 'a') + "'"), "o campo obs da linha 2 tem mais de 255 caracteres"},
        {Linha2("quantidade", "99999999999999"),
         "o campo quantidade da linha 2 passa do maior valor aceito (999.999.999.999,999)"},
        {Linha2("quantidade", "1000000000000.000"),
         "o campo quantidade da linha 2 passa do maior valor aceito (999.999.999.999,999)"},
        {Linha2("acrescimo", "10000000000000"),
         "o campo acrescimo da linha 2 passa do maior valor aceito (9.999.999.999.999,99)"},
        {Linha2("quantidade", "1" + std::string(30, '0')),
         "o campo quantidade da linha 2 passa do maior valor aceito (999.999.999.999,999)"},
        {Linha2("mesa", "2147483648"), "o campo mesa da linha 2 " + inteiros},
        {Linha2("mesa", "-2147483649"), "o campo mesa da linha 2 " + inteiros},
        {Linha2("pessoas", "'2147483648'"), "o campo pessoas da linha 2 " + inteiros},
        {Linha2("garcon", "99999999999999999999"), "o campo garcon da linha 2 " + inteiros},
        {Linha2("garcon", std::string(100, '9')), "o campo garcon da linha 2 " + inteiros},
    };
    for (const auto& [script, mensagem] : recusados) EXPECT_EQ(Recusa(script), mensagem) << script.substr(0, 120);
    const TScriptPedido s(PrimeiraLinha +
                          "insert into pedidotemp (cliente, produto, mesa, pessoas, quantidade, acrescimo, obs) "
                          "values (2147483647, 10, -2147483648, '2147483647', 999999999999.999, "
                          "9999999999999.99, '" + cedilhas + "');" +
                          "insert into pedidotemp (cliente, produto, obs) values (5, 10, '" + euros + "')");
    EXPECT_EQ(s.Insercoes()[1].Valores[4].AsString(), "999999999999.999");
    EXPECT_EQ(s.Insercoes()[2].Valores[2].AsString(), euros);
}

// An order has at most 5,000 lines: what a script costs to read and store
// is bounded.
TEST(ScriptPedido, NoMaximoCincoMilLinhas) {
    const std::string linha = "insert into pedidotemp (cliente, produto) values (5, 10);";
    std::string cincoMil;
    for (int i = 0; i < 5000; ++i) cincoMil += linha;
    EXPECT_EQ(TScriptPedido(cincoMil).Insercoes().size(), 5000u);
    EXPECT_THROW(TScriptPedido{cincoMil + linha}, Exception);
}

// Only the columns the app supplies; the database fills price, total,
// register, discount, cancellation mark, date and time. A quantity is a number
// the column keeps above zero and an addition is not below zero.
TEST(ScriptPedido, SoAsColunasDoAplicativoComQuantidadeEAcrescimoValidos) {
    const std::string inicio = "insert into pedidotemp (cliente, produto, ";
    const std::pair<std::string, bool> casos[] = {
        {"quantidade, acrescimo) values (5, 10, 1, 0)", true},
        {"quantidade, acrescimo) values (5, 10, 0.001, 2.50)", true},
        {"quantidade, acrescimo) values (5, 10, null, null)", true},
        {"quantidade, acrescimo) values (5, 10, 2, -0)", true},
        {"garcon, mesa, pessoas, obs) values (5, 10, 1, 3, 2, 'x')", true},
        {"quantidade) values (5, 10, 0)", false},
        {"quantidade) values (5, 10, 0.000)", false},
        {"quantidade) values (5, 10, 0.0009)", false},
        {"quantidade) values (5, 10, -5)", false},
        {"quantidade) values (5, 10, '-5')", false},
        {"quantidade) values (5, 10, '2')", false},
        {"acrescimo) values (5, 10, -0.01)", false},
        {"acrescimo) values (5, 10, '-1')", false},
        {"punitario) values (5, 10, 0.01)", false},
        {"desconto) values (5, 10, 500)", false},
        {"caixa) values (5, 10, 999)", false},
        {"cancelamento) values (5, 10, 'N')", false},
        {"ptotal) values (5, 10, 1)", false},
        {"codigo) values (5, 10, 1)", false},
        {"data, hora) values (5, 10, '2024-03-05', '14:30:00')", false},
        {"acabamento) values (5, 10, 1)", false},
    };
    for (const auto& [resto, aceito] : casos) {
        const std::string script = inicio + resto;
        if (aceito) {
            EXPECT_NO_THROW(TScriptPedido{script}) << script;
        } else {
            EXPECT_THROW(TScriptPedido{script}, Exception) << script;
        }
    }
}

TEST(ScriptPedido, RecusaOScriptInteiroPorUmComandoForaDaForma) {
    const char* const recusados[] = {
        "insert into pedidotemp (cliente) values (1); delete from pedidotemp",
        "update pedidotemp set quantidade = 0",
        "insert into produtos (codigo, nome) values (1, 'x')",
        "insert into pedidotemp (cliente, produto) select codigo, 1 from clientes",
        "insert into pedidotemp (cliente, produto) values ((select max(codigo) from clientes), 1)",
        "insert into pedidotemp (cliente, obs) values (1, 'a' || 'b')",
        "insert into pedidotemp (cliente, data) values (1, current_date)",
        "insert into pedidotemp (cliente, obs) values (1, gen_id(gen_pedidotemp, 1))",
        "insert into pedidotemp (cliente, produto) values (1, 2) returning codigo",
        "insert into pedidotemp (cliente, produto) values (1)",
        "insert into pedidotemp (cliente, cliente) values (1, 2)",
        "insert into pedidotemp (senha) values ('x')",
        "insert into \"pedidotemp\" (cliente) values (1)",
        "insert into pedidotemp (cliente, obs) values (1, q'{x}')",
        "insert into pedidotemp (cliente, produto) values (1, 2e3)",
        "insert into pedidotemp (cliente, produto) values (1, 1234567890123456789)",
        "insert into pedidotemp (cliente, obs) values (1, 'sem fim)",
        "execute block as begin insert into pedidotemp (cliente) values (1); end",
        "set term ^ ; insert into pedidotemp (cliente) values (1); drop table pedidotemp^",
        "drop table pedidotemp",
        // A terminator change is a statement like any other: refused, never a
        // way to drop the order lines that follow it.
        "insert into pedidotemp (cliente, obs) values (5, 'l1'); SET TERM ^ insert into pedidotemp (cliente, obs) "
        "values (5, 'l2'); insert into pedidotemp (cliente, obs) values (5, 'l3')",
        "SET TERM ^ insert into pedidotemp (cliente) values (1)",
        // Nothing to insert is not an order.
        ";", "-- x", " ", ";;", "/* nada */;",
    };
    for (const char* script : recusados) EXPECT_THROW(TScriptPedido{script}, Exception) << script;
}

} // namespace
