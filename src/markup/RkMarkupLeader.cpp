/*
 * Implements the stub's parallel value and code arrays, and a leader that owns cloned positions
 * and a counted chain of further leaders. Stub lookups and comparisons depend on entry i of one
 * array belonging to entry i of the other. Copying and destroying a leader both walk the chain in
 * a loop, and SetNextLeader keeps that chain free of cycles so that the walks end. Translate
 * changes position objects in place, which leaves a clone's positions untouched.
 */
#include "markup/RkMarkupLeader.h"

#include <cmath>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

RkLeaderSymbol::~RkLeaderSymbol() = default;

// Stub.

RkMarkupLeaderStub::~RkMarkupLeaderStub() = default;

// Both arrays grow in step, so a stub filled only through here keeps equal lengths. Each input
// must hold at least n entries; n = 0 reads neither.
std::uint32_t RkMarkupLeaderStub::AddValues(const double* newValues, const std::uint32_t* newCodes, std::uint32_t n) {
    for (std::uint32_t i = 0; i < n; ++i) {
        values.Append(newValues[i]);
        codes.Append(newCodes[i]);
    }
    return n;
}

bool RkMarkupLeaderStub::FindValue(std::uint32_t code, double& value) const {
    // The mutable accessors let a caller change one array alone; without this test, values.data[i]
    // could be read past its end.
    if (values.size != codes.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < codes.size; ++i) {
        if (codes.data[i] == code) {
            value = values.data[i];
            return true;
        }
    }
    return false;
}

bool RkMarkupLeaderStub::FindValueFor(std::uint32_t kind, std::uint32_t group, double& value) const {
    // Group 2 with kind 5 looks up code 69, and with 0xFFFFFFFF code 95. Without the substitution
    // the unsigned sum would wrap to 63, which is kind 31 of group 1.
    const std::uint32_t ownKind = kind == 0xFFFFFFFF ? kNoKind : kind;
    return FindValue(group * 32 + ownKind, value);
}

bool RkMarkupLeaderStub::operator==(const RkMarkupLeaderStub& other) const noexcept {
    if (values.size != other.values.size || codes.size != other.codes.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < codes.size; ++i) {
        if (codes.data[i] != other.codes.data[i]) {
            return false;
        }
    }
    for (std::uint32_t i = 0; i < values.size; ++i) {
        // Written so that a NaN on either side is unequal.
        if (!(values.data[i] == other.values.data[i])) {
            return false;
        }
    }
    return true;
}

// Leader.

RkMarkupLeader::RkMarkupLeader(const RkMarkupLeader& other) : RkStep(other) {
    CopyOwnFields(other);
    RkMarkupLeader* tail = this;
    for (const RkMarkupLeader* source = other.nextLeader.GetPointer(); source != nullptr;
         source = source->nextLeader.GetPointer()) {
        // The ChainLink constructor leaves the next leader empty. The public copy constructor
        // would copy the rest of the chain again, recursively, at every link.
        RkMarkupLeader* const copy = new RkMarkupLeader(*source, ChainLink{});
        if (copy == nullptr) {
            RaiseStrongAssert();
        }
        // Each copy is attached at once, so if a later link throws, the links made so far are
        // released through this leader's nextLeader.
        tail->nextLeader = copy;
        tail = copy;
    }
}

RkMarkupLeader::RkMarkupLeader(const RkMarkupLeader& other, ChainLink) : RkStep(other) { CopyOwnFields(other); }

void RkMarkupLeader::CopyOwnFields(const RkMarkupLeader& other) {
    positions.Reserve(other.positions.size);
    for (std::uint32_t i = 0; i < other.positions.size; ++i) {
        const RkMarkupPosition* const source = other.positions.data[i].GetPointer();
        // A null entry stays null in the copy, so the indices of both leaders still match.
        RkMarkupPosition* const copy = source != nullptr ? source->Clone() : nullptr;
        if (source != nullptr && copy == nullptr) {
            RaiseStrongAssert();
        }
        positions.Append(RkgCountedPtr<RkMarkupPosition>(copy));
    }
    // Both leaders now point at the same uncounted item, which must outlive its use by either.
    linkedItem = other.linkedItem;
    endSymbolCode = other.endSymbolCode;
    parameters = other.parameters;
    endSymbol = other.endSymbol;
    stubSelector = other.stubSelector;
    stub = other.stub;
    tessellation = other.tessellation;
}

RkMarkupLeader::~RkMarkupLeader() {
    tessellation.Release();
    stub.Release();
    // The followers this leader alone holds are unlinked before they die, so
    // no destructor reaches the next one.
    RkgCountedPtr<RkMarkupLeader> next;
    next.TakeFrom(nextLeader);
    // A count of 1 means that only this local pointer holds the leader. With followers B and C,
    // where C is also held elsewhere, B is unlinked and destroyed, then the loop stops at C, which
    // loses one reference and keeps its own followers.
    while (next && next->GetReferenceCount() == 1) {
        RkgCountedPtr<RkMarkupLeader> after;
        after.TakeFrom(next->nextLeader);
        next.Release();
        next.TakeFrom(after);
    }
    next.Release();
    endSymbol.Release();
}

RKG_DEFINE_KIND(RkMarkupLeader, kRkMarkupLeaderType)

std::uint32_t RkMarkupLeader::GetPRCType() const { return 503; }

RkMarkupLeader* RkMarkupLeader::Clone() const {
    try {
        return new RkMarkupLeader(*this);
    } catch (const RkStrongAssertFailed&) {
        // An allocation inside the chain failed; the partial copy is gone.
        return nullptr;
    }
}

RkMarkupLeader* RkMarkupLeader::ShallowCopy() const { return Clone(); }

void RkMarkupLeader::Translate(const double* v) {
    // A leader with a single position doesn't move at all, even when it carries the mark.
    if (!HasTranslateMark() || positions.size < 2) {
        return;
    }
    for (std::uint32_t i = 0; i < 2; ++i) {
        RkMarkupPosition* const position = positions.data[i].GetPointer();
        if (position == nullptr) {
            continue;
        }
        if (position->IsOfType(kRkMarkupPosition3dType)) {
            auto& point3d = static_cast<RkMarkupPosition3d&>(*position);
            const Point3& p = point3d.GetPoint();
            point3d.SetPoint(Point3(p.x + v[0], p.y + v[1], p.z + v[2]));
        } else if (position->IsOfType(kRkMarkupPosition2dType)) {
            auto& point2d = static_cast<RkMarkupPosition2d&>(*position);
            const double* const uv = point2d.GetPlaneCoordinates();
            point2d.SetCoordinates(uv[0] + v[0], uv[1] + v[1]);
        }
    }
}

std::uint32_t RkMarkupLeader::AddPosition(RkMarkupPosition* position) {
    if (position == nullptr) {
        return kFailed;
    }
    // The array's reference keeps the position alive for the type test below.
    positions.AppendUnique(RkgCountedPtr<RkMarkupPosition>(position));
    if (position->IsOfType(kRkMarkupPositionReferenceType)) {
        // The latest reference position added wins: its linked item replaces whatever anchor was
        // set before.
        linkedItem = static_cast<RkMarkupPositionReference*>(position)->GetLinkedItem();
    }
    return 0;
}

void RkMarkupLeader::AddParameterPair(double a, double b) {
    // The comparison is exact: (0.25, 0.75) adds two entries and (0.5, 0.5) none, so this method
    // always adds an even number.
    if (a == b) {
        return;
    }
    parameters.Append(a);
    parameters.Append(b);
}

bool RkMarkupLeader::HasTranslateMark() const { return FindAdditionalData(kRkLeaderTranslateMarkKey) >= 0; }

std::uint32_t RkMarkupLeader::SetNextLeader(RkMarkupLeader* leader) {
    // With A followed by B, making A the next of B walks A, then B, meets this leader and refuses.
    // A leader passed to itself is refused at the first step; null skips the loop and cuts the
    // chain.
    for (const RkMarkupLeader* walk = leader; walk != nullptr; walk = walk->nextLeader.GetPointer()) {
        if (walk == this) {
            return kFailed;
        }
    }
    nextLeader = leader;
    return 0;
}
