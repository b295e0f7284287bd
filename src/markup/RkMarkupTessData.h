#pragma once
// The drawing buffer of a markup, a leader or a view: a stream of 32-bit code
// words, the floats its entries consume (the base's coordinates, in entry
// order) and the texts its Text entries name. The layout is the PRC markup
// tessellation code stream, except that a Color and a Font entry carry one
// operand more in memory (the session colour index; the style word). Word 0
// of an entry packs the integer operand count I (bits 0-19) with the kind
// flags; word 1 is the float count F; then come the I operands.
// Members on other floors (see docs/layout.md): serialization/tessellation, visual/drawing.

#include <cstdint>

#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/prc/RkBaseTessData.h"

class RkDeserialization;
class RkFontKey;
class RkMatrix;
class RkRgbColor;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkMarkupTessData : public RkBaseTessData {
public:
    // Code word fields.
    static constexpr std::uint32_t kCountMask = 0x000FFFFF;
    static constexpr std::uint32_t kKindMask = 0x03E00000;
    static constexpr std::uint32_t kKindShift = 21;
    static constexpr std::uint32_t kExtraDataFlag = 0x04000000;
    static constexpr std::uint32_t kMatrixFlag = 0x08000000;
    static constexpr std::uint32_t kFlagTest = 0x1C000000;
    // The largest span a block's integer count can hold.
    static constexpr std::uint32_t kMaxSpan = 0x000FFFFF;

    // Extra-data kinds (K); 4, 5 and 18 to 31 are unused.
    static constexpr std::uint32_t kPattern = 0;
    static constexpr std::uint32_t kPicture = 1;
    static constexpr std::uint32_t kTriangles = 2;
    static constexpr std::uint32_t kQuads = 3;
    static constexpr std::uint32_t kFaceViewMode = 6;
    static constexpr std::uint32_t kFrameDrawMode = 7;
    static constexpr std::uint32_t kFixedSizeMode = 8;
    static constexpr std::uint32_t kSymbol = 9;
    static constexpr std::uint32_t kCylinder = 10;
    static constexpr std::uint32_t kColor = 11;
    static constexpr std::uint32_t kLineStipple = 12;
    static constexpr std::uint32_t kFont = 13;
    static constexpr std::uint32_t kText = 14;
    static constexpr std::uint32_t kPoints = 15;
    static constexpr std::uint32_t kPolygon = 16;
    static constexpr std::uint32_t kLineWidth = 17;

    // How every reader classifies word 0, in this order.
    enum class EntryClass : std::uint8_t { PolyLine, ExtraData, Matrix, NoKind };
    static constexpr EntryClass Classify(std::uint32_t word) noexcept {
        if ((word & kFlagTest) == 0) {
            return EntryClass::PolyLine;
        }
        if ((word & kExtraDataFlag) != 0) {
            return EntryClass::ExtraData;
        }
        return (word & kMatrixFlag) != 0 ? EntryClass::Matrix : EntryClass::NoKind;
    }
    static constexpr std::uint32_t KindOf(std::uint32_t word) noexcept { return (word & kKindMask) >> kKindShift; }
    static constexpr std::uint32_t CountOf(std::uint32_t word) noexcept { return word & kCountMask; }
    // 0x04000000 | K << 21 | I.
    static constexpr std::uint32_t ExtraDataCode(std::uint32_t kind, std::uint32_t count) noexcept {
        return kExtraDataFlag | (kind << kKindShift & kKindMask) | (count & kCountMask);
    }
    // Whether the word opens or closes one of the four block kinds (the three
    // modes and the matrix).
    static constexpr bool IsBlockCode(std::uint32_t word) noexcept {
        const EntryClass entry = Classify(word);
        if (entry == EntryClass::Matrix) {
            return true;
        }
        const std::uint32_t kind = KindOf(word);
        return entry == EntryClass::ExtraData &&
               (kind == kFaceViewMode || kind == kFrameDrawMode || kind == kFixedSizeMode);
    }

    RkMarkupTessData() noexcept = default;
    // The floats, codes, texts (shared strings), label, behaviour, anchors,
    // pending count, open blocks and PRC code count; the base's flags start
    // afresh.
    RkMarkupTessData(const RkMarkupTessData& other);
    // Clear, then the members the copy takes.
    RkMarkupTessData& operator=(const RkMarkupTessData& other);
    ~RkMarkupTessData() override;

    // 1000230, then 1000227 and 1000040.
    RKG_KIND(RkBaseTessData);

    // The PRC form (176): the common part, the code words rewritten to the
    // file structure's pattern, colour, line-style and font tables, the
    // texts, the label and the behaviour. The preparation registers what the
    // entries name and computes the count the write puts out; it must run on
    // the same object for the same file structure before the write. A write
    // that meets an entry running past the codes, or a colour, pattern or
    // font the file structure does not hold, sets the output status and
    // answers 0; else 1. The read answers 1, or 0 with the input's status
    // set; what it read is validated, so a damaged stream comes back empty.
    std::uint32_t GetPRCType() const override;
    std::uint32_t WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    std::uint32_t WriteContent(RkSerialization& stream) const;

    // The slots after the base's. A copy made with the copy constructor: 0,
    // or 200 with a null out when it cannot be allocated.
    virtual std::uint32_t Clone(RkMarkupTessData*& out) const;
    // The box of everything drawn, extending `box`: 0 when the box is then
    // valid and usable, else -1 (at once, box untouched, for an empty
    // stream). The base's form (the box of every float) stays beside it.
    virtual std::int32_t ComputeBoundingBox(Box3& box);
    using RkBaseTessData::ComputeBoundingBox;

    // Empties the three arrays keeping their storage; the label, behaviour,
    // anchors, pending count and block positions stay. No block stays open.
    void Clear();

    // Behaviour bits, written as the entity's behaviour character (1 hidden,
    // 2 framed, then 4 to 32); bit 0 keeps a markup's tessellation out of a
    // view tessellation.
    std::uint8_t GetBehaviour() const noexcept { return behaviour; }
    void SetBehaviour(std::uint8_t value) noexcept { behaviour = value; }
    bool IsKeptOutOfViews() const noexcept { return (behaviour & 0x01) != 0; }

    // Primitives: Begin appends word 0 and restarts the pending float count,
    // each point appends three floats (doubles rounded to nearest), End
    // appends the pending count as word 1.
    void BeginPoints();
    void AddPoint(const Point3& point);
    void EndPoints();
    void BeginPolyLine();
    void AddPolyLinePoint(const Point3& point);
    // The float form answers the index of the point's first float.
    std::uint32_t AddPolyLinePoint(float x, float y, float z);
    void EndPolyLine();
    void BeginTriangles();
    void AddTriangle(const Point3& a, const Point3& b, const Point3& c);
    void EndTriangles();
    void BeginQuads();
    void AddQuad(const Point3& a, const Point3& b, const Point3& c, const Point3& d);
    void EndQuads();
    void BeginPolygon();
    void AddPolygonPoint(const Point3& point);
    void EndPolygon();

    // Blocks: the opening appends its bare code, its own float count and its
    // floats; the closing appends (code, 0) and patches the opening's count
    // to the words up to the closing's word 1 and its float count to every
    // float since the opening's first. One block of a kind may be open at a
    // time: opening an open kind, closing a kind that is not open, or a span
    // beyond 0xFFFFF words raise RkStrongAssertFailed with the stream as it
    // was.
    void BeginFaceViewMode(float x, float y, float z);
    void EndFaceViewMode();
    void BeginFrameDrawMode(float x, float y, float z);
    void EndFrameDrawMode();
    void BeginFixedSizeMode(float x, float y, float z);
    void EndFixedSizeMode();
    // Sixteen values in the column-major order of RkMatrix.
    void BeginMatrix(const float values[16]);
    void BeginMatrix(const double values[16]);
    void EndMatrix();

    // State and single entries.
    // A Color entry (RGB word, session colour index); a Color entry that ends
    // the stream takes the new colour in place. Needs a session.
    void SetColor(std::uint8_t red, std::uint8_t green, std::uint8_t blue);
    void BeginLineStipple(std::uint16_t pattern);
    void EndLineStipple();
    void BeginLineWidth(float width);
    void EndLineWidth();
    // Font entry: 0x05A00002, float count 0, the key's family index, then
    // style << 24 | size << 12 | the attribute byte sign-extended to 12 bits.
    void BeginFont(const RkFontKey& key);
    // A font stays in force until the next Font entry: nothing to close.
    void EndFont() noexcept {}
    // A Text entry naming a new element of the texts (equal texts too), with
    // the n given floats (none without an array).
    void BeginText(const RkString& text, const float* values = nullptr, std::uint32_t count = 0);
    void EndText() noexcept {}
    // A Symbol entry at the point, naming the session fill pattern of the
    // kind's shape (1 plus, 2 asterisk, 3 cross, any other the disc). Needs
    // a session.
    void SetSymbol(float x, float y, float z, std::uint32_t kind);
    void AddCylinder(float baseRadius, float topRadius, float height);
    void AddPicture(std::uint32_t pictureIndex);
    // A Pattern entry: the fill-pattern index (0xFFFFFFFF none), the two
    // values of the fill, each loop's point count, then the points; the loop
    // array is emptied.
    void AddPattern(std::uint32_t patternIndex, std::uint32_t first, std::uint32_t second,
                    RkgArray<RkgArray<Point3>>& loops);
    // Appends the other buffer's floats, texts and codes, its Text indices
    // moved past this buffer's texts; the pending count and open blocks stay,
    // so a block open here encloses what is appended. With itself, appends
    // a copy of its content. 0.
    std::uint32_t Concatenate(const RkMarkupTessData& other);

    // Readers of a complete buffer; none changes it but Validate.
    std::int32_t ComputeTextBoundingBox(Box3& box);
    // Polylines, points, polygons and triangles as stored (unless texts
    // only); each text's box under the matrix a following Matrix closing
    // shows. 0 when the box is then valid and usable, else -1.
    std::int32_t AccumulateBoundingBox(Box3& box, bool textsOnly);
    // Every matrix and `transformation` applied to the points (mode points
    // and symbol positions too), cylinders meshed, no Matrix entry, no
    // pattern, picture or quads. Count 0, owned by the caller; null when it
    // cannot be allocated.
    RkMarkupTessData* CreateFlattenedCopy(const RkMatrix& transformation) const;
    // The first font that is not the symbol font, else the last symbol font,
    // with the colour in force at it (0-1 scale); false without a Font entry.
    bool GetMainFont(RkFontKey& key, RkRgbColor& color) const;
    // Its family name, size and flags (2 bold, 4 italic, 8 underlined, 16
    // strike-out, 32 overlined); false when none or the key is not valid.
    bool GetMainFont(RkString& familyName, std::uint16_t& size, std::uint8_t& flags, RkRgbColor& color) const;
    // The point of the first FrameDrawMode opening.
    bool GetFrameDrawModePoint(Point3& point) const;
    // Whether every entry fits the arrays as the readers walk them (spans,
    // floats, text indices); nothing is changed.
    bool CheckCodes() const;
    // CheckCodes, and at the first damage the codes and floats are emptied
    // (texts, label and the rest stay), so that no reader faults afterwards.
    // Always true.
    bool Validate();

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
    // The representation's 3D anchor point and whether it was set; the
    // second anchor only travels with copies.
    const Point3& GetAnchor() const noexcept { return anchor; }
    void SetAnchor(const Point3& value) noexcept { anchor = value; }
    bool HasAnchor() const noexcept { return anchorFlag != 0; }
    void SetAnchorFlag(bool value) noexcept { anchorFlag = value ? 1 : 0; }
    const Point2& GetSecondAnchor() const noexcept { return secondAnchor; }
    void SetSecondAnchor(const Point2& value) noexcept { secondAnchor = value; }
    // Whether the block of a slot is open: a mode's kind - kFaceViewMode (0 to
    // 2), or kMatrixBlock.
    static constexpr std::uint32_t kMatrixBlock = 3;
    bool IsBlockOpen(std::uint32_t slot) const noexcept;

private:
    // Word 0 of a primitive; its float count starts afresh.
    void OpenPrimitive(std::uint32_t code);
    // Word 1: the floats added since the opening.
    void ClosePrimitive();
    std::uint32_t AppendPoint(float x, float y, float z);
    std::uint32_t AppendPoint(const Point3& point);
    void AppendFloats(const float* values, std::uint32_t count);
    // The open-block slot of a block code: 0 to 3.
    static std::uint32_t BlockSlot(std::uint32_t code) noexcept;
    void OpenBlock(std::uint32_t code, const float* values, std::uint32_t count);
    void CloseBlock(std::uint32_t code);
    // An opening at the end of the stream that takes no slot: its word-0 and
    // first-float indices come back, and CloseBlockAt closes it by them (the
    // flattened copy nests closed blocks of one kind that way). The span rule
    // holds as above.
    void OpenBlockAt(std::uint32_t code, const float* values, std::uint32_t count, std::uint32_t& codeIndex,
                     std::uint32_t& floatIndex);
    void CloseBlockAt(std::uint32_t code, std::uint32_t codeIndex, std::uint32_t floatIndex);

    RkgArray<std::uint32_t> codes;
    RkgArray<RkString> texts;
    RkString label;
    std::uint8_t behaviour = 0;
    Point3 anchor;
    std::uint8_t anchorFlag = 0;
    Point2 secondAnchor;
    std::uint32_t pendingFloatCount = 0;
    // Per block kind (FaceViewMode, FrameDrawMode, FixedSizeMode, Matrix):
    // the opening's word-0 index, then its first float's index.
    std::uint32_t openBlocks[8] = {0, 0, 0, 0, 0, 0, 0, 0};
    // Bit s: the block of slot s is open.
    std::uint8_t openBlockMask = 0;
    std::uint32_t preparedCodeCount = 0;
};

// No coordinate of the box equals -1e20, the library's "unset" value.
PALVEX_API bool IsUsableBoundingBox(const Box3& box) noexcept;
