#pragma once
// A deserialization that logs the end-of-entity codes in the order the
// readers run them.

#include <cstdint>
#include <vector>

#include "streaming/RkDeserialization.h"

namespace palvex::test {

class RecordingDeserialization : public RkDeserialization {
public:
    using RkDeserialization::RkDeserialization;
    std::uint32_t ReadSchemaForType(std::uint32_t type) override {
        codes.push_back(type);
        return RkDeserialization::ReadSchemaForType(type);
    }
    std::vector<std::uint32_t> codes;
};

}  // namespace palvex::test
