// The toolkit's object model: allocation in a context, destruction, change
// notices, attributes and the plain values.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <vector>

#include "iw/core/IwAObject.h"
#include "iw/core/IwAttribute.h"
#include "iw/core/IwAxis2Placement.h"
#include "iw/core/IwContext.h"
#include "iw/core/IwGeometry.h"
#include "iw/core/IwSolution.h"
#include "iw/core/IwTypeIds.h"
#include "iw/core/IwValues.h"
#include "iw/rk/IwRkContext.h"
#include "rkgeom/core/RkgGeometryCodes.h"

namespace {

// Fields without initialisers: what the allocation hands out shows.
class ZeroProbe : public IwGeometry {
public:
    // The empty body leaves the fields untouched, so after new ZeroProbe they still hold the bytes
    // the allocation returned. An initialiser on a field would hide what the zero-fill test reads.
    ZeroProbe() noexcept {}
    ~ZeroProbe() override { ++destroyed; }
    static inline int destroyed = 0;
    double d;
    std::uint64_t n;
    const void* p;
    char bytes[24];
};

// Keeps the address as a value to compare and never reads through it, because an entry for event 6
// is still examined after its object has been destroyed.
struct Recorder : IwChangeObserver {
    std::vector<std::pair<const IwObject*, int>> heard;
    void ObjectChanged(const IwObject* object, int event) override { heard.emplace_back(object, event); }
};

TEST(IwObjectModel, KindTestsFollowTheClassChain) {
    IwRkContext context(0, 0, 0, 0);
    IwGeometry* const geometry = new (&context) IwGeometry;
    IwAttribute* const generic = context.CreateAttribute(5, 0, 0, {}, {}, {});
    IwAttribute* const longAttribute = new (&context) IwLongAttribute(1, 0, 0, 7);
    IwAttribute* const pointer = new (&context) IwPointerAttribute(1, 0, 0, nullptr);
    struct Row {
        const IwRootObject* object;
        std::uint32_t id;
        std::vector<std::uint32_t> accepted;
        std::vector<std::uint32_t> refused;
    };
    // The pool's row also refuses 0, so an id of zero is not taken as matching everything. For the
    // long attribute 12071, 12070 and 11001 match, while its sibling 12073 does not.
    const Row rows[] = {
        {context.GetMemoryPool(), 11002, {11002, 11001}, {12060, 0}},
        {geometry, 12061, {12061, 12060, 11001}, {14001, 15001, 12070}},
        {generic, 12073, {12073, 12070, 11001}, {12071, 12074, 12060}},
        {longAttribute, 12071, {12071, 12070, 11001}, {12073, 12061}},
        {pointer, 12074, {12074, 12070, 11001}, {12071, 12073}},
    };
    for (const Row& row : rows) {
        SCOPED_TRACE(row.id);
        ASSERT_NE(row.object, nullptr);
        EXPECT_EQ(row.object->GetTypeId(), row.id);
        for (std::uint32_t id : row.accepted) EXPECT_TRUE(row.object->IsKindOf(id)) << id;
        for (std::uint32_t id : row.refused) EXPECT_FALSE(row.object->IsKindOf(id)) << id;
    }
    // The pool in the first row came from the context and is not destroyed here; these four were
    // made with new in this test. The casts give the braced list one element type.
    for (IwRootObject* o : {static_cast<IwRootObject*>(geometry), static_cast<IwRootObject*>(generic),
                            static_cast<IwRootObject*>(longAttribute), static_cast<IwRootObject*>(pointer)})
        o->Destroy(1);
}

TEST(IwObjectModel, ContextAllocationIsZeroFilledAndRecordsTheContext) {
    IwRkContext context(0, 0, 0, 0);
    for (IwContext* madeIn : {static_cast<IwContext*>(&context), static_cast<IwContext*>(nullptr)}) {
        ZeroProbe* const probe = new (madeIn) ZeroProbe;
        ASSERT_NE(probe, nullptr);
        EXPECT_EQ(probe->d, 0.0);
        EXPECT_EQ(probe->n, 0U);
        EXPECT_EQ(probe->p, nullptr);
        const char zeros[sizeof probe->bytes] = {};
        EXPECT_EQ(std::memcmp(probe->bytes, zeros, sizeof zeros), 0);
        EXPECT_EQ(probe->GetReferenceCount(), 0U);
        EXPECT_EQ(probe->GetContext(), madeIn);
        // Works without a context: notices and attributes go nowhere harmful.
        probe->NotifyChange(3);
        // The test does not destroy the attribute itself: once added, it belongs to the probe,
        // whose Destroy(1) follows.
        EXPECT_EQ(probe->AddAttribute(new (madeIn) IwLongAttribute(3, 0, 0, 1)), 1000U);
        probe->Destroy(1);
    }
    // An object made meanwhile with a plain allocation does not take the
    // context of the pending one.
    IwObject* const plain = new IwObject;
    EXPECT_EQ(plain->GetContext(), nullptr);
    plain->Destroy(1);
}

TEST(IwObjectModel, DestroyFreesOnlyWithBitZero) {
    // The counter is static and other tests destroy probes too, so it has to be reset before exact
    // counts can be compared.
    ZeroProbe::destroyed = 0;
    ZeroProbe* const kept = new ZeroProbe;
    void* const block = kept;
    kept->Destroy(0);
    EXPECT_EQ(ZeroProbe::destroyed, 1);
    // The qualified name selects the deallocation that pairs with the class's operator new; a
    // delete expression would run the destructor a second time.
    ZeroProbe::operator delete(block);  // Destroy(0) left the block to us
    ZeroProbe* const freed = new (nullptr) ZeroProbe;
    freed->Destroy(1);
    EXPECT_EQ(ZeroProbe::destroyed, 2);
}

TEST(IwObjectModel, NoticesReachTheObjectsObserversUntilDestruction) {
    IwRkContext context(0, 0, 0, 0);
    Recorder recorder, other;
    ZeroProbe* const watched = new (&context) ZeroProbe;
    ZeroProbe* const unwatched = new (&context) ZeroProbe;
    context.AddObserver(watched, &recorder);
    context.AddObserver(watched, &recorder);  // once only
    context.AddObserver(unwatched, &other);
    watched->NotifyChange(3);
    watched->NotifyChange(4);
    const IwObject* const key = watched;
    watched->Destroy(1);
    // Adding the observer twice still yields one entry per notice, so 3 and 4 appear once each.
    // The 6 is sent by Destroy, since the test never notifies it itself.
    const std::vector<std::pair<const IwObject*, int>> expected{{key, 3}, {key, 4}, {key, 6}};
    EXPECT_EQ(recorder.heard, expected);
    EXPECT_TRUE(other.heard.empty());
    // After 6 the registration is gone: a new object at the same address is
    // not heard by the old observer.
    context.ObjectChanged(key, 3);
    EXPECT_EQ(recorder.heard.size(), 3U);
    // Unregistering first keeps the destruction notice 6 from reaching other, which is why its
    // list is still empty at the end.
    context.RemoveObserver(unwatched, &other);
    unwatched->Destroy(1);
    EXPECT_TRUE(other.heard.empty());
}

TEST(IwObjectModel, AttributesAreFoundInOrderAndCopiedWithTheirSettings) {
    IwRkContext from(0, 0, 0, 0), into(0, 0, 0, 0);
    IwGeometry* const source = new (&from) IwGeometry;
    // The values catch lossy copies: a zero byte in the middle would cut a string copy after 'a',
    // and 1e300 does not fit a float.
    IwAttribute* const first = from.CreateAttribute(106, 2, 1, {1, -2, 3}, {0.5, 1e300}, {'a', '\0', 'z'});
    // Shares id 106 with first, so lookups by that id depend on insertion order: first is found
    // until it is removed, then this one.
    IwAttribute* const second = new (&from) IwLongAttribute(106, 0, 0, 42);
    IwAttribute* const other = new (&from) IwLongAttribute(10004, 0, 0, 1);
    ASSERT_EQ(source->AddAttribute(first), 1000U);
    ASSERT_EQ(source->AddAttribute(second), 1000U);
    ASSERT_EQ(source->AddAttribute(other), 1000U);
    EXPECT_EQ(source->AddAttribute(first), 1007U);
    EXPECT_EQ(source->AddAttribute(nullptr), 1007U);
    EXPECT_EQ(source->FindAttribute(106), first);
    EXPECT_EQ(source->FindAttribute(10004), other);
    EXPECT_EQ(source->FindAttribute(7), nullptr);

    IwGeometry* const target = new (&into) IwGeometry;
    ASSERT_EQ(source->CopyAttributes(&into, *target), 1000U);
    ASSERT_EQ(target->GetAttributeCount(), 3U);
    // The cast also checks the order of the copies. Had the two attributes with id 106 been
    // swapped, the lookup would give an IwLongAttribute and the cast null.
    auto* const copy = dynamic_cast<IwGenericAttribute*>(target->FindAttribute(106));
    ASSERT_NE(copy, nullptr);
    EXPECT_NE(copy, first);
    EXPECT_EQ(copy->GetContext(), &into);
    EXPECT_EQ(copy->GetSetting(), 2U);
    EXPECT_EQ(copy->GetByteSetting(), 1U);
    EXPECT_EQ(copy->GetIntegerElements(), (IwTA<std::int32_t>{1, -2, 3}));
    EXPECT_EQ(copy->GetDoubleElements(), (IwTA<double>{0.5, 1e300}));
    EXPECT_EQ(copy->GetCharacterElements(), (IwTA<char>{'a', '\0', 'z'}));
    auto* const longCopy = dynamic_cast<IwLongAttribute*>(target->FindAttribute(10004));
    ASSERT_NE(longCopy, nullptr);
    EXPECT_EQ(longCopy->GetValue(), 1);

    ASSERT_EQ(source->RemoveAttribute(first), 1000U);
    EXPECT_EQ(source->RemoveAttribute(first), 1001U);
    EXPECT_EQ(source->FindAttribute(106), second);
    first->Destroy(1);  // removal handed it to us
    // Takes second and other with it, as they are still attached; first, removed above, needed its
    // own Destroy.
    source->Destroy(1);
    target->Destroy(1);
}

TEST(IwObjectModel, PropertyByteRefusesAConflict) {
    IwGeometry* const g = new (nullptr) IwGeometry;
    struct Step {
        std::uint8_t value;
        std::uint32_t status;
        std::uint8_t after;
    };
    // The rows build on each other, so their order matters: 3 is set, repeating 3 is accepted, 5
    // conflicts and leaves 3, 0 clears the byte, and then 5 is accepted.
    const Step steps[] = {{3, 1000, 3}, {3, 1000, 3}, {5, 1007, 3}, {0, 1000, 0}, {5, 1000, 5}};
    for (const Step& s : steps) {
        EXPECT_EQ(g->SetProperty(s.value), s.status) << int(s.value);
        EXPECT_EQ(g->GetProperty(), s.after);
    }
    IwObject owner;
    g->SetOwner(&owner);
    EXPECT_EQ(g->GetOwner(), &owner);
    EXPECT_FALSE(g->IsAnalytic());
    g->Destroy(1);
}

TEST(IwValues, UnitizeRefusesTinyAndLeavesNearUnitAlone) {
    struct Row {
        IwVector3d in;
        std::uint32_t status;
        IwVector3d out;
    };
    // Off from 1 by 5e-13, which is 500 times the 1e-15 allowed below. A Unitize that divided
    // anyway would return 1 and fail the row.
    const double nearOne = 1.0 + 5e-13;
    // The rows bracket the smallest accepted length between 1e-25, refused, and 2e-24, scaled to
    // 1. A refused vector, including one with NaN, must keep its old components.
    const Row rows[] = {
        {{3, 0, 4}, 1000, {0.6, 0, 0.8}},
        {{0, nearOne, 0}, 1000, {0, nearOne, 0}},
        {{1e-25, 0, 0}, 1007, {1e-25, 0, 0}},
        {{0, 0, 0}, 1007, {0, 0, 0}},
        {{NAN, 1, 0}, 1007, {NAN, 1, 0}},
        {{2e-24, 0, 0}, 1000, {1, 0, 0}},
    };
    for (const Row& r : rows) {
        IwVector3d v = r.in;
        EXPECT_EQ(v.Unitize(), r.status) << r.in.x;
        const double gots[] = {v.x, v.y, v.z}, wants[] = {r.out.x, r.out.y, r.out.z};
        for (int i = 0; i < 3; ++i) {
            const double got = gots[i], want = wants[i];
            if (std::isnan(want)) {
                EXPECT_TRUE(std::isnan(got));
            } else {
                EXPECT_NEAR(got, want, 1e-15);
            }
        }
        // In each row y or z is zero, so adding them keeps the length: {3, 0, 4} becomes {3, 4},
        // again 5, and the 3D status applies unchanged.
        IwVector2d w{r.in.x, r.in.y + r.in.z};
        EXPECT_EQ(w.Unitize(), r.status);
    }
}

TEST(IwValues, EmptyExtentsAndSolutionArrays) {
    // Empty is encoded as an inverted range, min 1e20 above max -1e20, so taking min and max
    // against an ordinary point gives that point.
    const IwExtent3d box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.x.min, 1e20);
    EXPECT_EQ(box.x.max, -1e20);
    IwExtent2d uv;
    uv.Unite({1, 2});
    EXPECT_FALSE(uv.IsEmpty());
    // One point gives u = [1, 1]: length zero, yet not empty, so the two tests are not
    // interchangeable.
    EXPECT_EQ(uv.u.GetLength(), 0.0);

    IwSolutionArray solutions;
    IwSolution s{};
    s.kind = IW_SK_RANGE;
    s.parameterCount = 2;
    s.distance = 4;
    s.parameters[0] = 1;
    solutions.Add(s);
    EXPECT_EQ(solutions.First().kind, 2U);
    solutions.RemoveAll();
    EXPECT_EQ(solutions.GetSize(), 0U);
    // First on an empty array answers with a zeroed solution. Kind 2, count 2 and distance 4 were
    // stored before, so leftovers from the removed entry would show.
    EXPECT_EQ(solutions.First().kind, 0U);
    EXPECT_EQ(solutions.First().parameterCount, 0U);
    EXPECT_EQ(solutions.First().distance, 0.0);
}

TEST(IwValues, PlacementTransformsAndInverts) {
    IwAxis2Placement placement;
    // Y not perpendicular to X: it is made so.
    ASSERT_EQ(placement.Set({1, 2, 3}, {0, 2, 0}, {-1, 5, 0}), 1000U);
    // X is {0, 2, 0} scaled to length 1. Y loses its part along X, 5 units, which leaves {-1, 0,
    // 0}; Z is X cross Y.
    EXPECT_EQ(placement.GetXAxis(), (IwVector3d{0, 1, 0}));
    EXPECT_EQ(placement.GetYAxis(), (IwVector3d{-1, 0, 0}));
    EXPECT_EQ(placement.GetZAxis(), (IwVector3d{0, 0, 1}));
    const IwVector3d p = placement.TransformPoint({1, 1, 1});
    // Origin plus one step along each axis: {1, 2, 3} + {0, 1, 0} + {-1, 0, 0} + {0, 0, 1}.
    // TransformVector leaves the origin out.
    EXPECT_EQ(p, (IwVector3d{0, 3, 4}));
    EXPECT_EQ(placement.TransformVector({1, 1, 1}), (IwVector3d{-1, 1, 1}));
    const IwVector3d back = placement.Inverse().TransformPoint(p);
    EXPECT_NEAR(back.x, 1, 1e-15);
    EXPECT_NEAR(back.y, 1, 1e-15);
    EXPECT_NEAR(back.z, 1, 1e-15);
    struct Bad {
        IwVector3d x, y;
    };
    // X without length, Y parallel to X so that nothing is left after removing its X part, and
    // NaN. A failed Set neither keeps the earlier axes nor takes the new origin; it leaves origin
    // zero and X along {1, 0, 0}.
    for (const Bad& bad : {Bad{{0, 0, 0}, {0, 1, 0}}, Bad{{1, 0, 0}, {-3, 0, 0}}, Bad{{NAN, 0, 0}, {0, 1, 0}}}) {
        EXPECT_EQ(placement.Set({1, 1, 1}, bad.x, bad.y), 1007U);
        EXPECT_EQ(placement.GetOrigin(), (IwVector3d{0, 0, 0}));
        EXPECT_EQ(placement.GetXAxis(), (IwVector3d{1, 0, 0}));
    }
    IwOrientedBox box;
    EXPECT_TRUE(box.IsEmpty());
    EXPECT_EQ(box.axes[2], (IwVector3d{0, 0, 1}));
    box.Unite({1, -2, 3});
    box.Unite({0, 4, 3});
    EXPECT_EQ(box.extents[1].min, -2);
    EXPECT_EQ(box.extents[1].max, 4);
    EXPECT_EQ(box.extents[2].GetLength(), 0);
}

// The numbering is shared with RKGEOM: an id both use means the same kind,
// every other kit id is one RKGEOM does not use.
TEST(IwTypeIds, SharedIdsAgreeWithRkgeomAndOursAreFree) {
    const std::uint32_t rkgeomIds[] = {
        RkgTypeCurveBase, RkgTypeBSplineCurve, RkgTypeCurve, RkgTypeEllipse, RkgTypeCircle, RkgTypeLine,
        RkgTypeParabola, RkgTypeHyperbola, RkgTypeSpineCurve, RkgTypeBoundaryCurve, RkgTypeCompositeCurve,
        RkgTypePolyline, RkgTypeWindingCurve, RkgTypeEquationCurve, RkgTypeOffsetCurve, RkgTypeTransformedCurve,
        RkgTypeDegenerateCurve, RkgTypeCurveOnSurface, RkgTypeParam2d, RkgTypeParam1d, RkgTypePeriodicParam1d,
        RkgTypeAngleParam1d, RkgTypeDegreeParam1d, RkgTypeRadianParam1d, RkgTypeSurface, RkgTypeBSplineSurface,
        RkgTypePlane, RkgTypeParamSurface, RkgTypeSurfOfRevolution, RkgTypeCone, RkgTypeCylinder, RkgTypeTorus,
        RkgTypeSphere, RkgTypeOffsetSurface, RkgTypeSurfOfExtrusion, RkgTypeBlendSurface, RkgTypeBlend01Surface,
        RkgTypeCylindricalSurface, RkgTypeRuledSurface, RkgTypeFromCurvesSurface, RkgTypeTransformedSurface,
        RkgTypePipeSurface, RkgTypeFilletSurface};
    const std::pair<std::uint32_t, std::uint32_t> shared[] = {
        {IwTypeIds::Curve, RkgTypeCurveBase},       {IwTypeIds::BSplineCurve, RkgTypeBSplineCurve},
        {IwTypeIds::RkCurve, RkgTypeCurve},         {IwTypeIds::RkParam2d, RkgTypeParam2d},
        {IwTypeIds::RkLinearParam1d, RkgTypeParam1d}, {IwTypeIds::RkPeriodicParam1d, RkgTypePeriodicParam1d},
        {IwTypeIds::Surface, RkgTypeSurface},       {IwTypeIds::BSplineSurface, RkgTypeBSplineSurface},
        {IwTypeIds::Plane, RkgTypePlane},           {IwTypeIds::RkSurface, RkgTypeParamSurface}};
    for (const auto& [kit, rkgeom] : shared) EXPECT_EQ(kit, rkgeom);
    for (std::uint32_t id : IwTypeIds::All) {
        bool isShared = false;
        for (const auto& pair : shared) isShared |= pair.first == id;
        // rkgeomIds lists the shared codes as well, so without this skip a correct match such as
        // Plane would fail the check.
        if (isShared) continue;
        for (std::uint32_t r : rkgeomIds) EXPECT_NE(id, r) << "kit id " << id << " is taken by RKGEOM";
    }
    // No kit id twice.
    for (std::size_t i = 0; i < IwTypeIds::All.size(); ++i)
        for (std::size_t j = i + 1; j < IwTypeIds::All.size(); ++j) EXPECT_NE(IwTypeIds::All[i], IwTypeIds::All[j]);
}

}  // namespace
