/*
 * Gives each kind of entity a number that can be compared without RTTI. GetType answers one of
 * these numbers, while IsOfType also accepts those of base classes: RkStep accepts 1000041 and
 * then 1000040. The groups below follow subject, not value, so related ids may lie far apart and
 * neighbouring values may belong to different groups. No two constants here share a value, and a
 * new id must keep it so, or equality tests would confuse two kinds.
 */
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
// An entity that answers this id may be either of the two classes, so the id alone does not
// justify a cast to the session class.
constexpr std::uint32_t kRkStepType = 1000041;                    // also RkStepSession
// The same holds here: equality with 1000044 does not show whether the object has a file
// structure.
constexpr std::uint32_t kRkPRCBaseType = 1000044;                 // also RkPRCBaseWithFileStructure

// Additional-data attributes.
constexpr std::uint32_t kRkPointerAttributeType = 1000042;
// This id and the next lie in the 1001000 range, away from the pointer attribute at 1000042, so
// attributes cannot be recognised by a range of values.
constexpr std::uint32_t kRkPHasAttributeType = 1001003;
constexpr std::uint32_t kRkArrayOfModellerAttributesType = 1001002;

// Model and product structure.
constexpr std::uint32_t kRkProductRelationshipType = 1000046;
// The item and its data are separate kinds, 1000043 and 1000078, and the markup linked items
// further down have ids of their own, so a test for one does not match the others.
constexpr std::uint32_t kRkLinkedItemType = 1000043;
constexpr std::uint32_t kRkProductRelationshipItemType = 1000076;
constexpr std::uint32_t kRkLinkedItemDataType = 1000078;
constexpr std::uint32_t kRkModelFileType = 1000047;
constexpr std::uint32_t kRkProductOccurenceType = 1000901;
constexpr std::uint32_t kRkPartDefinitionType = 1000902;
// Product definition, occurrence and part definition are three different ids: 1000045 lies in the
// low block, the other two at 1000901 and 1000902.
constexpr std::uint32_t kRkProductDefinitionType = 1000045;
constexpr std::uint32_t kRkImportedSolidType = 1000124;
constexpr std::uint32_t kRkFeatureType = 1000251;
constexpr std::uint32_t kRkFeatureParameterType = 1000252;

// Standards.
constexpr std::uint32_t kRkNormeType = 1001530;
constexpr std::uint32_t kRkStandardType = 1001531;
constexpr std::uint32_t kRkStandardGeneralType = 1001532;
// The attribute ids run without a gap from here to 1001588, apart from the three standard ids at
// 1001530 to 1001532.
constexpr std::uint32_t kRkStandardAttribType = 1001580;
constexpr std::uint32_t kRkStandardAttribWithNameType = 1001581;
constexpr std::uint32_t kRkStandardAttribDoubleType = 1001582;
constexpr std::uint32_t kRkStandardAttribFloatType = 1001583;
constexpr std::uint32_t kRkStandardAttribIntType = 1001584;
constexpr std::uint32_t kRkStandardAttribUIntType = 1001585;
constexpr std::uint32_t kRkStandardAttribStringType = 1001586;
// Double and AInt values have separate ids for the plain and the A form: 1001582 against 1001587,
// and 1001584 against 1001588.
constexpr std::uint32_t kRkStandardAttribADoubleType = 1001587;
constexpr std::uint32_t kRkStandardAttribAIntType = 1001588;

// Representation items and topology.
constexpr std::uint32_t kRkTopoItemType = 1000001;
constexpr std::uint32_t kRkVertexType = 1000002;
constexpr std::uint32_t kRkMultipleVertexType = 1000003;
constexpr std::uint32_t kRkUniqueVertexType = 1000004;
constexpr std::uint32_t kRkMultipleParamVertexType = 1000005;
constexpr std::uint32_t kRkEdgeType = 1000006;
constexpr std::uint32_t kRkCoEdgeType = 1000007;
constexpr std::uint32_t kRkLoopType = 1000008;
constexpr std::uint32_t kRkFaceType = 1000009;
constexpr std::uint32_t kRkShellType = 1000010;
constexpr std::uint32_t kRkConnexType = 1000011;
constexpr std::uint32_t kRkBrepDataType = 1000012;
// The value 1000013 has no constant in this list, so the topology ids do not form a dense table
// index: 1000014 is the thirteenth id of the group, not the fourteenth.
constexpr std::uint32_t kRkTopoContextType = 1000014;
constexpr std::uint32_t kRkComputedLoopType = 1000015;
constexpr std::uint32_t kRkOuterLoopType = 1000016;
constexpr std::uint32_t kRkWireEdgeType = 1000017;
constexpr std::uint32_t kRkSingleWireBodyType = 1000018;
constexpr std::uint32_t kRkWireBodyType = 1000019;
constexpr std::uint32_t kRkBodyType = 1000020;
// The values 1000050 to 1000055 are consecutive but spread over several groups here: point is
// 1000051, curve 1000052, old surface 1000053 and plane 1000055.
constexpr std::uint32_t kRkRepresentationItemType = 1000050;
constexpr std::uint32_t kRkGeometricSetType = 1000054;
constexpr std::uint32_t kRkReferenceOnTopoItemType = 1000077;

// Transformations, coordinate systems, points.
constexpr std::uint32_t kRkCartesianTransformation3dType = 1000061;
// Far from the Cartesian transformation at 1000061, so code that handles transformations has to
// name both ids.
constexpr std::uint32_t kRkGeneralTransformation3dType = 1000575;
constexpr std::uint32_t kRkCoordinateSystemType = 1000062;
constexpr std::uint32_t kRkPointType = 1000051;
constexpr std::uint32_t kRkPointSetType = 1000068;
constexpr std::uint32_t kRkPolyBrepModelType = 1000066;
constexpr std::uint32_t kRkPolyWireType = 1000069;
// The Old kinds have their own numbers: a test for kRkPolyBrepModelType (1000066) matches neither
// this id nor kRkOldPolyBrepType (1000087).
constexpr std::uint32_t kRkOldFacetedSurfaceType = 1000030;
constexpr std::uint32_t kRkOldFacetedCsgSolidType = 1000139;
constexpr std::uint32_t kRkAnyTessDataType = 1000211;
constexpr std::uint32_t kRkSCalcTessDataType = 1000212;
constexpr std::uint32_t kRkCalcArrayOfSolidFaceTessDataType = 1000213;
constexpr std::uint32_t kRkStoredTessDataType = 1000214;
constexpr std::uint32_t kRkStoredSTessDataType = 1000215;
// The stored kinds are not contiguous: they go from 1000215 to 1000218, and 1000216 and 1000217
// have no constant here.
constexpr std::uint32_t kRkStoredSCalcTessDataType = 1000218;
constexpr std::uint32_t kRkStoredWTessDataType = 1000219;
constexpr std::uint32_t kRkBaseTessDataType = 1000227;
constexpr std::uint32_t kRk3DTessDataType = 1000228;
constexpr std::uint32_t kRk3DWireTessDataType = 1000229;

// Legacy B-reps and surfaces, and the plane item, that hold B-rep data.
constexpr std::uint32_t kRkOldManifoldSolidBrepType = 1000026;
constexpr std::uint32_t kRkOldShellBasedSurfaceModelType = 1000028;
constexpr std::uint32_t kRkOldPureBrepType = 1000031;
constexpr std::uint32_t kRkOldSurfaceType = 1000053;
constexpr std::uint32_t kRkPlaneType = 1000055;
constexpr std::uint32_t kRkOldUntrimmedSurfaceType = 1000057;
constexpr std::uint32_t kRkOldTrimmedSurfaceType = 1000058;
constexpr std::uint32_t kRkOldCsgSolidType = 1000105;
constexpr std::uint32_t kRkOldFeatureBasedSolidType = 1000200;

// Curves, sets and B-rep models.
constexpr std::uint32_t kRkCurveType = 1000052;
// Different from kRkOldBrepType (1000032) and kRkBrepDataType (1000012): the model, the old item
// and the data are told apart by id.
constexpr std::uint32_t kRkBrepModelType = 1000065;
constexpr std::uint32_t kRkSetType = 1000067;
constexpr std::uint32_t kRkOldCompositeCurveType = 1000060;
constexpr std::uint32_t kRkOldPolyLineType = 1000063;
constexpr std::uint32_t kRkDirectionType = 1000064;
constexpr std::uint32_t kRkOldFacetedSolidBrepType = 1000029;

// Legacy solid and feature model.
constexpr std::uint32_t kRkBooleanOperandType = 1000101;
constexpr std::uint32_t kRkCsgSelectType = 1000102;
constexpr std::uint32_t kRkBooleanResultType = 1000104;
constexpr std::uint32_t kRkOldFeatureBasedEntityType = 1000202;
constexpr std::uint32_t kRkCsgBooleanOperandType = 1000204;

// Legacy solid and surface models, their B-rep and faceted items.
constexpr std::uint32_t kRkOldSolidModelType = 1000025;
constexpr std::uint32_t kRkOldSurfaceModelType = 1000027;
constexpr std::uint32_t kRkOldBrepType = 1000032;
constexpr std::uint32_t kRkOldPolyBrepType = 1000087;
constexpr std::uint32_t kRkOldPureCsgSolidType = 1000138;

// Graphics tables.
constexpr std::uint32_t kRkCategory1LineStyleType = 1001601;
constexpr std::uint32_t kRkLinePatternType = 1001621;
// An equality test with 1001500 does not match the four specific patterns at 1001501 to 1001504;
// each has to be tested by its own id.
constexpr std::uint32_t kRkPatternType = 1001500;
constexpr std::uint32_t kRkHatchingPatternType = 1001501;
constexpr std::uint32_t kRkSolidPatternType = 1001502;
constexpr std::uint32_t kRkDottingPatternType = 1001503;
constexpr std::uint32_t kRkVPicturePatternType = 1001504;
constexpr std::uint32_t kRkPictureType = 1001603;
constexpr std::uint32_t kRkMaterialType = 1001604;
// Generic material and material are two kinds, 1001602 and 1001604, with the picture id 1001603
// between them.
constexpr std::uint32_t kRkMaterialGenericType = 1001602;
constexpr std::uint32_t kRkTextureDefinitionType = 1001612;
constexpr std::uint32_t kRkTextureApplicationType = 1001611;

// Markups.
constexpr std::uint32_t kRkMarkupType = 1000601;
// This value fills the gap between 1000617 and 1000619 in the markup kinds below, so a range test
// over those kinds would take in leaders as well.
constexpr std::uint32_t kRkMarkupLeaderType = 1000618;
constexpr std::uint32_t kRkMarkupLinkedItemType = 1000603;
constexpr std::uint32_t kRkOldMarkupLinkedItemType = 1000602;
constexpr std::uint32_t kRkStepExtendedEntityReferenceType = 1000604;
// Numerically this follows the part definition (1000902), not the extended reference at 1000604.
constexpr std::uint32_t kRkStepEntityReferenceType = 1000903;
// Position ids run from 1000750 to 1000753, but the 2d and 3d kinds in the middle are listed in
// the next group.
constexpr std::uint32_t kRkMarkupPositionType = 1000750;
constexpr std::uint32_t kRkMarkupPositionReferenceType = 1000753;
// Continues the tessellation ids, directly after the wire data at 1000229, although it is listed
// with the markups.
constexpr std::uint32_t kRkMarkupTessDataType = 1000230;

// Markup model: position kinds, graphic kinds and the families the model
// tells apart by id.
constexpr std::uint32_t kRkMarkupPosition2dType = 1000751;
constexpr std::uint32_t kRkMarkupPosition3dType = 1000752;
constexpr std::uint32_t kRkMarkupTextType = 1000611;
constexpr std::uint32_t kRkMarkupRichTextType = 1000612;
constexpr std::uint32_t kRkMarkupBalloonType = 1000613;
constexpr std::uint32_t kRkMarkupDatumType = 1000614;
constexpr std::uint32_t kRkMarkupGdtType = 1000615;
constexpr std::uint32_t kRkMarkupRoughnessType = 1000616;
constexpr std::uint32_t kRkMarkupDimensionType = 1000617;
constexpr std::uint32_t kRkMarkupLocatorType = 1000619;
constexpr std::uint32_t kRkMarkupMeasurementPointType = 1000620;
constexpr std::uint32_t kRkMarkupSpotWeldingType = 1000621;
constexpr std::uint32_t kRkMarkupLineWeldingType = 1000622;
constexpr std::uint32_t kRkMarkupFastenerType = 1000623;
constexpr std::uint32_t kRkMarkupGraphicsType = 1000624;
constexpr std::uint32_t kRkMarkupRichTextGraphicsType = 1000625;
constexpr std::uint32_t kRkMarkupCoordinateType = 1000626;
constexpr std::uint32_t kRkMarkupGraphicsWithTextsType = 1000627;
constexpr std::uint32_t kRkMarkupSymbolType = 1000628;
constexpr std::uint32_t kRkMarkupArrowType = 1000629;
// The run that began at 1000611 ends at 1000629; this id and the table at 1000660 stand apart from
// it.
constexpr std::uint32_t kRkMarkupNoaType = 1000640;
constexpr std::uint32_t kRkMarkupTableType = 1000660;

// Annotation tree, views, filters.
constexpr std::uint32_t kRkAnnotationEntityType = 1000700;
constexpr std::uint32_t kRkAnnotationItemType = 1000701;
constexpr std::uint32_t kRkAnnotationSetType = 1000702;
constexpr std::uint32_t kRkAnnotationViewSetType = 1000703;
constexpr std::uint32_t kRkAnnotationTolSetType = 1000704;
constexpr std::uint32_t kRkAnnotationTreeElementType = 1000710;
constexpr std::uint32_t kRkReferenceFrameType = 1000711;
// A view and a drawing view (1000553) are different kinds, and a test for one does not accept the
// other.
constexpr std::uint32_t kRkViewType = 1000079;
constexpr std::uint32_t kRkFilterType = 1000070;
// Filter items take 1000071 to 1000075. The next value, 1000076, is a product relationship item,
// so an open-ended test such as "at least 1000071" would take in unrelated kinds.
constexpr std::uint32_t kRkFilterItemType = 1000071;
constexpr std::uint32_t kRkColorFilterItemType = 1000072;
constexpr std::uint32_t kRkLayerFilterItemType = 1000073;
constexpr std::uint32_t kRkTypeFilterItemType = 1000074;
constexpr std::uint32_t kRkEntityFilterItemType = 1000075;
constexpr std::uint32_t kRkSceneDisplayParametersType = 1001641;
constexpr std::uint32_t kRkCameraType = 1001642;
// Because the kinds share one id, equality shows that an object is a light but not which kind it
// is.
constexpr std::uint32_t kRkLightType = 1001631;  // all four light kinds

// Drawings.
constexpr std::uint32_t kRkDrawingType = 1000550;
constexpr std::uint32_t kRkDrawingSheetType = 1000551;
constexpr std::uint32_t kRkDrawingSheetFormatType = 1000552;
constexpr std::uint32_t kRkDrawingViewType = 1000553;
constexpr std::uint32_t kRkDrawingRepresentationItemType = 1000162;
constexpr std::uint32_t kRkDrawingBlockType = 1000163;
// The Drw ids are listed out of numeric order: this one is 1000169, between the filled area
// (1000168) and the 3D curve (1000170).
constexpr std::uint32_t kRkDrwOperatorType = 1000169;
constexpr std::uint32_t kRkDrwEntityType = 1000164;
constexpr std::uint32_t kRkDrwCurveType = 1000165;
constexpr std::uint32_t kRkDrwVerticesType = 1000166;
constexpr std::uint32_t kRkDrwPictureType = 1000167;
constexpr std::uint32_t kRkDrwFilledAreaType = 1000168;
constexpr std::uint32_t kRkDrwCurve3DType = 1000170;

// Animation.
constexpr std::uint32_t kRkBaseAnimationType = 1001800;
constexpr std::uint32_t kRkAnimationLibraryType = 1001801;
constexpr std::uint32_t kRkAnimationType = 1001802;
constexpr std::uint32_t kRkAnimationChannelType = 1001803;
constexpr std::uint32_t kRkAnimatedType = 1001804;
// The three U3D kinds start at 1001830, apart from the general animation ids, which end at
// 1001804.
constexpr std::uint32_t kRkU3DAnimationModifierType = 1001830;
constexpr std::uint32_t kRkU3DMotionResourceType = 1001831;
constexpr std::uint32_t kRkU3DMotionInformationType = 1001832;
