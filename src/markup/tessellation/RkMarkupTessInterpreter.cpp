// The readers of a complete markup buffer: its boxes, the flattened copy, the
// main font, the frame-draw point, and the validation that makes a damaged
// stream safe for all of them. Every walk keeps a code cursor and a float
// cursor and enters the four block kinds (the openings' own floats only).

#include <cstdint>
#include <vector>

#include "fontmgr/RkFontKey.h"
#include "markup/RkMarkupTessData.h"
#include "markup/representation/RkKGraphicState.h"
#include "markup/tessellation/MarkupTessWalk.h"
#include "markup/tessellation/TessellateCylinder.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

using palvex::detail::MarkupTessCursor;
using Cursor = MarkupTessCursor;
using Entry = RkMarkupTessData::EntryClass;

// Marks a coordinate that was never set. The test on it is for exact equality, so it must stay the
// very value that unset boxes carry.
constexpr double kUnsetCoordinate = -1e20;
constexpr std::int32_t kFailed = -1;

std::uint32_t At(const RkgArray<std::uint32_t>& codes, std::uint64_t index) {
    return palvex::detail::MarkupCodeAt(codes, index);
}
float At(const RkgArray<float>& floats, std::uint64_t index) { return palvex::detail::MarkupFloatAt(floats, index); }
Point3 PointAt(const RkgArray<float>& floats, std::uint64_t index) {
    return palvex::detail::MarkupPointAt(floats, index);
}
RkMatrix MatrixAt(const RkgArray<float>& floats, std::uint64_t index) {
    return palvex::detail::MarkupMatrixAt(floats, index);
}
RkFontKey FontKeyOf(std::uint32_t family, std::uint32_t style) { return palvex::detail::MarkupFontKey(family, style); }
bool IsKind(const Cursor& at, std::uint32_t kind) { return palvex::detail::IsMarkupEntryOfKind(at, kind); }

template <class Visit>
void Walk(const RkgArray<std::uint32_t>& codes, Visit visit) {
    palvex::detail::WalkMarkupTess(codes, visit);
}

// True for the entries whose floats are nothing but point triples: polylines, points and polygons.
// Triangles are left out because both callers test for them separately and count them in nines.
bool IsPointList(const Cursor& at) {
    const Entry entry = RkMarkupTessData::Classify(at.word);
    if (entry == Entry::PolyLine) {
        return true;
    }
    const std::uint32_t kind = RkMarkupTessData::KindOf(at.word);
    return entry == Entry::ExtraData && (kind == RkMarkupTessData::kPoints || kind == RkMarkupTessData::kPolygon);
}

// The box's validity is read before the point goes in, so a caller need not prepare the box for
// its first point.
void AddToBox(Box3& box, const Point3& point) { Box3AddPoint(box, point, Box3IsValid(box)); }

}  // namespace

// One coordinate equal to the unset marker is enough to refuse the box. The comparison is exact,
// so a very large but real coordinate still passes.
bool IsUsableBoundingBox(const Box3& box) noexcept {
    return box.min.x != kUnsetCoordinate && box.min.y != kUnsetCoordinate && box.min.z != kUnsetCoordinate &&
           box.max.x != kUnsetCoordinate && box.max.y != kUnsetCoordinate && box.max.z != kUnsetCoordinate;
}

std::int32_t RkMarkupTessData::ComputeBoundingBox(Box3& box) { return AccumulateBoundingBox(box, false); }

std::int32_t RkMarkupTessData::ComputeTextBoundingBox(Box3& box) { return AccumulateBoundingBox(box, true); }

// Grows the box it is given and does not reset it, so what the caller already had in it counts
// towards the result. Answers 0 for a valid, usable box and -1 otherwise. A buffer without float
// storage or codes fails before the box is touched.
std::int32_t RkMarkupTessData::AccumulateBoundingBox(Box3& box, bool textsOnly) {
    const RkgArray<float>& floats = Coordinates();
    if (floats.data == nullptr || codes.size == 0) {
        return kFailed;
    }
    RkFontKey font;
    RkMatrix current;
    Box3 pending;
    bool hasPending = false;
    Walk(codes, [&](const Cursor& at) {
        if (IsPointList(at) || IsKind(at, kTriangles)) {
            // Triangles add their three corners each: whole points alike.
            const std::uint64_t points =
                IsPointList(at) ? at.floats / 3 : std::uint64_t{at.floats / 9} * 3;
            // Whole points only: with 13 floats a point list adds 4 points, while triangles add 13
            // / 9 = 1 triangle, so 3 points. With textsOnly the loop runs zero times.
            for (std::uint64_t p = 0; !textsOnly && p < points; ++p) {
                AddToBox(box, PointAt(floats, at.f + 3 * p));
            }
        } else if (IsKind(at, kFont)) {
            // The key stays in force for every later text until the next Font entry, so entry
            // order matters here.
            font = FontKeyOf(At(codes, at.n + 2), At(codes, at.n + 3));
        } else if (IsKind(at, kText)) {
            const RkString& text = texts[static_cast<std::int32_t>(At(codes, at.n + 2))];
            float width = 0.0f;
            float height = 0.0f;
            font.GetTextBox(text.GetText(), width, height, true);
            // Each text is measured from the origin of its own frame and only gathered here. It
            // reaches the result when a matrix closes, since it has to be placed by that matrix
            // first.
            Box3Union(pending, Box3(Point3(0.0, 0.0, 0.0), Point3(width, height, 0.0)));
            hasPending = true;
        } else if (Classify(at.word) == EntryClass::Matrix) {
            // A non-zero float word means an opening and zero a closing: CloseBlockAt writes the
            // closing with 0 and patches the opening to its 16 floats plus those of the entries
            // inside.
            if (at.floats != 0) {
                // Replaced, not multiplied: texts sit directly in one matrix.
                current = MatrixAt(floats, at.f);
            } else if (hasPending) {
                AddToBox(box, current * pending.min);
                AddToBox(box, current * pending.max);
                // Emptied after use, so that the texts of the next matrix are not joined with
                // these.
                pending = Box3();
                hasPending = false;
            }
        }
        return true;
    });
    return Box3IsValid(box) && IsUsableBoundingBox(box) ? 0 : kFailed;
}

namespace {

// Deletes a copy under construction unless it is handed out.
struct CopyGuard {
    RkMarkupTessData* copy;
    // Deleting null does nothing, which is how the function hands the copy out: it clears the
    // pointer first.
    ~CopyGuard() { delete copy; }
};

// The result is copied out of the state's pointer at once. AddTriangle takes three placed points
// in a single call, and as values they cannot disturb one another.
Point3 Placed(RkKGraphicState& state, const Point3& point) {
    const double* const p = state.TransformPoint(point.x, point.y, point.z);
    return Point3(p[0], p[1], p[2]);
}

}  // namespace

// Replays the stream into a new buffer with the matrices already applied to the points, so no
// matrix block is written to the copy. The caller owns the result and must delete it; null means
// that cloning failed. A buffer without codes comes back as a plain clone.
RkMarkupTessData* RkMarkupTessData::CreateFlattenedCopy(const RkMatrix& transformation) const {
    RkMarkupTessData* made = nullptr;
    if (Clone(made) != 0) {
        return nullptr;
    }
    if (codes.size == 0) {
        return made;
    }
    // From here on the walk can raise, through checked reads or the building calls, and the guard
    // then frees the half-built copy.
    CopyGuard guard{made};
    RkMarkupTessData& copy = *made;
    copy.Clear();
    RkKGraphicState state;
    // Goes in before the walk, so that every matrix of the stream is multiplied onto it and points
    // outside any matrix block are transformed too.
    state.MultMatrix(transformation);
    const RkgArray<float>& floats = Coordinates();
    // Openings of each mode kind still waiting for their closing in the copy:
    // closed blocks of one kind may nest.
    std::vector<std::uint32_t> open[3];
    Walk(codes, [&](const Cursor& at) {
        const EntryClass entry = Classify(at.word);
        if (entry == EntryClass::Matrix) {
            if (at.floats != 0) {
                // The push must come before the multiplication: the closing's pop then brings back
                // the frame that held outside the block.
                state.PushMatrix();
                state.MultMatrix(MatrixAt(floats, at.f));
            } else {
                state.PopMatrix();
            }
            return true;
        }
        if (IsPointList(at) || IsKind(at, kTriangles)) {
            const bool triangles = IsKind(at, kTriangles);
            // A polyline has no kind of its own. This value equals neither kPoints nor kPolygon,
            // so the choice below falls through to BeginPolyLine.
            const std::uint32_t kind = entry == EntryClass::PolyLine ? 0xFFFFFFFFu : KindOf(at.word);
            if (triangles) {
                copy.BeginTriangles();
                for (std::uint64_t t = 0; t < at.floats / 9; ++t) {
                    const std::uint64_t first = at.f + 9 * t;
                    copy.AddTriangle(Placed(state, PointAt(floats, first)), Placed(state, PointAt(floats, first + 3)),
                                     Placed(state, PointAt(floats, first + 6)));
                }
                copy.EndTriangles();
                return true;
            }
            if (kind == kPoints) {
                copy.BeginPoints();
            } else if (kind == kPolygon) {
                copy.BeginPolygon();
            } else {
                copy.BeginPolyLine();
            }
            for (std::uint64_t p = 0; p < at.floats / 3; ++p) {
                copy.AppendPoint(Placed(state, PointAt(floats, at.f + 3 * p)));
            }
            copy.ClosePrimitive();
            return true;
        }
        if (entry != EntryClass::ExtraData) {
            return true;
        }
        const std::uint32_t kind = KindOf(at.word);
        switch (kind) {
            case kLineStipple:
                // Opening and closing both carry 0 floats here, so the count tells them apart: 1
                // for the opening with its pattern word, 0 for the closing.
                if (at.count != 0) {
                    copy.BeginLineStipple(static_cast<std::uint16_t>(At(codes, at.n + 2) & 0xFFFFu));
                } else {
                    copy.EndLineStipple();
                }
                break;
            case kLineWidth:
                // Both line width entries use the same code word with count 0; only the float
                // word, 1 or 0, separates opening from closing.
                if (at.floats != 0) {
                    copy.BeginLineWidth(At(floats, at.f));
                } else {
                    copy.EndLineWidth();
                }
                break;
            case kFont:
                copy.BeginFont(FontKeyOf(At(codes, at.n + 2), At(codes, at.n + 3)));
                break;
            case kText:
                // BeginText stores the string in the copy's own text list and writes the index it
                // gets there, so the source's index is not carried over.
                copy.BeginText(texts[static_cast<std::int32_t>(At(codes, at.n + 2))]);
                break;
            case kColor: {
                const std::uint32_t rgb = At(codes, at.n + 2);
                // The lowest byte goes first: 0x00FF8040 is passed on as 0x40, 0x80, 0xFF.
                copy.SetColor(static_cast<std::uint8_t>(rgb & 0xFFu), static_cast<std::uint8_t>(rgb >> 8 & 0xFFu),
                              static_cast<std::uint8_t>(rgb >> 16 & 0xFFu));
                break;
            }
            case kSymbol: {
                // The position is in the frame of the matrices around it.
                const Point3 position = Placed(state, PointAt(floats, at.f));
                const std::uint32_t pattern = At(codes, at.n + 2);
                palvex::detail::ReserveMore(copy.codes, 3);
                copy.codes.Append(ExtraDataCode(kSymbol, 1));
                copy.codes.Append(3);
                copy.AppendPoint(position);
                copy.codes.Append(pattern);
                break;
            }
            case kCylinder:
                // Radii and height are lengths, not positions, so they go in unplaced together
                // with the state. The floats are read in the order AddCylinder wrote them.
                TessellateCylinder(copy, state, At(floats, at.f), At(floats, at.f + 1), At(floats, at.f + 2), 4, 4, 0);
                break;
            case kFaceViewMode:
            case kFrameDrawMode:
            case kFixedSizeMode: {
                const std::uint32_t code = ExtraDataCode(kind, 0);
                // The three mode kinds are consecutive, so the difference gives 0, 1 or 2, as in
                // BlockSlot.
                std::vector<std::uint32_t>& pending = open[kind - kFaceViewMode];
                if (at.floats != 0) {
                    const Point3 point = Placed(state, PointAt(floats, at.f));
                    const float values[3] = {static_cast<float>(point.x), static_cast<float>(point.y),
                                             static_cast<float>(point.z)};
                    std::uint32_t codeIndex = 0;
                    std::uint32_t floatIndex = 0;
                    // OpenBlock would raise on a second open block of one kind, as it keeps a
                    // single slot for each. Here the positions go on a stack instead.
                    copy.OpenBlockAt(code, values, 3, codeIndex, floatIndex);
                    pending.push_back(codeIndex);
                    pending.push_back(floatIndex);
                } else if (!pending.empty()) {
                    // Taken off in reverse order of pushing: the float index went on last.
                    // Swapping the two would patch the wrong words. A closing with no opening
                    // waiting is skipped.
                    const std::uint32_t floatIndex = pending.back();
                    pending.pop_back();
                    const std::uint32_t codeIndex = pending.back();
                    pending.pop_back();
                    copy.CloseBlockAt(code, codeIndex, floatIndex);
                }
                break;
            }
            default:
                // Patterns, pictures and quads have no flattened form.
                break;
        }
        return true;
    });
    // Nothing after this can raise, so the copy now passes to the caller.
    guard.copy = nullptr;
    return made;
}

// Gives the point of the first frame-draw opening as it is stored, without applying the matrices
// around it. The point is left untouched when the answer is false.
bool RkMarkupTessData::GetFrameDrawModePoint(Point3& point) const {
    const RkgArray<float>& floats = Coordinates();
    if (floats.data == nullptr || codes.size == 0) {
        return false;
    }
    bool found = false;
    Walk(codes, [&](const Cursor& at) {
        if (IsKind(at, kFrameDrawMode) && at.floats != 0) {
            point = PointAt(floats, at.f);
            found = true;
            // Ends the walk, so later openings cannot overwrite the first.
            return false;
        }
        return true;
    });
    return found;
}

// Only answers and changes nothing. It reads the arrays directly, so each index must be proved in
// range before use, and its sums are 64-bit so that large counts cannot wrap.
bool RkMarkupTessData::CheckCodes() const {
    const std::uint64_t codeCount = codes.size;
    const std::uint64_t floatCount = Coordinates().size;
    const std::uint64_t textCount = texts.size;
    // Every check below stands for an access some reader makes; the walk is
    // the readers' walk, FixedSizeMode blocks included (they enter it too),
    // and each block's own span and floats are checked as a whole as well.
    const auto entryFits = [&](std::uint64_t n, std::uint64_t f) -> bool {
        const std::uint32_t word = codes.data[n];
        const std::uint64_t floats = codes.data[n + 1];
        const std::uint64_t count = CountOf(word);
        // For a closed block this covers the closing as well. An opening at 0 around one 3-word
        // entry has count 5, its closing sits at 5, and 0 + 5 + 2 = 7 words are needed.
        const bool whole = n + count + 2 <= codeCount && f + floats <= floatCount;
        const EntryClass entry = Classify(word);
        if (entry == EntryClass::PolyLine || entry == EntryClass::NoKind) {
            return whole;
        }
        if (entry == EntryClass::Matrix) {
            // Readers take 16 floats from any opening whose float word is not zero, even if that
            // word says less, so the full 16 must exist.
            return whole && (floats == 0 || f + 16 <= floatCount);
        }
        switch (KindOf(word)) {
            case kFaceViewMode:
            case kFrameDrawMode:
            case kFixedSizeMode:
                return whole && (floats == 0 || f + 3 <= floatCount);
            case kSymbol:
            case kCylinder:
                // The flattening reads three floats here without looking at the float word, so
                // they are required even when it says 0.
                return whole && count >= (KindOf(word) == kSymbol ? 1u : 0u) && f + 3 <= floatCount;
            case kLineWidth:
                return whole && (floats == 0 || f + 1 <= floatCount);
            case kLineStipple:
            case kPicture:
                return whole;
            case kColor:
            case kFont:
                // Two words are needed because a Font entry is read at n + 2 and n + 3.
                return whole && count >= 2;
            case kText:
                // The order matters: the first two tests prove that n + 2 is inside the stream
                // before it is read.
                return whole && count >= 1 && codes.data[n + 2] < textCount;
            case kPattern: {
                if (!whole || count < 3) {
                    return false;
                }
                std::uint64_t points = 0;
                // The loop sizes start after the two head words and the three fixed ones. With
                // count 5, words n + 5 and n + 6 are sizes; loops of 4 and 3 points need 3 * 7 =
                // 21 floats.
                for (std::uint64_t i = 5; i < count + 2; ++i) {
                    points += codes.data[n + i];
                }
                return 3 * points == floats;
            }
            default:
                return whole;
        }
    };
    std::uint64_t n = 0;
    std::uint64_t f = 0;
    bool sound = true;
    // Two words must remain, which is what makes the reads of n and n + 1 in entryFits valid.
    while (n + 1 < codeCount) {
        if (!entryFits(n, f)) {
            sound = false;
            break;
        }
        const std::uint32_t word = codes.data[n];
        const std::uint32_t floats = codes.data[n + 1];
        if (IsBlockCode(word)) {
            // Must step exactly as WalkMarkupTess does, or the checks would cover other positions
            // than the readers use. A matrix opening with float word 40 moves 16; the entries
            // inside account for the other 24.
            f += floats != 0 ? (Classify(word) == EntryClass::Matrix ? 16 : 3) : 0;
            n += 2;
        } else {
            f += floats;
            n += std::uint64_t{CountOf(word)} + 2;
        }
    }
    return sound;
}

// Answers true whether or not the stream passed, so the result does not tell a caller that the
// content was dropped.
bool RkMarkupTessData::Validate() {
    if (!CheckCodes()) {
        // Storage that was lent is let go of, never freed.
        DropArray(Coordinates());
        // The codes go along with the floats, since entries left behind would point at floats that
        // are gone.
        codes.SetCapacity(0);
    }
    return true;
}
