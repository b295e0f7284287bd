#pragma once
// The read log a read hands to its reader: the statistics of RkLogManager,
// the pages of a read log, and the sub-parts (referenced files) met during
// the read, which the assembly summary lists.

#include <cstdint>

#include "base/RkString.h"
#include "model/logs/RkLogManager.h"
#include "model/logs/RkReadFailure.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgDefs.h"

// One referenced file of an assembly.
struct PALVEX_API RkSubpartRecord {
    RkString Name;
    RkString Path;
    // 0 file not found, 1 loaded, 2 not loaded, 3 empty configuration; any
    // other value shows as file not found.
    std::uint32_t Status = 0;
    // -1 shows "?".
    std::int32_t Occurrence = -1;
    // Spaces by which the sub-part's line is indented.
    std::uint32_t Depth = 0;
};

class PALVEX_API RkReadLogManager : public RkLogManager {
public:
    RkReadLogManager() = default;
    RkReadLogManager(const RkReadLogManager& other);
    // The statistics and Silent, then the flags and the sub-parts.
    RkReadLogManager& operator=(const RkReadLogManager& other);
    ~RkReadLogManager() override;

    // "<format> file reader." with the heading (when not empty) before it and
    // the file path after it (unless HideFileName).
    void PrintReaderHeader(const RkString& formatName, const RkString& filePath, const RkString& heading);
    void PrintReaderOptionsBanner();
    void PrintLoadModelInformationBanner();
    // Prints nothing.
    void PrintReservedBanner();
    // Nothing when HideFileInformation.
    void PrintFileInformationBanner();
    void PrintModelName(const RkString& modelName);
    void PrintVersion(const RkString& version);
    // "%g" of the unit; -9090.0 (no unit) prints "N/A".
    void PrintUnit(double unit);
    // The banner and the three lines; nothing when HideFileInformation.
    void PrintFileInformation(const RkString& modelName, const RkString& version, double unit);
    void PrintReadingPhaseBanner();

    // Adds a sub-part (not found, occurrence -1) and prints its start page;
    // answers its index.
    std::int32_t PrintSubpartStart(const RkString& name, const RkString& path);
    // Adds a sub-part silently (occurrence 0); answers its index.
    std::int32_t AddSubpart(const RkString& name, const RkString& path, std::uint32_t status);
    // The setters change the sub-part of `index`, or the current one for -1;
    // an index outside the list changes nothing.
    void SetSubpartLoaded(bool loaded, std::int32_t index);
    void SetSubpartStatus(std::uint32_t status, std::int32_t index);
    void SetSubpartDepth(std::uint32_t depth, std::int32_t index);
    void SetSubpartOccurrence(std::int32_t occurrence, std::int32_t index);
    void PrintSubpartEnd();
    // The sub-part page as the PRC load names it: the three calls above.
    std::int32_t BeginSubPart(const RkString& name, const RkString& path) { return PrintSubpartStart(name, path); }
    void EndSubPart() { PrintSubpartEnd(); }
    void SetSubPartStatus(std::uint32_t status, std::int32_t index) { SetSubpartStatus(status, index); }
    // One line: the referenced file's stored name was refused (absolute,
    // climbing out of its folder, or holding a NUL), so nothing was opened.
    void PrintSubPartRefused(const RkString& name);
    // One line of where and why the read stopped: "damaged at section S,
    // entity type T (NAME), bit B: reason", or "holds entity type T (NAME),
    // which this version does not read yet"; nothing for kNoFailure.
    void PrintReadFailure(const RkReadFailure& failure);

    // The header line of a status table: variant 1 "NOT IMPLEMENTED", 2
    // "WARNING", any other "NOT TREATED".
    void PrintStatusTableHeader(std::uint32_t variant);
    // One row: four counts and the type text, and for variants other than 1 a
    // type number, in the order of the variant's format; cut at 1024 units.
    void PrintStatusTableRow(std::uint32_t variant, ...);
    void PrintStatusTableTotal(std::uint32_t total1, std::uint32_t total2, std::uint32_t total3,
                               std::uint32_t total4);

    // The statistics table and the table of sub-parts with their counts;
    // nothing when Silent.
    void PrintAssemblySummary();

    bool HideFileInformation = false;
    RkgArray<RkSubpartRecord> Subparts;
    // The last added sub-part; -1 while there is none.
    std::int32_t CurrentSubpart = -1;
    bool HideFileName = false;
    // The load's code and its first failure, as the reader's status record
    // held them when the read entry handed the log back (-1003 when no reader
    // took the file; 0 and kNoFailure before any read).
    std::int32_t LoadStatus = 0;
    RkReadFailure Failure;

private:
    RkSubpartRecord* ChosenSubpart(std::int32_t index);
};
