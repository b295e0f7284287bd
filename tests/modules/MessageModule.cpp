// Message modules for the message-text tests. MESSAGE_MODULE_KIND 1 answers
// every key with "[key]", 2 answers 0 (use the default), 3 has no entry.
#include <cstdint>

#if MESSAGE_MODULE_KIND != 3
extern "C" std::int32_t KopaOrGetTxt(const char16_t* key, const char16_t*, char16_t* buffer, std::int32_t size) {
#if MESSAGE_MODULE_KIND == 1
    std::int32_t used = 0;
    buffer[used++] = u'[';
    for (const char16_t* p = key; *p != 0 && used < size - 2; ++p) {
        buffer[used++] = *p;
    }
    buffer[used++] = u']';
    buffer[used] = 0;
    return 1;
#else
    (void)key;
    (void)buffer;
    (void)size;
    return 0;
#endif
}
#else
extern "C" int SomethingElse() { return 3; }
#endif
