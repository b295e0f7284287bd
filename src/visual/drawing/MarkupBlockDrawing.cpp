// Drawing blocks walked into markup tessellation.
#include "markup/representation/graphics/DrawingBlockDrawing.h"

#include <cmath>
#include <cstring>

#include "base/util/RkWalkDepth.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkupTessData.h"
#include "markup/RkMarkupTessParam.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/representation/RkKRiPlacement.h"
#include "markup/representation/graphics/BlockStyles.h"
#include "markup/representation/graphics/FilledAreas.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkAnyTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "visual/drawing/RkDrawingBlock.h"

namespace {

// Turns a drawing block's stored 2D tessellation into markup lines, points, filled areas and
// pictures. DrawDrawingBlock computes the styles, has a tessellation built if none is stored, sets
// placement, colour, stipple and coordinate system, and hands over to DrawW2DTessellation, which
// starts WalkArray on the main index array. WalkArray recurses through nested arrays while the
// BlockWalk carries tessellation, styles, output and path along. Two positions must stay in step
// with the data: the entity counter, shared by the whole walk, picks the style record, and the
// running offset, separate for each array, finds the coordinates.
constexpr std::uint32_t kStoredW2DType = 1000225;
constexpr std::uint32_t kCartesianTransformationType = 1000061;
constexpr std::uint32_t kPictureKind = 0x00200000;
constexpr double kPi = 3.141592653589793;

// The comparison is bitwise, so a matrix with a -0.0 or a tiny rounding error counts as not
// identity and is simply multiplied in.
bool IsIdentity(const RkMatrix& matrix) {
    static const RkMatrix identity;
    return std::memcmp(static_cast<const double*>(matrix), static_cast<const double*>(identity),
                       16 * sizeof(double)) == 0;
}

// A colour is written only when it differs from the state's current one; output and state are
// changed together so that this test stays true. The bytes are copied first, so rgb may point at
// storage that the two calls change.
void ApplyColor(RkKGraphicState& state, RkMarkupTessData& out, const std::uint8_t rgb[3]) {
    const std::uint8_t* current = state.GetCurrentColor();
    if (current != nullptr && std::memcmp(current, rgb, 3) == 0) {
        return;
    }
    const std::uint8_t copy[3] = {rgb[0], rgb[1], rgb[2]};
    out.SetColor(copy[0], copy[1], copy[2]);
    state.SetColor(copy);
}

// The coordinate words of the tessellation an array may read from its start.
std::uint64_t AvailableFloats(const RkStoredW2DTessData& tessellation, const RkAnyTessIndexArray& array) {
    const std::uint32_t total = tessellation.GetNumberOfCoordinates();
    const std::uint32_t start = array.GetCoordinateOffset();
    // The unsigned subtraction would wrap for a start past the end, hence the 0. With 100 words in
    // total and a start of 40, 60 may be read.
    return start <= total ? total - start : 0;
}

// Compares addresses with the arrays now being walked. An array already finished is no longer on
// the path, so two siblings may refer to the same one.
bool OnPath(const BlockWalk& walk, const RkAnyTessIndexArray* array) {
    for (std::uint32_t i = 0; i < walk.Path.size; ++i) {
        if (walk.Path.data[i] == array) {
            return true;
        }
    }
    return false;
}

// Leaves the array's entry on the walk path when the walk of it ends.
class PathEntry {
public:
    // The entry is appended here and dropped by the destructor, whichever return ends the walk.
    // Copying is deleted because a copy would drop a second entry.
    PathEntry(BlockWalk& walk, const RkAnyTessIndexArray& array) : walk(walk) { walk.Path.Append(&array); }
    PathEntry(const PathEntry&) = delete;
    PathEntry& operator=(const PathEntry&) = delete;
    ~PathEntry() { walk.Path.size -= 1; }

private:
    BlockWalk& walk;
};

// Writes n points read as x, y pairs, so the caller must have checked that 2 * n floats are there.
// Each point is placed by the state's current matrix with z = 0, which is why the array's matrix
// has to be pushed before the call.
void WriteRun(RkKGraphicState& state, RkMarkupTessData& out, const float* points, std::uint32_t n, bool pointSet) {
    if (pointSet) {
        out.BeginPoints();
    } else {
        out.BeginPolyLine();
    }
    for (std::uint32_t k = 0; k < n; ++k) {
        const double* placed = state.TransformPoint(points[2 * k], points[2 * k + 1], 0.0);
        const Point3 p(placed[0], placed[1], placed[2]);
        if (pointSet) {
            out.AddPoint(p);
        } else {
            out.AddPolyLinePoint(p);
        }
    }
    if (pointSet) {
        out.EndPoints();
    } else {
        out.EndPolyLine();
    }
}

// Both walks: `styled` picks the style records up at the entity counter.
bool WalkArray(RkKGraphicState& state, BlockWalk& walk, const RkAnyTessIndexArray& array,
               std::uint32_t& entityCounter, const RkMatrix* enclosing, std::uint32_t& runningOffset, bool styled) {
    // Set before the depth check, so the caller reads 0 consumed words even when the walk is
    // refused.
    runningOffset = 0;
    if (walk.Path.size >= palvex::detail::kMaxWalkDepth) {
        return false;
    }
    const PathEntry onPath(walk, array);
    const RkStoredW2DTessData& tessellation = walk.Tessellation;
    const std::uint64_t available = AvailableFloats(tessellation, array);
    const float* coordinates = tessellation.GetCoordinates();
    if (coordinates != nullptr) {
        // An offset past the end is not added. The pointer then stays at the start of the
        // coordinates, but the available count is 0, so no run with points passes the check below.
        coordinates += array.GetCoordinateOffset() <= tessellation.GetNumberOfCoordinates()
                           ? array.GetCoordinateOffset()
                           : 0;
    }

    RkMatrix composite;
    const RkMatrix* t = enclosing;
    if (array.HasMatrix()) {
        // The matrix is 16 doubles at the array's start, which take up 32 float words. They are
        // copied out with memcpy because float storage need not be aligned for doubles.
        if (available < 32 || coordinates == nullptr) {
            return false;
        }
        double values[16];
        std::memcpy(values, coordinates, sizeof values);
        const RkMatrix own(values);
        // The composite already includes the enclosing matrix, and nested walks receive a pointer
        // to it. It lives in this call's frame, which outlasts them.
        composite = enclosing != nullptr ? *enclosing * own : own;
        t = &composite;
        // Cancels the increment of the first entry, so that entry reads the record the counter
        // already stood on. Entered at 5, an array with a matrix starts with record 5, one without
        // a matrix with record 6. The running offset is not moved here; only entries move it.
        --entityCounter;
    }
    bool pushed = false;
    auto push = [&] {
        if (t != nullptr) {
            state.PushMatrix();
            state.MultMatrix(static_cast<const double*>(*t));
            pushed = true;
        }
    };
    auto pop = [&] {
        if (pushed) {
            state.PopMatrix();
            pushed = false;
        }
    };
    push();
    // Turns false when an entry does not fit the data. Those cases leave the loop by break rather
    // than return, so the closing pop still balances the matrix stack.
    bool whole = true;
    const std::uint32_t count = array.GetCount();
    for (std::uint32_t e = 0; e < count && whole; ++e) {
        const std::uint32_t word = array.Entries().data[e];
        // Special and hidden entries are counted too; skipping one would shift the style records
        // of the entries after it.
        ++entityCounter;
        std::uint32_t n = word & RkAnyTessIndexArray::kValueMask;
        const GraphicsEntityStyle* style = nullptr;
        if (styled) {
            if (entityCounter >= walk.Styles.size) {
                whole = false;
                break;
            }
            style = &walk.Styles.data[entityCounter];
        }
        if ((word & RkAnyTessIndexArray::kSpecial) != 0) {
            // Nested arrays and filled areas are given t, the full composite, and a nested walk
            // pushes it itself. Left on the stack here, it would be applied twice.
            pop();
            if ((word & RkAnyTessIndexArray::kNested) != 0) {
                if (n >= tessellation.GetNumberOfIndexArrays()) {
                    whole = false;
                    break;
                }
                const RkAnyTessIndexArray* nested = tessellation.GetIndexArray(n);
                // A reference back into the current path would never end.
                if (OnPath(walk, nested)) {
                    whole = false;
                    break;
                }
                std::uint32_t consumed = 0;
                const bool nestedWhole = WalkArray(state, walk, *nested, entityCounter, t, consumed, styled);
                // A repeated reference reads its own coordinates, so the
                // enclosing run goes on even after a damaged one.
                if (!nestedWhole && (word & RkAnyTessIndexArray::kDetached) == 0) {
                    whole = false;
                    break;
                }
                // What the nested array consumed becomes this entry's length. With the offset at
                // 10 and 24 words consumed, the enclosing run goes on at 34, unless the entry is
                // detached.
                n = consumed;
            } else if ((word & RkAnyTessIndexArray::kReference) != 0 &&
                       (word & RkAnyTessIndexArray::kKindMask) == 0) {
                if (n >= tessellation.GetNumberOfIndexArrays()) {
                    whole = false;
                    break;
                }
                // A hidden area is still passed to DrawFilledArea, with draw false, because the
                // words it reports are needed to find the coordinates that follow.
                const bool draw = style == nullptr || style->IsShown();
                std::uint32_t words = 0;
                if (!DrawFilledArea(state, draw, tessellation, *tessellation.GetIndexArray(n), entityCounter, t,
                                    words, walk.Out)) {
                    whole = false;
                    break;
                }
                n = words;
            } else if ((word & RkAnyTessIndexArray::kReference) != 0 &&
                       (word & RkAnyTessIndexArray::kKindMask) == kPictureKind) {
                if (enclosing != nullptr) {
                    walk.Out.BeginMatrix(static_cast<const double*>(*enclosing));
                }
                walk.Out.AddPicture(n);
                if (enclosing != nullptr) {
                    walk.Out.EndMatrix();
                }
            }
            if ((word & RkAnyTessIndexArray::kDetached) == 0) {
                // The sum is taken in 64 bits, so a large value from the word cannot wrap round
                // and pass the check. For a special word of none of the kinds handled above, n is
                // still the word's own value, and that many words are passed over.
                if (runningOffset + static_cast<std::uint64_t>(n) > available) {
                    whole = false;
                    break;
                }
                runningOffset += n;
            }
            // Puts the matrix back for the plain runs that follow.
            push();
            continue;
        }
        // A plain entry counts points of two floats each. Five points at offset 10 need 20
        // available words and move the offset to 20. The product is 64-bit for the same reason as
        // the sum.
        const std::uint64_t words = 2ull * n;
        if (runningOffset + words > available) {
            whole = false;
            break;
        }
        const float* points = coordinates + runningOffset;
        // The offset moves before the hidden and style tests, since an undrawn run still occupies
        // its coordinates.
        runningOffset += static_cast<std::uint32_t>(words);
        if ((word & RkAnyTessIndexArray::kHidden) != 0) {
            continue;
        }
        const bool pointSet = (word & RkAnyTessIndexArray::kPointSet) != 0;
        if (style == nullptr) {
            WriteRun(state, walk.Out, points, n, pointSet);
            continue;
        }
        if (!style->IsShown()) {
            continue;
        }
        const std::uint8_t rgb[3] = {style->red, style->green, style->blue};
        ApplyColor(state, walk.Out, rgb);
        if (pointSet) {
            WriteRun(state, walk.Out, points, n, true);
            continue;
        }
        walk.Out.BeginLineWidth(style->width);
        // A mask of 0xFFFF is solid and gets no stipple bracket. Otherwise the stipple bracket
        // lies inside the line width bracket and is closed first.
        if (style->mask == 0xFFFF) {
            WriteRun(state, walk.Out, points, n, false);
        } else {
            walk.Out.BeginLineStipple(walk.StippleStyle(style->mask));
            WriteRun(state, walk.Out, points, n, false);
            walk.Out.EndLineStipple();
        }
        walk.Out.EndLineWidth();
    }
    // Does nothing when the loop was left after a special entry had already popped the matrix.
    pop();
    return whole;
}

}  // namespace

BlockWalk::BlockWalk(const RkStoredW2DTessData& tessellation, const RkgArray<GraphicsEntityStyle>& styles,
                     RkMarkupTessData& out) noexcept
    : Tessellation(tessellation), Styles(styles), Out(out) {}

// Remembers the style index of the first kCacheSize different masks, so runs that repeat a mask
// skip the search in the session's styles. Once the cache is full, further masks are looked up on
// each call.
std::uint16_t BlockWalk::StippleStyle(std::uint16_t mask) {
    for (std::uint32_t i = 0; i < cached; ++i) {
        if (cachedMasks[i] == mask) {
            return cachedStyles[i];
        }
    }
    const std::uint16_t index = FindOrAddStippleLineStyle(mask);
    if (cached < kCacheSize) {
        cachedMasks[cached] = mask;
        cachedStyles[cached] = index;
        ++cached;
    }
    return index;
}

bool DrawIndexArray(RkKGraphicState& state, BlockWalk& walk, const RkAnyTessIndexArray& array,
                    std::uint32_t& entityCounter, const RkMatrix* enclosing, std::uint32_t& runningOffset) {
    return WalkArray(state, walk, array, entityCounter, enclosing, runningOffset, false);
}

bool DrawIndexArrayStyled(RkKGraphicState& state, BlockWalk& walk, const RkAnyTessIndexArray& array,
                          std::uint32_t& entityCounter, const RkMatrix* enclosing, std::uint32_t& runningOffset) {
    return WalkArray(state, walk, array, entityCounter, enclosing, runningOffset, true);
}

void DrawW2DTessellation(RkKGraphicState& state, const RkgArray<GraphicsEntityStyle>& styles,
                         const RkStoredW2DTessData& tessellation, RkMarkupTessData& out) {
    BlockWalk walk(tessellation, styles, out);
    // The counter is raised before it is used, so without a matrix the first entry of the main
    // array reads record 1. Record 0 belongs to the block itself, which the style collection
    // appends first.
    std::uint32_t entityCounter = 0;
    std::uint32_t runningOffset = 0;
    const RkAnyTessIndexArray* main = tessellation.GetIndexArray(0xFFFFFFFF);
    // An empty style list means one style for the block: the colour and stipple already set by the
    // caller stay in force for the walk. The walk's result is not passed on, so output written
    // before a damaged entry remains.
    if (styles.size == 0) {
        DrawIndexArray(state, walk, *main, entityCounter, nullptr, runningOffset);
    } else {
        DrawIndexArrayStyled(state, walk, *main, entityCounter, nullptr, runningOffset);
    }
}

// Rounding can push a direction component just past 1, where asin gives NaN; 1.0000001 is taken as
// 1 and gives a quarter turn.
double AsinClamped(double value) {
    if (value > 1.0) {
        value = 1.0;
    } else if (value < -1.0) {
        value = -1.0;
    }
    return std::asin(value);
}

// The angle in radians is that of the X direction in the XY plane: X = (0, 1, 0) gives atan2(1,
// 0), a quarter turn. When X runs along Z it has no such angle, and the Y direction is used: Y =
// (-1, 0, 0) again gives a quarter turn.
double RotationAngleAboutZ(const RkgAxis2Placement& axes) {
    const Point3& x = axes.GetXDirection();
    const Point3& y = axes.GetYDirection();
    const double pitch = AsinClamped(-x.z);
    if (std::fabs(std::cos(pitch)) < 1e-12) {
        if (-y.x == 0.0 && y.y == 0.0) {
            return 0.0;
        }
        return std::atan2(-y.x, y.y);
    }
    if (x.y == 0.0 && x.x == 0.0) {
        return 0.0;
    }
    return std::atan2(x.y, x.x);
}

void DrawDrawingBlock(const RkgCountedPtr<RkDrawingBlock>& blockPointer, RkMarkupTessData& out,
                      const RkMarkupTessParam& parameters, const RkgCountedPtr<RkKRiPlacement>& placement) {
    if (blockPointer.IsNull()) {
        return;
    }
    RkDrawingBlock& block = *blockPointer;
    GraphicsBlockStyle style;
    ComputeGraphicsBlockStyle(blockPointer, style, parameters);

    // Only a tessellation made here is dropped again: one attached before may
    // be all that is left of a block whose geometry was released.
    // Released on every way out, a raise from the walk included.
    struct BuiltTessellation {
        RkDrawingBlock& block;
        bool built = false;
        ~BuiltTessellation() {
            if (built) {
                block.SetStoredTessellation(nullptr);
            }
        }
    } made{block};
    if (block.GetStoredTessellation().IsNull()) {
        RkGraphicParameters defaults;
        // The flag is set before the build, so a raise in the middle of it also drops whatever was
        // attached.
        made.built = true;
        block.GetTessellation(defaults);
    }
    RkKGraphicState state;
    // The counted pointer holds the tessellation during the walk. One of another type than stored
    // 2D draws nothing.
    const RkgCountedPtr<RkAnyTessData> tessellation = block.GetStoredTessellation();
    if (!tessellation.IsNull() && tessellation->IsOfType(kStoredW2DType)) {
        bool placementPushed = false;
        // A given placement replaces the parameters' matrix; the two are not combined.
        if (!placement.IsNull()) {
            RkMatrix matrix;
            placement->GetMatrix(matrix, parameters);
            state.PushMatrix();
            state.MultMatrix(static_cast<const double*>(matrix));
            placementPushed = true;
        } else if (!IsIdentity(parameters.Matrix)) {
            state.PushMatrix();
            state.MultMatrix(static_cast<const double*>(parameters.Matrix));
            placementPushed = true;
        }

        const std::uint8_t* color = nullptr;
        std::uint8_t firstColor[3] = {0, 0, 0};
        // The first entity record is the block's own and comes before the block colour; the base
        // text colour is the last choice.
        if (style.EntityStyles.size != 0) {
            const GraphicsEntityStyle& first = style.EntityStyles.data[0];
            firstColor[0] = first.red;
            firstColor[1] = first.green;
            firstColor[2] = first.blue;
            color = firstColor;
        } else if (style.HasColor()) {
            color = style.GetColor();
        } else {
            color = parameters.BaseTextColor;
        }
        ApplyColor(state, out, color);

        std::uint16_t mask = 0xFFFF;
        // The first record's mask counts only when it is not solid, otherwise the block's mask is
        // tried. The stipple chosen here encloses the whole walk, and single runs may open their
        // own inside it.
        if (style.EntityStyles.size != 0 && style.EntityStyles.data[0].mask != 0xFFFF) {
            mask = style.EntityStyles.data[0].mask;
        } else if (style.Mask != 0xFFFF) {
            mask = style.Mask;
        }
        const bool stippled = mask != 0xFFFF;
        if (stippled) {
            out.BeginLineStipple(FindOrAddStippleLineStyle(mask));
        }

        bool systemPushed = false;
        if (const RkCoordinateSystem* system = block.GetCoordinateSystem(); system != nullptr) {
            state.PushMatrix();
            systemPushed = true;
            if (const RkTransformation3d* transformation = system->GetOwnTransformation(); transformation != nullptr) {
                if (transformation->IsOfType(kCartesianTransformationType)) {
                    const auto& cartesian = static_cast<const RkCartesianTransformation3d&>(*transformation);
                    const RkgAxis2Placement& axes = *cartesian.AxisPlacement();
                    const double* scale = cartesian.Scale();
                    // Only the part of the placement in the drawing plane is used: the origin's z
                    // is dropped and z is scaled to 0. RotateZ is given degrees, so the angle is
                    // converted from radians.
                    state.Translate(axes.GetOrigin().x, axes.GetOrigin().y, 0.0);
                    state.RotateZ(RotationAngleAboutZ(axes) * 180.0 / kPi);
                    state.Scale(scale[0], scale[1], 0.0);
                } else {
                    RkMatrix matrix;
                    // When the matrix cannot be had, the block is drawn without it; the push above
                    // is still matched by its pop.
                    if (transformation->GetMatrix(matrix) == 0) {
                        state.MultMatrix(static_cast<const double*>(matrix));
                    }
                }
            }
        }

        DrawW2DTessellation(state, style.EntityStyles, static_cast<const RkStoredW2DTessData&>(*tessellation), out);

        // The brackets close in the reverse of the order they were opened: system, stipple,
        // placement.
        if (systemPushed) {
            state.PopMatrix();
        }
        if (stippled) {
            out.EndLineStipple();
        }
        if (placementPushed) {
            state.PopMatrix();
        }
    }
}
