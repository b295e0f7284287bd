/*
 * Drives MakePolyItem and ComputeGraphics on curve, old polyline and plane items, and checks what
 * a call leaves behind: its status, the entries in the holder, the item's stored and PRC wire
 * tessellations, and whether the curve is still there. The helpers build inputs whose float
 * coordinates are known beforehand, so a result can be traced either to the curve or to a
 * tessellation the item already held. Most of the tests are tables whose rows build fresh objects
 * and print their name on failure. The fixture puts back the process-wide settings that a test or
 * a call may change.
 */
#include <gtest/gtest.h>

#include <cstdint>
#include <vector>

#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "rkgeom/curves/RkgPolyline.h"
#include "tessellation/RkGraphicParameters.h"
#include "tessellation/RkGraphicsRequest.h"
#include "tessellation/RkProductTessellation.h"
#include "tessellation/TessSettings.h"
#include "tessellation/containers/RkPoolOfPoints.h"
#include "tessellation/containers/RkWireframeTessData.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/stored/RkStoredWTessData.h"
#include "topology/RkTopoContext.h"
#include "triangulation/face/TessellateProductItemHook.h"

namespace {

using CurvePtr = RkgCountedPtr<RkgCurve>;
using ContextPtr = RkgCountedPtr<RkTopoContext>;
// Expected GetType() of a stored tessellation that MakePolyItem has newly made; a reused one is
// recognised by its address instead.
constexpr std::uint32_t kStoredWCalcType = 1000220;

// A curve none of whose points can be evaluated.
class UnevaluableCurve : public RkgCurve {
public:
    // The curve gets a finite parameter range, 0 to 1, which leaves evaluation as the part that
    // fails.
    UnevaluableCurve() : RkgCurve(3) { (void)SetInterval(Interval(0.0, 1.0)); }
    UnevaluableCurve(const UnevaluableCurve&) = default;

protected:
    // Fails whatever the arguments and leaves the output points unwritten, so a caller has to go
    // by the status.
    std::int32_t EvaluateImplicit(double, std::uint32_t, std::uint8_t, Point3*) const override {
        return RkgStatusUndefined;
    }
    // Copies through the defaulted copy constructor, so a copy fails to evaluate just as the
    // original does.
    RkgCurve* CreateCopy() const override { return new UnevaluableCurve(*this); }
};

// n points along x from x0, one unit apart.
CurvePtr Row(int n, double x0) {
    RkgArray<Point3> array;
    for (int i = 0; i < n; ++i) {
        array.Append(Point3(x0 + i, 0.5, -1.0));
    }
    CurvePtr out;
    // EXPECT and not ASSERT: the fatal form returns without a value and would not compile in a
    // function that returns one.
    EXPECT_EQ(MakePolyline(array, 3, out), 0);
    return out;
}

// The flat x, y, z sequence that Row gives for the same arguments: RowFloats(2, 1.0) is 1, 0.5,
// -1, 2, 0.5, -1. The two must be changed together, since the tests compare one with the other.
std::vector<float> RowFloats(int n, double x0) {
    std::vector<float> out;
    for (int i = 0; i < n; ++i) {
        out.insert(out.end(), {static_cast<float>(x0 + i), 0.5f, -1.0f});
    }
    return out;
}

std::vector<float> Floats(const RkgArray<float>& a) { return std::vector<float>(a.data, a.data + a.size); }

// A stored wire tessellation over n row points; `broken` gives it a wire
// start past its points, so that its conversion into PRC form fails.
RkgCountedPtr<RkStoredWCalcTessData> StoredRow(int n, double x0, bool broken) {
    RkgCountedPtr<RkPoolOfPoints> pool(new RkPoolOfPoints);
    for (const float f : RowFloats(n, x0)) {
        pool->Coordinates.Append(f);
    }
    // No start indices are added, which is the form a single polyline takes.
    RkgCountedPtr<RkWireframeTessData> wireframe(new RkWireframeTessData(pool.GetPointer()));
    RkgCountedPtr<RkStoredWCalcTessData> stored(new RkStoredWCalcTessData);
    EXPECT_EQ(stored->SetFromWireframe(*wireframe), 0u);
    if (broken) {
        // With three points, 9 floats, 100 is out of range whether points or floats are counted.
        // It is appended after SetFromWireframe, which is still expected to succeed.
        stored->wireIndices.Append(100);
    }
    return stored;
}

// GetNumberOfCoordinates is used as a count of floats here, so it is not multiplied by 3 as
// GetNumberOfPoints is in RecordingHook.
std::vector<float> StoredFloats(const RkAnyTessData& data) {
    return std::vector<float>(data.GetCoordinates(), data.GetCoordinates() + data.GetNumberOfCoordinates());
}

// Null stands for two cases, no base tessellation or one of another type; the cast is reached only
// once IsOfType has agreed. The raw pointer returned adds no reference.
const Rk3DWireTessData* WireOf(const RkCurve& item) {
    RkBaseTessData* base = item.BaseTessData();
    return base != nullptr && base->IsOfType(kRk3DWireTessDataType) ? static_cast<Rk3DWireTessData*>(base) : nullptr;
}

// The sampler tolerances and the item hook are process-wide.
class CurvePolyItem : public ::testing::Test {
protected:
    // Saves the value and not the pointer, because what the pointer leads to changes when the
    // granularity is set.
    void SetUp() override { savedGranularity = *GetTessGranularity(); }
    // Also runs after a fatal assertion, so a test that stops early does not leave its granularity
    // or RecordingHook in place for the next one.
    void TearDown() override {
        SetTessGranularity(savedGranularity);
        (void)SetTessellateProductItemHook(nullptr);
    }
    double savedGranularity = 0.0;
};

// What RecordingHook saw. The hook is installed as a plain function address and cannot carry
// state, so the record lives at namespace scope. The item pointer is borrowed and serves for
// comparison of identity.
struct HookCall {
    int calls = 0;
    RkRepresentationItem* item = nullptr;
    std::vector<float> points;
    std::uint32_t holderResults = 0;
};
HookCall hookCall;

// Copies the points while the call is running, so the test can compare them after the parameters
// are gone. If Auxiliary is null or holds something other than a wireframe, the recorded points
// stay as they were. The 0 returned is the status these tests take for success.
std::uint32_t RecordingHook(RkRepresentationItem* item, RkGraphicParameters& parameters) {
    ++hookCall.calls;
    hookCall.item = item;
    const auto* data = dynamic_cast<const RkWireframeTessData*>(parameters.Auxiliary.GetPointer());
    if (data != nullptr) {
        hookCall.points.assign(data->GetCoordinates(), data->GetCoordinates() + 3 * data->GetNumberOfPoints());
    }
    // The all-ones value marks parameters without a result array, so that a missing array is not
    // mistaken for an empty one.
    hookCall.holderResults = parameters.Results ? parameters.Results->Items.size : 0xFFFFFFFF;
    return 0;
}

// In this table mode 0 puts a stored tessellation on the item and in the holder, mode 2 leaves a
// PRC wire and no holder entry, and mode 3 leaves neither. Level 2 releases the curve except where
// a stored tessellation is reused or where tessellation or conversion fails. A PRC wire already
// held with force 0 is enough by itself: nothing is made or appended, yet the level still applies.
TEST_F(CurvePolyItem, EachModeAndHeldFormGivesItsTessellationAndReleasesTheCurveAtLevelTwo) {
    // What the item holds before the call. BrokenStored can be held like any other stored
    // tessellation but fails to convert.
    enum class Held { None, Stored, BrokenStored, Wire };
    // Kept means the very object held before, New a different object that carries the curve's own
    // points.
    enum class Stored { None, Kept, New };
    const struct {
        const char* name;
        std::uint32_t mode;
        std::uint32_t level;
        std::uint8_t force;
        Held held;
        bool evaluable;
        // Failure shows here in mode 0 alone. The failing mode 2 rows still expect 0 and are
        // recognised by the missing wire and the kept edge.
        std::uint32_t status;
        std::uint32_t results;  // entries appended to the holder
        Stored stored;          // the item's stored tessellation afterwards
        bool wire;              // the item has a PRC wire tessellation afterwards
        bool edgeKept;
    } cases[] = {
        {"mode 0, first call", 0, 0, 0, Held::None, true, 0, 1, Stored::New, false, true},
        {"mode 0, level 2 releases the edge", 0, 2, 0, Held::None, true, 0, 1, Stored::New, false, false},
        {"mode 0, level 1 keeps it", 0, 1, 0, Held::None, true, 0, 1, Stored::New, false, true},
        {"mode 0, stored reused, level not applied", 0, 2, 0, Held::Stored, true, 0, 1, Stored::Kept, false, true},
        {"mode 0, forced past the stored one", 0, 0, 1, Held::Stored, true, 0, 1, Stored::New, false, true},
        {"mode 0, failing tessellation keeps the edge", 0, 2, 0, Held::None, false, 0xFFFFFFFF, 0, Stored::None,
         false, true},
        {"mode 2, stored converted and let go of", 2, 0, 0, Held::Stored, true, 0, 0, Stored::None, true, true},
        {"mode 2, failing conversion keeps the stored one", 2, 2, 0, Held::BrokenStored, true, 0, 0, Stored::Kept,
         false, true},
        {"mode 2, fresh, level 2", 2, 2, 0, Held::None, true, 0, 0, Stored::None, true, false},
        {"mode 2, failing tessellation keeps the edge", 2, 2, 0, Held::None, false, 0, 0, Stored::None, false, true},
        {"PRC wire held, force 0, level 2", 0, 2, 0, Held::Wire, true, 0, 0, Stored::None, true, false},
        {"PRC wire held, force 0, level 0", 0, 0, 0, Held::Wire, true, 0, 0, Stored::None, true, true},
        {"PRC wire held, forced", 0, 0, 1, Held::Wire, true, 0, 1, Stored::New, true, true},
        {"mode 3 makes nothing, level applied", 3, 2, 0, Held::None, true, 0, 0, Stored::None, false, false},
    };
    for (const auto& c : cases) {
        // Built anew for each row, since a call may release the item's curve or replace its
        // tessellations.
        const ContextPtr context(new RkTopoContext);
        const CurvePtr curve = c.evaluable ? Row(4, 2.0) : CurvePtr(new UnevaluableCurve);
        RkgCountedPtr<RkCurve> item(new RkCurve(curve.GetPointer(), context.GetPointer()));
        // The test's own references. They keep the former objects alive after the item lets go of
        // them, so a new object cannot land on the same address and upset the pointer comparisons
        // below.
        RkgCountedPtr<RkAnyTessData> former;
        RkgCountedPtr<Rk3DWireTessData> formerWire;
        if (c.held == Held::Stored || c.held == Held::BrokenStored) {
            // Other points than the curve's, so that a conversion shows
            // which tessellation it came from.
            former = StoredRow(3, 20.0, c.held == Held::BrokenStored).GetPointer();
            item->SetStoredTessellation(former.GetPointer());
        } else if (c.held == Held::Wire) {
            formerWire = new Rk3DWireTessData;
            // One float is enough, as a held wire is later compared by address and not by its
            // points.
            formerWire->Coordinates().Append(7.0f);
            ASSERT_EQ(item->SetBaseTessData(formerWire.GetPointer()), 0u) << c.name;
        }
        RkProductTessellation holder;
        holder.Record().IntOption2 = c.mode;
        holder.Record().ReadMode = c.level;
        holder.Record().ChordHeight = 0.01;

        EXPECT_EQ(item->MakePolyItem(c.force, holder, nullptr), c.status) << c.name;

        // Fatal, because data[0] is read further down and exists only if the count is right.
        ASSERT_EQ(holder.Results().size, c.results) << c.name;
        const RkAnyTessData* stored = item->GetStoredTessellation().GetPointer();
        switch (c.stored) {
        case Stored::None:
            EXPECT_EQ(stored, nullptr) << c.name;
            break;
        case Stored::Kept:
            EXPECT_EQ(stored, former.GetPointer()) << c.name;
            break;
        case Stored::New:
            ASSERT_NE(stored, nullptr) << c.name;
            // Says something new only in the forced row that held a stored tessellation; elsewhere
            // former is null.
            EXPECT_NE(stored, former.GetPointer()) << c.name;
            EXPECT_EQ(stored->GetType(), kStoredWCalcType) << c.name;
            EXPECT_EQ(StoredFloats(*stored), RowFloats(4, 2.0)) << c.name;
            break;
        }
        // Holder and item must share one object; an equal copy would fail here.
        if (c.results == 1) {
            EXPECT_EQ(holder.Results().data[0].GetPointer(), stored) << c.name;
        }
        const Rk3DWireTessData* wire = WireOf(*item);
        EXPECT_EQ(wire != nullptr, c.wire) << c.name;
        if (wire != nullptr && c.held == Held::Wire) {
            EXPECT_EQ(wire, formerWire.GetPointer()) << c.name;
        } else if (wire != nullptr) {
            // Three points from x 20 mean the wire was converted from the stored tessellation,
            // four from x 2 that the curve was tessellated.
            const std::vector<float> expected = c.held == Held::Stored ? RowFloats(3, 20.0) : RowFloats(4, 2.0);
            EXPECT_EQ(Floats(wire->Coordinates()), expected) << c.name;
        }
        // The wire body stays with the item even in rows where its curve is released.
        ASSERT_TRUE(*item->SingleWireBody()) << c.name;
        EXPECT_EQ(item->GetCurve() != nullptr, c.edgeKept) << c.name;
    }
}

// There is no check for duplicates: a holder passed twice ends up with two references to one
// object. The raw pointer first stays valid through the second call because the holder's first
// entry still refers to that object.
TEST_F(CurvePolyItem, ASecondCallAppendsTheSameStoredTessellationAgain) {
    const ContextPtr context(new RkTopoContext);
    const CurvePtr curve = Row(5, 0.0);
    RkgCountedPtr<RkCurve> item(new RkCurve(curve.GetPointer(), context.GetPointer()));
    RkProductTessellation holder;
    ASSERT_EQ(item->MakePolyItem(0, holder, nullptr), 0u);
    ASSERT_EQ(holder.Results().size, 1u);
    const RkAnyTessData* first = holder.Results().data[0].GetPointer();
    ASSERT_EQ(item->MakePolyItem(0, holder, nullptr), 0u);
    ASSERT_EQ(holder.Results().size, 2u);
    EXPECT_EQ(holder.Results().data[1].GetPointer(), first);
    EXPECT_EQ(item->GetStoredTessellation().GetPointer(), first);
    EXPECT_EQ(StoredFloats(*first), RowFloats(5, 0.0));
}

// In mode 1 the hook is the one receiver of the wireframe: the holder gets no entry and the item
// keeps neither a stored nor a PRC tessellation. With level 2 the curve is gone after the call
// too.
TEST_F(CurvePolyItem, ModeOneHandsTheItemAndItsWireframeToTheHook) {
    // The record outlives a test, so it is cleared first; otherwise the call count would carry on
    // from an earlier run in the same process.
    hookCall = HookCall();
    (void)SetTessellateProductItemHook(&RecordingHook);
    const ContextPtr context(new RkTopoContext);
    const CurvePtr curve = Row(3, 1.0);
    RkgCountedPtr<RkCurve> item(new RkCurve(curve.GetPointer(), context.GetPointer()));
    RkProductTessellation holder;
    holder.Record().IntOption2 = 1;
    holder.Record().ReadMode = 2;
    ASSERT_EQ(item->MakePolyItem(0, holder, nullptr), 0u);
    EXPECT_EQ(hookCall.calls, 1);
    EXPECT_EQ(hookCall.item, item.GetPointer());
    EXPECT_EQ(hookCall.points, RowFloats(3, 1.0));
    // The hook's parameters carry their own empty result array.
    EXPECT_EQ(hookCall.holderResults, 0u);
    EXPECT_EQ(holder.Results().size, 0u);
    EXPECT_TRUE(item->GetStoredTessellation().IsNull());
    EXPECT_EQ(item->BaseTessData(), nullptr);
    EXPECT_EQ(item->GetCurve(), nullptr);
}

// Called directly, the operation reports a failure as a nonzero status, whereas MakePolyItem in
// mode 2 answers 0 for the same failures. A failing conversion is not made good by tessellating
// the curve: that row expects no wire although its curve can be evaluated.
TEST_F(CurvePolyItem, TheGraphicsOperationConvertsTessellatesOrAnswersTheFailure) {
    enum class Held { None, Stored, BrokenStored };
    const struct {
        const char* name;
        Held held;
        bool evaluable;
        bool keep;  // the request's KeepStoredTessellation
        bool wire;
        bool failure;
    } cases[] = {
        {"tessellated", Held::None, true, false, true, false},
        {"stored converted, arrays lent", Held::Stored, true, true, true, false},
        {"stored converted, arrays moved", Held::Stored, true, false, true, false},
        {"failing conversion answered", Held::BrokenStored, true, false, false, true},
        {"failing tessellation answered", Held::None, false, false, false, true},
    };
    for (const auto& c : cases) {
        const ContextPtr context(new RkTopoContext);
        const CurvePtr curve = c.evaluable ? Row(4, 2.0) : CurvePtr(new UnevaluableCurve);
        RkgCountedPtr<RkCurve> item(new RkCurve(curve.GetPointer(), context.GetPointer()));
        RkgCountedPtr<RkStoredWCalcTessData> stored;
        if (c.held != Held::None) {
            stored = StoredRow(3, 20.0, c.held == Held::BrokenStored);
            // The test keeps its own reference, so the stored arrays can still be read after the
            // call.
            item->SetStoredTessellation(stored.GetPointer());
        }
        RkGraphicsRequest request;
        request.KeepStoredTessellation = c.keep ? 1 : 0;
        request.Options = 0;
        const std::uint32_t status = item->ComputeGraphics(request);
        EXPECT_EQ(status != 0, c.failure) << c.name;
        const Rk3DWireTessData* wire = WireOf(*item);
        ASSERT_EQ(wire != nullptr, c.wire) << c.name;
        if (wire != nullptr) {
            EXPECT_EQ(Floats(wire->Coordinates()), c.held == Held::None ? RowFloats(4, 2.0) : RowFloats(3, 20.0))
                << c.name;
        }
        // Looked at only when the request asked to keep the arrays; when they may be moved,
        // nothing is expected of what remains.
        if (c.keep) {
            EXPECT_EQ(StoredFloats(*stored), RowFloats(3, 20.0)) << c.name;
        }
        // Options was 0 before the call, so the bits must come from the call itself. They are
        // required where the curve was tessellated, not where a stored tessellation was converted.
        if (c.held == Held::None && c.evaluable) {
            EXPECT_EQ(request.Options & RkGraphicParameters::kFirstPass, RkGraphicParameters::kFirstPass) << c.name;
        }
        // A held PRC wire tessellation is kept as it is.
        if (wire != nullptr) {
            RkGraphicsRequest again;
            EXPECT_EQ(item->ComputeGraphics(again), 0u) << c.name;
            EXPECT_EQ(WireOf(*item), wire) << c.name;
        }
    }
}

// The vertices are taken directly: scale 3 leaves x 1 and 2 as they are, and an edge trimmed to
// 1..2 still gives all five points. A curve that is not a polyline yields no wire, yet the status
// is 0 in mode 2.
TEST_F(CurvePolyItem, AnOldPolylineTakesItsOwnPointsWithCapacityThreeN) {
    const struct {
        const char* name;
        CurvePtr curve;
        double scale;
        bool trimmed;
        std::vector<float> floats;  // empty: no PRC wire tessellation
    } cases[] = {
        {"four points", Row(4, 2.0), 1.0, false, RowFloats(4, 2.0)},
        {"context scale not applied", Row(2, 1.0), 3.0, false, RowFloats(2, 1.0)},
        {"interval not applied", Row(5, 0.0), 1.0, true, RowFloats(5, 0.0)},
        {"no polyline", CurvePtr(new UnevaluableCurve), 1.0, false, {}},
    };
    for (const auto& c : cases) {
        RkgCountedPtr<RkOldPolyLine> item(new RkOldPolyLine(c.curve.GetPointer()));
        ASSERT_EQ(item->SetScale(c.scale), 0u) << c.name;
        // Read back to show that the scale was in force, so that unscaled points really mean it
        // was not applied.
        ASSERT_EQ(item->CurrentScale(), c.scale) << c.name;
        if (c.trimmed) {
            ASSERT_EQ((*item->SingleWireBody())->WireEdge()->SetInterval(Interval(1.0, 2.0)), 0) << c.name;
            ASSERT_TRUE(item->IsTrimmed()) << c.name;
        }
        // Through the poly-item operation in mode 2, so the old polyline's
        // own graphics operation is the one called.
        RkProductTessellation holder;
        holder.Record().IntOption2 = 2;
        EXPECT_EQ(item->MakePolyItem(0, holder, nullptr), 0u) << c.name;
        const Rk3DWireTessData* wire = WireOf(*item);
        if (c.floats.empty()) {
            EXPECT_EQ(wire, nullptr) << c.name;
            continue;
        }
        ASSERT_NE(wire, nullptr) << c.name;
        EXPECT_EQ(Floats(wire->Coordinates()), c.floats) << c.name;
        // Four points give 12 floats and a capacity of exactly 12, with no spare room.
        EXPECT_EQ(wire->Coordinates().capacity, c.floats.size()) << c.name;
        EXPECT_EQ(wire->WireIndices().size, 0u) << c.name;
    }
}

// The plane must answer what a B-rep model set up alike answers, and on success also set bit 0x04
// in the file flags of its stored tessellation. The bit is added to those present, so 0x02 becomes
// 0x06.
TEST_F(CurvePolyItem, APlaneMarksItsStoredTessellationOnSuccessOnly) {
    const struct {
        const char* name;
        bool stored;
        std::uint8_t flagsBefore;
        std::uint32_t mode;
        bool success;
        std::uint8_t flagsAfter;
    } cases[] = {
        {"stored reused", true, 0x00, 0, true, 0x04},
        {"other bits kept", true, 0x02, 0, true, 0x06},
        {"mode 2", true, 0x00, 2, true, 0x04},
        {"no stored, nothing to tessellate", false, 0x00, 0, false, 0x00},
    };
    for (const auto& c : cases) {
        // Built on a null pointer, the plane has nothing of its own to tessellate, so success
        // hangs on the stored tessellation.
        RkgCountedPtr<RkPlane> plane(new RkPlane(nullptr));
        RkgCountedPtr<RkStoredWCalcTessData> stored;
        if (c.stored) {
            stored = StoredRow(3, 0.0, false);
            stored->SetFileFlags(c.flagsBefore);
            plane->SetStoredTessellation(stored.GetPointer());
        }
        RkProductTessellation holder;
        holder.Record().IntOption2 = c.mode;
        const std::uint32_t status = plane->MakePolyItem(0, holder, nullptr);
        // The B-rep model's own answer, then the mark.
        RkgCountedPtr<RkBrepModel> model(new RkBrepModel);
        if (c.stored) {
            // An equal but separate row, so the model's call cannot touch the flags checked on the
            // plane's.
            model->SetStoredTessellation(StoredRow(3, 0.0, false).GetPointer());
        }
        RkProductTessellation modelHolder;
        modelHolder.Record().IntOption2 = c.mode;
        EXPECT_EQ(status, model->MakePolyItem(0, modelHolder, nullptr)) << c.name;
        EXPECT_EQ(status == 0, c.success) << c.name;
        if (stored) {
            // The flags are read through the test's pointer and tell something about the plane
            // only if it still holds that object. This includes mode 2, where a curve item lets go
            // of its stored tessellation once converted.
            ASSERT_EQ(plane->GetStoredTessellation().GetPointer(), stored.GetPointer()) << c.name;
            EXPECT_EQ(stored->GetFileFlags(), c.flagsAfter) << c.name;
        } else {
            EXPECT_TRUE(plane->GetStoredTessellation().IsNull()) << c.name;
        }
    }
}

}  // namespace
