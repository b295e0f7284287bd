#include "model/RkNotifyInterestingFileHandler.h"

RkNotifyInterestingFileHandler::~RkNotifyInterestingFileHandler() = default;
