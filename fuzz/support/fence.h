// An input handed over so that it ends where an unmapped page begins. The libraries the readers
// call are not instrumented, so a read past the end of a heap block would go unseen; one past
// this end faults.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include <sys/mman.h>
#include <unistd.h>

struct Fenced {
    uint8_t* base = nullptr;
    std::size_t room = 0;
};

inline const uint8_t* fence(Fenced& f, const uint8_t* data, std::size_t size) {
    const std::size_t page = std::size_t(sysconf(_SC_PAGESIZE));
    const std::size_t need = size ? (size + page - 1) / page * page : page;
    if (need > f.room) {
        if (f.base) munmap(f.base, f.room + page);
        void* p =
            mmap(nullptr, need + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        if (p == MAP_FAILED || mprotect(static_cast<uint8_t*>(p) + need, page, PROT_NONE) != 0)
            __builtin_trap();
        f.base = static_cast<uint8_t*>(p);
        f.room = need;
    }
    uint8_t* at = f.base + f.room - size;
    if (size) std::memcpy(at, data, size);
    return at;
}
