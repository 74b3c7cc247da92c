#include "pos/core/funcoesBanco.h"

#include <gtest/gtest.h>

#include "platform/Exception.h"
#include "tests/support/pos/udmFixture.h"

// The shared routines on the data module of a fresh database.
using funcoesBanco = ModuloDados;

TEST_F(funcoesBanco, NextCodesAndGenerators) {
    EXPECT_EQ(ProximoCodigo(dm_->Banco, "grupos", "codigo"), 1);
    Executa("insert into grupos (codigo, nome) values (41, 'BEBIDAS')");
    EXPECT_EQ(ProximoCodigo(dm_->Banco, "grupos", "codigo"), 42);
    const long long g = ValorGenerator(dm_->Banco, "COD_PEDIDO");
    EXPECT_EQ(ValorGenerator(dm_->Banco, "COD_PEDIDO"), g + 1);
    EXPECT_THROW(ProximoCodigo(dm_->Banco, "grupos; delete from grupos", "codigo"), Exception);
    EXPECT_THROW(ValorGenerator(dm_->Banco, "COD_PEDIDO,1) from rdb$database union select 1"), Exception);
}

TEST_F(funcoesBanco, BuscaCampoBindsTheKey) {
    Executa("insert into grupos (codigo, nome) values (5, 'D''ÁGUA')");
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "nome", "D'ÁGUA", "codigo", "S"), "5");
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "codigo", "5", "nome", "I"), "D'ÁGUA");
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "nome", "x' or '1'='1", "codigo", "S"), "");
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "codigo", "99", "nome", "I"), "");
    EXPECT_EQ(BuscaCampo(dm_->Banco, "grupos", "codigo", "", "nome", "I"), "");  // e.g. a product without group
    EXPECT_THROW(BuscaCampo(dm_->Banco, "grupos", "codigo", "0 or 1=1", "nome", "I"), EConvertError);
}

TEST_F(funcoesBanco, ImpressoraCaixa) {
    // The fixture's database has a cashier printer row without a manufacturer.
    EXPECT_EQ(ImpressoraCaixa(dm_->Banco), "Não Informada");
    Executa("update impressoras set fabricante = 'EPSON', porta = ' /dev/usb/lp0 ' where caixa = 'S'");
    EXPECT_EQ(ImpressoraCaixa(dm_->Banco), "EPSON: /dev/usb/lp0");
    Executa("delete from impressoras");
    EXPECT_EQ(ImpressoraCaixa(dm_->Banco), "Não Informada");
}
