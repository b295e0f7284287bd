#include "serialization/compressed/core/RkXKReadState.h"

#include "base/hooks/RkLoadTimeGlobal.h"
#include "base/util/RkMapPtrToPtr.h"
#include "serialization/compressed/curves/RkXKCurves.h"
#include "serialization/compressed/faces/RkXKFaces.h"

namespace {

constinit RkMapPtrToPtr* coEdgeToFaceMap = nullptr;
constinit RkMapPtrToPtr* faceSenseMap = nullptr;
// Registered once, on the first creation: frees whatever maps are left at
// unload, so no static destructor is involved.
constinit palvex::detail::CleanupNode mapsCleanup;
constinit bool mapsCleanupRegistered = false;

void FreeMaps() noexcept {
    delete coEdgeToFaceMap;
    delete faceSenseMap;
    coEdgeToFaceMap = nullptr;
    faceSenseMap = nullptr;
}

void FreeMapsAtUnload(void*) noexcept { FreeMaps(); }

void MakeOrEmpty(RkMapPtrToPtr*& map) {
    if (map == nullptr) {
        map = new RkMapPtrToPtr(10);
    } else {
        map->RemoveAll();
    }
}

}  // namespace

void CreateXKReadMaps() {
    if (!mapsCleanupRegistered) {
        mapsCleanup.run = &FreeMapsAtUnload;
        mapsCleanup.owner = nullptr;
        palvex::detail::LibraryCleanups().Push(mapsCleanup);
        mapsCleanupRegistered = true;
    }
    MakeOrEmpty(coEdgeToFaceMap);
    MakeOrEmpty(faceSenseMap);
}

void DeleteXKReadMaps() {
    if (coEdgeToFaceMap != nullptr) {
        coEdgeToFaceMap->RemoveAll();
    }
    if (faceSenseMap != nullptr) {
        faceSenseMap->RemoveAll();
    }
    FreeMaps();
}

RkMapPtrToPtr* GetCoEdgeToFaceMap() noexcept { return coEdgeToFaceMap; }
RkMapPtrToPtr* GetFaceSenseMap() noexcept { return faceSenseMap; }

void RegisterXKFaceForDeletion(RkXKFace* face) {
    if (face != nullptr) {
        palvex::detail::FirstCompressedGeometryList().Append(face);
    }
}

void RegisterXKCurveForDeletion(RkXKCurve* curve) {
    if (curve != nullptr) {
        palvex::detail::SecondCompressedGeometryList().Append(curve);
    }
}

void DeleteRegisteredXKObjects() {
    RkgArray<void*>& faces = palvex::detail::FirstCompressedGeometryList();
    for (std::uint32_t i = 0; i < faces.size; ++i) {
        delete static_cast<RkXKFace*>(faces.data[i]);
        faces.data[i] = nullptr;
    }
    RkgArray<void*>& curves = palvex::detail::SecondCompressedGeometryList();
    for (std::uint32_t i = 0; i < curves.size; ++i) {
        delete static_cast<RkXKCurve*>(curves.data[i]);
        curves.data[i] = nullptr;
    }
    faces.size = 0;
    curves.size = 0;
}
