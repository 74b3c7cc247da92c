#include "platform/ui/EsperaBanco.h"

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>
#include <QTimerEvent>

#include <algorithm>
#include <utility>

TEsperaBanco::TEsperaBanco() : trabalhador_([this] { Trabalha(); }) { TDbEspera::Instala(this); }

TEsperaBanco::~TEsperaBanco() {
    if (TDbEspera::Instalada() == this) TDbEspera::Instala(nullptr);
    {
        std::lock_guard lock(mutex_);
        fim_ = true;
    }
    temTarefa_.notify_one();
    trabalhador_.join();
}

bool TEsperaBanco::NaThreadDaTela() const {
    const QCoreApplication* app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

void TEsperaBanco::Executa(const TChamada& chamada) {
    if (!NaThreadDaTela() || esperando_) {
        chamada();
        return;
    }
    TTarefa tarefa;
    tarefa.chamada = &chamada;
    esperando_ = true;
    bool pronta;
    {
        std::unique_lock lock(mutex_);
        tarefa_ = &tarefa;
        temTarefa_.notify_one();
        pronta = terminou_.wait_for(lock, EsperaSemTela, [&] { return tarefa.pronta; });
    }
    if (!pronta) EsperaComTela(tarefa);
    esperando_ = false;
    if (tarefa.erro) std::rethrow_exception(tarefa.erro);
}

void TEsperaBanco::Trabalha() {
    std::unique_lock lock(mutex_);
    for (;;) {
        temTarefa_.wait(lock, [this] { return fim_ || tarefa_; });
        if (!tarefa_) return;
        TTarefa* tarefa = std::exchange(tarefa_, nullptr);
        lock.unlock();
        std::exception_ptr erro;
        try {
            (*tarefa->chamada)();
        } catch (...) {
            erro = std::current_exception();
        }
        lock.lock();
        tarefa->erro = erro;
        tarefa->pronta = true;
        // Posted under the lock: the loop lives until the screen's thread
        // has seen the call done.
        if (tarefa->laco) QCoreApplication::postEvent(tarefa->laco, new QEvent(QEvent::Quit));
        terminou_.notify_one();
    }
}

void TEsperaBanco::EsperaComTela(TTarefa& tarefa) {
    QEventLoop laco;
    {
        std::lock_guard lock(mutex_);
        if (tarefa.pronta) return;
        tarefa.laco = &laco;
    }
    auto* tela = qobject_cast<QGuiApplication*>(QCoreApplication::instance());
    if (tela) QGuiApplication::setOverrideCursor(QCursor(Qt::WaitCursor));
    nivelDaEspera_ = QThread::currentThread()->loopLevel() + 1;
    QCoreApplication::instance()->installEventFilter(this);
    laco.exec(QEventLoop::ExcludeUserInputEvents);
    {
        // The loop ends early only when the program is told to quit: the
        // rest of the call is waited for plainly.
        std::unique_lock lock(mutex_);
        terminou_.wait(lock, [&] { return tarefa.pronta; });
    }
    QCoreApplication::instance()->removeEventFilter(this);
    nivelDaEspera_ = -1;
    if (tela) QGuiApplication::restoreOverrideCursor();
    EntregaTimersRetidos();
}

bool TEsperaBanco::eventFilter(QObject* objeto, QEvent* evento) {
    // Only the wait's own loop holds timers: a dialog opened meanwhile runs
    // a loop of its own, deeper, with its timers.
    if (evento->type() != QEvent::Timer || QThread::currentThread()->loopLevel() != nivelDaEspera_) return false;
    const int id = static_cast<QTimerEvent*>(evento)->timerId();
    const bool visto = std::any_of(retidos_.begin(), retidos_.end(),
                                   [&](const TTimerRetido& r) { return r.objeto == objeto && r.id == id; });
    if (!visto) retidos_.push_back({objeto, id});
    return true;
}

void TEsperaBanco::EntregaTimersRetidos() {
    const std::vector<TTimerRetido> retidos = std::exchange(retidos_, {});
    QAbstractEventDispatcher* despachante = QAbstractEventDispatcher::instance();
    for (const TTimerRetido& r : retidos) {
        if (!r.objeto || !despachante) continue;
        // A timer stopped meanwhile gets no tick.
        const auto ativos = despachante->registeredTimers(r.objeto);
        if (std::any_of(ativos.begin(), ativos.end(), [&](const auto& t) { return t.timerId == r.id; }))
            QCoreApplication::postEvent(r.objeto, new QTimerEvent(r.id));
    }
}
