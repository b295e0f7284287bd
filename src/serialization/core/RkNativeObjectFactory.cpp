// The native factory's table of classes and the upgrade of legacy objects
// to their present-day equivalents once they have read themselves.

#include "serialization/core/RkNativeObjectFactory.h"

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "base/util/ThreadNestingScope.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "geometry/RkPoint.h"
#include "model/RkGeometricSet.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldFeatureBasedEntity.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/brep/RkOldSurface.h"
#include "geometry/references/RkLinkedItem.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkProductRelationship.h"
#include "serialization/core/RkDeserialization.h"
#include "serialization/core/RkDeserializationContext.h"
#include "serialization/core/RkObsoleteRecords.h"
#include "serialization/core/RkTopoItemTable.h"
#include "topology/RkTopoItem.h"
#include "visual/drawing/RkDrawing.h"
#include "visual/drawing/RkDrawingSheet.h"
#include "visual/drawing/RkDrawingBlock.h"
#include "visual/drawing/RkDrawingView.h"
#include "visual/drawing/RkDrwEntity.h"
#include "visual/drawing/RkDrwOperator.h"

namespace {

// The obsolete fathers record, which only streams below this version carry.
constexpr std::uint32_t kObsoleteFathersType = 1000610;
constexpr std::uint32_t kObsoleteFathersVersion = 3101;
// The converter's answer for a kind it does not handle.
constexpr std::uint32_t kNotConverted = 20;
// Build the face list of every face of a converted model.
constexpr std::uint32_t kAllFaces = 0xFFFFFFFF;
// Records nest through their entries (a pointer attribute's entity, an
// obsolete fathers record's objects): a hostile stream must not exhaust the
// stack.
constexpr std::uint32_t kMostNesting = 64;

// The factory records being read.
struct FactoryReads {};

using Creator = RkStep* (*)();

// The library's classes allocate without throwing: null when memory runs out.
template <class T>
RkStep* Create() {
    return new T();
}

// A plane item without data, which its read fills.
RkStep* CreateEmptyPlane() { return new RkPlane(nullptr); }

struct Row {
    std::uint32_t typeId;
    Creator create;
};

// One row per class whose native record its own Deserialize reads; the
// classes of each family add theirs in a block of their own.
constexpr Row kRows[] = {
    // The empty record: no object.
    {0, nullptr},
    // Transformations and coordinate systems.
    {kRkCoordinateSystemType, Create<RkCoordinateSystem>},
    // Product relationships and the data of their links.
    {kRkProductRelationshipType, &Create<RkProductRelationship>},
    {kRkLinkedItemDataType, &Create<RkLinkedItemData>},
    // Points, curves, directions and geometric sets.
    {kRkPointType, &Create<RkPoint>},
    {kRkCurveType, &Create<RkCurve>},
    {kRkGeometricSetType, &Create<RkGeometricSet>},
    {kRkOldCompositeCurveType, &Create<RkOldCompositeCurve>},
    {kRkOldPolyLineType, &Create<RkOldPolyLine>},
    {kRkDirectionType, &Create<RkDirection>},
    // Legacy solid and surface models, surfaces and the plane item.
    {kRkOldManifoldSolidBrepType, &Create<RkOldManifoldSolidBrep>},
    {kRkOldShellBasedSurfaceModelType, &Create<RkOldShellBasedSurfaceModel>},
    {kRkOldFacetedSolidBrepType, &Create<RkOldFacetedSolidBrep>},
    {kRkOldFacetedSurfaceType, &Create<RkOldFacetedSurface>},
    {kRkPlaneType, &CreateEmptyPlane},
    {kRkOldUntrimmedSurfaceType, &Create<RkOldUntrimmedSurface>},
    {kRkOldTrimmedSurfaceType, &Create<RkOldTrimmedSurface>},
    {kRkOldCsgSolidType, &Create<RkOldCsgSolid>},
    {kRkOldFacetedCsgSolidType, &Create<RkOldFacetedCsgSolid>},
    {kRkOldFeatureBasedSolidType, &Create<RkOldFeatureBasedSolid>},
    {kRkOldFeatureBasedEntityType, &Create<RkOldFeatureBasedEntity>},
    // Product-tree nodes and product definitions.
    {kRkProductDefinitionType, &Create<RkProductDefinition>},
    {kRkProductOccurenceType, &Create<RkProductOccurence>},
    {kRkPartDefinitionType, &Create<RkPartDefinition>},
    // Drawings: blocks and operators, the drawing, its sheets and views.
    {kRkDrawingBlockType, &Create<RkDrawingBlock>},
    {kRkDrwOperatorType, &Create<RkDrwOperator>},
    {kRkDrawingType, &Create<RkDrawing>},
    {kRkDrawingSheetType, &Create<RkDrawingSheet>},
    {kRkDrawingViewType, &Create<RkDrawingView>},
};

const Row* FindRow(std::uint32_t typeId) {
    for (const Row& row : kRows) {
        if (row.typeId == typeId && row.create != nullptr) {
            return &row;
        }
    }
    return nullptr;
}

std::uint32_t Failed(RkDeserialization& stream, std::uint32_t code) {
    stream.Fail(code);
    return 0;
}

std::uint32_t ReadObsoleteFathers(RkDeserialization& stream, RkgCountedPtr<RkgCountedObjectWithType>& out) {
    if (stream.GetVersion() >= kObsoleteFathersVersion) {
        return Failed(stream, kRkgInputDamaged);
    }
    RkgCountedPtr<RkArrayOfCyclicReferenceFathers> fathers;
    const std::uint32_t read = ReadObsoleteFathersRecord(stream, fathers);
    out = fathers.GetPointer();
    return read;
}

// A legacy curve stands for a plain curve; references to it resolve to
// that curve.
std::uint32_t ReplaceLegacyCurve(RkDeserialization& stream, RkCurve& legacy,
                                 RkgCountedPtr<RkgCountedObjectWithType>& out) {
    if (legacy.Deserialize(stream) == 0) {
        return PALVEX_TRACE_READ();
    }
    RkgCountedPtr<RkCurve> curve(new RkCurve(legacy));
    if (curve.GetPointer() == nullptr) {
        return Failed(stream, kRkgInputMemory);
    }
    if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
        context->AddReadEntity(&legacy, curve.GetPointer());
    }
    out = curve.GetPointer();
    return 1;
}

// A legacy solid or surface read becomes a B-rep model with its face list.
std::uint32_t UpgradeLegacyItem(RkDeserialization& stream, RkgCountedPtr<RkgCountedObjectWithType>& out) {
    auto* item = dynamic_cast<RkRepresentationItem*>(out.GetPointer());
    if (item == nullptr) {
        return 1;
    }
    RkBrepModel* created = nullptr;
    RkSpecificBaseData* record = nullptr;
    const std::uint32_t converted = RkBrepModel::CreateFromOldModel(item, created, record);
    RkgCountedPtr<RkBrepModel> model(created);
    if (converted == kNotConverted) {
        return 1;
    }
    if (converted != 0 || model.GetPointer() == nullptr) {
        out = nullptr;
        return Failed(stream, kRkgInputDamaged);
    }
    if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
        context->AddReadEntity(item, model.GetPointer());
    }
    model->BuildFaceReferences(kAllFaces);
    out = model.GetPointer();
    return 1;
}

}  // namespace

std::uint32_t CreateObjectFromTypeId(RkDeserialization& stream, RkgCountedPtr<RkgCountedObjectWithType>& out) {
    return palvex::detail::CreateObjectFromTypeIdAs(stream, out, true);
}

std::uint32_t palvex::detail::CreateObjectFromTypeIdAs(RkDeserialization& stream,
                                                      RkgCountedPtr<RkgCountedObjectWithType>& out,
                                                      bool upgradeLegacyItems) {
    out = nullptr;
    const palvex::detail::ThreadNestingScope<FactoryReads> scope;
    if (scope.Depth() > kMostNesting) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    std::uint32_t typeId = 0;
    if (stream.ReadTypeId(typeId) == 0) {
        stream.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    if (typeId == 0) {
        return 1;
    }
    if (typeId == kObsoleteFathersType) {
        return ReadObsoleteFathers(stream, out);
    }
    // Topology items come from the topology factory, which reads what some
    // of them carry before their content.
    if (palvex::detail::IsNativeTopologyType(typeId)) {
        RkgCountedPtr<RkTopoItem> item;
        const std::uint32_t read = ReadTopoItemOfType(stream, typeId, item);
        out = item.GetPointer();
        return read;
    }
    const Row* row = FindRow(typeId);
    if (row == nullptr) {
        // Always marked, so that the caller sees the unknown class.
        if (stream.GetInput() != nullptr) {
            stream.GetInput()->SetStatus(kRkgInputDamaged);
        }
        return PALVEX_TRACE_READ();
    }
    RkStep* object = row->create();
    if (object == nullptr) {
        return Failed(stream, kRkgInputMemory);
    }
    out = object;
    if (object->IsOfType(kRkOldCompositeCurveType) || object->IsOfType(kRkOldPolyLineType)) {
        return ReplaceLegacyCurve(stream, *static_cast<RkCurve*>(object), out);
    }
    if (object->Deserialize(stream) == 0) {
        return 0;
    }
    return upgradeLegacyItems ? UpgradeLegacyItem(stream, out) : 1;
}

namespace palvex::detail {

bool IsNativeFactoryType(std::uint32_t typeId) noexcept { return FindRow(typeId) != nullptr; }

}  // namespace palvex::detail
