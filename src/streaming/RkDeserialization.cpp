/*
 * Carries the PRC side of a read on top of RkgDeserialization: it tracks where a read first
 * failed, forwards list, version and context queries to the read context, reads attached data and
 * bit arrays, and turns the final status into a message. A reader that meets bad data calls Fail
 * or one of its variants, which mark the input and then freeze the read place. ReportPrcReadError
 * later copies that frozen place and its reason into the load record and sends the text to the
 * output functions. Queries that need the read context have a fixed answer for a stream without
 * one. InheritFrom lets a second stream share the callbacks, progress, load record and, over the
 * same input, the read place of the first.
 */
#include "streaming/RkDeserialization.h"

#include <memory>
#include <string>
#include <vector>

#include "base/output/RkMessageText.h"
#include "base/output/RkOutputFunctions.h"
#include "base/attributes/RkArrayOfModellerAttributes.h"
#include "base/attributes/RkPHasAttribute.h"
#include "base/RkPRCAllBase.h"
#include "base/attributes/RkPointerAttribute.h"
#include "base/RkTypeIds.h"
#include "model/logs/LogLines.h"
#include "model/options/RkInfoLoadFile.h"
#include "model/options/RkReadParameters.h"
#include "rkgeom/core/RkgAdditionalDataBaseTypes.h"
#include "rkgeom/core/RkgObjectWithAdditionalData.h"
#include "streaming/RkDeserializationContext.h"
#include "streaming/RkPrcEntityFactory.h"

namespace {

constexpr std::uint32_t kModelFileKind = 1000047;
// The dividing line for two choices below: TopoContext takes the context from another table under
// it, and GetReadVersion answers the compression version instead of the file version.
constexpr std::uint32_t kCurrentFormVersion = 6300;
constexpr char kNotConsumedText[] = "section not consumed: set bits follow its last field";

}  // namespace

RkDeserialization::RkDeserialization() : RkgDeserialization(static_cast<RkgInputBuffer*>(nullptr)) { BindMembers(); }

RkDeserialization::RkDeserialization(RkgInputBuffer* input) : RkgDeserialization(input) { BindMembers(); }

RkDeserialization::RkDeserialization(RkgInputSource* source) : RkgDeserialization(source) { BindMembers(); }

RkDeserialization::RkDeserialization(RkgInputSource* source, std::uint32_t size, std::uint8_t legacy)
    : RkgDeserialization(source, size, legacy) {
    BindMembers();
}

RkDeserialization::RkDeserialization(const std::uint8_t* bytes, std::uint32_t size, std::uint8_t legacy)
    : RkgDeserialization(bytes, size, legacy) {
    BindMembers();
}

RkDeserialization::~RkDeserialization() = default;

// Every constructor ends here, so that xkDeserialization reads its bits through this stream. A new
// constructor must call it too.
void RkDeserialization::BindMembers() noexcept { xkDeserialization.SetBitStream(this); }

// The input is marked before the place is frozen, because FreezeReadPlace does nothing while the
// status is still 0. Without an input there is no status to set and nothing is frozen.
void RkDeserialization::Fail(std::uint32_t code) {
    if (GetInput() != nullptr) {
        GetInput()->Fail(code);
    }
    FreezeReadPlace();
}

// Copies the running place into the failed fields once, at the first failure. Later calls return
// early, so errors that follow from the first one while the readers unwind cannot move the
// reported place. A status of 0 or a missing input leaves everything as it was.
void RkDeserialization::FreezeReadPlace() {
    palvex::detail::PrcReadPlace& now = *place;
    RkgInputBuffer* input = GetInput();
    if (now.Frozen || input == nullptr || input->GetStatus() == 0) {
        return;
    }
    now.Frozen = true;
    now.FailedSection = now.Section;
    now.FailedEntityType = now.EntityType;
    now.SectionByte = input->SectionStartByte();
    now.BitOffset = input->SectionBitsRead();
}

// Fails the read as damaged but flags it as an entity type that is not read yet, which
// ReportPrcReadError words differently. The scope must be open while Fail runs, since Fail freezes
// the place and the frozen entity type should be the given one.
std::uint32_t RkDeserialization::FailNotReadYet(std::uint32_t type) {
    palvex::detail::PrcReadPlace& now = *place;
    // Has to be taken before Fail, which sets both the status and Frozen; afterwards a first
    // failure could not be told from a later one. The other Fail variants follow the same order.
    const bool first = !now.Frozen && GetStatus() == 0;
    if (first) {
        const palvex::detail::ReadPlaceScope entity(*this, RkReadSection::kNone, type);
        Fail(kRkgInputDamaged);
        now.NotReadYet = true;
    } else {
        Fail(kRkgInputDamaged);
    }
    return PALVEX_TRACE_READ();
}

// Used when the bad value was read earlier than the point where it is found out. FailDamaged first
// freezes the current place, then the recorded one overwrites it, but only for a first failure.
// Section 0 means that no place was recorded, and the current one stays. The answer is 0 in either
// case, so callers can return it directly.
std::uint32_t palvex::detail::FailDamagedAtRecordedPlace(RkDeserialization& stream, const std::string& message,
                                                       std::uint8_t section, std::uint32_t entityType,
                                                       std::uint64_t sectionByte, std::uint64_t bitOffset) {
    PrcReadPlace& place = stream.ReadPlace();
    const bool first = !place.Frozen && stream.GetStatus() == 0;
    stream.FailDamaged(message);
    if (first && section != 0) {
        place.FailedSection = static_cast<RkReadSection>(section);
        place.FailedEntityType = entityType;
        place.SectionByte = sectionByte;
        place.BitOffset = bitOffset;
    }
    return 0;
}

// Keeps the section and offsets that FailDamaged froze and replaces only the entity type, so that
// the report names the entity holding the bad index. Type 0 leaves the frozen entity type alone.
std::uint32_t palvex::detail::FailDanglingIndex(RkDeserialization& stream, std::uint32_t referringType,
                                               const std::string& reason) {
    PrcReadPlace& place = stream.ReadPlace();
    const bool first = !place.Frozen && stream.GetStatus() == 0;
    stream.FailDamaged(reason);
    if (first && referringType != 0) {
        place.FailedEntityType = referringType;
    }
    return 0;
}

// The reason is stored only with the first failure, so text and frozen place belong to the same
// event. A later call still marks the input but its text is dropped.
std::uint32_t RkDeserialization::FailDamaged(const std::string& reason) {
    palvex::detail::PrcReadPlace& now = *place;
    const bool first = !now.Frozen && GetStatus() == 0;
    Fail(kRkgInputDamaged);
    if (first) {
        now.Reason = reason;
    }
    return PALVEX_TRACE_READ();
}

bool RkDeserialization::IsLegacyOptionSet() const {
    if (readContext == nullptr) {
        return false;
    }
    return readContext->FileInfo().IsLegacyOption();
}

bool RkDeserialization::IsFileOptionSet() const {
    return readContext != nullptr && (readContext->FileInfo().Flags & 2) != 0;
}

bool RkDeserialization::IsImmediateResolution() const {
    return readContext != nullptr && readContext->ImmediateResolution != 0;
}

// Reads nothing: the output is emptied and the stream fails damaged. ReadBaseDataWithAttributes,
// ReadFileStructureReference, ReadObjectByTypeId and ReadFileStructureSections answer in the same
// way.
std::uint32_t RkDeserialization::ReadGeometryObject(RkgCountedPtr<RkgCountedObject>& out) {
    out.Release();
    Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

char* RkDeserialization::GetHeaderTextBuffer() { return headerRecord.KeyText; }

// Name and graphics carry over from one entity to the next within a section; clearing them here
// keeps the next section from starting with values of this one. They are reset even when the base
// call reports a failure.
std::uint32_t RkDeserialization::EndSection() {
    const std::uint32_t result = RkgDeserialization::EndSection();
    currentName = RkString();
    currentGraphics = RkGraphics();
    return result;
}

// Ends a section after checking that nothing but padding follows its last field. The check runs
// only on an open section of an input that has not failed, and EndSection runs in every case, so
// name and graphics are cleared after a failed check too.
std::uint32_t RkDeserialization::FinishSection() {
    RkgInputBuffer* input = GetInput();
    if (input != nullptr && input->GetStatus() == 0 && input->IsSectionOpen()) {
        // Taken before CheckSectionRest so that the report can point at the end of the last field,
        // whatever the check itself has read.
        const std::uint64_t contentEnd = input->SectionBitsRead();
        if (input->CheckSectionRest() == 0) {
            palvex::detail::PrcReadPlace& now = *place;
            const bool first = !now.Frozen;
            // CheckSectionRest fails the input directly and not through Fail, so the place has to
            // be frozen here before its offset is corrected.
            FreezeReadPlace();
            // Only a damaged status means leftover bits; another status from the check keeps the
            // offset that was frozen and does not get the not-consumed text.
            if (first && input->GetStatus() == kRkgInputDamaged) {
                now.BitOffset = contentEnd;
                now.NotConsumed = true;
            }
            PALVEX_TRACE_READ();
        }
    }
    return EndSection();
}

std::uint32_t RkDeserialization::GetVersion() const { return readContext != nullptr ? readContext->GetVersion() : 0; }

// The numbers in the names are one apart: list 2 is category 1 and list 3 is category 2, while
// list 1 is the plain topology item table. Index 0 appends and the answer counts from 0, but
// lookups count from 1: the first item stored answers 0 and is fetched with index 1. An answer of
// 0 is therefore no sign of failure.
std::uint32_t RkDeserialization::StoreListEntity2(RkPRCAllBase* entity, std::uint32_t index) {
    return readContext != nullptr ? readContext->GeometryReferences().AddTopoItemCategory1(entity, index) : 0;
}

std::uint32_t RkDeserialization::StoreListEntity3(RkPRCAllBase* entity, std::uint32_t index) {
    return readContext != nullptr ? readContext->GeometryReferences().AddTopoItemCategory2(entity, index) : 0;
}

RkPRCAllBase* RkDeserialization::GetListEntity2(std::uint32_t index) {
    return readContext != nullptr ? readContext->GeometryReferences().GetTopoItemCategory1(index) : nullptr;
}

RkPRCAllBase* RkDeserialization::GetListEntity3(std::uint32_t index) {
    return readContext != nullptr ? readContext->GeometryReferences().GetTopoItemCategory2(index) : nullptr;
}

// From 6300 on the context belongs to the current record of the geometry references, so it is null
// until a record has been made current.
RkTopoContext* RkDeserialization::TopoContext() const {
    if (readContext == nullptr) {
        return nullptr;
    }
    // Below 6300 the context comes from the current topology item table.
    if (GetVersion() < kCurrentFormVersion) {
        return readContext->TopoContexts().GetTopoContext();
    }
    return readContext->GeometryReferences().CurrentTopoContext();
}

std::uint32_t RkDeserialization::ReadBaseDataWithAttributes(RkPRCAllBase&) {
    Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// Changes the caller's read parameters for the rest of the load, not just for this stream. A flag
// of 0 leaves the mode as it is and does not set it back.
void RkDeserialization::FlagReadParameters(std::uint8_t flag) {
    RkInfoLoadFile* record = GetStatusRecord();
    if (record != nullptr && flag != 0 && record->ReadParameters != nullptr) {
        record->ReadParameters->Tessellation.ReadMode = 2;
    }
}

std::uint32_t RkDeserialization::GetSecondVersion() const {
    return readContext != nullptr ? readContext->GetSecondVersion() : 0;
}

// For a file of version 6200 this answers its CompressionVersion, for one of 7045 it answers 7045.
// GetVersion goes to the read context instead, so the two can differ for older files.
std::uint32_t RkDeserialization::GetReadVersion() const {
    if (readContext == nullptr) {
        return 0;
    }
    const RkSerializationFileInfo& info = readContext->FileInfo();
    return info.Version < kCurrentFormVersion ? info.CompressionVersion : info.Version;
}

std::uint32_t RkDeserialization::GetThirdVersion() const {
    return readContext != nullptr ? readContext->GetThirdVersion() : 0;
}

bool RkDeserialization::IsSpareQueryA() const { return false; }

bool RkDeserialization::IsSpareQueryB() const { return false; }

bool RkDeserialization::KeepsStoredTessellation() const { return false; }

bool RkDeserialization::IsGeometryDeserialization() const { return false; }

bool RkDeserialization::IsTessDeserialization() const { return false; }

std::uint32_t RkDeserialization::StoreListEntity1(RkPRCAllBase* entity, std::uint32_t index) {
    return readContext != nullptr ? readContext->GeometryReferences().AddTopoItem(entity, index) : 0;
}

RkPRCAllBase* RkDeserialization::GetListEntity1(std::uint32_t index) {
    return readContext != nullptr ? readContext->GeometryReferences().GetTopoItem(index) : nullptr;
}

// Adds a failure to the base lookup: an index that names no geometry fails the stream damaged,
// with the index and the number read so far in the reason. Callers still get null and must stop.
// The referring type passed is 0, so the report keeps the entity being read at that moment.
RkgCountedObjectWithType* RkDeserialization::FindReadGeometry(std::uint32_t index) {
    RkgCountedObjectWithType* const found = RkgDeserialization::FindReadGeometry(index);
    if (found == nullptr) {
        palvex::detail::FailDanglingIndex(*this, 0,
                                          "the shared geometry index " + std::to_string(index) + " names none of the " +
                                              std::to_string(GetReadGeometryCount()) +
                                              " curves and surfaces read before it");
    }
    return found;
}

std::uint32_t RkDeserialization::ReadFileStructureReference(RkgCountedPtr<RkPRCAllBase>& out) {
    out.Release();
    Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

std::uint32_t RkDeserialization::ReadObjectByTypeId(RkgCountedPtr<RkgCountedObject>& out) {
    out.Release();
    Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

std::uint32_t RkDeserialization::ReadFileStructureSections() {
    Fail(kRkgInputDamaged);
    return PALVEX_TRACE_READ();
}

// Prepares a stream that reads on behalf of another one. The context comes from the argument and
// not from the other stream, so a sub-file can have its own. Both streams must have their inputs
// set before the call, because comparing them decides whether the read place is shared. A shared
// place is held by pointer, so this stream must not be used after the one that owns the place is
// gone.
std::uint32_t RkDeserialization::InheritFrom(const RkDeserialization& other, RkDeserializationContext* context) {
    headerRecord = other.headerRecord;
    owner = other.owner;
    outputCallbacks = other.outputCallbacks;
    progress = other.progress;
    statusRecord = other.statusRecord;
    // Streams over one input read one file: they share where it stands. A
    // sub-file's stream keeps its own, so that its failure is not the parent's.
    place = other.GetInput() == GetInput() ? other.place : &ownPlace;
    NoStructureBuild = other.NoStructureBuild;
    readContext = context;
    return 1;
}

// The owner counts only when it has the model file type; a stream owned by anything else answers
// null.
RkPRCAllBase* RkDeserialization::GetModelFile() const {
    return owner != nullptr && owner->IsOfType(kModelFileKind) ? owner : nullptr;
}

// The table's context must point to a 32-bit word, which is read afresh at each call, so the
// caller can raise it during a read. Nonzero means interrupted; without table or context the read
// cannot be interrupted this way.
bool RkDeserialization::IsInterrupted() const {
    const RkOutputFunctions* table = outputCallbacks.Table;
    if (table == nullptr || table->context == nullptr) {
        return false;
    }
    return *static_cast<const std::uint32_t*>(table->context) != 0;
}

// The table is kept by pointer in the stream and in the progress counter, so it must outlive both
// or be replaced before it goes.
void RkDeserialization::SetOutputCallbacks(const RkOutputFunctions* table) {
    outputCallbacks.Table = table;
    // The counter only calls the table's progress entry.
    progress.observer = const_cast<RkOutputFunctions*>(table);
    SetOutputFunctions(table);
}

std::int32_t RkDeserialization::GetReadStatusCode() const { return palvex::detail::PrcReadStatusCode(GetStatus()); }

// Prints only when a load record is attached; a record that is present with Attached 0 stays
// silent. EndReadLog applies the same test.
void RkDeserialization::BeginReadLog() {
    RkInfoLoadFile* record = GetStatusRecord();
    if (record == nullptr || statusRecord.Attached == 0) {
        return;
    }
    record->Log.PrintReaderHeader(RkString(u"PRC"), record->FilePath, RkString(u""));
    record->Log.PrintReadingPhaseBanner();
}

// A failed read gets no summary or statistics.
void RkDeserialization::EndReadLog() {
    RkInfoLoadFile* record = GetStatusRecord();
    if (record == nullptr || statusRecord.Attached == 0 || GetStatus() != 0) {
        return;
    }
    record->Log.PrintSummary();
    record->Log.PrintReaderStatistics();
}

// Unlike the neighbouring mode queries this one is true without a read context.
bool RkDeserialization::IsBitArrayOnly() const { return readContext == nullptr || readContext->UserDataOpaque != 0; }

bool RkDeserialization::IsItemBlockMode() const { return readContext != nullptr && readContext->ItemBlockMode != 0; }

bool RkDeserialization::IsShortMode() const noexcept { return readContext != nullptr && readContext->ShortMode != 0; }

namespace palvex::detail {

// Folds input statuses into the coarser codes of the load record: 1, 4 and 6 all become corrupted.
// The finer distinction survives only in the message chosen by ReportPrcReadError, where 4 is an
// unexpected end of file and 6 an invalid password.
std::int32_t PrcReadStatusCode(std::uint32_t inputStatus) {
    switch (inputStatus) {
        case 0:
            return kPrcReadFine;
        case 1:
        case 4:
        case 6:
            return kPrcReadCorrupted;
        case 2:
            return kPrcReadNoMemory;
        case 3:
            return kPrcReadSystemError;
        case 5:
            return kPrcReadDecompression;
        default:
            return kPrcReadUndocumented;
    }
}

}  // namespace palvex::detail

// Writes the outcome of a read into the load record and reports one error at most through the
// output functions. An interrupted read is no error, so the record is left untouched then. The
// special texts are tried from the most specific to the general one: not read yet, a stored
// reason, unread bits, and last the message for the status.
void ReportPrcReadError(RkDeserialization& deserialization) {
    if (deserialization.IsInterrupted()) {
        return;
    }
    RkInfoLoadFile* record = deserialization.GetStatusRecord();
    if (record == nullptr) {
        return;
    }
    // Set before the status is tested, so a read that went well also leaves its code in the
    // record.
    record->Status = deserialization.GetReadStatusCode();
    struct Message {
        const RkWChar* key;
        const RkWChar* text;
    };
    // Ordered by input status, starting with status 1; the last entry serves every status above 6.
    // Changing the order changes which text a status gets.
    static constexpr Message kMessages[] = {
        {u"STEP:2550", u"PRC file is corrupted\n"},
        {u"STEP:2551", u"Not enough memory to read PRC file\n"},
        {u"STEP:2552", u"System error when reading file\n"},
        {u"STEP:2553", u"Unexpected end of file\n"},
        {u"STEP:2554", u"File decompression failed\n"},
        {u"STEP:2555", u"Invalid password\n"},
        {u"STEP:2556", u"Undocumented PRC read error\n"},
    };
    const std::uint32_t status = deserialization.GetStatus();
    if (status == 0) {
        return;
    }
    // Catches failures that were set on the input directly, without Fail; a place already frozen
    // stays as it is.
    deserialization.FreezeReadPlace();
    const palvex::detail::PrcReadPlace& place = deserialization.ReadPlace();
    // Status 5 takes entry 4, the decompression text; status 9 is past the known ones and takes
    // entry 6, the undocumented error.
    const Message& message = status <= 6 ? kMessages[status - 1] : kMessages[6];
    const bool notReadYet = place.NotReadYet && status == kRkgInputDamaged;
    RkReadFailure& failure = record->Failure;
    // Streams joined by InheritFrom share one load record, so a sub-file may have filled in its
    // failure already. Only the first one is described there, while later ones still reach the
    // error output.
    const bool first = failure.What == RkReadFailure::kNoFailure;
    if (first) {
        failure.What = notReadYet ? RkReadFailure::kNotReadYet : RkReadFailure::kDamaged;
        failure.Section = place.FailedSection;
        failure.EntityType = place.FailedEntityType;
        const char* name = PrcTypeName(place.FailedEntityType);
        failure.EntityName = RkString(name != nullptr ? name : "");
        failure.SectionByte = place.SectionByte;
        failure.BitOffset = place.BitOffset;
    }
    const RkgInputBuffer* const input = deserialization.GetInput();
    // The budget failure arrives as ordinary damage, so the input has to be asked whether the
    // budget was the cause.
    const bool overBudget = input != nullptr && input->InflateBudgetSpent() && status == kRkgInputDamaged;
    // There is no return here: a more specific text further down may still replace the reason, and
    // an error line is sent in any case.
    if (overBudget && first) {
        // Damaged as far as this read goes: the file asks for more inflated
        // data than the read allows.
        const std::string text = std::string("inflated data past the read budget in the ") +
                                 ReadSectionName(place.FailedSection) + " section";
        failure.Reason = RkString(text.c_str());
        const RkString section(ReadSectionName(place.FailedSection));
        palvex::detail::PrintLogLine(u"STEP:2074", u"Inflated data past the read budget in section : %s\n",
                                     palvex::detail::LogArgument(section));
    }
    if (notReadYet) {
        const std::string text = palvex::detail::NotReadYetText(place.FailedEntityType);
        if (first) {
            failure.Reason = RkString(text.c_str());
        }
        const std::string line = text + "\n";
        const RkString wide(line.c_str());
        // The text is handed over as an argument to a plain format, so a percent sign inside it is
        // printed and not interpreted. The reports below do the same.
        GetOutputFunctions().reportError(u"PRC", u"%s", wide.GetText());
        return;
    }
    if (!place.Reason.empty() && status == kRkgInputDamaged) {
        if (first) {
            failure.Reason = RkString(place.Reason.c_str());
        }
        const RkString line((place.Reason + "\n").c_str());
        GetOutputFunctions().reportError(u"PRC", u"%s", line.GetText());
        return;
    }
    if (place.NotConsumed && status == kRkgInputDamaged) {
        if (first) {
            failure.Reason = RkString(kNotConsumedText);
        }
        const RkString line((std::string(kNotConsumedText) + "\n").c_str());
        GetOutputFunctions().reportError(u"PRC", u"%s", line.GetText());
        return;
    }
    const RkWChar* text = GetMsgText(message.key, message.text);
    // The budget reason set above is more precise than the general corrupted text and must not be
    // overwritten by it.
    if (first && !overBudget) {
        RkString reason(text);
        const std::unique_ptr<char[]> narrow(reason.ToNewUtf8());
        // The conversion may give no buffer, in which case the reason stays empty. Message texts
        // end with a line break for the output; the stored reason goes without it.
        std::string line = narrow ? narrow.get() : "";
        while (!line.empty() && line.back() == '\n') {
            line.pop_back();
        }
        failure.Reason = RkString(line.c_str());
    }
    GetOutputFunctions().reportError(u"PRC", u"%s", text);
}

// Reads a type id, makes the matching object and lets it read itself. The output is emptied first
// and set only after a complete read, so a caller never sees a half-read entry; on failure the
// counted pointer drops it. An unknown type fails the read as damaged.
std::uint32_t RkDeserialization::ReadAdditionalData(RkgCountedPtr<RkgAdditionalData>& out) {
    constexpr std::uint32_t kFailedCreationId = 12070;
    constexpr std::uint32_t kPointerAttributeId = 1000042;
    constexpr std::uint32_t kModellerAttributesId = 1001002;
    out = nullptr;
    std::uint32_t type = 0;
    if (ReadTypeId(type) == 0) {
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    RkgCountedPtr<RkgAdditionalData> entry;
    std::uint32_t read = 0;
    switch (type) {
    // Type 0 stands for no data: a success with an empty output, so callers must test the pointer
    // as well as the result.
    case 0:
        return 1;
    // This id fails the read with the memory status and not as damage, so the report speaks of
    // missing memory.
    case kFailedCreationId:
        Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    case RkgBaseTypeWordId:
    case RkgBaseTypeDoubleId:
    case RkgBaseTypeBytesId: {
        // The three single-value ids share one class and differ only in which value reader fills
        // it.
        auto* value = new RkgAdditionalDataBaseTypes(0, 1, 0);
        entry = value;
        read = type == RkgBaseTypeWordId     ? ReadBaseTypeValue1(*value)
               : type == RkgBaseTypeDoubleId ? ReadBaseTypeValue2(*value)
                                             : ReadBaseTypeValue3(*value);
        break;
    }
    case RkgAdditionalDataBaseTypesType:
        entry = new RkgAdditionalDataBaseTypes(0, 1, 1);
        read = entry.GetPointer()->Deserialize(*this);
        break;
    case kPointerAttributeId:
        entry = new RkPointerAttribute(0, nullptr, 1, 0);
        read = entry.GetPointer()->Deserialize(*this);
        break;
    case kModellerAttributesId:
        entry = new RkArrayOfModellerAttributes();
        read = entry.GetPointer()->Deserialize(*this);
        break;
    case kRkPHasAttributeType:
        entry = new RkPHasAttribute();
        read = entry.GetPointer()->Deserialize(*this);
        break;
    default:
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    if (read == 0) {
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    out = entry;
    return 1;
}

// Reads a bit count and that many bits, and attaches them to the object under the key. The first
// stored word is the count itself: 70 bits give four words, namely 70, two full words and one with
// the last 6 bits. A count of 0 succeeds and attaches nothing.
std::uint32_t ReadBitArray(RkDeserialization& deserialization, std::uint32_t key, RkgObjectWithAdditionalData* object) {
    std::uint32_t count = 0;
    if (deserialization.ReadUnsignedInteger(count) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (count == 0) {
        return 1;
    }
    RkgInputBuffer* input = deserialization.GetInput();
    // The bits themselves must be there before words are made for them.
    if (!palvex::detail::CountFits(*input, count, 1)) {
        deserialization.Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    RkgArray<std::uint32_t> words;
    // One extra word for the count and one for a partial last word; for 70 bits that is 70 / 32 +
    // 2 = 4. With an exact multiple such as 64 one reserved word stays unused.
    words.Reserve(count / 32 + 2);
    words.Append(count);
    for (std::uint32_t i = 0; i < count / 32; ++i) {
        std::uint32_t word = 0;
        if (input->ReadBits(32, word) == 0) {
            deserialization.Fail(kRkgInputDamaged);
            return PALVEX_TRACE_READ();
        }
        words.Append(word);
    }
    // ReadBits is asked only for the bits that exist, so the stream stops exactly after the array;
    // a multiple of 32 must skip this step.
    if (count % 32 != 0) {
        std::uint32_t word = 0;
        if (input->ReadBits(count % 32, word) == 0) {
            deserialization.Fail(kRkgInputDamaged);
            return PALVEX_TRACE_READ();
        }
        words.Append(word);
    }
    // Tested only now because the bits have to be consumed even when nobody wants them; otherwise
    // the next field would be read from the wrong position.
    if (object == nullptr) {
        return 1;
    }
    // Data of the base-types class already under this key wins, and the bits just read are dropped
    // without an error. An entry of another class does not stop the new one from being added.
    const RkgCountedPtr<RkgAdditionalData> existing = object->GetAdditionalData(key);
    if (existing.GetPointer() != nullptr && existing.GetPointer()->IsOfType(RkgAdditionalDataBaseTypesType)) {
        return 1;
    }
    auto* entry = new RkgAdditionalDataBaseTypes(key, 1, 0);
    entry->words = words;
    object->AddAdditionalData(entry);
    return 1;
}

// Puts the highest byte first whatever the machine's own order: 0x01020304 becomes 01 02 03 04.
// The buffer must have room for four bytes, and the answer is 0 even though the write succeeded.
std::uint32_t WriteBigEndianUInt32(std::uint32_t value, std::uint8_t* bytes) {
    bytes[0] = static_cast<std::uint8_t>(value >> 24);
    bytes[1] = static_cast<std::uint8_t>(value >> 16);
    bytes[2] = static_cast<std::uint8_t>(value >> 8);
    bytes[3] = static_cast<std::uint8_t>(value);
    return 0;
}

// Each byte is widened to an unsigned 32-bit value before the shift. A plain byte would be
// promoted to a signed int, and shifting 0x80 or more by 24 would reach its sign bit.
std::uint32_t ReadBigEndianUInt32(const std::uint8_t* bytes) {
    return (std::uint32_t{bytes[0]} << 24) | (std::uint32_t{bytes[1]} << 16) | (std::uint32_t{bytes[2]} << 8) |
           std::uint32_t{bytes[3]};
}

// Without a read context the answer is 0 but the stream is not failed; a schema that cannot be
// applied also fails it as damaged.
std::uint32_t RkDeserialization::ReadSchemaForType(std::uint32_t type) {
    if (readContext == nullptr) {
        return 0;
    }
    if (readContext->SchemaRegistry().ApplySchema(type, *this) == 0) {
        Fail(kRkgInputDamaged);
        return PALVEX_TRACE_READ();
    }
    return 1;
}

// Steps over the father entity so that the stream stands behind it. The output stays empty even on
// success; only the type code is handed back, when asked for. A code of 0 means no father and is a
// success, and if the code itself cannot be read the caller's type is left unchanged.
std::uint32_t RkDeserialization::ReadFatherEntity(std::uint32_t* type, RkgCountedPtr<RkPRCAllBase>& out) {
    out.Release();
    std::uint32_t code = 0;
    if (ReadUnsignedInteger(code) == 0) {
        return PALVEX_TRACE_READ();
    }
    if (type != nullptr) {
        *type = code;
    }
    if (code == 0) {
        return 1;
    }
    // The entity is read and dropped; the read context keeps what the factory made.
    SchemaExecutorState state(*this);
    std::uint64_t value = 0;
    return ReadPrcEntityByType(state, code, &value) != 0 ? 1 : PALVEX_TRACE_READ();
}
