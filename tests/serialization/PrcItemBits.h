#pragma once
// What the representation-item tests share: the item base content as the
// library writes it for a bare item, the opening of an item read back with
// primitive reads, and the walk over a fixture's tree section.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "serialization/PrcFixtureSections.h"
#include "geometry/RkPoint.h"
#include "streaming/RkPrcBaseContent.h"
#include "serialization/items/RkPrcItems.h"
#include "support/PrcEntityStreams.h"

namespace palvex::test {

// No attributes, no name, the identifiers, the default graphics, then the
// coordinate-system number and no tessellation.
inline void ItemBase(RkgSerialization& o, std::uint32_t uniqueId, std::uint32_t system = 0) {
    o.WriteUnsignedInteger(0);
    o.WriteBool(1);
    o.WriteUnsignedInteger(0);
    o.WriteUnsignedInteger(0);
    o.WriteUnsignedInteger(uniqueId);
    o.WriteBool(1);
    o.WriteUnsignedInteger(system);
    o.WriteUnsignedInteger(0);
}

// Reads an item's type code and base content; the code.
inline std::uint32_t ReadItemHead(PrcEntityReader& reader) {
    std::uint32_t code = 0;
    EXPECT_EQ(reader.stream.ReadUnsignedInteger(code), 1u);
    RkgCountedPtr<RkPointSet> scratch(new RkPointSet());
    EXPECT_EQ(scratch->RkRepresentationItem::ReadPRC(reader.stream), 1u);
    return code;
}

// Every item that reads whole from some bit offset of the fixture's tree
// section, in bit-array-only mode (their application UUID is all zero) with
// the identity line-style translation over the file's styles.
inline void ForEachFixtureItem(const std::string& fixture, std::size_t treeOffset, std::uint32_t styles,
                               const std::function<void(RkRepresentationItem&, PrcEntityReader&)>& visit) {
    const std::vector<std::uint8_t> tree = InflatedSection(fixture, treeOffset);
    ASSERT_FALSE(tree.empty());
    for (std::uint32_t offset = 0; offset + 8 < tree.size() * 8; ++offset) {
        PrcEntityReader reader(tree, 8137, true);
        for (std::uint32_t style = 0; style < styles; ++style) {
            reader.context.GraphicsRemap().LineStyles.Append(style);
        }
        if (palvex::detail::SkipPrcBits(reader.stream, offset) == 0) {
            return;
        }
        RkgCountedPtr<RkRepresentationItem> out;
        if (ReadPrcRepresentationItem(reader.stream, out) == 1 && out) {
            visit(*out, reader);
        }
    }
}

}  // namespace palvex::test
