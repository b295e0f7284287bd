// The library's load-time globals, in the order in which they get their
// defaults. Every row is raw storage (LoadTimeGlobal) or constant-initialised
// data, so none has a C++ static destructor; BuildLoadTimeGlobals builds them
// in table order, each registering its clean-up on the library's stack.
//
// The library lifetime object is the only C++ static here with a constructor
// and destructor. Its load priority puts it before every other dynamic
// initialiser of the library, so it builds the rows and then runs the load
// entry; being built first it is destroyed last, when it runs the unload entry
// and then the clean-up stack in reverse.
//
// Adding a row: define its LoadTimeGlobal in its place below (replacing its
// `// row N:` marker), build it in its place in BuildLoadTimeGlobals, and
// declare its accessor in the header of the row's class.

#include "session/RkGlobals.h"

#include "brepservices/RkTopologyServices.h"
#include "base/runtime/DllMain.h"
#include "base/hooks/RkLinkedItemAccess.h"
#include "base/hooks/RkLoadTimeGlobal.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/output/RkReportState.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkMatrix.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/features/RkCsgSelect.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/annotations/MarkupViewPlaneAccess.h"
#include "plugins/writers/WriterEntryTable.h"
#include "serialization/legacy/RkFeatureTable.h"
#include "serialization/compressed/core/RkXKReadState.h"
#include "session/RkSessionGlobals.h"
#include "meshgeometry/SurfaceProjection.h"
#include "topology/RkBrepData.h"
#include "triangulation/uv/SurfaceUVTolerance.h"
#include "visual/animation/RkAnimationLibrary.h"
#include "visual/RkRgbColors.h"

namespace {

using palvex::detail::CleanupStack;
using palvex::detail::LoadTimeGlobal;

// A constant-initialised object that C++ never destroys: its registered
// clean-up does.
template <class T>
class ConstantGlobal {
public:
    constexpr ConstantGlobal() noexcept : holder() {}
    ConstantGlobal(const ConstantGlobal&) = delete;
    ConstantGlobal& operator=(const ConstantGlobal&) = delete;

    T& Get() noexcept { return holder.value; }
    void Register(CleanupStack& cleanups) noexcept {
        cleanup.run = &Destroy;
        cleanup.owner = this;
        cleanups.Push(cleanup);
    }

private:
    union Holder {
        constexpr Holder() noexcept : value() {}
        ~Holder() {}
        T value;
    };

    static void Destroy(void* owner) noexcept { static_cast<ConstantGlobal*>(owner)->holder.value.~T(); }

    Holder holder;
    palvex::detail::CleanupNode cleanup;
};

// row 1: empty connex list
constinit LoadTimeGlobal<RkBrepData::ConnexList> emptyConnexList;

// row 2: feature-handler list
constinit LoadTimeGlobal<RkgArray<RkFeatureFunctionsHandler*>> featureHandlerList;

// row 3: reader-handler list
constinit LoadTimeGlobal<RkgArray<RkReaderHandler*>> readerHandlerList;

// row 4: empty result-item list of feature tables without items (never filled)
constinit LoadTimeGlobal<RkFeatureTable::ItemList> featureTableEmptyResultItems;

// row 5: empty reference-item list of feature tables without items (never filled)
constinit LoadTimeGlobal<RkFeatureTable::ItemList> featureTableEmptyReferenceItems;

// row 6: first compressed-geometry pointer list
constinit LoadTimeGlobal<RkgArray<void*>> firstCompressedGeometryList;

// row 7: second compressed-geometry pointer list
constinit LoadTimeGlobal<RkgArray<void*>> secondCompressedGeometryList;

// row 8: UV box of the triangulation engine, empty
constinit LoadTimeGlobal<Box2> triangulationUvBox;

// row 9: 3D box of the B-rep tessellation driver, empty
constinit LoadTimeGlobal<Box3> tessellationBox;

// row 10: empty point list
constinit LoadTimeGlobal<RkgArray<Point3>> emptyPointList;

// row 11: Matrix4Multiply scratch (RkMatrix, identity)
constinit LoadTimeGlobal<RkMatrix> matrixMultiplyScratch;

// row 12: plot list
constinit LoadTimeGlobal<RkgArray<void*>> plotList;

// row 13: default colour (RkRgbColor (0, 0, 0))
constinit LoadTimeGlobal<RkRgbColor> defaultColor;

// row 14: standard vector-picture pattern sizes; plain values, nothing to clean up
constexpr Point2 kUndefinedPatternSize{-1.0, -1.0};
constexpr Point2 kInchPatternSize{25.4, 25.4};
constinit const std::array<Point2, palvex::detail::kStandardPatternKindCount> standardPatternSizes = {
    kUndefinedPatternSize, kUndefinedPatternSize, kUndefinedPatternSize, kUndefinedPatternSize, kUndefinedPatternSize,
    kUndefinedPatternSize, kUndefinedPatternSize, kInchPatternSize,      kInchPatternSize};

// row 15: default drawing transformation (RkMatrix, identity)
constinit LoadTimeGlobal<RkMatrix> defaultDrawingTransformation;

// row 16: shared default B-rep model (RkBrepModel, default constructed)
constinit LoadTimeGlobal<RkBrepModel> defaultBrepModel;

// row 17: output-function table. Constant-initialised with the reporting
// state, so a print works even before the load routine; the table itself has
// nothing to clean up, the reporting state frees its trace-file name.
// The word whose address slot 13 hands to receivers as their context.
constinit std::uint32_t outputContextWord = 0;
constinit RkOutputFunctions outputFunctions = palvex::detail::MakeDefaultOutputFunctions(&outputContextWord);
constinit ConstantGlobal<palvex::detail::ReportState> reportState;

// rows 18 to 20: NURBS toolkit statics (the toolkit's own default objects)

// session globals: session pointer and the session's placeholders; plain
// pointers, null until a session sets them, with nothing to clean up
constinit palvex::detail::SessionGlobals sessionGlobals;

// The base entities reach the classes above them through these; installed
// before any row is built, since rows are entities.
void InstallBaseHooks() {
    palvex::detail::InstallLinkedItemAccess(palvex::detail::MarkupLinkedItemAccess());
    palvex::detail::InstallMarkupViewAccess(palvex::detail::ViewPlaneAccess());
    palvex::detail::RegisterOwnableCloner(kRkRepresentationItemType, &palvex::detail::CloneRepresentationItem);
    palvex::detail::RegisterOwnableCloner(kRkAnimationLibraryType, &palvex::detail::CloneAnimationLibrary);
    palvex::detail::RegisterOwnableCloner(kRkCsgBooleanOperandType, &palvex::detail::CloneCsgOperand);
    palvex::detail::InstallStepWriter(
        [](RkStep* object, void* argument) { return CallWriterEntry(kRkStepWriter, object, argument); });
    palvex::detail::InstallBrepFaceAccess(palvex::detail::BrepDataFaceAccess());
}

// The topology reaches the B-rep services above it through these; installed
// with the base hooks, before any row is built.
void InstallTopologyHooks() { palvex::detail::InstallBrepServiceAccess(palvex::detail::EvaluatorBrepServices()); }

// The coedge UV sampler projects through the tessellators' projection, which
// sits on a floor above it.
void InstallTriangulationHooks() {
    palvex::detail::InstallSurfaceProjectionAccess(palvex::detail::SurfaceProjectionAccess{
        &ProjectPointOnSurface, &palvex::detail::ProjectWalkFootOnClosedSurface});
}

void BuildLoadTimeGlobals() {
    InstallBaseHooks();
    InstallTopologyHooks();
    InstallTriangulationHooks();
    CleanupStack& cleanups = palvex::detail::LibraryCleanups();
    emptyConnexList.Build(cleanups);               // row 1
    featureHandlerList.Build(cleanups);            // row 2
    readerHandlerList.Build(cleanups);             // row 3
    featureTableEmptyResultItems.Build(cleanups);     // row 4
    featureTableEmptyReferenceItems.Build(cleanups);  // row 5
    firstCompressedGeometryList.Build(cleanups);   // row 6
    secondCompressedGeometryList.Build(cleanups);  // row 7
    triangulationUvBox.Build(cleanups);            // row 8
    tessellationBox.Build(cleanups);               // row 9
    emptyPointList.Build(cleanups);                // row 10
    matrixMultiplyScratch.Build(cleanups);         // row 11
    plotList.Build(cleanups);                      // row 12
    defaultColor.Build(cleanups, 0.0f, 0.0f, 0.0f);  // row 13
    // row 14: constant
    defaultDrawingTransformation.Build(cleanups);  // row 15
    defaultBrepModel.Build(cleanups);              // row 16
    reportState.Register(cleanups);                // row 17
    // build rows 18 to 20
    // session globals: constant-initialised, nothing to build
}

class LibraryLifetime {
public:
    LibraryLifetime() {
        BuildLoadTimeGlobals();
        DllMain(nullptr, DLL_PROCESS_ATTACH, nullptr);
    }
    ~LibraryLifetime() {
        DllMain(nullptr, DLL_PROCESS_DETACH, nullptr);
        palvex::detail::LibraryCleanups().RunAll();
    }
    LibraryLifetime(const LibraryLifetime&) = delete;
    LibraryLifetime& operator=(const LibraryLifetime&) = delete;
};

// 101 is the first priority open to programs: before every unprioritised
// initialiser of the library.
const LibraryLifetime libraryLifetime __attribute__((init_priority(101)));

}  // namespace

namespace palvex::detail {

RkgArray<RkFeatureFunctionsHandler*>& FeatureHandlerList() { return featureHandlerList.Get(); }
RkgArray<RkReaderHandler*>& ReaderHandlerList() { return readerHandlerList.Get(); }
RkgArray<void*>& FirstCompressedGeometryList() { return firstCompressedGeometryList.Get(); }
RkgArray<void*>& SecondCompressedGeometryList() { return secondCompressedGeometryList.Get(); }
Box2& TriangulationUvBox() { return triangulationUvBox.Get(); }
Box3& TessellationBox() { return tessellationBox.Get(); }
RkgArray<Point3>& EmptyPointList() { return emptyPointList.Get(); }
RkgArray<void*>& PlotList() { return plotList.Get(); }
RkMatrix& MatrixMultiplyScratch() noexcept { return matrixMultiplyScratch.Get(); }
const RkMatrix& DefaultDrawingTransformation() noexcept { return defaultDrawingTransformation.Get(); }
const RkRgbColor& DefaultRgbColor() noexcept { return defaultColor.Get(); }
const RkBrepModel& DefaultBrepModel() noexcept { return defaultBrepModel.Get(); }
const RkBrepData::ConnexList& EmptyConnexList() noexcept { return emptyConnexList.Get(); }
const RkFeatureTable::ItemList& FeatureTableEmptyResultItems() noexcept { return featureTableEmptyResultItems.Get(); }
const RkFeatureTable::ItemList& FeatureTableEmptyReferenceItems() noexcept {
    return featureTableEmptyReferenceItems.Get();
}

const std::array<Point2, kStandardPatternKindCount>& StandardPatternSizes() noexcept { return standardPatternSizes; }

RkOutputFunctions& OutputTable() { return outputFunctions; }
ReportState& Reporting() { return reportState.Get(); }
void* OutputContextWord() { return &outputContextWord; }
SessionGlobals& SessionState() noexcept { return sessionGlobals; }

}  // namespace palvex::detail
