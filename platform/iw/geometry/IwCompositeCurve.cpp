/*
 * Strings the pieces end to end on one parameter axis and answers every query by passing it to
 * them. The constructor lays the intervals out from 0 into starts, which the evaluation, interval
 * and break methods then read. Evaluation goes through Locate, which turns the composite's
 * parameter into a piece and that piece's own parameter. The composite destroys its pieces, so
 * copying and transforming work on fresh copies and destroy them on failure.
 */
#include "iw/geometry/IwCompositeCurve.h"

#include <algorithm>
#include <cmath>
#include <vector>

std::uint32_t IwCompositeCurve::CreateComposite(IwContext* context, std::uint32_t dimension,
                                                const IwTA<IwCurve*>& pieces, IwCompositeCurve*& curve) {
    curve = nullptr;
    if (pieces.GetSize() == 0) return 1007;
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) {
        const IwCurve* const piece = pieces[i];
        if (piece == nullptr || piece->GetDimension() != (dimension == 2 ? 2U : 3U)) return 1007;
        const IwExtent1d range = piece->GetInterval();
        // Written as a negated comparison so that a NaN bound is refused too; the second test
        // refuses infinite ends and a length that overflows.
        if (!(range.max > range.min) || !std::isfinite(range.max - range.min)) return 1007;
    }
    curve = new (context) IwCompositeCurve(dimension, pieces);
    return curve != nullptr ? 1000 : 1006;
}

IwCompositeCurve::IwCompositeCurve(std::uint32_t dimension, const IwTA<IwCurve*>& pieces)
    : IwCurve(dimension), pieces(pieces) {
    double at = 0.0;
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) {
        starts.Add(at);
        at += pieces[i]->GetInterval().GetLength();
    }
    // The closing entry makes starts one longer than pieces: intervals [2, 5] and [0, 4] give 0,
    // 3, 7.
    starts.Add(at);
    ResetParametrisation();
}

IwCompositeCurve::~IwCompositeCurve() {
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) pieces[i]->Destroy(1);
}

std::uint32_t IwCompositeCurve::GetTypeId() const { return kTypeId; }
bool IwCompositeCurve::IsKindOf(std::uint32_t typeId) const { return typeId == kTypeId || IwCurve::IsKindOf(typeId); }

std::uint32_t IwCompositeCurve::GetDegree() const {
    std::uint32_t degree = 0;
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) degree = std::max(degree, pieces[i]->GetDegree());
    return degree;
}

bool IwCompositeCurve::IsRational() const {
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i)
        if (pieces[i]->IsRational()) return true;
    return false;
}

IwExtent1d IwCompositeCurve::GetOwnInterval() const { return {starts[0], starts[starts.GetSize() - 1]}; }

// Outside the composite's range the first or last piece is taken and local runs past that piece's
// interval. With pieces over [2, 5] and [0, 4], u = 3 gives piece 0 at 5 from the left, otherwise
// piece 1 at 0.
std::uint32_t IwCompositeCurve::Locate(double u, bool fromLeft, double& local) const {
    const std::uint32_t count = pieces.GetSize();
    std::uint32_t piece = 0;
    // At a joint the left side belongs to the piece that ends there.
    while (piece + 1 < count && (fromLeft ? u > starts[piece + 1] : u >= starts[piece + 1])) ++piece;
    local = pieces[piece]->GetInterval().min + (u - starts[piece]);
    return piece;
}

std::uint32_t IwCompositeCurve::EvaluateOwn(double u, std::uint32_t n, bool fromLeft, IwVector3d* values) const {
    double local = 0.0;
    const std::uint32_t piece = Locate(u, fromLeft, local);
    IwTA<IwVector3d> own;
    const std::uint32_t status = pieces[piece]->Evaluate(local, n, fromLeft, own);
    if (status != 1000) return status;
    // Own and piece parameters differ only by a shift, so the derivatives carry over unscaled;
    // values needs room for n + 1 entries.
    for (std::uint32_t k = 0; k <= n; ++k) values[k] = own[k];
    return 1000;
}

IwCurve* IwCompositeCurve::MakeCopy(IwContext* into) const {
    IwTA<IwCurve*> copies;
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) {
        IwCurve* copy = nullptr;
        if (pieces[i]->Copy(into, copy) != 1000) {
            for (std::uint32_t j = 0; j < copies.GetSize(); ++j) copies[j]->Destroy(1);
            return nullptr;
        }
        copies.Add(copy);
    }
    IwCompositeCurve* const curve = new (into) IwCompositeCurve(GetDimension(), copies);
    // No composite took the copies, so they are destroyed here.
    if (curve == nullptr)
        for (std::uint32_t j = 0; j < copies.GetSize(); ++j) copies[j]->Destroy(1);
    return curve;
}

std::uint32_t IwCompositeCurve::TransformOwn(const IwAffine3d& map) {
    // Checked on copies first, so that a refusal changes no piece.
    std::vector<IwCurve*> moved;
    std::uint32_t status = 1000;
    for (std::uint32_t i = 0; i < pieces.GetSize() && status == 1000; ++i) {
        IwCurve* copy = nullptr;
        status = pieces[i]->Copy(pieces[i]->GetContext(), copy);
        if (status == 1000) {
            // Recorded before it is transformed, so that the clean-up below also destroys a copy
            // whose transformation fails.
            moved.push_back(copy);
            status = TransformPiece(*copy, map);
        }
    }
    if (status != 1000) {
        for (IwCurve* c : moved) c->Destroy(1);
        return status;
    }
    // Reached only when every copy was transformed; from here nothing can refuse, so the pieces
    // are swapped as a whole.
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) {
        pieces[i]->Destroy(1);
        pieces[i] = moved[i];
    }
    return 1000;
}

std::uint32_t IwCompositeCurve::GetOwnBreaks(IwTA<double>& breaks) const {
    breaks.RemoveAll();
    for (std::uint32_t i = 0; i < pieces.GetSize(); ++i) {
        IwTA<double> inner;
        const std::uint32_t status = pieces[i]->GetBreakParameters(inner);
        if (status != 1000) return status;
        // Maps the piece's parameters to the composite's: a piece over [2, 5] that starts at 0 is
        // shifted by -2.
        const double shift = starts[i] - pieces[i]->GetInterval().min;
        // The last break of a piece is the first of the next.
        const std::uint32_t last = i + 1 < pieces.GetSize() ? inner.GetSize() - 1 : inner.GetSize();
        for (std::uint32_t j = 0; j < last; ++j) breaks.Add(inner[j] + shift);
    }
    return 1000;
}
