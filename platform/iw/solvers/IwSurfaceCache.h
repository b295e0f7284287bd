#pragma once
// The toolkit's evaluation cache of a surface over a UV domain, and the
// manager in the context that hands caches out by surface and kind.
//
// A cache knows, per direction, the breaks of the surface inside the domain
// with their continuity (degree − multiplicity for a B-spline, 0 for a break
// of any other surface, so that it splits), and the patch tree: the grid of
// patches between the breaks, which answers the patch of a UV point. An
// adapter surface (kind 15031) evaluates in its own native terms and builds
// nothing: its build answers 1000 at once and both construction steps 1001.

#include <cstdint>
#include <memory>
#include <vector>

#include "iw/core/IwContext.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTA.h"
#include "iw/core/IwValues.h"
#include "iw/geometry/IwSurface.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API IwSurfaceCache {
public:
    static constexpr std::uint32_t kSettingCount = 6;

    // The surface must outlive the cache; settings holds kSettingCount
    // values (tolerances of the evaluations that use the cache), kept as
    // given.
    IwSurfaceCache(const IwSurface& surface, const IwExtent2d& domain, const double (&settings)[kSettingCount]);

    // Both construction steps, in order; 1000 at once for an adapter.
    std::uint32_t Build();
    // Step one: the patch tree over the domain. Step two: the continuity of
    // every break. Each answers 1001 for an adapter, the second also before
    // the first has run.
    std::uint32_t BuildPatchTree();
    std::uint32_t ComputeBreakContinuity();

    const IwSurface& GetSurface() const noexcept { return *surface; }
    const IwExtent2d& GetDomain() const noexcept { return domain; }
    double GetSetting(std::uint32_t index) const noexcept { return index < kSettingCount ? settings[index] : 0.0; }
    // The surface's IsKindOf(15031) when the cache was made.
    std::uint32_t GetAdapterFlag() const noexcept { return adapter; }
    bool HasPatchTree() const noexcept { return haveTree; }
    bool HasContinuity() const noexcept { return haveContinuity; }

    // The breaks of the direction (0 u, 1 v), domain ends included, and one
    // continuity per break (the ends IW_CT_SMOOTH); 1001 before both steps
    // have run, 1007 for another direction.
    std::uint32_t GetBreaks(std::uint32_t direction, IwTA<double>& breaks,
                            IwTA<std::uint32_t>& continuity) const;
    // The patch of the tree that holds uv (at a break, the patch that starts
    // there; the last one at the domain end); 1001 without a tree, 1007
    // outside the domain.
    std::uint32_t GetPatchDomain(const IwVector2d& uv, IwExtent2d& patch) const;

    // Evaluations that would use the cache are allowed while the switch is
    // nonzero; a caller that must reach the surface itself clears it for its
    // duration.
    std::uint32_t GetEnableSwitch() const noexcept { return enabled; }
    void SetEnableSwitch(std::uint32_t value) noexcept { enabled = value; }

private:
    const IwSurface* surface;
    IwExtent2d domain;
    double settings[kSettingCount];
    std::uint32_t adapter;
    std::uint32_t enabled = 1;
    bool haveTree = false;
    bool haveContinuity = false;
    std::vector<double> breaks[2];
    std::vector<std::uint32_t> continuity[2];
};

// The caches of one context. Kind k keeps at most the context's cache size
// k (100, 20, 20, 20 at least); the least recently handed out goes first.
// A change or the destruction of a surface drops its caches, and the next
// request builds a new one.
class PALVEX_API IwCacheMgrSrf : public IwContextPart, private IwChangeObserver {
public:
    static constexpr std::uint32_t kKindCount = IwContext::kCacheCount;

    explicit IwCacheMgrSrf(IwContext& context) noexcept : context(&context) {}
    IwCacheMgrSrf(const IwCacheMgrSrf&) = delete;
    IwCacheMgrSrf& operator=(const IwCacheMgrSrf&) = delete;
    ~IwCacheMgrSrf() override;

    // The context's manager, made on first use; null without a context.
    static IwCacheMgrSrf* Of(IwContext* context);

    // The cache of the surface over its current domain for the kind, built
    // when it is made; null for another kind, for a surface made in another
    // context (whose changes this one never hears of) or when the build
    // fails.
    IwSurfaceCache* GetCache(const IwSurface& surface, std::uint32_t kind);
    // The cache already kept, null when there is none; nothing is made.
    IwSurfaceCache* FindCache(const IwSurface& surface, std::uint32_t kind) const noexcept;
    std::uint32_t GetCacheCount(std::uint32_t kind) const noexcept;

private:
    struct Entry {
        const IwSurface* surface;
        std::unique_ptr<IwSurfaceCache> cache;
        std::uint64_t used;
    };
    void ObjectChanged(const IwObject* object, int event) override;
    void Drop(const IwObject* object);
    bool FindAnywhere(const IwSurface* surface) const noexcept;

    IwContext* context;
    std::vector<Entry> entries[kKindCount];
    std::uint64_t clock = 0;
};
