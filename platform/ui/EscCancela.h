#pragma once
// Esc on a form whose record is being edited or inserted works as the form's
// "Cancelar" instead of closing the form and dropping what was typed: when a
// field differs from what it held when the editing began, the user is asked
// first (No keeps the editing). While the record is only browsed, Esc closes
// the form as usual.
#include <QObject>

#include <functional>
#include <vector>

#include "platform/db/DbRecordSet.h"

class QDialog;

class TEscCancela : public QObject {
public:
    // `cancelar` is the form's own "Cancelar".
    TEscCancela(QDialog& form, TDbRecordSet& dados, std::function<void()> cancelar);
    ~TEscCancela() override;

    // True while editing when a field differs from its value at the start.
    bool Alterado() const;

protected:
    bool eventFilter(QObject* objeto, QEvent* evento) override;

private:
    bool Editando() const;
    void Cancela();

    TDbRecordSet& dados_;
    std::function<void()> cancelar_;
    std::vector<TDbValue> inicio_;
    int vigia_;
};
