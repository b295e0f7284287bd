// Seeds: fuzz/corpus/xk_compressed_curve
// The compressed curve forms. The first byte picks the form (even: a single
// wire body (PRC 155) after its type code through ReadCompressedWireBody at
// 8137, the body's PRC part first, with a current topological context;
// odd: the compressed form of a curve item after its compressed flag
// through ReadCompressedCurve at 5000, in compressed data of version 5000,
// whose tolerance is a factor of the model file's curve tolerance 0.01);
// the rest is the data. A failed read leaves a status and the item without
// curve; one that answers 1 leaves none, a curve that evaluates to finite
// points at both ends and the item's context marked as read compressed.
// The read maps and deletion lists are empty after each input.
#include <cmath>
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/util/RkXKTolerances.h"
#include "geometry/RkCurve.h"
#include "model/RkModelFile.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"

namespace {

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void CheckCurve(const RkgCurve* curve) {
    PALVEX_FUZZ_CHECK(curve != nullptr);
    const Interval range = curve->GetInterval();
    if (!std::isfinite(range.min) || !std::isfinite(range.max)) {
        return;
    }
    for (const double t : {range.min, range.max}) {
        Point3 p;
        PALVEX_FUZZ_CHECK(curve->EvaluatePoint(t, nullptr, 0, p) == 0);
        PALVEX_FUZZ_CHECK(Finite(p));
    }
}

void ReadWireBody(const std::vector<std::uint8_t>& bytes) {
    RkDeserializationContext context(8137);
    context.FileInfo().CompressionVersion = 8137;
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    const RkgCountedPtr<RkTopoContext> current(new RkTopoContext());
    RkTopoContextRecord record(RkTopoContextRecord::kRead, current.GetPointer());
    context.GeometryReferences().SetCurrentRecord(&record);
    {
        const RkgCountedPtr<RkSingleWireBody> body(new RkSingleWireBody());
        if (ReadCompressedWireBody(stream, *body) == 1) {
            PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
            PALVEX_FUZZ_CHECK(body->TopoContext().GetPointer() == current.GetPointer());
            PALVEX_FUZZ_CHECK(current->GetNoSwapFlag() == 1);
            PALVEX_FUZZ_CHECK(body->WireEdge() && body->WireEdge()->IsIntervalUnset());
            CheckCurve(body->WireEdge()->Curve().GetPointer());
        } else {
            PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
            PALVEX_FUZZ_CHECK(!body->WireEdge());
        }
        body->SetTopoContext(RkgCountedPtr<RkTopoContext>());
    }
    context.GeometryReferences().SetCurrentRecord(nullptr);
}

void ReadCurveItem(const std::vector<std::uint8_t>& bytes) {
    RkDeserializationContext context(5000);
    context.FileInfo().CompressionVersion = 5000;
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    const RkgCountedPtr<RkModelFile> model(new RkModelFile());
    model->ProductInformation().SetValue16(0.01);
    stream.SetOwner(model.GetPointer());
    const RkgCountedPtr<RkCurve> curve(new RkCurve());
    if (ReadCompressedCurve(stream, *curve) == 1) {
        PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
        CheckCurve(curve->GetCurve());
        PALVEX_FUZZ_CHECK(curve->SingleWireBody()->GetPointer()->GetNoSwapFlag() == 1);
    } else {
        PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
        PALVEX_FUZZ_CHECK(curve->GetCurve() == nullptr);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 14)) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::vector<std::uint8_t> bytes(data + 1, data + size);
    if ((data[0] & 1) != 0) {
        ReadCurveItem(bytes);
    } else {
        ReadWireBody(bytes);
    }
    PALVEX_FUZZ_CHECK(GetFaceSenseMap() == nullptr);
    PALVEX_FUZZ_CHECK(palvex::detail::FirstCompressedGeometryList().size == 0);
    PALVEX_FUZZ_CHECK(palvex::detail::SecondCompressedGeometryList().size == 0);
    SetXKToleranceState(0.0);
    return 0;
}
