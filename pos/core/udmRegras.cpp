// Record rules of the shared registration datasets: new codes, defaults of a
// new record, derived columns, and the statement each one returns to; and
// the pieces that the rules of every area share (udmRegras.h).
#include "pos/core/udm.h"
#include "pos/core/udmRegras.h"

#include <memory>
#include <optional>

#include "platform/DateTime.h"
#include "platform/FormatBR.h"
#include "platform/PasswordHash.h"
#include "platform/db/EDatabaseError.h"
#include "pos/core/funcoes.h"
#include "pos/core/funcoesBanco.h"
#include "pos/core/uDireitosUsuario.h"

namespace {

using namespace udm;

// "BACON (código 3)": a group's complement as a lost commit names it.
std::string Complemento(TDbRecordSet& r) {
    // Reads the current record, so when called from BeforeDelete it names the row about to go.
    return r.FieldByName("DESCRICAO").AsString() + " (código " + r.FieldByName("CODIGO").AsString() + ")";
}

// The NCM of a product or a tax profile: none yet, or the 8 digits of the code.
void ConfereNCM(TDbRecordSet& r) {
    const std::string ncm = r.FieldByName("NCM").AsString();
    if (CampoVazio(ncm)) return;
    // A value passes only when it has exactly 8 characters and SoNumeros leaves it unchanged;
    // "2203000A" has 8 characters but is refused.
    if (ncm.size() != 8 || SoNumeros(ncm) != ncm)
        throw EDatabaseError("O NCM deve ter 8 dígitos, só números (ex.: 22030000); informado: \"" + ncm + "\".");
}

// The statement, the default values of a new record and the next code of a
// registration; a delete reads the rows again, and closing brings back the
// statement that a search may have replaced.
void Cadastro(TDbDataSet& q, const std::string& sql, const char* tabela, TPadroes padroes = {},
              bool soVazio = false) {
    // Cadastro assigns the events outright and drops any rule set earlier, so every rule chained
    // with DepoisDe, ExigePreenchidos or ExigeFaixas must be added after it.
    q.SetSQL(sql);
    // The defaults are captured by value, so the list given by the caller may be temporary.
    q.OnNewRecord = [padroes](TDbRecordSet& r) { Atribui(r, padroes); };
    // Only the pointer `tabela` is kept, so it must stay valid as long as the dataset; every
    // caller passes a literal.
    q.BeforePost = [tabela, soVazio](TDbRecordSet& r) { NovoCodigo(r, tabela, soVazio); };
    q.AfterDelete = [&q](TDbRecordSet&) { q.Refresh(); };
    // The text is compared first so that a close with the statement unchanged does not set it
    // again.
    q.AfterClose = [&q, sql](TDbRecordSet&) {
        if (q.SQL() != sql) q.SetSQL(sql);
    };
}

// The origin digit followed by the ICMS CST, spaces removed: origin "0" and CST "90" give "090",
// the same value as qFiscal's default CST.
std::string CstDe(TDbRecordSet& q) {
    return RemoveEspacos(q.FieldByName("PROD_ORIG").AsString()) + RemoveEspacos(q.FieldByName("CSTICMS").AsString());
}

// A password column keeps only hashes: a value typed in the clear is
// replaced by its hash before it is written; an empty one stays empty.
void GuardaHash(TDbRecordSet& q, const char* campo) {
    TDbField& senha = q.FieldByName(campo);
    std::string valor = senha.AsString();
    // The IsHash test keeps a stored hash from being hashed again each time the record is edited
    // and posted.
    if (!valor.empty() && !PasswordHash::IsHash(valor)) senha.SetString(PasswordHash::Hash(valor));
}

} // namespace

// There is no where clause, so the goods receipt can append its own. The inner joins leave out any
// entry whose product or supplier row is missing.
const char* const TDM::SqlEntradas =
    "select e.codigo, e.data, p.codigo as codprod, p.nome as produto, e.quant, e.punit, e.ptotal, "
    "e.nota, f.codigo as codfornecedor, f.nome as fornecedor from entrada e "
    "inner join produtos p on(e.produto = p.codigo) "
    "inner join fornecedores f on (e.fornecedor = f.codigo)";

void TDM::LigaCadastros() {
    Cadastro(qAcabamento, "select * from acabamento", "acabamento");
    Cadastro(qApagar, "select * from apagar", "Apagar",
             {{"VALOR", 0}, {"ACRESCIMO", 0}, {"DESCONTO", 0}, {"PAGO", 0}, {"CAIXA", "N"}});
    // ExigeFaixas runs its checks before NovoCodigo, so a refused amount draws no code. VALOR
    // refuses 0 itself, so 0.01 is its smallest accepted value; the other three accept 0.
    ExigeFaixas(qApagar.BeforePost, {{"VALOR", "Valor", 0, ValorMaximo, true},
                                     {"ACRESCIMO", "Acréscimo", 0, ValorMaximo},
                                     {"DESCONTO", "Desconto", 0, ValorMaximo},
                                     {"PAGO", "Pago", 0, ValorMaximo}});
    // The payables screen gives the statement and reads its rows itself.
    qApagar.AfterDelete = nullptr;
    // With both handlers cleared, a delete does not re-read the rows and a close does not bring
    // back the statement.
    qApagar.AfterClose = nullptr;
    Cadastro(qConvenios, "select * from convenios order by nome", "convenios", {{"DIAPAGTO", 5}});
    // Chained after the defaults, so CADASTRO is set to today on every new agreement.
    DepoisDe(qConvenios.OnNewRecord, [](TDbRecordSet& r) { r.FieldByName("CADASTRO").SetDateTime(Date()); });
    Cadastro(qFormasPagto, "select * from formapagto order by descricao", "formapagto",
             {{"TIPO", 0}, {"VEZES", 1}, {"SENHA", "N"}, {"DESCONTO", 0}});
    Cadastro(qFornecedores, "select * from fornecedores", "fornecedores");
    ExigePreenchidos(qFornecedores.BeforePost, {{"NOME", "Nome/Razão"}, {"PESSOA", "Pessoa"}});
    Cadastro(qGrupos, "select * from grupos order by nome", "grupos");
    // The order of the post is: NOME required, then the new code, then the name search. The code
    // is drawn before the search, so `codigo <> :codigo` excludes the group itself. A refused
    // duplicate has already drawn a code.
    DepoisDe(qGrupos.BeforePost, [this](TDbRecordSet& r) { RecusaGrupoRepetido(r); });
    ExigePreenchidos(qGrupos.BeforePost, {{"NOME", "Nome do Grupo"}});
    Cadastro(qImpressoras, "select * from impressoras", "impressoras",
             {{"VIAS", 1}, {"PORTA", "COM1"}, {"CAIXA", "N"}, {"LINHAS", 3}, {"COLUNAS", 44}, {"GAVETA", "N"},
              {"MODELO", 0}, {"VELOCIDADE", "115200"}, {"FABRICANTE", "OUTROS"}, {"GUILHOTINA", "N"}});

    qComplementos.SetSQL("select * from complementos where grupo = :codigo");
    qComplementos.SetMaster(&qGrupos);
    // GRUPO comes from the group current in qGrupos; when that group has no code yet, GRUPO is
    // null and the required-field check refuses the post.
    qComplementos.OnNewRecord = [this](TDbRecordSet& r) {
        Atribui(r, {{"GRUPO", qGrupos.FieldByName("CODIGO").Value()}, {"VALOR", 0}, {"ATIVO", "S"}});
    };
    // With soVazio false, every insert draws a new code, even one that was typed in.
    qComplementos.BeforePost = [](TDbRecordSet& r) { NovoCodigo(r, "Complementos", false); };
    ExigePreenchidos(qComplementos.BeforePost, {{"GRUPO", "Grupo"}, {"DESCRICAO", "Descrição"}, {"ATIVO", "Ativo"}});
    // Because this wrapper is added last it runs first: the range check, then the required fields,
    // then the code.
    ExigeFaixas(qComplementos.BeforePost, {{"VALOR", "Valor", 0, ValorMaximo}});
    // After each post and delete the shared transaction is committed, and the description names
    // the record if the commit's answer is lost.
    ConfirmaAoGravar(qComplementos, transacao,
                     {[](TDbRecordSet& r) { return TGravacaoDe::Registro("O complemento " + Complemento(r), false); },
                      [](TDbRecordSet& r) {
                          // This description is built in BeforeDelete, while the row's fields can
                          // still be read.
                          return TGravacaoDe::Registro("A exclusão do complemento " + Complemento(r), true,
                                                       "Exclua-o de novo.");
                      }});
}

// "código - nome" of another row of the table whose column `campo` holds the
// record's value as `comparacao` compares it (":valor" the value); "" when
// none, or when the record's value is empty.
std::string TDM::OutroComOMesmo(TDbRecordSet& r, const char* tabela, const char* campo, const std::string& comparacao) {
    const std::string valor = r.FieldByName(campo).AsString();
    // A blank value skips the query, so blank bar codes or names never count as repeats.
    if (CampoVazio(valor)) return "";
    // The query runs in the shared transaction, so it also sees rows that transaction has written
    // but not yet committed.
    TDbQuery q(Banco, &transacao);
    // `tabela` and `comparacao` go into the SQL text, while the value goes through a parameter.
    // The record's CODIGO must already be set, so that the record itself is excluded.
    q.SetSQL(std::string("select first 1 codigo, nome from ") + tabela + " where " + comparacao +
             " and codigo <> :codigo");
    q.ParamByName("valor").SetString(valor);
    q.ParamByName("codigo").SetInteger(r.FieldByName("CODIGO").AsInteger());
    q.Open();
    // Only one other row is named even when several match, for example "12 - COCA".
    return q.IsEmpty() ? "" : q.FieldByName("CODIGO").AsString() + " - " + q.FieldByName("NOME").AsString();
}

// A bar code names one product: the counter's scan sells whatever it finds.
void TDM::RecusaBarrasRepetido(TDbRecordSet& produto) {
    // The bar code must match exactly: no trimming and no case folding.
    const std::string outro = OutroComOMesmo(produto, "produtos", "BARRAS", "barras = :valor");
    if (outro.empty()) return;
    throw EDatabaseError("O código de barras " + produto.FieldByName("BARRAS").AsString() + " já é do produto " +
                         outro + ".");
}

// A group name names one group: the sales screens' tabs and the reports show
// groups by their names. Compared as the names are searched, without regard
// to case or accents ("PORCOES" is "PORÇÕES").
void TDM::RecusaGrupoRepetido(TDbRecordSet& grupo) {
    const std::string outro =
        OutroComOMesmo(grupo, "grupos", "NOME", NomeSemAcentos("trim(nome)") + " = trim(cast(:valor as varchar(60)))");
    if (outro.empty()) return;
    throw EDatabaseError("Já existe o grupo " + outro + ": escolha outro nome.");
}

void TDM::LigaProdutos() {
    // With soVazio true, a product keeps a code that was typed in; a code is drawn only when
    // CODIGO is null.
    Cadastro(qProdutos, "select * from produtos", "produtos",
             {{"CUSTO", 0}, {"VENDA", 0}, {"IDEAL", 0}, {"ESTOQUE", 0}, {"MINIMO", 0}, {"MAXIMO", 0},
              {"LUCRO", 0}, {"CARGA", 0}, {"PGARCON", 0}, {"PATENDENTE", 0}, {"CALCULOSERVICO", "S"},
              {"PESADO", "N"}, {"ALTERAVALOR", "N"}, {"CFOP", "5102"}, {"PROD_ORIG", "0"}, {"CSOSN", "102"},
              {"COFINS", 0}, {"PIS", 0}, {"IPI", 0}, {"UND", "UNID"}, {"CSTCOFINS", "07"}, {"CSTIPI", "52"},
              {"CSTPIS", "07"}, {"CSTICMS", "90"}, {"TABLET", 0}, {"OBS", "S"}, {"TIPOPIZZA", "N"},
              {"PIZZAB", 0}, {"PIZZAP", 0}, {"PIZZAM", 0}, {"PIZZAG", 0}, {"PIZZAGG", 0}, {"ATIVO", "S"}},
             true);
    // Runs after NovoCodigo, so the code already exists when a new product with a blank bar code
    // gets that code padded to six digits, such as 37 giving 000037. That default bar code also
    // goes through the repeat check. An edited product keeps its bar code, and CST is derived
    // again on every post.
    DepoisDe(qProdutos.BeforePost, [this](TDbRecordSet& r) {
        ConfereNCM(r);
        if (Inserindo(r) && CampoVazio(r.FieldByName("BARRAS").AsString()))
            r.FieldByName("BARRAS").SetString(ZerosEsquerda(r.FieldByName("CODIGO").AsInteger(), 6));
        RecusaBarrasRepetido(r);
        r.FieldByName("CST").SetString(CstDe(r));
    });
    // PGARCON and PATENDENTE are percentages and so capped at 100; the prices are capped at
    // ValorMaximo.
    ExigeFaixas(qProdutos.BeforePost, {{"CUSTO", "Custo", 0, ValorMaximo},
                                       {"VENDA", "P. Venda", 0, ValorMaximo},
                                       {"PIZZAB", "Brotinho", 0, ValorMaximo},
                                       {"PIZZAP", "Pequena", 0, ValorMaximo},
                                       {"PIZZAM", "Média", 0, ValorMaximo},
                                       {"PIZZAG", "Grande", 0, ValorMaximo},
                                       {"PIZZAGG", "Gigante", 0, ValorMaximo},
                                       {"PGARCON", "% Garçon", 0, 100},
                                       {"PATENDENTE", "% Atendente", 0, 100}});

    // The left join keeps an item whose product row is gone, with a null description.
    qIt_Combo.SetSQL("select it.uuid as UUID, it.coditem as codigo, p.nome as descricao, it.qtde as quantidade "
                     "from it_combo it left join produtos p on (it.coditem = p.codigo) where it.produto = :codigo");
    qIt_Combo.SetMaster(&qProdutos);

    // The goods receipt adds its condition ("where ...") and deletes the current entry.
    qentradas.SetSQL(SqlEntradas);
    // Writes go only to entrada; the product and supplier columns come from the joins.
    qentradas.UpdateTableName = "entrada";

    Cadastro(qFiscal, "select * from fiscal", "fiscal",
             {{"UNIDADE", "UNID"}, {"IPFEDERAL", 0}, {"IPESTADUAL", 0}, {"IPMUNICIPAL", 0}, {"IPIMPORTADO", 0},
              {"IPFONTE", "IBPT - ibpt.org.br"}, {"CSTICMS", "90"}, {"CSTIPI", "52"}, {"CSTPIS", "07"}, {"CSTCOFINS", "07"},
              {"ICMS", 0}, {"IPI", 0}, {"PIS", 0}, {"COFINS", 0}, {"RDBC", 0}, {"CST", "090"}, {"PROD_ORIG", "0"},
              {"CSOSN", "102"}, {"CEST", "0301100"}, {"CFOP", "5102"}},
             true);
    // The same NCM and CST rules as products, without bar codes.
    DepoisDe(qFiscal.BeforePost, [](TDbRecordSet& r) {
        ConfereNCM(r);
        r.FieldByName("CST").SetString(CstDe(r));
    });
}

void TDM::LigaPessoas() {
    // Cadastro's BeforePost, with its NovoCodigo, is replaced just below; only the new-record,
    // delete and close events are kept from it.
    Cadastro(qClientes, "select * from clientes", "clientes",
             {{"TIPO", 1}, {"PESSOA", "F"}, {"SALDO", 0}, {"PONTOS", 0}, {"LIMITE", 0}, {"SALARIO", 0},
              {"BLOQUEIO", "S"}, {"CONSUMO", 0}, {"DESCONTO", 0}, {"ATIVARPROMOCAO", "N"}});
    DepoisDe(qClientes.OnNewRecord, [](TDbRecordSet& r) { r.FieldByName("CADASTRO").SetDateTime(Date()); });
    // A new client's code comes from the generator, as the other records'
    // do: two terminals saving a client at once never draw the same one.
    qClientes.BeforePost = [](TDbRecordSet& r) {
        if (!Inserindo(r)) return;
        TDbField& codigo = r.FieldByName("CODIGO");
        // The lambda captures nothing, so the database is reached through DM. A code that was
        // typed in is kept.
        if (codigo.IsNull()) codigo.SetInteger(CodigoGerado(DM->Banco, "clientes"));
        if (CampoVazio(r.FieldByName("SOCIO").AsString()))
            r.FieldByName("SOCIO").SetString(ZerosEsquerda(codigo.AsInteger(), 6));
    };
    // These wrappers run before the code rule: ranges first, then required fields, so a refused
    // client draws no code.
    ExigePreenchidos(qClientes.BeforePost, {{"TIPO", "Tipo de Cadastro"},
                                            {"PESSOA", "Pessoa"},
                                            {"NOME", "Nome/Razão"},
                                            {"CONVENIO", "Convênio"},
                                            {"BLOQUEIO", "Cliente não autorizado a consumir"},
                                            {"ATIVARPROMOCAO", "Ativar promoção"}});
    ExigeFaixas(qClientes.BeforePost, {{"LIMITE", "Limite de Crédito", 0, ValorMaximo},
                                       {"SALARIO", "Salário", 0, ValorMaximo},
                                       {"DESCONTO", "%Desconto", 0, 100}});

    Cadastro(qGarcon, "SELECT * FROM GARCON order by nome", "garcon", {{"COMISSAO", 0}});
    DepoisDe(qGarcon.OnNewRecord, [](TDbRecordSet& r) { r.FieldByName("DATACAD").SetDateTime(Date()); });
    ExigeFaixas(qGarcon.BeforePost, {{"COMISSAO", "Comissão", 0, 100}});

    Cadastro(qUsuarios, "select * from usuarios", "usuarios", {{"MASTER", "N"}});
    // A new user starts with no right ticked.
    DepoisDe(qUsuarios.OnNewRecord, [](TDbRecordSet& r) { MarcaDireitos(r, false); });
    // A master holds every right; any other user keeps the rights ticked.
    DepoisDe(qUsuarios.BeforePost, [](TDbRecordSet& r) {
        if (r.FieldByName("MASTER").AsString() == "S") MarcaDireitos(r, true);
    });
    // LOGIN and SENHA are checked before the code is drawn and before a master's rights are
    // ticked.
    ExigePreenchidos(qUsuarios.BeforePost, {{"LOGIN", "Login"}, {"SENHA", "Senha"}});
}

// DepoisDe appends, so hashing runs last, after the required SENHA check. LigaSenhas must
// therefore run after LigaPessoas; if it ran earlier, Cadastro would drop these rules.
void TDM::LigaSenhas() {
    DepoisDe(qUsuarios.BeforePost, [](TDbRecordSet& r) { GuardaHash(r, "SENHA"); });
    DepoisDe(qGarcon.BeforePost, [](TDbRecordSet& r) { GuardaHash(r, "SENHA"); });
    DepoisDe(qConfig.BeforePost, [](TDbRecordSet& r) {
        GuardaHash(r, "SENHAMASTER");
        GuardaHash(r, "SENHACOUVERT");
    });
}

namespace udm {

void Atribui(TDbRecordSet& q, const TPadroes& valores) {
    // Fields are set in list order, so a later entry for the same field wins.
    for (const auto& [campo, valor] : valores) q.FieldByName(campo).SetValue(valor);
}

bool Inserindo(const TDbRecordSet& q) { return q.State() == TDataSetState::Insert; }

void NovoCodigo(TDbRecordSet& q, const char* tabela, bool soVazio) {
    if (!Inserindo(q)) return;
    TDbField& codigo = q.FieldByName("CODIGO");
    // With soVazio false, any typed code is overwritten by the drawn one.
    if (!soVazio || codigo.IsNull()) codigo.SetInteger(CodigoGerado(DM->Banco, tabela));
}

void DepoisDe(TDbEvent& evento, TDbEvent regra) {
    // The old handler is moved into the new closure; an empty one is skipped. `regra` must hold a
    // target, because calling an empty std::function throws.
    evento = [anterior = std::move(evento), regra = std::move(regra)](TDbRecordSet& r) {
        if (anterior) anterior(r);
        regra(r);
    };
}

void ConfereObrigatorios(TDbRecordSet& r, const TObrigatorios& campos) {
    for (const auto& [campo, rotulo] : campos) {
        const TDbField& f = r.FieldByName(campo);
        // Fields are checked in list order and only the first one that fails is reported; a value
        // that is not null but blank also fails.
        if (f.IsNull() || CampoVazio(f.AsString()))
            throw EDatabaseError(std::string("O campo \"") + rotulo + "\" deve ser preenchido.");
    }
}

void ExigePreenchidos(TDbEvent& antesDeGravar, TObrigatorios campos) {
    // The check runs before the old rule, so the wrapper added last runs first.
    antesDeGravar = [campos = std::move(campos), anterior = std::move(antesDeGravar)](TDbRecordSet& r) {
        ConfereObrigatorios(r, campos);
        if (anterior) anterior(r);
    };
}

void ExigeFaixas(TDbEvent& antesDeGravar, std::vector<TFaixa> faixas) {
    antesDeGravar = [faixas = std::move(faixas), anterior = std::move(antesDeGravar)](TDbRecordSet& r) {
        for (const TFaixa& f : faixas) {
            const TDbField& campo = r.FieldByName(f.campo);
            if (campo.IsNull()) continue;
            const double valor = campo.AsDouble();
            // With acimaDoMinimo, the minimum itself is refused: VALOR 0 against minimum 0 fails,
            // 0.01 passes. A DESCONTO of 100.5 against a maximum of 100 fails, while 100 passes.
            // Only the first field that fails raises.
            const bool abaixo = f.acimaDoMinimo ? valor <= f.minimo : valor < f.minimo;
            if (!abaixo && valor <= f.maximo) continue;
            const std::string inicio = std::string("O campo \"") + f.rotulo + "\" deve ";
            const std::string maximo = FormatBR::Numero(f.maximo, 2);
            throw EDatabaseError(f.acimaDoMinimo
                                     ? inicio + "ser maior que " + FormatBR::Numero(f.minimo, 2) + " e até " + maximo + "."
                                     : inicio + "estar entre " + FormatBR::Numero(f.minimo, 2) + " e " + maximo + ".");
        }
        if (anterior) anterior(r);
    };
}

void ConfirmaAoGravar(TDbRecordSet& q, TDbTransaction& transacao, TDescricaoDoRegistro descricao) {
    // AfterPost is replaced, not chained. `transacao` is held by reference and must outlive the
    // dataset.
    q.AfterPost = [&transacao, gravacao = descricao.gravacao](TDbRecordSet& r) {
        // With no gravacao, the post is committed without a description.
        if (gravacao) gravacao(r).Descreve(transacao);
        transacao.CommitRetaining();
    };
    // The record deleted is named before its row leaves the dataset.
    auto excluido = std::make_shared<std::optional<TGravacaoDe>>();
    // An existing BeforeDelete runs first; if it throws, as qSangria's open-register check can, no
    // description is kept and the row stays.
    q.BeforeDelete = [excluido, exclusao = descricao.exclusao, antes = std::move(q.BeforeDelete)](TDbRecordSet& r) {
        if (antes) antes(r);
        // The optional is cleared on every delete, so a description from an earlier delete is
        // never reused.
        excluido->reset();
        if (exclusao) *excluido = exclusao(r);
    };
    // This replaces any AfterDelete, including Cadastro's Refresh, so ConfirmaAoGravar must be
    // called after Cadastro.
    q.AfterDelete = [&transacao, excluido](TDbRecordSet&) {
        if (*excluido) (*excluido)->Descreve(transacao);
        transacao.CommitRetaining();
    };
}

} // namespace udm
