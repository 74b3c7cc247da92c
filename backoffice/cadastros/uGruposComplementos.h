#pragma once
// What the groups form does with the data beyond the registration family:
// a group is deleted only while no product uses it, and the complements of
// the current group (DM.qComplementos, a detail of DM.qGrupos) are inserted,
// edited, saved, cancelled and deleted by a small editor. The data module
// gives a new complement its code and commits every complement written or
// deleted.
class TDM;

class TGruposComplementos {
public:
    explicit TGruposComplementos(TDM& dm) : dm_(dm) {}

    // Whether the current group may be deleted: not while products use it
    // ("Desculpe, você não pode excluir um grupo que tem produtos
    // alocados!"), nor when there is no group ("Tabela Vazia!"); the form then
    // asks and deletes as every registration does.
    bool PodeExcluirGrupo();
    // Whether some product uses the group.
    bool GrupoTemProdutos(int grupo);

    // The complement buttons ("Novo", "Alterar", "Excluir") can be used: a
    // current group exists and is not being edited or inserted.
    bool BotoesHabilitados() const;

    // Each answers whether a complement is now being edited (the editing
    // panel shows). Without a group (Novo) or a complement (Alterar): "Tabela
    // Vazia!".
    bool Novo();
    bool Alterar();
    // Saves the complement being edited. A refusal (a required field left
    // empty) raises and leaves it in editing.
    void Gravar();
    void Cancelar();
    // Asks for confirmation and deletes the current complement; "Tabela
    // Vazia!" when the group has none. True when it was deleted.
    bool Excluir();

private:
    bool GrupoEmEdicao() const;

    TDM& dm_;
};
