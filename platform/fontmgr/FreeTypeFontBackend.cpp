// Matching over a fontconfig configuration of the manager's own, measuring in
// design units through FreeType. Nothing here runs before a manager is made.
#include "fontmgr/FreeTypeFontBackend.h"

#include <fontconfig/fontconfig.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <algorithm>
#include <cstdio>
#include <map>
#include <set>
#include <tuple>
#include <unordered_map>

#include "fontmgr/FontText.h"

namespace rkfontmgr::detail {

// Resolves a family name and style to a font file through fontconfig, then measures that file's
// glyphs through FreeType. The constructor settles which fonts can match; after that MatchOf picks
// a file and face index, OpenFace loads them, and the position in faces_ becomes the face id.
// Matches, faces and glyphs are cached on first use, failures included, so a failed lookup is not
// tried again by the same backend. Ascent, Descent and Advance index faces_ unchecked, so they
// need an id from FindFace other than -1.
FontBackend::~FontBackend() = default;

bool FontBackend::EstimateLength(bool, std::u16string_view, std::u16string_view, EFontType, LengthEstimate&) {
    return false;
}

namespace {

// Font files are read whole (a file changed under an open face would otherwise
// change the face's bytes); a file past this is not taken for a font.
constexpr long kMaxFontFileBytes = 256L * 1024 * 1024;

// Takes the pattern's first family name. The string belongs to the pattern, so the result is a
// converted copy that outlives it; empty means no name.
std::u16string FamilyOf(FcPattern* pattern) {
    FcChar8* family = nullptr;
    if (FcPatternGetString(pattern, FC_FAMILY, 0, &family) != FcResultMatch || family == nullptr) {
        return {};
    }
    return FromUtf8(reinterpret_cast<const char*>(family));
}

// A pattern that does not state the property counts as not scalable.
bool IsScalable(FcPattern* pattern) {
    FcBool scalable = FcFalse;
    return FcPatternGetBool(pattern, FC_SCALABLE, 0, &scalable) == FcResultMatch && scalable;
}

// The families of a set's patterns from `first` on, scalable ones only.
std::vector<std::u16string> FamiliesFrom(FcFontSet* set, int first) {
    std::vector<std::u16string> families;
    // A null set gives an empty list. Repeated families are kept; the callers remove them.
    for (int i = first; set != nullptr && i < set->nfont; ++i) {
        if (IsScalable(set->fonts[i])) {
            std::u16string family = FamilyOf(set->fonts[i]);
            if (!family.empty()) {
                families.push_back(std::move(family));
            }
        }
    }
    return families;
}

// Succeeds only when the full measured size is read, so an empty file, one that cannot be sought
// or a short read fails.
bool ReadWholeFile(const std::string& path, std::vector<FT_Byte>& bytes) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        return false;
    }
    bool ok = std::fseek(file, 0, SEEK_END) == 0;
    const long size = ok ? std::ftell(file) : -1;
    ok = ok && size > 0 && size <= kMaxFontFileBytes && std::fseek(file, 0, SEEK_SET) == 0;
    if (ok) {
        bytes.resize(static_cast<std::size_t>(size));
        ok = std::fread(bytes.data(), 1, bytes.size(), file) == bytes.size();
    }
    std::fclose(file);
    return ok;
}

class FreeTypeFontBackend final : public FontBackend {
public:
    FreeTypeFontBackend(const RkFontMgrInitializationData& data, std::vector<std::u16string>& rejected);
    ~FreeTypeFontBackend() override;

    bool MatchFamily(std::u16string_view name, bool bold, bool italic, std::u16string& family) override;
    std::u16string FirstFamily() override;
    const std::vector<std::u16string>& Families() override { return families_; }
    EFontType TypeOfName(std::u16string_view name) override;
    int FindFace(std::u16string_view name, bool bold, bool italic) override;
    float Ascent(int face) override { return faces_[static_cast<std::size_t>(face)]->ascent; }
    float Descent(int face) override { return faces_[static_cast<std::size_t>(face)]->descent; }
    float Advance(int face, char32_t codePoint, bool& missing) override;

private:
    // The default state, with `found` false, doubles as the cached record of a failed match.
    struct Match {
        bool found = false;
        std::u16string family;
        std::string file;
        int index = 0;
    };
    struct Glyph {
        float advance = 0.0f;
        bool missing = true;
    };
    struct Face {
        // The bytes FreeType reads the face from; they outlive the face.
        std::vector<FT_Byte> bytes;
        FT_Face face = nullptr;
        float unitsPerEm = 1.0f;
        float ascent = 0.0f;
        float descent = 0.0f;
        std::unordered_map<char32_t, Glyph> glyphs;
    };

    // The reference points into matches_, a std::map, so later insertions leave it valid.
    const Match& MatchOf(std::u16string_view name, bool bold, bool italic);
    int OpenFace(const Match& match);
    Glyph LoadGlyph(Face& face, FT_UInt index) const;

    FT_Library library_ = nullptr;
    FcConfig* config_ = nullptr;
    // True when neither font names nor a folder were given; FirstFamily chooses its answer by it.
    bool systemConfig_ = false;
    // Sorted for the system fonts; otherwise the named files' families in the order given, then
    // the folder's others sorted.
    std::vector<std::u16string> families_;
    std::map<std::tuple<std::u16string, bool, bool>, Match> matches_;
    // One face per (file, face index); -1 keeps a failure to open.
    std::map<std::pair<std::string, int>, int> faceIds_;
    // The index is the face id. Faces are only appended until destruction, so an id keeps its
    // meaning.
    std::vector<std::unique_ptr<Face>> faces_;
};

FreeTypeFontBackend::FreeTypeFontBackend(const RkFontMgrInitializationData& data,
                                         std::vector<std::u16string>& rejected) {
    // Without the library names still match, but OpenFace answers -1 for each file.
    if (FT_Init_FreeType(&library_) != 0) {
        library_ = nullptr;
    }
    systemConfig_ = data.fontNames.empty() && data.fontFolder.empty();
    if (systemConfig_) {
        config_ = FcInitLoadConfigAndFonts();
        if (config_ != nullptr) {
            families_ = FamiliesFrom(FcConfigGetFonts(config_, FcSetSystem), 0);
            // std::unique drops only neighbouring duplicates, so the sort must come first.
            std::sort(families_.begin(), families_.end());
            families_.erase(std::unique(families_.begin(), families_.end()), families_.end());
        }
        return;
    }
    // A configuration of our own: no system font and no configuration file.
    config_ = FcConfigCreate();
    if (config_ == nullptr) {
        rejected.insert(rejected.end(), data.fontNames.begin(), data.fontNames.end());
        return;
    }
    // Asks for the set anew at each call, since it can be null before the first font is added.
    auto appended = [this] {
        FcFontSet* set = FcConfigGetFonts(config_, FcSetApplication);
        return set != nullptr ? set->nfont : 0;
    };
    std::string path;
    for (const std::u16string& name : data.fontNames) {
        // New faces go at the end of the set, so this count is also the index of the first one.
        // With 3 before and 5 after, patterns 3 and 4 belong to this file.
        const int before = appended();
        // fontconfig accepts a file that holds no font: only the faces it adds count.
        if (!ToUtf8(name, path) || path.empty() ||
            !FcConfigAppFontAddFile(config_, reinterpret_cast<const FcChar8*>(path.c_str())) ||
            appended() == before) {
            rejected.push_back(name);
            continue;
        }
        for (std::u16string& family : FamiliesFrom(FcConfigGetFonts(config_, FcSetApplication), before)) {
            if (std::find(families_.begin(), families_.end(), family) == families_.end()) {
                families_.push_back(std::move(family));
            }
        }
    }
    if (!data.fontFolder.empty() && ToUtf8(data.fontFolder, path)) {
        const int before = appended();
        FcConfigAppFontAddDir(config_, reinterpret_cast<const FcChar8*>(path.c_str()));
        // The set orders the folder's families by name, whatever order the directory was scanned
        // in. Named files giving B, A and a folder giving D, A, C result in B, A, C, D.
        std::set<std::u16string> others;
        for (std::u16string& family : FamiliesFrom(FcConfigGetFonts(config_, FcSetApplication), before)) {
            if (std::find(families_.begin(), families_.end(), family) == families_.end()) {
                others.insert(std::move(family));
            }
        }
        families_.insert(families_.end(), others.begin(), others.end());
    }
}

FreeTypeFontBackend::~FreeTypeFontBackend() {
    // Faces go before their byte buffers and before the library, because FreeType may still use
    // both while closing a face.
    for (const std::unique_ptr<Face>& face : faces_) {
        FT_Done_Face(face->face);
    }
    faces_.clear();
    if (library_ != nullptr) {
        FT_Done_FreeType(library_);
    }
    // FcFini is left alone: other code in the process may use fontconfig.
    if (config_ != nullptr) {
        FcConfigDestroy(config_);
    }
}

const FreeTypeFontBackend::Match& FreeTypeFontBackend::MatchOf(std::u16string_view name, bool bold,
                                                               bool italic) {
    auto key = std::make_tuple(std::u16string(name), bold, italic);
    const auto cached = matches_.find(key);
    if (cached != matches_.end()) {
        return cached->second;
    }
    // The entry is made before the work, so each early return below leaves a cached miss.
    Match& match = matches_[std::move(key)];
    std::string family;
    if (config_ == nullptr || !ToUtf8(name, family)) {
        return match;
    }
    // The name is a family, never pattern syntax: it goes in as one string.
    FcPattern* pattern = FcPatternCreate();
    if (pattern == nullptr) {
        return match;
    }
    // An empty name adds no family, leaving the choice to the configuration; FirstFamily relies on
    // this.
    if (!family.empty()) {
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(family.c_str()));
    }
    FcPatternAddInteger(pattern, FC_WEIGHT, bold ? FC_WEIGHT_BOLD : FC_WEIGHT_REGULAR);
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_SCALABLE, FcTrue);
    // FcFontMatch expects both substitutions to have been done, the configuration's rules before
    // the defaults. It returns the nearest font rather than an exact one, so the family found can
    // differ from the name asked for.
    FcConfigSubstitute(config_, pattern, FcMatchPattern);
    FcDefaultSubstitute(pattern);
    FcResult result = FcResultNoMatch;
    FcPattern* matched = FcFontMatch(config_, pattern, &result);
    FcPatternDestroy(pattern);
    if (matched == nullptr) {
        return match;
    }
    FcChar8* file = nullptr;
    int index = 0;
    // `file` points into `matched`, so it is copied before that pattern is destroyed.
    if (IsScalable(matched) && FcPatternGetString(matched, FC_FILE, 0, &file) == FcResultMatch &&
        file != nullptr) {
        FcPatternGetInteger(matched, FC_INDEX, 0, &index);
        match.family = FamilyOf(matched);
        match.file = reinterpret_cast<const char*>(file);
        match.index = index;
        match.found = !match.family.empty();
    }
    FcPatternDestroy(matched);
    return match;
}

bool FreeTypeFontBackend::MatchFamily(std::u16string_view name, bool bold, bool italic, std::u16string& family) {
    const Match& match = MatchOf(name, bold, italic);
    // On a miss the caller's `family` is left untouched.
    if (match.found) {
        family = match.family;
    }
    return match.found;
}

std::u16string FreeTypeFontBackend::FirstFamily() {
    if (!systemConfig_) {
        return families_.empty() ? std::u16string() : families_.front();
    }
    // What the system configuration gives a pattern that names nothing.
    const Match& match = MatchOf(u"", false, false);
    return match.found ? match.family : std::u16string();
}

EFontType FreeTypeFontBackend::TypeOfName(std::u16string_view name) {
    return MatchOf(name, false, false).found ? FontTypeOutline : FontTypeNone;
}

int FreeTypeFontBackend::FindFace(std::u16string_view name, bool bold, bool italic) {
    const Match& match = MatchOf(name, bold, italic);
    return match.found ? OpenFace(match) : -1;
}

int FreeTypeFontBackend::OpenFace(const Match& match) {
    // Keyed by file and index rather than name, so different names that match the same font share
    // one face id.
    auto key = std::make_pair(match.file, match.index);
    const auto known = faceIds_.find(key);
    if (known != faceIds_.end()) {
        return known->second;
    }
    int& id = faceIds_[std::move(key)];
    // Set first so that each failure return below leaves -1 in the cache.
    id = -1;
    auto face = std::make_unique<Face>();
    if (library_ == nullptr || !ReadWholeFile(match.file, face->bytes)) {
        return id;
    }
    // FreeType reads from this buffer without copying it, so it must not be resized or freed while
    // the face is open. Moving the unique_ptr into faces_ moves neither.
    if (FT_New_Memory_Face(library_, face->bytes.data(), static_cast<FT_Long>(face->bytes.size()), match.index,
                           &face->face) != 0) {
        return id;
    }
    // A zero em size would make the divisions below meaningless.
    if (!FT_IS_SCALABLE(face->face) || face->face->units_per_EM == 0) {
        FT_Done_Face(face->face);
        return id;
    }
    face->unitsPerEm = static_cast<float>(face->face->units_per_EM);
    // With 2000 units per em, an ascender of 1900 gives 0.95 and a descender of -500 gives -0.25;
    // the sign is kept.
    face->ascent = static_cast<float>(face->face->ascender) / face->unitsPerEm;
    face->descent = static_cast<float>(face->face->descender) / face->unitsPerEm;
    faces_.push_back(std::move(face));
    id = static_cast<int>(faces_.size() - 1);
    return id;
}

FreeTypeFontBackend::Glyph FreeTypeFontBackend::LoadGlyph(Face& face, FT_UInt index) const {
    // Design units: the metrics depend on neither hinting nor FreeType's version.
    Glyph glyph;
    // Unscaled loading needs no character size set on the face. If it fails, the glyph stays
    // missing with an advance of 0.
    if (FT_Load_Glyph(face.face, index, FT_LOAD_NO_SCALE | FT_LOAD_NO_BITMAP) == 0) {
        glyph.advance = static_cast<float>(face.face->glyph->metrics.horiAdvance) / face.unitsPerEm;
        // Index 0 is .notdef: its advance counts, but it still reports as missing.
        glyph.missing = index == 0;
    }
    return glyph;
}

float FreeTypeFontBackend::Advance(int faceId, char32_t codePoint, bool& missing) {
    Face& face = *faces_[static_cast<std::size_t>(faceId)];
    auto cached = face.glyphs.find(codePoint);
    if (cached == face.glyphs.end()) {
        // Values past U+10FFFF, kNoCodePoint among them, skip the character map and take the
        // .notdef path.
        const FT_UInt index = codePoint > 0x10FFFF ? 0 : FT_Get_Char_Index(face.face, codePoint);
        Glyph glyph = index != 0 ? LoadGlyph(face, index) : Glyph{};
        if (glyph.missing) {
            // No glyph, or one whose outline does not load: .notdef stands in.
            glyph.advance = LoadGlyph(face, 0).advance;
            glyph.missing = true;
        }
        cached = face.glyphs.emplace(codePoint, glyph).first;
    }
    // The flag is only ever raised, so one variable can gather the result over a whole text; the
    // caller clears it beforehand.
    missing = missing || cached->second.missing;
    return cached->second.advance;
}

}  // namespace

// Names of font files that could not be added are appended to `rejected`; its earlier contents
// stay.
std::unique_ptr<FontBackend> CreateFreeTypeFontBackend(const RkFontMgrInitializationData& data,
                                                       std::vector<std::u16string>& rejected) {
    return std::make_unique<FreeTypeFontBackend>(data, rejected);
}

}  // namespace rkfontmgr::detail
