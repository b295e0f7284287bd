// Seeds: fuzz/corpus/xk_compressed_brep
// A compressed B-rep body (PRC 156) after its type code through
// ReadCompressedBrep: the first byte picks the version (odd: 5000, the
// older layout with the face base data inside the face records, even: 8137,
// the body's PRC part first), the rest is the body. The read context has a
// current topological context. A failed read leaves a status; one that
// answers 1 leaves none, and every face it gives has a surface that
// evaluates to finite points across its domain. The deletion lists and maps
// are empty after each input, whatever happened.
#include <cmath>
#include <cstdint>
#include <vector>

#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "base/util/RkXKTolerances.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "streaming/RkContextSerializationHelper.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkTopoContextRecord.h"
#include "streaming/RkTopoItemTable.h"
#include "serialization/compressed/RkCompressedBodyReads.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "topology/RkBrepData.h"
#include "topology/RkFace.h"
#include "topology/RkTopoContext.h"

namespace {

bool Finite(const Point3& p) { return std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z); }

void CheckFaces(RkBrepData& body) {
    RkgArray<RkFace*> faces;
    body.GetFaces(faces, nullptr);
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        PALVEX_FUZZ_CHECK(faces.data[i] != nullptr);
        const RkgSurface* surface = faces.data[i]->Surface().GetPointer();
        if (surface == nullptr) {
            // A generic face written without surface reads without one.
            continue;
        }
        const Box2 domain = surface->GetDomain();
        if (!std::isfinite(domain.min.x) || !std::isfinite(domain.max.x) || !std::isfinite(domain.min.y) ||
            !std::isfinite(domain.max.y)) {
            continue;
        }
        // A projective (homogeneous) placement has points at infinity, which
        // may lie in the domain: there the surface answers a status instead.
        const auto* placed = dynamic_cast<const RkgParamSurface*>(surface);
        const RkgTransformation* placement = placed != nullptr ? placed->GetTransformationData() : nullptr;
        const bool projective = placement != nullptr && placement->IsHomogeneous();
        for (int a = 0; a <= 2; ++a) {
            for (int b = 0; b <= 2; ++b) {
                const Point2 uv(domain.min.x + (domain.max.x - domain.min.x) * a / 2,
                                domain.min.y + (domain.max.y - domain.min.y) * b / 2);
                Point3 p;
                const std::int32_t status = surface->EvaluatePoint(uv, p);
                PALVEX_FUZZ_CHECK(status == 0 || projective);
                PALVEX_FUZZ_CHECK(status != 0 || Finite(p));
            }
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 1 || size > (1u << 14)) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = (data[0] & 1) != 0 ? 5000 : 8137;
    std::vector<std::uint8_t> bytes(data + 1, data + size);
    RkDeserializationContext context(version);
    context.FileInfo().CompressionVersion = version;
    RkDeserialization stream(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    stream.SetReadContext(&context);
    // The current context, in the form each version takes it from.
    const RkgCountedPtr<RkTopoContext> current(new RkTopoContext());
    RkTopoContextRecord record(RkTopoContextRecord::kRead, current.GetPointer());
    RkTopoItemTable table(0, current.GetPointer(), nullptr, nullptr, 2);
    context.GeometryReferences().SetCurrentRecord(&record);
    context.TopoContexts().SetCurrentTopoContext(&table);
    {
        const RkgCountedPtr<RkBrepData> body(new RkBrepData());
        const std::uint32_t answer = ReadCompressedBrep(stream, *body);
        if (answer == 1) {
            PALVEX_FUZZ_CHECK(stream.GetStatus() == 0);
            PALVEX_FUZZ_CHECK(!body->TopoContext().IsNull());
            PALVEX_FUZZ_CHECK(body->TopoContext()->GetNoSwapFlag() == 1);
            CheckFaces(*body);
        } else {
            PALVEX_FUZZ_CHECK(stream.GetStatus() != 0);
        }
        PALVEX_FUZZ_CHECK(GetFaceSenseMap() == nullptr);
        PALVEX_FUZZ_CHECK(palvex::detail::FirstCompressedGeometryList().size == 0);
        PALVEX_FUZZ_CHECK(palvex::detail::SecondCompressedGeometryList().size == 0);
        body->SetTopoContext(RkgCountedPtr<RkTopoContext>());
    }
    context.TopoContexts().SetCurrentTopoContext(nullptr);
    context.GeometryReferences().SetCurrentRecord(nullptr);
    SetXKToleranceState(0.0);
    return 0;
}
