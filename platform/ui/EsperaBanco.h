#pragma once
// The database calls of the screen's thread run on a thread of their own
// while the screen waits for them, so a statement waiting on a slow or cut
// network does not leave the windows blank.
//
// A call made on the screen's thread is handed to one worker thread (calls
// in order, one at a time) and waited for: first briefly, both sides looking
// for the other's word a moment before they sleep (the calls of a statement
// come in a burst), so a quick statement costs only the hand-over; after
// EsperaSemTela, in a nested event loop that paints (expose, resize, paint)
// under the wait cursor but holds the user's keys and clicks (delivered
// after, in order) and the timers (left out of the loop: one due fires once
// after), so
// neither re-enters the database layer in the middle of a call; the held
// input can be dropped instead (DescartaEntradaRetida). Calls posted
// to the screen's thread are delivered meanwhile, as in any event loop. A
// dialog opened meanwhile runs its own loop with its input and timers as
// usual. A call made on any other thread, or while the screen already waits
// for one (a paint that reads), runs where it is made: the client library
// serialises the calls on one connection.
//
// Installed for its lifetime (one at a time), with a QApplication; the
// program's database work and its other threads' must end before it does.
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

#include "platform/db/DbEspera.h"

class QEventLoop;

class TEsperaBanco final : public TDbEspera {
public:
    TEsperaBanco();
    ~TEsperaBanco() override;

    void Executa(const TChamada& chamada) override;
    bool Esperando() const override { return esperando_; }

    // Drops the keys and clicks held during the waits that are still to be
    // delivered (a wait that ended in a lost connection: what was typed
    // meanwhile was typed blind, and replayed later it would act on another
    // screen). How many key presses and clicks were dropped.
    static int DescartaEntradaRetida();

    // How long a call may take before the screen is painted meanwhile.
    std::chrono::milliseconds EsperaSemTela{100};

private:
    struct TTarefa {
        const TChamada* chamada = nullptr;
        std::exception_ptr erro;
        std::atomic<bool> pronta{false};
        QEventLoop* laco = nullptr;  // to be told when it is done
    };

    bool NaThreadDaTela() const;
    void Trabalha();
    void EsperaComTela(TTarefa& tarefa);

    std::mutex mutex_;
    std::condition_variable temTarefa_;
    std::condition_variable terminou_;
    std::atomic<TTarefa*> tarefa_{nullptr};
    std::atomic<bool> fim_{false};
    bool esperando_ = false;  // the screen's thread is waiting for a call
    std::thread trabalhador_;
};
