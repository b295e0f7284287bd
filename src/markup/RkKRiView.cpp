#include "markup/RkKRiView.h"

RkKRiView::~RkKRiView() = default;

void RkKRiView::SetPlacement(const Point3& origin, const Point3& xDirection, const Point3& yDirection) {
    static_cast<void>(viewPlane.Initialize(origin, xDirection, yDirection, 0));
}
