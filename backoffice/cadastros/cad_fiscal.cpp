/*
 * Sets up the fiscal profile form on the generic registration base. The description names the
 * table and dataset, the search fields, the field-and-caption pairs listed as required, the lookup
 * queries and extra column titles for the grid. The constructor builds an identification strip
 * with a read-only NCM, the description and a unit lookup. It then adds a TPaginaFiscal below the
 * strip that shares the same binding set, so both parts edit the current fiscal row.
 */
#include "backoffice/cadastros/cad_fiscal.h"

#include <QComboBox>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "backoffice/cadastros/uPaginaFiscal.h"
#include "pos/core/udm.h"

namespace {

TDescricaoCadastro DescricaoFiscal(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Dados Fiscais";
    d.tabela = "fiscal";
    d.registro = "O perfil fiscal";
    d.dados = &dm.qFiscal;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo}, {"&Descrição", "descricao", TTipoPesquisa::Texto}};
    // Each entry pairs a field of the fiscal table with the caption the user knows it by.
    d.obrigatorios = {{"DESCRICAO", "Descrição"},
                      {"NCM", "NCM"},
                      {"UNIDADE", "Unidade"},
                      {"IPFONTE", "Fonte do Imposto"},
                      {"PROD_ORIG", "Origem da Mercadoria"},
                      {"CEST", "CEST"},
                      {"CFOP", "CFOP"},
                      {"CSTICMS", "ICMS-ST ( Situação Tributária )"},
                      {"CSTPIS", "PIS-ST ( Situação Tributária )"},
                      {"CSTCOFINS", "COFINS-ST ( Situação Tributária )"},
                      {"CSTIPI", "IPI-ST ( Situação Tributária )"},
                      {"CSOSN", "ICMS-CSOSN"},
                      {"IPFEDERAL", "Imposto Federal"},
                      {"IPESTADUAL", "Imposto Estadual"},
                      {"IPMUNICIPAL", "Imposto Municipal"},
                      {"ICMS", "ICMS %"},
                      {"RDBC", "ICMS-RBC %"},
                      {"PIS", "PIS %"},
                      {"COFINS", "COFINS %"},
                      {"IPI", "IPI %"}};
    // qUnidades backs the unit combo built below.
    d.consultas = {&dm.qUnidades, &dm.qProdOrig, &dm.qCSTICMS, &dm.qCSOSN, &dm.qCSTPISCOFINS, &dm.qCSTIPI};
    d.abreEmConsulta = true;
    // Gives readable titles to grid columns whose field names are codes or abbreviations.
    d.titulosNaGrade = {{"CODIGO", "Código"}, {"EX", "Exceção TIPI"}, {"IPIMPORTADO", "Imposto Importado"}};
    return d;
}

} // namespace

Tfcad_fiscal::Tfcad_fiscal(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoFiscal(dm), dono) {
    setObjectName("fcad_fiscal");
    auto* identificacao = new QGroupBox(" Identificação", pgCadastro);
    auto* h = new QHBoxLayout(identificacao);
    dbedtCodigoNCM = new QLineEdit(identificacao);
    dbedtCodigoNCM->setObjectName("dbedtCodigoNCM");
    dbedtCodigoNCM->setAccessibleName("Código");
    dbedtCodigoNCM->setMaximumWidth(110);
    // NCM is shown but not typed here, because the binding is read-only.
    ligacoes->Edit(dbedtCodigoNCM, "NCM", TDbBinding::TEdit().SomenteLeitura());
    dbedtDESCRICAO = new QLineEdit(identificacao);
    dbedtDESCRICAO->setObjectName("dbedtDESCRICAO");
    dbedtDESCRICAO->setAccessibleName("Descrição");
    dbedtDESCRICAO->setMaxLength(80);
    ligacoes->Edit(dbedtDESCRICAO, "DESCRICAO");
    dblkcbbUNIDADE = new QComboBox(identificacao);
    dblkcbbUNIDADE->setObjectName("dblkcbbUNIDADE");
    dblkcbbUNIDADE->setAccessibleName("Unidade");
    // The combo writes the CODIGO from qUnidades into UNIDADE while it lists each unit's
    // DESCRICAO.
    ligacoes->Lookup(dblkcbbUNIDADE, "UNIDADE", dm.qUnidades, "CODIGO", "DESCRICAO");
    h->addWidget(new QLabel("Código"));
    h->addWidget(dbedtCodigoNCM);
    h->addWidget(new QLabel("Descrição"));
    // Stretch factor 1 gives the description all the spare width of the strip.
    h->addWidget(dbedtDESCRICAO, 1);
    h->addWidget(new QLabel("Unidade"));
    h->addWidget(dblkcbbUNIDADE);

    // Passing *ligacoes binds the page's fields to the same record as the identification edits.
    paginaFiscal = new TPaginaFiscal(dm, *ligacoes, pgCadastro);
    auto* pagina = new QVBoxLayout(pgCadastro);
    pagina->addWidget(identificacao);
    // The fiscal page takes the remaining height, while the identification strip keeps its natural
    // size.
    pagina->addWidget(paginaFiscal, 1);
}
