/*
 * Applies a mask of options to a model file that has been read: it strips attributes, takes out
 * unwanted kinds of items, asks for conversions and recentres the model.
 * SetOptionsFromReadParameters builds the mask, and ApplyOptions then gathers one record per
 * distinct part definition, with the occurrences that use it, and processes the records in turn.
 * While a part is filtered, what leaves it is listed in the record's removed entities, and the
 * links to those entities are cut once the list is complete. Recentring comes last, because it
 * takes the whole list of records and the gathered views.
 */
#include "model/structure/RkModelFileHelper.h"

#include <cmath>
#include <cstdint>

#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/util/RkCountedArrayRemoval.h"
#include "base/RkCyclicReferenceFathers.h"
#include "base/RkTypeIds.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkSet.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "model/structure/RkBrepConversionOptions.h"
#include "model/RkGeometricSet.h"
#include "model/structure/RkModellerAttributeMaintenance.h"
#include "model/structure/RkModelRecentring.h"
#include "base/util/RkWalkDepth.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "tessellation/prc/RkBaseTessData.h"

namespace {

// Type ids given to IsOfType. The curve, old solid model and old surface ids are also matched
// against the filtered types of the read options, and the last two serve nowhere else here.
constexpr std::uint32_t kCurveType = 1000052;
constexpr std::uint32_t kOldSolidModelType = 1000025;
constexpr std::uint32_t kOldSurfaceType = 1000053;
constexpr std::uint32_t kPointType = 1000051;
constexpr std::uint32_t kPointSetType = 1000068;
constexpr std::uint32_t kPolyWireType = 1000069;
constexpr std::uint32_t kMarkupType = 1000601;
constexpr std::uint32_t kDirectionType = 1000064;
constexpr std::uint32_t kCoordinateSystemType = 1000062;
constexpr std::uint32_t kPlaneType = 1000055;
constexpr std::uint32_t kGeometricSetType = 1000054;

// Keys of additional data entries. The first marks the entry that holds the modeller attributes,
// which is thinned out; entries under the others are dropped whole when attributes are stripped.
constexpr std::uint32_t kModellerAttributesKey = 11000;
constexpr std::uint32_t kPhysicalPropertyKey = 201;
constexpr std::uint32_t kFirstDerivedPropertyKey = 10500;
constexpr std::uint32_t kLastDerivedPropertyKey = 10503;
// 24690.0, compared with the diagonal of a curve's box: a curve of exactly this size stays, a
// larger one leaves.
constexpr double kConstructionSizeLimit = 12345.0 * 2.0;

constexpr RkWChar kReservedPrefix[] = u"__PRC_RESERVED_ATTRIBUTE";

bool Has(std::uint32_t options, std::uint32_t bit) { return (options & bit) != 0; }

// The options live in the helper, not in the record, so a record made without an owner raises here
// before anything is filtered.
std::uint32_t OptionsOf(const RkPartDefinitionRecord& record) {
    if (record.owner == nullptr) {
        RaiseStrongAssert();
    }
    return record.owner->GetOptions();
}

// The prefix counts only at the very start of the title. A title without text is not reserved, so
// its attribute is stripped.
bool IsReservedTitle(const RkString& title) {
    return title.GetText() != nullptr && title.Find(kReservedPrefix) == 0;
}

// True when no attribute is left.
bool KeepReservedAttributes(RkArrayOfModellerAttributes& array) {
    // The index moves on only past an attribute that stays, since a removal brings the next one to
    // the same place. With one reserved title followed by two others, both removals happen at
    // index 1 and the result is false.
    std::uint32_t index = 0;
    while (index < array.attributes.size) {
        if (IsReservedTitle(array.attributes[static_cast<std::int32_t>(index)].GetTitle())) {
            ++index;
        } else {
            RemoveModellerAttributeAt(array.attributes, index);
        }
    }
    return array.attributes.size == 0;
}

// Both ends of the range belong to it: 10500 and 10503 match, 10504 does not.
bool IsDerivedPropertyKey(std::uint32_t key) {
    return key == kPhysicalPropertyKey || (key >= kFirstDerivedPropertyKey && key <= kLastDerivedPropertyKey);
}

// True when the entry leaves the list.
bool StripEntry(RkgAdditionalData* entry) {
    // An entry whose second flag is zero stays whatever its key, and so does an empty slot.
    if (entry == nullptr || entry->GetFlag2() == 0) {
        return false;
    }
    const std::uint32_t key = entry->GetKey();
    if (IsDerivedPropertyKey(key)) {
        return true;
    }
    // The type is tested as well as the key because the cast below is unchecked.
    if (key != kModellerAttributesKey || !entry->IsOfType(kRkArrayOfModellerAttributesType)) {
        return false;
    }
    // The array is thinned in place, so the entry can stay in the list with fewer attributes than
    // before.
    return KeepReservedAttributes(*static_cast<RkArrayOfModellerAttributes*>(entry));
}

void StripIfAsked(std::uint32_t options, RkgObjectWithAdditionalData* object) {
    if (Has(options, RkModelFileHelper::StripAttributes)) {
        StripNonReservedAttributes(object);
    }
}

// An item without base data counts as shown.
bool IsHidden(const RkRepresentationItem& item) {
    const RkSpecificBaseData* base = item.GetSpecificBaseData();
    return base != nullptr && (base->GetBehaviour() & RkGraphics::kShowBit) == 0;
}

bool IsConstructionKind(const RkRepresentationItem& item) {
    return item.IsOfType(kDirectionType) || item.IsOfType(kCoordinateSystemType) || item.IsOfType(kPlaneType);
}

double Diagonal(const Point3& min, const Point3& max) {
    const double dx = max.x - min.x;
    const double dy = max.y - min.y;
    const double dz = max.z - min.z;
    return std::sqrt(dx * dx + dy * dy + dz * dz);
}

// The diagonal of the curve's own box, else of its PRC tessellation's points
// (the empty box, 2.0, without coordinates); -1 when it has neither.
double CurveSize(RkRepresentationItem& curve) {
    // The box starts inverted in x, from 1 to -1. A return of 0 means that the curve filled it;
    // anything else falls through to the tessellation.
    double box[6] = {1.0, 0.0, 0.0, -1.0, 0.0, 0.0};
    if (curve.ComputeBoundingBox(box, 0) == 0) {
        return Diagonal(Point3(box[0], box[1], box[2]), Point3(box[3], box[4], box[5]));
    }
    const RkBaseTessData* tessellation = curve.BaseTessData();
    if (tessellation == nullptr) {
        // A negative size is below the limit, so a curve that cannot be measured is kept.
        return -1.0;
    }
    Box3 points;
    tessellation->ComputeBoundingBox(points, 0);
    return Diagonal(points.min, points.max);
}

// Declared ahead because the filters of the two kinds of set call it for their members, and it
// calls them for nested sets.
bool FilterAt(RkPartDefinitionRecord& record, RkRepresentationItem* item, std::uint32_t depth);

RkRepresentationItem* MemberAt(RkGeometricSet::MemberList& list, std::uint32_t index) {
    RkRepresentationItem* member = list[static_cast<std::int32_t>(index)].GetPointer();
    if (member == nullptr) {
        RaiseStrongAssert();
    }
    return member;
}

// Every member joins the removed entities; the list is freed.
void RemoveAllMembers(RkPartDefinitionRecord& record, RkGeometricSet::MemberList& list) {
    // The members are recorded while the list still holds them. They are not filtered one by one:
    // a nested set is listed as a whole, without its own members.
    for (std::uint32_t index = 0; index < list.size; ++index) {
        record.AddRemovedEntity(MemberAt(list, index));
    }
    list.Clear();
}

// Removes the first member the filter takes; true when one left.
bool FilterFirstMember(RkPartDefinitionRecord& record, RkGeometricSet::MemberList& list, std::uint32_t depth) {
    // A member that the filter takes is already among the removed entities when FilterAt returns
    // true, so only its place in the list is left to drop. The search starts from the front at
    // each call.
    for (std::uint32_t index = 0; index < list.size; ++index) {
        if (FilterAt(record, MemberAt(list, index), depth)) {
            palvex::detail::RemoveCountedPtrAt(list, index);
            return true;
        }
    }
    return false;
}

bool FilterGeometricSet(RkPartDefinitionRecord& record, RkGeometricSet& set, std::uint32_t depth) {
    const std::uint32_t options = OptionsOf(record);
    // Whole lists go first, so the passes below find nothing left in them to examine.
    if (Has(options, RkModelFileHelper::RemoveWireframe)) {
        RemoveAllMembers(record, set.Points());
        RemoveAllMembers(record, set.Curves());
    }
    if (Has(options, RkModelFileHelper::RemoveSurfaces)) {
        RemoveAllMembers(record, set.Surfaces());
    }
    // One member per list and pass, as long as a pass takes any.
    for (;;) {
        // The three results are kept apart so that each list is searched in every pass. With two
        // removable curves and one removable surface the order of removal is curve, surface,
        // curve. Members that stay are filtered again in later passes, so filtering an item twice
        // must give the same answer.
        const bool second = FilterFirstMember(record, set.Curves(), depth + 1);
        const bool third = FilterFirstMember(record, set.Surfaces(), depth + 1);
        const bool fourth = FilterFirstMember(record, set.Entities(), depth + 1);
        if (!second && !third && !fourth) {
            break;
        }
    }
    // A set that was empty from the start leaves too, unless it carries modeller attributes.
    // Stripping has already run on the set by now, so attributes dropped there no longer keep it.
    if (set.EntityCount() != 0 || set.HasModellerAttributes()) {
        return false;
    }
    record.AddRemovedEntity(&set);
    return true;
}

// The result is true in every case, so that callers can put the call at the end of a chain of
// conditions: the item is recorded only when all the tests before it hold.
bool Remove(RkPartDefinitionRecord& record, RkRepresentationItem* item) {
    record.AddRemovedEntity(item);
    return true;
}

// One walk that stays at a removed position takes the same members, in the
// same order, as restarting after each removal.
bool FilterSet(RkPartDefinitionRecord& record, RkSet& set, std::uint32_t depth) {
    RkSet::ItemList& members = set.Items();
    std::uint32_t index = 0;
    while (index < members.size) {
        if (FilterAt(record, MemberAt(members, index), depth + 1)) {
            palvex::detail::RemoveCountedPtrAt(members, index);
        } else {
            ++index;
        }
    }
    // The same rule as for geometric sets: an empty set stays only for the sake of its modeller
    // attributes.
    if (members.size != 0 || set.HasModellerAttributes()) {
        return false;
    }
    return Remove(record, &set);
}

bool FilterBrepModel(RkPartDefinitionRecord& record, RkBrepModel& model) {
    const std::uint32_t options = OptionsOf(record);
    // A model that is neither surface, shell nor solid passes both tests and stays.
    if (Has(options, RkModelFileHelper::RemoveSurfaces) && (model.IsSurface() || model.IsShell())) {
        return Remove(record, &model);
    }
    return Has(options, RkModelFileHelper::RemoveSolids) && model.IsSolid() && Remove(record, &model);
}

bool FilterPolyBrepModel(RkPartDefinitionRecord& record, RkPolyBrepModel& model) {
    const std::uint32_t options = OptionsOf(record);
    if (Has(options, RkModelFileHelper::RemoveSurfaces) && model.IsFacetedShell()) {
        return Remove(record, &model);
    }
    return Has(options, RkModelFileHelper::RemoveSolids) && model.IsFacetedSolid() && Remove(record, &model);
}

// Decides on one item and, for sets, on its members. True means that the item is already recorded
// as removed and that the caller must take it out of its own list; false means that it stays,
// perhaps with fewer members or attributes.
bool FilterAt(RkPartDefinitionRecord& record, RkRepresentationItem* item, std::uint32_t depth) {
    // Checked before anything else, so a set that contains itself raises instead of recursing
    // without end.
    palvex::detail::CheckWalkDepth(depth);
    if (item == nullptr) {
        RaiseStrongAssert();
    }
    const std::uint32_t options = OptionsOf(record);
    // Stripping comes before the tests because the set filters ask whether modeller attributes are
    // left.
    StripIfAsked(options, item);
    // A hidden set leaves whole: its members are neither examined nor listed as removed.
    if (Has(options, RkModelFileHelper::RemoveHidden) && IsHidden(*item)) {
        return Remove(record, item);
    }
    const bool wireframe = item->IsOfType(kPointType) || item->IsOfType(kPointSetType) ||
                           item->IsOfType(kCurveType) || item->IsOfType(kPolyWireType);
    if (wireframe && Has(options, RkModelFileHelper::RemoveWireframe)) {
        return Remove(record, item);
    }
    if (item->IsOfType(kMarkupType) && Has(options, RkModelFileHelper::RemoveMarkups)) {
        return Remove(record, item);
    }
    const bool construction = Has(options, RkModelFileHelper::RemoveConstruction);
    if (construction && IsConstructionKind(*item)) {
        return Remove(record, item);
    }
    if (item->IsOfType(kCurveType) && construction) {
        // Curves are settled here either way. With a diagonal of 30000 the curve is recorded and
        // leaves; with 100 the chain stops at the comparison and it stays. The wireframe test
        // above comes first, so a curve is measured only when wireframe is kept.
        return CurveSize(*item) > kConstructionSizeLimit && Remove(record, item);
    }
    if (item->IsOfType(kGeometricSetType)) {
        return FilterGeometricSet(record, *static_cast<RkGeometricSet*>(item), depth);
    }
    if (item->IsOfType(kRkSetType)) {
        return FilterSet(record, *static_cast<RkSet*>(item), depth);
    }
    if (item->IsOfType(kRkBrepModelType)) {
        return FilterBrepModel(record, *static_cast<RkBrepModel*>(item));
    }
    if (item->IsOfType(kRkPolyBrepModelType)) {
        return FilterPolyBrepModel(record, *static_cast<RkPolyBrepModel*>(item));
    }
    return false;
}

using EntityReferenceList = RkgArray<RkgCountedPtr<RkStepEntityReference>>;

// Drops each reference that points to this very object; the comparison is by address. An empty
// slot in the list raises.
void RemoveReferencesTo(EntityReferenceList& references, const RkPRCAllBase* entity) {
    std::uint32_t index = 0;
    while (index < references.size) {
        const RkStepEntityReference* reference = references[static_cast<std::int32_t>(index)].GetPointer();
        if (reference == nullptr) {
            RaiseStrongAssert();
        }
        if (reference->GetReferencedEntity() == entity) {
            palvex::detail::RemoveCountedPtrAt(references, index);
        } else {
            ++index;
        }
    }
}

// Clearing a link takes its holder off the entity's fathers, so the walk
// runs over a copy of them.
void CutFatherLinksTo(RkPRCAllBase* entity) {
    const RkArrayOfCyclicReferenceFathers* record = CyclicReferenceFathers(entity);
    if (record == nullptr) {
        return;
    }
    RkgArray<RkgCountedPtr<RkPRCAllBase>> fathers;
    // The copy holds counted pointers, so the fathers also stay alive while their links are
    // cleared.
    for (std::uint32_t index = 0; index < record->GetCount(); ++index) {
        fathers.Append(RkgCountedPtr<RkPRCAllBase>(record->GetFather(index)));
    }
    for (std::uint32_t index = 0; index < fathers.size; ++index) {
        RkPRCAllBase* father = fathers[static_cast<std::int32_t>(index)].GetPointer();
        if (father == nullptr) {
            RaiseStrongAssert();
        }
        std::uint32_t count = 0;
        RkgCountedPtr<RkMarkupLinkedItem>* links = father->GetLinkedItems(count);
        for (std::uint32_t link = 0; link < count; ++link) {
            if (!links[link]) {
                RaiseStrongAssert();
            }
            // The link itself stays in its father and merely loses its target. Links of the same
            // father to other entities are untouched.
            if (links[link]->GetReferencedEntity() == entity) {
                links[link]->SetReferencedEntity(nullptr);
            }
        }
    }
}

// An entity can be referred to from two sides: by the linked items of its fathers, and by the
// reference lists and entity filters of the occurrences. The occurrences searched are those of
// this record.
void CutLinksTo(RkPartDefinitionRecord& record, RkPRCAllBase* entity) {
    CutFatherLinksTo(entity);
    for (std::uint32_t index = 0; index < record.occurrences.size; ++index) {
        RkProductOccurence* occurrence = record.occurrences[static_cast<std::int32_t>(index)].GetPointer();
        if (occurrence == nullptr) {
            RaiseStrongAssert();
        }
        RemoveReferencesTo(occurrence->EntityReferences(), entity);
        if (RkFilter* filter = occurrence->GetEntityFilter()) {
            RemoveReferencesTo(filter->entityItem.entities, entity);
        }
    }
}

void FilterPartItems(RkPartDefinitionRecord& record, RkPartDefinition& part) {
    // One walk that stays at a removed position lists the same removals as
    // restarting after each.
    std::uint32_t index = 0;
    // The size is read anew at each turn because removals shrink the list. Each item that leaves
    // has been recorded by FilterAt before the part lets go of it.
    while (index < part.RepresentationItems().size) {
        RkRepresentationItem* item = part.RepresentationItems()[static_cast<std::int32_t>(index)].GetPointer();
        if (FilterAt(record, item, 0)) {
            part.RemoveRepresentationItemAt(index);
        } else {
            ++index;
        }
    }
}

RkBrepConversionOptions ConversionRequestOptions() {
    RkBrepConversionOptions options;
    options.updateUVDomains = options.createUVCurves = options.rebuildThroughKitIfFlagged = options.forceKitRebuild = 1;
    options.repairUVCurvesThroughKit = options.computeUVCurves = options.unshareGeometry = 1;
    options.approximationFlag1 = options.unitizeUVDomains = 0;
    options.tolerance = options.unitScale = options.targetScale = 0.0;
    return options;
}

// Every B-rep model among the part's items and their sub-items is converted;
// the results replace nothing and die with the step (reads replace through
// RkPartDefinition::ConvertItems). Parts with feature-based entities are left.
void ConvertRequestedModels(RkPartDefinition& part) {
    if (part.FeatureBasedEntities().size != 0) {
        return;
    }
    RkgArray<RkRepresentationItem*> listed;
    const RkPartDefinition::ItemList& items = part.RepresentationItems();
    for (std::uint32_t index = 0; index < items.size; ++index) {
        items[static_cast<std::int32_t>(index)].Get()->CollectItems(listed);
    }
    const RkBrepConversionOptions options = ConversionRequestOptions();
    // One slot per listed item, so both lists share their index; slots of items that are not B-rep
    // models stay empty.
    RkgArray<RkgCountedPtr<RkBrepModel>> converted(listed.size);
    for (std::uint32_t index = 0; index < listed.size; ++index) {
        RkRepresentationItem& item = palvex::detail::NonNull(listed[static_cast<std::int32_t>(index)]);
        if (!item.IsOfType(kRkBrepModelType)) {
            continue;
        }
        // Starts null, so a conversion that makes nothing leaves its slot empty.
        RkBrepModel* made = nullptr;
        static_cast<RkBrepModel&>(item).CreateConverted(options, made);
        converted[static_cast<std::int32_t>(index)] = made;
    }
}

// A template because markups and annotation items come in different list types; both are stored as
// counted pointers to the common base.
template <class List>
void AppendAll(RkPartDefinitionRecord::RemovedList& removed, const List& list) {
    for (std::uint32_t index = 0; index < list.size; ++index) {
        removed.Append(RkgCountedPtr<RkPRCAllBase>(list[static_cast<std::int32_t>(index)].GetPointer()));
    }
}

template <class List>
void StripAll(const List& list) {
    for (std::uint32_t index = 0; index < list.size; ++index) {
        StripNonReservedAttributes(list[static_cast<std::int32_t>(index)].GetPointer());
    }
}

// A view without display parameters is not flagged, while a null view raises.
bool HasFlaggedParameters(const RkView* view) {
    if (view == nullptr) {
        RaiseStrongAssert();
    }
    const RkSceneDisplayParameters* parameters = view->GetSceneDisplayParameters();
    return parameters != nullptr && parameters->secondFlag != 0;
}

void GatherFlaggedViews(const RkViewList& source, RkViewList& views) {
    for (std::uint32_t index = 0; index < source.size; ++index) {
        const RkgCountedPtr<RkView>& view = source[static_cast<std::int32_t>(index)];
        if (HasFlaggedParameters(view.GetPointer())) {
            views.Append(view);
        }
    }
}

}  // namespace

// Starts from an empty mask, so options set earlier are lost. The read options say what to keep,
// which is why a zero there sets a removal bit here.
void RkModelFileHelper::SetOptionsFromReadParameters(const StandardReadOptions& readOptions) {
    options = 0;
    if (readOptions.HiddenObjects == 0) {
        options |= RemoveHidden;
    }
    if (readOptions.ConstructionAndReferences == 0) {
        options |= RemoveConstruction;
    }
    if (readOptions.PMI3D == 0) {
        options |= RemoveMarkups;
    }
    if (readOptions.Attributes == 0) {
        options |= StripAttributes;
    }
    // The number is placed in the mask from the conversion shift upwards; 0 asks for no
    // conversion.
    options |= readOptions.OptionNumber2 << kConversionShift;
    if (readOptions.OptionFlag4 != 0) {
        options |= RecentreModel;
    }
    // The type list counts only when it names what to exclude. This return skips all that follows,
    // so options that do not depend on the list must be set above it.
    if (readOptions.FilterExcludes == 0) {
        return;
    }
    for (std::uint32_t index = 0; index < readOptions.FilteredTypes.size; ++index) {
        // A list of 1000052 and 1000025 adds RemoveWireframe and RemoveSolids; ids other than
        // these three are ignored. The curve id stands for all wireframe, so points, point sets
        // and poly wires leave with the curves.
        switch (readOptions.FilteredTypes[static_cast<std::int32_t>(index)]) {
        case kCurveType: options |= RemoveWireframe; break;
        case kOldSolidModelType: options |= RemoveSolids; break;
        case kOldSurfaceType: options |= RemoveSurfaces; break;
        default: break;
        }
    }
}

std::uint32_t RkModelFileHelper::ApplyOptions() {
    if (options == 0) {
        return 0;
    }
    // The file is needed only when there is something to do: with no options set, a helper without
    // a file returns 0 above.
    if (modelFile == nullptr) {
        RaiseStrongAssert();
    }
    // The records live until the end of this call, and with them the removed entities they list.
    RkPartDefinitionRecordList records;
    RkViewList views;
    CollectPartDefinitionRecords(*this, records, views);
    for (std::uint32_t index = 0; index < records.size; ++index) {
        ProcessPartDefinitionRecord(records[static_cast<std::int32_t>(index)]);
    }
    // Each part's box was computed while its record was processed, so this must follow the loop.
    if (Has(options, RecentreModel)) {
        palvex::detail::RecentreModel(*modelFile, records, views);
    }
    return 0;
}

// Makes one record per distinct part definition, in the order of first use, and appends the
// flagged views when recentring is asked. For each occurrence, firstUses gives the index of the
// first occurrence with the same part. For parts P, Q, P it is 0, 1, 0: two records are made, and
// the third occurrence joins the first record.
std::uint32_t CollectPartDefinitionRecords(RkModelFileHelper& owner, RkPartDefinitionRecordList& records,
                                           RkViewList& views) {
    RkModelFile* file = owner.GetModelFile();
    if (file == nullptr) {
        RaiseStrongAssert();
    }
    const std::uint32_t options = owner.GetOptions();
    const bool recentre = Has(options, RkModelFileHelper::RecentreModel);
    RkProductOccurenceList occurrences;
    RkgArray<std::uint32_t> firstUses;
    file->CollectProductOccurences(occurrences, &firstUses, true);
    // Record numbers fall behind occurrence numbers as soon as an occurrence has no part or
    // repeats one. If the first of three has none and the others share P, P's record is number 0
    // though its first use is 1. Only the entries of first uses are filled in.
    RkgArray<std::uint32_t> recordAt(occurrences.size);
    for (std::uint32_t k = 0; k < occurrences.size; ++k) {
        const RkgCountedPtr<RkProductOccurence>& occurrence = occurrences[static_cast<std::int32_t>(k)];
        if (!occurrence) {
            RaiseStrongAssert();
        }
        // Done before the part is looked at, so the views of occurrences without a part are
        // gathered too.
        if (recentre) {
            GatherFlaggedViews(occurrence->Views(), views);
        }
        const RkgCountedPtr<RkPartDefinition>& part = occurrence->GetEffectivePartDefinition();
        const auto first = static_cast<std::int32_t>(firstUses[static_cast<std::int32_t>(k)]);
        // A first use later than k would lead to a record that does not exist yet, so it is passed
        // over like a missing part.
        if (!part || first < 0 || static_cast<std::uint32_t>(first) > k) {
            continue;
        }
        if (static_cast<std::uint32_t>(first) == k) {
            RkPartDefinitionRecord record(part, &owner);
            record.occurrences.Append(occurrence);
            recordAt[static_cast<std::int32_t>(k)] = records.size;
            records.Append(record);
            // At the first use only, so the views of a shared part are not gathered again for each
            // of its occurrences.
            if (recentre) {
                GatherFlaggedViews(part->Views(), views);
            }
            continue;
        }
        records[static_cast<std::int32_t>(recordAt[first])].occurrences.Append(occurrence);
    }
    // The occurrences are stripped here, including those without a part; processing a record
    // strips the part and its contents.
    if (Has(options, RkModelFileHelper::StripAttributes)) {
        StripAll(occurrences);
    }
    return 0;
}

// The order of steps matters: markups are gathered before they are cleared, items are filtered
// before conversion and boxing, and links are cut only when the list of removed entities is
// complete.
std::uint32_t ProcessPartDefinitionRecord(RkPartDefinitionRecord& record) {
    RkPartDefinition* part = record.partDefinition.GetPointer();
    if (part == nullptr) {
        RaiseStrongAssert();
    }
    const std::uint32_t options = OptionsOf(record);
    StripIfAsked(options, part);
    if (Has(options, RkModelFileHelper::RemoveDrawings)) {
        part->ClearDrawings();
    }
    RkMarkupList markups;
    RkAnnotationEntityList annotationItems;
    part->CollectMarkups(markups, &annotationItems);
    if (Has(options, RkModelFileHelper::RemoveMarkups)) {
        // Recorded before the part clears them, so that the links to them are cut below along with
        // those to the removed items.
        AppendAll(record.removedEntities, markups);
        AppendAll(record.removedEntities, annotationItems);
        part->ClearAnnotationEntities();
        part->ClearMarkups();
        part->ClearViews();
    }
    FilterPartItems(record, *part);
    // Any nonzero value in the conversion bits starts the conversion; the value itself chooses
    // nothing here.
    if ((options & RkModelFileHelper::ConversionRequest) != 0) {
        ConvertRequestedModels(*part);
    }
    // Computed after the filter, when the part holds only the items that stay.
    if (Has(options, RkModelFileHelper::RecentreModel)) {
        palvex::detail::ComputePartBox(record);
    }
    // The record still holds each entity here, so its pointer is valid for the comparisons even if
    // nothing else keeps it.
    for (std::uint32_t index = 0; index < record.removedEntities.size; ++index) {
        CutLinksTo(record, record.removedEntities[static_cast<std::int32_t>(index)].GetPointer());
    }
    if (Has(options, RkModelFileHelper::StripAttributes)) {
        // The lists are gathered again because those from above may name markups that have since
        // been cleared from the part.
        markups.Clear();
        annotationItems.Clear();
        part->CollectMarkups(markups, &annotationItems);
        StripAll(markups);
        StripAll(annotationItems);
    }
    return 0;
}

// Entry for a single item, at depth 0. On true the item is recorded as removed, but taking it out
// of its list is left to the caller.
bool FilterRepresentationItem(RkPartDefinitionRecord& record, RkRepresentationItem* item) {
    return FilterAt(record, item, 0);
}

// Works on the object's own additional data and does not descend into members. A null object
// raises; one without a list is left as it is.
void StripNonReservedAttributes(RkgObjectWithAdditionalData* object) {
    if (object == nullptr) {
        RaiseStrongAssert();
    }
    RkgAdditionalDataList* list = object->AdditionalDataList();
    if (list == nullptr) {
        return;
    }
    std::uint32_t index = 0;
    while (index < list->size) {
        if (StripEntry((*list)[static_cast<std::int32_t>(index)].GetPointer())) {
            palvex::detail::RemoveCountedPtrAt(*list, index);
        } else {
            ++index;
        }
    }
    // An emptied list is taken off the object, so the object ends with no list instead of an empty
    // one. The local pointer must not be used after this.
    if (list->size == 0) {
        object->SetAdditionalDataList(nullptr);
    }
}
