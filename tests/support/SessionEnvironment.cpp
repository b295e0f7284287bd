// Every test program that links this runs inside one session.

#include "support/SessionEnvironment.h"
