#pragma once
// Occurrences read from a tree hold their fathers counted, and fathers their
// sons: a test or harness that keeps only the read context breaks those
// links before the records go, or they outlive it.

#include <cstdint>

#include "model/RkProductOccurence.h"
#include "streaming/RkDeserializationContext.h"

namespace palvex::test {

inline void ReleaseTreeLinks(RkDeserializationContext& context) {
    for (std::uint32_t i = 0; i < context.OccurrenceRecords.size; ++i) {
        if (context.OccurrenceRecords.data[i].Occurrence) {
            context.OccurrenceRecords.data[i].Occurrence->ClearFather();
        }
    }
}

}  // namespace palvex::test
