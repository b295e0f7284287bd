#pragma once
// Representation items and tessellations set up the way the readers leave
// them, with stand-ins for the classes still to come, for the geometry and
// model-file helper tests.

#include <cstdint>
#include <initializer_list>

#include <gtest/gtest.h>

#include "base/attributes/RkAdditionalDataKeys.h"
#include "base/attributes/RkPointerAttribute.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCurve.h"
#include "geometry/RkPolyBrepModel.h"
#include "rkgeom/core/RkgBox.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "tessellation/prc/Rk3DWireTessData.h"
#include "tessellation/containers/RkAnyTessData.h"

namespace palvex::test {

using ItemPtr = RkgCountedPtr<RkRepresentationItem>;

// A curve whose PRC tessellation holds these coordinates (none: an empty
// tessellation); without the flag, a curve with no tessellation at all.
inline ItemPtr CurveWithPoints(std::initializer_list<float> coordinates, bool withTessellation = true) {
    auto* curve = new RkCurve;
    ItemPtr held(curve);
    if (withTessellation) {
        auto* tessellation = new Rk3DWireTessData;
        for (const float value : coordinates) {
            tessellation->Coordinates().Append(value);
        }
        curve->SetBaseTessData(tessellation);
    }
    return held;
}

// Stands for the curve tessellation, which gives curves their own box.
class BoxedCurve : public RkCurve {
public:
    explicit BoxedCurve(const Box3& own) : box(own) {}
    std::uint32_t ComputeBoundingBox(double out[6], std::uint8_t /*flag*/) override {
        const double values[6] = {box.min.x, box.min.y, box.min.z, box.max.x, box.max.y, box.max.z};
        for (int index = 0; index < 6; ++index) {
            out[index] = values[index];
        }
        return 0;
    }

private:
    Box3 box;
};

// Stands for a stored tessellation class, which comes with the containers.
class BoxedStoredTessellation : public RkAnyTessData {
public:
    BoxedStoredTessellation(const Box3& known, std::uint32_t answer) : box(known), result(answer) {}
    std::uint32_t EvaluateBox(Box3* out, const RkMatrix* /*matrix*/) override {
        if (result == 0) {
            *out = box;
        }
        return result;
    }

private:
    Box3 box;
    std::uint32_t result;
};

// Stands for the mesh tessellation class, which comes with the mesh work.
class MeshTessellation : public RkBaseTessData {
public:
    bool IsOfType(std::uint32_t type) const override { return type == 1000228 || RkBaseTessData::IsOfType(type); }
};

inline ItemPtr BrepOfSource(std::uint32_t sourceType) {
    auto* model = new RkBrepModel;
    model->SetSourceType(sourceType);
    return ItemPtr(model);
}

// Stands for the creation from a legacy faceted item, which records the
// item's own id.
class LegacyPolyModel : public RkPolyBrepModel {
public:
    explicit LegacyPolyModel(std::uint32_t type) { StoreSourceType(type); }
};

inline ItemPtr PolyFrom(std::uint32_t legacyType) { return ItemPtr(new LegacyPolyModel(legacyType)); }

// A legacy source with a name, one attribute and the coordinate system, and
// the check that an item made from it carries copies of them.
inline void GiveItemSettings(RkRepresentationItem& source, RkCoordinateSystem& system) {
    source.SetName(u"legacy");
    source.AddAdditionalData(new RkPointerAttribute(kRkWorkObjectKey, nullptr, 1, 0));
    source.SetCoordinateSystem(&system);
}

inline void ExpectItemSettingsOf(const RkRepresentationItem& made, const RkRepresentationItem& source) {
    ASSERT_NE(made.GetSpecificBaseData(), nullptr);
    EXPECT_NE(made.GetSpecificBaseData(), source.GetSpecificBaseData()) << "a copy";
    EXPECT_EQ(made.GetNameCopy(), source.GetNameCopy());
    EXPECT_EQ(made.GetCoordinateSystem(), source.GetCoordinateSystem());
    ASSERT_NE(made.GetAdditionalDataList(), nullptr);
    EXPECT_NE(made.GetAdditionalDataList(), source.GetAdditionalDataList()) << "a clone";
    EXPECT_TRUE(made.GetAdditionalData(kRkWorkObjectKey));
}

}  // namespace palvex::test
