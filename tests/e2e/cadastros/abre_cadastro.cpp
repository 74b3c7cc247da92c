// Opens one registration form on a fresh database of its own, for the
// real-display scenario (cadastros.sh):
//
//   abre_cadastro CLASSE ARQUIVO_POSICOES
//
// While the form is open, ARQUIVO_POSICOES holds one line per visible named
// control: its object name and the screen point at its centre, so the
// script clicks real controls with real mouse events. The dialogs are Qt's
// own. When the form closes, the rows of its table are printed
// ("linhas: N", after "linhas no início: N"), for some forms what the
// scenario checks of the newest row ("conferido: X"), and the database
// removed.
//
// Another terminal: on SIGUSR1 the runner saves, on a connection of its
// own, what the form's table entry `outroTerminal` writes, commits it and
// prints "outro terminal gravou" (the scenario then saves the same record).
#include <QApplication>
#include <QSocketNotifier>
#include <QWidget>

#include <csignal>
#include <unistd.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>

#include "backoffice/cadastros/cadAcabamento.h"
#include "backoffice/cadastros/cadCliente.h"
#include "backoffice/cadastros/cadConvenios.h"
#include "backoffice/cadastros/cadFormasPagto.h"
#include "backoffice/cadastros/cadFornecedores.h"
#include "backoffice/cadastros/cadGarcon.h"
#include "backoffice/cadastros/cadGrupos.h"
#include "backoffice/cadastros/cadImpressoras.h"
#include "backoffice/cadastros/cadProdutos.h"
#include "backoffice/cadastros/cadUsuarios.h"
#include "backoffice/estoque/cadEntrada.h"
#include "platform/db/DbQuery.h"
#include "platform/db/DbTransaction.h"
#include "platform/ui/TraducoesQt.h"
#include "pos/core/udm.h"
#include "tests/support/TempDatabase.h"
#include "tests/e2e/BancoRunner.h"
#include "tests/e2e/PosicoesControles.h"

namespace {

using TFabrica = std::function<std::unique_ptr<TfCadastroBase>(TDM&)>;

struct TForm {
    TFabrica cria;
    const char* tabela;
    // What the scenario checks of the newest row, printed as "conferido: X".
    const char* conferido = nullptr;
    // What another terminal saves on SIGUSR1.
    const char* outroTerminal = nullptr;
};

const std::map<std::string, TForm>& Formularios() {
    static const std::map<std::string, TForm> f = {
        {"TfcadAcabamento", {[](TDM& dm) { return std::make_unique<TfcadAcabamento>(dm, nullptr); }, "acabamento"}},
        {"TfcadGarcon", {[](TDM& dm) { return std::make_unique<TfcadGarcon>(dm, nullptr); }, "garcon"}},
        {"TfcadFormasPagto",
         {[](TDM& dm) { return std::make_unique<TfcadFormasPagto>(dm, nullptr); }, "formapagto",
          "select list(codigo || ':' || descricao || ':' || tipo || ':' || vezes, ' ') from formapagto",
          "update formapagto set descricao = 'DÉBITO À VISTA', desconto = 2.5 where codigo = 4"}},
        {"TfcadConvenios", {[](TDM& dm) { return std::make_unique<TfcadConvenios>(dm, nullptr); }, "convenios"}},
        {"TfcadImpressoras", {[](TDM& dm) { return std::make_unique<TfcadImpressoras>(dm, nullptr); }, "impressoras"}},
        {"TfcadUsuarios",
         {[](TDM& dm) { return std::make_unique<TfcadUsuarios>(dm, nullptr); }, "usuarios",
          "select master || ' ' || vendas || clientes || garcon || produtos || configuracao || impressoras || "
          "usuarios || operacional || pedidos || cancpedidos || convenios || fpagamentos || estoque || "
          "pedidorapido || entrasaicaixa || grupos || acabamento from usuarios "
          "where codigo = (select max(codigo) from usuarios)"}},
        {"TfcadGrupos", {[](TDM& dm) { return std::make_unique<TfcadGrupos>(dm, nullptr); }, "grupos"}},
        {"TfcadCliente", {[](TDM& dm) { return std::make_unique<TfcadCliente>(dm, nullptr); }, "clientes"}},
        {"TfcadFornecedores",
         {[](TDM& dm) { return std::make_unique<TfcadFornecedores>(dm, nullptr); }, "fornecedores"}},
        {"TfcadProdutos",
         {[](TDM& dm) { return std::make_unique<TfcadProdutos>(dm, nullptr); }, "produtos",
          "select n.cupom || '|' || c.nome || '|' || c.carga || '|' || c.impressora || '|' || c.und || '|' || "
          "b.nome || '|' || b.venda from produtos n, produtos c, produtos b "
          "where n.codigo = (select max(codigo) from produtos) and c.codigo = 10 and b.codigo = 11",
          "update produtos set venda = 13.50, pgarcon = 10 where codigo = 11"}},
        {"TfcadEntrada",
         {[](TDM& dm) { return std::make_unique<TfcadEntrada>(dm, nullptr); }, "entrada",
          "select quant || '|' || punit || '|' || ptotal from entrada where codigo = (select max(codigo) from entrada)"}},
    };
    return f;
}

// A few rows, so the first display and the search have something to show.
void Semeia(TDbConnection& c) {
    for (const char* sql : {
             "insert into acabamento values (1, 'SEM CEBOLA')",
             "insert into acabamento values (2, 'BEM PASSADO')",
             "insert into garcon (codigo, nome, telefones, datacad, comissao) values (1, 'ANA', '3222-1000', "
             "'2024-01-02', 10)",
             "insert into convenios (codigo, cadastro, nome, diapagto, cnpj) values (1, '2024-01-02', "
             "'PADARIA CENTRAL', 5, '12.345.678/0001-95')",
             "insert into impressoras (codigo, nome, local, porta, caixa) values (1, 'CAIXA', 'BALCÃO', 'COM1', 'S')",
             "insert into usuarios (codigo, login, senha, master) values (1, 'ADMIN', 'x', 'S')",
             "update usuarios set vendas = 'S', clientes = 'S', garcon = 'S', produtos = 'S', configuracao = 'S', "
             "impressoras = 'S', usuarios = 'S', operacional = 'S', pedidos = 'S', cancpedidos = 'S', convenios = 'S', "
             "fpagamentos = 'S', estoque = 'S', pedidorapido = 'S', entrasaicaixa = 'S', grupos = 'S', "
             "acabamento = 'S' where codigo = 1",
             "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values (1, 'DINHEIRO', 0, 1, 0, 'N')",
             // Installments beyond the form's 1 to 99 (written by another program).
             "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values (2, 'PIX', 0, 150, 0, 'N')",
             "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values (3, 'CARTÃO DE CRÉDITO', "
             "0, 1, 0, 'N')",
             "insert into formapagto (codigo, descricao, tipo, vezes, desconto, senha) values (4, 'CARTÃO DE DÉBITO', "
             "1, 1, 0, 'N')",
             "insert into caixa (codigo, dataabertura, horaabertura, sit) values (1, '2024-05-02', '18:00:00', 'A')",
             "insert into pagcaixa (forma, valor, caixa, pedido, usuario) values (2, 30.80, 1, 1, 1)",
             "update caixa set sit = 'F', datafechamento = '2024-05-03', horafechamento = '02:00:00' where codigo = 1",
             "insert into grupos (codigo, nome) values (1, 'BEBIDAS')",
             "insert into complementos (codigo, grupo, descricao, valor, ativo) values (1, 1, 'GELO', 0, 'S')",
             "insert into complementos (codigo, grupo, descricao, valor, ativo) values (2, 1, 'LIMÃO', 1.5, 'N')",
             "insert into clientes (codigo, tipo, nome, convenio, cpfcnpj) values (1, 1, 'MARIA', 1, '52998224725')",
             "insert into fornecedores (codigo, nome, pessoa, cpfcnpg) values (1, 'ATACADÃO', 'J', "
             "'11.222.333/0001-81')",
             // A printer and a unit no table holds (a code from an older setup).
             "insert into produtos (codigo, nome, cupom, grupo, fornecedor, impressora, und, custo, venda, carga) "
             "values (10, 'CERVEJA LATA', 'CERVEJA', 1, 1, 7, 'CX9', 8, 12, 10.125)",
             "insert into produtos (codigo, nome, cupom, grupo, fornecedor, venda) values (11, 'BALDE DE CERVEJA', "
             "'BALDE', 1, 1, 55)",
             "insert into it_combo (uuid, produto, coditem, qtde) values ('balde', 11, 10, 5)",
             "insert into entrada (data, produto, quant, punit, ptotal, nota, fornecedor) values ('2024-05-02', 10, "
             "12, 8, 96, '4471', 1)",
         })
        Executa(c, sql);
}

std::string Primeiro(TDbConnection& c, const std::string& sql) {
    TDbQuery q(c);
    q.SetSQL(sql);
    q.Open();
    return q.IsEmpty() ? "" : q.Fields(0).AsString();
}

int Linhas(TDbConnection& c, const std::string& tabela) {
    return std::stoi(Primeiro(c, "select count(*) from " + tabela));
}

int sinal[2] = {-1, -1};

void AoSinal(int) {
    const char um = 1;
    [[maybe_unused]] const auto n = ::write(sinal[1], &um, 1);
}

// SIGUSR1 runs `sql` on a connection of its own, as another terminal would.
void OutroTerminal(TempDatabase& banco, const char* sql, QObject& dono) {
    if (!sql || ::pipe(sinal) != 0) return;
    std::signal(SIGUSR1, AoSinal);
    auto* aviso = new QSocketNotifier(sinal[0], QSocketNotifier::Read, &dono);
    QObject::connect(aviso, &QSocketNotifier::activated, &dono, [&banco, sql] {
        char lido;
        [[maybe_unused]] const auto n = ::read(sinal[0], &lido, 1);
        auto c = banco.Connect();
        Executa(*c, sql);
        std::cout << "outro terminal gravou" << std::endl;
    });
}


} // namespace

int main(int argc, char** argv) {
    UsaLocaleBrasileiro();
    QApplication app(argc, argv);
    if (argc != 3 || !Formularios().count(argv[1])) {
        std::cerr << "uso: abre_cadastro CLASSE ARQUIVO_POSICOES\n";
        return 2;
    }
    CarregarTraducoesQt(app);
    const TForm& escolhido = Formularios().at(argv[1]);
    TempDatabase banco(TempDatabase::TMode::Embedded, TempDatabase::TContents::Schema);
    PreparaBanco(banco, Semeia);
    int linhas = 0;
    std::string conferido;
    {
        TDM dm(banco.Folder() + "/");
        if (dm.ConexaoFalhou()) return 1;
        std::cout << "linhas no início: " << Linhas(dm.Banco, escolhido.tabela) << std::endl;
        auto form = escolhido.cria(dm);
        OutroTerminal(banco, escolhido.outroTerminal, *form);
        const QString posicoes = QString::fromLocal8Bit(argv[2]);
        ExecutaMostrandoPosicoes(*form, posicoes);
        linhas = Linhas(dm.Banco, escolhido.tabela);
        if (escolhido.conferido) conferido = Primeiro(dm.Banco, escolhido.conferido);
    }
    std::cout << "linhas: " << linhas << std::endl;
    if (escolhido.conferido) std::cout << "conferido: " << conferido << std::endl;
    return 0;
}
