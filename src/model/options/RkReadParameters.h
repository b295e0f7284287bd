#pragma once
// The option set of one read, shared by every reader; readers with options of
// their own derive from it.

#include <array>
#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkStep.h"
#include "base/RkString.h"
#include "model/options/RkAssemblySearchOptions.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "tessellation/RkGraphicParameters.h"

// The options the read log prints as "Standard read options", with the
// reader modules' own unprinted options among them.
struct PALVEX_API StandardReadOptions {
    // Sets Factor; 0 sets 1.0.
    void SetFactor(double value);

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
    // Every general field of the source (AssignGeneral), with no version rule.
    RkReadParameters(const RkReadParameters& other);
    RkReadParameters& operator=(const RkReadParameters&) = delete;
    // Slot 0.
    virtual ~RkReadParameters();
    // Slot 1: the reader type the parameters belong to; 0 for the general set.
    virtual std::uint32_t GetReaderType() const;
    // Slot 2: takes a caller's options over for one read: the result mode,
    // the option blocks, the tessellation and the version, and, unless the
    // source's version lies between 1 and 6008, the filter and the standard
    // flags. Never the caller's reader type, assembly options or targets.
    // Answers 0.
    virtual std::int32_t CopyFrom(const RkReadParameters& source);

    // Assigns every general field, assembly options and read targets
    // included.
    void AssignGeneral(const RkReadParameters& source);

    // The three general sections of a read log; they print the sections
    // below with their flags unchanged.
    void PrintStandardReadOptions(bool flag1, bool flag2, bool flag3, bool flag4, bool flag5) const;
    void PrintGeneralReadOptions(bool flag1, bool flag2, bool flag3, bool flag4) const;
    void PrintAssemblyReadOptions(bool flag1, bool flag2, bool showSpecificOptions, bool showDirectories) const;

    // "Standard read options"; the flags change nothing.
    static void PrintStandardReadOptionsPage(const StandardReadOptions& options, bool flag1, bool flag2, bool flag3,
                                             bool flag4, bool flag5);
    // "General read options"; the flags change nothing.
    static void PrintGeneralReadOptionsPage(const RkTessellationRecord& tessellation, bool flag1, bool flag2,
                                            bool flag3, bool flag4);
    // "General assembly read options", then the search options with the
    // last two flags.
    static void PrintAssemblyReadOptionsPage(const AssemblyReadOptions& options, bool flag1, bool flag2,
                                             bool showSpecificOptions, bool showDirectories);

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

// A new parameter object of the reader type's class (the general class for a
// type without one of its own), filled from `caller` by CopyFrom. The caller
// deletes it.
PALVEX_API RkReadParameters* MakeReadParametersForType(std::uint32_t readerType, const RkReadParameters& caller);
