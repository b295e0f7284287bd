#pragma once
// B-rep models for the model conversion tests: models over the solids of
// TopologyBuilders.h, a surface the conversion cannot turn into a B-spline,
// and a scoped stand-in for the conversion's passes that logs each call and
// can make one fail.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <map>
#include <string>
#include <vector>

#include "brepservices/models/RkBrepModelConversionPasses.h"
#include "geometry/RkBrepModel.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "support/KitBridgeBuilders.h"
#include "support/StubSurface.h"
#include "support/TopologyBuilders.h"

namespace palvex::test {

using ModelPtr = RkgCountedPtr<RkBrepModel>;

// A model over the data (its face list built), the data's context given the
// behaviour and scale.
inline ModelPtr ModelOver(const BrepPtr& data, std::uint8_t behaviour = 0, double scale = 1.0) {
    MarkFirstLoopsOuter(*data);
    data->TopoContext()->SetBehaviour(behaviour);
    data->TopoContext()->SetScale(scale);
    RkBrepModel* made = nullptr;
    EXPECT_EQ(RkBrepModel::CreateFromBrepData(data.GetPointer(), 0, made), 0u);
    return ModelPtr(made);
}

// A surface of its own kind over [0, 1]^2 lying on z = 0 whose domain the
// conversion to B-splines refuses (it answers an empty domain).
class UnconvertibleSurface : public palvex::test::StubSurface {
public:
    std::int32_t Evaluate(const Point2& uv, std::uint32_t, const double*, std::uint8_t, Point3* grid, std::uint8_t,
                          std::uint8_t) const override {
        grid[0] = Point3(uv.x, uv.y, 0);
        return 0;
    }
    void GetDomain(Box2& out) const override { out = Box2(Point2(1, 1), Point2(0, 0)); }
    std::int32_t ProjectPoint(const Point3&, std::uint8_t, const Point2*, const double*, std::uint8_t,
                              RkgArray<SurfaceProjectionResult>& out) const override {
        out.size = 0;
        return 9006;
    }

protected:
    RkgSurface* CreateCopy() const override { return new UnconvertibleSurface(); }
};

// While alive, the worker's passes log their names in call order; a pass
// given a result answers it instead of running, the others run as the
// library's.
class LoggedConversionPasses {
public:
    LoggedConversionPasses() {
        Log().clear();
        Results().clear();
        ScaleFactors().clear();
        palvex::detail::ModelConversionPasses passes;
        passes.createUVCurves = [](RkBrepData& data) {
            return Run("createUVCurves", [&] { return Library().createUVCurves(data); });
        };
        passes.kitRebuild = [](RkBrepModel& model, std::uint8_t force, RkBrepData* source) {
            return Run("kitRebuild", [&] { return Library().kitRebuild(model, force, source); });
        };
        passes.uvCurvesThroughKit = [](RkBrepModel& model, std::uint8_t check, std::uint8_t force,
                                       std::uint8_t go) {
            return Run("uvCurvesThroughKit", [&] { return Library().uvCurvesThroughKit(model, check, force, go); });
        };
        passes.alignPeriodicUVCurves = [](RkBrepModel& model) {
            return Run("alignPeriodicUVCurves", [&] { return Library().alignPeriodicUVCurves(model); });
        };
        passes.computeUVCurves = [](RkBrepModel& model) {
            return Run("computeUVCurves", [&] { return Library().computeUVCurves(model); });
        };
        passes.convertEdgeCurves = [](RkBrepData& data, const RkgApproximationParameters& settings) {
            return Run("convertEdgeCurves", [&] { return Library().convertEdgeCurves(data, settings); });
        };
        passes.scale = [](RkBrepModel& model, double factor) {
            ScaleFactors().push_back(factor);
            return Run("scale", [&] { return Library().scale(model, factor); });
        };
        passes.unshareGeometry = [](RkBrepModel& model) {
            return Run("unshareGeometry", [&] { return Library().unshareGeometry(model); });
        };
        passes.convertPlanes = [](RkBrepData& data) {
            return Run("convertPlanes", [&] { return Library().convertPlanes(data); });
        };
        passes.unitizeUVDomains = [](RkBrepModel& model) {
            return Run("unitizeUVDomains", [&] { return Library().unitizeUVDomains(model); });
        };
        palvex::detail::InstallModelConversionPasses(&passes);
    }
    LoggedConversionPasses(const LoggedConversionPasses&) = delete;
    LoggedConversionPasses& operator=(const LoggedConversionPasses&) = delete;
    ~LoggedConversionPasses() {
        palvex::detail::InstallModelConversionPasses(nullptr);
        Results().clear();
    }

    void Answer(const std::string& pass, std::int32_t status) { Results()[pass] = status; }
    const std::vector<std::string>& Calls() const { return Log(); }
    bool Ran(const std::string& pass) const {
        for (const std::string& call : Log()) {
            if (call == pass) return true;
        }
        return false;
    }
    static std::vector<double>& ScaleFactors() {
        static std::vector<double> factors;
        return factors;
    }

private:
    static std::vector<std::string>& Log() {
        static std::vector<std::string> log;
        return log;
    }
    static std::map<std::string, std::int32_t>& Results() {
        static std::map<std::string, std::int32_t> results;
        return results;
    }
    static const palvex::detail::ModelConversionPasses& Library() {
        return palvex::detail::LibraryModelConversionPasses();
    }
    template <typename Pass>
    static std::int32_t Run(const char* name, Pass&& pass) {
        Log().push_back(name);
        const auto given = Results().find(name);
        return given != Results().end() ? given->second : pass();
    }
};

}  // namespace palvex::test
