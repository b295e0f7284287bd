#pragma once
// The members the legacy CSG classes declare alike, stated once per class.
// The members stay out of line: each class defines its own in its source with
// the PALVEX_CSG_DEFINE_* forms, so each keeps exporting them itself.
//
//   class PALVEX_API RkPipe : public RkCsgPrimitive {
//   public:
//       PALVEX_CSG_COPYABLE(RkPipe);
//       PALVEX_CSG_WRITTEN_OPERAND(RkPipe, RkCsgPrimitive);
//       PALVEX_CSG_STREAM();
//       ...
//   // RkSweep.cpp
//   PALVEX_CSG_DEFINE_WRITTEN_OPERAND(RkPipe, kRkPipeType, kRkPipeWriter)

#include <cstdint>

#include "rkgeom/core/RkgKind.h"

// The default constructor and the member-wise copy.
#define PALVEX_CSG_COPYABLE(Class) \
    Class() noexcept = default;    \
    Class(const Class& other) = default

// The destructor and the kind test; Base is the class whose kind this
// one's extends.
#define PALVEX_CSG_KIND(Class, Base) \
    ~Class() override;               \
    RKG_KIND(Base)

// A CSG operand also answers its clone.
#define PALVEX_CSG_OPERAND(Class, Base) \
    PALVEX_CSG_KIND(Class, Base);       \
    RkCsgBooleanOperand* Clone() const override

// An operand whose Write forwards to its class's writer entry.
#define PALVEX_CSG_WRITTEN_OPERAND(Class, Base) \
    PALVEX_CSG_OPERAND(Class, Base);            \
    std::uint32_t Write(void* argument) override

// The record, and the content that a subclass's record starts with.
#define PALVEX_CSG_STREAM()                                        \
    void Serialize(RkSerialization& stream) override;              \
    std::uint32_t Deserialize(RkDeserialization& stream) override; \
    std::uint32_t SerializeData(RkSerialization& stream)

// Slot 40 (extraction, legacy/extraction).
#define PALVEX_CSG_EXTRACT()                                                \
    std::uint32_t Extract(RkExtractParameters parameters, double tolerance, \
                          RkgArray<RkgCountedPtr<RkRepresentationItem>>& output) override

// In the class's source file, at namespace scope. The destructor is the
// default one.
#define PALVEX_CSG_DEFINE_KIND(Class, typeId) \
    Class::~Class() = default;                \
    RKG_DEFINE_KIND(Class, typeId)

#define PALVEX_CSG_DEFINE_OPERAND(Class, typeId) \
    PALVEX_CSG_DEFINE_KIND(Class, typeId)        \
    RKG_DEFINE_CLONE(Class, RkCsgBooleanOperand)

// The source includes base/hooks/RkWriterEntries.h for the entry.
#define PALVEX_CSG_DEFINE_WRITTEN_OPERAND(Class, typeId, writer) \
    PALVEX_CSG_DEFINE_OPERAND(Class, typeId)                     \
    std::uint32_t Class::Write(void* argument) { return CallWriterEntry((writer), this, argument); }
