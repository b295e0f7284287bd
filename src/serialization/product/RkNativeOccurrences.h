#pragma once
// Pieces the native records of occurrences, part definitions and product
// definitions share: the CAD identifier the base block leaves out, views in
// their owner, the tessellation flag and the cancel notification.

#include <cstdint>

#include "base/RkStep.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkProductInformation.h"
#include "model/structure/RkProductStatus.h"
#include "tessellation/RkProductTessellation.h"
#include "model/RkView.h"
#include "visual/drawing/RkDrawing.h"
#include "rkgeom/core/RkgDefs.h"
#include "streaming/RkDeserialization.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "streaming/ProductStatusRecord.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

namespace palvex::detail {

// The product state as the product information's record carries it: flags,
// load status, reading mode.
PALVEX_API ProductStatusRecord StatusRecordOf(const RkProductStatus& status);
// A product information into `out` (replacing it), the state words into
// `status`. 1, or 0 with the input status set.
PALVEX_API std::uint32_t ReadNativeProductInformation(RkDeserialization& stream,
                                                      RkgOwnedPtr<RkProductInformation>& out, RkProductStatus& status);

// The CAD identifier of the entity's specific base data, written when the
// reader will hold a record (the writer has one, or from 6300 the entity's
// base block is the PRC base content) whose persistent identifier is 0.
PALVEX_API void WriteNativeCadIdentifier(const RkStep& entity, RkSerialization& stream);
// Its read under the same condition; false after a failed read.
PALVEX_API bool ReadNativeCadIdentifier(RkStep& entity, RkDeserialization& stream);

// Count, then each view with `owner`. From 6300 a view has no native form:
// views then make the write fail visibly (output status) and count 0 is
// written, so the record stays readable.
PALVEX_API void WriteNativeViews(const RkViewList& views, RkSerialization& stream, RkPRCAllBase* owner);
// Each view behind type id 1000079, handed to `add`. 1, or 0 with status 1.
PALVEX_API std::uint32_t ReadNativeViews(RkDeserialization& stream, RkPRCAllBase* owner,
                                         void (*add)(RkPRCAllBase* owner, const RkgCountedPtr<RkView>& view));

// Count, then each drawing through the native factory, handed to `add`. 1,
// or 0 with the input status set (also for a record that is no drawing).
PALVEX_API std::uint32_t ReadNativeDrawings(RkDeserialization& stream, RkPRCAllBase* owner,
                                            void (*add)(RkPRCAllBase* owner, const RkgCountedPtr<RkDrawing>& drawing));

// The preparation of each markup and of each link it holds.
PALVEX_API void PrepareNativeMarkups(const RkMarkupList& markups, RkSerializationWriteContext& context);

// Boolean has-tessellation and the tessellation; Boolean 0 when the write
// compresses B-rep data.
PALVEX_API void WriteNativeProductTessellation(RkProductTessellation* tessellation, RkSerialization& stream);
// The flag and, when set, a new tessellation into `out`. 1, or 0 with status.
PALVEX_API std::uint32_t ReadNativeProductTessellation(RkDeserialization& stream,
                                                       RkgOwnedPtr<RkProductTessellation>& out);

// Marks the stream damaged (status 1 unless one is set) and traces; 0.
PALVEX_API std::uint32_t NativeRecordFailed(RkDeserialization& stream);
// Whether the count of a list fits the bits left; false after marking.
PALVEX_API bool ReadNativeListCount(RkDeserialization& stream, std::uint32_t& count);

// A count, then records each behind `typeId`: a new T reads its content and
// is handed to `take` (which answers false for a record it refuses). 1, or
// 0 with the input status set.
template <class T, class Take>
std::uint32_t ReadNativeRecords(RkDeserialization& stream, std::uint32_t typeId, Take&& take) {
    std::uint32_t count = 0;
    if (!ReadNativeListCount(stream, count)) {
        return 0;
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t read = 0;
        if (stream.ReadTypeId(read) == 0 || read != typeId) {
            return NativeRecordFailed(stream);
        }
        RkgCountedPtr<T> record(new T());
        if (record->Deserialize(stream) == 0 || !take(record)) {
            return NativeRecordFailed(stream);
        }
    }
    return 1;
}

// Count, then each item's record under its scale; an item of a class the
// native factory does not create is left out and fails the write visibly
// (output status). False when the write was interrupted after an item (and
// must end there).
PALVEX_API bool WriteNativeItems(const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items, RkSerialization& stream);

// After an element of a long list: true when the write must end, the
// caller's notification (output entry 11) called first.
PALVEX_API bool NativeWriteInterrupted(RkSerialization& stream);

}  // namespace palvex::detail
