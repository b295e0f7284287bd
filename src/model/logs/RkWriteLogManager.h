#pragma once
// The write log: the statistics of RkLogManager and the five pages of a
// write.

#include "base/RkString.h"
#include "model/logs/RkLogManager.h"
#include "rkgeom/core/RkgDefs.h"

class PALVEX_API RkWriteLogManager : public RkLogManager {
public:
    RkWriteLogManager() = default;
    ~RkWriteLogManager() override;

    // "<format> file writer", the model and the file.
    virtual void PrintWriterHeader(const RkString& formatName, const RkString& modelName, const RkString& fileName);
    // The "Writer options" title between blank lines, whatever Silent says.
    virtual void PrintWriterOptions();
    // Nothing in this class.
    virtual void PrintFormatOptions();
    // The statistics table; nothing when Silent.
    virtual void PrintWriterStatistics();
    // The "Writing phase" title between blank lines.
    virtual void PrintWritingPhase();
};
