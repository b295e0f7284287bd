/*
 * Draws a markup's text from wire geometry held in textGeometry, falling back to the note's
 * drawing while that pointer is null. SetSourceMarkup tries to fill the pointer through
 * TakeTextGeometry, so it has to run before GenerateGraphics for the wires to appear.
 * GenerateGraphics then sets up the matrix stack from anchor, placement and angle, and
 * DrawWireRecord walks the entries through that state into the buffer.
 */
#include "markup/representation/graphics/RkKRiGraphicsText.h"

#include <cstring>

#include "base/RkGraphics.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkRepresentationItem.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/kinds/RkMarkupGraphics.h"
#include "markup/representation/RkKGraphicState.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "tessellation/stored/RkStoredW2DTessData.h"

namespace {

constexpr std::uint32_t kRichTextGraphicsType = 1000625;
constexpr std::uint32_t kStoredW2DType = 1000225;
constexpr std::uint16_t kTextGeometryTaken = 0x8000;

// The bit is OR-ed in, so the record's other behaviour bits survive; an item without a record is
// left unmarked.
void MarkGeometryTaken(RkRepresentationItem& item) {
    if (RkSpecificBaseData* record = item.GetSpecificBaseData(); record != nullptr) {
        record->SetBehaviour(static_cast<std::uint16_t>(record->GetBehaviour() | kTextGeometryTaken));
    }
}

}  // namespace

bool DrawWireRecord(const RkStoredW2DTessData& tessellation, const RkAnyTessIndexArray& record,
                    RkMarkupTessData& buffer, RkKGraphicState& state) {
    const float* coordinates = tessellation.GetCoordinates();
    const std::uint64_t total = tessellation.GetNumberOfCoordinates();
    const std::uint64_t start = record.GetCoordinateOffset();
    // Tested before the subtraction below, which is unsigned and would wrap to a huge count if the
    // offset lay past the end.
    if (start > total || (coordinates == nullptr && total != 0)) {
        return false;
    }
    // The floats from the record's offset on.
    const std::uint64_t available = total - start;
    const float* floats = coordinates != nullptr ? coordinates + start : nullptr;
    const RkgArray<std::uint32_t>& entries = record.Entries();
    const bool withMatrix = record.HasMatrix();
    if (withMatrix) {
        // The matrix is 16 doubles of 8 bytes, the room of 32 floats of 4 bytes. It is copied with
        // memcpy because the float array need not be aligned for doubles.
        if (available < 32) {
            return false;
        }
        double values[16];
        std::memcpy(values, floats, sizeof(values));
        state.PushMatrix();
        state.MultMatrix(values);
    }
    bool whole = true;
    // Counts floats from the record's offset. Only entries move it; reading the matrix above does
    // not.
    std::uint64_t cursor = 0;
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        const std::uint32_t entry = entries.data[i];
        const std::uint64_t n = entry & RkAnyTessIndexArray::kValueMask;
        if ((entry & RkAnyTessIndexArray::kSpecial) != 0) {
            // A detached special entry takes no floats from this record, so the cursor stays where
            // it is.
            if ((entry & RkAnyTessIndexArray::kDetached) == 0) {
                if (n > available - cursor) {
                    whole = false;
                    break;
                }
                cursor += n;
            }
            continue;
        }
        // A run of n points takes 2n floats. With 10 available and the cursor at 6, a run of 2
        // fits exactly and a run of 3 is refused. The cursor never passes the available count, so
        // the difference cannot wrap, and n is 64 bits wide, so doubling it cannot overflow.
        if (2 * n > available - cursor) {
            whole = false;
            // Leaves the loop rather than the function, so that a matrix pushed above is still
            // popped.
            break;
        }
        if ((entry & RkAnyTessIndexArray::kHidden) == 0) {
            const bool points = (entry & RkAnyTessIndexArray::kPointSet) != 0;
            if (points) {
                buffer.BeginPoints();
            } else {
                buffer.BeginPolyLine();
            }
            for (std::uint64_t p = 0; p < n; ++p) {
                const double* placed = state.TransformPoint(floats[cursor + 2 * p], floats[cursor + 2 * p + 1], 0.0);
                const Point3 point(placed[0], placed[1], placed[2]);
                if (points) {
                    buffer.AddPoint(point);
                } else {
                    buffer.AddPolyLinePoint(point);
                }
            }
            if (points) {
                buffer.EndPoints();
            } else {
                buffer.EndPolyLine();
            }
        }
        // Hidden runs advance the cursor too; otherwise the runs after them would read the wrong
        // coordinates.
        cursor += 2 * n;
    }
    if (withMatrix) {
        (void)state.PopMatrix();
    }
    return whole;
}

RkKRiGraphicsText& RkKRiGraphicsText::operator=(const RkKRiGraphicsText& other) {
    if (&other != this) {
        RkKRiNote::operator=(other);
        textGeometry = other.textGeometry;
    }
    return *this;
}

RkKRiGraphicsText::~RkKRiGraphicsText() = default;

RKG_DEFINE_CLONE(RkKRiGraphicsText, RkKRi)

void RkKRiGraphicsText::SetSourceMarkup(RkgCountedPtr<RkMarkup> markup) {
    // The base call comes first because TakeTextGeometry reads the markup back through
    // GetSourceMarkup.
    RkKRiNote::SetSourceMarkup(markup);
    (void)TakeTextGeometry();
}

// Tries three sources in order: the tessellation stored on the item, the geometry already held
// here, and one made now. The item is marked only once geometry is in hand, so a false answer
// leaves its record's bit untouched by this call.
bool RkKRiGraphicsText::TakeTextGeometry() {
    const RkMarkup* source = GetSourceMarkup().GetPointer();
    if (source == nullptr || !source->IsOfType(kRichTextGraphicsType)) {
        return false;
    }
    RkStep* graphics = static_cast<const RkMarkupRichTextGraphics*>(source)->GetGraphics();
    RkRepresentationItem* item = dynamic_cast<RkRepresentationItem*>(graphics);
    // Covers a markup without graphics as well, since dynamic_cast of a null pointer gives null.
    if (item == nullptr) {
        return false;
    }
    if (!item->GetStoredTessellation().IsNull()) {
        MarkGeometryTaken(*item);
        textGeometry = item->GetStoredTessellation();
        return true;
    }
    if (!textGeometry.IsNull()) {
        MarkGeometryTaken(*item);
        return true;
    }
    try {
        RkGraphicParameters parameters;
        if (item->GetTessellation(parameters) != 0) {
            return false;
        }
    } catch (...) {
        // A tessellator that throws leaves the text to the note drawing.
        return false;
    }
    // A zero status alone is not enough: the geometry is taken from the item's stored
    // tessellation, so that must exist too.
    if (item->GetStoredTessellation().IsNull()) {
        return false;
    }
    MarkGeometryTaken(*item);
    textGeometry = item->GetStoredTessellation();
    return true;
}

std::int32_t RkKRiGraphicsText::BuildFromMarkup(const RkgCountedPtr<RkMarkup>& markup,
                                                RkMarkupTessParam& parameters) {
    if (RkKRiNote::BuildFromMarkup(markup, parameters) == -1) {
        return -1;
    }
    Point3 position;
    // Runs after the note's reading has succeeded; on -1 the reference point is not touched here.
    GetPositionPointRaw(position);
    SetReferencePointRaw(position);
    return 0;
}

void RkKRiGraphicsText::GenerateGraphics(RkMarkupTessData& buffer, RkMarkupTessParam& parameters,
                                         RkKGraphicState& state) {
    if (textGeometry.IsNull()) {
        RkKRiNote::GenerateGraphics(buffer, parameters, state);
        return;
    }
    if (!textGeometry->IsOfType(kStoredW2DType)) {
        return;
    }
    Point3 anchor;
    if (!GetAnchor3d(anchor, parameters, state)) {
        return;
    }
    // Raised before the matrix push, so the state's stack is still level when the exception
    // leaves.
    if (GetMainPlacement().IsNull()) {
        RaiseStrongAssert();
    }
    RkMatrix m;
    GetMainPlacement()->GetMatrix(m, parameters);
    const double angle = GetMainPlacement()->Angle;
    if (parameters.UseOffset != 0) {
        anchor.x += parameters.OffsetVector.x;
        anchor.y += parameters.OffsetVector.y;
        anchor.z += parameters.OffsetVector.z;
    }
    state.PushMatrix();
    state.Translate(anchor.x, anchor.y, anchor.z);
    // The anchor already gives the position, so the placement matrix contributes only its
    // remaining part; keeping its translation would shift the wires a second time.
    m.SetTranslation(0.0, 0.0, 0.0);
    state.MultMatrix(m);
    state.RotateZ(angle);
    WriteColor(buffer, state, GetColor(), 0);
    // The cast rests on the type test near the top, which has already turned away other geometry.
    const RkStoredW2DTessData& wires = static_cast<const RkStoredW2DTessData&>(*textGeometry);
    (void)DrawWireRecord(wires, *wires.GetIndexArray(0xFFFFFFFFu), buffer, state);
    (void)state.PopMatrix();
}
