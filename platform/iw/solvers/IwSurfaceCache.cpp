/*
 * Splits a surface's UV domain at its breaks into a grid of patches, grades the continuity at each
 * break, and keeps the results per context, kind and surface address. BuildPatchTree has to come
 * before ComputeBreakContinuity, which grades the breaks the first step stored; the two readers
 * answer 1001 until the data they need exists. The manager builds on a miss, evicts by a request
 * counter and watches each cached surface through the context, so that a change event removes its
 * entries in all kinds. It owns the caches: a pointer it hands out ends with the entry, by
 * eviction or by a change.
 */
#include "iw/solvers/IwSurfaceCache.h"

#include <algorithm>
#include <cmath>

#include "iw/core/IwTypeIds.h"
#include "iw/geometry/IwBSplineSurface.h"

IwSurfaceCache::IwSurfaceCache(const IwSurface& source, const IwExtent2d& over,
                               const double (&values)[kSettingCount])
    : surface(&source), domain(over) {
    std::copy(std::begin(values), std::end(values), settings);
    // Last: an adapter evaluates natively and keeps no patch data.
    adapter = source.IsKindOf(IwTypeIds::RkSurface) ? 1u : 0u;
}

std::uint32_t IwSurfaceCache::Build() {
    // The success here leaves haveTree false, so GetBreaks and GetPatchDomain still answer 1001
    // for an adapter after a successful build.
    if (adapter != 0) return 1000;
    std::uint32_t status = BuildPatchTree();
    if (status == 1000) status = ComputeBreakContinuity();
    return status;
}

std::uint32_t IwSurfaceCache::BuildPatchTree() {
    if (adapter != 0) return 1001;
    if (domain.IsEmpty()) return 1007;
    for (std::uint32_t direction = 0; direction < 2; ++direction) {
        IwTA<double> all;
        const std::uint32_t status = surface->GetBreakParameters(direction, all);
        if (status != 1000) return status;
        // The surface's breaks cut to the cache's domain, its ends included.
        const IwExtent1d& range = direction == 0 ? domain.u : domain.v;
        std::vector<double>& cuts = breaks[direction];
        // Assigning, not appending, lets the step run again without piling up old cuts. The strict
        // comparisons below keep a break on a domain end from doubling it: breaks 0, 0.5, 1 over
        // the domain 0 to 1 give the cuts 0, 0.5, 1.
        cuts.assign(1, range.min);
        for (std::uint32_t i = 0; i < all.GetSize(); ++i)
            if (all[i] > range.min && all[i] < range.max) cuts.push_back(all[i]);
        cuts.push_back(range.max);
        // The ends are in place already, so only the inner cuts are sorted; GetPatchDomain's
        // binary search needs them ascending.
        std::sort(cuts.begin() + 1, cuts.end() - 1);
    }
    haveTree = true;
    // Grades of an earlier run may not match the new cuts in number, and GetBreaks reads both
    // lists with one index.
    haveContinuity = false;
    return 1000;
}

namespace {
// The multiplicity of the knot at the parameter, 0 when there is none.
std::uint32_t MultiplicityAt(const IwTA<double>& knots, const IwTA<std::uint32_t>& multiplicities, double t) {
    // The tolerance grows with the parameter: near t = 1000 a knot matches within about 1e-9.
    for (std::uint32_t i = 0; i < knots.GetSize(); ++i)
        if (std::fabs(knots[i] - t) <= 1e-12 * (1.0 + std::fabs(t))) return multiplicities[i];
    return 0;
}
}  // namespace

std::uint32_t IwSurfaceCache::ComputeBreakContinuity() {
    if (adapter != 0 || !haveTree) return 1001;
    IwBSplineSurfaceDefinition definition;
    // The kind tests come first, so the cast is reached only for a B-spline. When GetDefinition
    // fails, the surface is graded like one without knots and no error is returned.
    const bool bspline = surface->IsKindOf(IwTypeIds::BSplineSurface) && !surface->IsKindOf(IwTypeIds::Plane) &&
                         static_cast<const IwBSplineSurface*>(surface)->GetDefinition(definition) == 1000;
    for (std::uint32_t direction = 0; direction < 2; ++direction) {
        std::vector<std::uint32_t>& types = continuity[direction];
        const std::vector<double>& cuts = breaks[direction];
        types.assign(cuts.size(), IW_CT_SMOOTH);
        // The first and last cut are skipped and keep IW_CT_SMOOTH.
        for (std::size_t i = 1; i + 1 < cuts.size(); ++i) {
            if (!bspline) {
                // A break of a surface without knots is taken as a joint of
                // positions only.
                types[i] = IW_CT_G0;
                continue;
            }
            const std::uint32_t degree = direction == 0 ? definition.degreeU : definition.degreeV;
            const std::uint32_t m = direction == 0
                                        ? MultiplicityAt(definition.knotsU, definition.multiplicitiesU, cuts[i])
                                        : MultiplicityAt(definition.knotsV, definition.multiplicitiesV, cuts[i]);
            // For degree 3, a simple knot gives 2 and a triple one 0. The test m >= degree keeps
            // the unsigned difference from wrapping at multiplicity 4.
            types[i] = m == 0 ? IW_CT_SMOOTH : (m >= degree ? 0u : degree - m);
        }
    }
    haveContinuity = true;
    return 1000;
}

std::uint32_t IwSurfaceCache::GetBreaks(std::uint32_t direction, IwTA<double>& out,
                                        IwTA<std::uint32_t>& types) const {
    if (direction > 1) return 1007;
    if (!haveTree || !haveContinuity) return 1001;
    // Emptied only after the checks, so a refused call leaves the caller's arrays as they were.
    out.RemoveAll();
    types.RemoveAll();
    for (std::size_t i = 0; i < breaks[direction].size(); ++i) {
        out.Add(breaks[direction][i]);
        types.Add(continuity[direction][i]);
    }
    return 1000;
}

std::uint32_t IwSurfaceCache::GetPatchDomain(const IwVector2d& uv, IwExtent2d& patch) const {
    if (!haveTree) return 1001;
    if (!domain.Contains(uv)) return 1007;
    for (std::uint32_t direction = 0; direction < 2; ++direction) {
        const std::vector<double>& cuts = breaks[direction];
        const double t = direction == 0 ? uv.x : uv.y;
        // The last break at or below t, short of the domain's end.
        std::size_t piece = static_cast<std::size_t>(std::upper_bound(cuts.begin(), cuts.end(), t) - cuts.begin());
        // With cuts 0, 0.5, 1 the search gives 2 for t = 0.5, hence piece 1, from 0.5 to 1. For t
        // = 1 it gives 3, and the cap brings piece 2 back to 1. Two cuts at least are stored per
        // direction, so size() - 2 cannot wrap.
        piece = std::min(piece == 0 ? 0 : piece - 1, cuts.size() - 2);
        (direction == 0 ? patch.u : patch.v) = {cuts[piece], cuts[piece + 1]};
    }
    return 1000;
}

IwCacheMgrSrf::~IwCacheMgrSrf() {
    for (std::vector<Entry>& list : entries)
        for (Entry& e : list) context->RemoveObserver(e.surface, this);
}

IwCacheMgrSrf* IwCacheMgrSrf::Of(IwContext* context) {
    if (context == nullptr) return nullptr;
    if (context->GetPart(0) == nullptr) context->SetPart(0, std::make_unique<IwCacheMgrSrf>(*context));
    // The cast is unchecked: slot 0 of the context must hold nothing but this manager.
    return static_cast<IwCacheMgrSrf*>(context->GetPart(0));
}

// Leaves the entry's use stamp alone, so a lookup here does not delay its eviction.
IwSurfaceCache* IwCacheMgrSrf::FindCache(const IwSurface& surface, std::uint32_t kind) const noexcept {
    if (kind >= kKindCount) return nullptr;
    for (const Entry& e : entries[kind])
        if (e.surface == &surface) return e.cache.get();
    return nullptr;
}

std::uint32_t IwCacheMgrSrf::GetCacheCount(std::uint32_t kind) const noexcept {
    return kind < kKindCount ? static_cast<std::uint32_t>(entries[kind].size()) : 0;
}

IwSurfaceCache* IwCacheMgrSrf::GetCache(const IwSurface& surface, std::uint32_t kind) {
    // Only a surface of this context tells it of its changes.
    if (kind >= kKindCount || surface.GetContext() != context) return nullptr;
    std::vector<Entry>& list = entries[kind];
    for (Entry& e : list)
        if (e.surface == &surface) {
            e.used = ++clock;
            return e.cache.get();
        }
    const double settings[IwSurfaceCache::kSettingCount] = {};
    auto cache = std::make_unique<IwSurfaceCache>(surface, surface.GetUVDomain(), settings);
    // Built before anything is evicted, so a failed build costs no existing entry.
    if (cache->Build() != 1000) return nullptr;
    const std::uint32_t limit = context->GetCacheSize(kind);
    // Makes room for one more: with a limit of 20 and 20 entries, one goes. If the limit has been
    // lowered, several go in one call.
    while (!list.empty() && list.size() >= limit) {
        const auto oldest = std::min_element(list.begin(), list.end(),
                                             [](const Entry& a, const Entry& b) { return a.used < b.used; });
        const IwSurface* gone = oldest->surface;
        list.erase(oldest);
        // One surface may be cached under several kinds, so it stays observed until its last entry
        // is gone. The search must follow the erase, or it would find the entry just removed.
        if (FindAnywhere(gone) == false) context->RemoveObserver(gone, this);
    }
    list.push_back({&surface, std::move(cache), ++clock});
    context->AddObserver(&surface, this);
    // The cache sits behind a unique_ptr, so growth of the list moves the entry but not the cache
    // the caller holds.
    return list.back().cache.get();
}

bool IwCacheMgrSrf::FindAnywhere(const IwSurface* surface) const noexcept {
    for (const std::vector<Entry>& list : entries)
        for (const Entry& e : list)
            if (e.surface == surface) return true;
    return false;
}

void IwCacheMgrSrf::ObjectChanged(const IwObject* object, int event) {
    // Before a change, after it and at destruction alike: what was cached
    // may no longer hold.
    if (event == 3 || event == 4 || event == 6) Drop(object);
}

// Compared as objects: at destruction the surface is no longer one.
void IwCacheMgrSrf::Drop(const IwObject* object) {
    for (std::vector<Entry>& list : entries)
        std::erase_if(list, [&](const Entry& e) { return static_cast<const IwObject*>(e.surface) == object; });
    context->RemoveObserver(object, this);
}
