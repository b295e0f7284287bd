/*
 * Defines the hook's virtual destructor out of line, with default behaviour.
 */
#include "model/structure/RkNotifyInterestingFileHandler.h"

RkNotifyInterestingFileHandler::~RkNotifyInterestingFileHandler() = default;
