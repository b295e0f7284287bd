#pragma once
// The camera of a scene: position, look-at point, up direction, field angles,
// clipping distances and zoom.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkPRCBase.h"
#include "rkgeom/core/RkgAxis2Placement.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkCamera : public RkPRCBase {
public:
    // Perspective from (12345, 12345, 12345) at the origin, Z up, field angles
    // pi/6, ratio 1, planes 0 and 24690, zoom 1.
    RkCamera() noexcept;
    RkCamera(const double position[3], const double target[3], const double up[3], double horizontalAngle,
             double verticalAngle, double aspectRatio, double nearPlane, double farPlane, double zoom,
             bool orthographic);
    RkCamera(const RkCamera& other) = default;
    RkCamera& operator=(const RkCamera& other);
    ~RkCamera() override;

    // 1001642; also 1000044 and 1000040.
    RKG_KIND(RkPRCBase);
    // 742.
    std::uint32_t GetPRCType() const override;
    // PRC form 742: base content, projection flag, position, target and up,
    // then the two angles, ratio, both planes and zoom.
    void WritePRC(RkSerialization& stream) override;
    std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context) override;
    std::uint32_t ReadPRC(RkDeserialization& stream) override;

    // Origin at the position, X along view direction x up, Y along up: 0; or
    // 0xFFFFFFFF, placement untouched, when the target (nearly) coincides with
    // the position or up lies along the view direction.
    std::uint32_t GetPlacement(RkgAxis2Placement& placement) const;

    bool orthographic = false;
    Point3 position;
    Point3 target;
    Point3 up;
    double horizontalAngle;
    double verticalAngle;
    double aspectRatio = 1.0;
    double nearPlane = 0.0;
    double farPlane;
    double zoom = 1.0;
};
