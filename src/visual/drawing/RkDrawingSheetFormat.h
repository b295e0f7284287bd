#pragma once
// A named sheet size (a paper format) a drawing sheet may refer to.
// Members on other floors (see docs/layout.md): serialization/drawings.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkDrawingSheetFormat : public RkMemoryManageableObject {
public:
    RkDrawingSheetFormat() noexcept = default;
    RkDrawingSheetFormat(const RkDrawingSheetFormat&) = delete;
    RkDrawingSheetFormat& operator=(const RkDrawingSheetFormat&) = delete;
    ~RkDrawingSheetFormat() override;

    // 1000552; also 1000040.
    RKG_KIND(RkMemoryManageableObject);

    // Native form: type id 1000552, name, size, second string. The read
    // takes its own type id and fails, leaving the stream unmarked, for
    // another. The preparation does nothing.
    virtual void Serialize(RkSerialization& stream) const;
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    virtual void PrepareSerialize(RkSerializationWriteContext& context) const;

    // 20 unless both sides are above 0; 200 when allocation fails. Portrait
    // puts the longer side upright. Count 0.
    static std::uint32_t Create(const RkString& name, bool portrait, const Point2& size,
                                RkDrawingSheetFormat*& out);

    // Swaps the sides when they do not already lie as asked.
    void SetPortrait(bool portrait) noexcept;
    bool IsPortrait() const noexcept { return size.y > size.x; }

    const RkString& GetName() const noexcept { return name; }
    const Point2& GetSize() const noexcept { return size; }
    const RkString& GetSecondString() const noexcept { return secondString; }

private:
    RkString name;
    Point2 size;
    RkString secondString;
};
