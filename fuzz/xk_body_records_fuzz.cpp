// Seeds: fuzz/corpus/xk_body_records
// The records of a compressed body over arbitrary bits: the first byte picks
// the grid, the second the record and the version; then either one
// stand-alone curve record or a face list into a body with a topological
// context. A record that fails leaves a status and its output alone; one
// that succeeds leaves no status, and a curve it gives evaluates at both
// ends of its interval. The faces of a list that reads are rebuilt: a
// rebuild that answers true leaves its face a surface (a generic face
// without one excepted), which is evaluated. The deletion lists and maps
// are emptied after each input.
#include <cmath>
#include <cstdint>
#include <vector>

#include "FuzzSupport.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkXKDeserialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/faces/RkXKFaceList.h"
#include "serialization/compressed/faces/RkXKFaces.h"
#include "serialization/compressed/streams/RkXKBrepDataReader.h"
#include "base/attributes/RkAttributeAccess.h"
#include "base/RkXKTypeIds.h"
#include "topology/RkFace.h"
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
    // The reader takes the attachments off the body's faces when it goes.
    RkXKBrepDataReader reader(&stream.XKDeserialization(), body.Get());
    const std::int32_t answer = ReadConnexes(stream.XKDeserialization(), &reader, *body, flags);
    // No observer: nothing cancels, so every failure is damage.
    PALVEX_FUZZ_CHECK(answer == 1 ? stream.GetStatus() == 0 : stream.GetStatus() != 0);
    PALVEX_FUZZ_CHECK(body->TopoContext()->IsBehaviourBit2Set());
    if (answer != 1) {
        return;
    }
    RkgArray<RkFace*> faces;
    body->GetFaces(faces, nullptr);
    for (std::uint32_t k = 0; k < faces.size; ++k) {
        RkFace& face = *faces.data[k];
        // Only face objects are attached to faces while a list is read.
        auto* attached = static_cast<RkgCountedObjectWithType*>(GetPointerAttribute10001(&face));
        if (attached == nullptr || !attached->IsOfType(kRkXKFaceType) || !face.Surface().IsNull()) {
            continue;
        }
        auto* object = static_cast<RkXKFace*>(attached);
        PALVEX_FUZZ_CHECK(!object->IsIsoFace());
        if (!object->RebuildSurface(face)) {
            PALVEX_FUZZ_CHECK(face.Surface().IsNull());
            continue;
        }
        if (face.Surface().IsNull()) {
            PALVEX_FUZZ_CHECK(object->IsOfType(kRkXKAnaGenericFaceType));
            continue;
        }
        Box2 domain;
        face.Surface()->GetDomain(domain);
        Point3 p;
        face.Surface()->EvaluatePoint(Point2((domain.min.x + domain.max.x) / 2, (domain.min.y + domain.max.y) / 2), p);
    }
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
