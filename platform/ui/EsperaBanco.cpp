#include "platform/ui/EsperaBanco.h"

#include <QAbstractEventDispatcher>
#include <QCursor>
#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>
#include <QThread>

#include "platform/ui/InputLock.h"


namespace {

// How long a side looks for the other's word before it sleeps: a wake-up
// from sleep costs tens of microseconds, the calls of a statement come one
// after the other.
constexpr auto Giro = std::chrono::microseconds(20);

// Looking again without giving the processor up: a yield can cost a whole
// time slice on a busy machine.
inline void Pausa() {
#if defined(__x86_64__) || defined(__i386__)
    __builtin_ia32_pause();
#endif
}

template <class F>
bool Gira(F pronto) {
    const auto fim = std::chrono::steady_clock::now() + Giro;
    do {
        if (pronto()) return true;
        Pausa();
    } while (std::chrono::steady_clock::now() < fim);
    return false;
}

}  // namespace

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
    {
        std::lock_guard lock(mutex_);
        tarefa_ = &tarefa;
    }
    temTarefa_.notify_one();
    const auto pronta = [&] { return tarefa.pronta.load(std::memory_order_acquire); };
    if (!Gira(pronta)) {
        std::unique_lock lock(mutex_);
        if (!terminou_.wait_for(lock, EsperaSemTela, pronta)) {
            lock.unlock();
            EsperaComTela(tarefa);
        }
    }
    esperando_ = false;
    if (tarefa.erro) std::rethrow_exception(tarefa.erro);
}

void TEsperaBanco::Trabalha() {
    const auto temAlgo = [this] { return fim_ || tarefa_ != nullptr; };
    for (;;) {
        if (!Gira(temAlgo)) {
            std::unique_lock lock(mutex_);
            temTarefa_.wait(lock, temAlgo);
        }
        TTarefa* tarefa = tarefa_.exchange(nullptr);
        if (!tarefa) return;
        std::exception_ptr erro;
        try {
            (*tarefa->chamada)();
        } catch (...) {
            erro = std::current_exception();
        }
        std::lock_guard lock(mutex_);
        tarefa->erro = erro;
        // Told before it is marked done: once done, the task and its loop
        // may be gone.
        if (tarefa->laco) QCoreApplication::postEvent(tarefa->laco, new QEvent(QEvent::Quit));
        tarefa->pronta.store(true, std::memory_order_release);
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
    // Timers are left out of this loop (not swallowed: one due fires once
    // after the wait, and the loop sleeps instead of being woken by it); a
    // dialog opened meanwhile runs a loop of its own, with its timers.
    laco.exec(QEventLoop::ExcludeUserInputEvents | QEventLoop::X11ExcludeTimers);
    {
        // The loop ends early only when the program is told to quit: the
        // rest of the call is waited for plainly.
        std::unique_lock lock(mutex_);
        terminou_.wait(lock, [&] { return tarefa.pronta.load(); });
    }
    if (tela) QGuiApplication::restoreOverrideCursor();
}

int TEsperaBanco::DescartaEntradaRetida() {
    if (!QCoreApplication::instance()) return 0;
    const long antes = InputLock::SwallowedPresses();
    {
        InputLock::Guard trava;
        // The window system's queue woken, so input it holds back is handed
        // out now, to the lock; timers stay for later.
        if (QAbstractEventDispatcher* despachante = QCoreApplication::eventDispatcher()) despachante->wakeUp();
        QCoreApplication::processEvents(QEventLoop::X11ExcludeTimers);
    }
    return static_cast<int>(InputLock::SwallowedPresses() - antes);
}
