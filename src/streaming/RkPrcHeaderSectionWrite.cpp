// The header section of a current-form PRC file and of each file structure,
// as the header section reader reads it; type codes in both stream forms.
#include "rkgeom/stream/RkgCompressor.h"
#include "rkgeom/stream/RkgDeserialization.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkPrcHeader.h"
#include "streaming/RkSerialization.h"

namespace {

// Pairs a class id with its code. Each row of kWrittenCodes recurs in kReadCodes with the same
// pair, so what WriteTypeCode writes from a row reads back to the same id: 1000047 goes out as 301
// and returns as 1000047. A row added to the first table needs its twin in the second.
struct TypeCode {
    std::uint32_t typeId;
    std::uint32_t code;
};

// What the writer gives a PRC code to.
constexpr TypeCode kWrittenCodes[] = {
    {1000047, 301}, {1000061, 202}, {1000079, 501}, {1000603, 204},
    {1000901, 310}, {1000902, 311}, {1000903, 203},
};

// What the reader understands, including what other producers write.
constexpr TypeCode kReadCodes[] = {
    {1000228, 172}, {1000229, 175}, {1000230, 176}, {1000061, 202}, {1000903, 203},
    {1000603, 204}, {1000047, 301}, {1000901, 310}, {1000902, 311}, {1000079, 501},
    {1000601, 502}, {1000618, 503}, {1000701, 504}, {1000702, 505}, {1000711, 506},
};

// The first section offset, or 0 while the offset table is empty.
std::uint32_t StartOffset(const RkSerializationWriteContext& context) {
    const RkgArray<std::uint32_t>& offsets = context.FileStructureRecord().GetSectionOffsets();
    return offsets.size != 0 ? offsets.data[0] : 0;
}

}  // namespace

std::uint32_t RkSerialization::WriteTypeCode(std::uint32_t type) {
    if (GetVersion() < RkSerializationFileInfo::kCurrentFormVersion) {
        return WriteTypeId(type);
    }
    // An id outside the table is traced but still takes its place in the stream as a 0. No row of
    // kReadCodes has code 0, so ReadTypeCode fails there.
    for (const TypeCode& entry : kWrittenCodes) {
        if (entry.typeId == type) {
            return WriteUnsignedInteger(entry.code);
        }
    }
    TraceReadError(static_cast<std::uint32_t>(-1), __FILE__, static_cast<std::uint32_t>(__LINE__));
    return WriteUnsignedInteger(0);
}

// `expected` 0 accepts whatever id was read; another value must match it. `type` may be null, and
// it is set only when the read succeeds.
std::uint32_t RkDeserialization::ReadTypeCode(std::uint32_t* type, std::uint32_t expected) {
    std::uint32_t value = 0;
    if (GetVersion() < RkSerializationFileInfo::kCurrentFormVersion) {
        if (ReadTypeId(value) == 0) {
            return PALVEX_TRACE_READ();
        }
    } else {
        std::uint32_t code = 0;
        if (ReadUnsignedInteger(code) == 0) {
            return PALVEX_TRACE_READ();
        }
        for (const TypeCode& entry : kReadCodes) {
            if (entry.code == code) {
                value = entry.typeId;
            }
        }
        // No row has class id 0, so a value still 0 means the code is unknown. Old-form ids are
        // not looked up in the table.
        if (value == 0) {
            return PALVEX_TRACE_READ();
        }
    }
    if (expected != 0 && expected != value) {
        return PALVEX_TRACE_READ();
    }
    if (type != nullptr) {
        *type = value;
    }
    return 1;
}

// Meant to run twice: with `endOffset` 0 while the end is unknown, then with the real end over the
// same place. The child count and descriptions must take the same space both times, because the
// files behind them are not written again.
std::uint32_t RkSerialization::WritePrcHeader(std::uint32_t endOffset) {
    RkSerializationWriteContext* context = GetWriteContext();
    if (context == nullptr) {
        return 0;
    }
    WritePrcHeaderBytes(CodingBlock(), *this);
    // The root context counts the file structures; a context without a root is itself the one
    // asked.
    const std::uint32_t count = context->GetRootContext() != nullptr ? context->GetRootContext()->GetChildCount()
                                                                     : context->GetChildCount();
    WriteUncompressedUnsignedInteger(count);
    for (std::uint32_t i = 0; i < count; ++i) {
        WriteFileStructureDescription(GetChildContext(*context, i)->FileStructureRecord(), *this);
    }
    WriteUncompressedUnsignedInteger(StartOffset(*context));
    const std::uint32_t result = WriteUncompressedUnsignedInteger(endOffset);
    // A rewrite with the real end leaves the files already written in place.
    if (endOffset == 0) {
        WriteUncompressedFiles(*this);
    }
    return result;
}

void WritePrcFileStructureHeader(RkSerialization& stream) {
    WritePrcHeaderBytes(stream.CodingBlock(), stream);
    WriteUncompressedFiles(stream);
}

// The size word is written for every file, even an empty or failed one, because the count before
// it promises that many entries. Without a context, a count of 0 keeps the layout readable.
void WriteUncompressedFiles(RkSerialization& stream) {
    const RkSerializationWriteContext* context = stream.GetWriteContext();
    if (context == nullptr) {
        stream.WriteUncompressedUnsignedInteger(0);
        return;
    }
    const RkgArray<RkUncompressedFile>& files = context->UncompressedFiles();
    stream.WriteUncompressedUnsignedInteger(files.size);
    for (std::uint32_t i = 0; i < files.size; ++i) {
        const RkUncompressedFile& file = files.data[i];
        // With RawBitmap 0 the bytes go out as they are; otherwise they are deflated first, and
        // the size written is the deflated one.
        if (file.RawBitmap == 0) {
            stream.WriteUncompressedUnsignedInteger(file.Bytes.size);
            if (file.Bytes.size != 0) {
                stream.WriteBytes(file.Bytes.size, file.Bytes.data);
            }
            continue;
        }
        RkgArray<std::uint8_t> deflated;
        const RkgCompressor compressor;
        if (!compressor.Deflate(file.Bytes.data, file.Bytes.size, deflated)) {
            // The bytes are lost; the reader sees an empty file.
            stream.WriteUncompressedUnsignedInteger(0);
            continue;
        }
        stream.WriteUncompressedUnsignedInteger(deflated.size);
        if (deflated.size != 0) {
            stream.WriteBytes(deflated.size, deflated.data);
        }
    }
}
