#pragma once
// Where an input's bytes come from: caller bytes or a caller's FILE*. Reads
// are at absolute positions, so inputs over one source keep their own.

#include <cstdint>
#include <cstdio>

#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkgInputSource {
public:
    virtual ~RkgInputSource();
    // Bytes read at `position` (fewer at the end), or -1 on a read error.
    virtual std::int64_t ReadAt(std::uint64_t position, std::uint8_t* target, std::uint32_t count) = 0;
    virtual std::uint64_t GetSize() const = 0;
};

// Caller bytes, not copied; they outlive the source.
class PALVEX_API RkgMemoryInputSource : public RkgInputSource {
public:
    RkgMemoryInputSource(const std::uint8_t* bytes, std::uint32_t size) noexcept : data(bytes), length(size) {}
    std::int64_t ReadAt(std::uint64_t position, std::uint8_t* target, std::uint32_t count) override;
    std::uint64_t GetSize() const override { return length; }

private:
    const std::uint8_t* data;
    std::uint32_t length;
};

// A caller's open file, never closed here; size 0 takes the file's size.
class PALVEX_API RkgFileInputSource : public RkgInputSource {
public:
    explicit RkgFileInputSource(std::FILE* source, std::uint64_t size = 0) noexcept;
    std::int64_t ReadAt(std::uint64_t position, std::uint8_t* target, std::uint32_t count) override;
    std::uint64_t GetSize() const override { return length; }

private:
    std::FILE* file;
    std::uint64_t length;
};
