#pragma once
// Writes scrambled message files the way the catalogue reader expects them.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "base/output/MessageFileScrambler.h"
#include "base/output/RkMessageText.h"

namespace palvex::test {

// The process-wide message state a test may change, each part as the test
// found it again when the scope ends: the catalogue folder and language of
// the environment, the registered sections and the message module. Both ends
// start the catalogue afresh, so that no section registered by another test
// (with or without its file) answers for this one.
class MessageCatalogueScope {
public:
    MessageCatalogueScope() : folder(Saved("KOPAMSGS")), language(Saved("KOPALNG")) { Forget(); }
    ~MessageCatalogueScope() {
        Forget();
        Restore("KOPAMSGS", folder);
        Restore("KOPALNG", language);
    }
    MessageCatalogueScope(const MessageCatalogueScope&) = delete;
    MessageCatalogueScope& operator=(const MessageCatalogueScope&) = delete;

private:
    struct Value {
        bool set = false;
        std::string text;
    };
    static Value Saved(const char* name) {
        const char* const text = std::getenv(name);
        return text != nullptr ? Value{true, text} : Value{};
    }
    static void Restore(const char* name, const Value& value) {
        if (value.set) {
            setenv(name, value.text.c_str(), 1);
        } else {
            unsetenv(name);
        }
    }
    static void Forget() {
        UnloadMessageDll();
        FreeMessageFiles();
    }

    Value folder;
    Value language;
};

// Writes a message file as the catalogue tools do: a header block, then the
// UTF-16LE body, each 256-byte block scrambled with the library's key.
inline void WriteMessageFile(const std::string& file, const std::string& header, const std::u16string& body) {
    std::uint8_t key[256];
    palvex::detail::MessageFileKeySequence(key);
    std::uint8_t* square = NewEncodeSquare(key, 256);
    std::vector<std::uint8_t> bytes(256, 0);
    std::copy(header.begin(), header.end(), bytes.begin());
    for (const char16_t unit : body) {
        bytes.push_back(static_cast<std::uint8_t>(unit & 0xFF));
        bytes.push_back(static_cast<std::uint8_t>(unit >> 8));
    }
    for (std::size_t at = 0; at < bytes.size(); at += 256) {
        const int length = static_cast<int>(std::min<std::size_t>(256, bytes.size() - at));
        ScrambleBlock(bytes.data() + at, length, square, 256, bytes.data() + at);
    }
    std::free(square);
    std::FILE* out = std::fopen(file.c_str(), "wb");
    ASSERT_NE(out, nullptr);
    std::fwrite(bytes.data(), 1, bytes.size(), out);
    std::fclose(out);
}

}  // namespace palvex::test
