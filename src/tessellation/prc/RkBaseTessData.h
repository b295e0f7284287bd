#pragma once
// Root of the PRC tessellations a representation item carries beside its
// stored one: the points they share and two flag bytes.
// Members on other floors (see docs/layout.md): serialization/tessellation.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

struct RkBoundingSphere;
class RkDeserialization;
class RkFaceTessData;
class RkMatrix;
class RkSerialization;
class RkSerializationWriteContext;

// Counted. Mesh content, normals and face records come with the mesh classes.
class PALVEX_API RkBaseTessData : public RkMemoryManageableObject {
public:
    // Flag bits.
    static constexpr std::uint8_t kHasFaces = 0x01;
    static constexpr std::uint8_t kCalculated = 0x02;
    static constexpr std::uint8_t kHasLoops = 0x04;
    static constexpr std::uint8_t kCompressed = 0x80;
    // Borrowed bit: the coordinate storage belongs to a stored tessellation
    // that lent it, so destruction lets go of it without freeing it.
    static constexpr std::uint8_t kBorrowedStorage = 0x01;

    RkBaseTessData() noexcept = default;
    RkBaseTessData(const RkBaseTessData&) = delete;
    RkBaseTessData& operator=(const RkBaseTessData&) = delete;
    ~RkBaseTessData() override;

    // 1000227, then 1000040.
    RKG_KIND(RkMemoryManageableObject);

    // The slots in their table order. The base answers for a tessellation
    // without mesh: 0, null, -1.

    // The PRC entity type: 0 here, 172 and 175 in the mesh and wire classes.
    std::uint32_t GetPRCType() const override;
    // The root has no entity of its own: it writes nothing and answers 0;
    // a derived kind without a writer of its own also sets output status 1,
    // so the gap fails the write instead of leaving a hole in the stream.
    virtual std::uint32_t WritePRC(RkSerialization& stream);
    // Registers what the PRC write needs; nothing at this level. 1.
    virtual std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context);
    // The common part alone (171), through ReadBaseContent; a derived kind
    // without a reader of its own fails "not read yet" with status 1.
    virtual std::uint32_t ReadPRC(RkDeserialization& stream);
    // No class of the family computes a sphere: -1, the sphere untouched.
    virtual std::int32_t ComputeBoundingSphere(RkBoundingSphere& sphere, std::uint8_t flag);
    // The number of triangles of the mesh; none at this level.
    virtual std::uint32_t GetNumberOfTriangles() const;
    // The number of triangulated entities (triangles, fans, strips) of the
    // mesh; none at this level.
    virtual std::uint32_t GetNumberOfTriangulatedEntries() const;
    // The count the const record accessor gives.
    virtual std::uint32_t GetNumberOfFaces() const;
    // The number of face tessellations; none at this level.
    virtual std::uint32_t GetFaceCount() const;
    // Face record i and the record array with its size; none at this level.
    virtual RkFaceTessData* GetFaceTessData(std::uint32_t index);
    virtual RkFaceTessData* GetFaceTessDatas(std::uint32_t& count);
    virtual const RkFaceTessData* GetFaceTessDatas(std::uint32_t& count) const;
    // First element of each array (null without storage) and float counts.
    virtual float* GetNormals();
    virtual std::uint32_t GetNormalsSize() const;
    virtual std::uint32_t* GetTriangulatedIndices();
    // The wire indices of a mesh's faces.
    virtual std::uint32_t* GetWireIndices();
    // The wire runs of a wire tessellation.
    virtual std::uint32_t* GetTessWireIndices();
    virtual float* GetTextureCoordinates();
    virtual std::uint32_t GetTextureCoordinatesSize() const;
    // Reserved; no class of the family uses it. -1.
    virtual std::int32_t UnsupportedOperation(void* argument, std::uint8_t flag);
    // Drops the points: owned storage is freed, borrowed storage only let go
    // of; the flag bytes stay. The mesh class drops its mesh as well.
    virtual void ReleaseData();

    // -1 without coordinates; else the box of the points (three floats per
    // point, a trailing partial point ignored) and 0. The flag is unused.
    virtual std::int32_t ComputeBoundingBox(Box3& box, std::uint8_t flag) const;
    // The size of the wire-index array; none at this level.
    virtual std::uint32_t GetNumberOfWireIndices() const;

    // The common part of every PRC tessellation: the calculated bit, the
    // coordinate count, the coordinates widened to doubles. 1.
    std::uint32_t WriteBaseContent(RkSerialization& stream) const;
    // Reads the common part (each double narrowed to the nearest float),
    // then the schema data of 171. 1, or 0 with the input status set.
    std::uint32_t ReadBaseContent(RkDeserialization& stream);
    void SetCalculated(bool calculated) noexcept {
        flags = static_cast<std::uint8_t>(calculated ? flags | kCalculated : flags & ~kCalculated);
    }

    // Second names of the slots above.
    std::uint32_t GetNumberOfNormals() const { return GetNormalsSize(); }
    std::uint32_t GetNumberOfTextureCoordinates() const { return GetTextureCoordinatesSize(); }
    const RkFaceTessData* GetFaceTessDatasConst(std::uint32_t& count) const { return GetFaceTessDatas(count); }
    std::uint32_t* GetFaceWireIndices() { return GetWireIndices(); }

    // x, y, z of every point; callers fill and read it in place.
    RkgArray<float>& Coordinates() noexcept { return coordinates; }
    const RkgArray<float>& Coordinates() const noexcept { return coordinates; }

    std::uint8_t GetFlags() const noexcept { return flags; }
    void SetFlags(std::uint8_t value) noexcept { flags = value; }
    void SetCompressedFlag(std::uint8_t value) noexcept { flags = static_cast<std::uint8_t>(value != 0 ? flags | kCompressed : flags & ~kCompressed); }
    std::uint8_t GetBorrowed() const noexcept { return borrowed; }
    void SetBorrowed(std::uint8_t value) noexcept { borrowed = value; }
    // The settings a compressed write of the mesh was read with (or is to be
    // written with): the compression byte and the tolerance.
    std::uint8_t GetCompressionByte() const noexcept { return compressionByte; }
    void SetCompressionByte(std::uint8_t value) noexcept { compressionByte = value; }
    double GetCompressionTolerance() const noexcept { return compressionTolerance; }
    void SetCompressionTolerance(double value) noexcept { compressionTolerance = value; }

protected:
    // Lets go of lent storage without freeing it.
    template <class T>
    static void ForgetStorage(RkgArray<T>& array) noexcept {
        array.data = nullptr;
        array.size = 0;
        array.capacity = 0;
    }
    // Frees owned storage and lets go of borrowed storage (the borrowed bit
    // covers the points, normals and texture coordinates).
    template <class T>
    void DropArray(RkgArray<T>& array) noexcept {
        if ((borrowed & kBorrowedStorage) != 0) {
            ForgetStorage(array);
        } else {
            array.Clear();
        }
    }

private:
    RkgArray<float> coordinates;
    std::uint8_t flags = 0;
    std::uint8_t borrowed = 0;
    std::uint8_t compressionByte = 0;
    double compressionTolerance = 0.0;
};

// The box of the points, each through the matrix (translation included)
// when one is given. The box is emptied first; -1 when the coordinates have
// no storage, else 0 (an empty box for storage without points).
PALVEX_API std::int32_t ComputeBaseTessDataBox(const RkBaseTessData& tessellation, Box3& box,
                                               const RkMatrix* matrix);

namespace palvex::detail {

// The rules of the items' PRC tessellation slot. Release: 0 when nothing is
// held, 200 (kept) when it may not go, else released and 0.
PALVEX_API std::uint32_t ReleaseBaseTessData(RkgCountedPtr<RkBaseTessData>& held, bool mayGo);
// Offer: null releases as above; a tessellation of the accepted kind replaces
// the held one, 0; any other kind is refused with 200.
PALVEX_API std::uint32_t OfferBaseTessData(RkgCountedPtr<RkBaseTessData>& held, RkBaseTessData* offered,
                                           std::uint32_t acceptedKind, bool mayGo);

}  // namespace palvex::detail
