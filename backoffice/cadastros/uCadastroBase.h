#pragma once
// The shape every registration form of the back office shares: a header
// with the title and a close button, the page "Cadastro" with the record's
// controls, the page "Consulta" with the search (options, search box, grid
// and count), the button column ("Incluir", "Alterar", "Excluir",
// "Localizar", "Relatórios", first/last, previous/next) and the save panel
// ("Gravar"/"Cancelar") that covers the column while a record is edited.
// The record lives in one dataset of TDM; the record rules (defaults, new
// codes, what happens after post, delete and close) are the data module's.
//
// Writing a member (e.g. cadAcabamento.cpp):
//  1. Derive from TfCadastroBase; the constructor takes (TDM& dm, QWidget* dono)
//     and hands the base its description:
//       TDescricaoCadastro d;
//       d.titulo = "Acabamentos";                 // header, window title
//       d.tabela = "acabamento";                  // first display and search
//       d.dados = &dm.qAcabamento;                // the record's dataset
//       d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo},
//                     {"&Descrição", "descricao", TTipoPesquisa::Texto}};
//       d.obrigatorios = {{"DESCRICAO", "Descrição"}};  // refused empty on save
//       d.consultas = {&dm.qFpagNFCE};            // lookups opened at show, closed at close
//       d.abreEmConsulta = false;                 // products, groups, tax profiles: true
//       d.ocultasNaGrade = {"SENHA"};             // columns the grid never shows
//       d.titulosNaGrade = {{"CODPROD", "Cód.Produto"}};  // grid titles for fields no control shows
//       d.registro = "O acabamento";              // the record in the messages
//                                                 // (d.feminino = true for "A forma de pagamento")
//  2. Put the record's controls on pgCadastro through the binding `ligacoes`
//     (TDbBinding: edits with masks and upper case, lists, lookups, flags,
//     choices, pictures), e.g.
//       ligacoes->Edit(dbedtCODIGO, "CODIGO", TDbBinding::TEdit().Digitos(4).SomenteLeitura());
//       ligacoes->Edit(dbedtCEP, "CEP", TDbBinding::TEdit().Mascara("00.000-000;1;_"));
//       ligacoes->Lookup(dblkcbbFPAG_NFCE, "FPAG_NFCE", dm.qFpagNFCE, "CODIGO", "DESCRICAO");
//     The code edit is read-only; controls are editable only while a record
//     is inserted or edited. Formulario() gives a two-column form layout on the
//     page and Campo(rotulo, controle) adds a row; a member with its own
//     layout sets it on pgCadastro instead. Give every control an object
//     name (the component's name) and an accessible name.
//  3. Override only what differs (all optional):
//       PrimeiroCampo(incluindo)  the control focused by "Incluir"/"Alterar"
//       PodeExcluir()             false: "Excluir" does nothing (shows its own message);
//                                 an empty dataset is never asked about
//       PerguntaExclusao()        the delete question (title "Exclusão", No default)
//       AntesDeGravar()           before the post (after the controls were written)
//       DepoisDeGravar()          after the post, before the commit
//       Relatorios()              the button "Relatórios" (nothing by default)
//       MontaPesquisa(q, opcao, texto)  the search statement (products)
//       AoMostrar(), AoFechar()   extra steps of the first display and of closing
//       PrimeiraLista(q)          the statement of the first display (the record
//                                 with the highest code)
//     acoes(int) itself is virtual for a member whose actions differ wholly;
//     the standard steps stay reachable as Incluir(), Alterar(), Cancelar(),
//     Gravar(), Excluir(), Localizar().
//  4. Register the class by name in app/uRegistro.cpp.
//
// The search starts on option 1 (the name). Every action runs inside the
// handler guard: an error is shown and the shared transaction rolled back
// (retaining); a refused post leaves the record in editing with "Gravar" and
// "Cancelar" shown. A record another terminal saved after "Alterar" read it
// (any field the form edits differs from what was read) is not saved: its
// row is locked and compared before the post, the user is told what the
// other terminal saved (one field a line: old -> new), and the form shows
// that record as stored, found by its code: in the list when the search
// still finds it, else alone (none when it was deleted). Esc while editing
// works as "Cancelar" (asking first when something was changed). Save and
// delete commit the shared transaction (retaining); cancel commits nothing.
//
// The window opens as wide as its search list needs to show every column
// whole, as far as the screen allows.
#include <QDialog>
#include <QFormLayout>
#include <QLineEdit>

#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "pos/core/uGravacaoUnica.h"
#include "platform/db/DbDataSet.h"
#include "platform/ui/DbBinding.h"
#include "pos/core/uFormulario.h"
#include "pos/core/udmRegras.h"

class QButtonGroup;
class QGroupBox;
class QLabel;
class QPushButton;
class QStackedWidget;
class QTabWidget;
class TDM;
class TDbNavegador;
class TGradeDados;

enum class TTipoPesquisa {
    Codigo,  // the text as a whole number (999999 when it is none), equal
    Texto,   // the column holds the text, as every search compares (TextoContem)
};

struct TOpcaoPesquisa {
    std::string rotulo;  // "&Nome"
    std::string coluna;  // "nome"
    TTipoPesquisa tipo = TTipoPesquisa::Texto;
};

struct TDescricaoCadastro {
    std::string titulo;
    std::string tabela;
    TDbDataSet* dados = nullptr;
    std::vector<TOpcaoPesquisa> pesquisa;
    udm::TObrigatorios obrigatorios;  // field and the label the user knows it by
    std::vector<TDbDataSet*> consultas;
    bool abreEmConsulta = false;
    std::vector<std::string> ocultasNaGrade;
    // field -> column title (else the label of the field's control, else the field's name)
    std::vector<std::pair<std::string, std::string>> titulosNaGrade;
    // The record as the messages name it ("O produto", "A forma de pagamento").
    std::string registro = "O registro";
    bool feminino = false;  // the noun's gender, for the words that follow it
};

class TfCadastroBase : public TFormulario<QDialog> {
    Q_OBJECT
public:
    TfCadastroBase(TDM& dm, TDescricaoCadastro descricao, QWidget* dono);
    ~TfCadastroBase() override;

    // 1 Incluir, 2 Alterar, 3 Cancelar, 4 Gravar, 5 Excluir, 6 Localizar;
    // each inside the handler guard.
    virtual void acoes(int acao);
    void FormShow() override;
    void FormClose() override;
    // Enter in the search box: runs the search of the option chosen; the
    // arrows and page up/down there move to the list.
    void edtValorPesquisaKeyPress();
    void dbgrd1DblClick();
    void btnfirstClick();
    void btnlastClick();
    void AdvMetroButton1Click();

    // The count panel's text for n records.
    static std::string TextoTotal(int n);

    // Controls (component names).
    QLabel* lbl1;
    QPushButton* AdvMetroButton1;
    QStackedWidget* pnlBotoes;  // holds pnl1 and pgravar, one over the other
    QWidget* pnl1;
    QPushButton* advglwbtnbincluir;
    QPushButton* advglwbtnbalterar;
    QPushButton* advglwbtnbexcluir;
    QPushButton* advglwbtnblocalizar;
    QPushButton* advglwbtnbrelatorios;
    QPushButton* btnfirst;
    QPushButton* btnlast;
    QPushButton* btnprior;
    QPushButton* btnnext;
    QWidget* pgravar;
    QPushButton* advglwbtnbgravar;
    QPushButton* advglwbtnbcancelar;
    QTabWidget* pgPaginas;
    QWidget* pgCadastro;
    QWidget* pgConsulta;
    QGroupBox* rgOpcao;
    QButtonGroup* rgOpcaoBotoes;  // ids 0.. in the order of the options
    QLineEdit* edtValorPesquisa;
    TGradeDados* dbgrd1 = nullptr;  // made at the first display (it shows every column)
    QLabel* pnlTotalReg;

    bool GravarVisivel() const;
    int Opcao() const;
    void SetOpcao(int opcao);

protected:
    // Standard steps of the actions.
    void Incluir();
    void Alterar();
    void Cancelar();
    void Gravar();
    void Excluir();
    void Localizar();
    void Pesquisa();

    virtual QWidget* PrimeiroCampo(bool incluindo) { return nullptr; }
    virtual bool PodeExcluir() { return true; }
    virtual std::string PerguntaExclusao() { return "Confirma a exclusão do registro?"; }
    virtual void AntesDeGravar() {}
    virtual void DepoisDeGravar() {}
    virtual void Relatorios() {}
    // Gives q (closed) the search statement with its values bound.
    virtual void MontaPesquisa(TDbDataSet& q, int opcao, const std::string& texto);
    virtual void AoMostrar() {}
    virtual void AoFechar() {}
    // Gives q (closed) the statement of the first display.
    virtual void PrimeiraLista(TDbDataSet& q);
    // Gives q (closed) the statement of the list of the records whose codes
    // run from :de to :ate, with the columns of the other lists.
    virtual void ListaDosCodigos(TDbDataSet& q);
    // The records just saved, codes `de` to `ate`, shown in the list and the
    // first of them current: the list read again when it holds it, else
    // those records alone (none when they were deleted since).
    void MostraGravados(const TDbValue& de, const TDbValue& ate);
    void MostraGravar(bool visivel);
    void MostraTotal();

    // A line edit on pgCadastro named `nome`, bound to `campo` (no wider
    // than `largura` when given).
    QLineEdit* Edita(const char* nome, const char* campo, TDbBinding::TEdit opcoes = {}, int largura = 0);
    // A form layout on pgCadastro (made on first use) and one row of it.
    QFormLayout* Formulario();
    void Campo(const char* rotulo, QWidget* controle);
    void Campo(const char* rotulo, QLayout* controles);

    bool eventFilter(QObject* objeto, QEvent* evento) override;

    TDM& dm_;
    TDescricaoCadastro descricao_;
    TDbDataSet& dados_;
    TDbBinding* ligacoes;

private:
    void MontaTela();
    QWidget* MontaCabecalho();
    QWidget* MontaBotoes();
    QWidget* MontaConsulta();
    void MostraCadastro();
    void Foca(bool incluindo);
    void CriaGrade();
    static int LarguraNaGrade(const TDbFieldDef& d);
    void LarguraParaAGrade();
    std::string TituloDaColuna(const std::string& campo) const;
    void ConfereObrigatorios();
    // The fields the form edits as they were when "Alterar" began.
    void GuardaLido();
    // Before the post of an edit: locks the stored row and compares it with
    // what was read; raises, with the form back on the stored record, when
    // another terminal saved it meanwhile.
    void ConfereAlteracaoAlheia();
    // "alterado" / "alterada", as the record's noun asks.
    std::string Flexiona(const std::string& radical) const;
    // "do cliente JOSÉ DA SILVA (código 12)": the record shown, as a lost
    // delete names it.
    std::string RegistroAtual() const;
    std::string TextoDoValor(const std::string& campo, const TDbValue& valor) const;
    void EnterPassaAdiante();

    std::vector<std::pair<std::string, TDbValue>> lido_;
    TGravacaoUnica gravacao_;  // the last save of a record
    TDbValue codigoLido_;
    QFormLayout* formulario_ = nullptr;
    TDbNavegador* navegador_ = nullptr;
    int vigia_;
};
