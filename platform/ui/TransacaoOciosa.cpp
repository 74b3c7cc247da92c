#include "platform/ui/TransacaoOciosa.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QThread>

#include <exception>

#include "platform/db/DbEspera.h"
#include "platform/db/DbTransaction.h"

TTransacaoOciosa::TTransacaoOciosa(TDbTransaction& transacao) : transacao_(transacao) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread()) return;
    if (QAbstractEventDispatcher* despachante = QAbstractEventDispatcher::instance())
        conexao_ = QObject::connect(despachante, &QAbstractEventDispatcher::aboutToBlock, [this] { Encerra(); });
}

TTransacaoOciosa::~TTransacaoOciosa() { QObject::disconnect(conexao_); }

void TTransacaoOciosa::Encerra() {
    // The commit's own wait paints the screen in a loop that comes back here.
    if (encerrando_ || TDbEspera::EmEspera()) return;
    encerrando_ = true;
    try {
        transacao_.EndIfUnwritten();
    } catch (const std::exception&) {
        // A broken connection is told by its next use. A unit that wrote
        // nothing loses nothing by a rollback, which leaves no open
        // transaction to try again at every wait.
        try {
            transacao_.Rollback();
        } catch (const std::exception&) {
            // tried again at the next wait
        }
    }
    encerrando_ = false;
}
