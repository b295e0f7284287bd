#pragma once
// The toolkit B-rep cached on a face under additional-data key 10100, with
// the conversion parameters and type lists it was built with. The record
// owns its B-rep; copies own copies of it. Only the base part (key and
// flags) is ever serialized: a toolkit B-rep does not outlive the session.

#include <cstdint>

#include "brepservices/models/RkConversionParameters.h"
#include "brepservices/models/RkCurveSurfaceTypesHolder.h"
#include "rkgeom/core/RkgAdditionalData.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"

class IwBrep;

constexpr std::uint32_t kRkIwBrepPointerKey = 10100;

class PALVEX_API RkIwBrepPointer : public RkgAdditionalData {
public:
    // Takes ownership of the B-rep (null allowed); the parameters are copied,
    // the holder shared. Key 10100, flags 1 and 0.
    RkIwBrepPointer(IwBrep* brep, const RkConversionParameters& parameters,
                    const RkgCountedPtr<RkCurveSurfaceTypesHolder>& typesHolder) noexcept;
    // Key, flags and parameters copied, the holder shared, and the source's
    // B-rep copied by the toolkit into the source B-rep's context (null when
    // the source has none or the copy fails).
    RkIwBrepPointer(const RkIwBrepPointer& source);
    RkIwBrepPointer& operator=(const RkIwBrepPointer&) = delete;
    ~RkIwBrepPointer() override;

    // Slot 5: a record with its own B-rep copy; null when the allocation fails.
    RkgAdditionalData* Clone() const override;

    // Whether a request with these parameters and types may reuse the B-rep:
    // every field but the three table pointers and the three trailing flags
    // equal (doubles within 1e-12), then the holders the same object or
    // holding the same lists.
    bool IsBuiltWith(const RkConversionParameters& requested,
                     const RkgCountedPtr<RkCurveSurfaceTypesHolder>& requestedTypes) const noexcept;

    // The cached B-rep; still the record's.
    IwBrep* GetIwBrep() const noexcept { return iwBrep; }
    const RkConversionParameters& GetParameters() const noexcept { return parameters; }
    RkCurveSurfaceTypesHolder* GetTypesHolder() const noexcept { return typesHolder.GetPointer(); }

private:
    IwBrep* iwBrep;
    RkConversionParameters parameters;
    RkgCountedPtr<RkCurveSurfaceTypesHolder> typesHolder;
};
