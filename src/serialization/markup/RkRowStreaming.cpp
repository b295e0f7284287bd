// Own-format records of GD&T rows: the header every row writes, the drawing
// row's value and compartments, the free row's cells.

#include "serialization/markup/RkRowStreaming.h"

#include <new>

#include "markup/RkRow.h"
#include "rkgeom/stream/RkgInputBuffer.h"
#include "streaming/RkDeserialization.h"
#include "streaming/RkSerialization.h"
#include "serialization/markup/MarkupBodyStreaming.h"

// These three values are what ReadRow takes before it can make a row, so their order and coding
// must stay in step with it. Each class's own part comes after them.
std::uint32_t RkRow::SerializeRowData(RkSerialization& stream) const {
    stream.WriteBool(IsDrwRow() ? 1 : 0);
    stream.WriteBool(IsDftRow() ? 1 : 0);
    stream.WriteUnsignedInteger(rowKind);
    return 1;
}

std::uint32_t RkRow::Serialize(RkSerialization& stream) const { return SerializeRowData(stream); }

// A plain row has nothing left to read here: ReadRow has already taken both flags and handed the
// kind to the constructor.
std::uint32_t RkRow::Deserialize(RkDeserialization& /*stream*/) { return 1; }

void RkRow::PrepareSerialize(RkSerializationWriteContext& /*context*/) {}

std::uint32_t RkDrwRow::Serialize(RkSerialization& stream) const {
    // The qualified call writes the base header, the next one this class's own part. Without the
    // header ReadRow would take the start of the value text for the row flags.
    RkRow::SerializeRowData(stream);
    return SerializeRowData(stream);
}

std::uint32_t RkDrwRow::SerializeRowData(RkSerialization& stream) const {
    stream.WriteString(valueText);
    stream.WriteUnsignedInteger(zonePrefix);
    stream.WriteUnsignedInteger(valueModifier);
    stream.WriteBool(freeState);
    stream.WriteBool(secondSymbol);
    // The first absent compartment ends the row: those after it are lost.
    for (const std::unique_ptr<RkDrwRowReference>& reference : references) {
        // Two filled compartments followed by an empty one give 1, first, 1, second, 0. When every
        // compartment is filled no closing 0 is written and the reader stops at its own last
        // compartment, so both sides need the same number of them.
        stream.WriteBoolean(reference ? 1 : 0);
        if (!reference) {
            break;
        }
        stream.WriteUnsignedInteger(reference->modifier);
        stream.WriteString(reference->text);
    }
    return 1;
}

std::uint32_t RkDrwRow::Deserialize(RkDeserialization& stream) {
    // The members are filled directly, so a failure part way leaves the values read so far in the
    // row.
    if (stream.ReadString(valueText) == 0 || stream.ReadUnsignedInteger(zonePrefix) == 0 ||
        stream.ReadUnsignedInteger(valueModifier) == 0 || stream.ReadBool(freeState) == 0 ||
        stream.ReadBool(secondSymbol) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    for (std::unique_ptr<RkDrwRowReference>& reference : references) {
        std::uint32_t present = 0;
        if (stream.ReadBoolean(present) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        if (present == 0) {
            return 1;
        }
        // The compartment is filled aside and moved into the row only once both its values are
        // read, so a failed read leaves no half-filled compartment. The allocation does not throw:
        // running out of memory becomes a status of the input.
        std::unique_ptr<RkDrwRowReference> entry(new (std::nothrow) RkDrwRowReference());
        if (!entry) {
            stream.Fail(kRkgInputMemory);
            return PALVEX_TRACE_READ();
        }
        if (stream.ReadUnsignedInteger(entry->modifier) == 0 || stream.ReadString(entry->text) == 0) {
            return PALVEX_READ_DAMAGED(stream);
        }
        reference = std::move(entry);
    }
    return 1;
}

std::uint32_t RkDftRow::Serialize(RkSerialization& stream) const {
    RkRow::SerializeRowData(stream);
    return SerializeRowData(stream);
}

std::uint32_t RkDftRow::SerializeRowData(RkSerialization& stream) const {
    palvex::detail::WriteMarkupStrings(stream, cells);
    return 1;
}

std::uint32_t RkDftRow::Deserialize(RkDeserialization& stream) {
    return palvex::detail::ReadMarkupStrings(stream, cells) ? 1 : PALVEX_TRACE_READ();
}

std::uint32_t ReadRow(RkDeserialization& stream, RkgCountedPtr<RkRow>& out) {
    // Cleared first, so that a header that cannot be read does not leave the caller with an
    // earlier row.
    out = nullptr;
    std::uint8_t drawing = 0;
    std::uint8_t free = 0;
    std::uint32_t kind = 0;
    if (stream.ReadBool(drawing) == 0 || stream.ReadBool(free) == 0 || stream.ReadUnsignedInteger(kind) == 0) {
        return PALVEX_READ_DAMAGED(stream);
    }
    RkRow* const row = drawing != 0 ? new RkDrwRow(kind) : free != 0 ? new RkDftRow(kind) : new RkRow(kind);
    if (row == nullptr) {
        stream.Fail(kRkgInputMemory);
        return PALVEX_TRACE_READ();
    }
    // From here the counted pointer holds the row, so it is not leaked when its own part fails to
    // read. The caller then gets 0 together with a partly read row.
    out = row;
    return row->Deserialize(stream);
}

std::uint32_t ReadGdtRow(RkDeserialization& stream, RkgCountedPtr<RkRow>& out) { return ReadRow(stream, out); }
