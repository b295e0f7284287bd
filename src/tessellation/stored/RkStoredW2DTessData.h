#pragma once
// The stored 2D tessellation of drawing content: points in the plane and a
// tree of index-array records over them.
// Members on other floors (see docs/layout.md): geometry, legacy/extraction, serialization/tessellation.

#include <cstdint>

#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedObject.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "tessellation/containers/RkAnyTessIndexArray.h"
#include "tessellation/stored/RkStoredTessData.h"

// Counted. Two coordinate floats per point (x, y); the main record is the
// tree's root (number 0xFFFFFFFF), the further records are numbered from 0,
// and entries refer to the attached objects by number.
class PALVEX_API RkStoredW2DTessData : public RkStoredTessData {
public:
    // Status of an element number the tree does not hold.
    static constexpr std::uint32_t kNoSuchElement = 20;

    // Empty coordinates, main record and lists; flag word 0.
    RkStoredW2DTessData() noexcept = default;
    // The argument is not used.
    explicit RkStoredW2DTessData(std::uint32_t unused) noexcept;
    // Mapped coordinates are let go of; the objects released, the records
    // (always owned) freed with their entries.
    ~RkStoredW2DTessData() override;

    // 1000225, then 1000214, 1000211 and 1000040.
    RKG_KIND(RkStoredTessData);
    // The coordinates, then one 32-byte image per record made of its fields
    // (offset, entry count, entry total, float count, zeros): no heap
    // address reaches the file. The entry fails before writing when its
    // bytes would end past 32 bits.
    std::int32_t RecordFileOffset(std::FILE* file, std::uint32_t* total) override;
    // The coordinates point into the view; the records and their entries
    // stay in memory, so every element keeps its points. The count covers
    // the images too.
    std::int32_t AttachOwner(RkgCountedPtr<RkFileMapMgr> manager, std::uint32_t* value) override;
    // Every point (x, y, 0), through the matrix when one is given. 0.
    std::uint32_t EvaluateBox(Box3* box, const RkMatrix* matrix) override;
    // Every point (x, y, 0) added to the box's ranges. 0.
    std::uint32_t EvaluateExtent(OrientedBox3& box) override;
    // Nothing to make: 0.
    std::uint32_t ComputeTessellation(const RkExtractParameters& parameters, double value,
                                      RkgArray<RkgCountedPtr<RkRepresentationItem>>& items) override;
    // 2D wires have no faces to add: 0, output untouched.
    std::uint32_t ExtractFaceItems(const RkBrepExtractParameters& parameters, RkCoordinateSystem* coordinateSystem,
                                   RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override;
    // 4 bytes per coordinate, 32 per record, and 32.
    std::uint32_t DataSize() const override;

    // A new empty record whose offset is the current coordinate count; its
    // number in out. 0.
    std::uint32_t AddIndexArray(std::uint32_t& number);
    // A new record (AddIndexArray; its number in out), then its entry
    // (number | flags) appended to the record numbered parent (0xFFFFFFFF:
    // the main record). The creation's failure as is, else 0. A parent past
    // the records raises RkStrongAssertFailed before anything is added.
    std::uint32_t AddNestedIndexArray(std::uint32_t parent, std::uint32_t& number, std::uint32_t flags);
    // The record of that number, the main record for 0xFFFFFFFF; another
    // number past the records raises RkStrongAssertFailed.
    RkAnyTessIndexArray* GetIndexArray(std::uint32_t number);
    const RkAnyTessIndexArray* GetIndexArray(std::uint32_t number) const;
    std::uint32_t GetNumberOfIndexArrays() const noexcept { return indexArrays.size; }
    // Appends the object (one more reference); its number in out. 0.
    std::uint32_t AddObject(const RkgCountedPtr<RkgCountedObject>& object, std::uint32_t& number);
    // Null for a number not below the count.
    RkgCountedObject* GetObject(std::int32_t number) const;
    std::uint32_t GetNumberOfObjects() const noexcept { return objects.size; }

    // The points the main record's tree covers.
    std::uint32_t GetNumberOfPoints() const;
    // The totals of every record of the tree; the walk's status.
    std::uint32_t ComputeCounts();
    // The element of that number (main record 0, preorder) with its record,
    // entry and the product of its enclosing matrices (new; the caller
    // deletes it). The search's status.
    std::uint32_t FindElement(std::uint32_t element, std::uint8_t& found, RkAnyTessIndexArray*& record,
                              std::uint32_t& entry, RkMatrix*& placement);
    // The points of one element, or of all for 0xFFFFFFFF, as (x, y, 0)
    // floats placed by their matrices, with each run's point count. Both
    // outputs are emptied first. 20 for an element the tree does not hold;
    // the search's failure as is; else 0.
    std::uint32_t GetElementPoints(std::uint32_t element, RkgArray<float>& points, RkgArray<std::uint32_t>* counts);

    // The boundary loops of the triangle groups a filled area's record
    // holds: entries 0-4 a header, 5 the group count, then per group its
    // triangle count and three point numbers per triangle. Per group the
    // edges of one triangle only (a triangle whose first and third points
    // are equal gives two) are chained into loops; the group's loop points
    // are appended to indices and their number to counts. A group without
    // such edges gives nothing, and the later groups still give theirs. 0;
    // an entry past the record raises RkStrongAssertFailed.
    static std::uint32_t ComputeOutlines(const RkAnyTessIndexArray& record, RkgArray<std::uint32_t>& counts,
                                         RkgArray<std::uint32_t>& indices);

    // ---- Native record (serialization/tessellation) ----
    // Type id, the stored part, the main index array and the further ones;
    // the attached objects do not travel.
    std::uint32_t Serialize(RkSerialization& stream) override;
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeIndexArrays(RkSerialization& stream) const;

    RkAnyTessIndexArray mainIndexArray;
    RkgArray<RkAnyTessIndexArray> indexArrays;
    RkgArray<RkgCountedPtr<RkgCountedObject>> objects;
};
