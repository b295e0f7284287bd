#pragma once
// The model conversion's passes and the values it derives from the record,
// reachable one by one so that the run's order and statuses can be checked.

#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

class RkBrepData;
class RkBrepModel;
class RkConversionParameters;
class RkgApproximationParameters;

namespace palvex::detail {

// The optional passes of ConvertBrepModel, each as the worker calls it; the
// comment gives the status a failure turns into.
struct ModelConversionPasses {
    // 17: RkBrepData::CreateUVCurves.
    std::int32_t (*createUVCurves)(RkBrepData& data) = nullptr;
    // 14 for -1: the model's toolkit B-rep made (with the source as second
    // data) and the data's topology rebuilt from it.
    std::int32_t (*kitRebuild)(RkBrepModel& model, std::uint8_t force, RkBrepData* source) = nullptr;
    // 15: ComputeUVCurvesThroughKit.
    std::int32_t (*uvCurvesThroughKit)(RkBrepModel& model, std::uint8_t check, std::uint8_t force,
                                       std::uint8_t continueOnFailure) = nullptr;
    // Non-zero closes the UV loops: RkBrepModel::AlignPeriodicUVCurves.
    std::int32_t (*alignPeriodicUVCurves)(RkBrepModel& model) = nullptr;
    // 16: RkBrepModel::ComputeUVCurves, then RkBrepHealer::ConvertEdgeCurves
    // (7 counts as success).
    std::int32_t (*computeUVCurves)(RkBrepModel& model) = nullptr;
    std::int32_t (*convertEdgeCurves)(RkBrepData& data, const RkgApproximationParameters& settings) = nullptr;
    // Not read: RkBrepModel::Scale.
    std::int32_t (*scale)(RkBrepModel& model, double factor) = nullptr;
    // 19: RkBrepModel::UnshareGeometry.
    std::int32_t (*unshareGeometry)(RkBrepModel& model) = nullptr;
    // 13 unless 0 or 7: RkBrepHealer::ConvertPlanes.
    std::int32_t (*convertPlanes)(RkBrepData& data) = nullptr;
    // 18: RkBrepModel::UnitizeUVDomains.
    std::int32_t (*unitizeUVDomains)(RkBrepModel& model) = nullptr;
};

// The passes the library runs.
PALVEX_API const ModelConversionPasses& LibraryModelConversionPasses() noexcept;
// Replaces the passes the worker calls (null entries take the library's);
// null restores the library's. Exported for the tests that make one fail.
PALVEX_API void InstallModelConversionPasses(const ModelConversionPasses* passes) noexcept;

// The worker's first values: a targetScale without unitScale is reset in
// the record; a positive tolerance and the minimum 1e-5 are divided by the
// source's scale (times unitScale when targetScale and unitScale are set).
// 0, or 20 for a divisor that is 0 or not finite (the record unchanged
// beyond the reset).
struct ConversionTolerances {
    double tolerance = 0.0;
    double minimum = 1e-5;
    bool divided = false;
};
PALVEX_API std::int32_t ComputeConversionTolerances(const RkBrepModel& source, RkConversionParameters& parameters,
                                                    ConversionTolerances& out);

// The approximation parameters of the record: the flag bytes, the counts,
// the effective tolerance (0.0 unless divided), the three tables and the two
// mode bytes.
PALVEX_API void FillApproximationParameters(const RkConversionParameters& parameters,
                                            const ConversionTolerances& tolerances,
                                            RkgApproximationParameters& out);

// Whether the plane pass runs: forceParametrisation, or a typeTable1 shorter
// than 11 bytes or with a zero byte at 10.
PALVEX_API bool PlanePassWanted(const RkConversionParameters& parameters) noexcept;

}  // namespace palvex::detail
