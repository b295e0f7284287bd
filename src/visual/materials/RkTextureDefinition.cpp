/*
 * Builds, copies, compares and queries texture definitions, which tie a picture index to mapping,
 * blending, alpha test, wrapping and an optional coordinate transformation. The two picture-based
 * creators first store a picture and then pass its index to Create, which fills a new object and
 * hands it out only once it is complete. Copy construction, assignment and SplitPRCBase share
 * CopyTextureData, so a texture field belongs there and in IsEqual, the test by which the session
 * table recognises duplicates. Pictures are not owned here: the index is resolved against the
 * session's picture table at each GetPicture call.
 */
#include "visual/materials/RkTextureDefinition.h"

#include <bit>
#include <cstring>

#include "base/hooks/RkLoadTimeGlobal.h"
#include "base/util/RkNumericHelpers.h"
#include "base/RkTypeIds.h"
#include "rkgeom/core/RkStrongAssertFailed.h"
#include "visual/materials/RkPictures.h"
#include "visual/styles/RkStoreScheme.h"

namespace {

// Passed to the transformation's IsEqual, which compares strictly: matrix elements 5e-13 apart
// still match, elements 2e-12 apart do not.
constexpr double kTransformationTolerance = 1e-12;
constexpr std::uint32_t kBlendFunction = 3;
constexpr std::uint8_t kAlphaTestBit = 0x02;

// Two separate fallbacks, so a change made through the non-const GetPicture cannot show up in the
// picture that const callers receive. With constinit, neither depends on the initialisation order
// of other globals.
constinit palvex::detail::LoadTimeGlobal<RkPicture> emptyConstPicture;
constinit palvex::detail::LoadTimeGlobal<RkPicture> emptyPicture;

// Compares the raw bytes of two arrays, so doubles must match bit for bit: 0.0 and -0.0 differ,
// while NaNs with identical bits match. The size test comes first because memcmp must not be given
// a null pointer, even for zero bytes.
template <class T>
bool SameBytes(const RkgArray<T>& a, const RkgArray<T>& b) noexcept {
    return a.size == b.size && (a.size == 0 || std::memcmp(a.data, b.data, a.size * sizeof(T)) == 0);
}

}  // namespace

// The members start from their in-class defaults, so both owned pointers are empty when
// CopyTextureData assigns to them.
RkTextureDefinition::RkTextureDefinition(const RkTextureDefinition& other) : RkPRCBase(other) {
    CopyTextureData(other);
}

RkTextureDefinition& RkTextureDefinition::operator=(const RkTextureDefinition& other) {
    // The base part is assigned here and not in CopyTextureData, which SplitPRCBase relies on to
    // leave the name and identifiers out of its copy.
    if (&other != this) {
        RkPRCBase::operator=(other);
        CopyTextureData(other);
    }
    return *this;
}

RkTextureDefinition::~RkTextureDefinition() = default;

RKG_DEFINE_KIND(RkTextureDefinition, kRkTextureDefinitionType)

std::uint32_t RkTextureDefinition::GetPRCType() const { return 712; }

// Tests run from plain fields to held objects to arrays, and the first difference ends the
// comparison. Some fields count only in certain modes, so two equal definitions may still hold
// different values in fields their mode leaves out.
bool RkTextureDefinition::IsEqual(const RkTextureDefinition& other, bool ignorePRCBase) const {
    if (&other == this) {
        return true;
    }
    if (!ignorePRCBase && !RkPRCBase::operator==(other)) {
        return false;
    }
    if (pictureIndex != other.pictureIndex || dimension != other.dimension ||
        mappingAttribute != other.mappingAttribute || textureFunction != other.textureFunction ||
        blendSourceRgb != other.blendSourceRgb || blendDestinationRgb != other.blendDestinationRgb ||
        blendSourceAlpha != other.blendSourceAlpha || blendDestinationAlpha != other.blendDestinationAlpha ||
        applyingMode != other.applyingMode || wrappingModeS != other.wrappingModeS ||
        wrappingModeT != other.wrappingModeT || wrappingModeR != other.wrappingModeR) {
        return false;
    }
    // Equal pointers cover both the same object and two missing transformations. Past that point a
    // null on either side means only one definition has a transformation, so the null tests must
    // come before the dereference.
    if (transformation.Get() != other.transformation.Get() &&
        (!transformation || !other.transformation ||
         !transformation->IsEqual(*other.transformation, kTransformationTolerance))) {
        return false;
    }
    // Same pattern as for the transformation: both missing is equal, one missing is different, and
    // otherwise the mapping types decide through IsSame.
    if (mappingType.Get() != other.mappingType.Get() &&
        (!mappingType || !other.mappingType || !mappingType->IsSame(*other.mappingType))) {
        return false;
    }
    // The blend colour matters only for function 3. Two definitions with function 1 and colours
    // red and blue compare equal here, and a table that already holds the first will not take the
    // second as a new entry.
    if (textureFunction == kBlendFunction) {
        for (int i = 0; i < 4; ++i) {
            if (!AreDoublesEqual(blendColor[i], other.blendColor[i])) {
                return false;
            }
        }
    }
    // The alpha test function and reference count only when bit 0x02 is set. The applying modes
    // were already found equal, so testing this side's bit is enough for both.
    if ((applyingMode & kAlphaTestBit) != 0 &&
        (alphaTestFunction != other.alphaTestFunction ||
         !AreDoublesEqual(alphaTestReference, other.alphaTestReference))) {
        return false;
    }
    return SameBytes(intensities, other.intensities) && SameBytes(components, other.components);
}

// Every texture field has to be listed here: one left out would silently keep its old value on
// assignment and its default in a copied or split definition. The method is public and can be
// called directly, hence its own self test besides the one in operator=.
void RkTextureDefinition::CopyTextureData(const RkTextureDefinition& other) {
    if (&other == this) {
        return;
    }
    pictureIndex = other.pictureIndex;
    dimension = other.dimension;
    // The owned pointers copy a held object into a new one of its own class.
    mappingType = other.mappingType.Get();
    mappingAttribute = other.mappingAttribute;
    intensities = other.intensities;
    components = other.components;
    textureFunction = other.textureFunction;
    // The member is a true array, so sizeof covers all four doubles and not just a pointer.
    std::memcpy(blendColor, other.blendColor, sizeof(blendColor));
    blendSourceRgb = other.blendSourceRgb;
    blendDestinationRgb = other.blendDestinationRgb;
    blendSourceAlpha = other.blendSourceAlpha;
    blendDestinationAlpha = other.blendDestinationAlpha;
    applyingMode = other.applyingMode;
    alphaTestFunction = other.alphaTestFunction;
    alphaTestReference = other.alphaTestReference;
    wrappingModeS = other.wrappingModeS;
    wrappingModeT = other.wrappingModeT;
    // Carried over like S and T although no creator takes it, since a definition that was read may
    // hold a value other than the default 1.
    wrappingModeR = other.wrappingModeR;
    transformation = other.transformation.Get();
}

std::uint32_t RkTextureDefinition::SetMappingType(std::uint32_t type, std::uint32_t mappingOperator,
                                                  RkCartesianTransformation3d* operatorTransformation) {
    // Only type 3 uses the operator code and transformation; for any other type both arguments are
    // ignored.
    if (type == 3) {
        RkMappingOperator* made = nullptr;
        const std::uint32_t status = RkMappingOperator::Create(type, mappingOperator, operatorTransformation, made);
        // The held mapping type is replaced before the status is returned, so the former one is
        // gone whatever the status says.
        mappingType = made;
        return status;
    }
    RkMappingType* made = nullptr;
    const std::uint32_t status = RkMappingType::Create(type, made);
    mappingType = made;
    return status;
}

std::uint32_t RkTextureDefinition::SplitPRCBase(const RkUuid* fileStructureId, RkTextureDefinition** copy,
                                                RkPRCBaseWithFileStructure& record) const {
    // The copy is optional: with a null pointer only the record is filled.
    if (copy != nullptr) {
        auto* const dataOnly = new RkTextureDefinition;
        // The new object is still a bare pointer here, so it has to be deleted by hand if copying
        // throws. The caller's pointer is written only after the copy succeeded and never refers
        // to a half-filled definition.
        try {
            dataOnly->CopyTextureData(*this);
        } catch (...) {
            delete dataOnly;
            throw;
        }
        *copy = dataOnly;
    }
    // The record takes its data from this definition, not from the copy, which has no PRC base
    // part of its own.
    palvex::detail::TagRecord(*this, fileStructureId, record);
    return 0;
}

std::uint32_t RkTextureDefinition::Create(
    std::uint32_t pictureIndexValue, std::uint8_t dimensionValue, std::uint32_t mappingTypeValue,
    std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation,
    std::uint32_t mappingAttributeValue, const RkgArray<double>& intensitiesValue,
    const RkgArray<std::uint8_t>& componentsValue, std::uint32_t textureFunctionValue, double blendRed,
    double blendGreen, double blendBlue, double blendAlpha, std::uint32_t blendSourceRgbValue,
    std::uint32_t blendDestinationRgbValue, std::uint32_t blendSourceAlphaValue,
    std::uint32_t blendDestinationAlphaValue, std::uint8_t applyingModeValue, std::uint32_t alphaTestFunctionValue,
    double alphaTestReferenceValue, std::uint32_t wrappingModeSValue, std::uint32_t wrappingModeTValue,
    RkTextureTransformation* transformationValue, RkTextureDefinition*& out) {
    out = nullptr;
    // Until Detach the owning pointer holds the new object, so an early return or an exception
    // frees it and leaves the caller's pointer null.
    RkgOwnedPtr<RkTextureDefinition> made(new RkTextureDefinition);
    // Done first because it is the one step that reports a status; on failure the transformation
    // argument has not yet been handed to the new object.
    const std::uint32_t status = made->SetMappingType(mappingTypeValue, mappingOperator, operatorTransformation);
    if (status != 0) {
        return status;
    }
    made->pictureIndex = pictureIndexValue;
    made->dimension = dimensionValue;
    made->mappingAttribute = mappingAttributeValue;
    made->intensities = intensitiesValue;
    made->components = componentsValue;
    made->textureFunction = textureFunctionValue;
    made->blendColor[0] = blendRed;
    made->blendColor[1] = blendGreen;
    made->blendColor[2] = blendBlue;
    made->blendColor[3] = blendAlpha;
    made->blendSourceRgb = blendSourceRgbValue;
    made->blendDestinationRgb = blendDestinationRgbValue;
    made->blendSourceAlpha = blendSourceAlphaValue;
    made->blendDestinationAlpha = blendDestinationAlphaValue;
    made->applyingMode = applyingModeValue;
    made->alphaTestFunction = alphaTestFunctionValue;
    made->alphaTestReference = alphaTestReferenceValue;
    made->wrappingModeS = wrappingModeSValue;
    made->wrappingModeT = wrappingModeTValue;
    // Ownership may pass to the definition here, so a caller must not delete a transformation it
    // handed over with a count of 0.
    made->transformation = transformationValue;
    // Detach gives up ownership without deleting. The caller receives an object with count 0 and
    // has to take charge of it.
    out = made.Detach();
    return 0;
}

std::uint32_t RkTextureDefinition::CreateFromPictureData(
    std::uint32_t format, const RkgArray<std::uint8_t>& bytes, std::uint32_t width, std::uint32_t height,
    std::uint8_t dimensionValue, std::uint32_t mappingTypeValue, std::uint32_t mappingOperator,
    RkCartesianTransformation3d* operatorTransformation, std::uint32_t mappingAttributeValue,
    const RkgArray<double>& intensitiesValue, const RkgArray<std::uint8_t>& componentsValue,
    std::uint32_t textureFunctionValue, double blendRed, double blendGreen, double blendBlue, double blendAlpha,
    std::uint32_t blendSourceRgbValue, std::uint32_t blendDestinationRgbValue, std::uint32_t blendSourceAlphaValue,
    std::uint32_t blendDestinationAlphaValue, std::uint8_t applyingModeValue, std::uint32_t alphaTestFunctionValue,
    double alphaTestReferenceValue, std::uint32_t wrappingModeSValue, std::uint32_t wrappingModeTValue,
    RkTextureTransformation* transformationValue, RkTextureDefinition*& out) {
    out = nullptr;
    std::uint32_t picture = kNoPicture;
    // The picture must be stored before the definition is made, because the definition refers to
    // it only by the index returned here. A nonzero status is passed on unchanged and no
    // definition is made.
    const std::uint32_t status = RkPictures::StorePictureFromData(format, bytes, width, height, picture);
    if (status != 0) {
        return status;
    }
    return Create(picture, dimensionValue, mappingTypeValue, mappingOperator, operatorTransformation,
                  mappingAttributeValue, intensitiesValue, componentsValue, textureFunctionValue, blendRed,
                  blendGreen, blendBlue, blendAlpha, blendSourceRgbValue, blendDestinationRgbValue,
                  blendSourceAlphaValue, blendDestinationAlphaValue, applyingModeValue, alphaTestFunctionValue,
                  alphaTestReferenceValue, wrappingModeSValue, wrappingModeTValue, transformationValue, out);
}

std::uint32_t RkTextureDefinition::CreateFromPictureText(
    std::uint32_t format, const RkString& text, std::uint8_t dimensionValue, std::uint32_t mappingTypeValue,
    std::uint32_t mappingOperator, RkCartesianTransformation3d* operatorTransformation,
    std::uint32_t mappingAttributeValue, const RkgArray<double>& intensitiesValue,
    const RkgArray<std::uint8_t>& componentsValue, std::uint32_t textureFunctionValue, double blendRed,
    double blendGreen, double blendBlue, double blendAlpha, std::uint32_t blendSourceRgbValue,
    std::uint32_t blendDestinationRgbValue, std::uint32_t blendSourceAlphaValue,
    std::uint32_t blendDestinationAlphaValue, std::uint8_t applyingModeValue, std::uint32_t alphaTestFunctionValue,
    double alphaTestReferenceValue, std::uint32_t wrappingModeSValue, std::uint32_t wrappingModeTValue,
    RkTextureTransformation* transformationValue, RkTextureDefinition*& out) {
    out = nullptr;
    std::uint32_t picture = kNoPicture;
    // Differs from CreateFromPictureData only in this step: the picture comes from text, with no
    // width or height. Its status is likewise returned as it is.
    const std::uint32_t status = RkPicture::Create(format, text, picture);
    if (status != 0) {
        return status;
    }
    return Create(picture, dimensionValue, mappingTypeValue, mappingOperator, operatorTransformation,
                  mappingAttributeValue, intensitiesValue, componentsValue, textureFunctionValue, blendRed,
                  blendGreen, blendBlue, blendAlpha, blendSourceRgbValue, blendDestinationRgbValue,
                  blendSourceAlphaValue, blendDestinationAlphaValue, applyingModeValue, alphaTestFunctionValue,
                  alphaTestReferenceValue, wrappingModeSValue, wrappingModeTValue, transformationValue, out);
}

const RkPicture& RkTextureDefinition::GetPicture() const {
    const RkPictures& pictures = palvex::detail::SessionPictures();
    // The signed test turns away every index from 0x80000000 up, including kNoPicture, which reads
    // as -1. With three pictures in the table, 0 to 2 are valid and 3 gives the empty picture.
    if (static_cast<std::int32_t>(pictureIndex) < 0 || pictureIndex >= pictures.Count()) {
        return emptyConstPicture.GetOrBuild();
    }
    return *pictures.Entries().data[pictureIndex];
}

RkPicture& RkTextureDefinition::GetPicture() {
    const RkPictures& pictures = palvex::detail::SessionPictures();
    if (static_cast<std::int32_t>(pictureIndex) < 0 || pictureIndex >= pictures.Count()) {
        return emptyPicture.GetOrBuild();
    }
    // Refers to the session's own entry, not to a copy, so a change made through it is seen by
    // every definition with the same index.
    return *pictures.Entries().data[pictureIndex];
}

std::int32_t RkTextureDefinition::AttributePosition(std::uint32_t bit, std::uint32_t count) const noexcept {
    // An attribute that is not set, or an empty array, gives -1, which the callers turn into their
    // default.
    if (count == 0 || (bit & mappingAttribute) == 0) {
        return -1;
    }
    // The position comes from the number of set bits among the nine known ones. With
    // mappingAttribute 0x0005 there are two, so asking for 0x0001 or for 0x0004 gives position 1,
    // provided the array holds at least two elements; with one element the answer is -1. The lower
    // bound covers a set bit outside the mask: 0x0200 alone counts 0 and must not become position
    // -1 by wrapping.
    const auto setBits = static_cast<std::uint32_t>(std::popcount(mappingAttribute & kAttributeBits));
    return setBits >= 1 && setBits <= count ? static_cast<std::int32_t>(setBits - 1) : -1;
}

double RkTextureDefinition::GetAttributeIntensity(std::uint32_t bit) const noexcept {
    const std::int32_t at = AttributePosition(bit, intensities.size);
    // The test for a negative position has to come first, since -1 is not a valid index into the
    // array.
    return at < 0 ? 1.0 : intensities.data[at];
}

std::uint8_t RkTextureDefinition::GetAttributeComponent(std::uint32_t bit) const noexcept {
    const std::int32_t at = AttributePosition(bit, components.size);
    // The default 15 has its four low bits set.
    return at < 0 ? std::uint8_t{15} : components.data[at];
}

double RkTextureDefinition::GetTranslationS() const noexcept {
    return transformation ? transformation->GetTranslationS() : 0.0;
}

double RkTextureDefinition::GetTranslationT() const noexcept {
    return transformation ? transformation->GetTranslationT() : 0.0;
}

double RkTextureDefinition::GetRotation() const noexcept { return transformation ? transformation->GetRotation() : 0.0; }

// A missing transformation reads as scale 0.0, whereas an identity one reads as 1.0. Check
// GetTextureTransformation before using the value as a factor.
double RkTextureDefinition::GetScaleS() const noexcept { return transformation ? transformation->GetScaleS() : 0.0; }

double RkTextureDefinition::GetScaleT() const noexcept { return transformation ? transformation->GetScaleT() : 0.0; }

bool RkTextureDefinition::GetFlipS() const noexcept { return transformation && transformation->GetFlipS(); }

bool RkTextureDefinition::GetFlipT() const noexcept { return transformation && transformation->GetFlipT(); }

const RkMatrix& RkTextureDefinition::GetMatrix() const {
    // Unlike the scalar getters there is no default to return: the result is a reference into the
    // held transformation and stays valid only as long as that object does.
    if (!transformation) {
        RaiseStrongAssert();
    }
    return transformation->GetMatrix();
}
