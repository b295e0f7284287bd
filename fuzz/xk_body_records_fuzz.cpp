// Seeds: fuzz/corpus/xk_body_records
// The records of a compressed body over arbitrary bits: the first byte picks
// the grid, the second the record and the version; then either one
// stand-alone curve record or a face list into a body with a topological
// context. A record that fails leaves a status and its output alone; one
// that succeeds leaves no status, and a curve it gives evaluates at both
// ends of its interval. The deletion lists and maps are emptied after each
// input.
#include <cmath>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkXKDeserialization.h"
#include "serialization/prc/compressed/core/RkXKReadState.h"
#include "serialization/prc/compressed/curves/RkXKCurves.h"
#include "serialization/prc/compressed/faces/RkXKFaceList.h"
#include "topology/RkBrepData.h"
#include "topology/RkTopoContext.h"

namespace {

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void CurveRecord(RkDeserialization& stream) {
    RkgCurve* out = nullptr;
    const std::uint32_t answer = ReadXKCurveRecord(stream.XKDeserialization(), out);
    if (answer == 0) {
        PALVEX_FUZZ_CHECK(out == nullptr);
        PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
        return;
    }
    PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
    PALVEX_FUZZ_CHECK(out != nullptr);
    const RkgCountedPtr<RkgCurve> curve(out);
    const Interval range = curve->GetInterval();
    // A curve over a finite interval evaluates to finite points at both ends.
    if (std::isfinite(range.min) && std::isfinite(range.max)) {
        for (const double t : {range.min, range.max}) {
            Point3 p;
            PALVEX_FUZZ_CHECK(curve->EvaluatePoint(t, nullptr, 0, p) == 0);
            PALVEX_FUZZ_CHECK(Finite(p));
        }
    }
}

void FaceList(RkDeserialization& stream) {
    const RkgCountedPtr<RkBrepData> body(new RkBrepData());
    body->TopoContext() = new RkTopoContext();
    RkgArray<RkgArray<std::uint8_t>> flags;
    CreateXKReadMaps();
    const std::int32_t answer = ReadConnexes(stream.XKDeserialization(), nullptr, *body, flags);
    // No observer: nothing cancels, so every failure is damage.
    PALVEX_FUZZ_CHECK(answer == 1 ? stream.GetStatus() == 0 : stream.GetStatus() != 0);
    PALVEX_FUZZ_CHECK(body->TopoContext()->IsBehaviourBit2Set());
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 2 || size > (1u << 14)) {
        return 0;
    }
    SetXKToleranceState(std::ldexp(1.0, static_cast<int>(data[0] % 16) - 8));
    const std::uint8_t mode = data[1];
    static constexpr std::uint32_t kVersions[] = {3098, 5072, 5073, 5297, 5298, 8137};
    const std::uint32_t version = kVersions[(mode >> 1) % 6];
    std::vector<std::uint8_t> bytes(data + 2, data + size);
    RkDeserializationContext context(version);
    context.FileInfo().CompressionVersion = version;
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    if ((mode & 1) == 0) {
        CurveRecord(stream);
    } else {
        FaceList(stream);
    }
    DeleteRegisteredXKObjects();
    DeleteXKReadMaps();
    SetXKToleranceState(0.0);
    SetXKEpsilon(1e-9);
    return 0;
}
