/*
 * Guards and edits the groups form's data on the data module. Deleting a group is refused while
 * the produtos table holds a row with its code, which is looked up through the shared query
 * dm_.qmuda. The complement editor methods act on dm_.qComplementos. Each one that starts a change
 * first returns false while the current group in dm_.qGrupos is itself in Edit or Insert, so a
 * complement is never started over an unsaved group.
 */
#include "backoffice/cadastros/uGruposComplementos.h"

#include "platform/ui/Dialogs.h"
#include "pos/core/funcoesSistema.h"
#include "pos/core/udm.h"

namespace {

const char* const TabelaVazia = "Tabela Vazia!";

bool ConfirmaExclusao() { return Dialogs().Ask("Confirma a exclusão do registro?", "Exclusão"); }

bool Editando(const TDbRecordSet& q) {
    return q.State() == TDataSetState::Edit || q.State() == TDataSetState::Insert;
}

} // namespace

bool TGruposComplementos::GrupoTemProdutos(int grupo) {
    // The shared query is closed before its SQL changes and again after reading, so no open result
    // is left behind for its other users.
    TDbDataSet& q = dm_.qmuda;
    q.Close();
    q.SetSQL("select grupo from produtos where grupo = :grupo");
    q.ParamByName("grupo").SetInteger(grupo);
    q.Open();
    const bool usado = !q.IsEmpty();
    q.Close();
    return usado;
}

bool TGruposComplementos::PodeExcluirGrupo() {
    TDbDataSet& grupos = dm_.qGrupos;
    if (!grupos.Active() || grupos.IsEmpty()) {
        Mensagem(1, TabelaVazia);
        return false;
    }
    if (GrupoTemProdutos(grupos.FieldByName("CODIGO").AsInteger())) {
        Mensagem(1, "Desculpe, você não pode excluir um grupo que tem produtos alocados!");
        return false;
    }
    return true;
}

bool TGruposComplementos::GrupoEmEdicao() const { return Editando(dm_.qGrupos); }

bool TGruposComplementos::BotoesHabilitados() const {
    return dm_.qGrupos.Active() && !dm_.qGrupos.IsEmpty() && !GrupoEmEdicao();
}

bool TGruposComplementos::Novo() {
    // Refused without a message, unlike the empty cases below.
    if (GrupoEmEdicao()) return false;
    // A new complement needs a current group; Alterar and Excluir check the complements instead.
    if (!dm_.qGrupos.Active() || dm_.qGrupos.IsEmpty()) {
        Mensagem(1, TabelaVazia);
        return false;
    }
    dm_.qComplementos.Append();
    return true;
}

bool TGruposComplementos::Alterar() {
    if (GrupoEmEdicao()) return false;
    if (!dm_.qComplementos.Active() || dm_.qComplementos.IsEmpty()) {
        Mensagem(1, TabelaVazia);
        return false;
    }
    dm_.qComplementos.Edit();
    return true;
}

void TGruposComplementos::Gravar() { dm_.qComplementos.Post(); }

void TGruposComplementos::Cancelar() { dm_.qComplementos.Cancel(); }

bool TGruposComplementos::Excluir() {
    if (GrupoEmEdicao()) return false;
    if (!dm_.qComplementos.Active() || dm_.qComplementos.IsEmpty()) {
        Mensagem(1, TabelaVazia);
        return false;
    }
    if (!ConfirmaExclusao()) return false;
    dm_.qComplementos.Delete();
    return true;
}
