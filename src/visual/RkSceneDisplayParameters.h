#pragma once
// Display settings of a scene or a view: active flag, owned lights and
// camera, rotation centre, clipping planes and line styles (background,
// default, and per entity type).
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>
#include <memory>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "rkgeom/core/RkgOwnedPtr.h"
#include "rkgeom/core/RkgPoint.h"
#include "visual/RkCamera.h"
#include "visual/RkLight.h"

// Lights, camera and planes are owned one by one: copies are deep.
class PALVEX_API RkSceneDisplayParameters : public RkPRCBase {
public:
    static constexpr std::uint16_t kNoStyle = 0xFFFF;

    // Inactive; no light, camera, rotation centre or plane; styles 0xFFFF.
    RkSceneDisplayParameters() noexcept = default;
    // Lights cloned, the camera, rotation centre and planes copied.
    RkSceneDisplayParameters(const RkSceneDisplayParameters& other);
    // Releases what this held, then copies as the copy constructor.
    RkSceneDisplayParameters& operator=(const RkSceneDisplayParameters& other);
    ~RkSceneDisplayParameters() override;

    // 1001641; also 1000044 and 1000040.
    RKG_KIND(RkPRCBase);
    // 741.
    std::uint32_t GetPRCType() const override;

    // PRC form 741: flag, lights, camera, rotation centre, clipping planes,
    // the styles by file index, and from version 8137 the second flag.
    void WritePRC(RkSerialization& stream) override;
    // The base preparation, the lights' and camera's, and every line style.
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    // Entities of another type in the light or camera slot are passed over;
    // clipping surfaces other than planes are dropped.
    std::uint32_t ReadPRC(RkDeserialization& stream) override;
    // The schema of the second flag, which version 8137 appended.
    void BuildSchema(RkgSchemaRegistry& registry) const override;

    // Null does nothing. A light nobody holds (count 0) is taken over and
    // must not be used again by the caller; a held one is cloned.
    void AddLight(RkLight* light);
    const RkgArray<RkgOwnedPtr<RkLight>>& Lights() const noexcept { return lights; }
    // The old camera goes; one nobody holds is adopted, a held one copied.
    void SetCamera(RkCamera* newCamera) { camera = newCamera; }
    RkCamera* GetCamera() const noexcept { return camera.Get(); }
    // A copy of the three values, or none.
    void SetRotationCenter(const double* center);
    const Point3* GetRotationCenter() const noexcept { return rotationCenter.get(); }
    // Appends an owned copy; answers its index.
    std::uint32_t AddClippingPlane(const RkgPlane& plane);
    const RkgArray<RkgOwnedPtr<RkgPlane>>& ClippingPlanes() const noexcept { return clippingPlanes; }
    // The scene's own plane at the index; past its planes one process-wide
    // default plane (the default frame's), built on first use and released
    // with the library's load-time objects. A negative index raises
    // RkStrongAssertFailed.
    const RkgPlane& GetClippingPlane(std::int32_t index) const;

    std::uint8_t active = 0;
    // Written from format version 8137 on.
    std::uint8_t secondFlag = 0;
    std::uint16_t backgroundStyle = kNoStyle;
    std::uint16_t defaultStyle = kNoStyle;
    // Parallel lists: a line style for each entity type.
    RkgArray<std::uint16_t> stylesPerType;
    RkgArray<std::uint32_t> types;

private:
    void CopyOwnedMembers(const RkSceneDisplayParameters& other);

    RkgArray<RkgOwnedPtr<RkLight>> lights;
    RkgOwnedPtr<RkCamera> camera;
    std::unique_ptr<Point3> rotationCenter;
    RkgArray<RkgOwnedPtr<RkgPlane>> clippingPlanes;
};
