#pragma once
// The fastener annotation: a type name that chooses the symbol, further
// names, four pairs of values, two text lists, points and a norm name.
// Members on other floors (see docs/layout.md): serialization/markup.

#include <cstdint>

#include "base/RkString.h"
#include "base/RkStringWithFont.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "rkgeom/core/RkgKind.h"
#include "rkgeom/core/RkgPoint.h"

class PALVEX_API RkMarkupFastener : public RkMarkup {
public:
    // Norm name "ISO", everything else empty or zero.
    RkMarkupFastener();
    RkMarkupFastener(const RkMarkupFastener& other) = default;
    ~RkMarkupFastener() override;

    // 1000623, then the markup's ids.
    RKG_KIND(RkMarkup);
    // Own format: the type id, then SerializeFastenerData: the markup base,
    // the eight values, the three names, the integer value, the norm name,
    // text list B then text list A (fonts from 4349), the three points and
    // the text properties. The work value is not written. The body answers
    // 0, leaving the output status, when the base fails.
    void Serialize(RkSerialization& stream) override;
    // 1, or 0 with the input's status set.
    std::uint32_t Deserialize(RkDeserialization& stream) override;
    std::uint32_t SerializeFastenerData(RkSerialization& stream);
    // Registers the text properties and the lists' font names.
    void PrepareSerialize(RkSerializationWriteContext& context) override;
    std::uint32_t Write(void* argument) override;
    RkMarkup* Clone() const override;
    RkMarkup* ShallowCopy() const override;
    RkMarkupTextProperties* TextProperties() const override;

    void SetValuePair1(double first, double second) noexcept { SetPair(0, first, second); }
    void SetValuePair2(double first, double second) noexcept { SetPair(1, first, second); }
    void SetValuePair3(double first, double second) noexcept { SetPair(2, first, second); }
    void SetValuePair4(double first, double second) noexcept { SetPair(3, first, second); }
    void GetValuePair1(double& first, double& second) const noexcept { GetPair(0, first, second); }
    void GetValuePair2(double& first, double& second) const noexcept { GetPair(1, first, second); }
    void GetValuePair3(double& first, double& second) const noexcept { GetPair(2, first, second); }
    void GetValuePair4(double& first, double& second) const noexcept { GetPair(3, first, second); }

    // Pair 1 first, each as first then second value.
    double valuePairs[4][2] = {};
    // "capscr", "thrho", "genho", "cbho", "cbthrho", "dowel", "cbdowelho".
    RkString typeName;
    RkString secondName;
    RkString thirdName;
    RkgArray<RkStringWithFont> textListA;
    std::int32_t integerValue = 0;
    Point3 points[3];
    RkgArray<RkStringWithFont> textListB;
    // Copied with the markup, written by no layout.
    std::uint32_t workValue = 0;
    RkString normName;
    RkgCountedPtr<RkMarkupTextProperties> textProperties;

private:
    void SetPair(int pair, double first, double second) noexcept {
        valuePairs[pair][0] = first;
        valuePairs[pair][1] = second;
    }
    void GetPair(int pair, double& first, double& second) const noexcept {
        first = valuePairs[pair][0];
        second = valuePairs[pair][1];
    }
};
