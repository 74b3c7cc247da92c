#pragma once
// The requests of the REST server that may wait, at once, on a row another
// terminal holds locked. Such a wait keeps its worker for the whole lock
// time-out (the client library gives no thread back meanwhile), so without a
// bound enough requests on locked rows (a waiter's app retrying, a tab being
// paid at the counter) would take every worker and keep the other events
// waiting. A request first tries without waiting; only one that found a row
// locked and got a place here tries again waiting; the others are answered
// at once that the tab is in use.
#include <cstddef>
#include <mutex>

class TEsperasPorBloqueio {
public:
    explicit TEsperasPorBloqueio(size_t maximo) : maximo_(maximo) {}
    TEsperasPorBloqueio(const TEsperasPorBloqueio&) = delete;
    TEsperasPorBloqueio& operator=(const TEsperasPorBloqueio&) = delete;

    // One place, held while the object lives; none when every place is taken.
    class TVez {
    public:
        explicit TVez(TEsperasPorBloqueio& esperas);
        ~TVez();
        TVez(const TVez&) = delete;
        TVez& operator=(const TVez&) = delete;
        explicit operator bool() const { return minha_; }

    private:
        TEsperasPorBloqueio& esperas_;
        bool minha_ = false;
    };

private:
    const size_t maximo_;
    std::mutex mutex_;
    size_t esperando_ = 0;
};
