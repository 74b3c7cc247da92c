/*
 * City lookup that opens empty; each option runs the same contains-search on one column of cities
 * joined to their states, ordered by state then name, and a pick keeps the current row's name,
 * IBGE code and UF as Resultado().
 */
#include "backoffice/pesquisas/uPesquisaCidades.h"

#include <QLineEdit>

#include "pos/core/udm.h"

namespace {

enum { CidadePorIBGE, CidadePorNome, CidadePorUF };

const std::string kSelectCidades = "select c.nome, c.ibge, e.uf from cidades c left join estados e on(c.estado = e.id) ";

} // namespace

TfPesqCidades::TfPesqCidades(QWidget* dono)
    : TfPesquisaTabela(DM->qPesqCidades,
                       {.titulo = "Pesquisa Cidades",
                        .opcoes = {"&IBGE", "&Nome", "&UF"},
                        .opcaoInicial = CidadePorNome,
                        .colunas = {{"NOME", "Cidade", -1, 40}, {"IBGE", "IBGE", -1, 7}, {"UF", "UF", -1, 2}}},
                       dono) {}

void TfPesqCidades::FormShow() {
    resultado_.reset();
    MostraVazio();
}

// The name compares with the column's collation, without regard to case or
// accents: "SAO PAULO" finds São Paulo.
void TfPesqCidades::Localiza(int opcao, const std::string& maiusculas, const std::string&) {
    static const char* const coluna[] = {"c.ibge", "c.nome", "e.uf"};
    // Any id other than IBGE and UF, including -1 when no option is checked, falls back to the
    // name, so coluna is never indexed out of range. For IBGE, "0355" loses its leading zero and
    // becomes the pattern "%355%".
    const int o = opcao == CidadePorIBGE || opcao == CidadePorUF ? opcao : CidadePorNome;
    Consulta(kSelectCidades + "where " + TextoContem(coluna[o]) + " order by e.uf, c.nome",
             Contendo(o == CidadePorIBGE ? CodigoTexto(maiusculas) : maiusculas));
}

void TfPesqCidades::Seleciona() {
    resultado_ = TCidadeEscolhida{Dados().FieldByName("NOME").AsString(), Dados().FieldByName("IBGE").AsString(),
                                  Dados().FieldByName("UF").AsString()};
    close();
}
