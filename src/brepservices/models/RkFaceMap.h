#pragma once
// Toolkit B-reps of a B-rep model's faces, one per face, built on first
// request and kept until the map dies. The conversion of a face is cached a
// second time on the face itself (key 10100), so that maps over the same
// model with equal conversion parameters convert each face once.
//
// Getting a face B-rep repairs the caller's B-rep data and marks it
// modified, since the one-face conversion works on it. A first request runs
// a whole conversion of a one-face model; built slots are never rebuilt
// while the map lives, whatever changes afterwards. The face cache ignores
// approximationMode1, approximationMode2 and forceParametrisation, so a face
// B-rep built under other modes is reused.

#include <cstdint>

#include "brepservices/models/RkConversionParameters.h"
#include "brepservices/models/RkCurveSurfaceTypesHolder.h"
#include "base/RkMemoryManageableObject.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class IwBrep;
class RkBrepData;
class RkBrepModel;
class RkCartesianTransformation3d;
class RkFace;
class RkPolyBrepModel;
class RkShell;
class RkStep;

class PALVEX_API RkFaceMap : public RkMemoryManageableObject {
public:
    // Over the process-wide empty model: no face, tolerance 0.0, no holder.
    RkFaceMap();
    // The model is not counted: the caller keeps it alive while the map
    // lives. The transformation (may be null, not counted) is applied to
    // every face B-rep; parameters (may be null) replace the defaults, whose
    // targetScale is 1.0.
    RkFaceMap(RkBrepModel* model, RkCartesianTransformation3d* transformation, double tolerance,
              const RkConversionParameters* parameters);
    // The transformation of the model's coordinate system when it is a
    // Cartesian one that scales (|scale - 1| > 1e-6); tolerance 0.001.
    RkFaceMap(RkBrepModel* model, const RkConversionParameters* parameters);
    // Every field copied and the holder shared, but the slots start empty:
    // each map owns the B-reps of its own slots.
    RkFaceMap(const RkFaceMap& other);
    RkFaceMap& operator=(const RkFaceMap&) = delete;
    // Destroys the built B-reps in index order.
    ~RkFaceMap() override;

    // Face `index` of the model's data counted over connexes and shells in
    // order, with its shell when asked; null without data or face.
    RkFace* GetFace(std::uint32_t index, RkShell** shell) const;
    // The map's own B-rep of face `index` (still the map's): 0, or -1 for an
    // index outside the slots, a missing face or a failed conversion or
    // transformation (out null, nothing kept).
    std::int32_t GetIwBrep(std::int32_t index, IwBrep*& out);
    // The B-rep of face `index` of the entity's only B-rep model, made
    // through a map with the transformation and tolerance, as a copy the
    // caller owns: 0, or -1 for an entity with none or several models, a
    // model without data, or a failed request.
    static std::int32_t GetFaceIwBrep(RkStep& entity, std::uint32_t index, double tolerance,
                                      RkCartesianTransformation3d* transformation, IwBrep*& out);

    RkBrepModel* GetModel() const noexcept { return model; }
    std::uint32_t GetFaceCount() const noexcept { return faceCount; }
    std::uint8_t HasNonBSplineGeometry() const noexcept { return hasNonBSplineGeometry; }
    RkCartesianTransformation3d* GetTransformation() const noexcept { return transformation; }
    double GetTolerance() const noexcept { return tolerance; }
    std::uint8_t GetReservedFlag() const noexcept { return reservedFlag; }
    double GetScaleFactor1() const noexcept { return scaleFactor1; }
    double GetScaleFactor2() const noexcept { return scaleFactor2; }
    // When both are non-zero they raise each face's conversion tolerance to
    // 0.001 / (model scale x both factors).
    void SetScaleFactors(double first, double second) noexcept {
        scaleFactor1 = first;
        scaleFactor2 = second;
    }
    RkCurveSurfaceTypesHolder* GetTypesHolder() const noexcept { return typesHolder.GetPointer(); }
    const RkConversionParameters& GetParameters() const noexcept { return parameters; }
    // The slot as it is, null when not built (or outside the slots).
    IwBrep* GetSlot(std::uint32_t index) const noexcept {
        return index < iwBreps.size ? iwBreps.data[index] : nullptr;
    }

private:
    // What both exported constructors do once the transformation is known.
    void Bind(const RkConversionParameters* given);

    RkBrepModel* model;
    RkgArray<IwBrep*> iwBreps;
    std::uint32_t faceCount = 0;
    std::uint8_t hasNonBSplineGeometry = 0;
    RkCartesianTransformation3d* transformation = nullptr;
    double tolerance = 0.0;
    std::uint8_t reservedFlag = 0;
    double scaleFactor1 = 1.0;
    double scaleFactor2 = 1.0;
    RkgCountedPtr<RkCurveSurfaceTypesHolder> typesHolder;
    RkConversionParameters parameters;
};

// The entity's only B-rep model, or only poly B-rep model; null when it has
// none or several.
PALVEX_API RkBrepModel* GetSingleBrepModel(RkStep& entity);
PALVEX_API RkPolyBrepModel* GetSinglePolyBrepModel(RkStep& entity);
