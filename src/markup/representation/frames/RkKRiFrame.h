#pragma once
// The outline drawn around a text of a markup: one of 77 frame types
// (rectangles, squares, circles, ellipses, triangles, diamonds, pointed and
// rounded boxes, hexagons ...) around a text box or a circle, with an
// optional placement and rotation pivot. The frame builds its contour as
// polylines, draws it into markup tessellation, and answers the anchor
// points, leave directions and line crossings that leader layout asks for.
// Every point passes through the drawing state's top matrix.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "geometry/RkMatrix.h"
#include "markup/representation/RkKRiPlacement.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgPoint.h"

class RkKGraphicState;
class RkMarkupTessData;
class RkMarkupTessParam;

// The shape parameters of one contour or anchor computation.
class PALVEX_API RkKRiFrameParam : public RkMemoryManageableObject {
public:
    RkKRiFrameParam() noexcept = default;
    ~RkKRiFrameParam() override;

    float Length = 0.0f;
    float Height = 0.0f;
    float Offset = 0.0f;
    float Radius = 0.0f;
    float Left = 0.0f;
    float Bottom = 0.0f;
    float Right = 0.0f;
    float Top = 0.0f;
    float HalfLength = 0.0f;
    float HalfHeight = 0.0f;
    float QuarterHeight = 0.0f;
};

class PALVEX_API RkKRiFrame : public RkMemoryManageableObject {
public:
    using PointList = RkgArray<Point3>;
    using BreakList = RkgArray<std::int32_t>;

    // Box not set (width and height -1.0), type 0, no placement.
    RkKRiFrame() noexcept = default;
    // Box, circle, type, placement (shared), position and pivot; the half
    // height and the hidden flag start at their defaults.
    RkKRiFrame(const RkKRiFrame& other);
    // The same fields; the target keeps its half height and hidden flag.
    RkKRiFrame& operator=(const RkKRiFrame& other);
    ~RkKRiFrame() override;

    // Stored unchecked; codes outside the table draw the rectangle. (The
    // frame's type id stays the root's: GetType is not this.)
    void SetType(std::uint32_t type) noexcept { frameType = type; }
    std::uint32_t GetFrameType() const noexcept { return frameType; }
    // Balloon and reference shapes 1-9 to frame types; any other kind is a circle.
    void SetTypeFromShape(std::int32_t kind) noexcept;
    void SetHidden(bool hidden) noexcept { isHidden = hidden; }
    bool IsHidden() const noexcept { return isHidden; }
    // 0 when hidden, else the type.
    std::uint32_t GetEffectiveType() const noexcept { return isHidden ? 0u : frameType; }
    void SetPivot(const Point3& pivot) noexcept {
        pivotPoint = pivot;
        hasPivot = true;
    }
    const Point3& GetPivot() const noexcept { return pivotPoint; }
    bool HasPivot() const noexcept { return hasPivot; }

    // Circular: radius += m; else the box grows by m on every side.
    void Grow(float margin) noexcept;
    // Circular: radius > 0; else a positive width and height.
    bool IsValid() const noexcept;
    // 2 x radius when circular, else the box width.
    float GetWidth() const noexcept;
    // An unset box takes the other frame whole; else the box becomes the
    // union of both boxes when the other's is set.
    void Unite(const RkKRiFrame& other);

    // Side mid points and corners, in the frame's own coordinates (with the
    // position), optionally through the linear part of a matrix.
    void GetLeftMidPoint(Point3& out, const RkMatrix* matrix = nullptr) const;
    void GetRightMidPoint(Point3& out, const RkMatrix* matrix = nullptr) const;
    void GetCorners(Point3& low, Point3& high, const RkMatrix* matrix = nullptr) const;

    // Turns the state's drawing by the placement's angle about the pivot
    // (both taken back through the matrix); a null placement raises.
    void ApplyPivotRotation(const RkMatrix& matrix, RkKGraphicState& state) const;
    // The same rotation composed into the matrix itself.
    void ComposePivotRotation(RkMatrix& matrix) const;

    // L, H, O, R and the shape box of the type; true when a frame
    // definition of the parameter supplied named values.
    bool ComputeShapeParameters(const RkMarkupTessParam& parameters, RkKRiFrameParam& out) const;
    // Appends the contour's points (placed by the state) and the index of the
    // last point of every polyline that another follows. With applyPlacement
    // and a placement, the frame's placed matrix is pushed for the build.
    void BuildContour(PointList& points, BreakList& breaks, RkKGraphicState& state,
                      const RkMarkupTessParam& parameters, bool applyPlacement) const;
    // The contour as polylines; dashed types inside a line-stipple block.
    void Draw(RkMarkupTessData& buffer, RkKGraphicState& state, const RkMarkupTessParam& parameters) const;

    // The point at an anchor code (row x 10 + column; 11 the centre), placed
    // by the state; out untouched for -1, an invalid frame and codes the
    // shape does not serve.
    void GetAnchorPoint(std::int32_t code, Point3& out, RkKGraphicState& state,
                        const RkMarkupTessParam& parameters) const;
    // The unit direction a leader leaves the frame in at the code.
    void GetAnchorDirection(std::int32_t code, RkKGraphicState& state, const RkMarkupTessParam& parameters,
                            Point3& direction) const;
    // The crossings of the line through a and b with the contour: the
    // nearest one, all of them, or (filterPairs) those left once equal pairs
    // are dropped, followed by b. False, out untouched, when no edge is
    // crossed by the line.
    bool IntersectSegment(const Point3& a, const Point3& b, PointList& out, RkKGraphicState& state,
                          const RkMarkupTessParam& parameters, bool segmentOnly, bool filterPairs,
                          bool allCrossings, bool applyPlacement) const;

    // Closed ellipse of n segments (n below 1: 30), n + 1 points.
    static void AppendEllipse(RkKGraphicState& state, PointList& points, const Point3& centre, float rx, float ry,
                              std::int32_t n);
    static void AppendCircle(RkKGraphicState& state, PointList& points, const Point3& centre, float r,
                             std::int32_t n) {
        AppendEllipse(state, points, centre, r, r, n);
    }
    // Counter-clockwise arc from start to end about centre in steps of
    // `step` degrees (0, negative or not finite: 10).
    static void AppendArc(RkKGraphicState& state, PointList& points, const Point2& centre, const Point2& start,
                          const Point2& end, float step);

    // Text box (left, bottom, size; -1.0 = not set).
    float BoxX = 0.0f;
    float BoxY = 0.0f;
    float BoxWidth = -1.0f;
    float BoxHeight = -1.0f;
    // Circular frames: centre and radius; the half height of the rounded
    // ends drawn around a circle (-1.0 = not set).
    Point2 Centre;
    float Radius = 0.0f;
    float HalfHeight = -1.0f;
    bool Circular = false;
    // Optional placement; the position replaces its matrix's translation.
    RkgCountedPtr<RkKRiPlacement> Placement;
    Point3 Position;

private:
    // The fourteen shapes: contour and anchor builders.
    void RectangleContour(PointList& points, BreakList& breaks, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void PointedBoxContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void ObroundContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void CircleContour(PointList& points, BreakList& breaks, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void SquareContour(PointList& points, BreakList& breaks, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void DiamondContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void TriangleContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void EllipseContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void OctagonContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void RhombusContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void ParallelogramContour(PointList& points, RkKGraphicState& state, const RkKRiFrameParam& p) const;
    void HexagonContour(PointList& points, RkKGraphicState& state) const;
    void DoubleCircleContour(PointList& points, BreakList& breaks, RkKGraphicState& state,
                             const RkKRiFrameParam& p) const;
    void FlaggedCircleContour(PointList& points, BreakList& breaks, RkKGraphicState& state,
                              const RkKRiFrameParam& p) const;

    bool RectangleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool PointedBoxAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool ObroundAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool CircleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool SquareAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool DiamondAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool TriangleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool EllipseAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool OctagonAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool RhombusAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool ParallelogramAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool HexagonAnchor(RkKGraphicState& state, std::int32_t code, Point3& out) const;
    bool DoubleCircleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;
    bool FlaggedCircleAnchor(RkKGraphicState& state, std::int32_t code, Point3& out, const RkKRiFrameParam& p) const;

    // The shape centre: the circle's centre, else the box's.
    Point2 ShapeCentre() const noexcept;
    // Pushes the placed matrix when the frame has a placement; answers
    // whether it pushed.
    bool PushPlacement(RkKGraphicState& state, const RkMarkupTessParam& parameters) const;
    // The placement matrix with the position as translation, pivot composed.
    void PlacedMatrix(RkMatrix& matrix, const RkMarkupTessParam& parameters, bool withPosition) const;

    std::uint32_t frameType = 0;
    bool isHidden = false;
    Point3 pivotPoint;
    bool hasPivot = false;
};

// -1 when a is below b, else 1: the order of the crossing sort.
PALVEX_API std::int32_t CompareDoublesAscending(const double* a, const double* b) noexcept;
// Drops equal pairs from a sorted crossing list (a corner met by two edges)
// and ends it with 1.0 as asked; see RkKRiFrame::IntersectSegment.
PALVEX_API void FilterCrossingParameters(RkgArray<double>& parameters, bool keepLone, bool appendEnd);
