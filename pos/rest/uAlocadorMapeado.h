#pragma once
// An allocator whose large blocks (from `Grande` bytes on) are memory
// mappings of their own, given back to the system as soon as they are freed;
// small ones come from the heap. The HTTP layer keeps request bodies with it:
// a body of megabytes that is read and dropped leaves nothing behind, where
// the heap would keep its pages for later in every thread that held one.
#include <sys/mman.h>

#include <cstddef>
#include <cstdlib>
#include <new>

template <typename T, std::size_t Grande = 256 * 1024>
class TAlocadorMapeado {
public:
    using value_type = T;
    template <typename U>
    struct rebind {
        using other = TAlocadorMapeado<U, Grande>;
    };

    TAlocadorMapeado() = default;
    template <typename U>
    TAlocadorMapeado(const TAlocadorMapeado<U, Grande>&) {}

    T* allocate(std::size_t n) {
        if (n > static_cast<std::size_t>(-1) / sizeof(T)) throw std::bad_array_new_length();
        const std::size_t bytes = n * sizeof(T);
        void* p = bytes < Grande ? std::malloc(bytes)
                                 : mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == nullptr || p == MAP_FAILED) throw std::bad_alloc();
        return static_cast<T*>(p);
    }
    void deallocate(T* p, std::size_t n) {
        const std::size_t bytes = n * sizeof(T);
        if (bytes < Grande) std::free(p);
        else munmap(p, bytes);
    }

    template <typename U>
    bool operator==(const TAlocadorMapeado<U, Grande>&) const { return true; }
};
