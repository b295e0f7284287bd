/*
 * Builds a PRC write on top of the base bit stream, with the choices that depend on the write
 * context: the form a string takes, which topology items already have a number, and which options
 * are on. The context is attached from outside and may be absent, so the queries here then fall
 * back to a fixed answer. Failures stay in the stream as its output status and become a result
 * code or a message only when asked for. The reporting functions fill a log: settings first,
 * entities counted one by one, then the statistics after a good write or the error after a failed
 * one. Without a log they do nothing.
 */
#include "streaming/RkSerialization.h"

#include <cstdlib>
#include <memory>
#include <string_view>
#include <utility>

#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "geometry/RkBrepModel.h"
#include "geometry/RkPolyBrepModel.h"
#include "model/RkModelFile.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkDeserializationContext.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "streaming/RkWriterData.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"

namespace {

constexpr std::uint32_t kRkgeomVersion = 8227;
// From this version on, wide strings are stored as UTF-8; below it, as pairs of bytes from the
// UTF-16 units.
constexpr std::uint32_t kUtf8StringVersion = 4190;
constexpr std::uint32_t kPresenceCategory = 9;
constexpr std::uint32_t kBitArrayCategory = 11;
constexpr std::uint32_t kByteBits = 8;

// The code is what GetWriteResultCode answers; key and text are what ReportPrcWriteError looks its
// message up with.
struct WriteFailure {
    std::int32_t code;
    const RkWChar* key;
    const RkWChar* text;
};

// The result code and message of an output status; the last entry serves
// every status not listed.
constexpr WriteFailure kWriteFailures[] = {
    {-2099, u"STEP:2502", u"Data are corrupted\n"},
    {-2004, u"STEP:2503", u"Not enough memory to write PRC file\n"},
    {-2002, u"STEP:2504", u"System error when writing file\n"},
    {-2099, u"STEP:2505", u"File compression failed\n"},
    {-2099, u"STEP:2506", u"Undocumented PRC write error\n"},
};

// Status 1 is the first entry, so status 2 gives index 1 and code -2004. With five entries, last
// is 4: statuses 1 to 4 map one to one, and 5 or more gives the last entry. Status 0 would land
// there too, so callers must test for success before they ask.
const WriteFailure& FailureOf(std::uint32_t status) {
    constexpr std::uint32_t last = sizeof(kWriteFailures) / sizeof(kWriteFailures[0]) - 1;
    return kWriteFailures[status >= 1 && status <= last ? status - 1 : last];
}

// Null stands for "no logging wanted", whether the writer data or its log is absent; the callers
// return early on it.
RkWriteLogManager* WriteLogOf(const RkSerialization& stream) {
    const RkModelFileWriterDataPrc* data = stream.GetWriterData();
    return data != nullptr ? data->WriteLog.GetPointer() : nullptr;
}

// Statistics rows, in the log manager's order.
enum StatisticsCategory : std::uint32_t {
    kSolidRow = 0,
    kOpenShellRow = 1,
    kSurfaceRow = 2,
    kFacetedSolidRow = 3,
    kFacetedSurfaceRow = 4,
    kCurveRow = 5,
    kPointRow = 6,
    kCoordinateSystemRow = 7,
    kPlaneRow = 8,
    kNoteRow = 9,
};
// Passed where a row has no face count to report. CountRow hands it on as a signed number too,
// where it becomes -1.
constexpr std::uint32_t kNoValue = 0xFFFFFFFF;

// The kinds that count by their kind alone, in the order they are tested.
constexpr std::pair<std::uint32_t, std::uint32_t> kKindRows[] = {
    {1000062, kCoordinateSystemRow}, {1000051, kPointRow}, {1000052, kCurveRow},
    {1000055, kPlaneRow},            {1000601, kNoteRow},
};
constexpr std::uint32_t kPolyBrepModelType = 1000066;
constexpr std::uint32_t kBrepModelType = 1000065;

// Both tallies of the log must move together, so a count goes through here and not to the log
// directly.
void CountRow(RkLogManager& log, std::uint32_t row, std::uint32_t value) {
    log.AddTypeCount(row, 1, value);
    log.AddStatusCount(row, row, 1, static_cast<std::int32_t>(value));
}

void PrintLine(const RkWChar* key, const RkWChar* format) { GetOutputFunctions().print(GetMsgFormat(key, format)); }

// The tolerance printed is the class constant, not a setting of this stream. The blank line closes
// the block in both cases.
void PrintTessellationLine(const RkSerialization& stream) {
    if (stream.IsTessellationCompressed()) {
        GetOutputFunctions().print(GetMsgFormat(u"STEP:2508", u"Tessellation compressed, tolerance (mm)\t: %lf\n"),
                                   RkSerialization::kTessellationTolerance);
    } else {
        PrintLine(u"STEP:2507", u"Tessellation uncompressed\n");
    }
    GetOutputFunctions().print(u"\n");
}

}  // namespace

// The XK part writes through a pointer to this stream, so it has to be bound before anything
// compressed is written.
RkSerialization::RkSerialization() {
    xkSerialization.SetBitStream(this);
    ResetCurrentRecords();
}

RkSerialization::RkSerialization(RkgCountedObjectWithType* object) : RkSerialization() { boundObject = object; }

// Delegating binds the XK part of the new object to the new stream and leaves the pointers to
// context, bound object and writer data null.
RkSerialization::RkSerialization(const RkSerialization& /*other*/) : RkSerialization() {}

RkSerialization::~RkSerialization() = default;

std::uint32_t RkSerialization::GetVersion() const {
    return writeContext != nullptr ? writeContext->GetVersion() : kRkgeomVersion;
}

// The records are reset whatever the base class answers, and its status is what the caller gets.
std::uint32_t RkSerialization::EndSection() {
    const std::uint32_t status = RkgSerialization::EndSection();
    ResetCurrentRecords();
    return status;
}

const char* RkSerialization::GetOutputKeyText() const { return codingBlock.KeyText; }

void* RkSerialization::GetCollectedGeometry() const {
    RkTopoItemTable* const table =
        writeContext != nullptr ? writeContext->TopoContexts().GetCurrentTopoItemTable() : nullptr;
    return table != nullptr ? &table->CollectedGeometry() : nullptr;
}

bool RkSerialization::HasLegacyOption() const { return Info() != nullptr && Info()->IsLegacyOption(); }

bool RkSerialization::HasItemBlocks() const { return Info() != nullptr && Info()->HasItemBlocks(); }

bool RkSerialization::IsItemBlockMode() const { return writeContext != nullptr && writeContext->ItemBlockMode; }

// The converted text comes from malloc and is released on each way out by the unique_ptr. A failed
// conversion writes nothing, not even the presence Boolean, and leaves the memory status on the
// output.
std::uint32_t RkSerialization::WriteAnsiString(const char16_t* text) {
    if (text == nullptr) {
        // The cast picks the narrow overload, which writes the single Boolean 0 that stands for a
        // null text; a plain nullptr would not say which overload is meant.
        return WriteAnsiString(static_cast<const char*>(nullptr));
    }
    const std::unique_ptr<char, decltype(&std::free)> narrow(WideToUtf8(text), &std::free);
    if (narrow == nullptr) {
        GetOutput()->SetStatus(kRkgOutputMemory);
        return 0;
    }
    return WriteAnsiString(narrow.get());
}

std::uint32_t RkSerialization::WriteString(const char16_t* text) { return WriteWideString(text); }

// Three forms are possible. A null text, or UTF-8 without scrambling, is left to the base class.
// Below kUtf8StringVersion the UTF-16 units go out as bytes, and from there on a scrambled text
// goes out as UTF-8 bytes. The two forms written here store the byte count unscrambled, ahead of
// the bytes.
std::uint32_t RkSerialization::WriteWideString(const char16_t* text) {
    const std::uint32_t version = GetVersion();
    // A scrambler alone is not enough: from kCurrentFormVersion on, strings are not scrambled here
    // even when the block has one.
    const bool scrambled = codingBlock.HasScrambler() && version < RkSerializationFileInfo::kCurrentFormVersion;
    if (text == nullptr || (version >= kUtf8StringVersion && !scrambled)) {
        return RkgSerialization::WriteWideString(text);
    }
    WriteBits(1, 1, kPresenceCategory);
    const std::u16string_view units(text);
    const auto n = static_cast<std::uint32_t>(units.size());
    if (version < kUtf8StringVersion) {
        // The count is in bytes, not units: two units give 4. An empty text ends after a count of
        // 0, with its presence bit still set, which keeps it distinct from null.
        WriteUnsignedIntegerWithBitCount(2 * n, kByteBits);
        if (n == 0) {
            return 1;
        }
        std::uint8_t* bytes = codingBlock.GetBuffer1(2 * n);
        for (std::uint32_t i = 0; i < n; ++i) {
            // Low byte first, whatever the byte order of the machine: the unit 0x0141 gives 0x41,
            // then 0x01.
            bytes[2 * i] = static_cast<std::uint8_t>(units[i] & 0xFF);
            bytes[2 * i + 1] = static_cast<std::uint8_t>(units[i] >> 8);
        }
        const std::uint8_t* out = Scrambled(bytes, 2 * n);
        std::uint32_t result = 1;
        for (std::uint32_t i = 0; i < 2 * n; ++i) {
            result = WriteUnsignedIntegerWithBitCount(out[i], kByteBits);
        }
        return result;
    }
    // Three bytes for a unit at most (a surrogate pair gives four for two).
    char* utf8 = reinterpret_cast<char*>(codingBlock.GetBuffer1(3 * n + 1));
    // The byte count can differ from the unit count: the one unit U+00E9 becomes the two bytes C3
    // A9, so m is 2 and n is 1.
    const auto m = static_cast<std::uint32_t>(WideToUtf8Buffer(text, utf8));
    std::uint32_t result = WriteUnsignedInteger(m);
    const std::uint8_t* out = Scrambled(reinterpret_cast<const std::uint8_t*>(utf8), m);
    for (std::uint32_t i = 0; i < m; ++i) {
        result = WriteCharacter(out[i]);
    }
    return result;
}

// Without a scrambler the answer is the input pointer itself. Otherwise the result goes to the
// second work buffer, because both callers keep their input in the first. The caller owns neither,
// and the count is unchanged.
const std::uint8_t* RkSerialization::Scrambled(const std::uint8_t* bytes, std::uint32_t count) {
    if (!codingBlock.HasScrambler()) {
        return bytes;
    }
    std::uint8_t* out = codingBlock.GetBuffer2(count);
    codingBlock.Scramble(bytes, count, out);
    return out;
}

// Writes 1, 3, then 'a', 'b', 'c' for "abc"; 1, 0 for an empty text; and just 0 for null. The
// length ends at the first zero byte.
std::uint32_t RkSerialization::WriteAnsiString(const char* text) {
    if (text == nullptr) {
        return WriteBoolean(0);
    }
    const std::string_view bytes(text);
    WriteBoolean(1);
    std::uint32_t result = WriteUnsignedInteger(static_cast<std::uint32_t>(bytes.size()));
    for (const char c : bytes) {
        // Going through an unsigned byte keeps characters from 0x80 up from being sign-extended
        // where char is signed.
        result = WriteCharacter(static_cast<std::uint8_t>(c));
    }
    return result;
}

// The output is asked first: when it refuses the key, the coding block keeps the one it had.
std::int32_t RkSerialization::SetOutputKey(const RkString& text) {
    if (GetOutput()->SetKeyText(text.GetText()) != 0) {
        return -1;
    }
    return codingBlock.SetKeyText(text);
}

double RkSerialization::GetBrepCompressionTolerance() const { return xkSerialization.GetTolerance(); }

std::uint32_t RkSerialization::GetSecondVersion() const {
    return writeContext != nullptr ? writeContext->GetSecondVersion() : 0;
}

std::uint32_t RkSerialization::GetThirdVersion() const {
    return writeContext != nullptr ? writeContext->FileInfo().SecondVersion : 0;
}

bool RkSerialization::AreLinkedItemsSuppressed() const {
    return writeContext != nullptr && writeContext->SuppressLinkedItems != 0;
}

// Fixed answers for the plain writer. The setter drops its argument, so a derived class that
// delays B-rep data has to override both methods.
bool RkSerialization::DelaysBrepData() const { return false; }

void RkSerialization::SetDelayBrepData(bool /*delay*/) {}

void* RkSerialization::GetServerModel() const { return nullptr; }

bool RkSerialization::IsTessellationSerialization() const { return false; }

bool RkSerialization::IsGeometrySerialization() const { return false; }

// Topology items are numbered by the current topological context.
namespace {

std::uint32_t RegisterInTable(RkSerializationWriteContext* context, std::uint32_t table, RkPRCAllBase* item,
                              std::uint8_t* isNew) {
    // Starts at 1 so that without a context an item counts as new, with index 0. Callers may pass
    // a null isNew when they don't need the answer.
    std::uint8_t fresh = 1;
    const std::uint32_t index = context != nullptr ? context->ContextHelper().RegisterItem(table, item, fresh) : 0;
    if (isNew != nullptr) {
        *isNew = fresh;
    }
    return index;
}

}  // namespace

std::uint32_t RkSerialization::RegisterTopoItem(RkPRCAllBase* item, std::uint8_t* isNew) {
    return RegisterInTable(writeContext, 0, item, isNew);
}

std::uint32_t RkSerialization::RegisterTopoItemCategory1(RkPRCAllBase* item, std::uint8_t* isNew) {
    return RegisterInTable(writeContext, 1, item, isNew);
}

std::uint32_t RkSerialization::RegisterTopoItemCategory2(RkPRCAllBase* item, std::uint8_t* isNew) {
    return RegisterInTable(writeContext, 2, item, isNew);
}

std::uint32_t RkSerialization::FindTopoItemIndex(const RkPRCAllBase* item) const {
    return writeContext != nullptr ? writeContext->ContextHelper().FindItemIndex(item) : 0;
}

// The first time an item comes by, this writes Boolean 0 and its whole content; the next time,
// Boolean 1 and its index. A null item is reported as new as well, so it takes Boolean 0 and is
// then told apart by the 0 written in place of a type. Without a write context nothing is
// remembered, and an item is written in full each time.
std::uint32_t RkSerialization::WriteTopoItemReference(RkPRCAllBase* item) {
    std::uint8_t isNew = 1;
    const std::uint32_t index = RegisterTopoItem(item, &isNew);
    std::uint32_t result = WriteBoolean(isNew == 0 ? 1 : 0);
    if (isNew == 0) {
        result = WriteUnsignedInteger(index);
    } else if (item != nullptr) {
        // The item is in its table first: met again inside its own content,
        // it is written as a reference.
        item->WritePRC(*this);
        // The content may have failed at any depth, so the answer is taken from the stream's
        // status and not from the item's own call.
        result = GetStatus() == 0 ? 1 : 0;
    } else {
        result = WriteUnsignedInteger(0, "PRC_TYPE_ROOT");
    }
    return result;
}

std::uint32_t RkSerialization::WriteString(const RkString& text) { return WriteString(text.GetText()); }

// Name and graphics records, scales and geometry mode are not taken over: a new sub-file stream
// starts with its own defaults. The pointers copied here are shared, not owned, so what they point
// at must outlive this stream as well.
void RkSerialization::InitFromParent(const RkSerialization& parent, RkSerializationWriteContext* context) {
    xkSerialization.CopySettings(parent.xkSerialization);
    // What this stream reads back goes to the lists the write's caller reads.
    xkSerialization.ShareReadBackLists(const_cast<RkXKSerialization&>(parent.xkSerialization));
    codingBlock = parent.codingBlock;
    boundObject = parent.boundObject;
    rootWriteContext = parent.rootWriteContext;
    writerData = parent.writerData;
    // The copy holds the same observer pointer, so a cancel request reaches the sub-file's writer
    // too.
    progress = parent.progress;
    // This is the sub-file's own context; the root context above remains the parent's.
    writeContext = context;
}

// The kind is tested before the cast, which would be wrong for another bound object.
RkPRCAllBase* RkSerialization::GetModelFile() const {
    return boundObject != nullptr && boundObject->IsOfType(kModelFileType) ? static_cast<RkPRCAllBase*>(boundObject)
                                                                             : nullptr;
}

// The flag is read afresh on each call, so the caller can set it while the write is running. A
// missing table or a null flag means no cancel.
bool RkSerialization::IsCancelRequested() const {
    if (progress.observer == nullptr) {
        return false;
    }
    const auto* flag = static_cast<const std::int32_t*>(progress.observer->context);
    return flag != nullptr && *flag != 0;
}

bool RkSerialization::IsInterrupted() const { return IsCancelRequested() || GetStatus() != 0; }

// Status 3, for example, gives -2002. A cancel request is not a status: if the output itself is
// good, the answer is still 0.
std::int32_t RkSerialization::GetWriteResultCode() const {
    const std::uint32_t status = GetStatus();
    return status == 0 ? 0 : FailureOf(status).code;
}

// The table is kept by pointer, so it has to stay alive as long as this stream may ask for
// cancellation.
void RkSerialization::SetPrintFunctions(RkOutputFunctions* table) {
    progress.observer = table;
    SetOutputFunctions(table);
}

bool RkSerialization::IsBrepCompressed() const { return Info() != nullptr && Info()->IsBrepCompressed(); }

bool RkSerialization::IsTessellationCompressed() const {
    return Info() != nullptr && Info()->IsTessellationCompressed();
}

bool RkSerialization::AlwaysWriteTessellation() const {
    return Info() != nullptr && Info()->AlwaysWriteTessellation();
}

bool RkSerialization::IsNoBrep() const { return Info() != nullptr && Info()->IsNoBrep(); }

// Names and graphics are written by difference from these records. Going back to a fixed state at
// construction and after each section keeps one section from depending on the last name or
// graphics of another.
void RkSerialization::ResetCurrentRecords() {
    currentName = RkString();
    currentGraphics = RkGraphics(RkGraphics::kNoIndex, RkGraphics::kNoIndex, 0);
    currentGraphics.SetShow(true, true);
}

// Word 0 holds the bit count and the bits follow from word 1. For 70 bits, full is 2 and rest is
// 6, so three words must follow the count. All checks come before the first write, so an answer of
// false leaves the stream untouched.
bool WriteBitArray(RkSerialization& stream, std::uint32_t key, const RkgObjectWithAdditionalData* object) {
    if (object == nullptr) {
        return false;
    }
    // The counted pointer holds a reference to the entry while its words are read below.
    const RkgCountedPtr<RkgAdditionalData> data = object->GetAdditionalData(key);
    const RkgAdditionalData* entry = data.GetPointer();
    if (entry == nullptr || entry->GetType() != RkgAdditionalDataBaseTypesType) {
        return false;
    }
    const RkgArray<std::uint32_t>& words = static_cast<const RkgAdditionalDataBaseTypes*>(entry)->words;
    // Without a count word there is nothing to read, and the unsigned size - 1 further down would
    // wrap.
    if (words.size == 0) {
        return false;
    }
    const std::uint32_t bits = words.data[0];
    const std::uint32_t full = bits / 32;
    const std::uint32_t rest = bits % 32;
    // An entry shorter than its own count is no bit array to copy.
    if (words.size - 1 < full + (rest != 0 ? 1 : 0)) {
        return false;
    }
    stream.WriteUnsignedInteger(bits);
    for (std::uint32_t i = 0; i < full; ++i) {
        stream.WriteBits(words.data[1 + i], 32, kBitArrayCategory);
    }
    // With a multiple of 32 bits the last word is already out, and reading one more could pass the
    // end of the array.
    if (rest != 0) {
        stream.WriteBits(words.data[1 + full], rest, kBitArrayCategory);
    }
    return true;
}

// The context is tested before it is used, so a stream without one answers false.
bool CanReuseSwappedData(const RkSerialization& stream) {
    return stream.StreamQuery() && stream.GetWriteContext() != nullptr && stream.GetWriteContext()->AllowsSwapCopy();
}

namespace {

// How a B-rep model counts: as written (exact when it holds exact data), or
// as read with or without its exact data.
enum class BrepCount { Written, ReadExact, ReadFaceted };

// Counts the entity in the first category whose test it passes.
void CountInFirstCategory(RkLogManager& log, RkgCountedObjectWithType* entity, BrepCount rule) {
    // The first matching kind wins and ends the count, so an entity never lands in two rows.
    for (const auto& [kind, row] : kKindRows) {
        if (entity->IsOfType(kind)) {
            CountRow(log, row, kNoValue);
            return;
        }
    }
    if (entity->IsOfType(kPolyBrepModelType)) {
        const auto* poly = static_cast<const RkPolyBrepModel*>(entity);
        // A poly B-rep that is neither a faceted solid nor a faceted shell is left out of the
        // statistics.
        if (poly->IsFacetedSolid()) {
            CountRow(log, kFacetedSolidRow, kNoValue);
        } else if (poly->IsFacetedShell()) {
            CountRow(log, kFacetedSurfaceRow, kNoValue);
        }
        return;
    }
    if (!entity->IsOfType(kBrepModelType)) {
        return;
    }
    auto* model = static_cast<RkBrepModel*>(entity);
    // Each test rules out the later ones, so at most one of the three is true; a model with none
    // of them is not counted.
    const bool solid = model->IsSolid();
    const bool shell = !solid && model->IsShell();
    const bool surface = !solid && !shell && model->IsSurface();
    // For a written model its content decides; for a read one the caller has already decided
    // through the rule.
    const bool exact = rule == BrepCount::Written ? !model->IsEmpty() : rule == BrepCount::ReadExact;
    if (!exact) {
        if (solid) {
            CountRow(log, kFacetedSolidRow, kNoValue);
        } else if (shell || surface) {
            // Faceted models have no row of their own for open shells, so shells and surfaces
            // share one.
            CountRow(log, kFacetedSurfaceRow, kNoValue);
        }
        return;
    }
    // A read model without faces holds nothing to count.
    const std::uint32_t faces = rule == BrepCount::ReadExact ? model->FaceCount() : 0;
    // Applies to read models alone: a written one that is not empty is counted even with a face
    // count of 0.
    if (rule == BrepCount::ReadExact && faces == 0) {
        return;
    }
    if (solid) {
        // The value is the number of faces: a solid with 6 adds one to the solid row with value 6.
        // Surfaces below pass kNoValue instead.
        CountRow(log, kSolidRow, rule == BrepCount::ReadExact ? faces : model->FaceCount());
    } else if (shell) {
        CountRow(log, kOpenShellRow, rule == BrepCount::ReadExact ? faces : model->FaceCount());
    } else if (surface) {
        CountRow(log, kSurfaceRow, kNoValue);
    }
}

}  // namespace

// A stream with no context at all still counts; only a context that lacks a linked context holds
// the count back.
void CountEntityForStatistics(RkSerialization& stream, RkgCountedObjectWithType* entity) {
    RkWriteLogManager* log = WriteLogOf(stream);
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    if (entity == nullptr || log == nullptr || (context != nullptr && context->GetLinkedContext() == nullptr)) {
        return;
    }
    CountInFirstCategory(*log, entity, BrepCount::Written);
}

void CountReadEntityForStatistics(RkDeserialization& stream, RkgCountedObjectWithType* entity, std::uint8_t exact) {
    RkDeserialization::StatusRecordSlot* slot = stream.GetStatusRecordSlot();
    // The count goes to the log inside the load request's record and not to a write log.
    RkInfoLoadFile* record = slot->Record;
    if (record == nullptr || slot->Attached == 0 || entity == nullptr) {
        return;
    }
    const RkDeserializationContext* context = stream.GetReadContext();
    // As on the write side, having no context does not prevent the count, but a context without a
    // target does.
    if (context != nullptr && context->StatisticsTarget == nullptr) {
        return;
    }
    // Read modes 0 and 1 deliver exact B-rep; from 2 the reader tessellates.
    const bool exactMode = record->ReadParameters == nullptr ||
                           static_cast<std::int32_t>(record->ReadParameters->Tessellation.ReadMode) < 2;
    // Both conditions are needed: exact data read under a tessellating mode counts as faceted. A
    // record without read parameters is taken as exact mode.
    CountInFirstCategory(record->Log, entity,
                         exact != 0 && exactMode ? BrepCount::ReadExact : BrepCount::ReadFaceted);
}

// A cancelled write prints no error here, even when the output has failed too.
void ReportPrcWriteError(const RkSerialization& stream) {
    if (WriteLogOf(stream) == nullptr || stream.IsCancelRequested() || stream.GetStatus() == 0) {
        return;
    }
    const WriteFailure& failure = FailureOf(stream.GetStatus());
    // The message is passed as an argument and not as the format, so a percent sign in it is
    // printed as it is.
    GetOutputFunctions().reportError(nullptr, u"%s", GetMsgText(failure.key, failure.text));
}

// Header and options come first and the writing phase line last, so this belongs before the
// content is written.
void LogPrcWriteSettings(const RkSerialization& stream, const RkString& modelName) {
    RkWriteLogManager* log = WriteLogOf(stream);
    if (log == nullptr) {
        return;
    }
    log->PrintWriterHeader(RkString(u"PRC"), modelName, stream.GetWriterData()->FileName);
    log->PrintWriterOptions();
    if (stream.IsNoBrep()) {
        PrintLine(u"STEP:2512", u"No Brep\n");
        GetOutputFunctions().print(u"\n");
        // Without B-rep the tessellation line is printed whatever AlwaysWriteTessellation says;
        // with B-rep it depends on that option.
        PrintTessellationLine(stream);
    } else {
        if (stream.IsBrepCompressed()) {
            GetOutputFunctions().print(GetMsgFormat(u"STEP:2511", u"Brep compressed, tolerance (mm)\t: %lf\n"),
                                       stream.GetBrepCompressionTolerance());
        } else {
            PrintLine(u"STEP:2510", u"Brep uncompressed\n");
        }
        GetOutputFunctions().print(u"\n");
        if (stream.AlwaysWriteTessellation()) {
            PrintTessellationLine(stream);
        }
    }
    // The attributes setting lives in the context's file information, so without a context the
    // line is left out.
    if (const RkSerializationWriteContext* context = stream.GetWriteContext(); context != nullptr) {
        GetOutputFunctions().print(u"Save Attributes\t: %d\n", context->FileInfo().SavesAttributes() ? 1 : 0);
    }
    log->PrintWritingPhase();
}

// Any non-zero status suppresses the summary, so a failed write leaves the floor to
// ReportPrcWriteError.
void LogPrcWriteStatistics(const RkSerialization& stream) {
    RkWriteLogManager* log = WriteLogOf(stream);
    if (log == nullptr || stream.GetStatus() != 0) {
        return;
    }
    log->PrintSummary();
    log->PrintWriterStatistics();
}
