#pragma once
// The drawing buffer of a markup, a leader or a view: a stream of code words
// with the floats its entries consume, in entry order (the base's
// coordinates). Each primitive is opened, fed with points and closed; the
// closing writes the float count of the entry. The other entry kinds come
// with the markup model.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/RkBaseTessData.h"

class RkDeserialization;
class RkFontKey;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkMarkupTessData : public RkBaseTessData {
public:
    RkMarkupTessData() noexcept = default;
    // The floats, codes, texts (shared strings), label, behaviour and pending
    // count; the base's flags start afresh and the prepared count is not
    // copied.
    RkMarkupTessData(const RkMarkupTessData& other);
    RkMarkupTessData& operator=(const RkMarkupTessData&) = delete;
    ~RkMarkupTessData() override;

    // 1000230, then 1000227 and 1000040.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    // The PRC form (176): the common part, the code words rewritten to the
    // file structure's pattern, colour, line-style and font tables, the
    // texts, the label and the behaviour. The preparation registers what the
    // entries name and computes the count the write puts out; it must run on
    // the same object for the same file structure before the write. A write
    // that meets an entry running past the codes, or a colour, pattern or
    // font the file structure does not hold, sets the output status and
    // answers 0; else 1. The read answers 1, or 0 with the input's status
    // set.
    std::uint32_t GetPRCType() const override;
    std::uint32_t WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    std::uint32_t WriteContent(RkSerialization& stream) const;

    // Behaviour bits, written as the entity's behaviour character; bit 0
    // keeps a markup's tessellation out of a view tessellation.
    std::uint8_t GetBehaviour() const noexcept { return behaviour; }
    void SetBehaviour(std::uint8_t value) noexcept { behaviour = value; }
    bool IsKeptOutOfViews() const noexcept { return (behaviour & 0x01) != 0; }

    // Points entry: code 0x05E00000, then its float count.
    void BeginPoints();
    void AddPoint(const Point3& point);
    void EndPoints();
    // Polyline entry: code 0, then its float count.
    void BeginPolyLine();
    void AddPolyLinePoint(const Point3& point);
    // The float form answers the index of the point's first float.
    std::uint32_t AddPolyLinePoint(float x, float y, float z);
    void EndPolyLine();
    // Font entry: 0x05A00002, float count 0, the key's family index, then
    // style << 24 | size << 12 | the attribute byte sign-extended to 12 bits.
    void BeginFont(const RkFontKey& key);
    // Whether the code stream fits its floats; every stream passes until the
    // interpreter of the markup model checks them.
    bool Validate() const;

    const RkgArray<std::uint32_t>& Codes() const noexcept { return codes; }
    RkgArray<std::uint32_t>& Codes() noexcept { return codes; }
    const RkgArray<float>& Floats() const noexcept { return Coordinates(); }
    std::uint32_t PendingFloatCount() const noexcept { return pendingFloatCount; }
    const RkgArray<RkString>& Texts() const noexcept { return texts; }
    RkgArray<RkString>& Texts() noexcept { return texts; }
    const RkString& GetLabel() const noexcept { return label; }
    void SetLabel(const RkString& value) { label = value; }
    // The code words the PRC write puts out, as the preparation computed.
    std::uint32_t GetPreparedCodeCount() const noexcept { return preparedCodeCount; }

private:
    // Word 0 of a primitive; its float count starts afresh.
    void OpenPrimitive(std::uint32_t code);
    // Word 1: the floats added since the opening.
    void ClosePrimitive();
    std::uint32_t AppendPoint(float x, float y, float z);

    RkgArray<std::uint32_t> codes;
    RkgArray<RkString> texts;
    RkString label;
    std::uint8_t behaviour = 0;
    std::uint32_t pendingFloatCount = 0;
    std::uint32_t preparedCodeCount = 0;
};
