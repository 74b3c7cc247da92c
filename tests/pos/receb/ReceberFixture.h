#pragma once
// The payment form on a real database: open tabs 10 (two beers and fries,
// two people: consumption 55.00, service 10 % 5.50, couvert 2 x 5.00, total
// 70.50) and 20, an open register 7, the payment forms CARTAO (NFC-e),
// CORTESIA (discount 100 %, supervisor password), DESCONTO (discount 10 %),
// DINHEIRO (cash) and PONTOS (loyalty points), and a loyalty server on
// 127.0.0.1 with an entitled card and one that is not. Modal dialogs are
// handed, one after the other, to the actions the test queued.
#include <QDialog>

#include <deque>
#include <fstream>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "pos/receb/uDMRest.h"
#include "pos/receb/uPagamento.h"
#include "pos/receb/uRecebimento.h"
#include "pos/core/udm.h"
#include "tests/support/pos/PosFixtures.h"
#include "tests/pos/receb/ServidorFidelidade.h"

class ReceberFixture : public BancoReal {
protected:
    static constexpr const char* CartaoLiberado = "000000000000001";
    static constexpr const char* CartaoBloqueado = "000000000000002";

    static void SetUpTestSuite() {
        BancoReal::SetUpTestSuite();
        GravaCadastros();
    }

    // The settings, register, products, payment forms and loyalty cards.
    static void GravaCadastros() {
        GravaTodos({
            "update configuracao set servico = 10, cobrarservico = 'S', couvert = 'S', vcouvert = 5, "
            "senhamaster = 'CHEFE'",
            "insert into caixa (codigo, dataabertura, horaabertura, operador, sit, suprimento) "
            "values (7, current_date, current_time, 1, 'A', 0)",
            "insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo) "
            "values (1, '0001', 'CERVEJA LONG NECK', 'CERVEJA', 12.50, 1, 'S')",
            "insert into produtos (codigo, barras, nome, cupom, venda, grupo, ativo) "
            "values (2, '0002', 'PORÇÃO DE FRITAS', 'FRITAS', 30.00, 1, 'S')",
            "insert into garcon (codigo, nome) values (3, 'JOAO')",
            "insert into clientes (codigo, nome, tipo) values (10, 'ANA', 1)",
            "insert into formapagto (codigo, descricao, tipo, desconto, senha, nfce) values (0, 'PONTOS', 0, 0, 'N', 'N')",
            "insert into formapagto (codigo, descricao, tipo, desconto, senha, nfce) values (1, 'DINHEIRO', 0, 0, 'N', 'N')",
            "insert into formapagto (codigo, descricao, tipo, desconto, senha, nfce) values (2, 'CARTAO', 0, 0, 'N', 'S')",
            "insert into formapagto (codigo, descricao, tipo, desconto, senha, nfce) values (3, 'DESCONTO', 1, 10, 'N', 'N')",
            "insert into formapagto (codigo, descricao, tipo, desconto, senha, nfce) "
            "values (4, 'CORTESIA', 1, 100, 'S', 'N')",
            // A payment of 13.13 fails in the database: the forced failure of a close-out.
            "create trigger pagcaixa_falha for pagcaixa before insert as begin "
            "if (new.valor = 13.13) then new.forma = null; end",
        });
        servidor_ = std::make_unique<ServidorFidelidade>("belmor", "dorvanix@7304");
        for (const char* sql : {
                 "insert into grupos (codigo) values (1)",
                 "insert into empresas (codigo, visitas) values (1, 3)",
                 "insert into cartoes (codigo, nome, cpf, endereco, tel_celular, pontos, vpontos, visitas, empresa, "
                 "grupo) values ('000000000000001', 'JOSÉ D''ÁVILA', '12345678900', 'RUA A, 1', '96999990000', "
                 "2000, 20.00, 5, 1, 1)",
                 "insert into cartoes (codigo, nome, cpf, pontos, vpontos, visitas, empresa, grupo) "
                 "values ('000000000000002', 'ANA SOUZA', '98765432100', 500, 5.00, 1, 1, 1)",
             })
            servidor_->Executa(sql);
    }
    static void TearDownTestSuite() {
        servidor_.reset();
        BancoReal::TearDownTestSuite();
    }

    void SetUp() override {
        BancoReal::SetUp();
        GravaTodos({
            "update pedidotemp set cancelamento = 'N'",
            "delete from pedidotemp",
            "delete from pedidoscanc",
            "delete from vendaexcluida_itens",
            "delete from vendaexcluida_pag",
            "delete from vendaexcluida",
            "delete from itenspedido",
            "delete from pagcaixa",
            "delete from pedido",
            "delete from impressao",
            "delete from prefechamento",
            "delete from pontos_pendentes",
        });
        GravaComanda10();
        GravaTodos({"insert into pedidotemp (cliente, produto, quantidade, pessoas) values (20, 1, 1, 1)"});
        servidor_->Executa("delete from consumo");
        servidor_->Executa("delete from resgate");
        servidor_->Recusa({});
        servidor_->Limpa();
    }

    // Tab 10 as each test starts with it: two beers (no ice) and fries.
    static void GravaComanda10() {
        GravaTodos({
            "insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas, obs) "
            "values (10, 3, 1, 2, 5, 2, 'sem gelo')",
            "insert into pedidotemp (cliente, garcon, produto, quantidade, mesa, pessoas) values (10, 3, 2, 1, 5, 2)",
        });
    }

    void TearDown() override {
        recebimento_.reset();
        fidelidade_.reset();
        dm_.reset();
        BancoReal::TearDown();
    }

    // The terminal: print mode, loyalty on or off, the internet check address.
    void Terminal(const std::string& impressao = "Servidor", bool fidelidade = true) {
        const std::string porta = std::to_string(servidor_->Porta());
        std::ofstream(Rota(), std::ios::app) << "[IMPRESSAO]\r\nCAIXA=" << impressao
                                             << "\r\n[FIDELIDADE]\r\nATIVO=" << (fidelidade ? "S" : "N")
                                             << "\r\nHOST=127.0.0.1\r\nPORTA=" << porta
                                             << "\r\nCKNET=http://127.0.0.1:" << porta
                                             << "/\r\nEMPRESA=1\r\nGRUPO=1\r\n";
        dm_ = std::make_unique<TDM>(pasta_);
        ASSERT_FALSE(dm_->ConexaoFalhou());
        // As the program's start-up does: the loyalty client handed in.
        fidelidade_ = std::make_unique<TDMRest>(dm_->rota, dm_->Banco, dm_->transacao);
        dm_->DMRest = fidelidade_.get();
    }

    // The payment form of the tab, read and ready.
    TfRecebimento& Abre(int cliente = 10) {
        if (!dm_) Terminal();
        TRecebimentoPrincipal p;
        p.vrecibo = [this] { return vrecibo_; };
        p.DefineRecibo = [this](const std::string& v) { vrecibo_ = v; };
        p.vusucod = [] { return 1; };
        recebimento_ = std::make_unique<TfRecebimento>(cliente, p);
        recebimento_->ExibeModal = [this](QDialog& d) {
            ++modais_;
            d.show();
            if (!acoes_.empty()) {
                auto acao = std::move(acoes_.front());
                acoes_.pop_front();
                acao(d);
            }
            if (d.isVisible()) {
                ++deixadosAbertos_;
                d.close();
            }
        };
        recebimento_->ImprimeRecibo = [this](int pedido) { impressos_.push_back(pedido); };
        recebimento_->EsperaFinal = std::chrono::milliseconds(0);
        EXPECT_TRUE(recebimento_->FormShow());
        return *recebimento_;
    }

    // The tile of the payment form `codigo` (tiles follow the descriptions).
    static int Tile(int codigo) {
        static const std::vector<int> ordem{2, 4, 3, 1, 0};  // CARTAO CORTESIA DESCONTO DINHEIRO PONTOS
        for (size_t i = 0; i < ordem.size(); ++i)
            if (ordem[i] == codigo) return static_cast<int>(i);
        return -1;
    }

    // Touches the tile of `codigo` and types `valor` with "Confirmar $" (tipo
    // 0) or "Confirmar %" (tipo 1) in the amount dialog.
    void Paga(int codigo, const std::string& valor, int tipo = 0) {
        NoProximo<TfPagamento>([valor, tipo](TfPagamento& p) {
            p.edtValor->setText(QString::fromStdString(valor));
            p.pagar(tipo);
        });
        recebimento_->gridFPagtoClick(Tile(codigo));
    }

    // Queues an action for the next modal dialog, of type D.
    template <class D>
    void NoProximo(std::function<void(D&)> acao) {
        acoes_.push_back([acao = std::move(acao)](QDialog& d) {
            auto* alvo = dynamic_cast<D*>(&d);
            ASSERT_NE(alvo, nullptr) << "outro diálogo: " << d.metaObject()->className();
            acao(*alvo);
        });
    }

    std::vector<std::string> Mensagens() const {
        std::vector<std::string> r;
        for (const auto& d : dialogos_->Shown()) r.push_back(d.text);
        return r;
    }

    inline static std::unique_ptr<ServidorFidelidade> servidor_;
    std::unique_ptr<TDM> dm_;
    std::unique_ptr<TDMRest> fidelidade_;
    std::unique_ptr<TfRecebimento> recebimento_;
    std::deque<std::function<void(QDialog&)>> acoes_;
    std::vector<int> impressos_;
    std::string vrecibo_ = "N";
    int modais_ = 0;
    int deixadosAbertos_ = 0;
};
