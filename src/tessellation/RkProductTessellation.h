#pragma once
// The tessellation settings and results a definition keeps when it was
// tessellated after its read.
// Members on other floors (see docs/layout.md): model/structure, serialization/tessellation.

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/containers/RkAnyTessData.h"

class RkDeserialization;
class RkModelFile;
class RkRepresentationItem;
class RkSerialization;
class RkSerializationWriteContext;

// A definition owns its product tessellation alone; copies share the
// results, the stored tessellations made with the record.
class PALVEX_API RkProductTessellation : public RkMemoryManageableObject {
public:
    using ResultList = RkgArray<RkgCountedPtr<RkAnyTessData>>;

    // The record at its defaults, no result.
    RkProductTessellation() = default;
    // The record assigned, each result shared.
    RkProductTessellation(const RkProductTessellation& other);
    RkProductTessellation& operator=(const RkProductTessellation&) = delete;
    // The results, then the record.
    ~RkProductTessellation() override;

    RkTessellationRecord& Record() noexcept { return record; }
    const RkTessellationRecord& Record() const noexcept { return record; }
    // Empty until something was tessellated.
    ResultList& Results() noexcept { return results; }
    const ResultList& Results() const noexcept { return results; }

    // Native form: the record, then the result count and each result: below
    // 6300 its index in the write's tessellation table plus 1 (0 when not
    // there), from 6300 Boolean present and its own record (type id and
    // content). A result that cannot be written fails the write visibly (0).
    // The read takes the same; an index the read table does not know, or
    // that names no stored tessellation, leaves the entry as it was. 1, or 0
    // with the status set.
    std::uint32_t SerializeTessellations(RkSerialization& stream);
    std::uint32_t DeserializeTessellations(RkDeserialization& stream);
    // Each result's preparation; below 6300, only when the write asks for
    // tessellation always, after its registration in the table.
    void PrepareSerializeTessellations(RkSerializationWriteContext& context);

    // Tessellates the items again (force 1) in order, one guard per shared
    // topological context and one new edge map; before item i the chord
    // height becomes chordHeights[i] and modelFiles[i] the session's current
    // model file. Fewer heights or files than items raise
    // RkStrongAssertFailed. 0. Defined with the definition walks.
    std::uint32_t TessellateItems(RkgArray<RkgCountedPtr<RkRepresentationItem>> items,
                                  RkgArray<RkModelFile*> modelFiles, RkgArray<double> chordHeights);

private:
    RkTessellationRecord record;
    ResultList results;
};
