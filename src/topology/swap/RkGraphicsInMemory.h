#pragma once
// The face graphics of a topological context kept in memory while its
// topology is swapped out, in a run form.

#include <cstdint>

#include "base/RkGraphics.h"
#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// One code per face, in the order of the context's face collection: 0 no
// graphics; 1 the graphics of the last record; 3 a new record follows (bit
// 0: has graphics, bit 1: a record follows). One record per change of
// graphics, so uniform faces keep almost nothing.
class PALVEX_API RkGraphicsInMemory : public RkMemoryManageableObject {
public:
    static constexpr std::uint8_t kNone = 0;
    static constexpr std::uint8_t kSame = 1;
    static constexpr std::uint8_t kNew = 3;

    RkGraphicsInMemory() noexcept = default;
    // Codes and records copied element by element.
    RkGraphicsInMemory(const RkGraphicsInMemory& other);
    RkGraphicsInMemory& operator=(const RkGraphicsInMemory&) = delete;
    ~RkGraphicsInMemory() override;

    void AddNone() { codes.Append(kNone); }
    void AddSame() { codes.Append(kSame); }
    void AddNew(const RkGraphics& graphics);
    // Both arrays' capacity becomes n; Trim cuts it to their sizes.
    void Reserve(std::uint32_t n);
    void Trim();
    // Flags and graphics per face: a face without graphics keeps the default
    // record. 0.
    std::int32_t Decode(RkgArray<std::uint8_t>& flags, RkgArray<RkGraphics>& graphics) const;

    const RkgArray<std::uint8_t>& Codes() const noexcept { return codes; }
    const RkgArray<RkGraphics>& GraphicsRecords() const noexcept { return records; }

private:
    RkgArray<std::uint8_t> codes;
    RkgArray<RkGraphics> records;
};

// The record a face without graphics has: no layer, no line style, shown.
PALVEX_API RkGraphics DefaultFaceGraphics() noexcept;
