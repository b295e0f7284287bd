#pragma once
// The parameter set of a tessellation request and the read options kept
// beside it.
// Members on other floors (see docs/layout.md): RkGraphicParameters in serialization/tessellation;
//   RkTessellationRecord in serialization/tessellation.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/containers/RkArrayOfTessData.h"
#include "tessellation/containers/RkEdgeTessellationMap.h"

// How fine the triangles must be, which passes run, and where the results go.
// Copies share the result array and the edge map, so several copies of one
// request fill one result array. Scaling, boxes and the native layout join
// with the tessellation drivers and the serializer.
class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

class PALVEX_API RkGraphicParameters : public RkMemoryManageableObject {
public:
    // Option bits as the tessellation drivers read them.
    static constexpr std::uint32_t kFirstPass = 1;
    static constexpr std::uint32_t kLastPass = 2;
    static constexpr std::uint32_t kSecondPass = 4;

    // Ratio 600, angle 40, refinement distance 0.5, options 1, a new empty
    // result array.
    RkGraphicParameters();
    // As the default, with the given ratio, angle (degrees) and options, and
    // refinement distance 1.0.
    RkGraphicParameters(double ratio, double angle, std::uint32_t options);
    // Every scalar and the box; the three counted pointers shared. The root
    // part (additional data) is not copied: a copy starts with none, an
    // assignment keeps the target's.
    RkGraphicParameters(const RkGraphicParameters& other);
    RkGraphicParameters& operator=(const RkGraphicParameters& other);
    // Releases the auxiliary object, sets the result array's size to 0 with
    // its entries left in the storage (a reuse run finds them there) and
    // marks its sphere not computed. A missing result array raises
    // RkStrongAssertFailed.
    static void ResetResults(RkGraphicParameters& parameters);
    // Every coordinate of the results' shared pool times the factor (as a
    // float), reached through the first non-null entry. A missing result
    // array raises RkStrongAssertFailed.
    void ScaleResults(double factor);
    // Releases the edge map, the results, then the auxiliary object.
    ~RkGraphicParameters() override;

    // Own format, no type id: Bool tessellation stream, ratio, angle,
    // options, box, chord height, the band counts and the result count. A
    // tessellation stream (RkTessSerialization) adds its part before the
    // ratio and the results after the count: the shared pool (quantised in
    // part 0 with a tolerance, its second part in part 1) and each entry
    // (Boolean present, then its record); part 0 with a tolerance first
    // replaces the box by that of the pool's first part. Results without a
    // pool write count 0. Reading an ordinary stream changes the settings
    // only; a tessellation stream gives the results a new pool and new
    // entries (part 0), or completes them (part 1, on a tessellation
    // deserialization). Serialize: 1, or 0 when an entry could not be
    // written; Deserialize: 1, or 0 with the status set.
    virtual std::uint32_t Serialize(RkSerialization& stream);
    virtual std::uint32_t Deserialize(RkDeserialization& stream);
    // Every result entry's preparation, in order. 0.
    virtual std::uint32_t PrepareSerialize(RkSerializationWriteContext& context);

    // Divides the model size into a chord height when ChordHeight is 0.
    double SizeToChordRatio = 600.0;
    Box3 ModelBox;
    // 0: derived from the model size.
    double ChordHeight = 0.0;
    // Degrees.
    double Angle = 40.0;
    // Degrees; the Delaunay quality bound.
    double MinimumAngle = 10.0;
    double RefinementDistance = 0.5;
    // Output: 1 when a tessellation skipped faces.
    std::uint32_t FacesSkipped = 0;
    std::uint32_t Options = kFirstPass;
    std::uint8_t ExtraBandsFirst = 0;
    std::uint8_t ExtraBandsSecond = 0;
    // Declared in reverse of their release order.
    RkgCountedPtr<RkgCountedObject> Auxiliary;
    RkgCountedPtr<RkArrayOfTessData> Results;
    RkgCountedPtr<RkEdgeTessellationMap> EdgeMap;

private:
    void CopyScalars(const RkGraphicParameters& other) noexcept;
};

// A parameter set with the read options that readers keep beside it.
class PALVEX_API RkTessellationRecord : public RkGraphicParameters {
public:
    RkTessellationRecord() = default;
    RkTessellationRecord(const RkTessellationRecord& other) = default;
    RkTessellationRecord& operator=(const RkTessellationRecord& other) = default;
    ~RkTessellationRecord() override;

    // 1: a part definition tessellates its items when its read ends.
    std::uint8_t TessellateAfterRead = 1;
    std::uint8_t ByteOption2 = 0;
    // 0 and 1: the reader delivers exact B-rep; 2 and above: tessellation.
    std::uint32_t ReadMode = 0;
    std::uint32_t IntOption1 = 8;
    std::uint32_t IntOption2 = 0;

    // The parameters, both flags, the first two values. 1, or 0 with the
    // status set.
    std::uint32_t Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
};
