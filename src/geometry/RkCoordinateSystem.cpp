/*
 * Keeps an optional transformation per system, null standing for the identity, and composes these
 * along the parent chain into one effective transformation. GetTransformation does the composing;
 * GetMatrix and, for systems with parents, IsEqual work on its result. Transform changes the
 * system's own transformation alone, in place for a single holder and by replacement otherwise,
 * which lets shallow copies share one object.
 */
#include "geometry/RkCoordinateSystem.h"

#include <algorithm>
#include <vector>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "base/hooks/RkWriterEntries.h"

RkCoordinateSystem::RkCoordinateSystem(RkTransformation3d* newTransformation) : transformation(newTransformation) {}

RkCoordinateSystem::~RkCoordinateSystem() = default;

RKG_DEFINE_KIND(RkCoordinateSystem, kRkCoordinateSystemType)

std::uint32_t RkCoordinateSystem::GetPRCType() const { return 240; }

std::uint32_t RkCoordinateSystem::Transform(const RkTransformation3d& t) {
    const bool cartesianArgument = t.IsOfType(kRkCartesianTransformation3dType);
    // Leaving early keeps a null transformation null instead of storing an identity object in its
    // place.
    if (cartesianArgument && static_cast<const RkCartesianTransformation3d&>(t).IsIdentity()) {
        return 0;
    }
    RkTransformation3d* const own = transformation.GetPointer();
    if (own == nullptr) {
        // A copy is stored because t belongs to the caller and a later in-place combine would
        // change it.
        transformation = t.Clone();
        return 0;
    }
    // The count is tested before CombineInPlace runs: at 2, a shallow copy sharing the object
    // would be moved along with this system.
    if (cartesianArgument && own->IsOfType(kRkCartesianTransformation3dType) && own->GetReferenceCount() == 1 &&
        static_cast<RkCartesianTransformation3d*>(own)->CombineInPlace(
            static_cast<const RkCartesianTransformation3d&>(t))) {
        return 0;
    }
    // Shared, or a product no Cartesian transformation can hold: the
    // composition replaces it, and other holders keep the old one.
    if (RkTransformation3d* composed = t.ComposedWith(*own)) {
        transformation = composed;
    }
    return 0;
}

RKG_DEFINE_CLONE(RkCoordinateSystem, RkRepresentationItem)

RkRepresentationItem* RkCoordinateSystem::ShallowCopy() const {
    auto* copy = new RkCoordinateSystem(transformation.GetPointer());
    if (copy != nullptr) {
        CopyItemSettings(*copy, *this);
    }
    return copy;
}

RkTransformation3d* RkCoordinateSystem::GetTransformation() const {
    // Walked iteratively: a damaged file may chain a system into itself.
    std::vector<const RkCoordinateSystem*> chain;
    for (const RkCoordinateSystem* system = this; system != nullptr; system = system->GetCoordinateSystem()) {
        // With A's parent B and B's parent A, the third step finds A in the list and the answer is
        // null.
        if (std::find(chain.begin(), chain.end(), system) != chain.end()) {
            return nullptr;
        }
        chain.push_back(system);
    }
    // From the topmost parent down: each system's own transformation is
    // applied before its parent's.
    const RkCoordinateSystem* top = chain.back();
    // The chain holds at least this system, so back() is valid. The top's transformation is cloned
    // because the result must be the caller's own object even when there is no parent.
    RkgCountedPtr<RkTransformation3d> effective(top->transformation ? top->transformation->Clone()
                                                                    : new RkCartesianTransformation3d());
    // Starts one past the top, which is already in effective. For part, assembly and root it
    // composes assembly, then part, so a point goes through part, assembly and root in that order.
    // A null composition ends the loop and is returned.
    for (auto it = chain.rbegin() + 1; it != chain.rend() && effective; ++it) {
        if (const RkTransformation3d* own = (*it)->transformation.GetPointer()) {
            effective = own->ComposedWith(*effective);
        }
    }
    return effective.Detach();
}

std::uint32_t RkCoordinateSystem::GetMatrix(RkMatrix& matrix) const {
    // The counted pointer takes over the result, which comes with count 0, and frees it on return.
    const RkgCountedPtr<RkTransformation3d> effective(GetTransformation());
    return effective.Get()->GetMatrix(matrix);
}

bool RkCoordinateSystem::IsEqual(const RkCoordinateSystem& a, const RkCoordinateSystem& b, double tolerance) {
    if (&a == &b) {
        return true;
    }
    if (a.GetSpecificBaseData() != b.GetSpecificBaseData()) {
        return false;
    }
    // Without parents the effective transformations are copies of the own
    // ones: compare those and spare two allocations per table entry.
    if (a.GetCoordinateSystem() == nullptr && b.GetCoordinateSystem() == nullptr) {
        // Stands in for a null transformation, so a system without one equals a system holding an
        // explicit identity.
        const RkCartesianTransformation3d identity;
        const RkTransformation3d* first = a.transformation ? a.transformation.GetPointer() : &identity;
        const RkTransformation3d* second = b.transformation ? b.transformation.GetPointer() : &identity;
        return first->IsEqual(*second, tolerance);
    }
    // One parent on either side is enough to come here: a shift of 5 under a parent shifted by 10
    // equals a parentless shift of 15.
    const RkgCountedPtr<RkTransformation3d> first(a.GetTransformation());
    const RkgCountedPtr<RkTransformation3d> second(b.GetTransformation());
    return first.Get()->IsEqual(*second.Get(), tolerance);
}

std::uint32_t RkCoordinateSystem::Write(void* argument) { return CallWriterEntry(kRkCoordinateSystemWriter, this, argument); }
