/*
 * Compares, splits and stores dash patterns, and owns the process-wide standard dash arrays that
 * seed a pattern table. CreateStandardDashArrays has to run before an accessor or
 * InitStandardPatterns is used, since a missing array raises a strong assert. In the table,
 * patterns and record lists are kept in step, so one index serves both arrays.
 */
#include "visual/styles/RkLinePattern.h"

#include <initializer_list>

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/styles/RkStoreScheme.h"

namespace {

constexpr std::uint32_t kLinePatternPRCType = 721;

// The values index standardDashes, and kInEntryOrder in InitStandardPatterns follows the same
// order, so kDotted (5) is also entry 5 of a table that was empty before. kStandardDashCount has
// to stay last because it sizes the array and the reservations.
enum StandardDash : std::uint32_t {
    kSolid,
    kShortDash,
    kDash,
    kDashDot,
    kDashDotDot,
    kDotted,
    kLongDash,
    kLongDashDot,
    kInvisible,
    kUndefined,
    kStandardDashCount
};

// Process-wide, alive for the session's lifetime.
RkgArray<float>* standardDashes[kStandardDashCount] = {};

// The caller owns the returned array; here each one goes into a standardDashes slot and is freed
// by DeleteStandardDashArrays.
RkgArray<float>* MakeDashArray(std::initializer_list<float> lengths) {
    auto* array = new RkgArray<float>;
    array->Reserve(static_cast<std::uint32_t>(lengths.size()));
    for (const float length : lengths) {
        array->Append(length);
    }
    return array;
}

// Only a null slot is caught, so `which` has to be below kStandardDashCount. The reference stays
// valid until the arrays are deleted or created again.
const RkgArray<float>& StandardDashArray(StandardDash which) {
    const RkgArray<float>* array = standardDashes[which];
    if (array == nullptr) {
        RaiseStrongAssert();
    }
    return *array;
}

}  // namespace

RkLinePattern::RkLinePattern(const RkgArray<float>& dashLengths, float phaseOffset, bool real)
    : lengths(dashLengths), phase(phaseOffset), realLength(real ? 1 : 0) {}

RkLinePattern& RkLinePattern::operator=(const RkLinePattern& other) {
    if (this == &other) {
        return *this;
    }
    // A hand-written assignment does not copy the base class by itself; without this call the
    // target would keep its old PRC base part.
    RkPRCBase::operator=(other);
    lengths = other.lengths;
    phase = other.phase;
    realLength = other.realLength;
    return *this;
}

RkLinePattern::~RkLinePattern() = default;

RKG_DEFINE_KIND(RkLinePattern, kRkLinePatternType)

std::uint32_t RkLinePattern::GetPRCType() const { return kLinePatternPRCType; }

bool RkLinePattern::HasSameData(const RkLinePattern& other) const noexcept {
    if (this == &other) {
        return true;
    }
    // Equal sizes let the loop below index both arrays with one bound. Floats compare exactly,
    // without tolerance: phases 0.5 and 0.5001 make two patterns, while 0.0 and -0.0 count as
    // equal.
    if (lengths.size != other.lengths.size || phase != other.phase || realLength != other.realLength) {
        return false;
    }
    for (std::uint32_t i = 0; i < lengths.size; ++i) {
        if (lengths.data[i] != other.lengths.data[i]) {
            return false;
        }
    }
    return true;
}

bool RkLinePattern::operator==(const RkLinePattern& other) const noexcept {
    return this == &other || (RkPRCBase::operator==(other) && HasSameData(other));
}

std::uint32_t RkLinePattern::SplitPRCBase(const RkUuid* fileStructureId, RkLinePattern& dataOnly,
                                          RkPRCBaseWithFileStructure& record) const {
    // Only the three data members are written. A PRC base part already in `dataOnly` stays there,
    // so pass a freshly constructed pattern to get an empty one.
    dataOnly.lengths = lengths;
    dataOnly.phase = phase;
    dataOnly.realLength = realLength;
    palvex::detail::TagRecord(*this, fileStructureId, record);
    return 0;
}

std::uint32_t RkLinePattern::StorePattern(RkLinePatternTable& table, const RkLinePattern& pattern,
                                          const RkUuid* fileStructureId) {
    return palvex::detail::StoreEntry(table.patterns, table.baseDataLists, pattern, fileStructureId);
}

void RkLinePattern::CreateStandardDashArrays() {
    // Deleting first means a second call replaces the arrays instead of leaking them, but it also
    // ends the life of every reference the accessors gave out earlier.
    DeleteStandardDashArrays();
    standardDashes[kSolid] = MakeDashArray({1000000.0f, 0.0f});
    standardDashes[kShortDash] = MakeDashArray({1.5f, 0.5f});
    standardDashes[kDash] = MakeDashArray({2.0f, 2.0f});
    // Dash and gap alternate, so this reads dash 3, gap 1.5, dash 0.5, gap 1.5, and repeats after
    // 6.5. Each sequence has an even count and so ends on a gap.
    standardDashes[kDashDot] = MakeDashArray({3.0f, 1.5f, 0.5f, 1.5f});
    standardDashes[kDashDotDot] = MakeDashArray({7.0f, 1.0f, 1.0f, 1.0f, 1.0f, 1.0f});
    standardDashes[kDotted] = MakeDashArray({1.0f, 1.0f});
    standardDashes[kLongDash] = MakeDashArray({4.0f, 1.5f});
    standardDashes[kLongDashDot] = MakeDashArray({7.0f, 1.0f, 1.0f, 1.0f});
    standardDashes[kInvisible] = MakeDashArray({0.0f, 1000000.0f});
    standardDashes[kUndefined] = MakeDashArray({0.0f, 0.0f});
}

void RkLinePattern::DeleteStandardDashArrays() noexcept {
    // The loop variable is a reference to the slot, so the null is written back; a repeated call
    // then deletes null pointers, which does nothing.
    for (RkgArray<float>*& array : standardDashes) {
        delete array;
        array = nullptr;
    }
}

// One slot stands for the whole set, as creation fills every slot and deletion nulls every slot.
bool RkLinePattern::StandardDashArraysExist() noexcept { return standardDashes[kSolid] != nullptr; }

const RkgArray<float>& RkLinePattern::Solid() { return StandardDashArray(kSolid); }
const RkgArray<float>& RkLinePattern::GetShortDash() { return StandardDashArray(kShortDash); }
const RkgArray<float>& RkLinePattern::GetDash() { return StandardDashArray(kDash); }
const RkgArray<float>& RkLinePattern::GetDashDot() { return StandardDashArray(kDashDot); }
const RkgArray<float>& RkLinePattern::GetDashDotDot() { return StandardDashArray(kDashDotDot); }
const RkgArray<float>& RkLinePattern::GetDotted() { return StandardDashArray(kDotted); }
const RkgArray<float>& RkLinePattern::GetLongDash() { return StandardDashArray(kLongDash); }
const RkgArray<float>& RkLinePattern::GetLongDashDot() { return StandardDashArray(kLongDashDot); }
const RkgArray<float>& RkLinePattern::GetInvisible() { return StandardDashArray(kInvisible); }
const RkgArray<float>& RkLinePattern::GetUndefined() { return StandardDashArray(kUndefined); }

RkLinePatternTable::~RkLinePatternTable() = default;

void RkLinePatternTable::InitStandardPatterns() {
    // The static table holds accessors rather than array addresses because it is initialised once,
    // while the dash arrays can be deleted and created again between calls.
    static const RkgArray<float>& (*const kInEntryOrder[])() = {
        RkLinePattern::Solid,         RkLinePattern::GetShortDash, RkLinePattern::GetDash,
        RkLinePattern::GetDashDot,    RkLinePattern::GetDashDotDot, RkLinePattern::GetDotted,
        RkLinePattern::GetLongDash,   RkLinePattern::GetLongDashDot, RkLinePattern::GetInvisible,
        RkLinePattern::GetUndefined};
    patterns.Reserve(kStandardDashCount);
    baseDataLists.Reserve(kStandardDashCount);
    // Entries are appended without clearing first, so the standard patterns take indices 0 to 9
    // only in an empty table. Each pattern gets its list in the same pass to keep both arrays the
    // same size.
    for (const auto accessor : kInEntryOrder) {
        patterns.Append(RkLinePattern(accessor(), 0.0f, false));
        baseDataLists.Append(RkPRCBaseDataList());
    }
}

void RkLinePatternTable::GetPatternCopy(RkLinePattern& out, std::int32_t index, const RkUuid* fileStructureId) const {
    palvex::detail::CopyEntryFor(patterns, baseDataLists, out, index, fileStructureId);
}

std::int32_t RkLinePatternTable::FindAndAddPRCBase(const RkLinePattern& pattern, const RkUuid* fileStructureId) {
    return palvex::detail::FindAndAddRecord(patterns, baseDataLists, pattern, fileStructureId);
}

void RkLinePatternTable::Clear() noexcept {
    baseDataLists.Clear();
    patterns.Clear();
}
