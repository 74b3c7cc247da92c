/*
 * Searches clients on the TfPesquisa base. The constructor gives the base the filter labels, with
 * name as the default, and the grid columns. Localiza reopens DM->qClientes for the chosen filter,
 * and Dados hands that same dataset to the base. Seleciona reads its current row into resultado_
 * and closes.
 */
#include "pos/vendas/uPesqClientes.h"

#include <QLabel>
#include <QLineEdit>
#include <QShowEvent>

#include "pos/comum/uCampoNumerico.h"
#include "pos/core/uGuarda.h"
#include "pos/core/uTextoPesquisa.h"
#include "pos/core/udm.h"

namespace {

// The order matches the order of the filter labels passed to the base.
enum { ClientePorCodigo, ClientePorNome, ClientePorCpfCnpj };

// A null value skips binding, for statements that have no :valor parameter.
void Abre(TDbDataSet& q, const std::string& sql, const TDbValue& valor) {
    q.Close();
    q.SetSQL(sql);
    if (!valor.IsNull()) q.ParamByName("valor").SetValue(valor);
    q.Open();
}

} // namespace

TfPesqClientes::TfPesqClientes(QWidget* parent)
    : TfPesquisa("Pesquisa Clientes", {"&Código", "&Nome", "&CPF/CNPJ"}, ClientePorNome,
                 {{"CODIGO", "Código", -1}, {"NOME", "Nome", -1}, {"CPFCNPJ", "CPF/CNPJ", -1}}, parent) {}

// The newest client is shown first.
void TfPesqClientes::FormShow() {
    ExecutaComGuarda([this] {
        Abre(DM->qClientes, "select * from clientes where codigo = (select max(codigo) from clientes)", TDbValue());
        MostraResultado();
    });
}

void TfPesqClientes::Localiza(int filtro, const std::string& texto) {
    switch (filtro) {
    case ClientePorCodigo:
        // The code filter binds an integer from LeInteiro; the name and CPF/CNPJ filters bind the
        // text through Contendo.
        Abre(DM->qClientes, "select * from clientes where codigo = :valor order by CODIGO", LeInteiro(texto));
        break;
    case ClientePorCpfCnpj:
        Abre(DM->qClientes, "select * from clientes where " + TextoContem("CPFCNPJ") + " order by NOME",
             Contendo(texto));
        break;
    default:
        Abre(DM->qClientes, "select * from clientes where " + TextoContem("NOME") + " order by NOME",
             Contendo(texto));
    }
}

void TfPesqClientes::Seleciona() {
    TDbDataSet& q = DM->qClientes;
    // Reads whichever row of DM->qClientes is current when selection happens.
    resultado_ = TClienteEscolhido{q.FieldByName("CODIGO").AsInteger(), q.FieldByName("NOME").AsString()};
    close();
}

TDbRecordSet& TfPesqClientes::Dados() { return DM->qClientes; }
