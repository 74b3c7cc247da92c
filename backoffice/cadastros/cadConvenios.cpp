/*
 * Agreement register on TfCadastroBase. Its description requires the date, name and payment day
 * and lets the grid search by code, name or CNPJ. The constructor first creates and binds each
 * edit through Edita, with a maximum width where given. It then lays them out with Campo, so the
 * form's row order is that of the Campo calls and not the creation order.
 */
#include "backoffice/cadastros/cadConvenios.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>

#include "pos/core/udm.h"

namespace {

TDescricaoCadastro DescricaoConvenios(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Convênios";
    d.tabela = "convenios";
    d.registro = "O convênio";
    d.dados = &dm.qConvenios;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo},
                  {"&Nome", "nome", TTipoPesquisa::Texto},
                  {"CN&PJ", "cnpj", TTipoPesquisa::Texto}};
    d.obrigatorios = {{"CADASTRO", "Data"}, {"NOME", "Nome/Razão"}, {"DIAPAGTO", "Dia Pagto"}};
    return d;
}

} // namespace

TfcadConvenios::TfcadConvenios(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoConvenios(dm), dono) {
    dbedtCODIGO = Edita("dbedtCODIGO", "CODIGO", TDbBinding::TEdit().Digitos(6).SomenteLeitura(), 100);
    edata_cadastro = Edita("edata_cadastro", "CADASTRO", TDbBinding::TEdit().Data(), 110);
    dbedtNOME = Edita("dbedtNOME", "NOME");
    // The payment day takes at most two digits.
    dbedtDIAPAGTO = Edita("dbedtDIAPAGTO", "DIAPAGTO", TDbBinding::TEdit().Digitos(2), 50);
    dbedtCNPJ = Edita("dbedtCNPJ", "CNPJ", TDbBinding::TEdit().Mascara("00.000.000/0000-00;1;_"), 170);
    dbedtENDERECO = Edita("dbedtENDERECO", "ENDERECO");
    dbedtBAIRRO = Edita("dbedtBAIRRO", "BAIRRO");
    dbedtCIDADE = Edita("dbedtCIDADE", "CIDADE");
    dbedtUF = Edita("dbedtUF", "UF", {}, 50);
    dbedtCEP = Edita("dbedtCEP", "CEP", TDbBinding::TEdit().Mascara("00.000-000;1;_"), 110);
    dbedtTELEFONES = Edita("dbedtTELEFONES", "TELEFONES");
    dbedtCONTATO = Edita("dbedtCONTATO", "CONTATO");
    dbedtCARGO = Edita("dbedtCARGO", "CARGO");
    dbedtTELCONTATO = Edita("dbedtTELCONTATO", "TELCONTATO");

    Campo("Código:", dbedtCODIGO);
    Campo("Data:", edata_cadastro);
    Campo("Nome/Razão:", dbedtNOME);
    Campo("Dia Pagto:", dbedtDIAPAGTO);
    Campo("CNPJ:", dbedtCNPJ);
    Campo("Endereço:", dbedtENDERECO);
    Campo("Bairro:", dbedtBAIRRO);
    Campo("Cidade:", dbedtCIDADE);
    Campo("UF:", dbedtUF);
    Campo("CEP:", dbedtCEP);
    Campo("Telefones:", dbedtTELEFONES);
    Campo("Contato:", dbedtCONTATO);
    Campo("Cargo:", dbedtCARGO);
    // Two rows are labelled "Telefones:", so the contact's phones edit gets its own accessible
    // name to tell it apart from the company's.
    dbedtTELCONTATO->setAccessibleName("Telefones do contato");
    Campo("Telefones:", dbedtTELCONTATO);
    // Tighter rows keep the fourteen fields compact.
    Formulario()->setVerticalSpacing(4);
}
