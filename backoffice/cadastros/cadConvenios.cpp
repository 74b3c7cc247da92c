#include "backoffice/cadastros/cadConvenios.h"

#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>

#include "pos/core/udm.h"

namespace {

TDescricaoCadastro Descricao(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Convênios";
    d.tabela = "convenios";
    d.dados = &dm.qConvenios;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo},
                  {"&Nome", "nome", TTipoPesquisa::Texto},
                  {"CN&PJ", "cnpj", TTipoPesquisa::Texto}};
    d.obrigatorios = {{"CADASTRO", "Data"}, {"NOME", "Nome/Razão"}, {"DIAPAGTO", "Dia Pagto"}};
    return d;
}

} // namespace

TfcadConvenios::TfcadConvenios(TDM& dm, QWidget* dono) : TfCadastroBase(dm, Descricao(dm), dono) {
    auto edita = [this](const char* nome, const char* campo, TDbBinding::TEdit opcoes, int largura) {
        auto* e = new QLineEdit(pgCadastro);
        e->setObjectName(nome);
        if (largura) e->setMaximumWidth(largura);
        ligacoes->Edit(e, campo, opcoes);
        return e;
    };
    dbedtCODIGO = edita("dbedtCODIGO", "CODIGO", TDbBinding::TEdit().Digitos(6).SomenteLeitura(), 100);
    edata_cadastro = edita("edata_cadastro", "CADASTRO", TDbBinding::TEdit().Data(), 110);
    dbedtNOME = edita("dbedtNOME", "NOME", {}, 0);
    dbedtDIAPAGTO = edita("dbedtDIAPAGTO", "DIAPAGTO", TDbBinding::TEdit().Digitos(2), 50);
    dbedtCNPJ = edita("dbedtCNPJ", "CNPJ", TDbBinding::TEdit().Mascara("00.000.000/0000-00;1;_"), 170);
    dbedtENDERECO = edita("dbedtENDERECO", "ENDERECO", {}, 0);
    dbedtBAIRRO = edita("dbedtBAIRRO", "BAIRRO", {}, 0);
    dbedtCIDADE = edita("dbedtCIDADE", "CIDADE", {}, 0);
    dbedtUF = edita("dbedtUF", "UF", {}, 50);
    dbedtCEP = edita("dbedtCEP", "CEP", TDbBinding::TEdit().Mascara("00.000-000;1;_"), 110);
    dbedtTELEFONES = edita("dbedtTELEFONES", "TELEFONES", {}, 0);
    dbedtCONTATO = edita("dbedtCONTATO", "CONTATO", {}, 0);
    dbedtCARGO = edita("dbedtCARGO", "CARGO", {}, 0);
    dbedtTELCONTATO = edita("dbedtTELCONTATO", "TELCONTATO", {}, 0);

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
    dbedtTELCONTATO->setAccessibleName("Telefones do contato");
    Campo("Telefones:", dbedtTELCONTATO);
    Formulario()->setVerticalSpacing(4);
}
