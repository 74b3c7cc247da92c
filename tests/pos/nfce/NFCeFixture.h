/*
 * Writes, on a real database, the catalogue that every NFC-e test reads: products, payment forms
 * and card brands, once per suite. Before each test it resets the numbering settings, empties the
 * order and NFC-e tables and opens a fresh TDM on the test's folder. Pedido() writes one closed
 * order in a single batch, and the database totals it from the lines that batch has just inserted.
 * SqlEmpresa only returns the company settings update, for a subclass to run when it needs the
 * fiscal installation.
 */
#pragma once
// The NFC-e data of closed orders on a real database: products with their
// fiscal data, the payment forms with their NFC-e codes (DINHEIRO "0",
// CREDITO "2", DEBITO "3", DESCONTO "90", PONTOS none) and three card
// brands. Each test writes its orders with Pedido().
#include <filesystem>
#include <memory>
#include <string>
#include <vector>

#include "pos/core/udm.h"
#include "tests/support/PkiTeste.h"
#include "tests/support/pos/PosFixtures.h"

class NFCeFixture : public BancoReal {
protected:
    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        // Runs once per suite, so every test of the suite sees the same catalogue and only
        // per-test tables are emptied in SetUp.
        GravaCadastros();
    }
    // The products and payment forms of the suite, on its database.
    static void GravaCadastros() {
        // Only card_bandeira is emptied first; the brand codes 0, 1 and 5 leave gaps, so a code
        // such as 99 has no row. VALE's empty fpag_nfce and PONTOS's null are two distinct cases.
        GravaTodos({
            // barcode 13 / 12 characters; NCM kept as a number (leading zero lost), zero and none.
            "insert into produtos (codigo, barras, nome, ncm, cest, cfop, csosn, und, ipfederal, venda) "
            "values (1, '7891234567895', 'CERVEJA LONG NECK', '22030000', '0302100', '5405', '500', 'UN', 13.45, 10)",
            "insert into produtos (codigo, barras, nome, ncm, cest, cfop, csosn, und, ipfederal, venda) "
            "values (2, '789123456789', 'FILE A PARMEGIANA', '2011000', '', '5102', '102', 'PRATO', 0, 10)",
            "insert into produtos (codigo, barras, nome, ncm, cfop, csosn, und, venda) "
            "values (3, '', 'AGUA', '0', '5102', '102', 'UNID', 10.01)",
            "insert into produtos (codigo, nome, cfop, csosn, und, venda) values (4, 'GELO', '5102', '102', 'UNID', 1)",
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (0, 'PONTOS', 0, 'N', null)",
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (1, 'DINHEIRO', 0, 'N', '0')",
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (2, 'CREDITO', 0, 'S', '2')",
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (3, 'DEBITO', 0, 'S', '3')",
            "insert into formapagto (codigo, descricao, tipo, desconto, nfce, fpag_nfce) "
            "values (4, 'DESCONTO', 1, 10, 'N', '90')",
            "insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (5, 'VALE', 0, 'N', '')",
            "delete from card_bandeira",
            "insert into card_bandeira (codigo, descricao) values (0, 'VISA')",
            "insert into card_bandeira (codigo, descricao) values (1, 'MASTERCARD')",
            "insert into card_bandeira (codigo, descricao) values (5, 'ELO')",
        });
    }

    void SetUp() override {
        BancoReal::SetUp();
        // The numbering is reset for each test (last number 41, lot 7, series 2), so a number
        // drawn in one test never shifts the next. Rows that carry an order's or an NFC-e's code
        // are deleted before the nfce and pedido rows.
        GravaTodos({"update configuracao set geral_nfce = 41, geral_lote = 7, geral_serie = 2, ws_ambiente = 2",
                    "delete from NFCE_ANTERIORES", "delete from nfce_itens", "delete from NFCE_PAGCAIXA",
                    "delete from nfce", "delete from pagcaixa", "delete from itenspedido", "delete from pedido"});
        // The data module opens only after the tables are reset; a failed connection is a fatal
        // failure in SetUp, so the test body does not run.
        dm_ = std::make_unique<TDM>(pasta_);
        ASSERT_FALSE(dm_->ConexaoFalhou());
    }
    void TearDown() override {
        // The data module and its connection go before the base fixture tears the database down.
        dm_.reset();
        BancoReal::TearDown();
    }

    // Every numeric field is pasted into the SQL as written, so it must be a valid SQL literal
    // such as "2" or "5.80".
    struct TLinha {
        int produto;
        std::string quantidade, punitario, ptotal;
        std::string acrescimo = "0", desconto = "0";
    };
    struct TPagamento {
        // A formapagto code from GravaCadastros, for example 4 for DESCONTO.
        int forma;
        std::string valor;
    };
    // A closed order, committed: its lines, its payments and the order row
    // with TOTAL = the lines' sum and APAGAR = TOTAL + service + couvert.
    static void Pedido(int codigo, const std::vector<TLinha>& linhas, const std::vector<TPagamento>& pagamentos,
                       const std::string& desconto = "0", const std::string& servico = "0",
                       const std::string& couvert = "0") {
        std::vector<std::string> sql;
        for (const auto& l : linhas)
            sql.push_back("insert into itenspedido (codigo, produto, quantidade, punitario, acrescimo, desconto, "
                          "ptotal, pedido) values (0, " +
                          std::to_string(l.produto) + ", " + l.quantidade + ", " + l.punitario + ", " + l.acrescimo +
                          ", " + l.desconto + ", " + l.ptotal + ", " + std::to_string(codigo) + ")");
        // Positional insert: form, value, cash register 7 (the order row's caixa), order, and 1.
        for (const auto& p : pagamentos)
            sql.push_back("insert into pagcaixa values (" + std::to_string(p.forma) + ", " + p.valor + ", 7, " +
                          std::to_string(codigo) + ", 1)");
        const std::string c = std::to_string(codigo);
        // TOTAL and APAGAR are summed from this order's itenspedido rows, so the line inserts must
        // precede this one in the batch; coalesce gives 0 for an order without lines. Order 10 of
        // ModeloNFCeTest: 20 + 30 + 8 = 58, APAGAR 58 + 5.80 + 0 = 63.80.
        sql.push_back("insert into pedido (codigo, data, hora, cliente, total, descperc, desconto, apagar, pago, "
                      "troco, caixa, servico, couvert, pessoas) select " + c +
                      ", current_date, current_time, 10, coalesce(sum(ptotal), 0), 0, " + desconto +
                      ", coalesce(sum(ptotal), 0) + " + servico + " + " + couvert + ", 0, 0, 7, " + servico + ", " +
                      couvert + ", 2 from itenspedido where pedido = " + c);
        GravaTodos(sql);
    }

    // The settings row of a shop in São Paulo issuing NFC-e in `ambiente`
    // (1 production, 2 homologation) with the installation's certificate
    // and folders: the update that writes it.
    static std::string SqlEmpresa(const std::filesystem::path& pasta, const TPkiTeste& pki, int ambiente) {
        // Same company as ModeloNFCeTest but without complemento; the CEP is a number, so its
        // leading zero is lost. The certificate password and serial come from `pki`, and the XML
        // and event folders sit under `pasta`.
        return "update configuracao set cnpj = '11.222.333/0001-81', ie = '110.042.490.114', "
               "empresa = 'BAR E RESTAURANTE BOA MESA LTDA', fantasia = 'Boa Mesa', endereco = 'Rua Augusta', "
               "numero = '1500', bairro = 'Consolação', cidade = 'São Paulo', codcidade = '3550308', uf = 'SP', "
               "cep = 1304001, crt = 1, aliquota_simples = 4.5, ws_uf = 'SP', ws_ambiente = " +
               std::to_string(ambiente) + ", wsssl = 5, geral_idtoken = '1', geral_token = '" + CSCTeste +
               "', geral_dirschemas = '" + SchemasNFe + "', arq_salvar = 'S', arq_dirnfe = '" +
               (pasta / "nfe").string() + "', arq_direvento = '" + (pasta / "evento").string() +
               "', cert_senha = '" + TPkiTeste::Senha + "', cert_serie = '" + pki.ClienteSerie + "'";
    }
    // Written as geral_token beside geral_idtoken '1'.
    inline static const std::string CSCTeste = "0123456789ABCDEF0123456789ABCDEF0123";
    // Schema folder inside the source tree, written into geral_dirschemas and used for the
    // subclasses' schema checks.
    inline static const std::string SchemasNFe = std::string(PDV_SOURCE_DIR) + "/resources/schemas/PL_010_V1.30";

    std::unique_ptr<TDM> dm_;
};
