// Own-format records of the GD&T markup and its tolerances. The markup body
// is also the semantic block of a GD&T markup in PRC files.

#include "serialization/markup/RkMarkupGdtStreaming.h"

#include "base/RkTypeIds.h"
#include "markup/kinds/RkMarkupGdt.h"
#include "markup/RkMarkupTextProperties.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "rkgeom/stream/RkgOutputBuffer.h"
#include "streaming/MarkupReferenceTable.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkMarkupReaders.h"
#include "streaming/RkSerialization.h"
#include "serialization/markup/MarkupBodyStreaming.h"
#include "serialization/markup/MarkupTablesOfStream.h"
#include "serialization/markup/MarkupTextFieldsStreaming.h"
#include "serialization/markup/RkRowStreaming.h"
#include "serialization/markup/SharedMarkupPartReference.h"

namespace {

constexpr std::uint32_t kToleranceTypeId = 1000630;
constexpr std::uint32_t kFeatureFrameControlTypeId = 1000631;

// Below 4028 each tolerance stands behind a presence flag; the text
// properties came at 4071 and the frame height and width at 4191.
constexpr std::uint32_t kPresenceFlagsBelowVersion = 4028;
constexpr std::uint32_t kTextPropertiesVersion = 4071;
constexpr std::uint32_t kFrameSizeVersion = 4191;

// The additional texts in stream order.
constexpr std::uint32_t kAdditionalTextOrder[RkMarkupGdt::kAdditionalTextCount] = {2, 3, 0, 1};

// The least a list entry takes in the stream: a row's header (two bits and
// an integer), a tolerance's type id or presence flag.
constexpr std::uint32_t kRowBits = 3;
constexpr std::uint32_t kToleranceBits = 1;

// A null part in a list the model never leaves a hole in: the output fails
// rather than write a record its reader would misread.
void FailNullEntry(RkSerialization& stream, const char* what) {
    if (RkgOutputBuffer* const output = stream.GetOutput(); output != nullptr && output->GetStatus() == 0) {
        output->SetStatus(kRkgOutputCorrupted);
    }
    TraceReadError(1, __FILE__, static_cast<std::uint32_t>(__LINE__), what);
}

}  // namespace

// Tolerances.

std::uint32_t RkTolerance::Serialize(RkSerialization& stream) {
    // The id lets ReadTolerance tell a plain tolerance from a frame; without
    // it the fields after the tolerance would be read from the wrong place.
    stream.WriteTypeId(GetType());
    return SerializeToleranceData(stream);
}

std::uint32_t RkTolerance::Deserialize(RkDeserialization& /*stream*/) { return 1; }

void RkTolerance::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

std::uint32_t RkTolerance::SerializeToleranceData(RkSerialization& /*stream*/) { return 1; }

std::uint32_t RkFeatureFrameControl::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(GetType());
    return SerializeFrameData(stream);
}

std::uint32_t RkFeatureFrameControl::SerializeFrameData(RkSerialization& stream) {
    SerializeToleranceData(stream);
    stream.WriteUnsignedInteger(rows.size);
    for (std::uint32_t i = 0; i < rows.size; ++i) {
        const RkRow* const row = rows.data[i].GetPointer();
        if (row == nullptr) {
            FailNullEntry(stream, "null row in a feature control frame");
            return 1;
        }
        row->Serialize(stream);
    }
    return 1;
}

std::uint32_t RkFeatureFrameControl::Deserialize(RkDeserialization& stream) {
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kRowBits, count)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkRow> row;
        if (ReadRow(stream, row) == 0) {
            palvex::detail::ListElementFailed(stream);
            return PALVEX_TRACE_READ();
        }
        if (!palvex::detail::AppendReadElement(stream, rows, count, row)) {
            return PALVEX_TRACE_READ();
        }
    }
    return 1;
}

void RkFeatureFrameControl::PrepareSerialize(RkSerializationWriteContext& context) {
    for (std::uint32_t i = 0; i < rows.size; ++i) {
        if (RkRow* const row = rows.data[i].GetPointer()) {
            row->PrepareSerialize(context);
        }
    }
}

std::uint32_t ReadTolerance(RkDeserialization& stream, RkgCountedPtr<RkTolerance>& out) {
    out = nullptr;
    std::uint32_t type = 0;
    if (stream.ReadTypeId(type) == 0 || (type != kFeatureFrameControlTypeId && type != kToleranceTypeId)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    RkTolerance* const tolerance =
        type == kFeatureFrameControlTypeId ? new RkFeatureFrameControl() : new RkTolerance();
    if (tolerance == nullptr) {
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    out = tolerance;
    return tolerance->Deserialize(stream);
}

// The markup.

void RkMarkupGdt::Serialize(RkSerialization& stream) {
    stream.WriteTypeId(kRkMarkupGdtType);
    SerializeGdtData(stream);
}

std::uint32_t RkMarkupGdt::SerializeGdtData(RkSerialization& stream) {
    if (SerializeMarkupData(stream) == 0) {
        return palvex::detail::FailMarkupBodyWrite(stream);
    }
    for (const std::uint32_t index : kAdditionalTextOrder) {
        stream.WriteWideString(additionalTexts[index]);
    }
    const std::uint32_t version = stream.GetVersion();
    stream.WriteUnsignedInteger(tolerances.size);
    for (std::uint32_t i = 0; i < tolerances.size; ++i) {
        RkTolerance* const tolerance = tolerances.data[i].GetPointer();
        if (version < kPresenceFlagsBelowVersion) {
            // These streams can say an entry is absent.
            stream.WriteBoolean(tolerance != nullptr ? 1 : 0);
        } else if (tolerance == nullptr) {
            FailNullEntry(stream, "null tolerance in a GD&T markup");
            return 1;
        }
        if (tolerance != nullptr) {
            tolerance->Serialize(stream);
        }
    }
    if (version < kTextPropertiesVersion) {
        return 1;
    }
    palvex::detail::WriteTextPropertiesReference(stream, textProperties.GetPointer());
    if (version < kFrameSizeVersion) {
        return 1;
    }
    stream.WriteDouble(frameHeight);
    stream.WriteDouble(frameWidth);
    return 1;
}

std::uint32_t RkMarkupGdt::Deserialize(RkDeserialization& stream) {
    if (RkMarkup::Deserialize(stream) == 0) {
        return 0;
    }
    for (const std::uint32_t index : kAdditionalTextOrder) {
        RkString text;
        if (stream.ReadString(text) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        delete[] additionalTexts[index];
        additionalTexts[index] = text.DetachText();
    }
    const std::uint32_t version = stream.GetVersion();
    std::uint32_t count = 0;
    if (!palvex::detail::ReadCount(stream, kToleranceBits, count)) {
        return PALVEX_READ_DAMAGED(stream);
    }
    tolerances.SetCapacity(0);
    for (std::uint32_t i = 0; i < count; ++i) {
        RkgCountedPtr<RkTolerance> tolerance;
        std::uint32_t present = 1;
        if (version < kPresenceFlagsBelowVersion && stream.ReadBoolean(present) == 0) {
            palvex::detail::ListElementFailed(stream);
            return PALVEX_READ_DAMAGED(stream);
        }
        if (present != 0 && ReadTolerance(stream, tolerance) == 0) {
            palvex::detail::ListElementFailed(stream);
            // A tolerance that failed part way still holds what it read.
            if (tolerance) {
                palvex::detail::AppendReadElement(stream, tolerances, count, tolerance);
            }
            return PALVEX_TRACE_READ();
        }
        if (!palvex::detail::AppendReadElement(stream, tolerances, count, tolerance)) {
            return PALVEX_TRACE_READ();
        }
    }
    if (version < kTextPropertiesVersion) {
        return 1;
    }
    if (palvex::detail::ReadTextPropertiesReference(stream, textProperties) == 0) {
        return 0;
    }
    if (version < kFrameSizeVersion) {
        return 1;
    }
    if (stream.ReadDouble(frameHeight) == 0 || stream.ReadDouble(frameWidth) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    return 1;
}

void RkMarkupGdt::PrepareSerialize(RkSerializationWriteContext& context) {
    RkMarkup::PrepareSerialize(context);
    for (std::uint32_t i = 0; i < tolerances.size; ++i) {
        if (RkTolerance* const tolerance = tolerances.data[i].GetPointer()) {
            tolerance->PrepareSerialize(context);
        }
    }
    if (RkMarkupTextProperties* const properties = textProperties.GetPointer()) {
        properties->PrepareSerialize(context);
    }
}
