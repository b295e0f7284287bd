#include "geometry/features/RkFeature.h"

#include "base/RkTypeIds.h"
#include "geometry/RkRepresentationItem.h"
#include "base/hooks/RkWriterEntries.h"

namespace {

// A representation item or a CSG operand is cloned; any other object is not
// copied.
RkStep* CloneGeometry(const RkStep* geometry) {
    if (geometry == nullptr) {
        return nullptr;
    }
    if (geometry->IsOfType(kRkRepresentationItemType)) {
        return static_cast<const RkRepresentationItem*>(geometry)->Clone();
    }
    if (geometry->IsOfType(kRkCsgBooleanOperandType)) {
        return static_cast<const RkCsgBooleanOperand*>(geometry)->Clone();
    }
    return nullptr;
}

void DeleteOwned(RkStep* object) {
    if (object != nullptr) {
        object->SetReferenceCount(0);
        delete object;
    }
}

}  // namespace

RkFeature::RkFeature(const RkFeature& other)
    : RkBooleanOperand(other),
      Flags(other.Flags),
      Names(other.Names),
      AttachedObject(other.AttachedObject),
      FunctionsHandler(other.FunctionsHandler),
      ModuleData(other.ModuleData),
      geometry(CloneGeometry(other.geometry)) {
    if (geometry != nullptr) {
        geometry->SetReferenceCount(0xFFFFFFFF);
    }
}

RkFeature::~RkFeature() {
    DeleteOwned(geometry);
    geometry = nullptr;
}

bool RkFeature::IsFlag0Set() const { return (Flags & 1) != 0; }
bool RkFeature::IsFlag1Set() const { return false; }

std::uint8_t RkFeature::SetFlag0(bool value) {
    Flags = static_cast<std::uint8_t>(value ? (Flags | 1) : (Flags & ~1));
    return Flags;
}

void RkFeature::SetFlag1(bool /*value*/) {}

bool RkFeature::IsFeature() const { return true; }

std::uint32_t RkFeature::AddOwner(void* owner) {
    if (Owners.Find(owner) >= 0) {
        return 0xFFFFFFFF;
    }
    return static_cast<std::uint32_t>(Owners.Append(owner));
}

std::uint32_t RkFeature::RemoveOwner(void* owner) {
    const std::int32_t index = Owners.Find(owner);
    if (index < 0) {
        return 0xFFFFFFFF;
    }
    Owners.RemoveAt(index);
    return static_cast<std::uint32_t>(index);
}

RkStep* RkFeature::GetGeometry() const { return geometry; }

RkStep* RkFeature::AdoptGeometry(RkStep* object) {
    if (object != geometry) {
        DeleteOwned(geometry);
    }
    geometry = object;
    if (geometry != nullptr) {
        geometry->SetReferenceCount(0xFFFFFFFF);
    }
    return geometry;
}

void RkFeature::CopyBaseData(const RkFeature& other) {
    if (&other != this) {
        static_cast<RkStep&>(*this) = other;
    }
    Flags = other.Flags;
    Names = other.Names;
    FunctionsHandler = nullptr;
}

std::uint32_t RkFeature::GetType() const { return kRkFeatureType; }

bool RkFeature::IsOfType(std::uint32_t type) const {
    return type == kRkFeatureType || RkBooleanOperand::IsOfType(type);
}

std::uint32_t RkFeature::Write(void* argument) { return CallWriterEntry(kRkFeatureWriter, this, argument); }

namespace {

constexpr std::uint32_t kFeatureAtomType = 1000275;
constexpr std::uint32_t kFeatureAtomIntType = 1000276;
constexpr std::uint32_t kFeatureAtomDoubleType = 1000277;
constexpr std::uint32_t kFeatureAtomStringType = 1000278;
constexpr std::uint32_t kFeatureAtomEnumType = 1000279;

template <class T>
std::unique_ptr<RkgArray<T>> CopyValues(const std::unique_ptr<RkgArray<T>>& values) {
    return values == nullptr ? nullptr : std::make_unique<RkgArray<T>>(*values);
}

}  // namespace

RkFeatureAtom::~RkFeatureAtom() = default;
std::uint32_t RkFeatureAtom::GetType() const { return kFeatureAtomType; }
bool RkFeatureAtom::IsOfType(std::uint32_t type) const { return type == kFeatureAtomType || RkFeature::IsOfType(type); }
bool RkFeatureAtom::HasFaceResult() { return false; }

RkFeatureAtomInt::RkFeatureAtomInt(const RkFeatureAtomInt& other)
    : RkFeatureAtom(other), Values(CopyValues(other.Values)), Value(other.Value) {}
RkFeatureAtomInt::~RkFeatureAtomInt() = default;
std::uint32_t RkFeatureAtomInt::GetType() const { return kFeatureAtomIntType; }
bool RkFeatureAtomInt::IsOfType(std::uint32_t type) const {
    return type == kFeatureAtomIntType || RkFeatureAtom::IsOfType(type);
}

RkFeatureAtomDouble::RkFeatureAtomDouble(const RkFeatureAtomDouble& other)
    : RkFeatureAtom(other), Values(CopyValues(other.Values)), Value(other.Value) {}
RkFeatureAtomDouble::~RkFeatureAtomDouble() = default;
std::uint32_t RkFeatureAtomDouble::GetType() const { return kFeatureAtomDoubleType; }
bool RkFeatureAtomDouble::IsOfType(std::uint32_t type) const {
    return type == kFeatureAtomDoubleType || RkFeatureAtom::IsOfType(type);
}

RkFeatureAtomString::RkFeatureAtomString() : Value(u"") {}
RkFeatureAtomString::RkFeatureAtomString(const RkFeatureAtomString& other)
    : RkFeatureAtom(other), Values(CopyValues(other.Values)), Value(other.Value) {}
RkFeatureAtomString::~RkFeatureAtomString() = default;
std::uint32_t RkFeatureAtomString::GetType() const { return kFeatureAtomStringType; }
bool RkFeatureAtomString::IsOfType(std::uint32_t type) const {
    return type == kFeatureAtomStringType || RkFeatureAtom::IsOfType(type);
}

RkFeatureAtomEnum::~RkFeatureAtomEnum() = default;
std::uint32_t RkFeatureAtomEnum::GetType() const { return kFeatureAtomEnumType; }
bool RkFeatureAtomEnum::IsOfType(std::uint32_t type) const {
    return type == kFeatureAtomEnumType || RkFeatureAtomInt::IsOfType(type);
}
