/*
 * Builds the waiter registration form. The description names the table, the fields required before
 * saving and the columns kept out of the browse grid. The constructor creates one edit per field,
 * binds it through the base's bindings and lays it out as a labelled row, with the commission and
 * photo rows carrying an extra label beside the control. Nothing beyond the constructor is defined
 * here: searching, saving and deleting come from the registration base.
 */
#include "backoffice/cadastros/cadGarcon.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QVBoxLayout>

#include "backoffice/cadastros/uCadastroBase.h"
#include "platform/ui/DbImagem.h"
#include "pos/core/udm.h"

namespace {

TDescricaoCadastro DescricaoGarcons(TDM& dm) {
    TDescricaoCadastro d;
    d.titulo = "Garçon";
    d.tabela = "garcon";
    d.registro = "O garçom";
    d.dados = &dm.qGarcon;
    d.pesquisa = {{"&Código", "codigo", TTipoPesquisa::Codigo},
                  {"&Nome", "nome", TTipoPesquisa::Texto},
                  {"&Telefones", "telefones", TTipoPesquisa::Texto}};
    // Field names paired with the labels shown for them: a waiter needs a name, a registration
    // date and a commission.
    d.obrigatorios = {{"NOME", "Nome"}, {"DATACAD", "Data"}, {"COMISSAO", "Comissão"}};
    // SENHA and FOTO stay out of the browse grid, so the password is never listed beside the
    // names.
    d.ocultasNaGrade = {"SENHA", "FOTO"};
    return d;
}

QLineEdit* NovoEdit(QWidget* pai, const char* nome) {
    auto* e = new QLineEdit(pai);
    e->setObjectName(nome);
    return e;
}

} // namespace

TfcadGarcon::TfcadGarcon(TDM& dm, QWidget* dono) : TfCadastroBase(dm, DescricaoGarcons(dm), dono) {
    dbedtCODIGO = NovoEdit(pgCadastro, "dbedtCODIGO");
    dbedtCODIGO->setMaximumWidth(90);
    // Four digits and read-only: the code is not typed.
    ligacoes->Edit(dbedtCODIGO, "CODIGO", TDbBinding::TEdit().Digitos(4).SomenteLeitura());
    Campo("Código:", dbedtCODIGO);
    dbedtNOME = NovoEdit(pgCadastro, "dbedtNOME");
    ligacoes->Edit(dbedtNOME, "NOME");
    Campo("Nome:", dbedtNOME);
    dbedtTELEFONES = NovoEdit(pgCadastro, "dbedtTELEFONES");
    ligacoes->Edit(dbedtTELEFONES, "TELEFONES");
    Campo("Telefones:", dbedtTELEFONES);
    dbedtDATACAD = NovoEdit(pgCadastro, "dbedtDATACAD");
    dbedtDATACAD->setMaximumWidth(120);
    ligacoes->Edit(dbedtDATACAD, "DATACAD", TDbBinding::TEdit().Data());
    Campo("Data:", dbedtDATACAD);

    dbedtCOMISSAO = NovoEdit(pgCadastro, "dbedtCOMISSAO");
    dbedtCOMISSAO->setMaximumWidth(120);
    dbedtCOMISSAO->setAlignment(Qt::AlignRight);
    // Bound with two decimal places. The "%" label beside it marks the value as a percentage, not
    // an amount, and the stretch keeps the pair at the left.
    ligacoes->Edit(dbedtCOMISSAO, "COMISSAO", TDbBinding::TEdit().Casas(2));
    auto* comissao = new QHBoxLayout;
    comissao->addWidget(dbedtCOMISSAO);
    comissao->addWidget(new QLabel("%", pgCadastro));
    comissao->addStretch(1);
    dbedtCOMISSAO->setAccessibleName("Comissão");
    Campo("Comissão:", comissao);

    dbedtSENHA = NovoEdit(pgCadastro, "dbedtSENHA");
    dbedtSENHA->setMaximumWidth(200);
    // Passwords typed into the edit are capped at 15 characters. The binding's Senha option
    // governs how the field is handled.
    dbedtSENHA->setMaxLength(15);
    ligacoes->Edit(dbedtSENHA, "SENHA", TDbBinding::TEdit().Senha());
    Campo("Senha:", dbedtSENHA);

    dbimgFOTO = new TDbImagem(pgCadastro);
    dbimgFOTO->setObjectName("dbimgFOTO");
    dbimgFOTO->setAccessibleName("Foto/Logotipo");
    // A fixed 160 by 160 size keeps the row from resizing with the loaded image. The label beside
    // it points to the context menu that holds the image options.
    dbimgFOTO->setFixedSize(160, 160);
    ligacoes->Imagem(dbimgFOTO, "FOTO");
    auto* foto = new QHBoxLayout;
    foto->addWidget(dbimgFOTO);
    foto->addWidget(new QLabel("Botão direito do Mouse\npara opções.", pgCadastro));
    foto->addStretch(1);
    Campo("Foto/Logotipo", foto);
}
