// Report datasets and fiscal code tables of TDM.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "platform/DateTime.h"
#include "tests/support/pos/udmFixture.h"

// Fixture for report datasets. It adds Periodo, which fills the two date parameters that each
// report names differently.
class ConsultasDM : public ModuloDados {
protected:
    // Both bounds are set as date values for March 2024, 2024-03-01 to 2024-03-31. Rows dated in
    // April, like code 50 below, or in February fall outside.
    static void Periodo(TDbDataSet& q, const char* ini, const char* fim) {
        q.ParamByName(ini).SetValue(TDbValue::DateValue(EncodeDate(2024, 3, 1)));
        q.ParamByName(fim).SetValue(TDbValue::DateValue(EncodeDate(2024, 3, 31)));
    }
};

TEST_F(ConsultasDM, NfceListSpellsOutItsCodedColumns) {
    struct Caso {
        int tipoemissao;
        const char* texto;
    } casos[] = {{0, "NORMAL"}, {1, "CONTINGÊNCIA"}, {2, "SCAN"},  {3, "DPEC"},  {4, "FSDA"},
                 {5, "SVCAN"},  {6, "SVCRS"},        {7, "SVCSP"}, {9, "OFF-LINE"}};
    // Codes run 1 to 9 and numero is 120 + code. Row 1, with numero 121, serie 1 and lote 7, must
    // read "000000121-001" and "000000007". Row 1 alone gets indpag 0, tiponota 1 and ambiente 1,
    // and the others get 1, 0 and 2.
    int codigo = 0;
    for (const Caso& c : casos) {
        ++codigo;
        Executa("insert into nfce (codigo, numero, serie, lote, data, hora, tipoemissao, indpag, tiponota, ambiente) "
                "values (" + std::to_string(codigo) + ", " + std::to_string(120 + codigo) + ", 1, 7, '2024-03-05', "
                "'09:07:30', " + std::to_string(c.tipoemissao) + ", " + (codigo == 1 ? "0, 1, 1" : "1, 0, 2") + ")");
    }
    Executa("insert into nfce (codigo, numero, data) values (50, 1, '2024-04-01')");

    TDbDataSet& q = dm_->qconsNFCe;
    Periodo(q, "dtini", "dtfim");
    q.Open();
    ASSERT_EQ(q.RecordCount(), 9) << "the period leaves the April row out";
    // The date and time 2024-03-05 09:07:30 are shown as "05/03/2024-09:07", day first, with the
    // seconds dropped.
    EXPECT_EQ(q.FieldByName("EMISSAO").AsString(), "05/03/2024-09:07");
    EXPECT_EQ(q.FieldByName("NUMEROSERIE").AsString(), "000000121-001");
    EXPECT_EQ(q.FieldByName("LOTE").AsString(), "000000007");
    EXPECT_EQ(q.FieldByName("PAGAMENTO").AsString(), "A VISTA");
    EXPECT_EQ(q.FieldByName("TIPONOTA").AsString(), "SAIDA");
    EXPECT_EQ(q.FieldByName("AMBIENTE").AsString(), "PRODUÇÃO");
    q.Next();
    EXPECT_EQ(q.FieldByName("PAGAMENTO").AsString(), "A PRAZO");
    EXPECT_EQ(q.FieldByName("TIPONOTA").AsString(), "ENTRADA");
    EXPECT_EQ(q.FieldByName("AMBIENTE").AsString(), "HOMOLOGAÇÃO");
    int i = 0;
    // casos is indexed in step with the rows, so this relies on the rows coming back in code
    // order. Row i then carries casos[i].tipoemissao.
    for (q.First(); !q.Eof(); q.Next()) EXPECT_EQ(q.FieldByName("TIPOEMISSAO").AsString(), casos[i++].texto);
    for (const char* campo : {"CODIGO", "MODELO", "PEDIDO", "OPERACAO", "ID", "CPF", "NOME", "CHAVE", "PROTOCOLO",
                              "RECIBO", "PDF", "XML", "STATUS", "TOTAL", "DESCPERC", "DESCONTO", "APAGAR", "PAGO",
                              "TROCO", "SERVICO", "COUVERT", "ICMSVPROD", "ICMSVDESC", "ICMSVNF", "ICMSTOTNAC"})
        EXPECT_NE(q.FindField(campo), nullptr) << campo;
}

TEST_F(ConsultasDM, PeriodReportsReadTheirTables) {
    Executa("insert into garcon (codigo, nome, comissao) values (1, 'JOAO', 10)");
    Executa("insert into clientes (codigo, tipo, nome) values (5, 1, 'MESA 5')");
    Executa("insert into produtos (codigo, nome, venda, estoque) values (1, 'Chope', 8, 100)");
    Executa("insert into produtos (codigo, nome, venda, estoque) values (2, 'Porção', 30, 100)");
    // One loss is dated in March and one in February, so only the March loss (register 4) is
    // listed.
    Executa("insert into perdas (codigo, data, hora, garcon, produto, punitario, quantidade, ptotal, caixa) "
            "values (1, '2024-03-02', '23:00', 1, 1, 8, 2, 16, 4)");
    Executa("insert into perdas (codigo, data, hora, garcon, produto, punitario, quantidade, ptotal, caixa) "
            "values (2, '2024-02-02', '23:00', 1, 1, 8, 2, 16, 3)");
    Executa("insert into pedidoscanc (codigo, data, hora, cliente, garcon, produto, quantidade, punitario, ptotal, "
            "datacanc, horacanc, responsavel, caixa) "
            "values (1, '2024-03-03', '20:00', 5, 1, 2, 1, 30, 30, '2024-03-03', '20:05', 'ANA', 4)");
    // Order 1 has Chope 3 × 8 = 24 and Porção 5 × 30 = 150, both by waiter JOAO.
    Executa("insert into pedido (codigo, data, caixa) values (1, '2024-03-04', 4)");
    Executa("insert into itenspedido (codigo, data, produto, punitario, quantidade, ptotal, pedido, garcon) "
            "values (0, '2024-03-04', 1, 8, 3, 24, 1, 1)");
    Executa("insert into itenspedido (codigo, data, produto, punitario, quantidade, ptotal, pedido, garcon) "
            "values (0, '2024-03-04', 2, 30, 5, 150, 1, 1)");

    Periodo(dm_->qconsPerdas, "dataini", "datafim");
    dm_->qconsPerdas.Open();
    ASSERT_EQ(dm_->qconsPerdas.RecordCount(), 1);
    EXPECT_EQ(dm_->qconsPerdas.FieldByName("GARCON").AsString(), "JOAO");
    EXPECT_EQ(dm_->qconsPerdas.FieldByName("PRODUTO").AsString(), "Chope");
    EXPECT_EQ(dm_->qconsPerdas.FieldByName("CAIXA").AsInteger(), 4);

    Periodo(dm_->qconsCancelamentos, "dataini", "datafim");
    dm_->qconsCancelamentos.Open();
    ASSERT_EQ(dm_->qconsCancelamentos.RecordCount(), 1);
    EXPECT_EQ(dm_->qconsCancelamentos.FieldByName("CLIENTE").AsString(), "MESA 5");
    EXPECT_EQ(dm_->qconsCancelamentos.FieldByName("RESPONSAVEL").AsString(), "ANA");

    Periodo(dm_->qconsMaisVendidos, "dataini", "datafim");
    dm_->qconsMaisVendidos.Open();
    ASSERT_EQ(dm_->qconsMaisVendidos.RecordCount(), 2);
    // Porção comes first with quantity 5, ahead of Chope with 3, because the list is ordered by
    // quantity sold, not by name or code.
    EXPECT_EQ(dm_->qconsMaisVendidos.FieldByName("PRODUTO").AsString(), "Porção") << "most sold first";
    EXPECT_EQ(dm_->qconsMaisVendidos.FieldByName("QUANTIDADE").AsDouble(), 5);

    Periodo(dm_->qconsComGarcon, "dataini", "datafim");
    dm_->qconsComGarcon.Open();
    ASSERT_EQ(dm_->qconsComGarcon.RecordCount(), 1);
    EXPECT_EQ(dm_->qconsComGarcon.FieldByName("GARCON").AsString(), "JOAO");
    // 174 = 24 + 150, the sum of JOAO's line totals in the period. The 10 commission set on the
    // waiter does not change this value.
    EXPECT_EQ(dm_->qconsComGarcon.FieldByName("VALOR").AsDouble(), 174);

    // The stock card takes its period through the v-prefixed parameters and the product through
    // vprodcod.
    Periodo(dm_->qFichaProd, "vdataini", "vdatafim");
    dm_->qFichaProd.ParamByName("vprodcod").SetInteger(1);
    dm_->qFichaProd.Open();
    EXPECT_FALSE(dm_->qFichaProd.IsEmpty());
    for (const char* campo : {"DATA", "OPERACAO", "NOTA", "QUANTIDADE", "SALDOANTERIOR", "SALDOFINAL"})
        EXPECT_NE(dm_->qFichaProd.FindField(campo), nullptr) << campo;
}

TEST_F(ConsultasDM, GoodsReceiptListDeletesItsEntry) {
    Executa("insert into produtos (codigo, nome) values (1, 'Chope')");
    Executa("insert into fornecedores (codigo, nome) values (3, 'Cervejaria')");
    Executa("insert into entrada (codigo, data, produto, quant, punit, nota, fornecedor) "
            "values (1, '2024-03-01', 1, 10, 4.5, 'NF 12', 3)");
    dm_->qentradas.Open();
    ASSERT_EQ(dm_->qentradas.RecordCount(), 1);
    EXPECT_EQ(dm_->qentradas.FieldByName("PRODUTO").AsString(), "Chope");
    EXPECT_EQ(dm_->qentradas.FieldByName("FORNECEDOR").AsString(), "Cervejaria");
    // PTOTAL is computed as quant × punit, 10 × 4.5 = 45.
    EXPECT_EQ(dm_->qentradas.FieldByName("PTOTAL").AsDouble(), 45);
    // Deleting from the list removes the entrada row itself, which the count through the module's
    // transaction confirms.
    dm_->qentradas.Delete();
    TDbQuery q(dm_->Banco, &dm_->transacao);
    q.SetSQL("select count(*) from entrada");
    q.Open();
    EXPECT_EQ(q.Fields(0).AsInteger(), 0);
}

TEST_F(ConsultasDM, CodeTablesOpenInTheirOrder) {
    // The CFOP rows are written in the order 5405, 5102, so reading back 5102 before 5405 shows
    // the table is sorted by code.
    Executa("insert into cfop (cfop, descricao) values ('5405', 'B')");
    Executa("insert into cfop (cfop, descricao) values ('5102', 'A')");

    struct Caso {
        // A pointer to a TDM member lets one loop open any dataset of the module together with the
        // field and values it should return.
        TDbDataSet TDM::*membro;
        const char* campo;
        std::vector<std::string> esperado;
    } casos[] = {
        {&TDM::qCFOP, "CFOP", {"5102", "5405"}},
    };
    for (const Caso& c : casos) {
        TDbDataSet& q = (*dm_).*c.membro;
        q.Open();
        std::vector<std::string> valores;
        for (q.First(); !q.Eof(); q.Next()) valores.push_back(q.FieldByName(c.campo).AsString());
        EXPECT_EQ(valores, c.esperado) << q.SQL();
        q.Close();
    }
    // Every municipality with its state, by name.
    {
        // The schema fills the municipalities, so the 5570 rows and the two Amapá names starting
        // with "Ma" come from it. Both are read in name order with their IBGE code.
        TDbDataSet& q = dm_->qPesqCidades;
        q.Open();
        std::vector<std::string> amapa;
        for (q.First(); !q.Eof(); q.Next())
            if (q.FieldByName("UF").AsString() == "AP" && q.FieldByName("NOME").AsString().starts_with("Ma"))
                amapa.push_back(q.FieldByName("NOME").AsString() + "|" + q.FieldByName("IBGE").AsString());
        EXPECT_EQ(q.RecordCount(), 5570);
        EXPECT_EQ(amapa, (std::vector<std::string>{"Macapá|1600303", "Mazagão|1600402"}));
        q.Close();
    }
    // The tables the schema fills come by code.
    for (TDbDataSet TDM::*membro : {&TDM::qFpagNFCE, &TDM::qProdOrig, &TDM::qCSTICMS, &TDM::qCSOSN,
                                    &TDM::qCSTPISCOFINS, &TDM::qCSTIPI}) {
        TDbDataSet& q = (*dm_).*membro;
        q.Open();
        std::vector<std::string> codigos;
        for (q.First(); !q.Eof(); q.Next()) codigos.push_back(q.FieldByName("CODIGO").AsString());
        EXPECT_FALSE(codigos.empty()) << q.SQL();
        EXPECT_TRUE(std::is_sorted(codigos.begin(), codigos.end())) << q.SQL();
        q.Close();
    }
    // These tables only need to open without error, and they may be empty.
    for (TDbDataSet TDM::*membro : {&TDM::qNCM, &TDM::qCEST, &TDM::qUnidades}) {
        TDbDataSet& q = (*dm_).*membro;
        EXPECT_NO_THROW(q.Open()) << q.SQL();
        q.Close();
    }
}

TEST_F(ConsultasDM, NcmTableTakesAppendedRows) {
    TDbDataSet& q = dm_->qNCM;
    q.Open();
    q.Append();
    q.FieldByName("CODIGO").SetString("01012100");
    q.FieldByName("EX").SetInteger(0);
    q.FieldByName("DESCRICAO").SetString("Cavalos reprodutores de raca pura");
    // The currency value 13.45 must come back unchanged after a close and a reopen.
    q.FieldByName("NACIONALFEDERAL").SetCurrency(Currency::FromDouble(13.45));
    q.FieldByName("VERSAO").SetString("24.1.A");
    q.Post();
    q.Close();
    q.Open();
    // A count of 1 means qNCM starts empty in the fixture, and the appended row was posted to the
    // table.
    ASSERT_EQ(q.RecordCount(), 1);
    EXPECT_EQ(q.FieldByName("CODIGO").AsString(), "01012100");
    EXPECT_EQ(q.FieldByName("NACIONALFEDERAL").AsCurrency(), Currency::FromDouble(13.45));
}
