/*
 * Puts a read failure into one line of words. ReadFailureText picks the wording from the kind of
 * failure and adds the details the record holds, with ReadSectionName and Utf8 supplying parts of
 * it. The line is built as narrow text and becomes an RkString at the end.
 */
#include "model/logs/RkReadFailure.h"

#include <memory>
#include <string>

namespace {

// The array from ToNewUtf8 is owned here and freed on return; a null result becomes an empty
// string.
std::string Utf8(const RkString& text) {
    const std::unique_ptr<char[]> narrow(text.ToNewUtf8());
    return narrow ? std::string(narrow.get()) : std::string();
}

}  // namespace

const char* ReadSectionName(RkReadSection section) {
    switch (section) {
        case RkReadSection::kHeader:
            return "header";
        case RkReadSection::kGlobals:
            return "globals";
        case RkReadSection::kTree:
            return "tree";
        case RkReadSection::kTessellation:
            return "tessellation";
        case RkReadSection::kGeometry:
            return "geometry";
        case RkReadSection::kExtraGeometry:
            return "extra geometry";
        case RkReadSection::kModelFile:
            return "model file";
        case RkReadSection::kNone:
            break;
    }
    return "";
}

RkString ReadFailureText(const RkReadFailure& failure) {
    if (failure.What == RkReadFailure::kCannotOpen) {
        return failure.Reason.IsEmpty() ? RkString(u"cannot open") : failure.Reason;
    }
    std::string text;
    // A type is what makes "not read yet" more than damage.
    if (failure.What == RkReadFailure::kNotReadYet && failure.EntityType != 0) {
        text = "holds entity type " + std::to_string(failure.EntityType);
        const std::string name = Utf8(failure.EntityName);
        if (!name.empty()) {
            text += " (" + name + ")";
        }
        text += ", which this version does not read yet";
    } else if (failure.What != RkReadFailure::kNoFailure) {
        std::string place;
        // The first part is led in by " at ", later ones by ", ": section tree, type 5 and bit 120
        // give "damaged at section tree, entity type 5, bit 120".
        const auto add = [&place](const std::string& part) { place += (place.empty() ? " at " : ", ") + part; };
        const char* const section = ReadSectionName(failure.Section);
        if (*section != '\0') {
            add(std::string("section ") + section);
        }
        if (failure.EntityType != 0) {
            add("entity type " + std::to_string(failure.EntityType));
        }
        // The offset counts from the start of a section, so it says nothing without one. An offset
        // of 0 is printed.
        if (failure.Section != RkReadSection::kNone) {
            add("bit " + std::to_string(failure.BitOffset));
        }
        text = "damaged" + place;
        const std::string reason = Utf8(failure.Reason);
        if (!reason.empty()) {
            text += ": " + reason;
        }
    }
    return RkString(text.c_str());
}
