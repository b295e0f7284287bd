/*
 * Translates between markup kinds and PRC type pairs by constant tables, checks or repairs such a
 * pair, and finds the pair for a class's type id. Results go out through reference parameters, and
 * a lookup that finds nothing gives 0 instead of failing. The two directions are not exact
 * inverses, because several pairs can share one kind.
 */
#include "markup/RkMarkupTypes.h"

#include <array>

#include "base/RkTypeIds.h"

namespace {

// Indexed by dimension kind. The values are 1 to 19, each once, so the backward search in
// PRCTypeToMarkupKind finds at most one kind: kind 4 gives 19, and 19 leads back to 4.
constexpr std::array<std::uint32_t, 19> kDimensionSubTypes = {1,  2,  16, 17, 19, 7, 8, 9,  10, 11,
                                                               12, 13, 14, 15, 4,  5, 6, 18, 3};

struct KindPair {
    std::uint32_t type;
    std::uint32_t subType;
};

// Markup kinds 1 to 11; a dimension's sub-type comes from its kind.
constexpr std::array<KindPair, 11> kKindTypes = {
    {{1, 0}, {2, 0}, {5, 0}, {11, 0}, {10, 0}, {7, 0}, {13, 0}, {8, 0}, {12, 0}, {9, 1}, {15, 4}}};

constexpr std::uint32_t kDimensionType = 2;
constexpr std::uint32_t kLastPRCType = 15;

struct BaseEntry {
    std::uint32_t typeId;
    KindPair pair;
};

// Sub-types here can be finer than those of kKindTypes: {13, 2} converts to markup kind 7, and
// kind 7 converts back to {13, 0}.
constexpr std::array<BaseEntry, 13> kBaseTypes = {{
    {kRkMarkupTextType, {1, 0}},
    {kRkMarkupRichTextType, {1, 0}},
    {kRkMarkupRichTextGraphicsType, {1, 0}},
    {kRkMarkupBalloonType, {4, 0}},
    {kRkMarkupRoughnessType, {12, 0}},
    {kRkMarkupLocatorType, {10, 0}},
    {kRkMarkupMeasurementPointType, {11, 0}},
    {kRkMarkupSpotWeldingType, {13, 2}},
    {kRkMarkupLineWeldingType, {13, 1}},
    {kRkMarkupFastenerType, {8, 0}},
    {kRkMarkupCoordinateType, {6, 0}},
    {kRkMarkupArrowType, {3, 0}},
    {kRkMarkupTableType, {14, 0}},
}};

// An exclusive limit that counts sub-type 0: type 2 accepts 0 to 19, type 1 accepts only 0.
std::uint32_t AllowedSubTypes(std::uint32_t type) {
    switch (type) {
    case 2:
        return 20;
    case 7:
    case 13:
        return 3;
    case 9:
        return 2;
    case 15:
        return 5;
    default:
        return 1;
    }
}

}  // namespace

std::uint32_t DimensionKindToPRCSubType(std::uint32_t dimensionKind) {
    return dimensionKind < kDimensionSubTypes.size() ? kDimensionSubTypes[dimensionKind] : 0;
}

void MarkupKindToPRCType(const std::uint32_t& markupKind, const std::uint32_t& dimensionKind, std::uint32_t& type,
                         std::uint32_t& subType) {
    // Kind 0 must leave here, since the index markupKind - 1 below would wrap around.
    if (markupKind < 1 || markupKind > kKindTypes.size()) {
        type = 0;
        subType = 0;
        return;
    }
    const KindPair& pair = kKindTypes[markupKind - 1];
    type = pair.type;
    // Kind 2 with dimension kind 3 gives 2/17; the 0 in the table's dimension row is not used.
    subType = pair.type == kDimensionType ? DimensionKindToPRCSubType(dimensionKind) : pair.subType;
}

void PRCTypeToMarkupKind(const std::uint32_t& type, const std::uint32_t& subType, std::uint32_t& markupKind,
                         std::uint32_t& dimensionKind) {
    switch (type) {
    case 1:
        markupKind = 1;
        return;
    case 2:
        markupKind = 2;
        // Stays 0 when no entry matches, so an unlisted sub-type reads the same as sub-type 1.
        dimensionKind = 0;
        for (std::uint32_t kind = 0; kind < kDimensionSubTypes.size(); ++kind) {
            if (kDimensionSubTypes[kind] == subType) {
                dimensionKind = kind;
                break;
            }
        }
        return;
    case 5:
        markupKind = 3;
        return;
    case 7:
        markupKind = 6;
        return;
    case 8:
        markupKind = 8;
        return;
    case 10:
        markupKind = 5;
        return;
    case 11:
        markupKind = 4;
        return;
    case 12:
        markupKind = 9;
        return;
    case 13:
        markupKind = 7;
        return;
    case 15:
        markupKind = subType == 4 ? 11 : 0;
        return;
    default:
        markupKind = 0;
        return;
    }
}

std::uint32_t ValidatePRCMarkupType(std::uint32_t& type, std::uint32_t& subType, bool repair) {
    if (type > kLastPRCType) {
        if (!repair) {
            return 0;
        }
        // Type 0 allows only sub-type 0, so a repaired 16/3 goes on to become 0/0.
        type = 0;
    }
    if (subType < AllowedSubTypes(type)) {
        return 1;
    }
    if (!repair) {
        return 0;
    }
    subType = 0;
    return 1;
}

namespace palvex::detail {

void BaseMarkupType(std::uint32_t typeId, std::uint32_t& type, std::uint32_t& subType) noexcept {
    for (const BaseEntry& entry : kBaseTypes) {
        if (entry.typeId == typeId) {
            type = entry.pair.type;
            subType = entry.pair.subType;
            return;
        }
    }
    type = 0;
    subType = 0;
}

}  // namespace palvex::detail
