#pragma once
// The PRC texture transformation (type 713): a matrix on texture coordinates
// with its mirror and 2D flags.
// Members on other floors (see docs/layout.md): serialization/graphics.

#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "geometry/RkMatrix.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"

class RkDeserialization;
class RkSerialization;
class RkSerializationWriteContext;

// Held by its texture definition through an owning pointer. The PRC slots come
// with the serializers.
class PALVEX_API RkTextureTransformation : public RkMemoryManageableObject {
public:
    // Identity, flags clear.
    RkTextureTransformation() noexcept = default;
    // Identity, then Set2DParameters.
    RkTextureTransformation(double translationS, double translationT, double centreS, double centreT, double angle,
                            double scaleS, double scaleT, bool flipS, bool flipT);
    RkTextureTransformation(const RkTextureTransformation& other) = default;
    RkTextureTransformation& operator=(const RkTextureTransformation& other);
    ~RkTextureTransformation() override;

    // 1001613; also 1000040.
    RKG_KIND(RkMemoryManageableObject);
    // 713.
    std::uint32_t GetPRCType() const override;
    virtual void WritePRC(RkSerialization& stream);
    virtual std::uint32_t PrepareWritePRC(RkSerializationWriteContext& context);
    virtual std::uint32_t ReadPRC(RkDeserialization& stream);

    // The matrix N K R Q P: translation P by (tS, tT), then Q to the centre,
    // rotation R by the angle about the third axis, scale K by |sS| and |sT|
    // (negated for a flip), N back from the centre. Flips as given, 2D set.
    void Set2DParameters(double translationS, double translationT, double centreS, double centreT, double angle,
                         double scaleS, double scaleT, bool flipS, bool flipT);
    void SetMatrix(const RkMatrix& value, std::uint8_t flipS, std::uint8_t flipT, std::uint8_t is2D) noexcept;
    // Equal flags, and rows 0 to 2 of every column strictly within the
    // tolerance (row 3 is not compared).
    bool IsEqual(const RkTextureTransformation& other, double tolerance) const noexcept;

    double GetTranslationS() const noexcept { return matrix[12]; }
    double GetTranslationT() const noexcept { return matrix[13]; }
    // Extents of the first and second columns in the S-T plane.
    double GetScaleS() const noexcept;
    double GetScaleT() const noexcept;
    // Between the S axis and the first column, without sign (0 to pi); 0.0
    // when the column has no extent in the S-T plane.
    double GetRotation() const noexcept;
    bool GetFlipS() const noexcept { return flipS != 0; }
    bool GetFlipT() const noexcept { return flipT != 0; }
    bool Is2D() const noexcept { return is2D != 0; }
    const RkMatrix& GetMatrix() const noexcept { return matrix; }

private:
    RkMatrix matrix;
    std::uint8_t flipS = 0;
    std::uint8_t flipT = 0;
    std::uint8_t is2D = 0;
};
