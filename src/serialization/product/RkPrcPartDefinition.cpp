// The PRC form of a part definition (311): base content, bounding box,
// representation items, markups, views, then the user data whose extension
// block carries the items kept in the own format.

#include "base/output/RkOutputFunctions.h"
#include "geometry/RkRepresentationItem.h"
#include "model/RkPartDefinition.h"
#include "rkgeom/core/RkgBoxHelpers.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/PrcEntityLists.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkNativeObjectFactory.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/items/RkPrcItems.h"
#include "serialization/markup/RkProductMarkupSerializationHelper.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "serialization/product/RkPrcProductOccurrence.h"

namespace {

using palvex::detail::FailPrcRead;

constexpr std::uint32_t kPartDefinitionCode = 311;
constexpr std::uint32_t kBrepModelCode = 232;
constexpr std::uint32_t kViewCode = 501;

// The host hears that the write stopped, when it observes the progress.
void NotifyInterruption(RkSerialization& stream) {
    const RkOutputFunctions* const observer = stream.Progress().observer;
    if (observer != nullptr && observer->notify11 != nullptr) {
        observer->notify11();
    }
}

// The own-format count, then per entry a type id (0 for none) and the
// record, each stored at its position. 1, or 0 with a status set.
std::uint32_t ReadOwnFormatItems(RkDeserialization& stream, RkgArray<RkgCountedPtr<RkStep>>& items) {
    std::uint32_t count = 0;
    // A type id takes a bit at least.
    if (!palvex::detail::ReadCount(stream, 1, count)) {
        return FailPrcRead(stream);
    }
    items.Clear();
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkgCountedObjectWithType> object;
        if (CreateObjectFromTypeId(stream, object) == 0) {
            return FailPrcRead(stream);
        }
        auto* const step = dynamic_cast<RkStep*>(object.GetPointer());
        if (object && step == nullptr) {
            return FailPrcRead(stream);
        }
        items.Append(RkgCountedPtr<RkStep>(step));
    }
    return 1;
}

}  // namespace

namespace {

// Readers take the part's box from the record (culling, fitting the view): a
// part that holds no valid box of its own writes the box of its items. Where
// an item cannot give one, the stored box stays, since a box that leaves an
// item out would be wrong rather than unknown.
Box3 WrittenBox(RkPartDefinition& part) {
    if (part.IsBoundingBoxValid()) {
        return part.BoundingBox();
    }
    Box3 computed;
    bool any = false;
    const auto& items = part.RepresentationItems();
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem* const item = items.data[i].GetPointer();
        if (item == nullptr || item->IsEmpty()) {
            continue;
        }
        double corners[6] = {0, 0, 0, 0, 0, 0};
        if (item->ComputeBoundingBox(corners, 0) != 0 || corners[3] < corners[0] || corners[4] < corners[1] ||
            corners[5] < corners[2]) {
            return part.BoundingBox();
        }
        Box3AddPoint(computed, Point3(corners[0], corners[1], corners[2]), true);
        Box3AddPoint(computed, Point3(corners[3], corners[4], corners[5]), true);
        any = true;
    }
    return any ? computed : part.BoundingBox();
}

}  // namespace

void RkPartDefinition::WritePRC(RkSerialization& stream) {
    if (stream.GetModelFile() == nullptr) {
        palvex::detail::FailUnboundTreeWrite(stream);
        return;
    }
    stream.WriteUnsignedInteger(kPartDefinitionCode);
    WriteBaseContent(stream);
    WrittenBox(*this).Serialize(stream);
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        count += WritesPrcRepresentationItem(stream, items.data[i].GetPointer()) ? 1 : 0;
    }
    stream.WriteUnsignedInteger(count);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem* const item = items.data[i].GetPointer();
        if (!WritesPrcRepresentationItem(stream, item)) {
            continue;
        }
        CountEntityForStatistics(stream, item);
        WritePrcRepresentationItem(stream, item);
        if (stream.IsInterrupted()) {
            NotifyInterruption(stream);
            return;
        }
    }
    RkPartDefinitionMarkupSerializationHelper markups(this);
    markups.WritePRC(stream);
    palvex::detail::WritePrcEntityList(stream, views);
    palvex::detail::WritePrcUserData(stream, *this, [this](RkSerialization& block) {
        block.WriteUnsignedInteger(ownFormatItems.size);
        for (std::uint32_t i = 0; i < ownFormatItems.size; ++i) {
            if (RkStep* const item = ownFormatItems.data[i].GetPointer()) {
                item->Serialize(block);
            } else {
                block.WriteTypeId(0);
            }
        }
    });
}

std::uint32_t RkPartDefinition::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkStep::PrepareWritePRC(context);
    context.RegisterEntity(this);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        if (RkRepresentationItem* const item = items.data[i].GetPointer()) {
            const WriteScaleGuard scale(&context, item);
            item->PrepareWritePRC(context);
        }
    }
    RkPartDefinitionMarkupSerializationHelper markups(this);
    markups.PrepareWritePRC(context);
    for (std::uint32_t i = 0; i < views.size; ++i) {
        if (RkView* const view = views.data[i].GetPointer()) {
            view->PrepareWritePRC(context);
        }
    }
    // The own-format items travel in the extension block, through the linked
    // context.
    RkSerializationWriteContext* const linked = context.GetLinkedContext();
    for (std::uint32_t i = 0; i < ownFormatItems.size; ++i) {
        if (RkStep* const item = ownFormatItems.data[i].GetPointer()) {
            item->PrepareSerialize(linked != nullptr ? *linked : context);
        }
    }
    return 1;
}

void RkPartDefinition::PrepareSerialize(RkSerializationWriteContext& context) { PrepareWritePRC(context); }

std::uint32_t RkPartDefinition::ReadPRC(RkDeserialization& stream) {
    if (stream.GetModelFile() == nullptr || RkStep::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    if (RkDeserializationContext* const context = stream.GetReadContext(); context != nullptr) {
        context->FinishEntityRead(this);
    }
    if (box.Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    // B-rep models count themselves as they are read.
    const auto count = [&stream](RkRepresentationItem& item) {
        if (item.GetPRCType() != kBrepModelCode) {
            CountReadEntityForStatistics(stream, &item, 0);
        }
    };
    if (palvex::detail::ReadPrcItemList(stream, items, count) == 0) {
        return FailPrcRead(stream);
    }
    RkPartDefinitionMarkupSerializationHelper markups(this);
    if (markups.ReadPRC(stream) == 0 || !palvex::detail::ReadPrcEntityList(stream, kViewCode, views)) {
        return FailPrcRead(stream);
    }
    return palvex::detail::ReadPrcEntityEnd(stream, *this, kPartDefinitionCode,
                                            [this](RkDeserialization& block, std::uint32_t) {
                                                return ReadOwnFormatItems(block, ownFormatItems);
                                            });
}
