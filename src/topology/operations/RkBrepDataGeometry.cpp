// Questions on the curves of the whole B-rep data, and the exchange of two
// B-rep data's topologies.

#include <utility>

#include "rkgeom/core/RkStrongAssertFailed.h"
#include "topology/RkBrepData.h"
#include "topology/swap/RkInMemoryStateGuard.h"

namespace {

// Whether every non-null face answers true (skipping), or some face does
// (a null face raises).
template <typename Ask>
bool EveryFace(RkBrepData& data, Ask&& ask) {
    // The caller opens the reading scope; this walk only collects the faces and stops at the first
    // refusal.
    RkBrepData::FaceList faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        if (!faces.data[i].IsNull() && !ask(*faces.data[i])) {
            return false;
        }
    }
    // No faces, or only null ones, also end here, so an empty data answers true.
    return true;
}

// An empty list answers false here but true in EveryFace, so a data without faces has HasUVCurves
// true and HasSomeUVCurve false.
template <typename Ask>
bool SomeFace(RkBrepData& data, Ask&& ask) {
    RkBrepData::FaceList faces;
    data.GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        // A null face raises only when the walk reaches it: one behind the first face that answers
        // true goes unnoticed.
        if (ask(palvex::detail::NonNull(faces.data[i].GetPointer()))) {
            return true;
        }
    }
    return false;
}

}  // namespace

bool RkBrepData::HasUVCurves() {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    return EveryFace(*this, [](const RkFace& face) { return face.HasUVCurves(); });
}

bool RkBrepData::HasCurves3d() {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    return EveryFace(*this, [](const RkFace& face) { return face.HasCurves3d(); });
}

bool RkBrepData::HasSomeUVCurve() {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    return SomeFace(*this, [](const RkFace& face) { return face.HasSomeUVCurve(); });
}

bool RkBrepData::HasSomeCurve3d() {
    const palvex::detail::ReadingScope reading(TopoContext().GetPointer());
    return SomeFace(*this, [](const RkFace& face) { return face.HasSomeCurve3d(); });
}

// Exchanges the connexes, topology contexts, flags and box of the two data, and returns 0.
std::int32_t RkBrepData::SwapContents(RkBrepData& other) {
    if (&other == this) {
        return 0;
    }
    // Both contexts stay alive across the exchange, even one held only by
    // its body.
    const RkgCountedPtr<RkTopoContext> mine = TopoContext();
    const RkgCountedPtr<RkTopoContext> theirs = other.TopoContext();
    // Checked before the first write, so a raise leaves both data as they were.
    if (mine.IsNull() || theirs.IsNull()) {
        RaiseStrongAssert();
    }
    // Declared after the counted pointers, so both scopes close before the contexts can be
    // released.
    const palvex::detail::ReadingScope readingMine(mine.GetPointer());
    const palvex::detail::ReadingScope readingTheirs(theirs.GetPointer());
    ConnexList& own = Connexes();
    ConnexList& others = other.Connexes();
    const ConnexList held = own;
    own = others;
    others = held;
    // Two data on one shared context have nothing to exchange here. Otherwise both are detached
    // first, so that at no moment do both hang on the same context.
    if (mine.GetPointer() != theirs.GetPointer()) {
        SetTopoContext(RkgCountedPtr<RkTopoContext>());
        other.SetTopoContext(RkgCountedPtr<RkTopoContext>());
        SetTopoContext(theirs);
        other.SetTopoContext(mine);
    }
    const std::uint8_t flags = Flags();
    SetFlags(other.Flags());
    other.SetFlags(flags);
    std::swap(box, other.box);
    return 0;
}
