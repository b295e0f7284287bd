// The atoms' copies: Clone is the copy constructor alone (the value, the
// optional value list, parameters sharing their children, references keeping
// their items); ShallowCopy then gives each parameter the children's shallow
// copies.

#include "geometry/features/RkFeature.h"
#include "rkgeom/core/RkgKind.h"

#define PALVEX_FEATURE_ATOM_COPIES(Atom)             \
RKG_DEFINE_CLONE(Atom, RkFeature) \
    RkFeature* Atom::ShallowCopy() const {           \
        auto* copy = new Atom(*this);                \
        copy->CompleteShallowCopy(*this, false);     \
        return copy;                                 \
    }

PALVEX_FEATURE_ATOM_COPIES(RkFeatureAtom)
PALVEX_FEATURE_ATOM_COPIES(RkFeatureAtomInt)
PALVEX_FEATURE_ATOM_COPIES(RkFeatureAtomDouble)
PALVEX_FEATURE_ATOM_COPIES(RkFeatureAtomString)
PALVEX_FEATURE_ATOM_COPIES(RkFeatureAtomEnum)

#undef PALVEX_FEATURE_ATOM_COPIES
