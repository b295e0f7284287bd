// Seeds: tests/fixtures/prc
// The geometry-section readers over arbitrary bytes: the list of contexts
// and their bodies, one swap-file context, the extra-geometry content and
// both tessellation lists. The first two bytes pick the version (3000 to
// 8227), the third the reader and whether references from a B-rep model and
// a curve wait for their bodies and tessellations; the rest is the plain-bit
// stream.
#include <cstdint>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTessellationIndexTable.h"
#include "topology/RkBrepData.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    const std::uint8_t choice = data[2];
    RkgCountedPtr<RkBrepModel> model(new RkBrepModel());
    RkgCountedPtr<RkCurve> curve(new RkCurve());
    {
        RkDeserializationContext context(version);
        context.TessellationOption = (choice & 0x40) != 0 ? 1 : 0;
        RkDeserialization stream(data + 3, static_cast<std::uint32_t>(size - 3), 1);
        stream.SetReadContext(&context);
        RkContextSerializationHelper& helper = context.GeometryReferences();
        RkTessellationIndexTable& tessellations = context.TessellationReferences();
        if ((choice & 0x80) != 0) {
            helper.AddPendingBodyReference(1, 1, model.GetPointer());
            helper.AddPendingBodyReference(1 + (choice & 0x08 ? 1 : 0), 2, curve.GetPointer());
            tessellations.AddPendingLink(1, model.GetPointer());
        }
        std::uint32_t answer = 0;
        switch (choice % 6) {
            case 0:
                answer = helper.ReadTopoContexts(stream);
                break;
            case 1:
                answer = helper.ReadSingleTopoContext(stream);
                break;
            case 2:
                answer = helper.ReadExtraGeometry(stream);
                break;
            case 3:
                // The extra geometry first, then the geometry, as a tree reader
                // below 7045 meets them.
                answer = helper.ReadExtraGeometry(stream);
                if (answer == 1) {
                    answer = helper.ReadTopoContexts(stream);
                }
                break;
            case 4:
                answer = tessellations.Read(stream);
                break;
            default:
                answer = tessellations.ReadAndConvert(stream);
                break;
        }
        palvex::fuzz::CheckAnswer(stream, answer);
        // A body a reference was given belongs to a context of the records.
        if (model->GetBrepData() != nullptr) {
            PALVEX_FUZZ_CHECK(model->GetBrepData()->TopoContext());
        }
    }
    return 0;
}
