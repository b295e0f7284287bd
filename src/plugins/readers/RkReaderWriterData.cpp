#include "plugins/readers/RkReaderWriterData.h"

RkReaderWriterData::~RkReaderWriterData() = default;

bool RkReaderWriterData::Operation1() { return false; }
void RkReaderWriterData::Operation2(std::uint32_t /*value*/, void* /*first*/, void* /*second*/) {}
void RkReaderWriterData::Operation3(void* /*argument*/) {}
bool RkReaderWriterData::Operation4() { return false; }
bool RkReaderWriterData::Operation5() { return false; }
std::int32_t RkReaderWriterData::Operation6() { return 0; }
std::int32_t RkReaderWriterData::Operation7() { return 0; }
std::int32_t RkReaderWriterData::Operation8(void* /*argument*/) { return -1; }
std::int32_t RkReaderWriterData::Operation9(void* /*argument*/) { return -1; }
void RkReaderWriterData::Operation10(std::uint32_t /*value*/, void* /*argument*/) {}
