// What every registration form shares, tried on each: a search by text finds
// it whatever its case and accents; a search the database refuses (a letter
// its character set has not) leaves the form as it was, ready for "Incluir";
// the search grid's columns have Portuguese titles, show dates and names
// whole, and a code that points to another record shows that record's name.
#include <QHeaderView>
#include <QScreen>
#include <QScrollBar>
#include <qpa/qplatformscreen.h>
#include <qpa/qwindowsysteminterface.h>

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
#include "backoffice/financeiro/cadApagar.h"
#include "pos/comum/uGradeDados.h"
#include "tests/backoffice/cadastros/CadastroFixture.h"

namespace {

class TodosOsCadastros : public CadastroTeste {};

struct TFormularioPesquisado {
    const char* nome;
    std::function<std::unique_ptr<TfCadastroBase>(TDM&)> cria;
    TDbDataSet TDM::*dados;
    int opcao;            // an option that compares text
    // A row of the form's table, the code and the text the option compares
    // put in place of %d and %s (none: the search takes any text).
    const char* criacao;
    const char* controle = nullptr;  // the record's control of that text
    const char* alterado = nullptr;  // how a change by another terminal is told
    const char* excluido = nullptr;  // and its deletion
};

// The row of `c` with that code and text.
std::string Criacao(const TFormularioPesquisado& c, int codigo, const std::string& texto) {
    const std::string modelo = c.criacao;
    std::string sql = modelo.substr(0, modelo.find("%d")) + std::to_string(codigo);
    const std::string resto = modelo.substr(modelo.find("%d") + 2);
    return sql + resto.substr(0, resto.find("%s")) + texto + resto.substr(resto.find("%s") + 2);
}

template <class T>
std::unique_ptr<TfCadastroBase> Cria(TDM& dm) {
    return std::make_unique<T>(dm, nullptr);
}

// The table the row of `c` goes into.
std::string Tabela(const TFormularioPesquisado& c) {
    const std::string resto = std::string(c.criacao).substr(std::string("insert into ").size());
    return resto.substr(0, resto.find_first_of(" ("));
}

// The column of the text, as its control is named (dbedtNOME: NOME).
std::string Coluna(const TFormularioPesquisado& c) {
    const std::string nome = c.controle;
    return nome.substr(nome.find_first_of("ABCDEFGHIJKLMNOPQRSTUVWXYZ"));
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
        {"acabamento", Cria<TfcadAcabamento>, &TDM::qAcabamento, 1, "insert into acabamento values (%d, '%s')",
         "dbedtDESCRICAO", "O acabamento foi alterado", "O acabamento foi excluído"},
        {"clientes", Cria<TfcadCliente>, &TDM::qClientes, 1,
         "insert into clientes (codigo, nome, tipo, pessoa, convenio, cadastro) values (%d, '%s', 1, 'F', 1, '2026-12-15')",
         "dbedtNOME",
         "O cliente foi alterado", "O cliente foi excluído"},
        {"convenios", Cria<TfcadConvenios>, &TDM::qConvenios, 1,
         "insert into convenios (codigo, nome, cadastro, diapagto) values (%d, '%s', '2024-05-02', 5)", "dbedtNOME", "O convênio foi alterado",
         "O convênio foi excluído"},
        {"formas", Cria<TfcadFormasPagto>, &TDM::qFormasPagto, 1,
         "insert into formapagto (codigo, descricao, tipo) values (%d, '%s', 0)", "dbedtDESCRICAO",
         "A forma de pagamento foi alterada", "A forma de pagamento foi excluída"},
        {"fornecedores", Cria<TfcadFornecedores>, &TDM::qFornecedores, 1,
         "insert into fornecedores (codigo, nome, pessoa) values (%d, '%s', 'F')", "dbedtNOME",
         "O fornecedor foi alterado", "O fornecedor foi excluído"},
        {"garcons", Cria<TfcadGarcon>, &TDM::qGarcon, 1, "insert into garcon (codigo, nome, datacad, comissao) values (%d, '%s', '2024-05-02', 10)",
         "dbedtNOME", "O garçom foi alterado", "O garçom foi excluído"},
        {"grupos", Cria<TfcadGrupos>, &TDM::qGrupos, 1, "insert into grupos (codigo, nome) values (%d, '%s')",
         "dbedtNOME", "O grupo foi alterado", "O grupo foi excluído"},
        {"impressoras", Cria<TfcadImpressoras>, &TDM::qImpressoras, 1,
         "insert into impressoras (codigo, nome) values (%d, '%s')", "dbedtNOME", "A impressora foi alterada",
         "A impressora foi excluída"},
        {"produtos", Cria<TfcadProdutos>, &TDM::qProdutos, 1,
         "insert into produtos (codigo, nome, ativo, grupo, fornecedor) values (%d, '%s', 'S', 1, 1)", "dbedtNOME", "O produto foi alterado",
         "O produto foi excluído"},
        {"usuarios", Cria<TfcadUsuarios>, &TDM::qUsuarios, 1,
         "insert into usuarios (codigo, login, senha) values (%d, '%s', 'x')", "edtLOGIN", "O usuário foi alterado",
         "O usuário foi excluído"},
        {"fiscal", Cria<Tfcad_fiscal>, &TDM::qFiscal, 1,
         "insert into fiscal (codigo, descricao, ncm, unidade, ipfonte, prod_orig, cest, cfop, csticms, cstpis, "
         "cstcofins, cstipi, csosn, ipfederal, ipestadual, ipmunicipal, icms, rdbc, pis, cofins, ipi) values (%d, "
         "'%s', '22030000', 'UNID', 'IBPT', '0', '0301100', '5102', '90', '07', '07', '52', '102', 0, 0, 0, 0, 0, 0, "
         "0, 0)",
         "dbedtDESCRICAO", "O perfil fiscal foi alterado", "O perfil fiscal foi excluído"},
        {"entrada", Cria<TfcadEntrada>, &TDM::qentradas, 0, nullptr},
        {"apagar",
         [](TDM& dm) -> std::unique_ptr<TfCadastroBase> {
             return std::make_unique<TfcadApagar>(dm, TCaixaApagar{[] { return std::string("N"); }, [] { return 0; }},
                                                  nullptr);
         },
         &TDM::qApagar, 0, nullptr},
    };
}

TEST_F(TodosOsCadastros, PesquisaRecusadaDeixaOCadastroComoEstava) {
    Grava("insert into convenios (codigo, nome) values (902, 'PARTICULAR')");
    for (const TFormularioPesquisado& c : Formularios()) {
        SCOPED_TRACE(c.nome);
        if (!c.criacao) continue;
        Grava(Criacao(c, 901, "MARIA"));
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

// The text option of every form finds a record typed with capitals and
// accents from the plain lower-case text, and the other way round: "cartao"
// finds "CARTÃO", as "agua" finds "ÁGUA" among the products.
TEST_F(TodosOsCadastros, PesquisaPorTextoIgnoraMaiusculasEAcentos) {
    int codigo = 2030;
    for (const TFormularioPesquisado& c : Formularios()) {
        if (!c.criacao) continue;
        for (const auto& [gravado, digitado] : {std::pair{"CARTÃO ÁGUA", "cartao agua"}, std::pair{"pao de acucar", "PÃO DE AÇÚCAR"}}) {
            SCOPED_TRACE(std::string(c.nome) + ": " + digitado);
            Grava(Criacao(c, ++codigo, gravado));
            auto f = c.cria(*dm_);
            f->FormShow();
            dialogos_->ClearShown();
            Pesquisa(*f, c.opcao, digitado);
            EXPECT_TRUE(dialogos_->Shown().empty()) << UltimoDialogo();
            EXPECT_EQ(Total(*f), TfCadastroBase::TextoTotal(1));
            EXPECT_EQ(((*dm_).*c.dados).FieldByName("CODIGO").AsInteger(), codigo);
            f->FormClose();
        }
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

// Two records found by a search, the second edited here while another
// terminal changes it out of the search (or deletes it): nothing is written,
// the message names the record as the form does, and the form shows that
// record as stored, alone (or none), never the first one in its place; what
// is saved from there is that record only.
TEST_F(TodosOsCadastros, ConflitoNoSegundoDeDoisMostraSoORegistroEditado) {
    int codigo = 910;
    for (const TFormularioPesquisado& c : Formularios()) {
        if (!c.controle) continue;
        for (const bool exclui : {false, true}) {
            SCOPED_TRACE(std::string(c.nome) + (exclui ? " excluído" : " alterado"));
            const int primeiro = ++codigo, segundo = ++codigo;
            const std::string nome = exclui ? "MARTA" : "TEREZA";
            GravaTodos({Criacao(c, primeiro, nome + " UM"), Criacao(c, segundo, nome + " DOIS")});
            TDbDataSet& dados = (*dm_).*c.dados;
            auto f = c.cria(*dm_);
            f->FormShow();
            Pesquisa(*f, c.opcao, nome);
            ASSERT_EQ(Total(*f), TfCadastroBase::TextoTotal(2));
            for (int linha = 0; dados.FieldByName("CODIGO").AsInteger() != segundo && linha < 2; ++linha)
                f->dbgrd1->SelecionaLinha(linha);
            ASSERT_EQ(dados.FieldByName("CODIGO").AsInteger(), segundo);
            auto* texto = f->findChild<QLineEdit*>(c.controle);
            ASSERT_NE(texto, nullptr);
            f->acoes(2);
            Digita(texto, nome + " DOIS B");
            const std::string onde = " where codigo = " + std::to_string(segundo);
            Grava(exclui ? "delete from " + Tabela(c) + onde
                         : "update " + Tabela(c) + " set " + Coluna(c) + " = 'JOANA'" + onde);
            const std::string dito = Gravar(*f);
            EXPECT_EQ(dito.rfind(exclui ? c.excluido : c.alterado, 0), 0u) << dito;
            EXPECT_EQ(dados.State(), TDataSetState::Browse);
            EXPECT_FALSE(f->GravarVisivel());
            if (exclui) {
                EXPECT_EQ(Total(*f), TfCadastroBase::TextoTotal(0));
                EXPECT_FALSE(f->advglwbtnbalterar->isEnabled());
            } else {
                EXPECT_EQ(Total(*f), TfCadastroBase::TextoTotal(1));
                EXPECT_EQ(dados.FieldByName("CODIGO").AsInteger(), segundo);
                EXPECT_EQ(texto->text().toStdString(), "JOANA");
                f->acoes(2);
                Digita(texto, "JOANA B");
                EXPECT_EQ(Gravar(*f), "");
                EXPECT_EQ(Committed("select " + Coluna(c) + " from " + Tabela(c) + " where codigo = " +
                                    std::to_string(segundo)),
                          "JOANA B");
            }
            EXPECT_EQ(Committed("select " + Coluna(c) + " from " + Tabela(c) + " where codigo = " +
                                std::to_string(primeiro)),
                      nome + " UM");
            f->FormClose();
        }
    }
}

// The terminal's screen, 1366 x 768, for the time of a test; the screen
// it was after.
class TelaDe1366x768 {
public:
    TelaDe1366x768() : tela_(QGuiApplication::primaryScreen()), antes_(tela_->geometry()) { Muda({0, 0, 1366, 768}); }
    ~TelaDe1366x768() { Muda(antes_); }
    TelaDe1366x768(const TelaDe1366x768&) = delete;
    TelaDe1366x768& operator=(const TelaDe1366x768&) = delete;

private:
    void Muda(const QRect& area) {
        QWindowSystemInterface::handleScreenGeometryChange(tela_->handle()->screen(), area, area);
        QWindowSystemInterface::flushWindowSystemEvents();
    }
    QScreen* tela_;
    QRect antes_;
};

// On the terminal's 1366 x 768 screen every form's search list shows each
// title whole: the window is as wide as the list's columns need, as far as
// the screen allows, and the list scrolls sideways only when they would not
// fit the screen (the payment forms' list cut "Obrigatória NFCe" at its
// edge). The window stays on the screen.
TEST_F(TodosOsCadastros, GradeMostraOsTitulosInteirosNaTelaDe1366x768) {
    TelaDe1366x768 tela;
    ASSERT_EQ(QGuiApplication::primaryScreen()->availableGeometry().width(), 1366);
    for (const TFormularioPesquisado& c : Formularios()) {
        SCOPED_TRACE(c.nome);
        auto f = c.cria(*dm_);
        ASSERT_NO_FATAL_FAILURE(MostraAtiva(*f));  // shown: its first display
        f->pgPaginas->setCurrentWidget(f->pgConsulta);
        QApplication::processEvents();
        EXPECT_LE(f->width(), 1366);
        QHeaderView* titulos = f->dbgrd1->horizontalHeader();
        int total = 0;
        for (int col = 0; col < titulos->count(); ++col) {
            if (titulos->isSectionHidden(col)) continue;
            EXPECT_GE(titulos->sectionSize(col), titulos->sectionSizeHint(col))
                << f->dbgrd1->model()->headerData(col, Qt::Horizontal).toString().toStdString() << " cut";
            total += titulos->sectionSize(col);
        }
        if (f->dbgrd1->LarguraDasColunas() < 1366 - 300) {  // the columns fit beside the buttons on this screen
            EXPECT_LE(total, f->dbgrd1->viewport()->width()) << "scrolls sideways";
        }
        f->close();
    }
}

// On that screen a record found shows every cell whole: its dates
// ("15/12/2…" on the clients' and waiters' lists) and a name longer than the
// column was made for (up to 45 capitals, as the column takes).
TEST_F(TodosOsCadastros, GradeMostraDatasENomesInteirosNaTelaDe1366x768) {
    TelaDe1366x768 tela;
    const std::string longo = "WWW MARMORARIA E COMERCIO DE MOVEIS WAGNER MM";
    int codigo = 2090;
    for (const TFormularioPesquisado& c : Formularios()) {
        if (!c.criacao) continue;
        SCOPED_TRACE(c.nome);
        const int cabe = std::stoi(Committed(
            "select f.rdb$character_length from rdb$relation_fields r join rdb$fields f on f.rdb$field_name = "
            "r.rdb$field_source where r.rdb$relation_name = upper('" + Tabela(c) + "') and r.rdb$field_name = '" +
            Coluna(c) + "'"));
        const std::string nome = longo.substr(0, static_cast<size_t>(cabe));
        Grava(Criacao(c, ++codigo, nome));
        auto f = c.cria(*dm_);
        ASSERT_NO_FATAL_FAILURE(MostraAtiva(*f));
        Pesquisa(*f, c.opcao, nome);
        ASSERT_EQ(Total(*f), TfCadastroBase::TextoTotal(1));
        QApplication::processEvents();
        const TModeloDados& m = f->dbgrd1->Modelo();
        const QFontMetrics medida = f->dbgrd1->fontMetrics();
        for (int col = 0; col < m.columnCount(); ++col) {
            const QString texto = QString::fromStdString(m.Texto(0, col));
            EXPECT_GE(f->dbgrd1->columnWidth(col), medida.horizontalAdvance(texto) + 8)
                << m.Colunas()[static_cast<size_t>(col)].campo << " cut: " << texto.toStdString();
        }
        f->close();
    }
}

} // namespace
