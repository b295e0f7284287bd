#include "plugins/readers/RkInfoLoadFile.h"

RkInfoLoadFile::RkInfoLoadFile(const RkString& filePath, RkReadParameters* readParameters)
    : FilePath(filePath), ReadParameters(readParameters) {}

RkInfoLoadFile::~RkInfoLoadFile() = default;
