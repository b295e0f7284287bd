#pragma once
// The writer every PRC stream of the library is written through: RKGEOM's bit
// stream with the write context that says which version is being written.
// Only the version fields and the string write exist so far; the write
// context's entity tables and the section writers come with the PRC writer.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/stream/RkgSerialization.h"

// The write context of one PRC file.
class PALVEX_API RkSerializationWriteContext {
public:
    // Both version fields receive `version`.
    explicit RkSerializationWriteContext(std::uint32_t version) noexcept
        : version(version), thirdVersion(version) {}

    std::uint32_t GetVersion() const noexcept { return version; }
    std::uint32_t GetThirdVersion() const noexcept { return thirdVersion; }
    void SetThirdVersion(std::uint32_t value) noexcept { thirdVersion = value; }

private:
    std::uint32_t version;
    std::uint32_t thirdVersion;
};

class PALVEX_API RkSerialization : public RkgSerialization {
public:
    RkSerialization() = default;
    ~RkSerialization() override;

    // The context's version; 0 without a context.
    std::uint32_t GetVersion() const override;
    // The context's third version; 0 without a context.
    std::uint32_t GetThirdVersion() const;
    using RkgSerialization::WriteString;
    // A string as RkDeserialization::ReadString reads it back.
    std::uint32_t WriteString(const RkString& text);

    RkSerializationWriteContext* GetWriteContext() const noexcept { return writeContext; }
    // The context is not owned.
    void SetWriteContext(RkSerializationWriteContext* context) noexcept { writeContext = context; }

private:
    RkSerializationWriteContext* writeContext = nullptr;
};
