/*
 * Gives the shared entry table its picture-typed calls. Storing, finding and record keeping go to
 * the base template, while copies and the choice of creator for raw bytes are settled here. The
 * indices the store calls answer are the ones the copy and replace calls take.
 */
#include "visual/materials/RkPictures.h"

RkPictures::~RkPictures() = default;

std::uint32_t RkPictures::StorePicture(RkgCountedPtr<RkPicture> picture, const RkUuid* fileStructureId) {
    return StoreEntry(picture.GetPointer(), fileStructureId);
}

std::uint32_t RkPictures::StorePictures(const RkgArray<RkgCountedPtr<RkPicture>>& pictures,
                                        RkgArray<std::uint32_t>& indices, const RkUuid* /*unused*/) {
    ReserveMore(pictures.size);
    indices = RkgArray<std::uint32_t>(pictures.size);
    for (std::uint32_t i = 0; i < pictures.size; ++i) {
        indices.data[i] = StorePicture(pictures.data[i], nullptr);
    }
    return 0;
}

void RkPictures::SetPicture(std::int32_t index, RkgCountedPtr<RkPicture> picture) {
    if (picture.IsNull()) {
        RaiseStrongAssert();
    }
    // The sign is tested before the cast, so the -1 of a failed find is skipped.
    if (index >= 0 && static_cast<std::uint32_t>(index) < entries.size) {
        entries.data[index] = picture;
    }
}

RkgCountedPtr<RkPicture>& RkPictures::GetPictureCopy(RkgCountedPtr<RkPicture>& out, std::int32_t index,
                                                     const RkUuid* fileStructureId) const {
    // The counted pointer holds the copy while it is dressed, so a raise releases it and leaves
    // `out` as it was.
    RkgCountedPtr<RkPicture> copy(EntryAt(index)->Copy());
    DressCopy(*copy, index, fileStructureId);
    out = copy;
    return out;
}

std::int32_t RkPictures::FindAndAddPRCBase(const RkPicture& picture, const RkUuid* fileStructureId) {
    return FindAndAddRecord(picture, fileStructureId);
}

std::int32_t RkPictures::FindPicture(const RkgCountedPtr<RkPicture>& picture) const {
    return FindEntry(*picture.Get());
}

std::uint32_t RkPictures::StorePictureFromData(std::uint32_t format, const RkgArray<std::uint8_t>& bytes,
                                               std::uint32_t width, std::uint32_t height, std::uint32_t& index) {
    // Only bitmaps pass their size on: format 3 given as 64 x 64 is stored with 0 x 0.
    if (format >= 4 && format <= 7) {
        return RkPicture::Create(format, bytes, width, height, index);
    }
    return RkPicture::Create(format, bytes, index);
}
