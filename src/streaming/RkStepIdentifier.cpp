#include "streaming/RkStepIdentifier.h"

#include "base/RkGraphics.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"

namespace {

// From this version the pair is a persistent identifier with a byte count,
// and from the last one the persistent identifier alone.
constexpr std::uint32_t kFlaggedPairVersion = 3336;
constexpr std::uint32_t kCountedPairVersion = 4029;
constexpr std::uint32_t kPersistentOnlyVersion = 4195;
// The byte count of a persistent identifier, and the count of the counted
// form that carries one as an Integer.
constexpr std::int32_t kIdentifierBytes = 4;
constexpr std::uint32_t kCountedIdentifierLength = 8;
constexpr std::uint32_t kCountedEmptyLength = 5;
constexpr std::uint32_t kCountedHeaderBytes = 4;
constexpr std::uint32_t kCharacterBits = 8;

std::uint32_t Failed(RkDeserialization& stream) {
    stream.Fail(kRkgInputDamaged);
    return 0;
}

// The flagged form: the byte count is checked against what is left before
// anything is read into a buffer for it.
std::uint32_t ReadFlaggedPair(RkIdentifierTriple& pair, RkDeserialization& stream) {
    std::uint32_t has = 0;
    if (stream.ReadBoolean(has) == 0) {
        return Failed(stream);
    }
    if (has == 0) {
        return 1;
    }
    std::uint32_t cad = 0;
    std::uint32_t hasPersistent = 0;
    if (stream.ReadUnsignedInteger(cad) == 0 || stream.ReadBoolean(hasPersistent) == 0) {
        return Failed(stream);
    }
    pair.CadIdentifier = cad;
    if (hasPersistent == 0) {
        return 1;
    }
    std::int32_t count = 0;
    if (stream.ReadInteger(count) == 0 || count < 0 ||
        !palvex::detail::CountFits(*stream.GetInput(), static_cast<std::uint32_t>(count), kCharacterBits)) {
        return Failed(stream);
    }
    RkgArray<std::uint8_t> bytes;
    bytes.Reserve(static_cast<std::uint32_t>(count));
    for (std::int32_t i = 0; i < count; ++i) {
        std::uint8_t c = 0;
        if (stream.ReadCharacter(c) == 0) {
            return Failed(stream);
        }
        bytes.Append(c);
    }
    if (count == kIdentifierBytes) {
        pair.CadPersistentIdentifier = ReadBigEndianUInt32(bytes.data);
    }
    return 1;
}

std::uint32_t ReadCountedPair(RkIdentifierTriple& pair, RkDeserialization& stream) {
    std::uint32_t length = 0;
    if (stream.ReadUnsignedInteger(length) == 0) {
        return Failed(stream);
    }
    if (length < kCountedEmptyLength) {
        return 1;
    }
    if (length == kCountedIdentifierLength) {
        std::int32_t persistent = 0;
        if (stream.ReadInteger(persistent) == 0) {
            return Failed(stream);
        }
        pair.CadPersistentIdentifier = static_cast<std::uint32_t>(persistent);
        return 1;
    }
    if (!palvex::detail::CountFits(*stream.GetInput(), length - kCountedHeaderBytes, kCharacterBits)) {
        return Failed(stream);
    }
    for (std::uint32_t i = 0; i < length - kCountedHeaderBytes; ++i) {
        std::uint8_t ignored = 0;
        if (stream.ReadCharacter(ignored) == 0) {
            return Failed(stream);
        }
    }
    return 1;
}

}  // namespace

std::uint32_t WriteStepIdentifier(const RkIdentifierTriple& pair, RkSerialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    const std::uint32_t cad = pair.CadIdentifier;
    const std::uint32_t persistent = pair.CadPersistentIdentifier;
    if (version < kFlaggedPairVersion) {
        stream.WriteUnsignedInteger(cad);
    } else if (version < kCountedPairVersion) {
        const bool has = cad != 0 || persistent != 0;
        stream.WriteBoolean(has ? 1 : 0);
        if (has) {
            stream.WriteUnsignedInteger(cad);
            stream.WriteBoolean(persistent != 0 ? 1 : 0);
            if (persistent != 0) {
                std::uint8_t bytes[kIdentifierBytes];
                WriteBigEndianUInt32(persistent, bytes);
                stream.WriteInteger(kIdentifierBytes);
                for (const std::uint8_t b : bytes) {
                    stream.WriteCharacter(b);
                }
            }
        }
    } else if (version < kPersistentOnlyVersion) {
        // From here the layouts hold the persistent identifier alone: the
        // CAD identifier, which names the entity in one CAD session only,
        // has no field to travel in and a read leaves it 0.
        if (persistent != 0) {
            stream.WriteUnsignedInteger(kCountedIdentifierLength);
            stream.WriteInteger(static_cast<std::int32_t>(persistent));
        } else {
            stream.WriteUnsignedInteger(0);
        }
    } else {
        stream.WriteUnsignedInteger(persistent);
    }
    return 1;
}

std::uint32_t ReadStepIdentifier(RkIdentifierTriple& pair, RkDeserialization& stream) {
    const std::uint32_t version = stream.GetVersion();
    if (version < kFlaggedPairVersion) {
        std::uint32_t cad = 0;
        if (stream.ReadUnsignedInteger(cad) == 0) {
            return Failed(stream);
        }
        if (cad != 0) {
            pair.CadIdentifier = cad;
        }
        return 1;
    }
    if (version < kCountedPairVersion) {
        return ReadFlaggedPair(pair, stream);
    }
    if (version < kPersistentOnlyVersion) {
        return ReadCountedPair(pair, stream);
    }
    std::uint32_t persistent = 0;
    if (stream.ReadUnsignedInteger(persistent) == 0) {
        return Failed(stream);
    }
    pair.CadPersistentIdentifier = persistent;
    return 1;
}
