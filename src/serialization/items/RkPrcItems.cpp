// Representation items in PRC: the base content every item writes after the
// RkStep one (coordinate system, tessellation), the writer and the factory
// of one item, the stream's entity hook, and the forms of point sets and
// coordinate systems.

#include "serialization/items/RkPrcItems.h"

#include <new>
#include <string>

#include "base/RkGraphics.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgHandOut.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCoordinateSystemEntries.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "geometry/RkPoint.h"
#include "geometry/RkPolyBrepModel.h"
#include "geometry/RkPolyWire.h"
#include "geometry/RkRepresentationItem.h"
#include "geometry/RkSet.h"
#include "geometry/RkTransformation3d.h"
#include "markup/RkMarkup.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/topology/RkPrcTopology.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "tessellation/prc/RkBaseTessData.h"
#include "topology/RkTopoItem.h"
#include "topology/RkWireBody.h"

namespace {

using palvex::detail::FailPrcRead;
using palvex::detail::HandOut;

// The schema of the base content, read at the end of RkRepresentationItem::ReadPRC. No class is
// created for it, so as an item code it takes the path of the codes NewItemOrThrow does not know.
constexpr std::uint32_t kItemSchemaCode = 231;
// The item codes below are written by the WritePRC methods and switched on in NewItemOrThrow.
// Changing one changes the file format on both sides.
constexpr std::uint32_t kCurveCode = 233;
constexpr std::uint32_t kDirectionCode = 234;
// Where a curve read from PRC keeps the class it was written from.
constexpr std::uint32_t kCurveClassKey = 110;
constexpr std::uint32_t kPointSetCode = 236;
constexpr std::uint32_t kPolyBrepModelCode = 237;
constexpr std::uint32_t kPolyWireCode = 238;
constexpr std::uint32_t kCoordinateSystemCode = 240;
// These two are codes of transformations, not of items. RkCoordinateSystem::ReadPRC picks the
// class of its own transformation by them.
constexpr std::uint32_t kCartesianCode = 202;
constexpr std::uint32_t kGeneralCode = 207;
// Legacy items that are not registered: they are written through what they
// are converted into.
constexpr std::uint32_t kOldBrepType = 1000032;
constexpr std::uint32_t kOldPolyBrepType = 1000087;
constexpr std::uint32_t kOldFacetedCsgSolidType = 1000139;
constexpr std::uint32_t kOldFeatureBasedEntityType = 1000202;
// Legacy classes written through a conversion: B-rep models, poly B-rep
// models, sets.
constexpr std::uint32_t kConvertedLegacyTypes[] = {1000026, 1000028, 1000057, 1000058, 1000105, 1000200,
                                                   1000029, 1000030, 1000139, 1000054, 1000202};
// The classes whose PRC form is built, each with its subclasses.
constexpr std::uint32_t kWritingClasses[] = {kRkCurveType,         kRkPointType,    kRkPointSetType,
                                             kRkPolyBrepModelType, kRkPolyWireType, kRkCoordinateSystemType,
                                             kRkBrepModelType,     kRkSetType};
// These three repeat the constants of the B-rep model, plane and set writers, which define them
// for themselves. The factory here must keep the same values, or it creates the wrong class for
// what those writers put out.
constexpr std::uint32_t kBrepModelCode = 232;
constexpr std::uint32_t kPlaneCode = 235;
constexpr std::uint32_t kSetCode = 239;
// Families of the stream's entity hook.
constexpr std::uint32_t kTopologyFamily = 140;
constexpr std::uint32_t kItemFamily = 230;
constexpr std::uint32_t kMarkupFamily = 502;
// Three Doubles: the least a point takes.
constexpr std::uint32_t kPointBits = 3;

// The tessellation the item writes: its PRC one, else its own.
RkMemoryManageableObject* ItemTessellation(const RkRepresentationItem& item) {
    if (RkBaseTessData* base = item.BaseTessData(); base != nullptr) {
        return base;
    }
    return item.GetStoredTessellation().GetPointer();
}

// An item whose exact geometry is there refers to its tessellation only when
// the write asks for every tessellation.
RkMemoryManageableObject* WrittenTessellation(const RkRepresentationItem& item, bool always) {
    // The preparation and the writing both choose through here. The table filled by
    // PrepareWritePRC therefore holds what WriteBaseContent looks up later, as long as both pass
    // the same flag.
    RkMemoryManageableObject* tessellation = ItemTessellation(item);
    return tessellation != nullptr && (item.IsEmpty() || always) ? tessellation : nullptr;
}

// The class the code creates, count 0; null for codes read no other way.
RkRepresentationItem* NewItemOrThrow(std::uint32_t code) {
    // An allocation may throw std::bad_alloc, which ReadPrcRepresentationItem catches. The caller
    // must put the raw result in a counted pointer at once. A point set code gives an RkPointSet
    // even when an RkPoint wrote it; the exchange for a point comes after the read.
    switch (code) {
        case kCurveCode: return new RkCurve();
        case kDirectionCode: return new RkDirection();
        case kPointSetCode: return new RkPointSet();
        case kPolyBrepModelCode: return new RkPolyBrepModel();
        case kPolyWireCode: return new RkPolyWire();
        case kCoordinateSystemCode: return new RkCoordinateSystem();
        case kBrepModelCode: return new RkBrepModel();
        case kPlaneCode: return new RkPlane(nullptr);
        case kSetCode: return new RkSet();
        default: return nullptr;
    }
}

// Compares the exact type, so a subclass of a listed legacy class does not count as legacy. The
// test against kWritingClasses is different: it goes through IsOfType.
bool IsConvertedLegacyType(std::uint32_t type) {
    for (const std::uint32_t legacy : kConvertedLegacyTypes) {
        if (type == legacy) {
            return true;
        }
    }
    return false;
}

// The current item a legacy item is written as, adopted, with the record of
// the legacy entity a B-rep model stands for; null when the conversion gives
// nothing.
RkgCountedPtr<RkRepresentationItem> ConvertLegacyItem(RkRepresentationItem& item, RkSpecificBaseData*& record) {
    // Only the B-rep model branch below can fill the record, so it is cleared first for the poly
    // B-rep and set branches.
    record = nullptr;
    // The callers have already checked IsConvertedLegacyType, so the default branch receives just
    // the listed types that the cases above it do not name. A new entry in kConvertedLegacyTypes
    // becomes a B-rep model unless it gets a case here.
    switch (item.GetType()) {
        case kRkOldFacetedSolidBrepType:
        case kRkOldFacetedSurfaceType:
        case kOldFacetedCsgSolidType: {
            RkPolyBrepModel* model = nullptr;
            RkPolyBrepModel::CreateFromLegacyItem(&item, model);
            // The result of the conversion call is not looked at: a model left null gives an empty
            // pointer, which the callers take as nothing to write.
            return RkgCountedPtr<RkRepresentationItem>(model);
        }
        case kRkGeometricSetType:
        case kOldFeatureBasedEntityType: {
            RkSet* set = nullptr;
            RkSet::CreateFromEntity(&item, set);
            return RkgCountedPtr<RkRepresentationItem>(set);
        }
        default: {
            RkBrepModel* model = nullptr;
            RkBrepModel::CreateFromOldModel(&item, model, record);
            return RkgCountedPtr<RkRepresentationItem>(model);
        }
    }
}

// What the writer of one item writes for `item`: the item itself, the item
// a legacy one converts into (converted once per write context, which holds
// it), or null for nothing.
RkRepresentationItem* ItemToWrite(RkSerialization& stream, RkRepresentationItem* item,
                                  RkgCountedPtr<RkRepresentationItem>& held, const RkSpecificBaseData*& record) {
    record = nullptr;
    if (item == nullptr || !IsConvertedLegacyType(item->GetType())) {
        return WritesPrcRepresentationItem(item) ? item : nullptr;
    }
    RkSerializationWriteContext* context = stream.GetWriteContext();
    if (context != nullptr) {
        // A second request for the same legacy item gets the same converted object and record. The
        // held pointer stays empty on this path, since the context keeps the object alive.
        if (RkPRCAllBase* converted = context->FindSubstitute(item, &record); converted != nullptr) {
            return static_cast<RkRepresentationItem*>(converted);
        }
    }
    RkSpecificBaseData* source = nullptr;
    // The caller's held pointer owns the new item. Without a write context it is the only owner,
    // so it has to outlive the use of the returned raw pointer.
    held = ConvertLegacyItem(*item, source);
    if (!held) {
        // A failed conversion is not noted in the context, so the next request for the same item
        // tries it again.
        return nullptr;
    }
    record = source;
    if (context != nullptr) {
        context->SubstituteEntity(item, held.GetPointer(), source);
    }
    return held.GetPointer();
}

}  // namespace

// The item base.

std::uint32_t RkRepresentationItem::WriteBaseContent(RkSerialization& stream) {
    // The order is fixed by ReadPRC below: the RkStep content, the coordinate system number, then
    // the tessellation number.
    RkStep::WriteBaseContent(stream);
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    const std::int32_t system = context != nullptr ? context->CoordinateSystemIndex(GetCoordinateSystem()) : -1;
    // The numbers are biased by one so that 0 can mean none: index 0 is written as 1, index 4 as
    // 5, and -1 as 0. A system that PrepareWritePRC did not list also ends up as 0.
    stream.WriteUnsignedInteger(system >= 0 ? static_cast<std::uint32_t>(system) + 1 : 0);
    const RkMemoryManageableObject* tessellation = WrittenTessellation(*this, stream.AlwaysWriteTessellation());
    const std::int32_t index =
        tessellation != nullptr && context != nullptr ? context->Tessellations().IndexOf(tessellation) : -1;
    stream.WriteUnsignedInteger(index >= 0 ? static_cast<std::uint32_t>(index) + 1 : 0);
    return 1;
}

// Has to run for an item before it is written, because WriteBaseContent only looks up what is
// listed here. Overrides call it first and then prepare what they hold themselves, such as the
// wire body of a curve or the members of a set.
std::uint32_t RkRepresentationItem::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkStep::PrepareWritePRC(context);
    // The plane test lets a plane be registered even if it also answers to one of the two legacy
    // types. For other items either legacy type is enough to keep them out.
    if (IsOfType(kRkPlaneType) || (!IsOfType(kOldBrepType) && !IsOfType(kOldPolyBrepType))) {
        context.RegisterEntity(this);
    }
    // The system is a representation item itself, so its preparation comes back through this
    // method and lists the system it is placed in as well.
    context.AddCoordinateSystem(GetCoordinateSystem());
    RkMemoryManageableObject* tessellation = WrittenTessellation(*this, context.FileInfo().AlwaysWriteTessellation());
    // A tessellation shared by several items is added and prepared once. The comparison with
    // BaseTessData below picks out the PRC kind, the one that has a preparation of its own.
    if (tessellation != nullptr && context.Tessellations().IndexOf(tessellation) < 0) {
        context.Tessellations().Add(tessellation, context);
        if (RkBaseTessData* base = BaseTessData(); base == tessellation) {
            base->PrepareWritePRC(context);
        }
    }
    return 1;
}

std::uint32_t RkRepresentationItem::ReadPRC(RkDeserialization& stream) {
    if (RkStep::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    RkDeserializationContext* context = stream.GetReadContext();
    // The entity is finished in the context right after the RkStep part, before its numbers and
    // the fields of the subclass are read. A later failure therefore meets an item the context may
    // already know.
    if (context != nullptr) {
        context->FinishEntityRead(this);
    }
    std::uint32_t system = 0;
    std::uint32_t tessellation = 0;
    if (stream.ReadUnsignedInteger(system) == 0 || stream.ReadUnsignedInteger(tessellation) == 0) {
        return FailPrcRead(stream);
    }
    // A number outside the translation or the session table places nothing.
    const RkgArray<std::uint32_t>* translation =
        context != nullptr ? &context->GraphicsRemap().CoordinateSystems : nullptr;
    // The number is biased by one. With a translation of three entries, 3 uses data[2], while 4
    // fails the size test and leaves the item without a new system; the read goes on in both
    // cases. The entry found is an index into the session table, not into the file's list.
    if (system != 0 && translation != nullptr && system - 1 < translation->size) {
        SetCoordinateSystem(palvex::detail::SessionCoordinateSystemAt(translation->data[system - 1]));
    }
    // The tessellation number is passed on as read, still biased by one, unlike the coordinate
    // system number above.
    if (tessellation != 0 && context != nullptr) {
        context->GetTessellation(tessellation, this, &stream);
    }
    // This closes the base content. The readers of the subclasses go on with their own fields and
    // then read the schema of their own code.
    return stream.ReadSchemaForType(kItemSchemaCode) != 0 ? 1 : FailPrcRead(stream);
}

// One item.

bool WritesPrcRepresentationItem(const RkRepresentationItem* item) {
    if (item == nullptr) {
        return false;
    }
    // Legacy items travel as what they convert into, when they convert.
    if (IsConvertedLegacyType(item->GetType())) {
        // There is no write context at hand, so the conversion is made just for the answer and its
        // item is let go again. ItemToWrite handles legacy items before it calls this overload and
        // so does not convert them twice.
        RkSpecificBaseData* record = nullptr;
        return static_cast<bool>(ConvertLegacyItem(*const_cast<RkRepresentationItem*>(item), record));
    }
    // The classes with a PRC form of their own; legacy classes report PRC
    // codes too, but write nothing.
    for (const std::uint32_t type : kWritingClasses) {
        // IsOfType takes subclasses too, which is why RkDirection, built on RkCurve, has no entry
        // of its own in the list.
        if (item->IsOfType(type)) {
            return true;
        }
    }
    return false;
}

// With a write context this is more than a question: a legacy item is converted and stored there,
// and the later WritePrcRepresentationItem call finds that same object. Without one, the converted
// item ends with this call.
bool WritesPrcRepresentationItem(RkSerialization& stream, RkRepresentationItem* item) {
    RkgCountedPtr<RkRepresentationItem> held;
    const RkSpecificBaseData* record = nullptr;
    return ItemToWrite(stream, item, held, record) != nullptr;
}

void WritePrcRepresentationItem(RkSerialization& stream, RkRepresentationItem* item) {
    RkgCountedPtr<RkRepresentationItem> held;
    const RkSpecificBaseData* record = nullptr;
    RkRepresentationItem* written = ItemToWrite(stream, item, held, record);
    if (written == nullptr) {
        // A lone 0 takes the place of the item. ReadPrcRepresentationItem reads it as success with
        // no item.
        stream.WriteUnsignedInteger(0, "PRC_TYPE_ROOT");
        return;
    }
    // The guard is set even when the record is null, so an item written inside the data of a
    // converted model does not see that model's record. It has to live across WritePRC, since
    // WriteModelExtension takes the record from the context.
    const SourceBaseDataGuard source(stream.GetWriteContext(), record);
    written->WritePRC(stream);
}

void RkSerializationWriteContext::SubstituteEntity(const RkPRCAllBase* legacy, RkPRCAllBase* converted,
                                                   const RkSpecificBaseData* record) {
    Substitution entry;
    entry.Legacy = legacy;
    entry.Converted = converted;
    entry.Record = record;
    substitutions.Append(entry);
    // An index by which later records refer to the legacy item names the
    // converted one, whichever of the two is given it.
    entityTable.AddStandIn(converted, legacy);
}

RkPRCAllBase* RkSerializationWriteContext::FindSubstitute(const RkPRCAllBase* legacy,
                                                         const RkSpecificBaseData** record) const {
    // Items are matched by address in a linear search, and the first entry wins. ItemToWrite
    // searches before it adds, so it enters a legacy item once per context.
    for (std::uint32_t i = 0; i < substitutions.size; ++i) {
        if (substitutions.data[i].Legacy == legacy) {
            if (record != nullptr) {
                *record = substitutions.data[i].Record;
            }
            return substitutions.data[i].Converted.GetPointer();
        }
    }
    // On a miss the record is left untouched, which is why ItemToWrite clears it before asking.
    return nullptr;
}

std::uint32_t ReadPrcRepresentationItem(RkDeserialization& stream, RkgCountedPtr<RkRepresentationItem>& out) {
    out = nullptr;
    std::uint32_t code = 0;
    // The code is consumed here, so the ReadPRC of each class starts at the base content although
    // its WritePRC writes the code itself.
    if (stream.ReadUnsignedInteger(code) == 0) {
        return FailPrcRead(stream);
    }
    if (code == 0) {
        return 1;
    }
    RkgCountedPtr<RkRepresentationItem> item;
    try {
        item = NewItemOrThrow(code);
    } catch (const std::bad_alloc&) {
        // Running out of memory gets a status of its own, apart from damaged input. The try block
        // covers the creation of the item, not the reading of its content.
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    // A code without a class is no failure as long as its schema can be read: the result is 1 with
    // an empty out, and ReadPrcItemList then leaves the entry out.
    if (!item) {
        // 231, 241 and above, and the kinds whose readers are not built.
        return stream.ReadSchemaForType(code) != 0 ? 1 : FailPrcRead(stream);
    }
    if (item->ReadPRC(stream) == 0) {
        // The read context may have filed it already: it lives as long.
        if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
            context->HoldFactoryEntity(item.GetPointer());
        }
        return FailPrcRead(stream);
    }
    // RkPoint::WritePRC writes a point under the point set code with a count of 1, so this
    // exchange is what gives the point back. ToPoint reports success as 0, the reverse of the read
    // methods. Sets it cannot turn into a point stay sets.
    if (code == kPointSetCode && !stream.IsBitArrayOnly()) {
        // A set of one point is the point it was written from.
        RkgCountedPtr<RkPoint> point;
        if (static_cast<const RkPointSet&>(*item).ToPoint(point) == 0 && point) {
            if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
                // The item was known to the context as the set while it was read, so the context
                // is told that the point now takes its place.
                context->SubstituteEntity(point.GetPointer(), item.GetPointer());
            }
            out = point.GetPointer();
            return 1;
        }
    }
    out = item;
    return 1;
}

// A result of 1 does not promise an entity: in the item family, code 0 or a code without a class
// succeeds with a null out. Callers need to test both.
std::uint32_t RkDeserialization::ReadEntity(std::uint32_t family, RkgCountedObjectWithType*& out, void* extra) {
    out = nullptr;
    std::uint32_t read = 0;
    if (family == kTopologyFamily) {
        RkgCountedPtr<RkTopoItem> item;
        read = CreatePrcTopoItem(*this, item);
        out = HandOut(item);
    } else if (family == kItemFamily) {
        RkgCountedPtr<RkRepresentationItem> item;
        read = ReadPrcRepresentationItem(*this, item);
        out = HandOut(item);
    } else if (family == kMarkupFamily) {
        RkgCountedPtr<RkMarkup> markup;
        read = ReadPrcMarkup(*this, markup);
        out = HandOut(markup);
    } else {
        // The extra argument matters on this path only; the three families above ignore it.
        return RkgDeserialization::ReadEntity(family, out, extra);
    }
    return read != 0 ? 1 : PALVEX_TRACE_READ();
}

// References to geometry and item lists.

void palvex::detail::WritePrcGeometryReference(RkSerialization& stream, const RkBody* body) {
    // There are four outcomes. No body, or an empty one without a place, writes just 0. A placed
    // body writes 1 and its two numbers, for example 1, 2, 1 for context 2 and body 1. A body with
    // geometry but no place marks the output as corrupted and still writes the flag and both
    // numbers.
    std::uint32_t contextNumber = 0;
    std::uint32_t bodyIndex = 0;
    std::int32_t found = -1;
    if (const RkSerializationWriteContext* context = stream.GetWriteContext(); context != nullptr && body != nullptr) {
        found = context->FindGeometryReference(body, contextNumber, bodyIndex);
    }
    // Both numbers are biased by one, so a 0 in either means no place even when the search reports
    // success with 0.
    const bool placed = found == 0 && contextNumber != 0 && bodyIndex != 0;
    // An empty body the geometry section does not hold loses nothing: the
    // item has no exact geometry. Place 0, 0 names no body a reader finds.
    const bool has = body != nullptr && (placed || !body->IsEmpty());
    stream.WriteBoolean(has ? 1 : 0);
    if (!has) {
        return;
    }
    // Geometry the section does not hold cannot be referred to: the item
    // would lose it, so the write fails.
    if (!placed && stream.GetOutput() != nullptr && stream.GetStatus() == 0) {
        // The status is set only while it is still clear, so an earlier failure keeps its own.
        stream.GetOutput()->SetStatus(kRkgOutputCorrupted);
    }
    stream.WriteUnsignedInteger(contextNumber);
    stream.WriteUnsignedInteger(bodyIndex);
}

std::uint32_t palvex::detail::ReadPrcGeometryReference(RkDeserialization& stream, RkPRCAllBase& item,
                                                       std::uint32_t& has) {
    // The flag also goes back to the caller: RkBrepModel::ReadPRC counts its statistics by it.
    if (stream.ReadBoolean(has) == 0) {
        return FailPrcRead(stream);
    }
    if (has == 0) {
        return 1;
    }
    std::uint32_t contextNumber = 0;
    std::uint32_t bodyIndex = 0;
    if (stream.ReadUnsignedInteger(contextNumber) == 0 || stream.ReadUnsignedInteger(bodyIndex) == 0) {
        return FailPrcRead(stream);
    }
    // Both indices are biased: with the has bit set, 0 names no body.
    if (contextNumber == 0 || bodyIndex == 0) {
        const palvex::detail::ReadPlaceScope entity(stream, RkReadSection::kNone, item.GetPRCType());
        return stream.FailDamaged("the body reference (biased context " + std::to_string(contextNumber) +
                                  ", body " + std::to_string(bodyIndex) + ") of an item with exact geometry " +
                                  "names no body");
    }
    if (RkDeserializationContext* context = stream.GetReadContext(); context != nullptr) {
        // Finding the body is left to the context, and its answer is not checked here. Without a
        // read context the two numbers are consumed, which keeps the stream in step, but nothing
        // is attached to the item.
        context->ResolveGeometryReference(contextNumber, bodyIndex, &item, &stream);
    }
    return 1;
}

void palvex::detail::WritePrcItemList(RkSerialization& stream, const RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                      bool countForStatistics) {
    // The count goes out before the items, so both loops must accept the same entries. Both decide
    // through ItemToWrite, which takes a legacy item's conversion from the write context the
    // second time. For five slots, one null and one that converts into nothing, the count is 3 and
    // three items follow.
    std::uint32_t count = 0;
    for (std::uint32_t i = 0; i < items.size; ++i) {
        count += WritesPrcRepresentationItem(stream, items.data[i].GetPointer()) ? 1 : 0;
    }
    stream.WriteUnsignedInteger(count);
    for (std::uint32_t i = 0; i < items.size; ++i) {
        RkRepresentationItem* item = items.data[i].GetPointer();
        if (!WritesPrcRepresentationItem(stream, item)) {
            continue;
        }
        if (countForStatistics) {
            // What is counted is the entry of the list, not the item a legacy entry was converted
            // into. A set asks for this for its members but not for its result items.
            CountEntityForStatistics(stream, item);
        }
        WritePrcRepresentationItem(stream, item);
    }
}

std::uint32_t palvex::detail::ReadPrcItemList(RkDeserialization& stream,
                                              RkgArray<RkgCountedPtr<RkRepresentationItem>>& items,
                                              const std::function<void(RkRepresentationItem&)>& onItem) {
    std::uint32_t count = 0;
    // A type code takes a bit at least.
    if (!ReadCount(stream, 1, count)) {
        return FailPrcRead(stream);
    }
    // The items are added to those already in the array: with two there and a count of 3, room for
    // five is asked for. After a failure the items read so far stay in it.
    items.Reserve(items.size + count);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkRepresentationItem> item;
        if (ReadPrcRepresentationItem(stream, item) == 0) {
            return FailPrcRead(stream);
        }
        if (!item) {
            // Entries that gave no item leave no gap, so the array can grow by less than the count
            // and positions in the file are not positions in the array.
            continue;
        }
        items.Append(item);
        if (onItem) {
            onItem(*item);
        }
    }
    return 1;
}

// Curves.

void RkCurve::WritePRC(RkSerialization& stream) {
    // The code is kept apart from WriteContent so that RkDirection can put its own code in front
    // and still reuse the curve's content.
    stream.WriteUnsignedInteger(kCurveCode, "PRC_TYPE_RI_Curve");
    WriteContent(stream);
}

std::uint32_t RkCurve::PrepareWritePRC(RkSerializationWriteContext& context) {
    const std::uint32_t prepared = RkRepresentationItem::PrepareWritePRC(context);
    // A curve may have no wire body. One whose preparation fails makes the preparation of the
    // curve fail, while the item itself is already registered by then.
    if (wireBody && wireBody->PrepareWritePRC(context) == 0) {
        return 0;
    }
    return prepared;
}

void RkCurve::WriteContent(RkSerialization& stream) {
    WriteBaseContent(stream);
    palvex::detail::WritePrcGeometryReference(stream, wireBody.GetPointer());
    // The class of the actual object goes into the user data, since NewItemOrThrow creates a plain
    // RkCurve for the curve code whichever class wrote it.
    const std::uint32_t type = GetType();
    palvex::detail::WritePrcUserData(stream, *this, [type](RkSerialization& s) { s.WriteUnsignedInteger(type); });
}

std::uint32_t RkCurve::ReadPRC(RkDeserialization& stream) {
    if (RkRepresentationItem::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t hasBody = 0;
    if (palvex::detail::ReadPrcGeometryReference(stream, *this, hasBody) == 0) {
        return FailPrcRead(stream);
    }
    return palvex::detail::ReadPrcEntityEnd(stream, *this, kCurveCode, [this](RkDeserialization& s, std::uint32_t) {
        std::uint32_t type = 0;
        if (s.ReadUnsignedInteger(type) == 0) {
            return FailPrcRead(s);
        }
        // A plain curve needs no note. Another type is kept under kCurveClassKey as additional
        // data, because the object read is still an RkCurve.
        if (type != kRkCurveType) {
            auto* entry = new RkgAdditionalDataBaseTypes(kCurveClassKey);
            entry->words.Append(type);
            AddAdditionalData(entry);
        }
        // Both returns of the lambda must have the same type for it to be deduced; a bare 1 would
        // be an int.
        return std::uint32_t{1};
    });
}

// Directions.

void RkDirection::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kDirectionCode, "PRC_TYPE_RI_Direction");
    WriteContent(stream);
}

void RkDirection::WriteContent(RkSerialization& stream) {
    // The curve part comes complete with its own user data, followed by the direction's fields and
    // a second user data block. ReadPRC takes them in the same order by calling RkCurve::ReadPRC
    // first.
    RkCurve::WriteContent(stream);
    stream.WriteBoolean(origin != nullptr ? 1 : 0);
    if (origin != nullptr) {
        Point3(origin[0], origin[1], origin[2]).Serialize(stream);
    }
    Point3(direction[0], direction[1], direction[2]).Serialize(stream);
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkDirection::ReadPRC(RkDeserialization& stream) {
    if (RkCurve::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t hasOrigin = 0;
    if (stream.ReadBoolean(hasOrigin) == 0) {
        return FailPrcRead(stream);
    }
    if (hasOrigin != 0) {
        Point3 point;
        if (point.Deserialize(stream) == 0) {
            return FailPrcRead(stream);
        }
        // The old origin is freed only once the new point has been read in full, so a failed read
        // leaves it in place.
        delete[] origin;
        origin = new double[3]{point.x, point.y, point.z};
    }
    // The point is read into a local, so the direction changes only when all three coordinates are
    // there.
    Point3 read;
    if (read.Deserialize(stream) == 0) {
        return FailPrcRead(stream);
    }
    direction[0] = read.x;
    direction[1] = read.y;
    direction[2] = read.z;
    if (stream.ReadSchemaForType(kDirectionCode) == 0) {
        return FailPrcRead(stream);
    }
    return ReadBitArray(stream, kPrcUserDataKey, this) != 0 ? 1 : FailPrcRead(stream);
}

// Points.

void RkPoint::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPointSetCode, "PRC_TYPE_RI_PointSet");
    WriteBaseContent(stream);
    const Point3* held = GetPoint();
    // The count can be only 0 or 1, in the layout RkPointSet::ReadPRC expects.
    stream.WriteUnsignedInteger(held != nullptr ? 1 : 0);
    if (held != nullptr) {
        held->Serialize(stream);
    }
    // A kept bit array of a point is not written: its extension block is.
    SaveWriteContext linked(stream);
    { const RkgUserDataScope block(stream); }
    // The inner braces close the extension block before this line, so the block both opens and
    // ends while the saved context is still to be restored.
    RestoreWriteContext(linked);
}

std::uint32_t RkPoint::ReadPRC(RkDeserialization& stream) {
    // Nothing is read here; the answer depends on the version alone, 1 for 6299 and 0 for 6300. A
    // written point comes back through RkPointSet and the exchange in ReadPrcRepresentationItem.
    return stream.GetVersion() < 6300 ? 1 : 0;
}

void RkPointSet::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kPointSetCode, "PRC_TYPE_RI_PointSet");
    WriteBaseContent(stream);
    stream.WriteUnsignedInteger(points.size);
    for (std::uint32_t i = 0; i < points.size; ++i) {
        points.data[i].Serialize(stream);
    }
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkPointSet::ReadPRC(RkDeserialization& stream) {
    if (RkRepresentationItem::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kPointBits, count)) {
        return FailPrcRead(stream);
    }
    // The points are gathered apart and replace the old ones only when all are read, so a failure
    // among them leaves the set as it was. This differs from ReadPrcItemList, which adds to its
    // array.
    RkgArray<Point3> read;
    read.Reserve(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        Point3 point;
        if (point.Deserialize(stream) == 0) {
            return FailPrcRead(stream);
        }
        read.Append(point);
    }
    points = read;
    if (stream.ReadSchemaForType(kPointSetCode) == 0) {
        return FailPrcRead(stream);
    }
    return ReadBitArray(stream, kPrcUserDataKey, this) != 0 ? 1 : FailPrcRead(stream);
}

// Coordinate systems.

void RkCoordinateSystem::WritePRC(RkSerialization& stream) {
    stream.WriteUnsignedInteger(kCoordinateSystemCode, "PRC_TYPE_RI_CoordinateSystem");
    WriteBaseContent(stream);
    // The published layout needs a transformation here: an identity stands
    // for none, so that the user data still follows.
    if (RkTransformation3d* own = GetOwnTransformation(); own != nullptr) {
        own->WritePRC(stream);
    } else {
        RkCartesianTransformation3d identity;
        // A system written without a transformation therefore comes back with a Cartesian one that
        // changes nothing, not with none.
        identity.WritePRC(stream);
    }
    palvex::detail::WritePrcUserData(stream, *this);
}

std::uint32_t RkCoordinateSystem::PrepareWritePRC(RkSerializationWriteContext& context) {
    RkRepresentationItem::PrepareWritePRC(context);
    if (RkTransformation3d* own = GetOwnTransformation(); own != nullptr) {
        own->PrepareWritePRC(context);
    }
    return 1;
}

std::uint32_t RkCoordinateSystem::ReadPRC(RkDeserialization& stream) {
    if (RkRepresentationItem::ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    std::uint32_t code = 0;
    if (stream.ReadUnsignedInteger(code) == 0) {
        return FailPrcRead(stream);
    }
    RkgCountedPtr<RkTransformation3d> read;
    // The code selects the class, whose ReadPRC then starts behind it. Any other code except 0
    // must at least have a readable schema; it leaves the transformation null, as 0 does, and the
    // rest of the system is still read.
    if (code == kCartesianCode) {
        read = new RkCartesianTransformation3d();
    } else if (code == kGeneralCode) {
        read = new RkGeneralTransformation3d();
    } else if (code != 0 && stream.ReadSchemaForType(code) == 0) {
        // Code 0 stands for none in files already written.
        return FailPrcRead(stream);
    }
    if (read && read->ReadPRC(stream) == 0) {
        return FailPrcRead(stream);
    }
    SetOwnTransformation(read.GetPointer());
    if (stream.ReadSchemaForType(kCoordinateSystemCode) == 0) {
        return FailPrcRead(stream);
    }
    return ReadBitArray(stream, kPrcUserDataKey, this) != 0 ? 1 : FailPrcRead(stream);
}

// The write context's coordinate systems.

void RkSerializationWriteContext::AddCoordinateSystem(RkCoordinateSystem* system) {
    // The position in the list is the number written, less the bias. For a system A placed in a
    // system B, A is listed first at index 0 and B, reached through A's preparation, at index 1;
    // items then write 1 for A, and A writes 2 for B.
    if (system == nullptr || coordinateSystems.Find(system) >= 0) {
        return;
    }
    // Listed before its preparation, so that a chain that comes back to it
    // stops.
    coordinateSystems.Append(system);
    system->PrepareWritePRC(*this);
}

std::int32_t RkSerializationWriteContext::CoordinateSystemIndex(const RkCoordinateSystem* system) const {
    // Null and unlisted systems both give -1, which WriteBaseContent turns into 0. The cast is
    // there for the type Find takes; the system is only compared by its address.
    return system != nullptr ? coordinateSystems.Find(const_cast<RkCoordinateSystem*>(system)) : -1;
}
