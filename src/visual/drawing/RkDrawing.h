#pragma once
// A 2D drawing of a model: its sheets in order and the active one. Part and
// product definitions hold drawings in arrays.
// Members on other floors (see docs/layout.md): serialization/drawings.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "visual/drawing/RkDrawingSheet.h"

class PALVEX_API RkDrawing : public RkStep {
public:
    static constexpr std::uint32_t kNoSheet = 0xFFFFFFFF;

    RkDrawing() noexcept = default;
    RkDrawing(const RkDrawing&) = delete;
    RkDrawing& operator=(const RkDrawing&) = delete;
    ~RkDrawing() override;

    // 1000550; also 1000041 and 1000040. PRC type 0.
    RKG_KIND(RkStep);

    // Native form: the base block, unless short mode the sheets, the active
    // sheet as stored.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void SerializeContent(RkSerialization& stream);

    // A new empty drawing: 0, or 200 with a null result when allocation fails.
    static std::uint32_t Create(RkDrawing*& drawing);

    // 200 for null; else appended (counted), 0.
    std::uint32_t AddSheet(const RkgCountedPtr<RkDrawingSheet>& sheet);
    // 20 unless the index is below the sheet count; else stored, 0.
    std::uint32_t SetActiveSheet(std::uint32_t index);
    std::uint32_t GetActiveSheet() const noexcept { return activeSheet; }
    const RkgArray<RkgCountedPtr<RkDrawingSheet>>& Sheets() const noexcept { return sheets; }
    // Released with the drawing; nothing fills it yet.
    const RkgArray<RkgCountedPtr<RkgCountedObjectWithType>>& SecondList() const noexcept { return secondList; }

    // The sheets' tessellated entities plus one per sheet: 0 only for a
    // drawing without sheets, which the emptiness checks rely on. A null
    // sheet raises RkStrongAssertFailed, as in the next.
    std::uint32_t EntityCount() const;
    // The same count under the name the drawing's callers use.
    std::uint32_t ElementCount() const { return EntityCount(); }
    // The sum of the sheets' tessellated entities.
    std::uint32_t TessellatedEntityCount() const;

private:
    RkgArray<RkgCountedPtr<RkDrawingSheet>> sheets;
    std::uint32_t activeSheet = kNoSheet;
    RkgArray<RkgCountedPtr<RkgCountedObjectWithType>> secondList;
};
