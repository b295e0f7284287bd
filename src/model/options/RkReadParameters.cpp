#include "model/options/RkReadParameters.h"

#include "model/logs/LogLines.h"
#include "model/options/RkProductInformationProevek.h"
#include "model/options/RkProductInformationSdvek.h"
#include "model/options/RkProductInformationSlwvek.h"
#include "model/options/RkProductInformationUgvek.h"
#include "model/options/RkReadCv5Parameters.h"
#include "model/options/RkReadDxfParameters.h"
#include "model/options/RkReadIdeasParameters.h"
#include "model/options/RkReadPdfParameters.h"
#include "model/options/RkReadWrlParameters.h"
#include "model/options/RkReadPrcParameters.h"

namespace {

using palvex::detail::LogText;
using palvex::detail::PrintLogLine;
using palvex::detail::PrintLogNewline;
using palvex::detail::YesNoText;

// The last version whose parameter sets lack the filter and standard flags.
constexpr std::uint32_t kLastVersionWithoutFilter = 6008;
constexpr std::uint32_t kPrcReaderType = 24;

constexpr std::uint32_t kSolidType = 1000025;
constexpr std::uint32_t kSurfaceType = 1000053;
constexpr std::uint32_t kWireframeType = 1000052;

// What a filter says of one entity kind: printed "Yes" until it is listed.
const RkWChar* FilterState(const StandardReadOptions& options, std::uint32_t type) {
    bool shown = true;
    for (std::uint32_t i = 0; i < options.FilteredTypes.size; ++i) {
        if (options.FilteredTypes[static_cast<std::int32_t>(i)] == type) {
            shown = options.FilterExcludes == 0;
        }
    }
    return YesNoText(shown);
}

}  // namespace

void StandardReadOptions::SetFactor(double value) { Factor = value == 0.0 ? 1.0 : value; }

RkReadParameters::RkReadParameters(const RkReadParameters& other) { AssignGeneral(other); }

RkReadParameters::~RkReadParameters() = default;

std::uint32_t RkReadParameters::GetReaderType() const { return 0; }

std::int32_t RkReadParameters::CopyFrom(const RkReadParameters& source) {
    if (&source == this) {
        return 0;
    }
    StandardReadOptions& target = StandardOptions;
    const StandardReadOptions& from = source.StandardOptions;
    target.ResultMode = from.ResultMode;
    if (source.ParametersVersion == 0 || source.ParametersVersion > kLastVersionWithoutFilter) {
        target.FilteredTypes = from.FilteredTypes;
        target.FilterExcludes = from.FilterExcludes;
        target.OptionFlag1 = from.OptionFlag1;
        target.ConstructionAndReferences = from.ConstructionAndReferences;
        target.HiddenObjects = from.HiddenObjects;
        target.ActiveFilter = from.ActiveFilter;
        target.OptionFlag2 = from.OptionFlag2;
        target.PMI3D = from.PMI3D;
        target.DrawingReading = from.DrawingReading;
        target.Attributes = from.Attributes;
        target.Factor = from.Factor;
        target.OptionFlag5 = from.OptionFlag5;
    }
    OptionBlock1 = source.OptionBlock1;
    OptionBlock2 = source.OptionBlock2;
    Tessellation = source.Tessellation;
    ParametersVersion = source.ParametersVersion;
    return 0;
}

void RkReadParameters::AssignGeneral(const RkReadParameters& source) {
    if (&source == this) {
        return;
    }
    StandardOptions = source.StandardOptions;
    OptionBlock1 = source.OptionBlock1;
    OptionBlock2 = source.OptionBlock2;
    Tessellation = source.Tessellation;
    AssemblyOptions = source.AssemblyOptions;
    ReadTargets = source.ReadTargets;
    ParametersVersion = source.ParametersVersion;
}

void RkReadParameters::PrintStandardReadOptions(bool flag1, bool flag2, bool flag3, bool flag4, bool flag5) const {
    PrintStandardReadOptionsPage(StandardOptions, flag1, flag2, flag3, flag4, flag5);
}

void RkReadParameters::PrintGeneralReadOptions(bool flag1, bool flag2, bool flag3, bool flag4) const {
    PrintGeneralReadOptionsPage(Tessellation, flag1, flag2, flag3, flag4);
}

void RkReadParameters::PrintAssemblyReadOptions(bool flag1, bool flag2, bool showSpecificOptions,
                                                bool showDirectories) const {
    PrintAssemblyReadOptionsPage(AssemblyOptions, flag1, flag2, showSpecificOptions, showDirectories);
}

void RkReadParameters::PrintStandardReadOptionsPage(const StandardReadOptions& options, bool /*flag1*/,
                                                    bool /*flag2*/, bool /*flag3*/, bool /*flag4*/, bool /*flag5*/) {
    PrintLogNewline();
    palvex::detail::PrintSectionHeader(LogText(u"STEP:1100", u"Standard read options"));
    PrintLogNewline();
    PrintLogLine(u"STEP:1110", u"Solids                        : %s\n", FilterState(options, kSolidType));
    PrintLogLine(u"STEP:1111", u"Surfaces                      : %s\n", FilterState(options, kSurfaceType));
    PrintLogLine(u"STEP:1112", u"Wireframes                    : %s\n", FilterState(options, kWireframeType));
    PrintLogLine(u"STEP:1113", u"3D PMI                        : %s\n", YesNoText(options.PMI3D == 2));
    PrintLogLine(u"STEP:1114", u"Hidden objects                : %s\n", YesNoText(options.HiddenObjects != 0));
    PrintLogLine(u"STEP:1115", u"Construction & References     : %s\n",
                 YesNoText(options.ConstructionAndReferences != 0));
    PrintLogLine(u"STEP:1116", u"Active Filter                 : %s\n", YesNoText(options.ActiveFilter != 0));
    PrintLogLine(u"STEP:1124", u"Attributes                    : %s\n", YesNoText(options.Attributes != 0));
}

void RkReadParameters::PrintGeneralReadOptionsPage(const RkTessellationRecord& tessellation, bool /*flag1*/,
                                                   bool /*flag2*/, bool /*flag3*/, bool /*flag4*/) {
    palvex::detail::PrintSectionHeader(LogText(u"STEP:1050", u"General read options"));
    PrintLogNewline();
    const bool brep = static_cast<std::int32_t>(tessellation.ReadMode) < 2;
    PrintLogLine(u"STEP:1105", u"Reading Mode                  : %s\n",
                 brep ? LogText(u"STEP:1065", u"Brep") : LogText(u"STEP:1066", u"Tessellation"));
}

void RkReadParameters::PrintAssemblyReadOptionsPage(const AssemblyReadOptions& options, bool /*flag1*/,
                                                    bool /*flag2*/, bool showSpecificOptions,
                                                    bool showDirectories) {
    PrintLogNewline();
    palvex::detail::PrintSectionHeader(LogText(u"STEP:1130", u"General assembly read options"));
    PrintLogNewline();
    PrintLogLine(u"STEP:1131", u"Load product structure only   : %s\n", YesNoText(options.LoadGeometry == 0));
    PrintSearchOptions(options.SearchOptions, showSpecificOptions, showDirectories);
}

namespace {

// The parameter object of a reader type's own class; the general class for
// a type without one.
RkReadParameters* NewReadParameters(std::uint32_t readerType) {
    switch (readerType) {
        case 3:
            return new RkReadCv5Parameters();
        case 5:
            return new RkReadUgParameters();
        case 12:
            return new RkReadSTLParameters();
        case 13:
            return new RkReadWrlParameters();
        case 14:
            return new RkReadDxfParameters();
        case 16:
            return new RkReadProParameters();
        case 19:
            return new RkReadIdeasParameters();
        case 20:
            return new RkReadJtParameters();
        case 22:
            return new RkReadSlwParameters();
        case kPrcReaderType:
            return new RkReadPrcParameters();
        case 32:
            return new RkReadPdfParameters();
        case 33:
            return new RkReadU3DParameters();
        case 34:
            return new RkReadIfcParameters();
        default:
            return new RkReadParameters();
    }
}

}  // namespace

RkReadParameters* MakeReadParametersForType(std::uint32_t readerType, const RkReadParameters& caller) {
    RkReadParameters* const parameters = NewReadParameters(readerType);
    parameters->CopyFrom(caller);
    return parameters;
}
