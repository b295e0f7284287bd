#include "base/output/RkOutputFunctions.h"

#include "base/output/RkReportState.h"

const RkOutputFunctions& GetOutputFunctions() { return palvex::detail::OutputTable(); }

std::int32_t SetOutputFunctions(const RkOutputFunctions* table) {
    if (table != nullptr) {
        palvex::detail::OutputTable() = *table;
    }
    return 0;
}

RkOutputFunctions DefaultOutputFunctions() {
    return palvex::detail::MakeDefaultOutputFunctions(palvex::detail::OutputContextWord());
}

namespace palvex::detail {

int AnswerZero() { return 0; }
void IgnoreU32(std::uint32_t /*value*/) {}
void IgnoreNothing() {}
void IgnorePointer(void* /*pointer*/) {}

}  // namespace palvex::detail
