#pragma once

#include <cstddef>
#include <cstring>

namespace kodrel {

// Lines are mostly a few dozen bytes: copied in words of eight, the last word
// overlapping the one before, without a call into the C library.
inline void CopyShort(char* to, const char* from, std::size_t size)
{
    if (size < 8) {
        for (std::size_t i = 0; i < size; ++i)
            to[i] = from[i];
        return;
    }
    if (size > 128) {
        std::memcpy(to, from, size);
        return;
    }
    for (std::size_t i = 0; i + 8 <= size; i += 8)
        std::memcpy(to + i, from + i, 8);
    std::memcpy(to + size - 8, from + size - 8, 8);
}

}  // namespace kodrel
