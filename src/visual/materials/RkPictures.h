#pragma once
// The session's picture table.

#include <cstdint>

#include "base/RkUuid.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "visual/materials/RkPicture.h"
#include "visual/styles/RkSharedEntryTable.h"

// Each distinct picture once (IsSame without the PRC base parts), with the
// name and identifiers each file structure gave it. A picture stored without
// an id is the caller's own object, which must not change afterwards.
class PALVEX_API RkPictures : public palvex::detail::SharedEntryTable<RkPicture> {
public:
    RkPictures() noexcept = default;
    ~RkPictures() override;

    // The entry's index by the store scheme; a null picture raises
    // RkStrongAssertFailed.
    std::uint32_t StorePicture(RkgCountedPtr<RkPicture> picture, const RkUuid* fileStructureId);
    // Each picture in order without an id (`unused` is not read), its index
    // at the same position of `indices`; answers 0.
    std::uint32_t StorePictures(const RkgArray<RkgCountedPtr<RkPicture>>& pictures, RkgArray<std::uint32_t>& indices,
                                const RkUuid* unused);
    // Entry `index` becomes `picture` (its list stays); an index outside the
    // table does nothing. A null picture raises RkStrongAssertFailed.
    void SetPicture(std::int32_t index, RkgCountedPtr<RkPicture> picture);
    // A Copy of entry `index` (no PRC base part) dressed in the id's record
    // when its list has one; RkStrongAssertFailed outside the table.
    RkgCountedPtr<RkPicture>& GetPictureCopy(RkgCountedPtr<RkPicture>& out, std::int32_t index,
                                             const RkUuid* fileStructureId) const;
    // The equal entry's index after its list took the picture's record for
    // the id; -1 when none. A null id raises RkStrongAssertFailed.
    std::int32_t FindAndAddPRCBase(const RkPicture& picture, const RkUuid* fileStructureId);
    // The equal entry's index, -1 when none; a null picture raises.
    std::int32_t FindPicture(const RkgCountedPtr<RkPicture>& picture) const;

    // A picture made from `bytes` and stored in the session's table: the
    // bitmap form of RkPicture::Create for formats 4 to 7, else the compressed
    // form (bytes kept as they are, width and height 0). Its status.
    static std::uint32_t StorePictureFromData(std::uint32_t format, const RkgArray<std::uint8_t>& bytes,
                                              std::uint32_t width, std::uint32_t height, std::uint32_t& index);
};

namespace palvex::detail {

// The session's pictures; raises RkStrongAssertFailed outside a session.
RkPictures& SessionPictures();

}  // namespace palvex::detail
