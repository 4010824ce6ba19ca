/*
 * Zeroes `size` bytes through `sodium_memzero`; a null pointer or zero size is skipped.
 */
#include <bolthold/core/Secret.h>

#include <sodium.h>

namespace bolthold::core {

void Wipe(void* data, std::size_t size)
{
    if (data != nullptr && size > 0)
        sodium_memzero(data, size);
}

} // namespace bolthold::core
