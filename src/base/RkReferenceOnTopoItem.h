#pragma once
// An entity designating topological items (faces, edges) of a B-rep, by the
// items themselves and by their indices in the B-rep data.
// Members on other floors (see docs/layout.md): serialization/topology, streaming.

#include <array>
#include <cstdint>

#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

// The B-rep data is held as the entity it is; the two further pointers are
// created, released and cleared here only.
class PALVEX_API RkReferenceOnTopoItem : public RkStep {
public:
    RkReferenceOnTopoItem() noexcept = default;
    // The step part; the three pointers shared; the items, kind and indices
    // copied; the trailing words zero.
    RkReferenceOnTopoItem(const RkReferenceOnTopoItem& other);
    RkReferenceOnTopoItem& operator=(const RkReferenceOnTopoItem&) = delete;
    // The lists, then the third, second and B-rep data pointers.
    ~RkReferenceOnTopoItem() override;

    // 1000077, PRC 206.
    RKG_KIND(RkStep);
    std::uint32_t GetPRCType() const override;
    // From 7046 the code 206, then the content.
    void WritePRC(RkSerialization& stream) override;
    // Nothing to register.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // After the code: the topology type, then the target's place and the
    // indices. 1, or 0 with a status set.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The topology type of the item kind, Boolean present, then the same-file
    // flag, the UUID of another file structure, the body's context number and
    // index and every index; absent when the body is located nowhere.
    void WriteContent(RkSerialization& stream);
    // The native form, from 3336 (below nothing): type id 1000077 and the
    // content: the base block; Boolean located, with the target's table and
    // item numbers in the write context's topology tables; the kind; the
    // index when there is exactly one, else -1; an empty identifier.
    void Serialize(RkSerialization& stream) override;
    std::uint32_t SerializeContent(RkSerialization& stream);
    // After the type id; the target comes back from the read context's
    // topology tables. 1, or 0 with a status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    void PrepareSerialize(RkSerializationWriteContext& context) override;

    // Face references only: each old face's key-106 record (the faces it
    // became) designates faces of the new data, for the items and for the
    // indices alike; the reference then designates the new data and its two
    // further pointers are cleared. Other kinds change nothing. 0. A null
    // item raises RkStrongAssertFailed.
    std::uint32_t RetargetFaces(const RkgCountedPtr<RkStep>& newBrepData);

    RkgCountedPtr<RkStep>& BrepData() noexcept { return brepData; }
    const RkgCountedPtr<RkStep>& BrepData() const noexcept { return brepData; }
    RkgCountedPtr<RkgCountedObjectWithType>& Second() noexcept { return second; }
    const RkgCountedPtr<RkgCountedObjectWithType>& Second() const noexcept { return second; }
    RkgCountedPtr<RkgCountedObjectWithType>& Third() noexcept { return third; }
    const RkgCountedPtr<RkgCountedObjectWithType>& Third() const noexcept { return third; }
    RkgArray<RkStep*>& Items() noexcept { return items; }
    std::uint32_t GetItemKind() const noexcept { return itemKind; }
    void SetItemKind(std::uint32_t kind) noexcept { itemKind = kind; }
    RkgArray<std::uint32_t>& Indices() noexcept { return indices; }
    const RkgArray<std::uint32_t>& Indices() const noexcept { return indices; }
    // The CAD persistent identifier of the referenced item or face record; 0
    // = none.
    std::uint32_t GetPersistentIdentifier() const noexcept { return trailing[1]; }
    void SetPersistentIdentifier(std::uint32_t identifier) noexcept { trailing[1] = identifier; }

private:
    RkgCountedPtr<RkStep> brepData;
    RkgCountedPtr<RkgCountedObjectWithType> second;
    RkgCountedPtr<RkgCountedObjectWithType> third;
    RkgArray<RkStep*> items;
    std::uint32_t itemKind = kRkTopoItemType;
    RkgArray<std::uint32_t> indices;
    // Three words behind the path; the middle one is the persistent
    // identifier.
    std::array<std::uint32_t, 3> trailing{};
};
