#pragma once
// Type ids answered by GetType and accepted by IsOfType. Kind tests compare
// these by plain equality (the library never asks RTTI), so each value is part
// of the written native format and must never change.
//
// Named kRk<Class>Type after the class that answers the id. Later areas add
// their classes' ids here.

#include <cstdint>

// Trunk.
constexpr std::uint32_t kRkMemoryManageableObjectType = 1000040;  // also RkPRCAllBase, RkTarget
constexpr std::uint32_t kRkStepType = 1000041;                    // also RkStepSession
constexpr std::uint32_t kRkPRCBaseType = 1000044;                 // also RkPRCBaseWithFileStructure

// Additional-data attributes.
constexpr std::uint32_t kRkPointerAttributeType = 1000042;
constexpr std::uint32_t kRkPHasAttributeType = 1001003;
constexpr std::uint32_t kRkArrayOfModellerAttributesType = 1001002;

// Model and product structure.
constexpr std::uint32_t kRkProductRelationshipType = 1000046;
constexpr std::uint32_t kRkModelFileType = 1000047;
constexpr std::uint32_t kRkProductOccurenceType = 1000901;
constexpr std::uint32_t kRkPartDefinitionType = 1000902;

// Representation items and topology.
constexpr std::uint32_t kRkTopoItemType = 1000001;
constexpr std::uint32_t kRkBrepDataType = 1000012;
constexpr std::uint32_t kRkRepresentationItemType = 1000050;
constexpr std::uint32_t kRkReferenceOnTopoItemType = 1000077;

// Graphics tables.
constexpr std::uint32_t kRkCategory1LineStyleType = 1001601;
constexpr std::uint32_t kRkLinePatternType = 1001621;

// Markups.
constexpr std::uint32_t kRkMarkupType = 1000601;
constexpr std::uint32_t kRkMarkupLeaderType = 1000618;
