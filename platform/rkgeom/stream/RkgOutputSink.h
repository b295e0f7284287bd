#pragma once
// Where an output's bytes end up: a caller's byte array or a caller's FILE*.

#include <cstdint>
#include <cstdio>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkgOutputSink {
public:
    virtual ~RkgOutputSink();
    // Writes at the current position, overwriting or extending; false when not
    // every byte arrived.
    virtual bool Write(const std::uint8_t* bytes, std::uint32_t count) = 0;
    virtual std::uint64_t Tell() const = 0;
    virtual std::uint64_t GetSize() const = 0;
    // Moves to an absolute position at or below the size.
    virtual bool SeekTo(std::uint64_t position) = 0;
    virtual bool Flush() = 0;
    // The bytes written so far when they are held in memory, else null.
    virtual const RkgArray<std::uint8_t>* GetMemory() const { return nullptr; }
};

// Appends to (or, after a seek back, overwrites) a caller's byte array.
class PALVEX_API RkgMemoryOutputSink : public RkgOutputSink {
public:
    explicit RkgMemoryOutputSink(RkgArray<std::uint8_t>& target) noexcept;
    bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
    std::uint64_t Tell() const override { return position; }
    std::uint64_t GetSize() const override { return bytes.size; }
    bool SeekTo(std::uint64_t target) override;
    bool Flush() override { return true; }
    const RkgArray<std::uint8_t>* GetMemory() const override { return &bytes; }

private:
    RkgArray<std::uint8_t>& bytes;
    std::uint64_t position;
};

// Writes to a caller's open file, never closed here.
class PALVEX_API RkgFileOutputSink : public RkgOutputSink {
public:
    explicit RkgFileOutputSink(std::FILE* target) noexcept;
    bool Write(const std::uint8_t* bytes, std::uint32_t count) override;
    std::uint64_t Tell() const override;
    std::uint64_t GetSize() const override;
    bool SeekTo(std::uint64_t target) override;
    bool Flush() override;
    // The errno of the first write or flush that failed, 0 while none has:
    // the caller says why a save failed ("disk full"), not only that it did.
    int SystemError() const noexcept { return error; }

private:
    bool Failed();

    std::FILE* file;
    int error = 0;
};
