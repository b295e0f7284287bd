// Writer modules for the dispatch tests, compiled twice. WRITER_MODULE_XT
// exports every "Rk<Class>WriterXt" function, each answering its entry
// index; otherwise the module exports only "RkPointWriterCat", which answers
// 1000 plus its argument, to show that the argument passes unchanged.

#include <cstdint>

#define WRITER_EXPORT extern "C" __attribute__((visibility("default")))

#if defined(WRITER_MODULE_XT)

// The entries' class names and indices; only the preprocessor can make the
// function names.
#define WRITER_ENTRIES \
    X(Step, 0) X(RgbColors, 1) X(ModelFile, 2) X(ProductRelationship, 3) X(ProductDefinition, 4) \
    X(ProductOccurence, 5) X(PartDefinition, 6) X(RepresentationItem, 7) X(GeometricSet, 8) X(Point, 9) \
    X(Curve, 10) X(Plane, 11) X(Direction, 12) X(Transformation3d, 13) X(CartesianTransformation3d, 14) \
    X(GeneralTransformation3d, 15) X(CoordinateSystem, 16) X(BooleanResult, 17) X(CsgBooleanOperand, 18) \
    X(Sphere, 19) X(HollowSphere, 20) X(RightCircularCone, 21) X(RightCircularCylinder, 22) \
    X(HollowCylinder, 23) X(Torus, 24) X(Block, 25) X(Pipe, 26) X(SolidOfLinearExtrusion, 27) \
    X(TruncatedPrism, 28) X(SolidOfRevolution, 29) X(Sweep, 30) X(Vvol, 31) X(Sgen, 32) X(BrepPrimitive, 33) \
    X(OffsetPrimitive, 34) X(NotSupportedPrimitive, 35) X(PrimitiveWithFeatureType, 36) \
    X(HalfSpaceSolidAgreed, 37) X(HalfSpaceSolidWithPoint, 38) X(SolidReplica, 39) X(ImportedSolid, 40) \
    X(TransformationPrimitive, 41) X(DirectTransformationPrimitive, 42) X(MirrorTransformationPrimitive, 43) \
    X(Draft, 44) X(FromUntil, 45) X(Chamfer, 46) X(Fillet, 47) X(Thickness, 48) X(Hollow, 49) X(Feature, 50) \
    X(ClosePrimitive, 51) X(ProjectionPrimitive, 52) X(MarkupText, 53) X(MarkupCoordinate, 54) \
    X(MarkupNoa, 55) X(MarkupRichText, 56) X(MarkupBalloon, 57) X(MarkupDatum, 58) X(MarkupGdt, 59) \
    X(MarkupRoughness, 60) X(MarkupDimension, 61) X(MarkupLocator, 62) X(MarkupMeasurementPoint, 63) \
    X(MarkupSpotWelding, 64) X(MarkupLineWelding, 65) X(MarkupFastener, 66) X(MarkupGraphics, 67) \
    X(MarkupRichTextGraphics, 68) X(MarkupGraphicsWithTexts, 69) X(MarkupSymbol, 70) X(MarkupArrow, 71) \
    X(MarkupTable, 72) X(BrepModel, 73) X(PolyBrepModel, 74) X(Set, 75) X(PointSet, 76) X(PolyWire, 77) \
    X(NewPureFace, 78)

#define X(Name, Index) \
    WRITER_EXPORT std::uint32_t Rk##Name##WriterXt(void*, std::uint64_t) { return Index; }
WRITER_ENTRIES
#undef X

#else

WRITER_EXPORT std::uint32_t RkPointWriterCat(void* /*object*/, std::uint64_t argument) {
    return 1000 + static_cast<std::uint32_t>(argument);
}

#endif
