// Every search by a typed text, through its own form on a real database,
// finds what was meant by one rule: without regard to case or accents, the
// text anywhere, the blanks typed at either end left out, "%", "_" and "\"
// searched as the characters they are, and a quote or an attempt at SQL as
// plain text. A character the database cannot hold is told and leaves the
// list as it was; the fiscal codes are found as they are printed.
#include <QComboBox>
#include <QLineEdit>
#include <QTableWidget>

#include <algorithm>
#include <functional>
#include <set>

#include "backoffice/cadastros/cadCliente.h"
#include "backoffice/cadastros/cadFornecedores.h"
#include "backoffice/cadastros/cadProdutos.h"
#include "backoffice/estoque/cadEntrada.h"
#include "backoffice/estoque/cons_produtos_entrada.h"
#include "backoffice/pesquisas/uPesqCEST.h"
#include "backoffice/pesquisas/uPesqCFOP.h"
#include "backoffice/pesquisas/uPesqNCM.h"
#include "backoffice/pesquisas/uPesqProdutosCombo.h"
#include "platform/FormatBR.h"
#include "pos/comum/uGradeDados.h"
#include "pos/vendas/uPesqClientes.h"
#include "pos/vendas/uPesqProdutos.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

using TNomes = std::set<std::string>;

// The names every table of the test holds, in its name (or description, or
// invoice) column.
const std::string Jose = "JOSÉ D'ÁVILA CONCEIÇÃO";
const std::string Suco = "SUCO 100% LARANJA";
const std::string Copo = "COPO 100ML DE CAFÉ";
const std::string Pao = "PÃO_DE_QUEIJO";

const struct {
    const char* digitado;
    TNomes achados;
} Casos[] = {
    {"jose", {Jose}},
    {"JOSÉ", {Jose}},
    {"conceicao", {Jose}},
    {"d'avila", {Jose}},
    {"'", {Jose}},
    {"100%", {Suco}},
    {"%", {Suco}},
    {"_", {Pao}},
    {"o_d", {Pao}},
    {"100", {Suco, Copo}},
    {"cafe", {Copo}},
    {"\\", {}},
    {"%%", {}},
    {"x' or '1'='1", {}},
    {" jose", {Jose}},
    {"conceicao  ", {Jose}},
    {" \t100% ", {Suco}},
};

class RegraDePesquisa : public CadastroTeste {
protected:
    static void SetUpTestSuite() {
        CadastroTeste::SetUpTestSuite();
        std::vector<std::string> linhas = {"delete from entrada", "delete from produtos", "delete from fornecedores",
                                           "delete from clientes", "delete from CFOP"};
        int codigo = 0;
        for (const std::string& nome : {Jose, Suco, Copo, Pao}) {
            ++codigo;
            const std::string c = std::to_string(codigo), n = Literal(nome);
            linhas.push_back("insert into clientes (codigo, tipo, nome, cpfcnpj) values (" + c + ", 1, " + n + ", '00" +
                             c + "')");
            linhas.push_back("insert into fornecedores (codigo, nome) values (" + c + ", " + n + ")");
            linhas.push_back("insert into produtos (codigo, nome, cupom, venda, custo, estoque, ativo) values (" + c +
                             ", " + n + ", 'P" + c + "', 1, 1, 0, 'S')");
            linhas.push_back("insert into entrada (data, produto, quant, punit, nota, fornecedor) values "
                             "(current_date, 1, 1, 1, " + n + ", " + c + ")");
            linhas.push_back("insert into CFOP (cfop, descricao) values ('510" + c + "', " + n + ")");
        }
        GravaTodos(linhas);
    }

    // The names of a record set's rows, from its column `campo`.
    static TNomes Nomes(TDbRecordSet& dados, const char* campo) {
        TNomes nomes;
        if (!dados.Active()) return nomes;
        const int coluna = dados.FieldDefs().IndexOf(campo);
        for (int i = 0; i < dados.RecordCount(); ++i) nomes.insert(dados.RowAt(i)[coluna].AsString());
        return nomes;
    }
    // The texts of one column of a cashier's search grid.
    static TNomes Coluna(QTableWidget* grade, int coluna) {
        TNomes nomes;
        for (int l = 0; l < grade->rowCount(); ++l) nomes.insert(grade->item(l, coluna)->text().toStdString());
        return nomes;
    }
    // The texts of the column of `campo` of a back-office grid.
    static TNomes Coluna(TGradeDados& grade, const std::string& campo) {
        TNomes nomes;
        const auto& colunas = grade.Modelo().Colunas();
        const auto c = std::find_if(colunas.begin(), colunas.end(), [&](const auto& col) { return col.campo == campo; });
        if (c == colunas.end()) return {"<sem a coluna " + campo + ">"};
        for (int l = 0; l < grade.Modelo().rowCount(); ++l)
            nomes.insert(grade.Modelo().Texto(l, static_cast<int>(c - colunas.begin())));
        return nomes;
    }
    // What a registration form's search by option `opcao` lists.
    std::function<TNomes(const std::string&)> Cadastro(TfCadastroBase& f, int opcao, TDbRecordSet& dados,
                                                      const char* campo) {
        f.FormShow();
        return [&f, opcao, &dados, campo](const std::string& texto) {
            Pesquisa(f, opcao, texto);
            return Nomes(dados, campo);
        };
    }
};

TEST_F(RegraDePesquisa, CadaPesquisaAchaOQueFoiDigitadoEMaisNada) {
    TfPesqClientes clientes;
    TfPesqProdutos produtos;
    TfcadCliente cadClientes(*dm_, nullptr);
    TfcadFornecedores cadFornecedores(*dm_, nullptr);
    TfcadProdutos cadProdutos(*dm_, nullptr);
    TfcadEntrada entradas(*dm_, nullptr);
    Tfcons_produtos_entrada seletor(*dm_, "", nullptr);
    TfPesqProdutosCombo combo;
    TfPesqCFOP cfop("");
    auto pesquisaDoCaixa = [](TfPesquisa& f, int filtro) {
        return [&f, filtro](const std::string& texto) {
            f.SetFiltro(filtro);
            f.edtValorPesquisa->setText(QString::fromStdString(texto));
            f.btnLocalizarClick();
            return Coluna(f.DBGrid1, 1);
        };
    };
    auto pesquisaDaTabela = [](TfPesquisaTabela& f, int opcao, const char* campo) {
        return [&f, opcao, campo](const std::string& texto) {
            f.SetOpcao(opcao);
            f.edtValorPesquisa->setText(QString::fromStdString(texto));
            f.btnlocalizarClick();
            return Coluna(*f.dbgrd1, campo);
        };
    };
    const struct {
        const char* pesquisa;
        std::function<TNomes(const std::string&)> procura;
    } pesquisas[] = {
        {"caixa: clientes por nome", pesquisaDoCaixa(clientes, 1)},
        {"caixa: produtos por nome", pesquisaDoCaixa(produtos, 1)},
        {"cadastro de clientes por nome", Cadastro(cadClientes, 1, dm_->qClientes, "NOME")},
        {"cadastro de fornecedores por nome", Cadastro(cadFornecedores, 1, dm_->qFornecedores, "NOME")},
        {"cadastro de produtos por nome", Cadastro(cadProdutos, 1, dm_->qProdutos, "NOME")},
        {"entrada de produtos por nota", Cadastro(entradas, 2, dm_->qentradas, "NOTA")},
        {"entrada de produtos por fornecedor", Cadastro(entradas, 3, dm_->qentradas, "FORNECEDOR")},
        {"seletor de produtos da entrada",
         [&](const std::string& texto) {
             seletor.cbxCampo->setCurrentIndex(0);
             seletor.edtValor->setText(QString::fromStdString(texto));
             Tecla(seletor.edtValor, Qt::Key_Return);
             return Nomes(dm_->qProdutos, "NOME");
         }},
        {"produtos do combo por nome", pesquisaDaTabela(combo, 1, "NOME")},
        {"CFOP por descrição", pesquisaDaTabela(cfop, 1, "DESCRICAO")},
    };
    for (const auto& p : pesquisas) {
        for (const auto& c : Casos) {
            dialogos_->ClearShown();
            EXPECT_EQ(p.procura(c.digitado), c.achados) << p.pesquisa << ": " << c.digitado;
            EXPECT_EQ(UltimoDialogo(), "") << p.pesquisa << ": " << c.digitado;
        }
        // A character of no shop's alphabet: told as such, the list kept.
        for (const char* fora : {"łódź", "ő", "caf\xF0\x9F\x98\x80"}) {
            p.procura("jose");
            dialogos_->ClearShown();
            EXPECT_EQ(p.procura(fora), TNomes{Jose}) << p.pesquisa << ": " << fora;
            EXPECT_EQ(UltimoDialogo().rfind("A pesquisa tem um caractere que não pode ser pesquisado: \"", 0), 0u)
                << p.pesquisa << ": " << fora << " -> " << UltimoDialogo();
        }
    }
}

// The fiscal lookups take a code as the invoices and the official tables
// print it (dots, blanks) and a part of it: the codes that begin with it.
TEST_F(RegraDePesquisa, CodigosFiscaisComoImpressosEPorPartes) {
    GravaTodos({"delete from NCM", "delete from CEST",
                "insert into NCM (codigo, ex, tipo, descricao) values ('22030000', 0, 0, 'CERVEJA')",
                "insert into NCM (codigo, ex, tipo, descricao) values ('22011000', 0, 0, 'AGUA MINERAL')",
                "insert into NCM (codigo, ex, tipo, descricao) values ('03061700', 0, 0, 'CAMARAO')",
                "insert into CEST (cest, ncm, descricao) values ('0300400', '22011000', 'AGUA')",
                "insert into CEST (cest, ncm, descricao) values ('0302100', '22030000', 'CERVEJA')"});
    TfPesqCFOP cfop("");
    TfPesqNCM ncm;
    TfPesqCEST cest("");
    const struct {
        const char* lookup;
        TfPesquisaTabela& f;
        int opcao;
        const char* campo;
        const char* digitado;
        TNomes achados;
    } casos[] = {
        {"CFOP", cfop, 0, "CFOP", "5.102", {"5102"}},
        {"CFOP", cfop, 0, "CFOP", " 5102 ", {"5102"}},
        {"CFOP", cfop, 0, "CFOP", "510", {"5101", "5102", "5103", "5104"}},
        {"CFOP", cfop, 0, "CFOP", "6", {}},
        {"NCM", ncm, 0, "CODIGO", "2203.00.00", {"22030000"}},
        {"NCM", ncm, 0, "CODIGO", "2201", {"22011000"}},
        {"NCM", ncm, 0, "CODIGO", "22", {"22030000", "22011000"}},
        {"NCM", ncm, 0, "CODIGO", "0306.17.00", {"03061700"}},
        {"NCM", ncm, 0, "CODIGO", "03.06", {"03061700"}},
        {"NCM", ncm, 0, "CODIGO", "2204", {}},
        {"CEST", cest, 0, "CEST", "03.004.00", {"0300400"}},
        {"CEST", cest, 0, "CEST", "03.021", {"0302100"}},
        {"CEST", cest, 0, "CEST", "03.0", {"0300400", "0302100"}},
        {"CEST", cest, 0, "CEST", "004", {}},
        {"CEST por NCM", cest, 1, "CEST", "2201.10.00", {"0300400"}},
    };
    for (const auto& c : casos) {
        dialogos_->ClearShown();
        c.f.SetOpcao(c.opcao);
        c.f.edtValorPesquisa->setText(QString::fromUtf8(c.digitado));
        c.f.btnlocalizarClick();
        EXPECT_EQ(Coluna(*c.f.dbgrd1, c.campo), c.achados) << c.lookup << ": " << c.digitado;
        EXPECT_EQ(UltimoDialogo(), "") << c.lookup << ": " << c.digitado;
    }
}

// A date typed with a two-digit year is of this century: the entries of
// today are found by either form of the date.
TEST_F(RegraDePesquisa, DataComAnoDeDoisDigitos) {
    TfcadEntrada entradas(*dm_, nullptr);
    entradas.FormShow();
    const std::string hoje = FormatBR::Data(Date());  // dd/mm/yyyy
    for (const std::string& digitado : {hoje, hoje.substr(0, 6) + hoje.substr(8), " " + hoje + " "}) {
        dialogos_->ClearShown();
        Pesquisa(entradas, 1, digitado);
        EXPECT_EQ(dm_->qentradas.RecordCount(), 4) << digitado;
        EXPECT_EQ(UltimoDialogo(), "") << digitado;
    }
}

// The CPF/CNPJ searches follow the same rule: "%" and "_" are no wildcards.
TEST_F(RegraDePesquisa, CpfCnpjSemCuringas) {
    TfPesqClientes clientes;
    TfcadCliente cadastro(*dm_, nullptr);
    cadastro.FormShow();
    for (const auto& [digitado, achados] : std::vector<std::pair<std::string, size_t>>{
             {"002", 1}, {"00", 4}, {"%", 0}, {"_", 0}, {"0_2", 0}}) {
        clientes.SetFiltro(2);
        clientes.edtValorPesquisa->setText(QString::fromStdString(digitado));
        clientes.btnLocalizarClick();
        EXPECT_EQ(static_cast<size_t>(clientes.DBGrid1->rowCount()), achados) << digitado;
        Pesquisa(cadastro, 2, digitado);
        EXPECT_EQ(static_cast<size_t>(dm_->qClientes.RecordCount()), achados) << digitado;
    }
}

} // namespace
