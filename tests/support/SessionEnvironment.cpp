// Every test process of this area runs inside one session.

#include "support/SessionEnvironment.h"
