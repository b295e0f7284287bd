/*
 * Draws a dashed rectangle around the markups of a view and keeps the view plane, colour and
 * corners it needs. DrawFrame brings the markup boxes into plane coordinates, grows one flat frame
 * over them, stores the widened corners, and then sends the outline back through the plane's
 * matrix into the buffer. The plane has to be set before drawing, and the corners are meaningful
 * only after a draw that found a box.
 */
#include "markup/RkKRiView.h"

#include <cmath>

#include "geometry/RkMatrix.h"
#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/SessionLineStyles.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgBoxHelpers.h"

RkKRiView::RkKRiView(const RkKRiView& other)
    : RkKRiMarkup(other), viewPlane(other.viewPlane), frameColor(other.frameColor) {}

RkKRiView& RkKRiView::operator=(const RkKRiView& other) {
    // Unlike the copy constructor, assignment takes the corners along, so a frame already computed
    // stays readable through GetCorner.
    if (this != &other) {
        RkKRiMarkup::operator=(other);
        viewPlane = other.viewPlane;
        for (int i = 0; i < 4; ++i) {
            corners[i] = other.corners[i];
        }
        frameColor = other.frameColor;
    }
    return *this;
}

RkKRiView::~RkKRiView() = default;

void RkKRiView::SetPlacement(const Point3& origin, const Point3& xDirection, const Point3& yDirection) {
    static_cast<void>(viewPlane.Initialize(origin, xDirection, yDirection, 0));
}

void RkKRiView::DrawFrame(RkMarkupTessData& buffer, const RkgArray<RkgCountedPtr<RkMarkupTessData>>& markupBuffers,
                          RkKGraphicState& state) {
    RkMatrix plane;
    palvex::detail::PlacementMatrix(viewPlane, plane);
    // Two matrices are needed: the inverse takes box corners into plane coordinates, while `plane`
    // stays as it is to take the finished frame back out.
    RkMatrix toPlane(plane);
    // A plane that does not invert is not detected: its frame is meaningless
    // but harmless.
    static_cast<void>(toPlane.Invert());

    Box3 frame;
    bool any = false;
    for (std::uint32_t i = 0; i < markupBuffers.size; ++i) {
        RkMarkupTessData* markup = markupBuffers.data[i].GetPointer();
        if (markup == nullptr) {
            continue;
        }
        Box3 box;
        // A nonzero status means the buffer has no box, so `box` must not be read.
        if (markup->ComputeBoundingBox(box) != 0) {
            continue;
        }
        // Only the two corners enter: a box tilted against the plane may
        // leave parts of its markup outside the frame.
        for (const Point3* corner : {&box.min, &box.max}) {
            Point3 p;
            Matrix4TransformPoint(toPlane, *corner, p, true);
            // Flattening onto the plane keeps depth out of the frame and out of the diagonal that
            // sets the margin.
            p.z = 0.0;
            Box3AddPoint(frame, p, true);
        }
        any = true;
    }
    // Nothing to frame: an empty frame would be drawn at the origin.
    if (!any) {
        return;
    }

    const double dx = frame.max.x - frame.min.x;
    const double dy = frame.max.y - frame.min.y;
    const double dz = frame.max.z - frame.min.z;
    // A frame from (0, 0) to (30, 40) has a diagonal of 50 and so a margin of 5: the corners
    // become (-5, -5) and (35, 45).
    const double margin = 0.1 * std::sqrt(dx * dx + dy * dy + dz * dz);
    corners[kTopRight] = Point3(frame.max.x + margin, frame.max.y + margin, frame.max.z);
    corners[kBottomLeft] = Point3(frame.min.x - margin, frame.min.y - margin, frame.min.z);
    // The other two corners are combined from the two already widened, so the margin is not added
    // again.
    corners[kTopLeft] = Point3(corners[kBottomLeft].x, corners[kTopRight].y, 0.0);
    corners[kBottomRight] = Point3(corners[kTopRight].x, corners[kBottomLeft].y, 0.0);

    state.PushMatrix();
    state.MultMatrix(plane);
    state.PushColor();
    buffer.BeginLineStipple(palvex::detail::FindOrAddLongDashLineStyle());
    // The colour goes to the buffer only when it differs from the state's, and then to both, so
    // that the state keeps matching what was written.
    const std::uint8_t* current = state.GetCurrentColor();
    if (current == nullptr || current[0] != frameColor.red || current[1] != frameColor.green ||
        current[2] != frameColor.blue) {
        buffer.SetColor(frameColor.red, frameColor.green, frameColor.blue);
        state.SetColor(frameColor.red, frameColor.green, frameColor.blue);
    }
    buffer.BeginPolyLine();
    // The top left corner comes twice because a polyline does not close itself: five points make
    // four sides.
    for (const Corner corner : {kTopLeft, kTopRight, kBottomRight, kBottomLeft, kTopLeft}) {
        const double* q = state.TransformPoint(corners[corner].x, corners[corner].y, 0.0);
        buffer.AddPolyLinePoint(Point3(q[0], q[1], q[2]));
    }
    buffer.EndPolyLine();
    state.PopColor();
    buffer.EndLineStipple();
    state.PopMatrix();
}
