#include "plugins/writers/WriterEntryTable.h"

#include "base/runtime/RkModule.h"
#include "win/LibraryLoader.h"

namespace {

constexpr std::uint32_t kNoWriter = 0xFFFFFFFE;

// Entry k's class name without its "Rk" prefix.
constexpr std::array<const char*, kRkWriterEntryCount> kEntryClasses{
    "Step", "RgbColors", "ModelFile", "ProductRelationship", "ProductDefinition", "ProductOccurence",
    "PartDefinition", "RepresentationItem", "GeometricSet", "Point", "Curve", "Plane", "Direction",
    "Transformation3d", "CartesianTransformation3d", "GeneralTransformation3d", "CoordinateSystem", "BooleanResult",
    "CsgBooleanOperand", "Sphere", "HollowSphere", "RightCircularCone", "RightCircularCylinder", "HollowCylinder",
    "Torus", "Block", "Pipe", "SolidOfLinearExtrusion", "TruncatedPrism", "SolidOfRevolution", "Sweep", "Vvol",
    "Sgen", "BrepPrimitive", "OffsetPrimitive", "NotSupportedPrimitive", "PrimitiveWithFeatureType",
    "HalfSpaceSolidAgreed", "HalfSpaceSolidWithPoint", "SolidReplica", "ImportedSolid", "TransformationPrimitive",
    "DirectTransformationPrimitive", "MirrorTransformationPrimitive", "Draft", "FromUntil", "Chamfer", "Fillet",
    "Thickness", "Hollow", "Feature", "ClosePrimitive", "ProjectionPrimitive", "MarkupText", "MarkupCoordinate",
    "MarkupNoa", "MarkupRichText", "MarkupBalloon", "MarkupDatum", "MarkupGdt", "MarkupRoughness",
    "MarkupDimension", "MarkupLocator", "MarkupMeasurementPoint", "MarkupSpotWelding", "MarkupLineWelding",
    "MarkupFastener", "MarkupGraphics", "MarkupRichTextGraphics", "MarkupGraphicsWithTexts", "MarkupSymbol",
    "MarkupArrow", "MarkupTable", "BrepModel", "PolyBrepModel", "Set", "PointSet", "PolyWire", "NewPureFace"
};

// The entry-name suffix of each format id; null for a format without writer.
constexpr std::array<const char*, kRkWriterFormatCount> FormatSuffixes() {
    std::array<const char*, kRkWriterFormatCount> suffixes{};
    suffixes[2] = "Cat";
    suffixes[3] = "Cv5";
    suffixes[5] = "Ug";
    suffixes[6] = "Xt";
    suffixes[9] = "Igs";
    suffixes[12] = "Stl";
    suffixes[13] = "Wrl";
    suffixes[14] = "Dxf";
    suffixes[15] = "Sat";
    suffixes[16] = "Proe";
    suffixes[18] = "Step";
    suffixes[31] = "Ps";
    suffixes[32] = "Pdf";
    suffixes[33] = "U3d";
    return suffixes;
}

constexpr std::array<const char*, kRkWriterFormatCount> kFormatSuffixes = FormatSuffixes();

std::string EntryName(std::uint32_t entry, const char* suffix) {
    return std::string("Rk") + kEntryClasses[entry] + "Writer" + suffix;
}

// BindWriterFunctions of one format.
template <std::int32_t Format>
std::uint32_t BindWriterFunctions(HMODULE module) {
    if (module == nullptr) {
        return kNoWriter;
    }
    ResetWriterFunctions();
    for (std::uint32_t entry = 0; entry < kRkWriterEntryCount; ++entry) {
        FARPROC const function = GetProcAddress(module, EntryName(entry, kFormatSuffixes[Format]).c_str());
        if (function != nullptr) {
            WriterEntryTable[entry] = reinterpret_cast<RkWriterEntry>(function);
        }
    }
    return 0;
}

constexpr std::array<RkWriterBinder, kRkWriterFormatCount> BinderTable() {
    std::array<RkWriterBinder, kRkWriterFormatCount> binders{};
    binders[2] = &BindWriterFunctions<2>;
    binders[3] = &BindWriterFunctions<3>;
    binders[5] = &BindWriterFunctions<5>;
    binders[6] = &BindWriterFunctions<6>;
    binders[9] = &BindWriterFunctions<9>;
    binders[12] = &BindWriterFunctions<12>;
    binders[13] = &BindWriterFunctions<13>;
    binders[14] = &BindWriterFunctions<14>;
    binders[15] = &BindWriterFunctions<15>;
    binders[16] = &BindWriterFunctions<16>;
    binders[18] = &BindWriterFunctions<18>;
    binders[31] = &BindWriterFunctions<31>;
    binders[32] = &BindWriterFunctions<32>;
    binders[33] = &BindWriterFunctions<33>;
    return binders;
}

}  // namespace

namespace palvex::detail {

bool WriterEntryName(std::uint32_t entry, std::int32_t format, std::string& name) {
    if (entry >= kRkWriterEntryCount || format < 0 || static_cast<std::uint32_t>(format) >= kRkWriterFormatCount ||
        kFormatSuffixes[static_cast<std::uint32_t>(format)] == nullptr) {
        return false;
    }
    name = EntryName(entry, kFormatSuffixes[static_cast<std::uint32_t>(format)]);
    return true;
}

}  // namespace palvex::detail

constinit const std::array<RkWriterBinder, kRkWriterFormatCount> WriterBinderTable = BinderTable();

std::uint32_t ResetWriterFunctions() {
    palvex::detail::ResetWriterEntryTable();
    return 0;
}

std::uint32_t BindWriterModule(std::int32_t format, const RkString& moduleFile) {
    if (format < 0 || static_cast<std::uint32_t>(format) >= kRkWriterFormatCount) {
        return kNoWriter;
    }
    const RkWriterBinder binder = WriterBinderTable[static_cast<std::uint32_t>(format)];
    if (binder == nullptr) {
        return kNoWriter;
    }
    HMODULE const module = LoadModule(moduleFile.GetText());
    if (module == nullptr) {
        return kNoWriter;
    }
    return binder(module);
}

