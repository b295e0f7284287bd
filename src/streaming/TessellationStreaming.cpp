/*
 * Turns a code read from the stream into a new tessellation object and, unless told otherwise,
 * lets that object read itself. Two internal makers do the work: one maps native type ids, the
 * other PRC codes, and each passes its code through a switch that also reports whether the code is
 * listed. The four public functions are thin wrappers that differ in what the caller gets when the
 * read fails. Counted pointers hold the object throughout, so an early return releases whatever is
 * not handed out.
 */
#include "streaming/TessellationStreaming.h"

#include "base/RkTypeIds.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "tessellation/containers/RkPolyBrepData.h"
#include "tessellation/prc/Rk3DTessData.h"
#include "markup/RkMarkupTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessData.h"
#include "tessellation/stored/RkStoredArrayOfSolidFaceTessDataPolyFace.h"
#include "tessellation/stored/RkStoredSRawTessData.h"
#include "tessellation/stored/RkStoredTessData.h"
#include "tessellation/stored/RkStoredW2DTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"

namespace {

// The classes the native factory makes; the abstract ones and the pointer
// class are not made by type.
RkMemoryManageableObject* NewOfTypeId(std::uint32_t type, bool& known) {
    // The flag is kept apart from the pointer because null alone is ambiguous: an unlisted id and
    // a failed allocation must end in different statuses. A class added here must derive from
    // RkAnyTessData or RkBaseTessData, since MakeByTypeId casts to one of these two.
    known = true;
    switch (type) {
        case 1000213: return new RkCalcArrayOfSolidFaceTessData();
        case 1000216: return new RkStoredArrayOfSolidFaceTessData();
        case 1000217: return new RkStoredSRawTessData();
        case 1000218: return new RkStoredSCalcTessData();
        case 1000220: return new RkStoredWCalcTessData();
        case 1000221: return new RkStoredWRawTessData();
        case 1000223: return new RkStoredSRawTessDataPolyFace();
        case 1000224: return new RkStoredArrayOfSolidFaceTessDataPolyFace();
        case 1000225: return new RkStoredW2DTessData();
        case kRk3DTessDataType: return new Rk3DTessData();
        case kRk3DWireTessDataType: return new Rk3DWireTessData();
        case kRkMarkupTessDataType: return new RkMarkupTessData();
        default: known = false; return nullptr;
    }
}

RkBaseTessData* NewOfPrcCode(std::uint32_t code, bool& known) {
    known = true;
    switch (code) {
        // Plain and compressed meshes share one class; the caller looks at the code again to pick
        // the reader. Code 174 is not in the switch, so it takes the unlisted path.
        case kPrcTess3D:
        case kPrcTess3DCompressed: return new Rk3DTessData();
        case kPrcTess3DWire: return new Rk3DWireTessData();
        case kPrcTessMarkup: return new RkMarkupTessData();
        default: known = false; return nullptr;
    }
}

std::uint32_t Damaged(RkDeserialization& stream) {
    // The status is set before the trace macro supplies the return value, so callers can return
    // this call directly.
    stream.Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

std::uint32_t OutOfMemory(RkDeserialization& stream) {
    palvex::detail::AllocationFailed(stream);
    return PALVEX_TRACE_READ();
}

// Both factories keep here what they made, read or not: the Create entries
// hand it out on success only, the older Read entries also on failure, as
// their callers have always seen it.
std::uint32_t MakeByTypeId(RkDeserialization& stream, std::uint8_t createOnly,
                           RkgCountedPtr<RkMemoryManageableObject>& made) {
    // Emptied first, so a failure before the object exists leaves the caller with null and not
    // with an earlier object.
    made.Release();
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0) {
        return Damaged(stream);
    }
    // Id 0 is a valid entry for "no object": success with `made` still null, so callers must test
    // the pointer as well as the result.
    if (type == 0) {
        return 1;
    }
    bool known = false;
    made = NewOfTypeId(type, known);
    if (!known) {
        return Damaged(stream);
    }
    if (!made) {
        return OutOfMemory(stream);
    }
    // The object goes out unread and the stream stands just after the type id; its content is
    // still to be consumed.
    if (createOnly != 0) {
        return 1;
    }
    // Stored classes and PRC classes have different read methods, so the object's own type
    // decides. The cast further down rests on each class of the switch that fails this test being
    // an RkBaseTessData.
    if (made->IsOfType(kRkAnyTessDataType)) {
        return static_cast<RkAnyTessData&>(*made).Deserialize(stream) != 0 ? 1 : Damaged(stream);
    }
    // The scope object has to live until ReadPRC returns, which is why it is a named local.
    const palvex::detail::ReadPlaceScope entity(stream, RkReadSection::kNone, 0);
    return static_cast<RkBaseTessData&>(*made).ReadPRC(stream) != 0 ? 1 : Damaged(stream);
}

std::uint32_t MakeByPrcCode(RkDeserialization& stream, std::uint8_t createOnly,
                            RkgCountedPtr<RkBaseTessData>& made) {
    made.Release();
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return PALVEX_TRACE_READ();
    }
    bool known = false;
    // Held in a local until the code is accepted and reading is about to start; up to that point
    // `made` stays null on each return.
    RkgCountedPtr<RkBaseTessData> tessellation(NewOfPrcCode(code, known));
    if (!known) {
        // Code 0 among them: a code the file's schema describes is passed over.
        const RkDeserializationContext* context = stream.GetReadContext();
        // The order matters: code 0 succeeds without touching the stream further, the context is
        // tested before its registry is used, and the schema read, which consumes input, runs only
        // for a code that has a schema. If that read fails, the code is handled like an unlisted
        // one.
        if (code == 0 || (context != nullptr && context->SchemaRegistry().HasSchema(code) &&
                          stream.ReadSchemaForType(code) != 0)) {
            return 1;
        }
        return Damaged(stream);
    }
    if (!tessellation) {
        return OutOfMemory(stream);
    }
    // `made` has not been set yet, so the new object dies with the local pointer and the caller
    // sees success with null.
    if (createOnly != 0) {
        return 1;
    }
    // Published before reading, so that a failed read still leaves the object in `made` for
    // ReadPRCTessellation to pass on.
    made = tessellation;
    if (code == kPrcTess3DCompressed) {
        // The cast holds because the switch answers code 173 with an Rk3DTessData.
        auto& mesh = static_cast<Rk3DTessData&>(*tessellation);
        if (mesh.ReadCompressed(stream) != 0) {
            // Returns plain 0 and not Damaged(), which would set its own status over the one the
            // compressed reader left.
            return 0;
        }
        mesh.SetCompressedFlag(1);
        return 1;
    }
    const palvex::detail::ReadPlaceScope entity(stream, RkReadSection::kNone, code);
    if (tessellation->ReadPRC(stream) == 0) {
        return Damaged(stream);
    }
    return 1;
}

}  // namespace

std::uint32_t CreateTessellationByTypeId(RkDeserialization& stream, std::uint8_t createOnly,
                                         RkMemoryManageableObject*& out) {
    out = nullptr;
    RkgCountedPtr<RkMemoryManageableObject> made;
    if (MakeByTypeId(stream, createOnly, made) == 0) {
        return 0;
    }
    // Detach gives up the pointer's hold without destroying the object; on the failure path above,
    // the destructor of `made` releases it instead.
    out = made.Detach();
    return 1;
}

std::uint32_t CreatePrcTessellation(RkDeserialization& stream, std::uint8_t createOnly,
                                    RkgCountedPtr<RkBaseTessData>& out) {
    out.Release();
    // The local keeps a half-read object away from `out`, which is assigned only after success.
    RkgCountedPtr<RkBaseTessData> made;
    if (MakeByPrcCode(stream, createOnly, made) == 0) {
        return 0;
    }
    out = made;
    return 1;
}

std::uint32_t ReadPRCTessellation(RkDeserialization& stream, std::uint8_t /*flag*/,
                                  RkgCountedPtr<RkMemoryManageableObject>& out) {
    out.Release();
    RkgCountedPtr<RkBaseTessData> made;
    const std::uint32_t result = MakeByPrcCode(stream, 0, made);
    // Assigned whatever the result is, so callers must check the return value before they rely on
    // the content.
    out = made.GetPointer();
    return result;
}

std::uint32_t ReadTessellationByTypeCode(RkDeserialization& stream, std::uint8_t skipContent,
                                         RkgCountedPtr<RkMemoryManageableObject>& out) {
    // `out` itself serves as the maker's pointer, so an object whose read failed stays in it.
    return MakeByTypeId(stream, skipContent, out);
}

