#pragma once
// A fill of families of parallel lines, each drawn in a line style of the
// session.
// Members on other floors (see docs/layout.md): RkHatchingPattern in serialization/graphics; RkHatchingPatternLine in
//   serialization/graphics.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"
#include "visual/styles/RkPattern.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// One family: line k passes through start + k offset in the direction of
// the angle. Callers set the public fields before handing the line to a
// pattern, whose AddLine derives the steps and the dash period. Not counted;
// the pattern that takes it deletes it.
class PALVEX_API RkHatchingPatternLine {
public:
    static constexpr std::uint16_t kNoLineStyle = 0xFFFF;

    RkHatchingPatternLine() noexcept = default;
    RkHatchingPatternLine(const RkHatchingPatternLine& other) = default;
    RkHatchingPatternLine& operator=(const RkHatchingPatternLine& other) = default;
    virtual ~RkHatchingPatternLine();

    // Start, offset, angle and line style; the read then derives the steps
    // and the dash period. The preparation does nothing: the line styles are
    // registered with the file structure's tables.
    virtual void WritePRC(RkSerialization& stream) const;
    virtual std::uint32_t ReadPRC(RkDeserialization& stream);
    virtual void PrepareWritePRC(RkSerializationWriteContext& context) const;

    RkHatchingPatternLine* Clone() const { return new RkHatchingPatternLine(*this); }

    // Starts and offsets within 1e-12 squared, angles and styles equal.
    bool IsSame(const RkHatchingPatternLine& other) const;
    // The x and y steps from the offset and angle, the dash period from the
    // line style (0 past the session's table).
    void Prepare();
    // The real-length flag of the style's line pattern; false past the table.
    bool IsRealLength() const;
    // The line numbers that may meet the box, one line of margin each side;
    // quotients beyond the i32 range are held at its ends.
    void ComputeLineRange(const Box2& box, std::int32_t& first, std::int32_t& last) const;

    float xStep = 0.0f;
    float yStep = 0.0f;
    float dashPeriod = 0.0f;
    Point2 start;
    Point2 offset;
    float angle = 0.0f;
    std::uint16_t lineStyleIndex = kNoLineStyle;
};

class PALVEX_API RkHatchingPattern : public RkPattern {
public:
    RkHatchingPattern() noexcept = default;
    // The pattern part only: no lines.
    RkHatchingPattern(const RkHatchingPattern& other) : RkPattern(other) {}
    RkHatchingPattern& operator=(const RkHatchingPattern&) = delete;
    // Deletes every line.
    ~RkHatchingPattern() override;

    // 1001501, then the pattern's chain; PRC 724.
    RKG_KIND(RkPattern);
    std::uint32_t GetPRCType() const override;
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // The same lines in the same order.
    bool IsSame(const RkPattern& other) const override;
    std::uint32_t SplitPRCBase(const RkUuid* fileStructureId, RkPattern** copy,
                               RkPRCBaseWithFileStructure& record) const override;
    RkPattern* Clone() const override;

    // A new empty pattern, count 0; 200 when allocation fails.
    static std::uint32_t Create(RkHatchingPattern*& out);

    // 200 for null. A line equal to one held answers 0xFFFFFFFF and stays the
    // caller's; otherwise the pattern takes it, prepares it and answers 0.
    std::uint32_t AddLine(RkHatchingPatternLine* line);
    std::uint32_t GetLineCount() const noexcept { return lines.size; }
    // Line i (RkStrongAssertFailed outside).
    const RkHatchingPatternLine& GetLine(std::uint32_t index) const;

private:
    // Copies of the other's lines, added in order.
    void CopyLinesOf(const RkHatchingPattern& other);

    RkgArray<RkHatchingPatternLine*> lines;
};
