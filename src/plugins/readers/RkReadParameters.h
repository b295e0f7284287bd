#pragma once
// The option set of one read, shared by every reader; readers with options of
// their own derive from it.

#include <array>
#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStep.h"
#include "base/RkString.h"
#include "plugins/readers/RkAssemblySearchOptions.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/RkGraphicParameters.h"

// The options the read log prints as "Standard read options", with the
// reader modules' own unprinted options among them.
struct PALVEX_API StandardReadOptions {
    // Entity type ids; with FilterExcludes set they name kinds left out.
    RkgArray<std::uint32_t> FilteredTypes;
    std::uint8_t FilterExcludes = 1;
    std::uint8_t OptionFlag1 = 0;
    std::uint8_t ConstructionAndReferences = 1;
    std::uint8_t HiddenObjects = 0;
    std::uint8_t ActiveFilter = 0;
    std::uint8_t OptionFlag2 = 0;
    // 2: 3D PMI read.
    std::uint32_t PMI3D = 2;
    std::uint32_t DrawingReading = 0;
    std::int32_t ResultMode = 0;
    std::uint32_t CallerReaderType = 0;
    RkgArray<std::uint32_t> TypeList2;
    std::uint8_t OptionFlag3 = 1;
    std::uint8_t Attributes = 1;
    std::uint32_t OptionNumber2 = 0;
    std::uint8_t OptionFlag4 = 0;
    std::int32_t OptionNumber3 = -1;
    std::uint64_t OptionValue = 0;
    RkString OptionText1{u""};
    RkString OptionText2{u""};
    double Factor = 1.0;
    std::uint8_t OptionFlag5 = 1;
};

// "General assembly read options".
struct PALVEX_API AssemblyReadOptions {
    std::uint8_t AssemblyFlag = 0;
    // Set: geometry is loaded, not the product structure only.
    std::uint8_t LoadGeometry = 1;
    RkAssemblySearchOptions SearchOptions;
    std::uint8_t AssemblyFlag2 = 0;
    std::uint8_t AssemblyFlag3 = 0;
};

// Three bytes and a 64-bit value the reader modules interpret.
struct PALVEX_API RkReadOptionBlock {
    std::array<std::uint8_t, 3> Flags{};
    std::uint64_t Value = 0;
};

// Where a read puts its result: only TargetOccurence (of the first target) is
// read by the library. Copies share the pointed objects.
struct PALVEX_API RkReadTarget {
    RkgCountedPtr<RkMemoryManageableObject> Source;
    RkgArray<RkgCountedPtr<RkMemoryManageableObject>> SourcePath;
    // The product occurrence that receives the read.
    RkgCountedPtr<RkStep> TargetOccurence;
    RkgArray<RkgCountedPtr<RkMemoryManageableObject>> TargetPath;
};

class PALVEX_API RkReadParameters {
public:
    RkReadParameters() = default;
    RkReadParameters(const RkReadParameters&) = delete;
    RkReadParameters& operator=(const RkReadParameters&) = delete;
    // Slot 0.
    virtual ~RkReadParameters();
    // Slot 1: the reader type the parameters belong to; 0 for the general set.
    virtual std::uint32_t GetReaderType() const;

    StandardReadOptions StandardOptions;
    RkReadOptionBlock OptionBlock1;
    std::array<std::uint8_t, 5> OptionBlock2{0, 0, 0, 0, 1};
    // The tessellation of the read; its ReadMode tells B-rep from tessellation.
    RkTessellationRecord Tessellation;
    AssemblyReadOptions AssemblyOptions;
    RkgArray<RkReadTarget> ReadTargets;
    // PRC version of the parameter set; 0 means current.
    std::uint32_t ParametersVersion = 0;
};
