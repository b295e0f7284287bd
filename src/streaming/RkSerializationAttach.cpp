// Binding a serialization to the write it makes.
#include "model/RkModelFile.h"
#include "streaming/RkPrcHeader.h"
#include "streaming/RkSerialization.h"
#include "streaming/SubFileSplit.h"
#include "streaming/SubFileTable.h"

namespace {

constexpr std::uint32_t kModelFilePrcType = 301;
constexpr std::uint32_t kReservedFlagFrom = 6103;
constexpr std::uint32_t kReservedFlagBelow = 6174;
constexpr std::uint32_t kSubFilesFrom = 6003;

// The stream receives the preamble, the string count and strings, one boolean for versions 6103 to
// 6173, then from 6003 the sub-file part. A null string array is written like an empty one, as a
// count of 0, so a count is present either way.
void WriteLegacyHeaderSection(RkSerialization& stream, const RkSerializationFileInfo& info,
                              const RkgArray<RkString>* strings) {
    WriteStreamPreamble(stream);
    if (strings != nullptr) {
        stream.WriteUnsignedInteger(strings->size);
        for (std::uint32_t i = 0; i < strings->size; ++i) {
            stream.WriteString(strings->data[i]);
        }
    } else {
        stream.WriteUnsignedInteger(0);
    }
    if (info.Version >= kReservedFlagFrom && info.Version < kReservedFlagBelow) {
        stream.WriteBool(0);
    }
    // An older version ends here without even a zero count: 6002 stops after the strings, while
    // 6003 without a table still writes a 0.
    if (info.Version < kSubFilesFrom) {
        return;
    }
    const auto* table = static_cast<const SubFileTable*>(info.LegacySubFileTable);
    if (table == nullptr) {
        stream.WriteUnsignedInteger(0);
        return;
    }
    stream.WriteUnsignedInteger(table->Entries.size);
    for (std::uint32_t i = 0; i < table->Entries.size; ++i) {
        stream.WriteString(table->Entries.data[i].Record.Name);
    }
    // The folder name follows only when there are entries, so an empty table gives the same single
    // 0 as a null one.
    if (table->Entries.size != 0) {
        stream.WriteString(table->Folder);
    }
}

}  // namespace

std::uint32_t AttachSerializationContext(RkSerialization& stream, RkSerializationWriteContext* context,
                                         RkgCountedObjectWithType* object, const RkgArray<RkString>* strings) {
    stream.boundObject = object;
    stream.writeContext = context;
    // Both pointers are already bound, so a null context unbinds the write; rootWriteContext keeps
    // its earlier value.
    if (context == nullptr) {
        return 1;
    }
    RkSerializationFileInfo& info = context->FileInfo();
    info.CompressionVersion = info.Version;
    if (object == nullptr) {
        info.SetItemBlocks(false);
    } else {
        stream.rootWriteContext = context;
        // A file structure shares the model file's kind: only a model file
        // has a product tree to split.
        if (stream.GetVersion() >= RkSerializationFileInfo::kCurrentFormVersion && !context->ItemBlockMode &&
            object->IsOfType(RkSerialization::kModelFileType) && object->GetPRCType() == kModelFilePrcType) {
            WriteProductSubFiles(*context, stream.GetWriterData(), *static_cast<RkModelFile*>(object), nullptr);
        }
    }
    // Tested after the null-object branch has cleared the flag, so block mode turns item blocks on
    // even when no object is bound.
    if (context->ItemBlockMode) {
        info.SetItemBlocks(true);
        info.SetCompressed(false);
        info.SetAlwaysWriteTessellation(true);
    }
    // The header goes out during the attach itself, so attaching an object twice at such a version
    // writes it twice.
    if (object != nullptr && stream.GetVersion() < RkSerializationFileInfo::kCurrentFormVersion) {
        WriteLegacyHeaderSection(stream, info, strings);
    }
    return 1;
}
