// Views in their PRC form (501), their schema description and their native
// form, which exists below 6300 only; and the owner look-ups the native form
// names annotations through.

#include "serialization/views/RkViewStreaming.h"

#include <memory>

#include "base/RkTypeIds.h"
#include "markup/RkMarkup.h"
#include "markup/RkMarkupLinkedItem.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/RkFilter.h"
#include "model/RkPartDefinition.h"
#include "model/RkProductDefinition.h"
#include "model/RkProductOccurence.h"
#include "model/RkView.h"
#include "rkgeom/core/RkgGeometryCodes.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgSchema.h"
#include "rkgeom/surfaces/RkgElementarySurface.h"
#include "streaming/PrcEntityLists.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "streaming/RkPrcEntityFactory.h"
#include "streaming/RkPrcReferences.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/graphics/GraphicsValueReads.h"
#include "serialization/views/AnnotationStreamingSupport.h"
#include "visual/RkSceneDisplayParameters.h"

namespace {

using palvex::detail::FailPrcRead;
using palvex::detail::ReadFlag;

// Writes and reads views and ties them to the annotations they show. The PRC form names annotation
// sets and linked items by reference and grows at the versions 7046, 7309 and 8016, which the
// writer and the reader must test alike. The native form names annotations through the view's
// owner: below 4191 by position in the owner's markup list, from 4191 on by a path into its
// annotation tree. When a view set is read, the link is made on both sides, on the set by SetView
// and on its markups by ShowSetMarkupsIn. BuildSchema picks its token table by the schema version,
// which PrepareWritePRC may raise first.
constexpr std::uint32_t kViewCode = 501;
constexpr std::uint32_t kSceneCode = 741;
constexpr std::uint32_t kFilterCode = 320;
constexpr std::uint32_t kSceneVersion = 7046;
constexpr std::uint32_t kAnnotationViewVersion = 7309;
constexpr std::uint32_t kLinksVersion = 8016;
constexpr std::uint32_t kLongSchemaVersion = 7095;
constexpr std::uint32_t kPathVersion = 4191;
constexpr std::uint32_t kPrcFormVersion = 6300;
constexpr std::uint32_t kEntryBits = 1;

constexpr std::uint32_t kShortTokens[] = {19, 20, 7309, 0, 21, 20, 8016, 0, 0, 3, 3, 21, 21};
constexpr std::uint32_t kLongTokens[] = {19, 20, 7309, 0, 21, 20, 8016, 0, 0,  16, 19, 6, 205, 21, 16,
                                         19, 24, 0,    3, 17, 37, 25,   0, 26, 320, 6, 320, 21, 21, 21};
// These equal kAnnotationViewVersion and kLinksVersion, the versions at which WriteContent starts
// to write further fields. A change to one of those constants has to be made here and in both
// token tables as well.
constexpr std::uint32_t kSchemaVersions[] = {7309, 8016};

// The array length is deduced from the argument, so a table can gain or lose tokens without a
// separate count to keep in step. The new schema goes to the caller, which hands it on to the
// registry.
template <std::size_t N>
RkgSchema* MakeSchema(const std::uint32_t (&tokens)[N], std::uint8_t flag) {
    auto* const schema = new RkgSchema(flag);
    for (const std::uint32_t token : tokens) {
        schema->tokens.Append(token);
    }
    for (const std::uint32_t version : kSchemaVersions) {
        schema->versions.Append(version);
    }
    return schema;
}

// A plane of the default placement, for a view that has none.
std::unique_ptr<RkgSurface> DefaultPlane() {
    // `made` stays null when MakePlane yields nothing, so the result can be empty. Both writers
    // test for that and fail the write.
    RkgSurface* made = nullptr;
    MakePlane(RkgAxis2Placement(), made);
    return std::unique_ptr<RkgSurface>(made);
}

// Every markup of the set learns the view that shows it. A set that holds
// an empty entry (a damaged file) cannot be walked: its markups learn
// nothing, and the read goes on.
void ShowSetMarkupsIn(RkAnnotationViewSet& set, RkView* view) {
    // Collecting and setting are two separate passes. When the collection throws partway, the
    // partial list is dropped before any SetView call, so no set ends with only some of its
    // markups tied to the view.
    RkMarkupList markups;
    try {
        set.CollectMarkups(markups, nullptr);
    } catch (const RkStrongAssertFailed&) {
        return;
    }
    for (std::uint32_t m = 0; m < markups.size; ++m) {
        if (RkMarkup* const markup = markups.data[m].GetPointer()) {
            markup->SetView(view);
        }
    }
}

}  // namespace

// True says only that the owner is of a kind that can hold markups; the list may still be empty.
// For a null owner or another kind the list stays untouched. The native view form ignores the
// result, because with an empty owner list only a view with 0 markups gets through its count
// checks.
bool CollectOwnerMarkups(RkPRCAllBase* owner, RkMarkupList& markups) {
    if (owner == nullptr) {
        return false;
    }
    if (owner->IsOfType(kRkProductDefinitionType)) {
        static_cast<RkProductDefinition*>(owner)->CollectMarkups(markups);
    } else if (owner->IsOfType(kRkPartDefinitionType)) {
        static_cast<RkPartDefinition*>(owner)->CollectMarkups(markups, nullptr);
    } else if (owner->IsOfType(kRkProductOccurenceType)) {
        static_cast<RkProductOccurence*>(owner)->CollectMarkups(markups, nullptr);
    } else {
        return false;
    }
    return true;
}

bool FindAnnotationPath(RkPRCAllBase* owner, RkAnnotationEntity* entity, RkgArray<std::uint32_t>& path) {
    if (owner == nullptr || entity == nullptr) {
        return false;
    }
    // The look-ups take a counted pointer, so the raw one is wrapped for the duration of the call.
    // The entity must already be held elsewhere: if `held` were its only holder, the entity would
    // be released on return.
    const RkgCountedPtr<RkAnnotationEntity> held(entity);
    if (owner->IsOfType(kRkProductDefinitionType)) {
        return static_cast<RkProductDefinition*>(owner)->GetAnnotationPath(held, path);
    }
    if (owner->IsOfType(kRkPartDefinitionType)) {
        return static_cast<RkPartDefinition*>(owner)->GetAnnotationPath(held, path);
    }
    if (owner->IsOfType(kRkProductOccurenceType)) {
        return static_cast<RkProductOccurence*>(owner)->GetAnnotationPath(held, path);
    }
    return false;
}

// The inverse of FindAnnotationPath. The result is null for a null owner or one of another kind,
// and otherwise may be an annotation entity of any class, so the caller has to test the type
// before it casts.
RkgCountedPtr<RkAnnotationEntity> FindAnnotationByPath(RkPRCAllBase* owner, const RkgArray<std::uint32_t>& path) {
    RkgCountedPtr<RkAnnotationEntity> found;
    if (owner == nullptr) {
        return found;
    }
    if (owner->IsOfType(kRkProductDefinitionType)) {
        found = static_cast<RkProductDefinition*>(owner)->GetAnnotationAtPath(path);
    } else if (owner->IsOfType(kRkPartDefinitionType)) {
        found = static_cast<RkPartDefinition*>(owner)->GetAnnotationAtPath(path);
    } else if (owner->IsOfType(kRkProductOccurenceType)) {
        found = static_cast<RkProductOccurence*>(owner)->GetAnnotationAtPath(path);
    }
    return found;
}

// Below schema version 7095 the short table is added only where 501 has no schema yet, and the
// base class is not asked. From 7095 on the base class builds its schemas first, and the long
// table then takes the place of a schema for 501 that allows it.
void RkView::BuildSchema(RkgSchemaRegistry& registry) const {
    if (registry.GetSchemaVersion() < kLongSchemaVersion) {
        if (!registry.HasSchema(kViewCode)) {
            registry.AddSchema(kViewCode, MakeSchema(kShortTokens, 1));
        }
        return;
    }
    RkStep::BuildSchema(registry);
    const RkgSchema* const existing = registry.GetSchema(kViewCode);
    // A long schema added where none existed gets the flag 0 and is not overridable. The next view
    // that comes through here finds it and stops, so a model with many views adds it once.
    if (existing != nullptr && !existing->IsOverridable()) {
        return;
    }
    // An overridable schema is replaced by the long one and stays overridable.
    registry.AddSchema(kViewCode, MakeSchema(kLongTokens, existing != nullptr ? 1 : 0));
}

void RkView::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kViewCode, "PRC_TYPE_MKP_View");
    WriteContent(stream);
}

void RkView::WriteContent(RkSerialization& stream) {
    if (WriteBaseContent(stream) == 0) {
        palvex::detail::FailAnnotationWrite(stream);
        return;
    }
    const std::uint32_t version = stream.GetVersion();
    RkgArray<RkReferenceUniqueIdentifier> located;
    // PrepareWritePRC does not walk the annotation sets, so something other than the view has to
    // make them known to the write. A set that cannot be located is missing from the count and
    // from the list alike.
    palvex::detail::LocateEntities(stream, annotationSets, located);
    stream.WriteUnsignedInteger(located.size);
    for (std::uint32_t i = 0; i < located.size; ++i) {
        located.data[i].Write(stream);
    }
    // No flag in front of the surface says whether there is one, so something has to be written
    // even for a view without a plane. The default plane takes that place; below 8016 a reader
    // cannot tell it from a plane of the view's own.
    if (plane) {
        plane->SerializePRC(stream);
    } else if (const std::unique_ptr<RkgSurface> standIn = DefaultPlane()) {
        standIn->SerializePRC(stream);
    } else {
        palvex::detail::FailAnnotationWrite(stream);
    }
    if (version >= kSceneVersion) {
        stream.WriteBool(sceneDisplayParameters ? 1 : 0);
        if (sceneDisplayParameters) {
            sceneDisplayParameters->WritePRC(stream);
        }
    }
    if (version >= kAnnotationViewVersion) {
        stream.WriteBool(annotationView != 0 ? 1 : 0);
    }
    if (version >= kLinksVersion) {
        stream.WriteBool(defaultView != 0 ? 1 : 0);
        // The flag is inverted: 1 says that the surface written above is only the default plane,
        // and ReadLinksAndFilters then removes it again.
        stream.WriteBool(plane ? 0 : 1);
        // LocateEntities appends, so without this the references of the annotation sets would go
        // out a second time as linked items.
        located.Clear();
        palvex::detail::LocateEntities(stream, linkedItems, located);
        stream.WriteUnsignedInteger(located.size);
        for (std::uint32_t i = 0; i < located.size; ++i) {
            located.data[i].Write(stream);
        }
        palvex::detail::WritePrcEntityList(stream, filters);
    }
    // The order is the integer and then the two flags, as the callback in ReadPRC takes them. The
    // native form has the same three values in front of the plane.
    palvex::detail::WritePrcUserData(stream, *this, [this](RkSerialization& s) {
        s.WriteUnsignedInteger(firstTrailingValue);
        s.WriteBool(secondTrailingValue != 0 ? 1 : 0);
        s.WriteBool(thirdTrailingValue != 0 ? 1 : 0);
    });
}

std::uint32_t RkView::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkgSchemaRegistry& registry = context.SchemaRegistry();
    // Linked items and filters need the long schema. The version is only ever raised: 7046 becomes
    // 7095, while 8016 stays. BuildSchema chooses its table by this version, so the raise has to
    // come before the schema is built.
    if ((linkedItems.size != 0 || filters.size != 0) && registry.GetSchemaVersion() < kLongSchemaVersion) {
        registry.SetSchemaVersion(kLongSchemaVersion);
    }
    RkStep::PrepareWritePRC(context);
    context.RegisterEntity(this);
    for (std::uint32_t i = 0; i < linkedItems.size; ++i) {
        if (RkMarkupLinkedItem* const item = linkedItems.data[i].GetPointer()) {
            item->PrepareWritePRC(context);
        }
    }
    if (sceneDisplayParameters) {
        sceneDisplayParameters->PrepareWritePRC(context);
    }
    // Filters are prepared along with the view because WriteContent puts them into the view's own
    // record as an entity list, not as references.
    for (std::uint32_t i = 0; i < filters.size; ++i) {
        if (RkFilter* const filter = filters.data[i].GetPointer()) {
            filter->PrepareWritePRC(context);
        }
    }
    return 0;
}

std::uint32_t RkView::ReadPRC(RkDeserialization& stream) {
    if (RkStep::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    if (RkDeserializationContext* const context = stream.GetReadContext()) {
        context->FinishEntityRead(this);
    }
    const std::uint32_t version = stream.GetVersion();
    // A view set is tied to this view together with its markups. A linked item in this list is
    // copied, so the view gets an item of its own, while ReadLinksAndFilters adds the very item
    // referred to. Targets of other types are ignored, and true keeps the list read going.
    const auto annotation = [this](RkPRCAllBase& target) {
        if (target.IsOfType(kRkAnnotationViewSetType)) {
            static_cast<RkAnnotationViewSet&>(target).SetView(this);
            ShowSetMarkupsIn(static_cast<RkAnnotationViewSet&>(target), this);
        } else if (target.IsOfType(kRkMarkupLinkedItemType)) {
            AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>(
                new RkMarkupLinkedItem(static_cast<RkMarkupLinkedItem&>(target))));
        }
        return true;
    };
    // With `emptyFails` true a foreign entity in the list fails the read; the tree elements pass
    // it over instead.
    if (palvex::detail::ReadReferenceList(stream, true, annotation) == 0) {
        return 0;
    }
    RkgCountedPtr<RkgSurface> surface;
    if (RkgDeserialization::DeserializeSurface(stream, surface, 0) == 0) {
        return PALVEX_TRACE_READ();
    }
    // An empty surface or one that is no plane is replaced by a plane of the default placement, so
    // the view has a plane after this step in any case. The native Deserialize fails on the same
    // input.
    if (surface && surface->GetType() == RkgTypePlane) {
        SetPlane(*surface);
    } else {
        SetPlaneFromPlacement(RkgAxis2Placement());
    }
    if (version >= kSceneVersion) {
        bool present = false;
        if (!palvex::detail::ReadFlag(stream, present)) {
            return FailPrcRead(stream);
        }
        std::uint32_t code = 0;
        // `code` is read only when the flag says that an entity follows. Without one it stays 0
        // and neither branch below is taken.
        if (present && stream.ReadUnsignedInteger(code) == 0) {
            return FailPrcRead(stream);
        }
        if (present && code == kSceneCode) {
            // The unique_ptr owns the parameters until they are read whole, so a failed read frees
            // them and the view never sees them. Only then does release() hand them to the view.
            std::unique_ptr<RkSceneDisplayParameters> parameters(new RkSceneDisplayParameters());
            if (parameters->ReadPRC(stream) == 0) {
                return FailPrcRead(stream);
            }
            SetSceneDisplayParameters(parameters.release());
        } else if (present && palvex::detail::SkipPrcEntity(stream, code) == 0) {
            return PALVEX_TRACE_READ();
        }
    }
    // Streams below 7309 do not carry this flag, and a view read from one keeps the value 1. From
    // 7309 on the flag in the stream replaces it.
    annotationView = 1;
    if (version >= kAnnotationViewVersion && !ReadFlag(stream, annotationView)) {
        return FailPrcRead(stream);
    }
    if (version >= kLinksVersion && ReadLinksAndFilters(stream) == 0) {
        return 0;
    }
    return palvex::detail::ReadPrcEntityEnd(stream, *this, kViewCode, [this](RkDeserialization& s, std::uint32_t) {
        // All three values are read into locals before any is stored, so a user data block that
        // breaks off leaves the three members as they were.
        std::uint32_t first = 0;
        std::uint8_t second = 0;
        std::uint8_t third = 0;
        if (s.ReadUnsignedInteger(first) == 0 || !ReadFlag(s, second) || !ReadFlag(s, third)) {
            return 0u;
        }
        firstTrailingValue = first;
        secondTrailingValue = second;
        thirdTrailingValue = third;
        return 1u;
    });
}

std::uint32_t RkView::ReadLinksAndFilters(RkDeserialization& stream) {
    bool noPlane = false;
    if (!ReadFlag(stream, defaultView) || !ReadFlag(stream, noPlane)) {
        return FailPrcRead(stream);
    }
    // ReadPRC has by now set a plane from the surface in the stream. For a view written without
    // one that was the default plane, so it is removed here and the view comes back as it was
    // written.
    if (noPlane) {
        plane.reset();
    }
    const auto link = [this](RkPRCAllBase& target) {
        if (target.IsOfType(kRkMarkupLinkedItemType)) {
            AddLinkedItem(RkgCountedPtr<RkMarkupLinkedItem>(static_cast<RkMarkupLinkedItem*>(&target)));
        }
        return true;
    };
    if (palvex::detail::ReadReferenceList(stream, true, link) == 0) {
        return 0;
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kEntryBits, count)) {
        return FailPrcRead(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        std::uint32_t code = 0;
        if (stream.ReadUnsignedInteger(code) == 0) {
            return FailPrcRead(stream);
        }
        // Filters stand in the list in full, led by their code. An entity of another code is
        // skipped and adds nothing, so a count of 3 with one foreign entity gives two filters.
        if (code != kFilterCode) {
            if (palvex::detail::SkipPrcEntity(stream, code) == 0) {
                return PALVEX_TRACE_READ();
            }
            continue;
        }
        RkgCountedPtr<RkFilter> filter(new RkFilter());
        if (filter->ReadPRC(stream) == 0) {
            return FailPrcRead(stream);
        }
        // The filter joins the list only after its own read succeeded. A failure further on still
        // leaves the earlier filters in the view, so the caller has to go by the result.
        if (!palvex::detail::AppendChild(stream, filters, count, filter)) {
            return 0;
        }
    }
    return 1;
}

void RkView::PrepareSerialize(RkSerializationWriteContext& context) {
    RkStep::PrepareSerialize(context);
    context.RegisterEntity(this);
}

// From 6300 on there is no native form, so nothing is written and that counts as success.
// Otherwise 0 means failure, and part of the record may already be in the stream by then, so the
// caller has to test the result.
std::uint32_t RkView::Serialize(RkSerialization& stream, RkPRCAllBase* owner) {
    const std::uint32_t version = stream.GetVersion();
    if (version >= kPrcFormVersion) {
        return 1;
    }
    stream.WriteTypeId(kRkViewType);
    if (SerializeStepData(stream) == 0 || owner == nullptr) {
        return 0;
    }
    // This flag says that an owner stands behind the annotation numbers. It is 1 whenever the
    // record gets this far, and Deserialize refuses a 0.
    stream.WriteBool(1);
    if (version < kPathVersion) {
        RkMarkupList ownerMarkups;
        RkMarkupList viewMarkups;
        CollectOwnerMarkups(owner, ownerMarkups);
        CollectMarkups(viewMarkups);
        // A view read from such an old stream has its markups in annotation items, so these are
        // collected on top of the view's own; otherwise they would be lost when the view is
        // written again.
        for (std::uint32_t i = 0; i < annotationItems.size; ++i) {
            if (annotationItems.data[i]) {
                annotationItems.data[i]->CollectMarkups(viewMarkups, nullptr);
            }
        }
        stream.WriteInteger(static_cast<std::int32_t>(viewMarkups.size));
        // Deserialize refuses a count above the number of the owner's markups, so such a view is
        // refused here as well.
        if (viewMarkups.size > ownerMarkups.size) {
            return 0;
        }
        for (std::uint32_t i = 0; i < viewMarkups.size; ++i) {
            // Positions count from 0 in the order CollectOwnerMarkups gives. With the owner's
            // markups M0, M1, M2 and the view's M2, M0 the stream gets 2, 2, 0. A markup the owner
            // does not have fails the view.
            const std::int32_t position = ownerMarkups.Find(viewMarkups.data[i]);
            stream.WriteInteger(position);
            if (position < 0) {
                return 0;
            }
        }
    } else {
        stream.WriteInteger(static_cast<std::int32_t>(annotationSets.size));
        for (std::uint32_t i = 0; i < annotationSets.size; ++i) {
            RkgArray<std::uint32_t> path;
            // A set is named by the length of its path and then the steps: the path 1, 0 goes out
            // as 2, 1, 0. A set outside the owner's tree, or an empty entry, fails the whole view,
            // whereas the PRC form leaves out what it cannot locate.
            if (!FindAnnotationPath(owner, annotationSets.data[i].GetPointer(), path)) {
                return 0;
            }
            stream.WriteInteger(static_cast<std::int32_t>(path.size));
            for (std::uint32_t k = 0; k < path.size; ++k) {
                stream.WriteInteger(static_cast<std::int32_t>(path.data[k]));
            }
        }
    }
    stream.WriteUnsignedInteger(firstTrailingValue);
    stream.WriteBool(secondTrailingValue != 0 ? 1 : 0);
    stream.WriteBool(thirdTrailingValue != 0 ? 1 : 0);
    // This form has no flag for a missing plane, so a view without one is read back with the
    // default plane as its own.
    if (plane) {
        plane->Serialize(stream);
    } else if (const std::unique_ptr<RkgSurface> standIn = DefaultPlane()) {
        standIn->Serialize(stream);
    } else {
        return 0;
    }
    return 1;
}

// Reading starts behind the type id that Serialize puts first. The owner must give its markups or
// annotations in the same order as at the write, since positions and paths mean nothing without
// it.
std::uint32_t RkView::Deserialize(RkDeserialization& stream, RkPRCAllBase* owner) {
    const std::uint32_t version = stream.GetVersion();
    if (version >= kPrcFormVersion) {
        return FailPrcRead(stream);
    }
    std::uint8_t hasOwner = 0;
    if (RkStep::Deserialize(stream) == 0 || stream.ReadBool(hasOwner) == 0 || hasOwner == 0) {
        return FailPrcRead(stream);
    }
    std::int32_t count = 0;
    if (stream.ReadInteger(count) == 0 || count < 0) {
        return FailPrcRead(stream);
    }
    if (version < kPathVersion) {
        RkMarkupList ownerMarkups;
        CollectOwnerMarkups(owner, ownerMarkups);
        // Bounds the loop below, which makes a new item for every entry, by what the owner really
        // has.
        if (static_cast<std::uint32_t>(count) > ownerMarkups.size) {
            return FailPrcRead(stream);
        }
        for (std::int32_t i = 0; i < count; ++i) {
            std::int32_t position = -1;
            if (stream.ReadInteger(position) == 0 || position < 0 ||
                static_cast<std::uint32_t>(position) >= ownerMarkups.size) {
                return FailPrcRead(stream);
            }
            // A position becomes a new annotation item that refers to the owner's markup. These
            // items go to `annotationItems` and not to the sets, which is where Serialize looks
            // for them when it writes the old form again.
            RkgCountedPtr<RkAnnotationItem> item(new RkAnnotationItem());
            item->GetMarkup() = ownerMarkups.data[position];
            if (RkMarkup* const markup = ownerMarkups.data[position].GetPointer()) {
                markup->SetView(this);
            }
            annotationItems.Append(RkgCountedPtr<RkAnnotationEntity>(item.GetPointer()));
        }
    } else {
        for (std::int32_t i = 0; i < count; ++i) {
            std::uint32_t length = 0;
            if (!palvex::detail::ReadCount(stream, kEntryBits, length)) {
                return FailPrcRead(stream);
            }
            RkgArray<std::uint32_t> path;
            for (std::uint32_t k = 0; k < length; ++k) {
                std::int32_t step = 0;
                if (stream.ReadInteger(step) == 0 ||
                    !palvex::detail::AppendChild(stream, path, length, static_cast<std::uint32_t>(step))) {
                    return FailPrcRead(stream);
                }
            }
            const RkgCountedPtr<RkAnnotationEntity> found = FindAnnotationByPath(owner, path);
            // A path that leads nowhere, or to an annotation that is no view set, is damage. The
            // casts below rely on this test; the reference list in ReadPRC ignores targets of
            // other types instead.
            if (!found || !found->IsOfType(kRkAnnotationViewSetType)) {
                return FailPrcRead(stream);
            }
            static_cast<RkAnnotationViewSet&>(*found).SetView(this);
            ShowSetMarkupsIn(static_cast<RkAnnotationViewSet&>(*found), this);
        }
    }
    std::uint32_t first = 0;
    if (stream.ReadUnsignedInteger(first) == 0 || !ReadFlag(stream, secondTrailingValue) ||
        !ReadFlag(stream, thirdTrailingValue)) {
        return FailPrcRead(stream);
    }
    firstTrailingValue = first;
    RkgCountedPtr<RkgSurface> surface;
    // Serialize puts a plane here in any case, the view's own or the default one, so anything else
    // means that the stream is damaged or out of step.
    if (RkgDeserialization::DeserializeSurface(stream, surface) == 0 || !surface ||
        surface->GetType() != RkgTypePlane) {
        return FailPrcRead(stream);
    }
    SetPlane(*surface);
    return 1;
}
