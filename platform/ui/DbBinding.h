#pragma once
// The data-aware controls of one form over one record set. Each control
// shows a field of the current record and writes into it:
//  - the controls follow the record set: opening, closing, moving, a new
//    record (with its defaults), a cancel and a field set by code show at once;
//  - only what a user action changed is written: a click, a choice or a
//    step reaches its field at once; a typed edit as soon as it holds a
//    valid value (a half-typed number waits), and once more when a post
//    starts, so a value that does not fit its field stops the post with a
//    clear message. A control nobody touched writes nothing: a number stored
//    with more places than its edit shows keeps them, a spin box shows and
//    keeps a stored number beyond its range, a flag keeps a null, and a list keeps a value
//    none of its items holds (showing the value itself). A number typed
//    takes at most the places its edit shows; an integer is read as an
//    integer, within its column;
//  - controls are editable only while the record is being edited or
//    inserted (the form's "Alterar"/"Incluir" starts that), never by typing.
// Fields are found by name whenever they are used, so the record set may be
// closed, given another statement and opened again.
#include <QObject>
#include <QPointer>

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <utility>
#include <vector>

#include "platform/db/DbRecordSet.h"

class QAbstractButton;
class QButtonGroup;
class QCheckBox;
class QComboBox;
class QLineEdit;
class QSpinBox;
class QWidget;
class TDbImagem;
struct TDbMascara;

class TDbBinding : public QObject {
    Q_OBJECT
public:
    explicit TDbBinding(TDbRecordSet& dados, QObject* parent = nullptr);
    ~TDbBinding() override;

    struct TEdit {
        bool maiusculas = true;      // typed letters become capitals
        std::string mascara;         // edit mask (see TDbMascara), e.g. "00.000-000;1;_"
        int digitos = 0;             // a whole number shown with leading zeros to this width
        int casas = -1;              // places of a number; -1: the field's own (2 for floating point)
        bool somenteLeitura = false; // shown, never written (a code the database gives)
        // A password: never shown (the field keeps a hash), typed hidden;
        // an edit left empty leaves the field as it is, which its placeholder
        // says on a record already stored.
        bool senha = false;

        // Written as TEdit().Digitos(4).SomenteLeitura(), and so on.
        TEdit& Mascara(std::string m) { mascara = std::move(m); return *this; }
        // The registrations' date mask.
        TEdit& Data() { return Mascara("!99/99/0000;1;_"); }
        TEdit& Digitos(int n) { digitos = n; return *this; }
        TEdit& Casas(int n) { casas = n; return *this; }
        TEdit& SomenteLeitura() { somenteLeitura = true; return *this; }
        TEdit& Senha() { senha = true; return *this; }
        TEdit& SemMaiusculas() { maiusculas = false; return *this; }
    };
    void Edit(QLineEdit* edit, const std::string& campo, TEdit opcoes);
    void Edit(QLineEdit* edit, const std::string& campo) { Edit(edit, campo, TEdit{}); }
    // Gives a bound edit another mask ("" removes it) and shows its field
    // again through it: a field whose mask depends on the record (a CPF or a
    // CNPJ by person type).
    void Mascara(QLineEdit* edit, const std::string& mascara);
    // A whole number in a spin box. The range the box has is the field's
    // rule: steps stop at its bounds; a number typed past it is kept as
    // typed and refused at the post naming the field ("O campo "Vezes"
    // deve estar entre 1 e 99."), never cut to fit. A stored value beyond
    // the rule is shown and saved as it is while untouched; any other
    // number must keep to the rule (a step from it lands on the nearest
    // bound). The box's own range becomes wider than the rule, so that
    // numbers can be typed.
    void Numero(QSpinBox* spin, const std::string& campo);
    // A flag: `marcado` when ticked, `desmarcado` when not.
    void Marca(QCheckBox* marca, const std::string& campo, std::string marcado = "S", std::string desmarcado = "N");
    // A choice: the button of id i stores valores[i]; a value of no button
    // shows none ticked.
    void Opcoes(QButtonGroup* grupo, const std::string& campo, std::vector<TDbValue> valores);
    // A list of fixed items (shown text, stored value). An editable combo
    // also stores free text typed into it, as typed (port names, queue names).
    void Lista(QComboBox* lista, const std::string& campo, std::vector<std::pair<std::string, TDbValue>> itens);
    // A list read from another record set: shows `mostrado`, stores `chave`.
    // The list follows that record set (opened, closed, read again).
    void Lookup(QComboBox* lista, const std::string& campo, TDbRecordSet& origem, const std::string& chave,
                const std::string& mostrado);
    // A picture in a blob field.
    void Imagem(TDbImagem* imagem, const std::string& campo);
    // A bound control that shows its field and never writes it (a flag that
    // another action of the form sets).
    void SomenteLeitura(QWidget* controle);

    // The current record into every control.
    void Mostra();
    // The typed edits into the current record (edit or insert state only);
    // the other controls wrote their changes when they were made.
    void Grava();
    // What the stored codes of `campo` mean on the form: the texts of its
    // option buttons, of its fixed list, "Sim"/"Não" of its check box, the
    // names of a lookup's rows as read now ({"0", "Normal"}...); empty for a
    // field bound otherwise.
    std::vector<std::pair<std::string, std::string>> Significados(const std::string& campo) const;
    // The fields the user writes through the controls (every bound field
    // but those shown only), in the order they were bound.
    std::vector<std::string> CamposEditaveis() const;
    // The name the user knows `campo` by: the label of its control (its
    // accessible name, the label that names it, its own text or title);
    // empty for a field no control shows.
    std::string Rotulo(const std::string& campo) const;
    TDbRecordSet& Dados() { return dados_; }

protected:
    // A click into a masked edit with nothing typed puts the cursor on its
    // first place, so the digits go where they belong.
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    struct TLigacao {
        std::string campo;
        QPointer<QWidget> controle;  // what the user knows the field by
        std::function<void()> mostra;
        std::function<void()> grava;  // an edit's typed text at the post; empty for the other controls
        std::function<void(bool)> habilita;
        std::function<std::vector<std::pair<std::string, std::string>>()> significados;
        bool somenteLeitura = false;
    };
    void Liga(TLigacao ligacao);
    void Avisado(TDataChange mudanca, int campo);
    bool Editando() const;
    void Habilita();
    const TDbValue& Valor(const std::string& campo) const;
    // The whole number the current record holds stored in the field (not
    // what an edit made of it); none when null or inserting.
    std::optional<int> Guardado(const std::string& campo) const;
    // Writes a control's value into its field (edit or insert state only).
    void Escreve(const std::string& campo, const TDbValue& valor);
    // The same from a control's signal: a refused value is shown as an
    // error and the control shows the field again (nothing may throw into Qt).
    void EscreveDoControle(const std::string& campo, const std::function<TDbValue()>& valor);

    TDbRecordSet& dados_;
    int vigia_;
    std::vector<std::pair<TDbRecordSet*, int>> outrasVigias_;
    std::vector<TLigacao> ligacoes_;
    struct TMascaraEdit {
        QPointer<QLineEdit> edit;
        std::string campo;
        std::shared_ptr<TDbMascara> mascara;
    };
    std::vector<TMascaraEdit> mascaras_;
    std::string escrevendo_;  // the field a control is writing right now
};
