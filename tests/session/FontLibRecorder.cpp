#include "FontLibRecorder.h"

#include <new>

palvex::test::FontLibCalls& palvex::test::RecordedFontLibCalls() {
    static FontLibCalls calls;
    return calls;
}

void FontLibCreateFontMgr(const RkFontMgrInitializationData& data) {
    palvex::test::FontLibCalls& calls = palvex::test::RecordedFontLibCalls();
    ++calls.creates;
    if (calls.failCreate) {
        calls.failCreate = false;
        throw std::bad_alloc();
    }
    calls.createdWith.push_back(data);
}

void FontLibDeleteFontMgr() { ++palvex::test::RecordedFontLibCalls().deletes; }

void FontLibSetSymbolFontName(const char16_t* name) {
    palvex::test::RecordedFontLibCalls().symbolNames.emplace_back(name == nullptr ? u"<null>" : name);
}

void FontLibSetDefaultFontName(const char16_t* name) {
    palvex::test::RecordedFontLibCalls().defaultNames.emplace_back(name == nullptr ? u"<null>" : name);
}
