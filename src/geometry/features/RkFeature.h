#pragma once
// A node of a feature tree, shared by the trees and the product definitions
// that list it. The operations that call the feature's module are defined on
// the floor of the module handlers (legacy/features).

#include <cstdint>
#include <memory>

#include "base/RkString.h"
#include "geometry/features/RkCsgSelect.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class RkFeatureFunctionsHandler;

class PALVEX_API RkFeature : public RkBooleanOperand {
public:
    // Flags 1, bound to the current feature-function handler.
    RkFeature() noexcept;
    // The step part, flags, names, handler and module data; the attached
    // object shared; the geometry cloned; no owners.
    RkFeature(const RkFeature& other);
    RkFeature& operator=(const RkFeature&) = delete;
    // Deletes the geometry. Does not leave the owners of its children.
    ~RkFeature() override;
    // Forwards to the Feature writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000251.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // The native form comes with the feature tree's layouts: until then the
    // write fails visibly (status 1 and a trace).
    void Serialize(RkSerialization& stream) override;

    // Slots 22 to 25: bit 0 of Flags; flag 1 is never set. SetFlag0 answers
    // the new byte and leaves the other bits.
    virtual bool IsFlag0Set() const;
    virtual bool IsFlag1Set() const;
    virtual std::uint8_t SetFlag0(bool value);
    virtual void SetFlag1(bool value);
    // Slot 28: true.
    bool IsFeature() const override;
    // Slots 30 and 31: the owner's index; 0xFFFFFFFF when it was already
    // there, or is not there to remove.
    virtual std::uint32_t AddOwner(void* owner);
    virtual std::uint32_t RemoveOwner(void* owner);
    // Slots 32 and 33: the owned geometry (a representation item or a boolean
    // operand). Adopting deletes the previous one and stores the pointer as
    // given, null included.
    virtual RkStep* GetGeometry() const;
    virtual RkStep* AdoptGeometry(RkStep* object);
    // Slot 36: the module's value for the feature (its slot 3); 0xFFFFFFFF
    // without geometry, handler or function.
    virtual std::uint32_t GetModuleValue();
    // Slot 37: the module's kind when it answers (true above 2), else whether
    // a child has a face result.
    virtual bool HasFaceResult();

    // The module answers kind 2 or 4.
    bool IsKind2Or4();
    // The step part (unless other is this), flags and names of other; the
    // handler becomes null. Nothing else changes.
    void CopyBaseData(const RkFeature& other);

    // Bit 0 is flag 0; the other bits are stored unchanged.
    std::uint8_t Flags = 1;
    RkgArray<RkString> Names;
    // Set by the creator; shared by copies; never written.
    RkgCountedPtr<RkMemoryManageableObject> AttachedObject;
    // The parents and entities holding the feature; not counted, no
    // duplicates.
    RkgArray<void*> Owners;
    // The functions of the module that made the feature; not owned.
    RkFeatureFunctionsHandler* FunctionsHandler = nullptr;
    // The module's own value; only the module knows it.
    std::uint64_t ModuleData = 0;

    // The children lists: per parameter group its sub-features, and the
    // entities the feature refers to.
    RkgArray<RkgArray<RkgCountedPtr<RkFeature>>> ParameterGroups;
    RkgArray<RkgCountedPtr<RkPRCAllBase>> References;

private:
    // The module's answer to a kind query: its status, the kind in `kind`.
    std::uint32_t QueryKind(std::int32_t& kind);

    RkStep* geometry = nullptr;
};

// The leaves of a feature tree that carry one typed value. `Values` is an
// optional list the module may set; copies copy it; it is never written.
class PALVEX_API RkFeatureAtom : public RkFeature {
public:
    RkFeatureAtom() noexcept = default;
    RkFeatureAtom(const RkFeatureAtom& other) = default;
    ~RkFeatureAtom() override;

    // 1000275, then the feature's.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
    // False, whatever the children hold.
    bool HasFaceResult() override;
};

class PALVEX_API RkFeatureAtomInt : public RkFeatureAtom {
public:
    RkFeatureAtomInt() noexcept = default;
    RkFeatureAtomInt(const RkFeatureAtomInt& other);
    ~RkFeatureAtomInt() override;

    // 1000276, then the atom's.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    std::unique_ptr<RkgArray<std::uint32_t>> Values;
    std::int32_t Value = 0;
};

class PALVEX_API RkFeatureAtomDouble : public RkFeatureAtom {
public:
    RkFeatureAtomDouble() noexcept = default;
    RkFeatureAtomDouble(const RkFeatureAtomDouble& other);
    ~RkFeatureAtomDouble() override;

    // 1000277, then the atom's.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    std::unique_ptr<RkgArray<double>> Values;
    double Value = 0.0;
};

class PALVEX_API RkFeatureAtomString : public RkFeatureAtom {
public:
    // The empty text.
    RkFeatureAtomString();
    RkFeatureAtomString(const RkFeatureAtomString& other);
    ~RkFeatureAtomString() override;

    // 1000278, then the atom's.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;

    std::unique_ptr<RkgArray<RkString>> Values;
    RkString Value;
};

// An atom of enumerated values, whose value names the module lists.
class PALVEX_API RkFeatureAtomEnum : public RkFeatureAtomInt {
public:
    RkFeatureAtomEnum() noexcept = default;
    RkFeatureAtomEnum(const RkFeatureAtomEnum& other) = default;
    ~RkFeatureAtomEnum() override;

    // 1000279, then the integer atom's.
    std::uint32_t GetType() const override;
    bool IsOfType(std::uint32_t type) const override;
};
