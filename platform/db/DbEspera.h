#pragma once
// Where the calls into the database client that may wait on the network run.
// With no waiter installed they run on the thread that makes them; a program
// with windows installs one (platform/ui/EsperaBanco.h) so its screen keeps
// painting while a statement waits on a slow or cut network.
#include <atomic>

class TDbEspera {
public:
    // A call to run, by reference to the caller's callable (nothing copied,
    // nothing allocated): valid until Executa returns.
    class TChamada {
    public:
        template <class F>
        explicit TChamada(F& f) : contexto_(&f), chama_([](void* c) { (*static_cast<F*>(c))(); }) {}
        void operator()() const { chama_(contexto_); }

    private:
        void* contexto_;
        void (*chama_)(void*);
    };

    virtual ~TDbEspera() = default;
    // Runs the call and returns when it is done; what it throws is thrown
    // here, unchanged.
    virtual void Executa(const TChamada& chamada) = 0;

    // Runs `f` through the waiter installed, or right here.
    template <class F>
    static void Chama(F&& f) {
        TDbEspera* espera = atual_.load(std::memory_order_acquire);
        if (!espera) {
            f();
            return;
        }
        espera->Executa(TChamada(f));
    }

    // Whether the screen is waiting for a call now.
    virtual bool Esperando() const { return false; }
    static bool EmEspera() {
        const TDbEspera* espera = Instalada();
        return espera && espera->Esperando();
    }

    // Installs `espera` (nullptr: calls run where they are made). Installed
    // before the program's first database call and removed after its last.
    static void Instala(TDbEspera* espera) { atual_.store(espera, std::memory_order_release); }
    static TDbEspera* Instalada() { return atual_.load(std::memory_order_acquire); }

private:
    inline static std::atomic<TDbEspera*> atual_{nullptr};
};
