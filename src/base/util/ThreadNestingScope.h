#pragma once
// How deep the readers of one kind of record are nested on this thread: a
// reader opens a scope per record and refuses one nested too deep, so that a
// damaged stream cannot run the stack out. One counter per tag type (a type
// of the reader's own file); a stream is read by one thread at a time.

#include <cstdint>

namespace palvex::detail {

template <class Tag>
class ThreadNestingScope {
public:
    // The counter's place is looked up once: in a shared library each lookup
    // of a thread-local is a call.
    ThreadNestingScope() noexcept : counter(Counter()) { ++counter; }
    ~ThreadNestingScope() { --counter; }
    ThreadNestingScope(const ThreadNestingScope&) = delete;
    ThreadNestingScope& operator=(const ThreadNestingScope&) = delete;

    // The scopes open on this thread, this one included.
    std::uint32_t Depth() const noexcept { return counter; }

private:
    static std::uint32_t& Counter() noexcept {
        // Initial-exec: the counter's place is an offset, not a call. Its few
        // bytes fit the static room glibc keeps for libraries opened later.
        [[gnu::tls_model("initial-exec")]] thread_local std::uint32_t depth = 0;
        return depth;
    }

    std::uint32_t& counter;
};

}  // namespace palvex::detail
