// Datasets of the cash register: supplies and withdrawals, and the
// consultation of registers with its summaries.
#include <gtest/gtest.h>

#include "platform/DateTime.h"
#include "platform/Exception.h"
#include "platform/FormatBR.h"
#include "tests/support/pos/udmFixture.h"

// Fixture over ModuloDados that adds Entra, which sets up a logged-in user before a test touches
// datasets that read tabLogin.
class CaixaDM : public ModuloDados {
protected:
    // The logged-in user, as the login leaves it.
    void Entra(int codigo) {
        // The user is written with the given code but always the login OPERADOR and password x, so
        // a test should call Entra at most once.
        Executa("insert into usuarios (codigo, login, senha) values (" + std::to_string(codigo) + ", 'OPERADOR', 'x')");
        dm_->qlogin.ParamByName("usuario").SetString("OPERADOR");
        dm_->qlogin.ParamByName("senha").SetString("x");
        dm_->qlogin.Open();
        // tabLogin keeps the user's row after qlogin closes. The withdrawal test calls Entra(5)
        // and expects USUARIO to default to 5, so that default is read from here.
        dm_->tabLogin.CopyDataSet(dm_->qlogin);
        dm_->qlogin.Close();
    }
};

TEST_F(CaixaDM, WithdrawalWithoutTheOpenRegisterIsRefused) {
    dm_->qSangria.ParamByName("caixa").SetInteger(7);
    dm_->qSangria.Open();
    // The fixture opened no register 7, so Append throws before the dataset leaves Browse, and no
    // half-made record is left in insert state.
    EXPECT_THROW(dm_->qSangria.Append(), Exception);
    EXPECT_EQ(dm_->qSangria.State(), TDataSetState::Browse);
}

TEST_F(CaixaDM, WithdrawalTakesItsDefaultsCodeAndIsCommittedAtOnce) {
    Entra(5);
    // Row 40 belongs to register 6 and row 41 to register 7. The open dataset must show only row
    // 41, and the post must take code 42, one past the highest code 41.
    Grava("insert into sangria (codigo, caixa, tipo, valor) values (40, 6, 'E', 10)");
    Grava("insert into sangria (codigo, caixa, tipo, valor) values (41, 7, 'E', 20)");
    Grava("insert into caixa (codigo, sit) values (7, 'A')");

    dm_->qSangria.ParamByName("caixa").SetInteger(7);
    dm_->qSangria.Open();
    EXPECT_EQ(dm_->qSangria.RecordCount(), 1) << "only the rows of the register asked for";
    // Now is captured before Append so HORA can be compared within 5.0/86400. With Value()
    // counting days, that tolerance is five seconds.
    TDateTime antes = Now();
    // Append fills the defaults checked below: today's DATA, the current HORA, the register from
    // the parameter, FORMA 1, TIPO "S", the logged-in USUARIO and VALOR 0.
    dm_->qSangria.Append();
    EXPECT_EQ(dm_->qSangria.FieldByName("DATA").AsDateTime().Value(), Date().Value());
    EXPECT_NEAR(dm_->qSangria.FieldByName("HORA").AsDateTime().Value(), TimeOf(antes).Value(), 5.0 / 86400);
    EXPECT_EQ(dm_->qSangria.FieldByName("CAIXA").AsInteger(), 7);
    EXPECT_EQ(dm_->qSangria.FieldByName("FORMA").AsInteger(), 1);
    EXPECT_EQ(dm_->qSangria.FieldByName("TIPO").AsString(), "S");
    EXPECT_EQ(dm_->qSangria.FieldByName("USUARIO").AsInteger(), 5);
    EXPECT_EQ(dm_->qSangria.FieldByName("VALOR").AsDouble(), 0);
    dm_->qSangria.FieldByName("DESCRICAO").SetString("TROCO DO DIA");
    dm_->qSangria.FieldByName("VALOR").SetCurrency(Currency::FromDouble(35.9));
    // The post takes the next code and commits. The check reads back "TROCO DO DIA|35.90|5", which
    // is description, value with two decimals and user joined by "|".
    dm_->qSangria.Post();
    EXPECT_EQ(dm_->qSangria.FieldByName("CODIGO").AsInteger(), 42);
    EXPECT_EQ(Committed("select descricao || '|' || valor || '|' || usuario from sangria where codigo = 42"),
              "TROCO DO DIA|35.90|5");

    // An edit keeps code 42 instead of drawing a new one, and the changed TIPO is committed too.
    dm_->qSangria.Edit();
    dm_->qSangria.FieldByName("TIPO").SetString("E");
    dm_->qSangria.Post();
    EXPECT_EQ(dm_->qSangria.FieldByName("CODIGO").AsInteger(), 42);
    EXPECT_EQ(Committed("select tipo from sangria where codigo = 42"), "E");

    dm_->qSangria.Delete();
    EXPECT_EQ(Committed("select count(*) from sangria where codigo = 42"), "0");
}

// A supply or withdrawal needs an amount above zero, a description and the
// register open when it is written; the database refuses the same.
TEST_F(CaixaDM, WithdrawalOfNothingOrIntoAClosedRegisterIsRefused) {
    // Register 9 is made the only open register, so the refusals below can come only from the
    // value or the description.
    Executa("delete from caixa");
    Executa("insert into caixa (codigo, sit) values (9, 'A')");
    dm_->qSangria.ParamByName("caixa").SetInteger(9);
    dm_->qSangria.Open();
    struct TCaso {
        const char* descricao;
        double valor;
        const char* mensagem;
    } casos[] = {
        {"TROCO", -20, "Informe um valor maior que zero!"},
        {"TROCO", 0, "Informe um valor maior que zero!"},
        {"", 20, "Informe a descrição!"},
        {"   ", 20, "Informe a descrição!"},
    };
    // Each case builds a fresh record and expects Post to throw with its message. Both -20 and 0
    // give the value message, and both "" and "   " give the description message, so blank text
    // counts as missing.
    for (const TCaso& c : casos) {
        SCOPED_TRACE(std::string(c.descricao) + " " + FormatBR::Numero(c.valor, 2));
        dm_->qSangria.Append();
        dm_->qSangria.FieldByName("DESCRICAO").SetString(c.descricao);
        dm_->qSangria.FieldByName("VALOR").SetCurrency(Currency::FromDouble(c.valor));
        try {
            dm_->qSangria.Post();
            ADD_FAILURE() << "gravado";
        } catch (const Exception& e) {
            EXPECT_EQ(e.Message(), c.mensagem);
        }
        // Cancel drops the refused insert, so the next case's Append starts from a clean record
        // instead of a pending one.
        dm_->qSangria.Cancel();
    }
    // None of the four refused posts wrote a row.
    EXPECT_EQ(Committed("select count(*) from sangria where caixa = 9"), "0");

    dm_->qSangria.Append();
    dm_->qSangria.FieldByName("DESCRICAO").SetString("TROCO");
    // A valid withdrawal of 20 into the still-open register 9, so there is a row for the delete
    // below to try.
    dm_->qSangria.FieldByName("VALOR").SetCurrency(Currency(20));
    dm_->qSangria.Post();
    // Another terminal closes the register: neither a new row nor a deletion goes through.
    Grava("update caixa set sit = 'F' where codigo = 9");
    // With register 9 now 'F', Append throws, Delete on the existing row throws, and the committed
    // count stays at 1.
    EXPECT_THROW(dm_->qSangria.Append(), Exception);
    dm_->qSangria.First();
    EXPECT_THROW(dm_->qSangria.Delete(), Exception);
    EXPECT_EQ(Committed("select count(*) from sangria where caixa = 9"), "1");
    // Rows written straight through SQL, without the dataset, are refused too. One goes into the
    // closed register 9, the other has value 0.
    EXPECT_ANY_THROW(Grava("insert into sangria (codigo, caixa, tipo, valor, descricao) values (90, 9, 'E', 5, 'X')"));
    EXPECT_ANY_THROW(Grava("insert into sangria (codigo, caixa, tipo, valor, descricao) values (91, 10, 'E', 0, 'X')"));
}

TEST_F(CaixaDM, ConsultationSummariesFollowTheCurrentRegister) {
    // Order 100 belongs to client 12 and has one line of 2 × 8 = 16. Orders 101 and 102 have
    // client 0.
    Executa("insert into produtos (codigo, nome, cupom, venda) values (1, 'Chope Pilsen', 'CHOPE', 8)");
    Executa("insert into clientes (codigo, tipo, nome) values (12, 1, 'MESA DO FUNDO')");
    // Orders of register 1 with none, one and two NFC-e; one of register 2.
    for (int pedido : {100, 101, 102})
        Executa("insert into pedido (codigo, cliente, caixa, total) values (" + std::to_string(pedido) +
                (pedido == 100 ? ", 12" : ", 0") + ", 1, 16)");
    Executa("insert into pedido (codigo, cliente, caixa, total) values (200, 0, 2, 8)");
    Executa("insert into nfce (codigo, pedido) values (1, 101)");
    Executa("insert into nfce (codigo, pedido) values (2, 102)");
    Executa("insert into nfce (codigo, pedido) values (3, 102)");
    Executa("insert into itenspedido (codigo, produto, punitario, quantidade, ptotal, pedido, garcon) "
            "values (0, 1, 8, 2, 16, 100, 0)");
    Executa("insert into perdas (codigo, produto, punitario, quantidade, ptotal, caixa) values (1, 1, 8, 1, 8, 2)");
    // The registers, the closed ones written after their money.
    Executa("delete from caixa");
    // Registers 1 and 2 open on the same day, with 2 at 08:00 before 1 at 18:00. Register 3 opens
    // on the last day of the period and register 4 opens before it.
    Executa("insert into caixa (codigo, dataabertura, horaabertura, sit) values (1, '2024-03-02', '18:00', 'F')");
    Executa("insert into caixa (codigo, dataabertura, horaabertura, sit) values (2, '2024-03-02', '08:00', 'F')");
    Executa("insert into caixa (codigo, dataabertura, horaabertura, sit) values (3, '2024-03-09', '08:00', 'A')");
    Executa("insert into caixa (codigo, dataabertura, horaabertura, sit) values (4, '2024-02-28', '08:00', 'F')");

    // The period from 2024-03-01 to 2024-03-09 takes registers 1, 2 and 3 and leaves out register
    // 4 from February. The first row is 2 because ordering is by opening date and then time, not
    // by code.
    dm_->qConsCaixas.ParamByName("ini").SetDateTime(EncodeDate(2024, 3, 1));
    dm_->qConsCaixas.ParamByName("fim").SetDateTime(EncodeDate(2024, 3, 9));
    dm_->qConsCaixas.Open();
    ASSERT_EQ(dm_->qConsCaixas.RecordCount(), 3);
    EXPECT_EQ(dm_->qConsCaixas.FieldByName("CODIGO").AsInteger(), 2) << "by opening date and time";
    dm_->qConsCaixas.Next();
    EXPECT_EQ(dm_->qConsCaixas.FieldByName("CODIGO").AsInteger(), 1);

    // The six summaries become active when qConsCaixas opens, and they follow its current row.
    // After the Next above, that row is register 1 with its three orders.
    TDbDataSet* resumos[] = {&dm_->qResumoGarcon, &dm_->qResumoServicos, &dm_->qresumoCouvert,
                             &dm_->qResumoPedidos, &dm_->qResumoPerdas,  &dm_->qResumoCancelamento};
    for (TDbDataSet* r : resumos) EXPECT_TRUE(r->Active()) << r->SQL();
    ASSERT_EQ(dm_->qResumoPedidos.RecordCount(), 3);
    // Orders 100, 101 and 102 have 0, 1 and 2 NFC-e, shown as "Não", "Sim" and "+1". RecNo 1 to 3
    // relies on the orders coming back in that sequence.
    const char* nfce[] = {"Não", "Sim", "+1"};
    for (int i = 0; i < 3; ++i) {
        dm_->qResumoPedidos.SetRecNo(i + 1);
        EXPECT_EQ(dm_->qResumoPedidos.FieldByName("NFCE").AsString(), nfce[i]);
    }
    dm_->qResumoPedidos.First();
    EXPECT_EQ(dm_->qResumoPedidos.FieldByName("CODCLI").AsInteger(), 12);
    EXPECT_EQ(dm_->qResumoPedidos.FieldByName("CLIENTE").AsString(), "MESA DO FUNDO");
    // qResumoItensPedido follows the current order. Order 100 has its single line, and order 101
    // has none.
    ASSERT_EQ(dm_->qResumoItensPedido.RecordCount(), 1) << "the lines of the current order";
    EXPECT_EQ(dm_->qResumoItensPedido.FieldByName("NOME").AsString(), "Chope Pilsen");
    EXPECT_EQ(dm_->qResumoItensPedido.FieldByName("PTOTAL").AsDouble(), 16);
    dm_->qResumoPedidos.Next();
    EXPECT_TRUE(dm_->qResumoItensPedido.IsEmpty());
    // Client 0 is shown as "CONSUMIDOR" rather than by a name from clientes.
    EXPECT_EQ(dm_->qResumoPedidos.FieldByName("CLIENTE").AsString(), "CONSUMIDOR");
    // The only loss belongs to register 2, so register 1 shows none.
    EXPECT_TRUE(dm_->qResumoPerdas.IsEmpty());

    // Moving the master back to register 2 refreshes every summary: one order (200) and the one
    // loss of product 1.
    dm_->qConsCaixas.First();  // register 2
    EXPECT_EQ(dm_->qResumoPedidos.RecordCount(), 1);
    ASSERT_EQ(dm_->qResumoPerdas.RecordCount(), 1);
    EXPECT_EQ(dm_->qResumoPerdas.FieldByName("CODPROD").AsInteger(), 1);

    // Deleting a sale deletes its order row.
    dm_->qResumoPedidos.Delete();
    Executa("delete from itenspedido where pedido = 200");
    // The count goes through the module's own transaction, so it sees the delete whether or not it
    // was committed.
    TDbQuery q(dm_->Banco, &dm_->transacao);
    q.SetSQL("select count(*) from pedido where codigo = 200");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);

    // Closing the master closes every summary and the item detail below them.
    dm_->qConsCaixas.Close();
    for (TDbDataSet* r : resumos) EXPECT_FALSE(r->Active()) << r->SQL();
    EXPECT_FALSE(dm_->qResumoItensPedido.Active());
}
