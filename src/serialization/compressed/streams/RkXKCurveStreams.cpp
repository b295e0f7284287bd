#include "serialization/compressed/streams/RkXKCurveStreams.h"

#include <cmath>

#include "base/util/RkXKTolerances.h"
#include "geometry/RkCurve.h"
#include "model/RkModelFile.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/curves/RkgGeometry.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkXKDeserialization.h"
#include "streaming/RkXKSerialization.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "serialization/compressed/curves/RkXKCurveCoding.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "topology/RkTopoContext.h"
#include "topology/RkWireBody.h"
#include "topology/RkWireEdge.h"
#include "topology/swap/RkInMemoryStateGuard.h"

namespace {

// Curve items are compressed below it, wire bodies from it; the readers
// take the tolerance as a double from it.
constexpr std::uint32_t kPrcBodyVersion = 6300;
constexpr std::uint32_t kCompressedWireBodyCode = 155;
// An XK factor not above this counts as unset.
constexpr double kLeastXKFactor = 1e-12;
// The bounds of a curve item's tolerance factor.
constexpr double kMostCurveFactor = 100.0;
constexpr double kEndPointTolerance = 1e-8;
constexpr double kReadEpsilon = 1e-9;

bool IsPositive(double value) { return std::isfinite(value) && value > 0.0; }

// The curve tolerance of the model file the stream is bound to (its product
// information's value 16). False without model file, or when the value
// cannot scale a tolerance: a file structure has no such value.
bool CurveTolerance(const RkPRCAllBase* bound, double& out) {
    const auto* file = dynamic_cast<const RkModelFile*>(bound);
    if (file == nullptr) {
        return false;
    }
    out = file->DoubleValue16();
    return IsPositive(out);
}

double SecondXKFactor(const RkXKSerialization& context) {
    const double factor = context.scale.secondFactor;
    return factor > kLeastXKFactor ? factor : 1.0;
}

// 1 below 1 (and for a ratio that is no number), 100 above 100, else the
// whole part.
std::uint32_t CurveToleranceFactor(double ratio) {
    if (!(ratio >= 1.0)) {
        return 1;
    }
    if (ratio > kMostCurveFactor) {
        return static_cast<std::uint32_t>(kMostCurveFactor);
    }
    return static_cast<std::uint32_t>(std::floor(ratio));
}

// The stream tolerance T, the zero tolerance e and the curve written.
struct CurvePlan {
    RkgCountedPtr<RkgCurve> curve;
    double tolerance = 0.0;
    double epsilon = 0.0;
};

bool PlanCurveItem(RkXKCurveWriter& writer, const RkSerialization& stream, CurvePlan& plan) {
    if (stream.GetVersion() >= kPrcBodyVersion) {
        return false;
    }
    plan.curve = writer.curve->GetCurve();
    double curveTolerance = 0.0;
    if (!plan.curve || !CurveTolerance(stream.GetModelFile(), curveTolerance)) {
        return false;
    }
    RkXKSerialization& context = *writer.context;
    const double ratio =
        context.GetRequestedTolerance() / (curveTolerance * SecondXKFactor(context) * context.scale.firstFactor);
    context.toleranceFactor = CurveToleranceFactor(ratio);
    plan.tolerance = curveTolerance * context.toleranceFactor;
    plan.epsilon = curveTolerance;
    return true;
}

bool PlanWireBody(RkXKCurveWriter& writer, const RkSerialization& stream, CurvePlan& plan) {
    RkSingleWireBody& body = *writer.wireBody;
    // A read: the body is swapped in for it, not marked changed.
    const palvex::detail::ReadingScope reading(body.TopoContext().GetPointer());
    const RkgCountedPtr<RkWireEdge>& edge = static_cast<const RkSingleWireBody&>(body).WireEdge();
    if (!edge || stream.GetVersion() < kPrcBodyVersion || !edge->Curve()) {
        return false;
    }
    plan.curve = edge->Curve();
    const Interval& stored = edge->StoredInterval();
    if (stored.max >= stored.min) {
        Interval range;
        edge->GetInterval(range);
        RkgCountedPtr<RkgCurve> limited;
        if (plan.curve->Clone(limited) != 0 || !limited || limited->SetDomain(range) != 0) {
            return false;
        }
        plan.curve = limited;
    }
    RkXKSerialization& context = *writer.context;
    const double bodyTolerance = body.GetTolerance();
    plan.epsilon = bodyTolerance;
    if (body.TopoContext() && body.GetNoSwapFlag() != 0) {
        context.toleranceFactor = 1;
        plan.tolerance = bodyTolerance;
    } else {
        plan.tolerance = context.GetRequestedTolerance() / (SecondXKFactor(context) * context.scale.firstFactor) /
                         (stream.GetItemScale() * stream.GetUnitScale());
    }
    return true;
}

void SetStreamTolerances(double epsilon, double tolerance) {
    SetXKEpsilon(epsilon);
    SetXKFineTolerance(tolerance / 100.0);
    SetXKTolerance(tolerance);
    SetXKTenthTolerance(tolerance / 10.0);
    SetXKQuantizationStep(tolerance / 100.0);
}

std::int32_t FailRead(RkXKDeserialization& context) {
    if (RkDeserialization* stream = context.GetBitStream(); stream != nullptr) {
        stream->Fail(kRkgInputDamaged);
    }
    return static_cast<std::int32_t>(PALVEX_TRACE_READ());
}

// The read maps and the compressed objects the record registered go when
// the read ends, whichever way.
struct CurveReadScope {
    CurveReadScope() { CreateXKReadMaps(); }
    ~CurveReadScope() {
        DeleteRegisteredXKObjects();
        DeleteXKReadMaps();
    }
    CurveReadScope(const CurveReadScope&) = delete;
    CurveReadScope& operator=(const CurveReadScope&) = delete;
};

}  // namespace

RkXKCurveWriter::~RkXKCurveWriter() = default;

RkXKCurveReader::~RkXKCurveReader() = default;

std::int32_t WriteXKCurveStream(RkXKCurveWriter& writer) {
    if (writer.context == nullptr || writer.context->GetBitStream() == nullptr) {
        return 0;
    }
    RkSerialization& stream = *writer.context->GetBitStream();
    CurvePlan plan;
    if (writer.curve != nullptr) {
        if (!PlanCurveItem(writer, stream, plan)) {
            return 0;
        }
    } else if (writer.wireBody != nullptr) {
        if (!PlanWireBody(writer, stream, plan)) {
            return 0;
        }
    } else {
        return 0;
    }
    // A tolerance of 0 would quantise on a grid of 0.
    if (!IsPositive(plan.tolerance)) {
        return 0;
    }
    SetStreamTolerances(plan.epsilon, plan.tolerance);
    const Interval domain = plan.curve->GetInterval();
    Point3 start;
    Point3 end;
    if (plan.curve->EvaluatePoint(domain.min, &kEndPointTolerance, 0, start) != 0 ||
        plan.curve->EvaluatePoint(domain.max, &kEndPointTolerance, 0, end) != 0) {
        return 0;
    }
    RkXKCurvePtr coded;
    if (!BuildXKEdgeCurve(nullptr, nullptr, 0, 1, plan.curve.GetPointer(), start, end, coded) || !coded) {
        return 0;
    }
    if (writer.curve != nullptr) {
        stream.WriteBoolean(1);
    } else {
        stream.WriteUnsignedInteger(kCompressedWireBodyCode);
        writer.wireBody->WriteBodyContent(stream);
    }
    // Compressed data of an older version carry the factor in its place
    // (curve items only: wire bodies are read at their file version).
    if (writer.curve != nullptr && GetXKWriteVersion() < kPrcBodyVersion) {
        stream.WriteUnsignedInteger(writer.context->toleranceFactor);
    } else {
        stream.WriteDouble(plan.tolerance);
    }
    if (stream.GetStatus() != 0) {
        return 0;
    }
    return coded->Write(*writer.context, nullptr, start, end) == 1 && stream.GetStatus() == 0 ? 1 : 0;
}

std::int32_t ReadXKCurveStream(RkXKCurveReader& reader) {
    if (reader.context == nullptr || reader.context->GetBitStream() == nullptr) {
        return 0;
    }
    RkXKDeserialization& context = *reader.context;
    if (reader.curve == nullptr && reader.wireBody == nullptr) {
        return FailRead(context);
    }
    // The wire edge's flag goes on the body's context: without one there is
    // nowhere to say the body came compressed.
    if (reader.curve == nullptr && !reader.wireBody->TopoContext()) {
        return FailRead(context);
    }
    double tolerance = 0.0;
    if (context.GetVersion() < kPrcBodyVersion) {
        std::uint32_t factor = 0;
        double curveTolerance = 0.0;
        if (context.ReadUnsignedInteger(&factor) == 0 ||
            !CurveTolerance(context.GetBitStream()->GetModelFile(), curveTolerance)) {
            return FailRead(context);
        }
        tolerance = curveTolerance * factor;
    } else if (context.ReadDouble(&tolerance) == 0) {
        return FailRead(context);
    }
    if (!IsPositive(tolerance)) {
        return FailRead(context);
    }
    SetStreamTolerances(kReadEpsilon, tolerance);
    RkgCountedPtr<RkgCurve> curve;
    {
        const CurveReadScope scope;
        RkgCurve* read = nullptr;
        if (ReadXKIsolatedCurve(context, read) == 0) {
            return 0;
        }
        curve = read;
    }
    if (reader.curve != nullptr) {
        if (reader.curve->SetCurve(curve.GetPointer()) != 0) {
            context.GetBitStream()->Fail(kRkgInputMemory);
            return static_cast<std::int32_t>(PALVEX_TRACE_READ());
        }
        reader.curve->SetNoSwapFlag(1);
        return 1;
    }
    RkSingleWireBody& body = *reader.wireBody;
    body.SetWireEdge(RkgCountedPtr<RkWireEdge>(new RkWireEdge(curve.GetPointer(), Interval())));
    body.TopoContext()->SetNoSwapFlag(1);
    // A save of the body read codes at its tolerance (PlanWireBody): the
    // grid it was read on, where its values code to themselves, as the
    // compressed B-rep reader leaves its body's.
    body.TopoContext()->SetTolerance(tolerance);
    return 1;
}
