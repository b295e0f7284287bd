#pragma once
// A session for one input: the library reads inside a session, and an entity
// met anywhere in a stream may merge into the session's tables (a skipped
// globals section, a native style's dashes), so a target whose stream can
// hold such an entity runs each input in a session of its own.

#include "session/RkStepSession.h"

namespace palvex::fuzz {

struct SessionScope {
    SessionScope() { StartSession(0, nullptr); }
    ~SessionScope() { EndSession(); }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;
};

}  // namespace palvex::fuzz
