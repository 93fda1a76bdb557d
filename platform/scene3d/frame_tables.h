// The frame's large tables: left unset when they grow, and in huge pages
// where the system grants them.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <utility>
#include <vector>

#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace scene3d {

// Large tables in whole 2 MB pages, which the system is asked to back with
// huge pages: the vertex tables of a big terrain are read out of order, and
// with small pages most of those reads would miss the address cache.
constexpr size_t kHugePage = size_t(2) << 20;
constexpr size_t kHugeFrom = size_t(4) << 20;
inline void* AllocateLarge(size_t bytes) {
    const size_t whole = (bytes + kHugePage - 1) / kHugePage * kHugePage;
    void* p = std::aligned_alloc(kHugePage, whole);
    if (!p) throw std::bad_alloc();
#if defined(__linux__)
    madvise(p, whole, MADV_HUGEPAGE);  // advice only: refused, the pages stay small
#endif
    return p;
}

// An allocator whose resize leaves trivial elements unset: the frame's
// tables are written in full by the stage that owns them before any read.
template <class T>
struct Unset : std::allocator<T> {
    template <class U>
    struct rebind {
        using other = Unset<U>;
    };
    Unset() = default;
    template <class U>
    Unset(const Unset<U>&) noexcept {}
    T* allocate(size_t n) {
        if (n > kHugeFrom / sizeof(T)) return static_cast<T*>(AllocateLarge(n * sizeof(T)));
        return std::allocator<T>::allocate(n);
    }
    void deallocate(T* p, size_t n) noexcept {
        if (n > kHugeFrom / sizeof(T)) std::free(p);
        else std::allocator<T>::deallocate(p, n);
    }
    template <class U>
    void construct(U* p) noexcept {
        ::new (static_cast<void*>(p)) U;
    }
    template <class U, class... A>
    void construct(U* p, A&&... a) {
        ::new (static_cast<void*>(p)) U(std::forward<A>(a)...);
    }
};
template <class T>
using Table = std::vector<T, Unset<T>>;

}  // namespace scene3d
