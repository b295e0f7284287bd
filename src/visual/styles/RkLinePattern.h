#pragma once
// Dash patterns of lines, the ten standard dash arrays and the session's
// line-pattern table.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "base/RkPRCBaseDataList.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "base/RkUuid.h"

class RkLinePatternTable;

// Alternating dash and gap lengths (dash first), a phase into the pattern and
// whether the lengths are real lengths. The PRC slots join with the PRC
// serializer.
class PALVEX_API RkLinePattern : public RkPRCBase {
public:
    // No lengths, phase 0, relative lengths.
    RkLinePattern() noexcept = default;
    // Empty PRC base part.
    RkLinePattern(const RkgArray<float>& lengths, float phase, bool realLength);
    RkLinePattern(const RkLinePattern& other) = default;
    // The PRC base part, the lengths, the phase and the flag.
    RkLinePattern& operator=(const RkLinePattern& other);
    ~RkLinePattern() override;

    // 1001621; also 1000044, 1000040.
    RKG_KIND(RkPRCBase);
    // 721.
    std::uint32_t GetPRCType() const override;

    // PRC form 721: base content, lengths, phase, real-length flag.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // After the type code; 1, or 0 after a trace.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // Same object, or the same lengths, phase and flag (a NaN never equals).
    bool HasSameData(const RkLinePattern& other) const noexcept;
    // Same object, or equal PRC base parts and the same data.
    bool operator==(const RkLinePattern& other) const noexcept;
    bool operator!=(const RkLinePattern& other) const noexcept { return !(*this == other); }

    // The data into `dataOnly` (default PRC base part); this PRC base part with
    // the id (zero UUID for null) into `record`. Answers 0.
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkLinePattern& dataOnly,
                               RkPRCBaseWithFileStructure& record) const;

    const RkgArray<float>& Lengths() const noexcept { return lengths; }
    RkgArray<float>& Lengths() noexcept { return lengths; }
    float Phase() const noexcept { return phase; }
    void SetPhase(float value) noexcept { phase = value; }
    bool IsRealLength() const noexcept { return realLength != 0; }
    void SetRealLength(bool value) noexcept { realLength = value ? 1 : 0; }

    // The store scheme of the session tables: the index of the first entry
    // with the same data, appended when none; with an id, the pattern's PRC
    // base part is kept in the entry's list under that id.
    static std::uint32_t StorePattern(RkLinePatternTable& table, const RkLinePattern& pattern,
                                      const RkUuid* fileStructureId);

    // The ten standard dash arrays, alive from CreateStandardDashArrays to
    // DeleteStandardDashArrays (the session's lifetime). An accessor outside
    // that time raises RkStrongAssertFailed.
    static void CreateStandardDashArrays();
    // Harmless when they do not exist.
    static void DeleteStandardDashArrays() noexcept;
    static bool StandardDashArraysExist() noexcept;
    static const RkgArray<float>& Solid();          // 1000000, 0
    static const RkgArray<float>& GetShortDash();   // 1.5, 0.5
    static const RkgArray<float>& GetDash();        // 2, 2
    static const RkgArray<float>& GetDashDot();     // 3, 1.5, 0.5, 1.5
    static const RkgArray<float>& GetDashDotDot();  // 7, 1, 1, 1, 1, 1
    static const RkgArray<float>& GetDotted();      // 1, 1
    static const RkgArray<float>& GetLongDash();    // 4, 1.5
    static const RkgArray<float>& GetLongDashDot(); // 7, 1, 1, 1
    static const RkgArray<float>& GetInvisible();   // 0, 1000000
    static const RkgArray<float>& GetUndefined();   // 0, 0

private:
    RkgArray<float> lengths;
    float phase = 0.0f;
    std::uint8_t realLength = 0;
};

// The session's line patterns with one PRC base data list per pattern; the two
// arrays always have the same size. Index 0 is the solid pattern once
// InitStandardPatterns ran.
class PALVEX_API RkLinePatternTable {
public:
    RkLinePatternTable() noexcept = default;
    RkLinePatternTable(const RkLinePatternTable&) = delete;
    RkLinePatternTable& operator=(const RkLinePatternTable&) = delete;
    ~RkLinePatternTable();

    // Capacity 10 in both arrays, then the ten standard patterns in the order
    // of the accessors above, phase 0, relative lengths, empty PRC base parts
    // and lists. The standard dash arrays must exist.
    void InitStandardPatterns();

    // A copy of entry `index`, dressed in the record the id has in the entry's
    // list, else in the entry's own PRC base part. An index outside the table
    // raises RkStrongAssertFailed; `out` is then unchanged.
    void GetPatternCopy(RkLinePattern& out, std::int32_t index, const RkUuid* fileStructureId) const;
    // Index of the first entry with the pattern's data after adding the
    // pattern's record for the id to its list; -1 when none. A null id raises
    // RkStrongAssertFailed.
    std::int32_t FindAndAddPRCBase(const RkLinePattern& pattern, const RkUuid* fileStructureId);

    // Both arrays emptied and their storage freed.
    void Clear() noexcept;

    const RkgArray<RkLinePattern>& Patterns() const noexcept { return patterns; }
    const RkgArray<RkPRCBaseDataList>& BaseDataLists() const noexcept { return baseDataLists; }
    std::uint32_t Count() const noexcept { return patterns.size; }

private:
    friend class RkLinePattern;

    RkgArray<RkLinePattern> patterns;
    RkgArray<RkPRCBaseDataList> baseDataLists;
};

namespace palvex::detail {

// The session's line patterns; raises RkStrongAssertFailed outside a session.
RkLinePatternTable& SessionLinePatterns();

}  // namespace palvex::detail
