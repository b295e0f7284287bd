#pragma once
// The root of the read and write logs: the statistics of one read or write
// for each of 23 entity types, the summary banners and the statistics table.
// Every line goes through slot 0 of the output table.

#include <array>
#include <cstdint>

#include "base/RkMemoryManageableObject.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgDefs.h"

inline constexpr std::uint32_t kRkLogTypeCount = 23;

// The statistics of one entity type.
struct PALVEX_API RkLogTypeRecord {
    std::uint32_t ToBeProcessed = 0;
    // Shown only when the record has no CreatedAs entry.
    std::uint32_t Created = 0;
    std::uint32_t Failed = 0;
    // Indexed by the target entity type.
    std::array<std::uint32_t, kRkLogTypeCount> CreatedAs{};
    std::array<std::uint32_t, kRkLogTypeCount> CreatedAsNumber{};
    bool ShowLabelNumber = false;
    std::uint32_t LabelNumber = 0;
};

class PALVEX_API RkLogManager : public RkMemoryManageableObject {
public:
    RkLogManager() noexcept = default;
    RkLogManager(const RkLogManager& other) = default;
    RkLogManager& operator=(const RkLogManager& other) = default;
    ~RkLogManager() override;

    // The "Summary" banner.
    virtual void PrintSummary();
    // "Details:" between blank lines.
    virtual void PrintDetailsHeader();
    // The statistics table; nothing when Silent.
    virtual void PrintStatistics();
    // The read statistics: the same table.
    void PrintReaderStatistics() { PrintStatistics(); }
    // Kind 0 counts to be processed, 1 created, 2 failed; another kind does
    // nothing. A type of 23 or more raises RkStrongAssertFailed, as do the
    // types of the three operations below.
    virtual void AddCount(std::uint32_t type, std::uint32_t kind, std::uint32_t amount);
    // Counts to be processed; unless `number` is 0xFFFFFFFF, adds it to the
    // bracketed label number and shows it.
    virtual void AddTypeCount(std::uint32_t type, std::uint32_t amount, std::uint32_t number);
    // Counts record `type` created as `targetType` (target first); unless
    // `number` is -1, adds it to that target's bracketed number.
    virtual void AddStatusCount(std::uint32_t targetType, std::uint32_t type, std::uint32_t amount,
                                std::int32_t number);
    virtual void AddFailure(std::uint32_t type, std::uint32_t amount);

    std::array<RkLogTypeRecord, kRkLogTypeCount> Records{};
    // Silences the statistics, the writer statistics and the assembly
    // summary, not the banners.
    std::uint8_t Silent = 0;
};

// Appends `text` padded to `width` (alignment 0 left, 2 right, any other
// centred) with optional "|" borders taken from the padding; a text longer
// than the width is appended alone.
PALVEX_API void AppendLogCell(std::uint32_t width, bool bordersOn, bool leftBorder, bool rightBorder,
                              std::uint32_t alignment, const RkString& text, RkString& line);

// Prints the report of a failed conversion between multibyte and wide text.
PALVEX_API void ReportStringConversionError(std::uint32_t error);
// The same report as one text.
PALVEX_API RkString StringConversionErrorText(std::uint32_t error);
// "N/A" ("STEP:1998").
PALVEX_API RkString NotAvailableText();
