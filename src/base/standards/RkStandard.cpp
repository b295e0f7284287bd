/*
 * Keeps a tree of standards: the base kind holds counted sub-standards and answers null for names
 * and attributes, while the general kind adds a name and a list of attributes. Name lookups walk a
 * list in order and stop at the first match. The get-or-create methods run that lookup first and
 * append only when the name is not found. Equality compares both lists position by position, so
 * the order of insertion matters.
 */
#include "base/standards/RkStandard.h"

#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"

namespace {

constexpr std::uint32_t kNullArgument = 200;
constexpr std::uint32_t kNameAlreadySet = 0xFFFFFFFF;

// The first non-null entry whose name matches.
template <class T>
T* FirstNamed(const RkgArray<RkgCountedPtr<T>>& entries, const RkString& name) {
    for (std::uint32_t i = 0; i < entries.size; ++i) {
        T* entry = entries.data[i].GetPointer();
        if (entry != nullptr && palvex::detail::StandardNameMatches(entry->GetName(), name)) {
            return entry;
        }
    }
    return nullptr;
}

}  // namespace

namespace palvex::detail {

// An entry without a name matches nothing, not even an empty name.
bool StandardNameMatches(const RkString* entryName, const RkString& name) noexcept {
    return entryName != nullptr && entryName->Compare(name.GetText()) == 0;
}

}  // namespace palvex::detail

RkStandard::~RkStandard() = default;

RKG_DEFINE_ROOT_KIND(RkStandard, kRkStandardType)

// Unequal counts never pool: a standard without sub-standards would otherwise
// give its position to one with sub-standards, which would lose them.
bool RkStandard::IsEqual(const RkStandard* other) const {
    // Exact kinds are compared, not IsOfType, because the override in RkStandardGeneral casts
    // `other` on the strength of this test.
    if (other == nullptr || other->GetType() != GetType()) {
        return false;
    }
    if (standards.size != other->standards.size) {
        return false;
    }
    for (std::uint32_t i = 0; i < standards.size; ++i) {
        const RkStandard* own = standards.data[i].GetPointer();
        if (own != nullptr && !own->IsEqual(other->standards.data[i].GetPointer())) {
            return false;
        }
    }
    return true;
}

const RkString* RkStandard::GetName() const { return nullptr; }

RkStandardAttrib* RkStandard::FindAttribute(const RkWChar*) const { return nullptr; }

RkStandardAttrib* RkStandard::FindAttribute(const RkString&) const { return nullptr; }

RkStandardAttrib* RkStandard::GetOrCreateAttribute(const RkString&, std::uint32_t) { return nullptr; }

// Duplicate names are not refused; FindStandard then answers the one added first.
std::uint32_t RkStandard::AddStandard(const RkgCountedPtr<RkStandard>& standard) {
    if (standard.IsNull()) {
        return kNullArgument;
    }
    standards.Append(standard);
    return 0;
}

RkStandard* RkStandard::GetStandard(std::int32_t position) const noexcept {
    // The cast lets one comparison reject both ends: -1 becomes 4294967295, which is not below any
    // 32-bit size.
    if (static_cast<std::uint32_t>(position) >= standards.size) {
        return nullptr;
    }
    return standards.data[position].GetPointer();
}

RkStandard* RkStandard::FindStandard(const RkString& name) const { return FirstNamed(standards, name); }

RkStandard* RkStandard::GetOrCreateStandard(const RkString& name, std::uint32_t kindId) {
    if (RkStandard* existing = FindStandard(name)) {
        // A name held by an entry of another kind gives null, rather than a second entry under the
        // same name.
        return existing->IsOfType(kindId) ? existing : nullptr;
    }
    if (kindId != kRkStandardGeneralType) {
        return nullptr;
    }
    RkStandardGeneral* general = new RkStandardGeneral;
    if (general == nullptr) {
        return nullptr;
    }
    // Takes a reference before anything else happens to the object; once this one goes, the
    // reference in the list keeps the returned pointer alive, so the caller does not own it.
    const RkgCountedPtr<RkStandard> held(general);
    general->SetName(name);
    AddStandard(held);
    return general;
}

RkStandardGeneral::~RkStandardGeneral() = default;

std::uint32_t RkStandardGeneral::GetType() const { return kRkStandardGeneralType; }

bool RkStandardGeneral::IsOfType(std::uint32_t type) const {
    // Also answers to the base kind, so GetOrCreateStandard finds an existing general standard
    // when asked for kRkStandardType, though it creates none for that kind.
    return type == kRkStandardGeneralType || type == kRkStandardType;
}

bool RkStandardGeneral::IsEqual(const RkStandard* other) const {
    if (!RkStandard::IsEqual(other)) {
        return false;
    }
    // The base comparison has already ruled out null and any other kind.
    const auto* general = static_cast<const RkStandardGeneral*>(other);
    if (name != general->name || attributes.size != general->attributes.size) {
        return false;
    }
    // A read file may leave an entry null: it matches only a null entry.
    for (std::uint32_t i = 0; i < attributes.size; ++i) {
        const RkStandardAttrib* own = attributes.data[i].GetPointer();
        const RkStandardAttrib* theirs = general->attributes.data[i].GetPointer();
        if (own == nullptr ? theirs != nullptr : !own->IsEqual(theirs)) {
            return false;
        }
    }
    return true;
}

RkStandardAttrib* RkStandardGeneral::FindAttribute(const RkWChar* wanted) const {
    for (std::uint32_t i = 0; i < attributes.size; ++i) {
        RkStandardAttrib* attribute = attributes.data[i].GetPointer();
        if (attribute == nullptr) {
            continue;
        }
        const RkString* attributeName = attribute->GetName();
        if (attributeName != nullptr && attributeName->Compare(wanted) == 0) {
            return attribute;
        }
    }
    return nullptr;
}

RkStandardAttrib* RkStandardGeneral::FindAttribute(const RkString& wanted) const {
    return FirstNamed(attributes, wanted);
}

RkStandardAttrib* RkStandardGeneral::GetOrCreateAttribute(const RkString& wanted, std::uint32_t kindId) {
    if (RkStandardAttrib* existing = FindAttribute(wanted)) {
        return existing->IsOfType(kindId) ? existing : nullptr;
    }
    // The requested kind is judged by CreateStandardAttrib; when it yields null the list stays as
    // it was.
    const RkgCountedPtr<RkStandardAttrib> created(palvex::detail::CreateStandardAttrib(kindId, wanted));
    if (created.IsNull()) {
        return nullptr;
    }
    AddAttribute(created);
    return created.GetPointer();
}

std::uint32_t RkStandardGeneral::SetName(const RkString& newName) {
    // A name that is not empty is final: a later call keeps it and returns 0xFFFFFFFF, even for
    // the same text. Setting an empty name leaves it open to be set again.
    if (!name.IsEmpty()) {
        return kNameAlreadySet;
    }
    name = newName;
    return 0;
}

std::uint32_t RkStandardGeneral::AddAttribute(const RkgCountedPtr<RkStandardAttrib>& attribute) {
    if (attribute.IsNull()) {
        return kNullArgument;
    }
    attributes.Append(attribute);
    return 0;
}
