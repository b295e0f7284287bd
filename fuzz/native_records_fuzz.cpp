// The own-format records of transformations, coordinate systems, the item
// base content, entity references, extended references, markup linked items,
// filters, modeller informations, references on topological items, curves,
// directions, points, geometric sets, legacy B-reps, surfaces and solids over
// arbitrary bytes. The first two bytes
// pick the stream version, the third the reader; the rest is the plain-bit
// stream after the type id. A read answers 1 with the input fine, or 0 with
// a status; a record read whole writes a form that reads again.
// With bit 0x80 of the third byte the stream first fills the read context's
// tessellation table, so that an item's tessellation reference reaches what
// it names: a Boolean (bit arrays only), a Boolean (keep the PRC form), then
// the tessellation list in the form of the version (the globals list below
// 6300, the section's list from it), then the record. Such a record is
// written again with its tessellations in the same order, from 6284.
// Every representation item read, whole or not, is then extracted in Modes
// 1, 2 and 3, and so is every item that extraction makes (a feature-based
// solid's features through the feature extraction), so that hostile values
// reach the extractions; an extraction changes nothing written.
#include <cstdint>
#include <functional>
#include <type_traits>
#include <vector>

#include "FeatureExtractionPass.h"
#include "FuzzSession.h"
#include "FuzzSupport.h"
#include "SurfaceModelExtraction.h"
#include "base/RkTypeIds.h"
#include "base/RkReferenceOnTopoItem.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkCoordinateSystem.h"
#include "geometry/RkCurve.h"
#include "geometry/RkDirection.h"
#include "geometry/RkExtractParameters.h"
#include "geometry/RkPoint.h"
#include "geometry/RkTransformation3d.h"
#include "legacy/RkOldCsgSolid.h"
#include "legacy/RkOldFeatureBasedSolid.h"
#include "legacy/RkOldSolidModel.h"
#include "legacy/brep/RkOldSurface.h"
#include "markup/RkMarkupLinkedItem.h"
#include "visual/RkFilter.h"
#include "model/RkGeometricSet.h"
#include "model/RkModellerInformation.h"
#include "geometry/references/RkStepEntityReference.h"
#include "geometry/references/RkStepExtendedEntityReference.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkSerialization.h"
#include "streaming/RkSerializationWriteContext.h"
#include "streaming/RkTessellationIndexTable.h"
#include "support/SerializedBits.h"

namespace {

// One reader: what it reads into, how it reads and how it writes again.
// `whole` tells, after a read, whether the record carries everything it read:
// a filter's entity references travel in the write context's reference list
// after the record, so a filter holding some cannot be read again alone.
struct Reader {
    std::function<std::uint32_t(RkDeserialization&)> read;
    std::function<void(RkSerialization&)> write;
    std::function<bool()> whole = [] { return true; };
    // Registers what the record refers to (its tessellation among it) in a
    // write context before it is written; none for records without.
    std::function<void(RkSerializationWriteContext&)> prepare = {};
    // The representation item read into; none for records of other kinds.
    std::function<RkRepresentationItem*()> item = {};
};

using Items = RkgArray<RkgCountedPtr<RkRepresentationItem>>;

// Every entry an extraction appends holds an item.
void CheckExtracted(const Items& items) {
    for (std::uint32_t i = 0; i < items.size; ++i) {
        PALVEX_FUZZ_CHECK(!items.data[i].IsNull());
    }
}

// The item extracted in Modes 1, 2 and 3, then each item made, one level;
// a feature-based solid's features too.
void ExtractInEveryMode(RkRepresentationItem& item) {
    if (auto* solid = dynamic_cast<RkOldFeatureBasedSolid*>(&item); solid != nullptr) {
        for (std::uint32_t i = 0; i < solid->Elements().size; ++i) {
            if (!solid->Elements().data[i].IsNull()) {
                palvex::fuzz::ExtractFeatureInEveryMode(*solid->Elements().data[i]);
            }
        }
    }
    constexpr double kTolerance = 1e-3;
    for (const std::uint32_t mode : {1u, 2u, 3u}) {
        RkExtractParameters parameters;
        parameters.Mode = mode;
        Items made;
        (void)item.Extract(parameters, kTolerance, made);
        CheckExtracted(made);
        for (std::uint32_t i = 0; i < made.size; ++i) {
            Items again;
            (void)made.data[i]->Extract(parameters, kTolerance, again);
            CheckExtracted(again);
        }
    }
}

// From this version the list is the tessellation section's, below it the
// globals tables' one.
constexpr std::uint32_t kSectionListVersion = 6300;
// Stored face records are written back in the form read from this version
// only (below it the reader takes their used-entity flags as a Character,
// which the writer never writes).
constexpr std::uint32_t kStoredRewriteVersion = 6284;

struct TessellationMode {
    bool on = false;
    std::uint32_t bitArraysOnly = 1;
    std::uint32_t keepPrcForm = 1;
};

// The head of a stream in tessellation mode: the context's flags, then the
// list. 1, or 0 with the input status set.
std::uint32_t ReadTessellationHead(RkDeserialization& stream, RkDeserializationContext& context,
                                   TessellationMode& mode) {
    if (stream.ReadBoolean(mode.bitArraysOnly) == 0 || stream.ReadBoolean(mode.keepPrcForm) == 0) {
        stream.Fail(kRkgInputDamaged);
        return 0;
    }
    context.UserDataOpaque = static_cast<std::uint8_t>(mode.bitArraysOnly);
    context.TessellationOption = static_cast<std::uint8_t>(mode.keepPrcForm);
    RkTessellationIndexTable& table = context.TessellationReferences();
    return stream.GetVersion() >= kSectionListVersion ? table.ReadAndConvert(stream) : table.Read(stream);
}

RkDeserializationContext& Prepared(RkDeserializationContext& context) {
    context.GraphicsRemap().CoordinateSystems.Append(0);
    return context;
}

void Run(const Reader& reader, const std::uint8_t* data, std::size_t size, std::uint32_t version,
         const std::function<Reader()>& fresh, bool withTessellations) {
    RkDeserializationContext context(version);
    Prepared(context);
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    TessellationMode mode;
    mode.on = withTessellations;
    if (mode.on) {
        const std::uint32_t head = ReadTessellationHead(stream, context, mode);
        palvex::fuzz::CheckAnswer(stream, head);
        if (head == 0) {
            return;
        }
    }
    const std::uint32_t answer = reader.read(stream);
    palvex::fuzz::CheckAnswer(stream, answer);
    RkRepresentationItem* const item = reader.item ? reader.item() : nullptr;
    if (answer == 0 || !reader.whole() || (mode.on && version < kStoredRewriteVersion)) {
        if (item != nullptr) {
            ExtractInEveryMode(*item);
        }
        return;
    }
    // A value read whole may still have no written form (a matrix whose axis
    // has no length): that write must say so, and then there is nothing to
    // read again.
    const auto writeAll = [&](RkSerializationWriteContext& writeContext, bool& written) {
        if (mode.on) {
            // Every tessellation travels, whatever the item's exact geometry.
            writeContext.FileInfo().SetAlwaysWriteTessellation(true);
            if (reader.prepare) {
                reader.prepare(writeContext);
            }
        }
        written = true;
        return palvex::test::SerializedBits(writeContext, [&](RkSerialization& s) {
            if (mode.on) {
                s.WriteBoolean(mode.bitArraysOnly);
                s.WriteBoolean(mode.keepPrcForm);
                writeContext.Tessellations().Write(s);
            }
            reader.write(s);
            written = s.GetStatus() == 0;
        });
    };
    RkSerializationWriteContext writeContext(version);
    bool written = true;
    const std::vector<std::uint8_t> bytes = writeAll(writeContext, written);
    if (item != nullptr) {
        ExtractInEveryMode(*item);
        // Extraction leaves its item as it was.
        RkSerializationWriteContext afterContext(version);
        bool writtenAfter = true;
        PALVEX_FUZZ_CHECK(writeAll(afterContext, writtenAfter) == bytes && writtenAfter == written);
    }
    if (!written) {
        return;
    }
    RkDeserializationContext againContext(version);
    RkDeserialization again(bytes.data(), static_cast<std::uint32_t>(bytes.size()), 1);
    again.SetReadContext(mode.on ? &Prepared(againContext) : &context);
    if (mode.on) {
        TessellationMode reread;
        PALVEX_FUZZ_CHECK(ReadTessellationHead(again, againContext, reread) == 1);
        PALVEX_FUZZ_CHECK(reread.bitArraysOnly == mode.bitArraysOnly && reread.keepPrcForm == mode.keepPrcForm);
        PALVEX_FUZZ_CHECK(againContext.TessellationReferences().GetCount() ==
                          writeContext.Tessellations().GetCount());
    }
    const Reader copy = fresh();
    PALVEX_FUZZ_CHECK(copy.read(again) == 1);
}

template <class T>
Reader ContentReader() {
    const RkgCountedPtr<T> object(new T());
    Reader reader{[object](RkDeserialization& s) { return object->Deserialize(s); },
                  [object](RkSerialization& s) { object->SerializeContent(s); }};
    if constexpr (requires(T& t, RkSerializationWriteContext& c) { t.PrepareSerialize(c); }) {
        reader.prepare = [object](RkSerializationWriteContext& c) { object->PrepareSerialize(c); };
    }
    if constexpr (std::is_base_of_v<RkRepresentationItem, T>) {
        reader.item = [object]() -> RkRepresentationItem* { return object.GetPointer(); };
    }
    return reader;
}

// The base content alone: its preparation is the base one too, so that the
// system itself is not among the prepared objects it would be written by.
Reader ItemReader() {
    const RkgCountedPtr<RkCoordinateSystem> item(new RkCoordinateSystem());
    return {[item](RkDeserialization& s) { return item->RkRepresentationItem::Deserialize(s); },
            [item](RkSerialization& s) { item->SerializeItemData(s); },
            [] { return true; },
            [item](RkSerializationWriteContext& c) { item->RkRepresentationItem::PrepareSerialize(c); },
            [item]() -> RkRepresentationItem* { return item.GetPointer(); }};
}

Reader FilterReader() {
    const RkgCountedPtr<RkFilter> filter(new RkFilter());
    return {[filter](RkDeserialization& s) { return filter->Deserialize(s); },
            [filter](RkSerialization& s) { filter->Serialize(s); },
            [filter] { return filter->entityItem.entities.size == 0; }};
}

Reader ModellerReader() {
    const RkgCountedPtr<RkModellerInformation> information(new RkModellerInformation());
    return {[information](RkDeserialization& s) { return information->Deserialize(s); },
            [information](RkSerialization& s) { information->Serialize(s); }};
}

// A set's record has no content writer of its own: its type id leads.
Reader SetReader() {
    const RkgCountedPtr<RkGeometricSet> set(new RkGeometricSet());
    return {[set](RkDeserialization& s) {
                std::uint32_t type = 0;
                if (s.ReadTypeId(type) == 0 || type != kRkGeometricSetType) {
                    s.Fail(kRkgInputDamaged);
                    return std::uint32_t{0};
                }
                return set->Deserialize(s);
            },
            [set](RkSerialization& s) { set->Serialize(s); },
            [] { return true; },
            {},
            [set]() -> RkRepresentationItem* { return set.GetPointer(); }};
}

const std::function<Reader()> kReaders[] = {
    ContentReader<RkCartesianTransformation3d>,
    ContentReader<RkGeneralTransformation3d>,
    ContentReader<RkCoordinateSystem>,
    ItemReader,
    ContentReader<RkStepEntityReference>,
    ContentReader<RkStepExtendedEntityReference>,
    ContentReader<RkMarkupLinkedItem>,
    FilterReader,
    ModellerReader,
    ContentReader<RkCurve>,
    ContentReader<RkDirection>,
    ContentReader<RkPoint>,
    SetReader,
    ContentReader<RkOldBrep>,
    ContentReader<RkOldUntrimmedSurface>,
    ContentReader<RkOldManifoldSolidBrep>,
    ContentReader<RkOldFacetedSolidBrep>,
    ContentReader<RkOldCsgSolid>,
    ContentReader<RkOldFeatureBasedSolid>,
    // Its seeds pick it with 19: keep it at that place.
    ContentReader<RkReferenceOnTopoItem>,
};

}  // namespace

// The extraction pass: a legacy B-rep item of the list (places 13 to 18)
// that reads on its own is extracted as a writer module would ask, as itself
// and as the B-rep model standing for it, so that geometry from the record
// reaches the surface recognisers.
namespace {

template <class T>
void ExtractLegacyItem(const std::uint8_t* data, std::size_t size, std::uint32_t version) {
    RkDeserializationContext context(version);
    Prepared(context);
    RkDeserialization stream(data, static_cast<std::uint32_t>(size), 1);
    stream.SetReadContext(&context);
    const RkgCountedPtr<T> item(new T());
    if (item->Deserialize(stream) != 1) {
        return;
    }
    palvex::fuzz::ExtractSurfaceModels(*item);
    RkBrepModel* made = nullptr;
    RkSpecificBaseData* record = nullptr;
    if (RkBrepModel::CreateFromOldModel(item.GetPointer(), made, record) == 0 && made != nullptr) {
        const RkgCountedPtr<RkBrepModel> model(made);
        palvex::fuzz::ExtractSurfaceModels(*model);
    }
}

void ExtractLegacyRecord(std::uint32_t place, const std::uint8_t* data, std::size_t size, std::uint32_t version) {
    switch (place) {
        case 13: ExtractLegacyItem<RkOldBrep>(data, size, version); break;
        case 14: ExtractLegacyItem<RkOldUntrimmedSurface>(data, size, version); break;
        case 15: ExtractLegacyItem<RkOldManifoldSolidBrep>(data, size, version); break;
        case 16: ExtractLegacyItem<RkOldFacetedSolidBrep>(data, size, version); break;
        case 17: ExtractLegacyItem<RkOldCsgSolid>(data, size, version); break;
        case 18: ExtractLegacyItem<RkOldFeatureBasedSolid>(data, size, version); break;
        default: break;
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size < 3) {
        return 0;
    }
    const palvex::fuzz::SessionScope session;
    const std::uint32_t version = palvex::fuzz::PickVersion(data);
    const bool withTessellations = (data[2] & 0x80) != 0;
    const auto& fresh = kReaders[(data[2] & 0x7F) % (sizeof(kReaders) / sizeof(kReaders[0]))];
    Run(fresh(), data + 3, size - 3, version, fresh, withTessellations);
    if (!withTessellations) {
        ExtractLegacyRecord((data[2] & 0x7F) % (sizeof(kReaders) / sizeof(kReaders[0])), data + 3, size - 3, version);
    }
    return 0;
}
