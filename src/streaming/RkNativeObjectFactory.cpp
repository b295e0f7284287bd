// The native factory's table of classes and the upgrade of legacy objects
// to their present-day equivalents once they have read themselves.

#include "streaming/RkNativeObjectFactory.h"

#include <memory>
#include <new>

#include "base/RkCyclicReferenceFathers.h"
#include "base/RkStep.h"
#include "base/RkTypeIds.h"
#include "base/util/ThreadNestingScope.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkSet.h"
#include "geometry/features/RkCsgSelect.h"
#include "legacy/csg/RkCsgDefaultConstructors.h"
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
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkObsoleteRecords.h"
#include "streaming/RkTopoItemTable.h"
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

// The CSG nodes, primitives and operations and the feature nodes that the
// factory creates through the legacy model's one constructor table; the
// abstract bases and the classes that only live inside a tree are not
// among them.
constexpr std::uint32_t kCsgAndFeatureRows[] = {
    1000104, 1000106, 1000107, 1000108, 1000109, 1000110, 1000111, 1000112, 1000113, 1000114, 1000115, 1000116,
    1000117, 1000118, 1000119, 1000120, 1000121, 1000124, 1000126, 1000127, 1000128, 1000129, 1000130, 1000134,
    1000135, 1000136, 1000137, 1000140, 1000141, 1000142, 1000143, 1000144, 1000203, 1000251, 1000270, 1000276,
    1000277, 1000278, 1000290, 1000291, 1000292, 1000293, 1000294, 1000295,
};

Creator FindCsgCreator(std::uint32_t typeId) {
    for (const std::uint32_t listed : kCsgAndFeatureRows) {
        if (listed == typeId) {
            const auto* row = palvex::detail::FindCsgConstructor(palvex::detail::CsgFamily::Object, typeId);
            return row != nullptr ? row->create : nullptr;
        }
    }
    return nullptr;
}

Creator FindCreator(std::uint32_t typeId) {
    for (const Row& row : kRows) {
        if (row.typeId == typeId && row.create != nullptr) {
            return row.create;
        }
    }
    return FindCsgCreator(typeId);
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

void Record(RkDeserialization& stream, RkPRCAllBase* read, RkPRCAllBase* standIn) {
    if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
        context->AddReadEntity(read, standIn);
    }
}

// A failed conversion: no object, status 1.
std::uint32_t ConversionFailed(RkDeserialization& stream, RkgCountedPtr<RkgCountedObjectWithType>& out) {
    out = nullptr;
    return Failed(stream, kRkgInputDamaged);
}

// A feature-based entity stands for its results: references to the entity
// read resolve to a new empty entity, whose own entry leads to the results,
// which the read entity hands over.
std::uint32_t ReplaceFeatureBasedEntity(RkDeserialization& stream, RkOldFeatureBasedEntity& entity,
                                        RkgCountedPtr<RkgCountedObjectWithType>& out) {
    const RkgCountedPtr<RkOldFeatureBasedEntity> held(&entity);
    RkgCountedPtr<RkOldFeatureBasedEntity> standIn(new RkOldFeatureBasedEntity());
    if (standIn.GetPointer() == nullptr) {
        return ConversionFailed(stream, out);
    }
    Record(stream, &entity, standIn.GetPointer());
    RkgCountedPtr<RkRepresentationItem> result;
    entity.GetResultItem(1, 1, result);
    if (result.GetPointer() == nullptr) {
        return ConversionFailed(stream, out);
    }
    Record(stream, standIn.GetPointer(), result.GetPointer());
    if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
        // The stand-in only names the result: the context keeps it alive.
        context->HoldFactoryEntity(standIn.GetPointer());
    }
    out = result.GetPointer();
    return 1;
}

// Legacy items read become their present-day equivalents: solids and
// surfaces B-rep models with their face lists, faceted items poly B-rep
// models, feature-based entities their results, geometric sets sets. Each
// replacement is recorded for the object read.
std::uint32_t UpgradeLegacyItem(RkDeserialization& stream, RkgCountedPtr<RkgCountedObjectWithType>& out) {
    auto* item = dynamic_cast<RkRepresentationItem*>(out.GetPointer());
    if (item == nullptr) {
        return 1;
    }
    RkBrepModel* created = nullptr;
    RkSpecificBaseData* record = nullptr;
    std::uint32_t converted = RkBrepModel::CreateFromOldModel(item, created, record);
    RkgCountedPtr<RkBrepModel> model(created);
    if (converted == 0) {
        if (model.GetPointer() == nullptr) {
            return ConversionFailed(stream, out);
        }
        Record(stream, item, model.GetPointer());
        model->BuildFaceReferences(kAllFaces);
        out = model.GetPointer();
        return 1;
    }
    if (converted == kNotConverted) {
        RkPolyBrepModel* poly = nullptr;
        converted = RkPolyBrepModel::CreateFromLegacyItem(item, poly);
        const RkgCountedPtr<RkPolyBrepModel> polyModel(poly);
        if (converted == 0) {
            if (polyModel.GetPointer() == nullptr) {
                return ConversionFailed(stream, out);
            }
            Record(stream, item, polyModel.GetPointer());
            out = polyModel.GetPointer();
            return 1;
        }
        if (converted == kNotConverted && item->IsOfType(kRkOldFeatureBasedEntityType)) {
            return ReplaceFeatureBasedEntity(stream, static_cast<RkOldFeatureBasedEntity&>(*item), out);
        }
        if (converted == kNotConverted && item->IsOfType(kRkGeometricSetType)) {
            RkSet* set = nullptr;
            converted = RkSet::CreateFromEntity(item, set);
            const RkgCountedPtr<RkSet> made(set);
            if (converted != 0 || made.GetPointer() == nullptr) {
                return ConversionFailed(stream, out);
            }
            Record(stream, item, made.GetPointer());
            out = made.GetPointer();
            return 1;
        }
    }
    if (converted != kNotConverted) {
        return ConversionFailed(stream, out);
    }
    return 1;
}

// An old second placement of a CSG operand moves the fields read after it:
// it applies once the whole object is there.
void ApplyOldPlacement(RkStep& object, std::uint32_t read) {
    if (auto* const operand = dynamic_cast<RkCsgBooleanOperand*>(&object)) {
        if (const std::unique_ptr<RkCartesianTransformation3d> old = operand->TakeOldPlacement(); old && read != 0) {
            operand->ApplyTransformation(*old);
        }
    }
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
    const Creator create = FindCreator(typeId);
    if (create == nullptr) {
        // Always marked, so that the caller sees the unknown class.
        if (stream.GetInput() != nullptr) {
            stream.GetInput()->SetStatus(kRkgInputDamaged);
        }
        return PALVEX_TRACE_READ();
    }
    RkStep* object = nullptr;
    try {
        object = create();
    } catch (const std::bad_alloc&) {
        object = nullptr;
    }
    if (object == nullptr) {
        return Failed(stream, kRkgInputMemory);
    }
    out = object;
    if (object->IsOfType(kRkOldCompositeCurveType) || object->IsOfType(kRkOldPolyLineType)) {
        return ReplaceLegacyCurve(stream, *static_cast<RkCurve*>(object), out);
    }
    const std::uint32_t read = object->Deserialize(stream);
    ApplyOldPlacement(*object, read);
    if (read == 0) {
        return 0;
    }
    return upgradeLegacyItems ? UpgradeLegacyItem(stream, out) : 1;
}

namespace palvex::detail {

bool IsNativeFactoryType(std::uint32_t typeId) noexcept { return FindCreator(typeId) != nullptr; }

}  // namespace palvex::detail
