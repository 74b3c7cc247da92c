/*
 * Keeps the previous and next buttons' enabled state in step with a record set, through a watcher
 * added at construction and removed at destruction. Any change the record set reports re-runs
 * Atualiza. Move shows a failed move as an error box instead of letting it escape the click.
 */
#include "platform/ui/DbNavegador.h"

#include <QAbstractButton>

#include "platform/db/DbRecordSet.h"
#include "platform/ui/Dialogs.h"

namespace {

template <class F>
void Move(F&& f) {
    try {
        f();
    } catch (const std::exception& e) {
        Dialogs().ShowTyped(MessageType::Error, e.what());
    }
}

} // namespace

TDbNavegador::TDbNavegador(TDbRecordSet& dados, QAbstractButton* anterior, QAbstractButton* proximo, QObject* parent)
    : QObject(parent), dados_(dados), anterior_(anterior), proximo_(proximo),
      vigia_(dados.AddWatcher([this](TDataChange, int) { Atualiza(); })) {
    connect(anterior, &QAbstractButton::clicked, this, [this] { Move([this] { dados_.Prior(); }); });
    connect(proximo, &QAbstractButton::clicked, this, [this] { Move([this] { dados_.Next(); }); });
    Atualiza();
}

TDbNavegador::~TDbNavegador() { dados_.RemoveWatcher(vigia_); }

void TDbNavegador::Atualiza() {
    // With this check, at record 1 of 3 only next is enabled, and at record 3 of 3 only previous
    // is enabled.
    const bool navegando = dados_.State() == TDataSetState::Browse && !dados_.IsEmpty();
    const int n = navegando ? dados_.RecNo() : 0;
    if (anterior_) anterior_->setEnabled(navegando && n > 1);
    if (proximo_) proximo_->setEnabled(navegando && n < dados_.RecordCount());
}
