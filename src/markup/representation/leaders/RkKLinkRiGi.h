#pragma once
// The link part of a link representation: its leaders as point lists, the
// text frame or (boxes mode) the text boxes they attach to, and what the
// attachment reads of the note's text. Every operation on list i tests the
// index first: a negative index or a null list raises RkStrongAssertFailed,
// an index at or beyond the lists answers as its comment says.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "geometry/RkMatrix.h"
#include "markup/representation/frames/RkKRiFrame.h"
#include "markup/representation/leaders/RkKListPointGi.h"
#include "markup/representation/leaders/RkKQuad.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkBaseRichText;
class RkKGraphicState;
class RkKRiArrow;
class RkKRiMarkup;
class RkMarkupLeaderStub;
class RkMarkupTessData;
class RkMarkupTessLeaderEntry;
class RkMarkupTessParam;

class PALVEX_API RkKLinkRiGi : public RkMemoryManageableObject {
public:
    using ListPtr = RkgCountedPtr<RkKListPointGi>;

    RkKLinkRiGi() noexcept = default;
    // New lists copied from the source's (own points, shared arrows,
    // sub-lists and linked objects); boxes, frame, text kind, owner and clip
    // flag taken over. Boxes mode, default centre and the rich text start as
    // constructed. A null source list raises RkStrongAssertFailed.
    RkKLinkRiGi(const RkKLinkRiGi& other);
    RkKLinkRiGi& operator=(const RkKLinkRiGi& other);
    ~RkKLinkRiGi() override;

    // The new list's index.
    std::int32_t AddLeader(const Point3& first, std::int32_t firstArrowKind, std::int32_t secondArrowKind);
    std::int32_t GetLeaderCount() const noexcept { return static_cast<std::int32_t>(lists.size); }
    const RkgArray<ListPtr>& Lists() const noexcept { return lists; }

    // Beyond the lists: nothing.
    void AddLeaderPoint(std::int32_t i, const Point3& point);
    // Beyond the lists: raises.
    bool SetLeaderPoint(std::int32_t i, std::int32_t j, const Point3& point);
    void SetFirstArrowSizes(std::int32_t i, double size, double angle);
    void SetLeaderAnchorCodes(std::int32_t i, std::int32_t first, std::int32_t second);
    // Beyond the lists: 0.
    std::int32_t GetLeaderAnchorCode1(std::int32_t i) const;
    std::int32_t GetLeaderAnchorCode2(std::int32_t i) const;
    void SetLeaderLinkedObject(std::int32_t i, const RkgCountedPtr<RkMemoryManageableObject>& object);
    bool GetLeaderLinkedObject(std::int32_t i, RkgCountedPtr<RkMemoryManageableObject>& out) const;
    bool SetLeaderDataFlag(std::int32_t i, std::int32_t value);
    std::int32_t GetLeaderDataFlag(std::int32_t i) const;
    bool GetLeader(std::int32_t i, ListPtr& out) const;
    // A copy of the points and the first arrow.
    bool GetLeaderPoints(std::int32_t i, RkgArray<Point3>& points, RkgCountedPtr<RkKRiArrow>& firstArrow) const;
    // Beyond the lists: out null, false.
    bool GetSecondArrow(std::int32_t i, RkgCountedPtr<RkKRiArrow>& out) const;
    std::int32_t GetLeaderPointCount(std::int32_t i) const;
    bool SetLeaderFlagBit2(std::int32_t i, bool on);
    // Beyond the lists: raises.
    bool IsLeaderFlagBit2(std::int32_t i) const;
    // Beyond the lists: false with no lists, else raises.
    bool SetLeaderHideFlag1(std::int32_t i, bool on);
    bool SetLeaderHideFlag2(std::int32_t i, bool on);
    // Beyond the lists: raises.
    bool IsLeaderHideFlag1(std::int32_t i) const;
    bool IsLeaderHideFlag2(std::int32_t i) const;
    bool SetLeaderAnchorOnly(std::int32_t i, bool on);
    // Beyond the lists: true with no lists, else raises.
    bool IsLeaderAnchorOnly(std::int32_t i) const;
    // None of the hide flags and anchor-only; beyond the lists: raises.
    bool IsLeaderDrawn(std::int32_t i) const;

    // Leader drawing: every list into the buffer (or, in separate-buffers
    // mode, one new buffer per leader in the parameter), each joined to the
    // text with its stub, clipped at the frame or the boxes, with its
    // terminators. True when a leader was taken up, and when there are no
    // lists but the parameter has entries (nothing drawn then).
    bool DrawLeaders(RkMarkupTessData& buffer, RkMarkupTessParam& parameters, RkKGraphicState& state,
                     const Point3& anchor, const std::uint8_t lineColor[3], const std::uint8_t* color,
                     float secondArrowSize, std::uint8_t singlePointSymbol, const Point3& normal,
                     const Point3* offset, const RkMatrix* matrix, std::uint8_t clip,
                     const RkgCountedPtr<RkKRiArrow>* defaultFirstArrow);
    bool HasDrawableLeaders(const RkMarkupTessParam& parameters) const;

    // Leader attachment (one leader): the joining piece from the leader's
    // last point to the frame or box point of its anchor code, with its stub.
    // `attach` comes in as the previous leader's attach point and leaves as
    // this one's; `last` receives the leader's last point.
    void DrawLeaderAttachment(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                              std::int32_t i, Point3& last, const Point3& anchor, bool hasNormal,
                              const RkgArray<Point3>& points, const RkMarkupTessLeaderEntry* entry, Point3& attach,
                              std::uint8_t clip);
    // A landing leader (three points or more): its last segments carried
    // level to the nearer side of the text, flipped with the parameter's
    // flag; the moved points stay in `points`.
    void DrawLeaderLanding(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                           RkgArray<Point3>& points, const Point3& anchor, Point3& attach, const Point3* offset,
                           const RkMatrix* matrix);
    // The segment cut where it passes through the frame or the boxes: true
    // when drawn (or left out on purpose), false when the caller draws it.
    bool DrawClippedSegment(const Point3& from, const Point3& to, RkMarkupTessData& buffer, RkKGraphicState& state,
                            const RkMarkupTessParam& parameters, bool stub, std::uint8_t clip);
    bool ComputeFrameStub(RkKGraphicState& state, const RkMarkupTessParam& parameters, std::int32_t code,
                          const RkMarkupLeaderStub* stub, Point3& out) const;
    bool ComputeBoxStub(RkKGraphicState& state, const RkMarkupTessParam& parameters, std::int32_t box,
                        std::int32_t code, const RkMarkupLeaderStub* stub, Point3& out) const;
    // Codes 13 and 23: the code becomes the nearer side's.
    bool ComputeFrameSideStub(std::int32_t i, std::int32_t& code, RkKGraphicState& state,
                              const RkMarkupTessParam& parameters, const Point3& reference, Point3& out) const;
    bool ComputeBoxSideStub(std::int32_t i, std::int32_t box, std::int32_t& code, RkKGraphicState& state,
                            const RkMarkupTessParam& parameters, const Point3& reference, Point3& out) const;

    // Leaders attach to the primary boxes instead of the frame.
    std::uint8_t BoxesMode = 0;
    // An anchor code of -1 counts as 11.
    std::uint8_t DefaultCentre = 0;
    RkKQuadRows PrimaryBoxes;
    RkKQuadRows SecondaryBoxes;
    RkKRiFrame Frame;
    // Set by notes; 0 and 5 allow the alignment on the text's lines.
    std::int32_t TextKind = 0;
    // The note's laid out text (not owned).
    RkBaseRichText* RichText = nullptr;
    // The representation that embeds this part (set by its constructors).
    RkKRiMarkup* Owner = nullptr;
    std::uint8_t ClipFlag = 1;

private:
    // The list at i: raises for a negative index or a null list; null at or
    // beyond the lists.
    RkKListPointGi* ListAt(std::int32_t i) const;
    // The list at i, raising at or beyond the lists too.
    RkKListPointGi& ExistingList(std::int32_t i) const;
    void CopyLists(const RkKLinkRiGi& other);

    void DrawLeaderPolyline(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters, RkKGraphicState& state,
                            const std::uint8_t lineColor[3], const Point3& normal, float secondArrowSize,
                            const RkMarkupTessLeaderEntry* entry, const RkgArray<Point3>& points, bool hasNormal,
                            const RkgCountedPtr<RkKRiArrow>& firstArrow, const RkgCountedPtr<RkKRiArrow>& secondArrow,
                            Point3& direction);
    void DrawAttachmentTerminators(RkMarkupTessData& buffer, const RkMarkupTessParam& parameters,
                                   RkKGraphicState& state, const Point3& normal, float secondArrowSize,
                                   std::uint8_t singlePointSymbol, const std::uint8_t* color,
                                   const RkgArray<Point3>& points, const Point3& last, const Point3& attach,
                                   bool hasNormal, const RkgCountedPtr<RkKRiArrow>& firstArrow,
                                   const RkgCountedPtr<RkKRiArrow>& secondArrow, const Point3& direction);

    RkgArray<ListPtr> lists;
};

// The stored stub length of the leader for the box and anchor code: 0.0
// without a record or a value.
PALVEX_API double GetLeaderStubLength(const RkMarkupLeaderStub* stub, std::int32_t box, std::int32_t code);
// Moves an attach point of codes 2, 12 and 22 from the frame's right side to
// the end of the text line it belongs to.
PALVEX_API void AlignAnchorToLineEnd(std::int32_t code, const Point3& right, float frameWidth,
                                     const RkBaseRichText* richText, Point3& point);
// Moves an attach point of codes 0, 2, 20 and 22 to the middle height of the
// first or last line.
PALVEX_API void AlignAnchorToLineHeight(std::int32_t code, const Point3& down, const RkBaseRichText* richText,
                                        Point3& point);
// The signed length of c - a along the direction a - b.
PALVEX_API float ProjectedDistance(const Point3& a, const Point3& b, const Point3& c);
// Opens the line-stipple block of the owner's markup leader i when its line
// style exists and has a pattern: true when opened.
PALVEX_API bool BeginLeaderLineStipple(const RkKRiMarkup* owner, std::int32_t i, RkMarkupTessData& buffer);
