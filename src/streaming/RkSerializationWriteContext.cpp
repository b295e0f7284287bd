/*
 * Sets up and tears down the state of a write and hands out the positions and indices it refers
 * to. A context starts from a version, collects objects through PrepareOnce and RegisterEntity,
 * then has AssignWriteIndex step the entity counter as objects are written. The root deletes its
 * child contexts unless they are borrowed, while a linked context is a second, owned context for
 * the same file structure. The guards at the end swap a stream's context, the current scale or the
 * current records and put the old values back, so their lifetimes must nest.
 */
#include "streaming/RkSerializationWriteContext.h"

#include <utility>

#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkTransformation3d.h"
#include "model/RkFileStructure.h"
#include "visual/RkFilter.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "rkgeom/stream/RkgStreamVersion.h"
#include "streaming/ReadEntityTable.h"
#include "streaming/RkSerialization.h"

// The delegated constructor sets both versions to the same number, so the second one has to be
// corrected afterwards, in the body.
RkSerializationWriteContext::RkSerializationWriteContext()
    : RkSerializationWriteContext(GetPRCVersion()) {
    fileInfo.SecondVersion = GetPRCSecondVersion();
}

RkSerializationWriteContext::RkSerializationWriteContext(std::uint32_t version)
    : referencedSubFiles(std::make_unique<RkgArray<std::uint32_t>>()) {
    fileInfo.Version = version;
    fileInfo.MinimalVersionForRead = kMinimalVersionForRead;
    fileInfo.SecondVersion = version;
    Reset();
}

// Children go while this context is still whole, because they hold a plain pointer to their root.
// The list stores raw pointers, so nothing would delete them without the explicit call.
RkSerializationWriteContext::~RkSerializationWriteContext() {
    Reset();
    DestroyChildren();
    referencedSubFiles.reset();
    linkedContext.reset();
}

// The prepared list and its position map are emptied together, since the map's values are
// positions in the list. The unique identifier tables are left alone, so identifiers already given
// stay valid after a reset.
void RkSerializationWriteContext::Reset() {
    preparedObjects.size = 0;
    preparedPositions.clear();
    substitutions.Clear();
    coordinateSystems.size = 0;
    graphicsTables.Reset();
    entityTable.Reset();
    CurrentMarkupHelper = nullptr;
    CurrentProductRecord = nullptr;
    CurrentItemRecord = nullptr;
    primaryBody = 1;
    SkipPictureIndices = 0;
    schemaRegistry.SetSchemaVersion(kMinimalVersionForRead);
}

void RkSerializationWriteContext::DestroyChildren() {
    // Emptied first: a child going may look at its root's list.
    RkgArray<RkSerializationWriteContext*> gone = std::move(children);
    children = RkgArray<RkSerializationWriteContext*>();
    for (std::uint32_t i = 0; i < gone.size && !borrowedChildren; ++i) {
        delete gone.data[i];
    }
    // Cleared only after the loop, which tests it; children added later are owned again. The UUID
    // index goes as well because its entries are positions in the list just dropped.
    borrowedChildren = false;
    uuidIndex.size = 0;
}

// The flag is set last because DestroyChildren clears it. Only raw pointers are kept, so the
// lender must keep the contexts alive while they are listed here.
void RkSerializationWriteContext::BorrowChildren(const RkgArray<RkSerializationWriteContext*>& borrowed) {
    DestroyChildren();
    children = borrowed;
    borrowedChildren = true;
}

// The block is chosen anew at each call. A scale saved under one product record must be restored
// under the same one, or it would land in another record's block.
double* RkSerializationWriteContext::GetWriteSettings() noexcept {
    if (GetVersion() >= RkSerializationFileInfo::kCurrentFormVersion && CurrentProductRecord != nullptr) {
        return CurrentProductRecord->WriteSettings;
    }
    return settings;
}

const double* RkSerializationWriteContext::GetWriteSettings() const noexcept {
    return const_cast<RkSerializationWriteContext*>(this)->GetWriteSettings();
}

// Being a current form is not enough: with GetPRCVersion() at 8227, a context for version 7094
// passes the first test but fails the last.
bool RkSerializationWriteContext::AllowsSwapCopy() const noexcept {
    return GetVersion() >= RkSerializationFileInfo::kCurrentFormVersion && !fileInfo.IsBrepCompressed() &&
           !fileInfo.IsNoBrep() && GetVersion() == GetPRCVersion();
}

void RkSerializationWriteContext::PrepareOnce(RkPRCAllBase* object) {
    if (object == nullptr || preparedPositions.count(object) != 0) {
        return;
    }
    // Entered before its preparation runs, so an object that leads back to itself returns at once
    // instead of recursing without end. Positions follow first arrival: an object at 0 whose
    // preparation reaches a new one gives that one 1.
    preparedPositions.emplace(object, static_cast<std::int32_t>(preparedObjects.size));
    preparedObjects.Append(object);
    object->PrepareWritePRC(*this);
}

std::int32_t RkSerializationWriteContext::PreparedObjectIndex(const RkPRCAllBase* object) const {
    const auto found = preparedPositions.find(object);
    return found != preparedPositions.end() ? found->second : -1;
}

std::int32_t IndexOfPointer(const RkgArray<RkPRCAllBase*>& list, const void* pointer) noexcept {
    for (std::uint32_t i = 0; i < list.size; ++i) {
        if (list.data[i] == pointer) {
            return static_cast<std::int32_t>(i);
        }
    }
    return -1;
}

std::uint32_t RkSerializationWriteContext::RegisterEntity(RkPRCAllBase* object) {
    RkFileStructure* structure = fileStructureRecord.FileStructure();
    if (structure == nullptr) {
        return 0xFFFFFFFF;
    }
    // The linked context must be made before entities are registered. One fresh from
    // CreateLinkedContext has no linked context of its own, so registering in it gives 0 as well.
    if (!linkedContext) {
        return 0;
    }
    return uniqueIdTables.GetOrAssignUniqueId(object, fileStructureRecord.IsExisting(), *structure);
}

void RkSerializationWriteContext::AddReferencedItems(const RkEntityFilterItem& item) {
    for (std::uint32_t i = 0; i < item.entities.size; ++i) {
        const RkStepEntityReference* reference = item.entities.data[i].GetPointer();
        // References without a target are skipped. The answer of AddReferencedObject is not
        // needed, so an entity referenced twice is no error.
        if (reference != nullptr && reference->GetReferencedEntity() != nullptr) {
            entityTable.AddReferencedObject(reference->GetReferencedEntity());
        }
    }
}

std::uint32_t RkSerializationWriteContext::AssignWriteIndex(const RkMemoryManageableObject* object,
                                                           const RkMemoryManageableObject* previous) {
    // The counter follows exactly what the reader records, or every later
    // index would name another entity.
    const std::uint32_t version = GetVersion();
    const std::int32_t position = entityTable.IndexOfObject(object);
    const bool counts = object != nullptr && palvex::detail::IsRecordedForReferences(*object, version);
    // The step back comes before the index is given, so the object takes the place of the previous
    // one. With the counter at 5 it drops to 4 for the index and returns to 5 below.
    if (previous != nullptr && palvex::detail::IsRecordedForReferences(*previous, version)) {
        --entityTable.EntityCounter;
    }
    // An object the reader does not record has no index: the counter's value
    // would name the next object the reader records.
    if (position >= 0 && counts) {
        entityTable.SetWriteIndex(static_cast<std::uint32_t>(position));
    }
    // Counts even an object that nothing references, since the reader records it all the same.
    if (counts) {
        ++entityTable.EntityCounter;
    }
    return 0;
}

// An earlier linked context is destroyed by the assignment, so pointers to it from a previous call
// become invalid.
RkSerializationWriteContext* CreateLinkedContext(RkSerializationWriteContext& context) {
    auto linked = std::make_unique<RkSerializationWriteContext>();
    linked->fileInfo = context.fileInfo;
    linked->rootContext = context.rootContext;
    linked->fileStructureRecord.SetFileStructure(context.fileStructureRecord.FileStructure(),
                                                 context.fileStructureRecord.IsExisting() ? 1 : 0);
    context.linkedContext = std::move(linked);
    return context.linkedContext.get();
}

// The file information is copied by value, so later changes to the parent's do not reach the
// child.
RkSerializationWriteContext* CreateChildContext(const RkSerializationWriteContext& parent,
                                                RkSerializationWriteContext* root, RkModelFile* /*model*/,
                                                RkFileStructure* structure, bool existing,
                                                RkProductOccurence* /*occurrence*/) {
    auto* child = new RkSerializationWriteContext();
    child->FileStructureRecord().SetFileStructure(structure, existing ? 1 : 0);
    child->FileInfo() = parent.FileInfo();
    child->SetRootContext(root);
    return child;
}

std::int32_t AddTextPropertiesToTable(RkSerializationWriteContext& context, RkMarkupTextProperties* properties) {
    return context.TextPropertiesTable().FindOrAdd(RkgCountedPtr<RkMarkupTextProperties>(properties));
}

void PrepareFileStructureRecords(RkSerializationWriteContext& context) {
    RkFileStructure* structure = context.FileStructureRecord().FileStructure();
    // Checked before any record is prepared, so a failure leaves the records untouched.
    if (structure == nullptr) {
        RaiseStrongAssert();
    }
    RkgArray<RkProductOccurenceRecord>& parts = context.PartDefinitionRecords();
    for (std::uint32_t i = 0; i < parts.size; ++i) {
        PrepareRecordPartDefinition(parts.data[i], context);
    }
    RkgArray<RkProductOccurenceRecord>& occurrences = context.OccurrenceRecords();
    for (std::uint32_t i = 0; i < occurrences.size; ++i) {
        PrepareRecordOccurrence(occurrences.data[i], context);
    }
    structure->PrepareWritePRC(context);
}

// Without a context or a linked one the stream is left as it is, and the restore then writes back
// the pointer it already has.
SaveWriteContext::SaveWriteContext(RkSerialization& stream) : Saved(stream.GetWriteContext()), Stream(&stream) {
    if (Saved != nullptr && Saved->GetLinkedContext() != nullptr) {
        stream.SetWriteContext(Saved->GetLinkedContext());
    }
}

SaveWriteContext::~SaveWriteContext() { RestoreWriteContext(*this); }

// May be called before the guard ends; the destructor then repeats it, overriding any context set
// on the stream in between.
void RestoreWriteContext(SaveWriteContext& guard) {
    if (guard.Stream != nullptr) {
        guard.Stream->SetWriteContext(guard.Saved);
    }
}

namespace {

// A null context reads as scale 1.0 and SetCurrentScale ignores it, so the scale guards work
// without a context.
double CurrentScale(const RkSerializationWriteContext* context) {
    return context != nullptr ? context->GetWriteSettings()[RkSerializationWriteContext::kCurrentScale] : 1.0;
}

void SetCurrentScale(RkSerializationWriteContext* context, double scale) {
    if (context != nullptr) {
        context->GetWriteSettings()[RkSerializationWriteContext::kCurrentScale] = scale;
    }
}

double EntityScale(const RkRepresentationItem* entity) {
    const RkCoordinateSystem* system = entity != nullptr ? entity->GetCoordinateSystem() : nullptr;
    // A new transformation each call: held counted so that it goes.
    const RkgCountedPtr<RkTransformation3d> transformation(system != nullptr ? system->GetTransformation() : nullptr);
    return transformation.GetPointer() != nullptr ? transformation->MaxScale() : 1.0;
}

}  // namespace

// The old scale is read in the initializer list, before the body overwrites it. Scales multiply
// when nested: 2 with an entity scale of 3 gives 6, and a ScaleFactorGuard of 0.5 inside gives 3;
// unwinding restores 6, then 2.
WriteScaleGuard::WriteScaleGuard(RkSerializationWriteContext* context, const RkRepresentationItem* entity)
    : Context(context), Entity(entity), SavedScale(CurrentScale(context)) {
    SetCurrentScale(Context, EntityScale(entity) * SavedScale);
}

WriteScaleGuard::WriteScaleGuard(const RkSerialization* stream, const RkRepresentationItem* entity)
    : WriteScaleGuard(stream != nullptr ? stream->GetWriteContext() : nullptr, entity) {}

WriteScaleGuard::~WriteScaleGuard() { SetCurrentScale(Context, SavedScale); }

ScaleFactorGuard::ScaleFactorGuard(RkSerializationWriteContext* context, double factor)
    : Context(context), SavedScale(CurrentScale(context)) {
    SetCurrentScale(Context, SavedScale * factor);
}

// Puts back the stored value instead of dividing by the factor, so there is no rounding drift and
// a factor of 0 can be undone.
ScaleFactorGuard::~ScaleFactorGuard() { SetCurrentScale(Context, SavedScale); }

CurrentRecordsGuard::CurrentRecordsGuard(RkSerializationWriteContext& context,
                                         RkProductMarkupSerializationHelper* markup)
    : Context(&context),
      SavedMarkup(context.CurrentMarkupHelper),
      SavedProduct(context.CurrentProductRecord),
      SavedItem(context.CurrentItemRecord) {
    context.CurrentMarkupHelper = markup;
}

// Delegating first saves the three old records; the markup helper is merely set to itself, and
// only then is the product replaced.
CurrentRecordsGuard::CurrentRecordsGuard(RkSerializationWriteContext& context, RkProductOccurenceRecord* product)
    : CurrentRecordsGuard(context, context.CurrentMarkupHelper) {
    context.CurrentProductRecord = product;
}

CurrentRecordsGuard::CurrentRecordsGuard(RkSerializationWriteContext& context, RkRepresentationItem* item)
    : CurrentRecordsGuard(context, context.CurrentMarkupHelper) {
    context.CurrentItemRecord = item;
}

// Changes made to the other two records while the guard lived are undone too.
CurrentRecordsGuard::~CurrentRecordsGuard() {
    Context->CurrentMarkupHelper = SavedMarkup;
    Context->CurrentProductRecord = SavedProduct;
    Context->CurrentItemRecord = SavedItem;
}
