/*
 * Keeps the first value and the unit per object and derives a base name and a file kind from the
 * file name. CopyFromRecord drives this: it takes the names, the file and the two values, then
 * calls DeriveNameAndKind. IsCompatibleWith relies on the derived pair, so it must be refreshed
 * whenever the file name changes. The read parameters at the end belong to the same reader and
 * report the same type number.
 */
#include "model/options/RkProductInformationProevek.h"

#include <string>

#include "model/options/RkOldProductInformation.h"
#include "model/options/ProductInformationRules.h"
#include "model/options/ReaderParametersRules.h"

namespace {

constexpr std::uint32_t kProReaderType = 16;
constexpr std::uint16_t kStoredCodes = 1 | 4 | 16;
constexpr std::uint32_t kAssembly = 1;
constexpr std::uint32_t kPart = 2;

// The text of a string, "" for the null text.
std::u16string TextOf(const RkString& text) {
    // Constructing a u16string from a null pointer is undefined, hence the test.
    return text.GetText() == nullptr ? std::u16string() : std::u16string(text.GetText());
}

}  // namespace

RkProductInformationProevek::RkProductInformationProevek(const RkProductInformation& other)
    : RkProductInformation(other) {}

RkProductInformationProevek::RkProductInformationProevek(const RkProductInformationProevek& other) = default;

RkProductInformationProevek::~RkProductInformationProevek() = default;

RkProductInformation* RkProductInformationProevek::Clone() const { return palvex::detail::CloneOf(*this); }

bool RkProductInformationProevek::GetValue(std::uint16_t code, RkString& out) const {
    return palvex::detail::FileNameValue(*this, code, out);
}

bool RkProductInformationProevek::GetValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationProevek::GetValue(std::uint16_t code, double& out) const {
    // Built anew on each call because it follows the current fields. The zeros only hold the
    // places of codes 2, 8 and 32, which kStoredCodes excludes. A Value1 of 2.0 gives 0.02 for
    // code 16.
    const double values[6] = {Value1, 0.0, UnitValue, 0.0, Value1 / 100.0, 0.0};
    return palvex::detail::FixedMeasure(values, kStoredCodes, code, out);
}

bool RkProductInformationProevek::HasValue(std::uint16_t code) const {
    // All bits must be present in 149, which is 1 + 4 + 16 + 128: code 5 passes, but 130 fails
    // because 130 & 149 is 128.
    return code != 0 && (code & GetValueFlags()) == code;
}

std::uint16_t RkProductInformationProevek::GetValueFlags() const {
    // The file name bit is added here and kept out of kStoredCodes, because that constant is also
    // the mask for the double values.
    return kStoredCodes | RkProductValueCode::kFileName;
}

bool RkProductInformationProevek::GetDefaultValue(std::uint16_t, std::uint16_t&) const { return false; }

bool RkProductInformationProevek::GetDefaultValue(std::uint16_t code, double& out) const {
    // No wider set of defaults exists for this reader: codes 2, 8 and 32 are refused here as well.
    return GetValue(code, out);
}

std::uint32_t RkProductInformationProevek::ModellerType() const { return kProReaderType; }

std::uint32_t RkProductInformationProevek::CopyFromRecord(const RkOldProductInformation& record) {
    palvex::detail::TakeNamesAndFile(*this, record);
    Value1 = record.Value1();
    UnitValue = record.Unit();
    // Must come after TakeNamesAndFile, because it reads the file name stored there.
    DeriveNameAndKind();
    return 0;
}

bool RkProductInformationProevek::IsCompatibleWith(const RkProductInformation* other, const void*) const {
    const auto* const pro = palvex::detail::SameReaderAs(*this, other);
    return pro != nullptr && palvex::detail::SameTextNoCase(BaseName, pro->BaseName) && FileKind == pro->FileKind;
}

// For "parts/bolt.prt.12" the folder is cut to leave "bolt.prt.12", the first pass strips "12",
// and the second strips "prt" and stops, giving the base name "bolt" and kind 2.
void RkProductInformationProevek::DeriveNameAndKind() {
    // Works on the whole name, however long: the folder goes first, then one
    // extension at a time until none is left or the type extension is met.
    std::u16string name = TextOf(*GetFileName());
    // Accepts both separators, so the last one of either kind ends the folder part.
    const std::size_t slash = name.find_last_of(u"/\\");
    if (slash != std::u16string::npos) {
        name.erase(0, slash + 1);
    }
    std::u16string extension;
    for (;;) {
        const std::size_t dot = name.rfind(u'.');
        // A name such as "bolt.7" ends here as "bolt" with no type extension, and the kind is not
        // touched.
        if (dot == std::u16string::npos) {
            extension.clear();
            break;
        }
        extension = name.substr(dot + 1);
        name.erase(dot);
        // An empty extension also ends the loop: "bolt." becomes "bolt", and dots further left are
        // kept.
        if (extension.empty() || extension == u"asm" || extension == u"prt") {
            break;
        }
    }
    BaseName = RkString(name.c_str());
    if (extension == u"asm") {
        FileKind = kAssembly;
    } else if (extension == u"prt") {
        FileKind = kPart;
    }
}

RkReadProParameters::~RkReadProParameters() = default;

std::uint32_t RkReadProParameters::GetReaderType() const { return kProReaderType; }

std::int32_t RkReadProParameters::CopyFrom(const RkReadParameters& source) {
    // The lambda receives the source as Pro parameters and copies the fields this class adds; a
    // new option has to be listed here or CopyFrom drops it.
    return palvex::detail::CopyReaderParameters(*this, source, [this](const RkReadProParameters& own) {
        Flag1 = own.Flag1;
        Number1 = own.Number1;
        Value64 = own.Value64;
        Flag2 = own.Flag2;
        Flag3 = own.Flag3;
        Flag4 = own.Flag4;
    });
}
