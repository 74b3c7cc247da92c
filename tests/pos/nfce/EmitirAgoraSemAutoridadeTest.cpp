// The orders left paid without an NFC-e, issued from the warning ("Emitir
// agora a NFC-e de cada um?" answered Sim) while the tax authority answers
// nothing but failures: each order is told, the first one's dialog and
// message naming it, the issue stopped there with the others named as
// left, and none is lost (each either holds an NFC-e waiting for the
// authority or is listed again).
#include <gtest/gtest.h>

#include <iostream>
#include <string>
#include <vector>

#include <QLabel>

#include "platform/FormatBR.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/ScriptedDialogs.h"
#include "pos/nfce/uPedidosSemNFCe.h"
#include "pos/nfce/useleDadosNFCe.h"
#include "tests/pos/nfce/TerminaisNFCe.h"

namespace {

using namespace terminais;
using TModo = TAutoridadeFiscalTeste::TModo;

class EmitirAgoraSemAutoridade : public TerminaisNFCe {};

TEST_F(EmitirAgoraSemAutoridade, EachOrderIsToldAndNoneIsLost) {
    const TLoja& loja = Loja();
    loja.Pedidos(100, 3);
    loja.GravaTodos({"insert into formapagto (codigo, descricao, tipo, nfce, fpag_nfce) values (2, 'DINHEIRO NFCE', 0, "
                     "'S', '01')",
                     "update pagcaixa set forma = 2"});
    TAutoridadeFiscalTeste& autoridade = loja.Autoridade();
    for (int i = 0; i < 40; ++i) {
        autoridade.Programar(TAutoridadeFiscalTeste::Autorizacao, {TModo::Falha500});
        autoridade.Programar(TAutoridadeFiscalTeste::ConsultaProtocolo, {TModo::Falha500});
        autoridade.Programar(TAutoridadeFiscalTeste::StatusServico, {TModo::Falha500});
    }
    // What each data dialog said it was for.
    std::vector<std::string> pedidosNaTela;
    const auto confirma = [&pedidosNaTela](QDialog& d) {
        auto* dados = dynamic_cast<TfseleDadosNFCe*>(&d);
        if (!dados) return;
        if (auto* qual = dados->findChild<QLabel*>("lblPedido")) pedidosNaTela.push_back(qual->text().toStdString());
        dados->btnConfirmarClick();
    };
    loja.ComoTerminal(10000, [&] {
        std::vector<TPedidoSemNFCe> pedidos;
        {
            TDbTransaction t(DM->Banco);
            pedidos = PedidosSemNFCe(t, 7);
        }
        ASSERT_EQ(pedidos.size(), 3u);
        dialogos_->ClearShown();
        EmiteNFCeDosPedidos(pedidos, confirma);
        std::cout << dialogos_->ShownTexts() << std::endl;
        // Each data dialog names its order.
        // Only the first is asked: once the authority answers nothing, the
        // others are told as left, not asked one by one.
        EXPECT_EQ(pedidosNaTela, std::vector<std::string>{"Pedido 100, comanda " + std::to_string(pedidos[0].Comanda) +
                                                          ", " + FormatBR::Moeda(pedidos[0].Valor)});
        for (const std::string pedido : {"100", "101", "102"}) {
            SCOPED_TRACE(pedido);
            // Told by its number.
            bool contado = false;
            for (const auto& d : dialogos_->Shown()) contado = contado || d.text.find(pedido) != std::string::npos;
            EXPECT_TRUE(contado) << dialogos_->ShownTexts();
        }
        // Not lost: kept as an NFC-e row, or listed again.
        TDbTransaction t(DM->Banco);
        const auto ainda = PedidosSemNFCe(t, 7);
        const auto linhas = loja.Linhas("select pedido || ':' || status from nfce order by pedido");
        std::cout << "sem NFC-e depois: " << ainda.size() << "; linhas: " << ::testing::PrintToString(linhas) << std::endl;
        EXPECT_EQ(ainda.size() + linhas.size(), 3u);
    });
}

} // namespace
