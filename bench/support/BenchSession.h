#pragma once
// One library session for a whole benchmark program: started on first use,
// ended at exit.

#include "session/RkStepSession.h"

namespace palvex::bench {

class SessionScope {
public:
    SessionScope() { StartSession(0, nullptr); }
    ~SessionScope() { EndSession(); }
    SessionScope(const SessionScope&) = delete;
    SessionScope& operator=(const SessionScope&) = delete;
};

inline void EnsureSession() { static SessionScope scope; }

}  // namespace palvex::bench
