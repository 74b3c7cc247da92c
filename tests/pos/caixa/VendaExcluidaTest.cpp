// A sale deleted from the register consultation: what is kept of it for the
// manager (the consultation, the closing text, the A4 report), what goes
// with it, another terminal holding the order meanwhile, and the closing's
// figures per user adding up to what the register received.
#include <cstdlib>
#include <iostream>
#include <map>
#include <random>

#include "pos/caixa/ExclusaoVenda.h"
#include "pos/caixa/FechamentoCaixa.h"
#include "pos/nfce/useleDadosNFCe.h"
#include "tests/pos/caixa/ConsultaFixture.h"
#include "tests/support/pos/VendaExcluidaOutroTerminal.h"
#include "tests/support/pos/udmFixture.h"

namespace {

using Lista = std::vector<std::string>;

Currency Centavos(std::int64_t c) { return Currency::FromRaw(c * 100); }
std::int64_t EmCentavos(Currency v) { return v.Raw() / 100; }
std::string Sql(Currency v) { return v.ToString(2); }

class VendaExcluida : public ConsultaFixture {
protected:
    void ExcluiVenda(int pedido) {
        VaiParaPedido(pedido);
        RespondeSenha("4321");
        form_->btnExcluirVendaClick();
    }
    // Register 8's sale 601 as the fixture wrote it, nothing deleted nor
    // queued, and the consultation on it.
    void Venda601NaTela() {
        Lista comandos = {"delete from vendaexcluida_itens", "delete from vendaexcluida_pag",
                          "delete from vendaexcluida", "delete from prefechamento", "delete from nfce where pedido = 601",
                          "delete from itenspedido where pedido = 601", "delete from pagcaixa where pedido = 601",
                          "delete from pedido where codigo = 601"};
        for (const std::string& sql : Dados())
            for (const char* tabela : {"insert into pedido ", "insert into itenspedido ", "insert into pagcaixa "})
                if (sql.rfind(tabela, 0) == 0 && sql.find("601") != std::string::npos) comandos.push_back(sql);
        GravaTodos(comandos);
        form_->btnFiltrarClick();
        VaiParaCaixa(8);
        VaiParaPedido(601);
    }
};

// Register 8's only sale, paid 100,00 in cash with 10,10 of change, is
// deleted: it is kept with who, when, where, its lines and payments; the
// receipt queued for it goes with it (other requests stay); the
// consultation, the closing text and the A4 report show it apart from the
// money received.
TEST_F(VendaExcluida, ADeletedSaleIsKeptForTheManagerAndItsQueuedReceiptGoes) {
    Loga(*dm_, 1);
    dm_->rota.vTerminal = 3;
    GravaTodos({"insert into impressoras (codigo, nome, colunas, linhas, caixa) values (1, 'CAIXA', 48, 0, 'S')",
                "insert into prefechamento (codigo, tipo, pedido) values (90, 2, 502)",
                "insert into prefechamento (codigo, tipo, pedido) values (91, 4, 601)"});
    Abre();
    VaiParaCaixa(8);
    VaiParaPedido(601);
    form_->btnComprovanteClick();
    ASSERT_EQ(Consulta("select count(*) from prefechamento where tipo = 2 and pedido = 601"), "1");
    ExcluiVenda(601);
    EXPECT_EQ(Consulta("select count(*) from pedido where codigo = 601"), "0");

    EXPECT_EQ(Linhas("select pedido, caixa, usuario, responsavel, terminal, cliente, total, apagar, pago, troco, "
                     "iif(dataexc = current_date, 'hoje', dataexc) from vendaexcluida"),
              (Lista{"601|8|1|ana|3|0|89.90|89.90|100.00|10.10|hoje"}));
    EXPECT_EQ(Linhas("select i.produto, i.punitario, i.quantidade, i.ptotal, i.garcon from vendaexcluida_itens i"),
              (Lista{"2|89.90|1.000|89.90|4"}));
    EXPECT_EQ(Linhas("select forma, valor, usuario from vendaexcluida_pag"), (Lista{"1|100.00|1"}));
    EXPECT_EQ(Linhas("select tipo, pedido from prefechamento order by codigo"), (Lista{"2|502", "4|601"}));

    // The consultation: under the cancelled lines, the deleted sale and its line.
    VaiParaCaixa(8);
    const Lista excluidas = Celulas(*form_->gridExcluidas);
    ASSERT_EQ(excluidas.size(), 1u);
    EXPECT_EQ(excluidas[0].substr(0, 4), "601|");
    EXPECT_NE(excluidas[0].find("|ana|3|89,90|100,00|10,10"), std::string::npos) << excluidas[0];
    EXPECT_EQ(Celulas(*form_->gridItensExcluidos), (Lista{"2|Picanha na chapa|89,90|1,000|89,90"}));

    // The closing text: nothing received, the deletion told apart.
    const std::string texto = TextoSimplesFechamento(8);
    for (const char* parte : {"Vendas Excluídas\r\n", "Pedido-Exclusão-Usuário", "(fora do total)=          89,90",
                              "(=) Total em Caixa              =          80,00"})
        EXPECT_NE(texto.find(parte), std::string::npos) << parte << "\n" << texto;
    EXPECT_NE(texto.find("000601-"), std::string::npos) << texto;
    EXPECT_EQ(texto.find("(+) DINHEIRO"), std::string::npos) << texto;

    // The A4 report and its spreadsheet.
    form_->RelatorioA4Click();
    ASSERT_EQ(visualizados_.size(), 1u);
    const std::string pdf = TextoPdf(Exporta(visualizados_[0], "Documento PDF", "excluida"));
    for (const char* parte : {"Vendas Excluídas (fora dos totais)", "601", "ana", "TOTAL EXCLUÍDO => 89,90"})
        EXPECT_NE(pdf.find(parte), std::string::npos) << parte << "\n" << pdf;
}

// Another terminal holds the order in its own unit (an NFC-e issue writing
// its document, or a deletion there) and commits while this deletion waits
// for the order: the deletion then sees what the other left, refuses and
// keeps nothing of its own.
TEST_F(VendaExcluida, ADeletionWaitsForAnotherUnitOnTheOrderAndRefuses) {
    const struct {
        const char* caso;
        int pedido;
        Lista outro;
        std::string recusa;
        std::string restam;  // rows of the order afterwards
    } casos[] = {
        {"emissão da NFC-e", 501,
         {"select p.codigo from pedido p where p.codigo = 501 with lock",
          "insert into nfce (codigo, pedido, numero, status) values (9, 501, 21, 'R')"},
         "A venda nº 501 tem a NFC-e nº 21 ainda não resolvida (aguardando envio ou resposta da SEFAZ). Resolva-a "
         "na tela de NFCe antes de excluir a venda.",
         "1"},
        {"exclusão em outro terminal", 502,
         {"select p.codigo from pedido p where p.codigo = 502 with lock",
          "delete from itenspedido where pedido = 502", "delete from pagcaixa where pedido = 502",
          "delete from pedido where codigo = 502"},
         "A venda nº 502 não existe mais. Nada foi excluído.", "0"},
    };
    Caixa7Aberto();
    Abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        dialogos_->ClearShown();
        EXPECT_TRUE(OutroTerminalDurante(c.outro, "select codigo from pedido where codigo",
                                         [&] { ExcluiVenda(c.pedido); }));
        ASSERT_EQ(dialogos_->Shown().size(), 1u);
        EXPECT_EQ(dialogos_->Shown()[0].kind, DialogKind::Error);
        EXPECT_EQ(dialogos_->Shown()[0].text, c.recusa);
        EXPECT_EQ(Consulta("select count(*) from pedido where codigo = " + std::to_string(c.pedido)), c.restam);
        EXPECT_EQ(Consulta("select count(*) from vendaexcluida"), "0");
    }
    // The order being issued kept its lines, its payment and its document.
    EXPECT_EQ(Consulta("select count(*) from itenspedido where pedido = 501"), "2");
    EXPECT_EQ(Consulta("select count(*) from pagcaixa where pedido = 501"), "1");
    EXPECT_EQ(Consulta("select count(*) from nfce where pedido = 501"), "1");
}

// A sale picked on the list and deleted on another terminal before the
// click, or while the click waits for the order: every action on it is
// refused with who deleted it, where and when, and does nothing (no receipt
// queued or printed, no NFC-e data asked, no second deletion, the password
// not asked); the list drops the sale.
TEST_F(VendaExcluida, AnActionOnASaleDeletedElsewhereAfterTheListIsRefusedWithTheReason) {
    Grava("insert into usuarios (codigo, login, senha) values (2, 'bia', 'x')");
    int impressos = 0, modais = 0;
    const struct {
        const char* caso;
        std::string impressao;
        void (Tfrel_caixa::*acao)();
        bool duranteOClique;
        std::string depois;  // what the refusal says after the reason
    } casos[] = {
        {"comprovante para o servidor", "Servidor", &Tfrel_caixa::btnComprovanteClick, false,
         " Nenhum comprovante foi impresso."},
        {"comprovante impresso aqui", "Local", &Tfrel_caixa::btnComprovanteClick, false,
         " Nenhum comprovante foi impresso."},
        {"NFC-e", "Servidor", &Tfrel_caixa::btnGerarNFCeClick, false, " Nenhuma NFC-e foi emitida."},
        {"exclusão", "Servidor", &Tfrel_caixa::btnExcluirVendaClick, false, " Nada foi excluído."},
        {"comprovante para o servidor, esperando a exclusão", "Servidor", &Tfrel_caixa::btnComprovanteClick, true,
         " Nenhum comprovante foi impresso."},
        {"comprovante impresso aqui, esperando a exclusão", "Local", &Tfrel_caixa::btnComprovanteClick, true,
         " Nenhum comprovante foi impresso."},
        {"exclusão, esperando a outra", "Servidor", &Tfrel_caixa::btnExcluirVendaClick, true, " Nada foi excluído."},
    };
    Abre();
    for (const auto& c : casos) {
        SCOPED_TRACE(c.caso);
        Venda601NaTela();
        dm_->rota.vimpcaixa = c.impressao;
        form_->ImprimeComDialogo = [&](TReport&, const std::string&) { ++impressos; };
        modais = 0;
        form_->ExibeModal = [&](QDialog& d) {
            ++modais;
            if (auto* senha = dynamic_cast<TfSenhaMaster*>(&d)) {
                senha->edtSenha->setText("4321");
                senha->btnConfirmarClick();
            }
        };
        dialogos_->ClearShown();
        if (c.duranteOClique)
            EXPECT_TRUE(ExclusaoDurante(*db_, 601, 2, 2, [&] { (form_.get()->*c.acao)(); }));
        else {
            ExcluiNoOutroTerminal(*db_, 601, 2, 2);
            (form_.get()->*c.acao)();
        }
        const std::string motivo = ExcluidaNoOutroTerminal(*db_, 601, 2, "bia") + c.depois;
        Lista ditos;
        for (const DialogRecord& d : dialogos_->Shown()) ditos.push_back(d.text);
        EXPECT_EQ(ditos, Lista{motivo});
        EXPECT_EQ(Consulta("select count(*) from prefechamento"), "0");
        EXPECT_EQ(Consulta("select count(*) from nfce where pedido = 601"), "0");
        EXPECT_EQ(Consulta("select count(*) from vendaexcluida"), "1");
        EXPECT_EQ(impressos, 0);
        // Only the password of a deletion begun while the sale was there.
        EXPECT_EQ(modais, c.duranteOClique && c.acao == &Tfrel_caixa::btnExcluirVendaClick ? 1 : 0);
        EXPECT_TRUE(Celulas(*form_->gridPedidos).empty());
    }
}

// Many random sales in register 8, paid by two users in cash (with change),
// card and discount, some deleted as "Excluir Venda" deletes them, with supplies
// and withdrawals: the closing's figures per user are each user's money
// less the change of each user's sales, and add up to the forms section;
// the deleted sales are listed with their amounts and nothing of them is
// received. PDV_SEMENTE replays a seed.
TEST_F(VendaExcluida, PerUserFiguresAddUpToWhatTheRegisterReceived) {
    const char* dada = std::getenv("PDV_SEMENTE");
    const unsigned semente = dada ? static_cast<unsigned>(std::strtoul(dada, nullptr, 10)) : std::random_device{}();
    std::cout << "semente: " << semente << " (PDV_SEMENTE=" << semente << " repete)" << std::endl;
    SCOPED_TRACE("semente " + std::to_string(semente));
    std::mt19937 rnd(semente);
    auto sorteia = [&rnd](int de, int ate) { return std::uniform_int_distribution<int>(de, ate)(rnd); };

    Lista dados = {"insert into usuarios (codigo, login, senha) values (2, 'bia', 'x')",
                   "insert into formapagto (codigo, descricao, tipo) values (3, 'DESCONTO', 1)",
                   "delete from pagcaixa where caixa = 8", "delete from itenspedido where pedido = 601",
                   "delete from pedido where caixa = 8"};
    struct Venda {
        int pedido, usuario;
        Currency apagar, troco;
        std::map<int, Currency> pagamentos;  // form -> amount
    };
    std::vector<Venda> vendas;
    for (int i = 0; i < 40; ++i) {
        Venda v{700 + i, sorteia(1, 2), Centavos(sorteia(100, 20000)), {}, {}};
        Currency falta = v.apagar;
        if (sorteia(0, 3) == 0) {
            const Currency desconto = Centavos(sorteia(1, static_cast<int>(EmCentavos(falta) / 2) + 1));
            v.pagamentos[3] = desconto;
            falta -= desconto;
        }
        if (sorteia(0, 2) == 0 && falta > Currency(0)) {
            const Currency cartao = Centavos(sorteia(1, static_cast<int>(EmCentavos(falta))));
            v.pagamentos[2] = cartao;
            falta -= cartao;
        }
        if (falta > Currency(0)) {
            // Cash, rounded up to a note: the rest is the change.
            const Currency nota = Centavos(((EmCentavos(falta) + 499) / 500 + sorteia(0, 2)) * 500);
            v.pagamentos[1] = nota;
            v.troco = nota - falta;
        }
        const std::string n = std::to_string(v.pedido), total = Sql(v.apagar);
        dados.push_back("insert into pedido values (" + n + ", current_date - 1, '20:00:00', 0, " + total + ", 0, 0, " +
                        total + ", " + Sql(v.apagar + v.troco) + ", " + Sql(v.troco) + ", 8, 0, 0, 1)");
        dados.push_back("insert into itenspedido (codigo, produto, punitario, quantidade, ptotal, garcon, pedido) "
                        "values (0, 1, " + total + ", 1, " + total + ", 3, " + n + ")");
        for (const auto& [forma, valor] : v.pagamentos)
            dados.push_back("insert into pagcaixa values (" + std::to_string(forma) + ", " + Sql(valor) + ", 8, " +
                            n + ", " + std::to_string(v.usuario) + ")");
        vendas.push_back(v);
    }
    for (int i = 0; i < sorteia(0, 4); ++i)
        dados.push_back("insert into sangria (codigo, caixa, forma, descricao, tipo, valor, usuario) values (" +
                        std::to_string(10 + i) + ", 8, 1, 'MOVIMENTO', '" + (sorteia(0, 1) ? "E" : "S") + "', " +
                        Sql(Centavos(sorteia(100, 5000))) + ", 1)");
    GravaTodos(dados);

    std::shuffle(vendas.begin(), vendas.end(), rnd);
    const size_t excluidas = static_cast<size_t>(sorteia(1, 8));
    Currency totalExcluido;
    TExclusaoVenda exclusao(dm_->Banco, dm_->transacao, TDbValue(1), 3);
    for (size_t i = 0; i < excluidas; ++i) {
        exclusao.Exclui(vendas[i].pedido);
        dm_->transacao.CommitRetaining();
        totalExcluido += vendas[i].apagar;
    }
    ASSERT_EQ(Consulta("select count(*) from vendaexcluida"), std::to_string(excluidas));

    // Each user's money as the sales left it.
    std::map<std::pair<int, std::string>, Currency> esperado;  // (tipo, user) -> sum
    const char* nomes[] = {"", "ana", "bia"};
    for (size_t i = excluidas; i < vendas.size(); ++i) {
        const Venda& v = vendas[i];
        for (const auto& [forma, valor] : v.pagamentos)
            esperado[{forma == 3 ? 1 : 0, nomes[v.usuario]}] += forma == 1 ? valor - v.troco : valor;
    }
    const TDadosFechamento d = LeDadosFechamento(8);
    std::map<std::pair<int, std::string>, Currency> lido;
    for (const TUsuarioCaixa& u : d.usuarios) lido[{u.tipo, u.usuario}] += u.valor;
    for (auto& [chave, valor] : esperado) EXPECT_EQ(Sql(lido[chave]), Sql(valor)) << chave.second;

    Currency recebidoUsuarios, recebidoFormas, abatidoUsuarios, abatidoFormas, trocoTotal = d.troco;
    for (const TUsuarioCaixa& u : d.usuarios) (u.tipo == 0 ? recebidoUsuarios : abatidoUsuarios) += u.valor;
    for (const TFormaCaixa& f : d.recebimentos)
        recebidoFormas += f.forma == "DINHEIRO" ? f.valor - trocoTotal : f.valor;
    for (const TFormaCaixa& f : d.abatimentos) abatidoFormas += f.valor;
    EXPECT_EQ(Sql(recebidoUsuarios), Sql(recebidoFormas));
    EXPECT_EQ(Sql(abatidoUsuarios), Sql(abatidoFormas));

    Currency listado;
    for (const TVendaExcluida& v : d.excluidas) listado += v.apagar;
    EXPECT_EQ(d.excluidas.size(), excluidas);
    EXPECT_EQ(Sql(listado), Sql(totalExcluido));
}

} // namespace
