// What every registration form shares, tried on each: a search the database
// refuses (a letter its character set has not) leaves the form as it was,
// ready for "Incluir"; the search grid's columns have Portuguese titles and
// a code that points to another record shows that record's name.
#include <functional>
#include <map>
#include <set>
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
#include "backoffice/cadastros/cad_fiscal.h"
#include "backoffice/estoque/cadEntrada.h"
#include "pos/comum/uGradeDados.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

class TodosOsCadastros : public CadastroTeste {};

struct TFormularioPesquisado {
    const char* nome;
    std::function<std::unique_ptr<TfCadastroBase>(TDM&)> cria;
    TDbDataSet TDM::*dados;
    int opcao;            // an option that compares text
    const char* criacao;  // a row of the form's table, committed first (none: the search takes any text)
};

template <class T>
std::unique_ptr<TfCadastroBase> Cria(TDM& dm) {
    return std::make_unique<T>(dm, nullptr);
}

// Where the form stands: its list and the record shown.
std::string Situacao(TDbDataSet& q) {
    if (!q.Active()) return "fechado";
    if (q.IsEmpty()) return "vazio";
    return std::to_string(q.RecordCount()) + " registro(s), no " + std::to_string(q.RecNo()) + ": " +
           q.Fields(0).AsString() + " " + q.Fields(1).AsString();
}

std::vector<TFormularioPesquisado> Formularios() {
    return {
        {"acabamento", Cria<TfcadAcabamento>, &TDM::qAcabamento, 1, "insert into acabamento values (901, 'SEM SAL')"},
        {"clientes", Cria<TfcadCliente>, &TDM::qClientes, 1,
         "insert into clientes (codigo, nome, tipo, pessoa) values (901, 'MARIA', 1, 'F')"},
        {"convenios", Cria<TfcadConvenios>, &TDM::qConvenios, 1, "insert into convenios (codigo, nome) values (901, 'MARIA')"},
        {"formas", Cria<TfcadFormasPagto>, &TDM::qFormasPagto, 1,
         "insert into formapagto (codigo, descricao, tipo) values (901, 'MARIA', 0)"},
        {"fornecedores", Cria<TfcadFornecedores>, &TDM::qFornecedores, 1,
         "insert into fornecedores (codigo, nome, pessoa) values (901, 'MARIA', 'F')"},
        {"garcons", Cria<TfcadGarcon>, &TDM::qGarcon, 1, "insert into garcon (codigo, nome) values (901, 'MARIA')"},
        {"grupos", Cria<TfcadGrupos>, &TDM::qGrupos, 1, "insert into grupos (codigo, nome) values (901, 'MARIA')"},
        {"impressoras", Cria<TfcadImpressoras>, &TDM::qImpressoras, 1,
         "insert into impressoras (codigo, nome) values (901, 'MARIA')"},
        {"produtos", Cria<TfcadProdutos>, &TDM::qProdutos, 1,
         "insert into produtos (codigo, nome, ativo) values (901, 'MARIA', 'S')"},
        {"usuarios", Cria<TfcadUsuarios>, &TDM::qUsuarios, 1,
         "insert into usuarios (codigo, login, senha) values (901, 'MARIA', 'x')"},
        {"fiscal", Cria<Tfcad_fiscal>, &TDM::qFiscal, 1, "insert into fiscal (codigo, descricao) values (901, 'MARIA')"},
        {"entrada", Cria<TfcadEntrada>, &TDM::qentradas, 0, nullptr},
    };
}

TEST_F(TodosOsCadastros, PesquisaRecusadaDeixaOCadastroComoEstava) {
    Grava("insert into convenios (codigo, nome) values (902, 'PARTICULAR')");
    for (const TFormularioPesquisado& c : Formularios()) {
        SCOPED_TRACE(c.nome);
        if (!c.criacao) continue;
        Grava(c.criacao);
        TDbDataSet& dados = (*dm_).*c.dados;
        auto f = c.cria(*dm_);
        f->FormShow();
        Pesquisa(*f, c.opcao, "MARIA");
        const std::string antes = Situacao(dados);
        const std::string total = Total(*f);
        dialogos_->ClearShown();
        Pesquisa(*f, c.opcao, "ΩMARIA");
        EXPECT_EQ(dialogos_->Shown().size(), 1u);  // the database's refusal, said
        EXPECT_EQ(Situacao(dados), antes);
        EXPECT_EQ(Total(*f), total);
        // The form goes on: a new record starts, and the search runs again.
        dialogos_->ClearShown();
        f->acoes(1);
        EXPECT_EQ(dados.State(), TDataSetState::Insert);
        f->acoes(3);
        EXPECT_EQ(Situacao(dados), antes);
        Pesquisa(*f, c.opcao, "MARIA");
        EXPECT_EQ(Situacao(dados), antes);
        EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
        f->FormClose();
    }
}

// Titles as the user reads them: no column named as the database names it
// (but an acronym that is a word here, as CPF), none with an underscore.
TEST_F(TodosOsCadastros, GradeTemTitulosEmPortuguesENomesNoLugarDosCodigos) {
    const std::set<std::string> siglas = {"CPF", "CNPJ", "CEP", "UF", "NCM", "CFOP", "CEST", "CST", "RG", "IBGE"};
    GravaTodos({"insert into convenios (codigo, nome) values (903, 'EMPRESA AMIGA')",
                "insert into impressoras (codigo, nome) values (904, 'COZINHA')",
                "insert into grupos (codigo, nome) values (905, 'BEBIDAS')",
                "insert into clientes (codigo, nome, tipo, pessoa, convenio) values (906, 'ZECA', 1, 'F', 903)",
                "insert into produtos (codigo, nome, ativo, grupo, impressora) values (907, 'ZECA', 'S', 905, 904)"});
    for (const TFormularioPesquisado& c : Formularios()) {
        SCOPED_TRACE(c.nome);
        auto f = c.cria(*dm_);
        f->FormShow();
        const TModeloDados& m = f->dbgrd1->Modelo();
        for (int i = 0; i < m.columnCount(); ++i) {
            const std::string titulo = m.headerData(i, Qt::Horizontal, Qt::DisplayRole).toString().toStdString();
            const std::string& campo = m.Colunas()[static_cast<size_t>(i)].campo;
            EXPECT_FALSE(titulo.empty()) << campo;
            EXPECT_TRUE((titulo != campo || siglas.count(titulo)) && titulo.find('_') == std::string::npos)
                << campo << ": " << titulo;
        }
        f->FormClose();
    }
    // The codes of the client and of the product show the names they point to.
    auto Linha = [](TfCadastroBase& f) {
        std::map<std::string, std::string> linha;
        const TModeloDados& m = f.dbgrd1->Modelo();
        for (size_t c = 0; c < m.Colunas().size(); ++c) linha[m.Colunas()[c].campo] = m.Texto(0, static_cast<int>(c));
        return linha;
    };
    TfcadCliente clientes(*dm_, nullptr);
    clientes.FormShow();
    Pesquisa(clientes, 1, "ZECA");
    EXPECT_EQ(Linha(clientes)["CONVENIO"], "EMPRESA AMIGA");
    clientes.FormClose();
    TfcadProdutos produtos(*dm_, nullptr);
    produtos.FormShow();
    Pesquisa(produtos, 1, "ZECA");
    EXPECT_EQ(Linha(produtos)["GRUPO"], "BEBIDAS");
    EXPECT_EQ(Linha(produtos)["IMPRESSORA"], "COZINHA");
    produtos.FormClose();
}

} // namespace
