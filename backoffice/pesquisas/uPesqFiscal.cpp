/*
 * Tax-profile lookup on the shared table search. Localiza queries the fiscal table by the chosen
 * option. Seleciona copies each pair of kCampos from the current profile into a TEscolhaFiscal,
 * under the product's field name, before closing. The caller reads it through Resultado and
 * applies it to its own record.
 */
#include "backoffice/pesquisas/uPesqFiscal.h"

#include <QLineEdit>

#include "pos/core/uGuarda.h"
#include "pos/core/udm.h"

namespace {

// Indices of the options in the order given to the base; FiscalPorDescricao is also the default
// branch of Localiza.
enum { FiscalPorCodigo, FiscalPorNCM, FiscalPorDescricao };

// Profile column, product field: what a pick carries.
constexpr std::pair<const char*, const char*> kCampos[] = {
    {"NCM", "NCM"},           {"EX", "EX"},
    {"UNIDADE", "UND"},       {"IPFEDERAL", "IPFEDERAL"},
    {"IPESTADUAL", "IPESTADUAL"}, {"IPMUNICIPAL", "IPMUNICIPAL"},
    {"IPIMPORTADO", "IPINPORTADO"}, {"IPFONTE", "IPFONTE"},
    {"CSTICMS", "CSTICMS"},   {"CSTIPI", "CSTIPI"},
    {"CSTPIS", "CSTPIS"},     {"CSTCOFINS", "CSTCOFINS"},
    {"ICMS", "ICMS"},         {"IPI", "IPI"},
    {"PIS", "PIS"},           {"COFINS", "COFINS"},
    {"RDBC", "RDBC"},         {"PROD_ORIG", "PROD_ORIG"},
    {"CST", "CST"},           {"CSOSN", "CSOSN"},
    {"CEST", "CEST"},         {"CFOP", "CFOP"},
};

} // namespace

TfPesqFiscal::TfPesqFiscal(QWidget* dono)
    : TfPesquisaTabela(DM->qFiscal,
                       {.titulo = "Pesquisa Base Fiscal Padrão",
                        .opcoes = {"&Código", "&NCM", "&Descrição"},
                        .opcaoInicial = FiscalPorDescricao,
                        .colunas = {{"CODIGO", "Código", -1, 6},
                                    {"DESCRICAO", "Descrição", -1, 40},
                                    {"NCM", "NCM", -1, 8},
                                    {"CEST", "CEST", -1, 7},
                                    {"CFOP", "CFOP", -1, 4},
                                    {"UNIDADE", "Unidade", -1, 6},
                                    {"CST", "CST", -1, 3},
                                    {"CSOSN", "CSOSN", -1, 5},
                                    {"ICMS", "ICMS %", 2, 6},
                                    {"IPFEDERAL", "Federal", 2, 6},
                                    {"IPESTADUAL", "Estadual", 2, 6},
                                    {"IPMUNICIPAL", "Municipal", 2, 6}},
                        .teclado = true,
                        .ordenaPorTitulo = true},
                       dono) {}

void TfPesqFiscal::FormShow() {
    resultado_.reset();
    // The box is emptied rather than prefilled, so the first search runs with no text under the
    // description option.
    edtValorPesquisa->clear();
    ExecutaComGuarda([this] { Pesquisa(); });
}

void TfPesqFiscal::Localiza(int opcao, const std::string& maiusculas, const std::string&) {
    switch (opcao) {
    case FiscalPorCodigo:
        // Code is an exact match on a single value with no ordering, unlike the text options.
        Consulta("select * from fiscal where codigo = :valor", CodigoPesquisado(maiusculas));
        break;
    case FiscalPorNCM:
        Consulta("select * from fiscal where " + TextoContem("NCM") + " order by NCM",
                 Contendo(maiusculas));
        break;
    default:
        Consulta("select * from fiscal where " + TextoContem("DESCRICAO") + " order by descricao",
                 Contendo(maiusculas));
    }
}

void TfPesqFiscal::Seleciona() {
    TEscolhaFiscal e;
    // The pick is built whole before it is stored, so resultado_ stays empty if a copy throws
    // midway.
    for (const auto& [perfil, produto] : kCampos) e.Copia(Dados(), perfil, produto);
    resultado_ = std::move(e);
    close();
}
