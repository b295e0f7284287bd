#include "serialization/RkSerialization.h"

#include "base/RkMessageText.h"
#include "base/RkOutputFunctions.h"
#include "model/RkModelFile.h"
#include "plugins/writers/RkWriterData.h"

namespace {

constexpr std::uint32_t kRkgeomVersion = 8227;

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

const WriteFailure& FailureOf(std::uint32_t status) {
    constexpr std::uint32_t last = sizeof(kWriteFailures) / sizeof(kWriteFailures[0]) - 1;
    return kWriteFailures[status >= 1 && status <= last ? status - 1 : last];
}

RkWriteLogManager* WriteLogOf(const RkSerialization& stream) {
    const RkModelFileWriterDataPrc* data = stream.GetWriterData();
    return data != nullptr ? data->WriteLog.GetPointer() : nullptr;
}

void PrintLine(const RkWChar* key, const RkWChar* format) { GetOutputFunctions().print(GetMsgFormat(key, format)); }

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

RkSerialization::RkSerialization() {
    xkSerialization.Bind(this);
    ResetCurrentRecords();
}

RkSerialization::RkSerialization(RkgCountedObjectWithType* object) : RkSerialization() { boundObject = object; }

RkSerialization::RkSerialization(const RkSerialization& /*other*/) : RkSerialization() {}

RkSerialization::~RkSerialization() = default;

std::uint32_t RkSerialization::GetVersion() const {
    return writeContext != nullptr ? writeContext->GetVersion() : kRkgeomVersion;
}

std::uint32_t RkSerialization::EndSection() {
    const std::uint32_t status = RkgSerialization::EndSection();
    ResetCurrentRecords();
    return status;
}

const char* RkSerialization::GetOutputKeyText() const { return codingBlock.KeyText; }

void* RkSerialization::GetCollectedGeometry() const { return nullptr; }

bool RkSerialization::HasLegacyOption() const { return Info() != nullptr && Info()->IsLegacyOption(); }

bool RkSerialization::HasItemBlocks() const { return Info() != nullptr && Info()->HasItemBlocks(); }

bool RkSerialization::IsItemBlockMode() const { return writeContext != nullptr && writeContext->ItemBlockMode; }

std::uint32_t RkSerialization::WriteString(const char16_t* text) { return WriteWideString(text); }

double RkSerialization::GetBrepCompressionTolerance() const { return xkSerialization.Tolerance; }

std::uint32_t RkSerialization::GetSecondVersion() const {
    return writeContext != nullptr ? writeContext->GetSecondVersion() : 0;
}

bool RkSerialization::DelaysBrepData() const { return false; }

void RkSerialization::SetDelayBrepData(bool /*delay*/) {}

void* RkSerialization::GetServerModel() const { return nullptr; }

bool RkSerialization::IsTessellationSerialization() const { return false; }

bool RkSerialization::IsGeometrySerialization() const { return false; }

// The entity key needs the entity-key computation of the filters.
std::uint32_t RkSerialization::WriteEntityKey(const RkPRCAllBase* /*entity*/) { return 0; }

// The topology item tables, the name and graphics forms and the file header
// come with their writers.
std::uint32_t RkSerialization::RegisterTopoItem(const void* /*item*/, std::uint8_t* isNew) {
    if (isNew != nullptr) {
        *isNew = 0;
    }
    return 0;
}

std::uint32_t RkSerialization::FindTopoItemIndex(const void* /*item*/) const { return 0; }

std::uint32_t RkSerialization::WriteTopoItemReference(const void* /*item*/) { return 0; }

std::uint32_t RkSerialization::WriteName(const RkString& /*name*/) { return 0; }

std::uint32_t RkSerialization::WriteGraphics(const RkGraphics& /*graphics*/) { return 0; }

std::uint32_t RkSerialization::WritePrcHeader() { return 0; }

std::uint32_t RkSerialization::WriteTypeCode(std::uint32_t /*type*/) { return 0; }

std::uint32_t RkSerialization::WriteString(const RkString& text) { return WriteString(text.GetText()); }

void RkSerialization::InitFromParent(const RkSerialization& parent, RkSerializationWriteContext* context) {
    xkSerialization.CopySettings(parent.xkSerialization);
    codingBlock = parent.codingBlock;
    boundObject = parent.boundObject;
    rootWriteContext = parent.rootWriteContext;
    writerData = parent.writerData;
    progress = parent.progress;
    writeContext = context;
}

RkModelFile* RkSerialization::GetModelFile() const {
    return boundObject != nullptr && boundObject->IsOfType(kModelFileType) ? static_cast<RkModelFile*>(boundObject)
                                                                             : nullptr;
}

bool RkSerialization::IsCancelRequested() const {
    if (progress.observer == nullptr) {
        return false;
    }
    const auto* flag = static_cast<const std::int32_t*>(progress.observer->context);
    return flag != nullptr && *flag != 0;
}

bool RkSerialization::IsInterrupted() const { return IsCancelRequested() || GetStatus() != 0; }

std::int32_t RkSerialization::GetWriteResultCode() const {
    const std::uint32_t status = GetStatus();
    return status == 0 ? 0 : FailureOf(status).code;
}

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

void RkSerialization::ResetCurrentRecords() {
    currentName = RkString();
    currentGraphics = RkGraphics(RkGraphics::kNoIndex, RkGraphics::kNoIndex, 0);
    currentGraphics.SetShow(true, true);
}

void ReportPrcWriteError(const RkSerialization& stream) {
    if (WriteLogOf(stream) == nullptr || stream.IsCancelRequested() || stream.GetStatus() == 0) {
        return;
    }
    const WriteFailure& failure = FailureOf(stream.GetStatus());
    GetOutputFunctions().reportError(nullptr, u"%s", GetMsgText(failure.key, failure.text));
}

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
    if (const RkSerializationWriteContext* context = stream.GetWriteContext(); context != nullptr) {
        GetOutputFunctions().print(u"Save Attributes\t: %d\n", context->FileInfo().SavesAttributes() ? 1 : 0);
    }
    log->PrintWritingPhase();
}

void LogPrcWriteStatistics(const RkSerialization& stream) {
    RkWriteLogManager* log = WriteLogOf(stream);
    if (log == nullptr || stream.GetStatus() != 0) {
        return;
    }
    log->PrintSummary();
    log->PrintWriterStatistics();
}
