#pragma once
// The base of every element of the exact topology: bodies, B-rep data,
// connexes, shells, faces, loops, coedges, edges and vertices.
// Members on other floors (see docs/layout.md): serialization/topology.

#include <cstdint>

#include "base/RkStep.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

// Adds nothing to the entity base but its identity; the topology classes test
// kinds with these ids, never with RTTI.
class PALVEX_API RkTopoItem : public RkStep {
public:
    RkTopoItem() noexcept = default;
    RkTopoItem(const RkTopoItem&) = delete;
    RkTopoItem& operator=(const RkTopoItem&) = delete;
    ~RkTopoItem() override;

    // 1000001, then the entity chain; PRC 140.
    RKG_KIND(RkStep);
    std::uint32_t GetPRCType() const override;

    // PRC form: nothing is written at this level; the preparation and the
    // read cover the base content every topology record opens with.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The attributes, name and persistent identifier behind a Bool.
    void WriteBaseContent(RkSerialization& stream);

    // Native form, in slot order: the PRC preparation; nothing is written at
    // this level; the read is the base block's.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    void Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    // The item data every native topology record opens with: the base block.
    std::uint32_t SerializeTopoItemData(RkSerialization& stream);
};
