#pragma once
// The process-wide writer entries: the Write slot of each written class
// forwards to the entry of its class, which the writer module of one target
// format binds. An unbound entry answers 0xFFFFFFFF.
//
// The table sits on the ground floor so that every class can call its entry;
// the plug-in framework binds and resets it (plugins/writers/WriterEntryTable.h).
// ELF exports no entry by ordinal, so the whole table is one exported array.

#include <array>
#include <cstdint>

#include "rkgeom/core/RkgDefs.h"

using RkWriterEntry = std::uint32_t (*)(void* object, std::uint64_t argument);

// Entry k serves the class "Rk" + name k; classes without an entry of their
// own use their nearest base's.
enum RkWriterEntryIndex : std::uint32_t {
    kRkStepWriter = 0,
    kRkRgbColorsWriter = 1,
    kRkModelFileWriter = 2,
    kRkProductRelationshipWriter = 3,
    kRkProductDefinitionWriter = 4,
    kRkProductOccurenceWriter = 5,
    kRkPartDefinitionWriter = 6,
    kRkRepresentationItemWriter = 7,
    kRkGeometricSetWriter = 8,
    kRkPointWriter = 9,
    kRkCurveWriter = 10,
    kRkPlaneWriter = 11,
    kRkDirectionWriter = 12,
    kRkTransformation3dWriter = 13,
    kRkCartesianTransformation3dWriter = 14,
    kRkGeneralTransformation3dWriter = 15,
    kRkCoordinateSystemWriter = 16,
    kRkBooleanResultWriter = 17,
    kRkCsgBooleanOperandWriter = 18,
    kRkSphereWriter = 19,
    kRkHollowSphereWriter = 20,
    kRkRightCircularConeWriter = 21,
    kRkRightCircularCylinderWriter = 22,
    kRkHollowCylinderWriter = 23,
    kRkTorusWriter = 24,
    kRkBlockWriter = 25,
    kRkPipeWriter = 26,
    kRkSolidOfLinearExtrusionWriter = 27,
    kRkTruncatedPrismWriter = 28,
    kRkSolidOfRevolutionWriter = 29,
    kRkSweepWriter = 30,
    kRkVvolWriter = 31,
    kRkSgenWriter = 32,
    kRkBrepPrimitiveWriter = 33,
    kRkOffsetPrimitiveWriter = 34,
    kRkNotSupportedPrimitiveWriter = 35,
    kRkPrimitiveWithFeatureTypeWriter = 36,
    kRkHalfSpaceSolidAgreedWriter = 37,
    kRkHalfSpaceSolidWithPointWriter = 38,
    kRkSolidReplicaWriter = 39,
    kRkImportedSolidWriter = 40,
    kRkTransformationPrimitiveWriter = 41,
    kRkDirectTransformationPrimitiveWriter = 42,
    kRkMirrorTransformationPrimitiveWriter = 43,
    kRkDraftWriter = 44,
    kRkFromUntilWriter = 45,
    kRkChamferWriter = 46,
    kRkFilletWriter = 47,
    kRkThicknessWriter = 48,
    kRkHollowWriter = 49,
    kRkFeatureWriter = 50,
    kRkClosePrimitiveWriter = 51,
    kRkProjectionPrimitiveWriter = 52,
    kRkMarkupTextWriter = 53,
    kRkMarkupCoordinateWriter = 54,
    kRkMarkupNoaWriter = 55,
    kRkMarkupRichTextWriter = 56,
    kRkMarkupBalloonWriter = 57,
    kRkMarkupDatumWriter = 58,
    kRkMarkupGdtWriter = 59,
    kRkMarkupRoughnessWriter = 60,
    kRkMarkupDimensionWriter = 61,
    kRkMarkupLocatorWriter = 62,
    kRkMarkupMeasurementPointWriter = 63,
    kRkMarkupSpotWeldingWriter = 64,
    kRkMarkupLineWeldingWriter = 65,
    kRkMarkupFastenerWriter = 66,
    kRkMarkupGraphicsWriter = 67,
    kRkMarkupRichTextGraphicsWriter = 68,
    kRkMarkupGraphicsWithTextsWriter = 69,
    kRkMarkupSymbolWriter = 70,
    kRkMarkupArrowWriter = 71,
    kRkMarkupTableWriter = 72,
    kRkBrepModelWriter = 73,
    kRkPolyBrepModelWriter = 74,
    kRkSetWriter = 75,
    kRkPointSetWriter = 76,
    kRkPolyWireWriter = 77,
    kRkNewPureFaceWriter = 78,
};

constexpr std::uint32_t kRkWriterEntryCount = 79;
// Every entry starts as the unbound entry.
PALVEX_API extern std::array<RkWriterEntry, kRkWriterEntryCount> WriterEntryTable;

// The entry's answer for the object; 0xFFFFFFFF for an index past the table.
PALVEX_API std::uint32_t CallWriterEntry(std::uint32_t index, void* object, void* argument);

namespace palvex::detail {

// Ignores its arguments: 0xFFFFFFFF.
PALVEX_API std::uint32_t UnboundWriterEntry(void* object, std::uint64_t argument);

// Every entry back to the unbound entry.
void ResetWriterEntryTable();

}  // namespace palvex::detail
