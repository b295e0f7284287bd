#!/usr/bin/env bash
# The layering check must name every break of each rule, and pass a tree that
# keeps them. Builds small trees of its own and runs the check on them.
set -u
check=$1
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0

put() { mkdir -p "$(dirname "$1")" && printf '%s\n' "${@:2}" > "$1"; }

# A tree that keeps every rule.
good=$work/good
put "$good/platform/rkgeom/core/A.h" '#include "rkgeom/core/B.h"'
put "$good/platform/rkgeom/stream/S.h" '#include "rkgeom/core/A.h"' '#include "rkgeom/stream/T.h"'
put "$good/platform/rkgeom/curves/C.h" '#include "rkgeom/surfaces/D.h"'
put "$good/src/base/X.cpp" '#include "base/Y.h"' '#include "rkgeom/core/A.h"' '#include "win/W.h"' '#include "iw/I.h"'
put "$good/src/visual/V.cpp" '#include "model/M.h"'
put "$good/src/session/Q.cpp" '#include "session/R.h"' '#include "visual/V.h"'
if ! out=$(bash "$check" "$good"); then
  echo "a tree that keeps the rules failed:"; echo "$out"; fail=1
fi

# One break of each rule, each on a known line.
bad=$work/bad
put "$bad/platform/rkgeom/core/A.h" '// first' '#include "rkgeom/curves/C.h"'
put "$bad/platform/rkgeom/stream/S.h" '#include "rkgeom/surfaces/D.h"'
put "$bad/platform/rkgeom/Loose.cpp" '// a file outside the rooms'
put "$bad/src/base/X.cpp" '#include "base/Y.h"' '#include "model/RkModelFile.h"'
put "$bad/src/visual/V.cpp" '#include "session/RkStepSession.h"'
put "$bad/platform/win/W.cpp" '#include "visual/V.h"'
out=$(bash "$check" "$bad"); rc=$?
[ $rc -eq 1 ] || { echo "a tree with breaks answered $rc"; fail=1; }
for expected in \
  'platform/rkgeom/core/A.h:2: includes "rkgeom/curves/C.h"' \
  'platform/rkgeom/stream/S.h:1: includes "rkgeom/surfaces/D.h"' \
  'platform/rkgeom/Loose.cpp' \
  'src/base/X.cpp:2: includes "model/RkModelFile.h"' \
  'src/visual/V.cpp:1: includes "session/RkStepSession.h"' \
  'platform/win/W.cpp:1: includes "visual/V.h"'; do
  grep -qF "$expected" <<<"$out" || { echo "not named: $expected"; fail=1; }
done
exit $fail
