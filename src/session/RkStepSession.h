#pragma once
// The one process-wide session: the shared graphics tables, the standards map,
// the swap settings and the list of live model files, with the process services
// it starts and stops (reader registry, feature handlers, dash patterns,
// scratch pool, default read parameters, fonts).

#include <cstdint>

#include "base/RkStep.h"
#include "base/RkString.h"
#include "rkgeom/core/RkgArray.h"
#include "rkgeom/core/RkgCountedPtr.h"
#include "rkgeom/core/RkgDefs.h"
#include "model/standards/RkStandardsMap.h"
#include "base/runtime/SwapSettings.h"
#include "visual/styles/RkCategory1LineStyles.h"
#include "visual/styles/RkLinePattern.h"
#include "visual/materials/RkMaterials.h"
#include "visual/styles/RkPatterns.h"
#include "visual/materials/RkPictures.h"
#include "visual/RkRgbColors.h"
#include "visual/materials/RkTextureDefinitions.h"

class RkCoordinateSystem;
class RkModelFile;
class RkPRCBaseWithFileStructure;
class RkTessAlloc;
struct RkFontMgrInitializationData;
struct RkOutputFunctions;

// An RkStep (type 1000041) with no virtual operation of its own. Built only by
// StartSession and deleted only by EndSession; one thread at a time uses it.
class PALVEX_API RkStepSession : public RkStep {
public:
    // Builds the tables, then starts the process services in their fixed
    // order; with `createFonts` also the font manager (from `fontData`, or an
    // empty set when null) and the symbol font.
    RkStepSession(bool createFonts, const RkFontMgrInitializationData* fontData);
    // Stops the services in their fixed order, then destroys the tables in
    // reverse member order. Model files still listed are not deleted.
    ~RkStepSession() override;
    RkStepSession(const RkStepSession&) = delete;
    RkStepSession& operator=(const RkStepSession&) = delete;

    // The scratch pool of the stripe tessellator; null outside a session.
    static RkTessAlloc* TessAlloc();

    // The model file at the current index, null when the index is outside the
    // list (none is current).
    RkModelFile* CurrentModelFile() const;
    RkModelFile* GetCurrentModelFile() const { return CurrentModelFile(); }
    // Current index = the position of `modelFile`; -1 for null or a model file
    // that is not listed.
    void SetCurrentModelFile(RkModelFile* modelFile);
    // Plain pointers: the session never deletes a model file.
    RkgArray<RkModelFile*>* ModelFiles() { return &modelFiles; }
    std::int32_t CurrentModelFileIndex() const { return currentModelFile; }
    // Appended unless listed already.
    void AddModelFile(RkModelFile* modelFile);
    // Removes the first occurrence; the current index follows the current
    // model file, and is -1 when that was the one removed.
    void RemoveModelFile(RkModelFile* modelFile);

    // coordinate systems:
    // The index of the same system, else of the first entry equal to it
    // within the tolerance, else of the system appended (one reference
    // added); 0xFFFFFFFF for null. Linear and first-match on purpose: an
    // entry changed in place must still be found where it stands.
    std::uint32_t FindOrAddCoordinateSystem(RkCoordinateSystem* system, double tolerance);
    // Entries live as long as the session; the table is never pruned.
    RkgArray<RkgCountedPtr<RkCoordinateSystem>>& CoordinateSystems() { return coordinateSystems; }

    // Stores the colour, then finds or adds a style with that colour, no
    // material, the solid pattern, `width`, transparency 255 not defined and
    // the given PRC base data (null: none). Returns the style's index.
    std::uint16_t FindOrAddLineStyle(const float rgb[3], float width, const RkPRCBaseWithFileStructure* baseData);
    // Stores every colour of `colours` (three floats each; `colourIndices`
    // receives one index per colour), then as above with colour `which`.
    std::uint16_t FindOrAddLineStyle(const RkgArray<float>& colours, RkgArray<std::uint32_t>& colourIndices,
                                     std::uint32_t which, float width, const RkPRCBaseWithFileStructure* baseData);

    // The current model file's name and values; without one, the values a new
    // model file has.
    RkString CurrentModelName() const;
    double CurrentSmallestFaceThickness() const;
    double CurrentDoubleValue2() const;
    double CurrentGranularity() const;
    double CurrentDoubleValue32() const;
    std::uint16_t CurrentFlagValue() const;

    // Empties coordinate systems, line styles, colours, materials, patterns,
    // standards and model files; current index -1. Pictures, texture
    // definitions, line patterns and swap settings stay.
    void ResetTables();

    // Static: the session is not needed, so these work before StartSession.
    // Copies all fourteen slots into the process-wide table; answers 0.
    static std::int32_t SetOutputFunctions(const RkOutputFunctions* table);
    // The name the readers' print slot knows it by.
    static std::int32_t SetPrintFunctions(const RkOutputFunctions* table) { return SetOutputFunctions(table); }
    // Loads the message module at the string's text; 1 when loaded.
    static std::int32_t LoadMessageDll(const RkString& path);
    // Answers 0.
    static std::int32_t UnloadMessageDll();

    // The tables, for the operations of their own subsystems.
    RkRgbColors& Colors() { return colors; }
    RkMaterials& Materials() { return materials; }
    RkPictures& Pictures() { return pictures; }
    RkTextureDefinitions& TextureDefinitions() { return textureDefinitions; }
    RkCategory1LineStyles& LineStyles() { return lineStyles; }
    RkPatterns& Patterns() { return patterns; }
    RkStandardsMap& Standards() { return standards; }
    SwapSettings& Swap() { return swapSettings; }
    RkLinePatternTable& LinePatterns() { return linePatterns; }

private:
    // coordinate systems:
    RkgArray<RkgCountedPtr<RkCoordinateSystem>> coordinateSystems;
    RkgArray<RkModelFile*> modelFiles;
    std::int32_t currentModelFile = -1;
    RkRgbColors colors;
    RkMaterials materials;
    RkPictures pictures;
    RkTextureDefinitions textureDefinitions;
    RkCategory1LineStyles lineStyles;
    RkPatterns patterns;
    RkStandardsMap standards;
    SwapSettings swapSettings;
    RkLinePatternTable linePatterns;
};

// Starts the toolkit context and the session; answers 0, also when the session
// could not be allocated. A second call without EndSession leaks the first.
PALVEX_API std::uint32_t StartSession(std::uint32_t createFonts, const RkFontMgrInitializationData* fontData);
// Deletes the session when there is one, then the toolkit context, then the
// loaded message sections. Answers 0; harmless without a session.
PALVEX_API std::uint32_t EndSession();
// The session pointer, null outside a session: a host fills the session's
// tables (colours, materials, line styles) of the models it builds through it.
PALVEX_API RkStepSession* GetStepSession() noexcept;

namespace palvex::detail {

// The session pointer: null outside a session. Every access to the session's
// tables goes through here.
PALVEX_API RkStepSession* CurrentSession() noexcept;
// The session; raises RkStrongAssertFailed outside a session.
PALVEX_API RkStepSession& RequireSession();

}  // namespace palvex::detail
