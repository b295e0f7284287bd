/*
 * Maps a type id and a family to a function that makes an empty object of the matching class.
 * FindCsgConstructor searches one constant table and returns the row, not an object, so the caller
 * can look at the row's flag before it calls the row's function. Nothing is constructed during the
 * search. To make another class available, include its header and add a row whose pair of id and
 * family is not yet in the table.
 */
#include "legacy/csg/RkCsgDefaultConstructors.h"

#include <iterator>

#include "geometry/features/RkCsgSelect.h"
#include "legacy/RkImportedSolid.h"
#include "legacy/csg/RkBooleanResult.h"
#include "legacy/csg/RkCsgPrimitive.h"
#include "legacy/csg/RkCsgPlaceholderPrimitives.h"
#include "legacy/csg/RkCsgPrimitives.h"
#include "legacy/csg/RkCsgTypeIds.h"
#include "legacy/csg/RkElements.h"
#include "legacy/csg/RkHalfSpaceSolid.h"
#include "legacy/csg/RkShapeOperations.h"
#include "legacy/csg/RkSweep.h"
#include "legacy/csg/RkSweptAreaSolid.h"
#include "legacy/csg/RkTorus.h"
#include "legacy/csg/RkTransformationPrimitive.h"
#include "legacy/features/RkFeatureReference.h"

namespace palvex::detail {

namespace {

// Gives every class a function of the same signature, so that one table can hold them all. T must
// be concrete, have an accessible default constructor and convert to RkStep; a row for an abstract
// class would not compile. The function keeps no reference to the new object, so the pointer it
// returns is the caller's to hold.
template <class T>
RkStep* Make() {
    // The parentheses matter: where the default constructor is defaulted in the class, as
    // PALVEX_CSG_COPYABLE does, they zero the object before construction. With a plain new T,
    // members that have no initializer would start with indeterminate values.
    return new T();
}

// The family is half of the lookup key, so a row filed under the wrong one is not found by a
// caller asking for the right one.
constexpr CsgFamily kObject = CsgFamily::Object;
constexpr CsgFamily kElement = CsgFamily::Element;

// The abstract operand classes (1000101, 1000204) and the solids, which the
// object factory makes, have no row.
const CsgConstructorRow kRows[] = {
    // Trunk and basic primitives.
    {kRkCsgSelectType, kObject, false, &Make<RkCsgSelect>},
    {kRkCsgPrimitiveType, kObject, false, &Make<RkCsgPrimitive>},
    {kRkBooleanResultType, kObject, false, &Make<RkBooleanResult>},
    {kRkSphereType, kObject, false, &Make<RkSphere>},
    {kRkHollowSphereType, kObject, false, &Make<RkHollowSphere>},
    {kRkRightCircularConeType, kObject, false, &Make<RkRightCircularCone>},
    {kRkRightCircularCylinderType, kObject, false, &Make<RkRightCircularCylinder>},
    {kRkHollowCylinderType, kObject, false, &Make<RkHollowCylinder>},
    {kRkBlockType, kObject, false, &Make<RkBlock>},
    {kRkBrepPrimitiveType, kObject, false, &Make<RkBrepPrimitive>},
    {kRkNotSupportedPrimitiveType, kObject, false, &Make<RkNotSupportedPrimitive>},
    {kRkImportedSolidType, kObject, false, &Make<RkImportedSolid>},
    {kRkPrimitiveWithFeatureTypeType, kObject, false, &Make<RkPrimitiveWithFeatureType>},

    // k84b rows: sweeps, transformations, half-spaces, shape operations.
    {kRkTorusType, kObject, false, &Make<RkTorus>},
    {kRkPipeType, kObject, false, &Make<RkPipe>},
    {kRkSweptAreaSolidType, kObject, false, &Make<RkSweptAreaSolid>},
    {kRkSolidOfLinearExtrusionType, kObject, false, &Make<RkSolidOfLinearExtrusion>},
    {kRkSolidOfRevolutionType, kObject, false, &Make<RkSolidOfRevolution>},
    {kRkSweepType, kObject, false, &Make<RkSweep>},
    {kRkOffsetPrimitiveType, kObject, false, &Make<RkOffsetPrimitive>},
    {kRkTruncatedPrismType, kObject, false, &Make<RkTruncatedPrism>},
    {kRkHalfSpaceSolidType, kObject, false, &Make<RkHalfSpaceSolid>},
    {kRkSolidReplicaType, kObject, false, &Make<RkSolidReplica>},
    {kRkTransformationPrimitiveType, kObject, false, &Make<RkTransformationPrimitive>},
    {kRkMirrorTransformationPrimitiveType, kObject, false, &Make<RkMirrorTransformationPrimitive>},
    {kRkDraftType, kObject, false, &Make<RkDraft>},
    {kRkFromUntilType, kObject, false, &Make<RkFromUntil>},
    {kRkFilletType, kObject, false, &Make<RkFillet>},
    {kRkChamferType, kObject, false, &Make<RkChamfer>},
    {kRkThicknessType, kObject, false, &Make<RkThickness>},
    {kRkHollowType, kObject, false, &Make<RkHollow>},
    {kRkProjectionPrimitiveType, kObject, false, &Make<RkProjectionPrimitive>},
    {kRkClosePrimitiveType, kObject, false, &Make<RkClosePrimitive>},
    {kRkVvolType, kObject, false, &Make<RkVvol>},
    {kRkSgenType, kObject, false, &Make<RkSgen>},
    {kRkHalfSpaceSolidAgreedType, kObject, false, &Make<RkHalfSpaceSolidAgreed>},
    {kRkHalfSpaceSolidWithPointType, kObject, false, &Make<RkHalfSpaceSolidWithPoint>},
    {kRkDirectTransformationPrimitiveType, kObject, false, &Make<RkDirectTransformationPrimitive>},

    // k84b element rows: operation elements and section definitions.
    {kRkCtxElementEdgeType, kElement, false, &Make<RkCtxElementEdge>},
    {kRkCtxElementFaceType, kElement, false, &Make<RkCtxElementFace>},
    {kRkCtxElementVariableType, kElement, false, &Make<RkCtxElementVariable>},
    {kRkSgenDefinitionType, kElement, false, &Make<RkSgenDefinition>},
    {kRkDraftSurfaceType, kElement, false, &Make<RkDraftSurface>},
    {kRkDraftElementType, kElement, false, &Make<RkDraftElement>},
    {kRkElementType, kElement, false, &Make<RkElement>},
    {kRkFilletElementType, kElement, false, &Make<RkFilletElement>},
    {kRkChamferElementType, kElement, false, &Make<RkChamferElement>},
    {kRkThicknessElementType, kElement, false, &Make<RkThicknessElement>},
    {kRkHollowElementType, kElement, false, &Make<RkHollowElement>},

    // Feature nodes: named by index inside a table with items, else read in
    // full.
    {1000251, kObject, true, &Make<RkFeature>},
    {1000270, kObject, true, &Make<RkFeatureGroup>},
    {1000275, kObject, true, &Make<RkFeatureAtom>},
    {1000276, kObject, true, &Make<RkFeatureAtomInt>},
    {1000277, kObject, true, &Make<RkFeatureAtomDouble>},
    {1000278, kObject, true, &Make<RkFeatureAtomString>},
    {1000279, kObject, true, &Make<RkFeatureAtomEnum>},
    {1000289, kObject, true, &Make<RkFeatureReference>},
    {1000290, kObject, true, &Make<RkFeatureCurve>},
    {1000291, kObject, true, &Make<RkFeaturePoint>},
    {1000292, kObject, true, &Make<RkFeatureSurface>},
    {1000293, kObject, true, &Make<RkFeatureDirection>},
    {1000294, kObject, true, &Make<RkFeatureCsys>},
    {1000295, kObject, true, &Make<RkFeatureContour>},
};

}  // namespace

// Returns a pointer into the constant table, so the caller must not free it and may keep it while
// the program runs. Null means that the pair has no row, which is a normal answer and has to be
// tested for before the row is used.
const CsgConstructorRow* FindCsgConstructor(CsgFamily family, std::uint32_t type) noexcept {
    for (const CsgConstructorRow& row : kRows) {
        // Both parts have to match. Asking for 1000251 in the Object family returns the RkFeature
        // row, whose flag is true; asking for it in the Element family passes that row over and
        // goes on searching. The first match wins, so a second row with the same pair would never
        // be reached, while the order of rows with different pairs has no effect on the result.
        if (row.type == type && row.family == family) {
            return &row;
        }
    }
    return nullptr;
}

}  // namespace palvex::detail
