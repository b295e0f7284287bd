#pragma once
// A node of a feature tree, shared by the trees and the product definitions
// that list it. The operations that call the feature's module are defined on
// the floor of the module handlers (legacy/features).
// Members on other floors (see docs/layout.md): RkFeature in legacy/extraction, legacy/features,
//   serialization/legacy; RkFeatureAtom in legacy/extraction; RkFeatureAtomDouble in serialization/legacy;
//   RkFeatureAtomInt in serialization/legacy; RkFeatureAtomString in serialization/legacy.

#include <cstdint>
#include <memory>

#include "base/RkString.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkCsgSelect.h"
#include "geometry/features/RkFeatureOwnedArrays.h"
#include "geometry/features/RkFeatureReferenceGeometry.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgOwnedPtr.h"

class RkFeatureExtractParameters;
class RkFeatureFunctionsHandler;
class RkFeatureParameter;
class RkFeatureTable;
class RkMapPtrToPtr;
class RkOldFeatureBasedEntity;

namespace palvex::detail {
struct FeatureExtractionWalk;
}

// An owner copies a parameter through its Clone: the class is abstract, and a
// copy keeps the source's own class.
PALVEX_API RkFeatureParameter* CloneOwnedFeatureParameter(const RkFeatureParameter& source);
template <>
struct RkgOwnedCopy<RkFeatureParameter> {
    static RkFeatureParameter* Copy(const RkFeatureParameter& source) { return CloneOwnedFeatureParameter(source); }
};

template <>
struct RkgArrayStorage<RkgOwnedPtr<RkFeatureParameter>> : palvex::detail::OwnedCloneStorage<RkFeatureParameter> {};

class PALVEX_API RkFeature : public RkBooleanOperand {
public:
    using ItemList = RkgArray<RkgCountedPtr<RkRepresentationItem>>;
    using ParameterList = RkgArray<RkgOwnedPtr<RkFeatureParameter>>;
    using ReferenceList = RkgArray<RkgOwnedPtr<RkFeatureReferenceGeometry>>;

    // Flags 1, bound to the current feature-function handler, an unsupported
    // primitive with an empty text as geometry.
    RkFeature();
    // The step part, flags, names, handler and module data; the attached
    // object shared; the geometry cloned; each parameter's Clone, registered
    // with the copy; each reference duplicated (same item); no owners.
    RkFeature(const RkFeature& other);
    RkFeature& operator=(const RkFeature&) = delete;
    // Deletes the geometry, the references and the parameters; each parameter
    // first leaves its children's owners, so no stale address stays there.
    ~RkFeature() override;
    // Forwards to the Feature writer entry.
    std::uint32_t Write(void* argument) override;

    // 1000251.
    RKG_KIND(RkBooleanOperand);
    // The type id GetType answers, then the content. Inside a table with
    // items (from 3051) a feature written before is its index alone.
    void Serialize(RkSerialization& stream) override;
    // The content: the table layout from 3051 inside a table with items,
    // else the older self-contained one. 1 written in full, 2 written as the
    // index of a feature written before (a subclass adds nothing then), 0
    // when the write failed (output status set).
    std::uint32_t SerializeData(RkSerialization& stream);
    // The content after the type id (and the factory's back-reference flag).
    // 1, or 0 with the input status set; what was read stays.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The step's preparation, then the geometry's; the children and the
    // referenced items are prepared by the context's PrepareFeature.
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Slots 22 to 25: bit 0 of Flags; flag 1 is never set. SetFlag0 answers
    // the new byte and leaves the other bits.
    virtual bool IsFlag0Set() const;
    virtual bool IsFlag1Set() const;
    virtual std::uint8_t SetFlag0(bool value);
    virtual void SetFlag1(bool value);
    // Slot 26: a copy whose parameters hold clones of the children and whose
    // references point at new items: the copy context's new items while an
    // entity copy runs, else clones.
    virtual RkFeature* Clone() const;
    // Slot 27: a copy whose parameters hold shallow copies of the children;
    // the references keep their items unless an entity copy re-points them.
    virtual RkFeature* ShallowCopy() const;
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
    // Slot 34: stores a clone of a representation item or boolean operand;
    // null removes the geometry; any other object changes nothing. Answers
    // the geometry held.
    virtual RkStep* SetGeometry(const RkStep* object);
    // Slot 35: the geometry becomes a primitive with the feature type code.
    virtual RkStep* SetFeatureType(std::uint32_t code);
    // Slot 36: the module's value for the feature (its slot 3); 0xFFFFFFFF
    // without geometry, handler or function.
    virtual std::uint32_t GetModuleValue();
    // Slot 37: the module's kind when it answers (true above 2), else whether
    // a child has a face result.
    virtual bool HasFaceResult();
    // Slot 38: every item reference names an item of the entity (a reference
    // or a result), every result reference one of its results, and so for
    // the children. 0, or 0xFFFFFFFF at the first that does not.
    virtual std::uint32_t CheckValidity(const RkOldFeatureBasedEntity& entity);
    // Slot 39: appends copies of the referenced items (or the faces the
    // references name), then the children's items, those under a copy
    // parameter placed by its chain. Nothing in Mode 2; always 0. The kinds
    // answer through ExtractFeatureItems, which the walk shares.
    virtual std::uint32_t ExtractFeature(RkFeatureExtractParameters parameters, double tolerance, ItemList& output);

    // The module answers kind 2 or 4.
    bool IsKind2Or4();
    // The step part (unless other is this), flags and names of other; the
    // handler becomes null. Nothing else changes.
    void CopyBaseData(const RkFeature& other);

    // Takes a parameter no one else holds and registers the feature with its
    // children. Appended for 0xFFFFFFFF or an index past the end, else
    // inserted there. Its index, or 0xFFFFFFFF (nothing taken) for null or a
    // shared parameter.
    std::uint32_t AddParameter(RkFeatureParameter* parameter, std::uint32_t index = 0xFFFFFFFF);
    // Destroys the first parameter equal to the given one, which stays with
    // the caller. Its former index, or -1.
    std::int32_t RemoveParameter(const RkFeatureParameter* parameter);
    // Stores a copy of an unshared reference to an item and destroys the given
    // one: the new index. A reference to an item already there: that index,
    // and the given object stays with the caller. 0xFFFFFFFF for null, a
    // shared object or no item.
    std::uint32_t AddResultReference(RkFeatureReferenceGeometry* reference);
    std::uint32_t AddItemReference(RkFeatureReferenceGeometry* reference);
    // `out` receives the item of the entry (null past the end); answers `out`.
    RkgCountedPtr<RkRepresentationItem>& GetResultReferenceItem(RkgCountedPtr<RkRepresentationItem>& out,
                                                                std::uint32_t index) const;
    RkgCountedPtr<RkRepresentationItem>& GetItemReferenceItem(RkgCountedPtr<RkRepresentationItem>& out,
                                                              std::uint32_t index) const;
    // Prunes the tree of what depends on the item: parameters whose children
    // answer 1 go, the result reference goes (kept as an item reference with
    // `keepAsReference`). 1 when the feature has no reason left to exist.
    std::uint32_t RemoveRepresentationItem(const RkgCountedPtr<RkRepresentationItem>& item,
                                           std::uint8_t keepAsReference);
    // Children first, then every reference to the old item names the new one.
    // 0.
    std::uint32_t ReplaceItem(const RkgCountedPtr<RkRepresentationItem>& oldItem,
                              const RkgCountedPtr<RkRepresentationItem>& newItem);
    // Appends the face references among the result references, then those of
    // the children depth first. 0.
    std::uint32_t CollectResultFaceReferences(RkgArray<RkFeatureReferenceGeometry*>& references);
    // Hands each face reference to a solid (results with `withResults`, then
    // item references) to its CollectFaces, then walks the children; atoms
    // and reference nodes walk only their children. 0, or 0xFFFFFFFF when a
    // collection fails.
    std::uint32_t CollectFaceReferences(RkgArray<void*>& faces, RkgArray<void*>& owners, std::uint32_t withResults);
    // Some result reference is a face reference.
    bool HasOwnFaceResult() const;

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

    // Owned by the feature alone; each holds child features.
    ParameterList Parameters;
    // Items the feature uses and results it produces, at most one entry per
    // item each.
    ReferenceList ItemReferences;
    ReferenceList ResultReferences;

protected:
    // The walk behind ExtractFeature, with one list of taken items along it:
    // what a call takes is cut away again when it returns, so a child sees
    // its ancestors' items and siblings stay apart.
    virtual void ExtractFeatureItems(palvex::detail::FeatureExtractionWalk& walk, ItemList& output);

    // The deep part of Clone on a copy made by the copy constructor: each
    // parameter replaced by the source's DeepCopy, the references re-pointed
    // (unknown items cloned).
    void CompleteClone(const RkFeature& source);
    // The parameters replaced by the source's ShallowCopy; with `repoint`,
    // references re-pointed while an entity copy runs (unknown items kept).
    void CompleteShallowCopy(const RkFeature& source, bool repoint);

private:
    // Replaces parameter i by `copy` (null keeps an empty slot), the old one
    // leaving its children's owners first.
    void ReplaceParameter(std::uint32_t index, RkFeatureParameter* copy);
    // Every parameter enters the feature in its children's owners again.
    void RegisterWithChildren();
    // The parameters replaced by the source's DeepCopy or ShallowCopy.
    void CopyParametersFrom(const RkFeature& source, bool deep);
    // The entity copy's items for the references' items; `cloneUnknown`
    // clones an item found in neither old list.
    void RepointReferences(bool cloneUnknown);

    // The module's answer to a kind query: its status, the kind in `kind`.
    std::uint32_t QueryKind(std::int32_t& kind);

    // The native layouts after the names (defined with the native forms).
    struct PendingItems {
        RkgCountedPtr<RkRepresentationItem> result;
        RkgCountedPtr<RkRepresentationItem> reference;
    };
    std::uint32_t SerializeTableLayout(RkSerialization& stream, RkFeatureTable& table);
    std::uint32_t SerializeOlderLayout(RkSerialization& stream);
    void SerializeGeometryAndHandler(RkSerialization& stream);
    std::uint32_t DeserializeTableLayout(RkDeserialization& stream, RkFeatureTable& table, PendingItems& pending);
    std::uint32_t DeserializeOlderLayout(RkDeserialization& stream, PendingItems& pending);
    std::uint32_t DeserializeGeometryAndHandler(RkDeserialization& stream);

    RkStep* geometry = nullptr;
};

// A feature that gathers children through its parameters.
class PALVEX_API RkFeatureGroup : public RkFeature {
public:
    RkFeatureGroup() noexcept = default;
    RkFeatureGroup(const RkFeatureGroup& other) = default;
    ~RkFeatureGroup() override;

    // 1000270, then the feature's.
    RKG_KIND(RkFeature);
    RkFeature* Clone() const override;
    // The parameters' shallow copies; the references keep their items.
    RkFeature* ShallowCopy() const override;
    // True.
    bool HasFaceResult() override;
};

// The process-wide copy context of an entity copy: the source's result and
// reference items, the copy's, and a map from source objects to their
// copies. All null while no entity copy runs. One thread at a time.
PALVEX_API void SetFeatureCopyContext(const RkFeature::ItemList* oldResults, const RkFeature::ItemList* oldReferences,
                                      const RkFeature::ItemList* newResults, const RkFeature::ItemList* newReferences,
                                      RkMapPtrToPtr* map);
// Each out pointer may be null.
PALVEX_API void GetFeatureCopyContext(const RkFeature::ItemList** oldResults, const RkFeature::ItemList** oldReferences,
                                      const RkFeature::ItemList** newResults,
                                      const RkFeature::ItemList** newReferences, RkMapPtrToPtr** map);
PALVEX_API RkMapPtrToPtr* GetFeatureCopyMap();

// Installs a copy context with a map of its own for one copy; the context it
// replaced comes back at its end. Scopes nest.
class PALVEX_API FeatureCopyContextScope {
public:
    FeatureCopyContextScope(const RkFeature::ItemList* oldResults, const RkFeature::ItemList* oldReferences,
                            const RkFeature::ItemList* newResults, const RkFeature::ItemList* newReferences);
    FeatureCopyContextScope(const FeatureCopyContextScope&) = delete;
    FeatureCopyContextScope& operator=(const FeatureCopyContextScope&) = delete;
    ~FeatureCopyContextScope();

    RkMapPtrToPtr& Map() noexcept { return *map; }

private:
    const RkFeature::ItemList* saved[4];
    RkMapPtrToPtr* savedMap;
    RkMapPtrToPtr* map;
};

// The leaves of a feature tree that carry one typed value. `Values` is an
// optional list the module may set; copies copy it; it is never written.
class PALVEX_API RkFeatureAtom : public RkFeature {
public:
    RkFeatureAtom() noexcept = default;
    RkFeatureAtom(const RkFeatureAtom& other) = default;
    ~RkFeatureAtom() override;

    // 1000275, then the feature's.
    RKG_KIND(RkFeature);
    // The copy constructor alone: new parameters sharing the children, the
    // references keeping their items.
    RkFeature* Clone() const override;
    // The parameters replaced by the children's shallow copies.
    RkFeature* ShallowCopy() const override;
    // False, whatever the children hold.
    bool HasFaceResult() override;

protected:
    // Nothing: an atom holds a value, no geometry.
    void ExtractFeatureItems(palvex::detail::FeatureExtractionWalk& walk, ItemList& output) override;
};

class PALVEX_API RkFeatureAtomInt : public RkFeatureAtom {
public:
    RkFeatureAtomInt() noexcept = default;
    RkFeatureAtomInt(const RkFeatureAtomInt& other);
    ~RkFeatureAtomInt() override;

    // 1000276, then the atom's.
    RKG_KIND(RkFeatureAtom);
    RkFeature* Clone() const override;
    RkFeature* ShallowCopy() const override;
    // The feature's content, then Value.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

    std::unique_ptr<RkgArray<std::uint32_t>> Values;
    std::int32_t Value = 0;
};

class PALVEX_API RkFeatureAtomDouble : public RkFeatureAtom {
public:
    RkFeatureAtomDouble() noexcept = default;
    RkFeatureAtomDouble(const RkFeatureAtomDouble& other);
    ~RkFeatureAtomDouble() override;

    // 1000277, then the atom's.
    RKG_KIND(RkFeatureAtom);
    RkFeature* Clone() const override;
    RkFeature* ShallowCopy() const override;
    // The feature's content, then Value.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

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
    RKG_KIND(RkFeatureAtom);
    RkFeature* Clone() const override;
    RkFeature* ShallowCopy() const override;
    // The feature's content, then Value.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeData(RkSerialization& stream);
    std::uint32_t Deserialize(RkDeserialization& stream) override;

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
    RKG_KIND(RkFeatureAtomInt);
    RkFeature* Clone() const override;
    RkFeature* ShallowCopy() const override;
};
