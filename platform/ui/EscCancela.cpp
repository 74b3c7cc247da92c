/*
 * Takes a snapshot of every field's value whenever the record set reports a state change into
 * editing, and Cancela compares the current values with it. The event filter on the form consumes
 * Esc only while editing, so during browsing Esc reaches the dialog as usual. The object is
 * parented to the form.
 */
#include "platform/ui/EscCancela.h"

#include <QDialog>
#include <QKeyEvent>

#include "platform/ui/Dialogs.h"

TEscCancela::TEscCancela(QDialog& form, TDbRecordSet& dados, std::function<void()> cancelar)
    : QObject(&form), dados_(dados), cancelar_(std::move(cancelar)) {
    form.installEventFilter(this);
    vigia_ = dados_.AddWatcher([this](TDataChange mudanca, int) {
        if (mudanca != TDataChange::State) return;
        // Leaving editing clears the snapshot; Alterado then treats the size mismatch as no
        // change.
        inicio_.clear();
        if (Editando())
            for (size_t i = 0; i < dados_.FieldCount(); ++i) inicio_.push_back(dados_.CurrentValue(static_cast<int>(i)));
    });
}

TEscCancela::~TEscCancela() { dados_.RemoveWatcher(vigia_); }

bool TEscCancela::Editando() const {
    return dados_.State() == TDataSetState::Edit || dados_.State() == TDataSetState::Insert;
}

bool TEscCancela::Alterado() const {
    if (!Editando() || inicio_.size() != dados_.FieldCount()) return false;
    for (size_t i = 0; i < inicio_.size(); ++i)
        if (!dados_.CurrentValue(static_cast<int>(i)).Equals(inicio_[i])) return true;
    return false;
}

void TEscCancela::Cancela() {
    if (Alterado() && !Dialogs().Ask("Deseja descartar as alterações?", "Cancelar")) return;
    cancelar_();
}

bool TEscCancela::eventFilter(QObject* objeto, QEvent* evento) {
    if (evento->type() == QEvent::KeyPress && static_cast<QKeyEvent*>(evento)->key() == Qt::Key_Escape &&
        Editando()) {
        Cancela();
        return true;
    }
    return QObject::eventFilter(objeto, evento);
}
