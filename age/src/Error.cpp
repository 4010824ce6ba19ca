/*
 * Maps each ErrorKind to a fixed short name. A value outside the enumerators falls through the
 * switch to "unknown".
 */
#include <bolthold/age/Error.h>

namespace bolthold::age {

const char* KindName(ErrorKind kind) noexcept
{
    switch (kind) {
    case ErrorKind::NoIdentityMatched:
        return "no identity matched";
    case ErrorKind::HeaderMalformed:
        return "header malformed";
    case ErrorKind::HeaderMacFailed:
        return "header MAC failed";
    case ErrorKind::PayloadDamaged:
        return "payload damaged";
    case ErrorKind::PayloadTruncated:
        return "payload truncated";
    case ErrorKind::KeyMalformed:
        return "key malformed";
    case ErrorKind::Io:
        return "input/output";
    }
    return "unknown";
}

} // namespace bolthold::age
