/*
 * Reads a code, creates the tessellation it stands for and lets it read itself. The two entry
 * points take a PRC type code or a class type id and share the same creation step; the compressed
 * 3D form branches off earlier because it has its own reader. `out` is cleared first and filled
 * before the content is read, so after a failed content read it can still hold a partly read
 * tessellation.
 */
#include "serialization/core/TessellationStreaming.h"

#include "base/RkTypeIds.h"
#include "serialization/core/RkDeserialization.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "markup/RkMarkupTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"

namespace {

// A new tessellation for a PRC code or a class id; null for an unknown one.
RkBaseTessData* CreateTessellation(std::uint32_t code, bool prcCode) {
    // One chain serves both numberings. With `prcCode` set, 172 gives the 3D, 175 the wire and 176
    // the markup tessellation, while 174 matches no branch and gives null.
    if (code == (prcCode ? kPrcTess3D : kRk3DTessDataType)) {
        return new Rk3DTessData();
    }
    if (code == (prcCode ? kPrcTess3DWire : kRk3DWireTessDataType)) {
        return new Rk3DWireTessData();
    }
    if (code == (prcCode ? kPrcTessMarkup : kRkMarkupTessDataType)) {
        return new RkMarkupTessData();
    }
    return nullptr;
}

}  // namespace

namespace {

// The tessellation of a code just read: none for 0, else made and, when
// asked, read. An unknown code fails with status 1.
std::uint32_t ReadCodedTessellation(RkDeserialization& stream, std::uint32_t code, bool prcCode, bool readContent,
                                    RkgCountedPtr<RkMemoryManageableObject>& out) {
    if (code == 0) {
        return 1;
    }
    RkgCountedPtr<RkBaseTessData> tessellation(CreateTessellation(code, prcCode));
    if (!tessellation) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    out = tessellation.GetPointer();
    // The scope must be a named local so that it lasts through the read in the return statement. A
    // class id isn't a PRC code, so 0 is passed for it.
    const palvex::detail::ReadPlaceScope entity(stream, RkReadSection::kNone, prcCode ? code : 0);
    // When the content isn't wanted this succeeds with a freshly constructed object, leaving the
    // stream right behind the type id.
    return !readContent || tessellation->ReadPRC(stream) != 0 ? 1 : 0;
}

}  // namespace

std::uint32_t ReadPRCTessellation(RkDeserialization& stream, std::uint8_t /*flag*/,
                                  RkgCountedPtr<RkMemoryManageableObject>& out) {
    out.Release();
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (code == kPrcTess3DCompressed) {
        RkgCountedPtr<Rk3DTessData> tessellation(new Rk3DTessData());
        out = tessellation.GetPointer();
        // ReadCompressed answers 0 on success, the reverse of ReadPRC, so nonzero is the failure
        // here.
        if (tessellation->ReadCompressed(stream) != 0) {
            return PALVEX_TRACE_READ();
        }
        tessellation->SetCompressedFlag(1);
        return 1;
    }
    return ReadCodedTessellation(stream, code, true, true, out);
}

std::uint32_t ReadTessellationByTypeCode(RkDeserialization& stream, std::uint8_t skipContent,
                                         RkgCountedPtr<RkMemoryManageableObject>& out) {
    out.Release();
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return PALVEX_TRACE_READ();
    }
    return ReadCodedTessellation(stream, type, false, skipContent == 0, out);
}
