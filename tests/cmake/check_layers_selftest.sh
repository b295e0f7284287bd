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
put "$good/src/model/M.cpp" '#include "visual/V.h"' '#include "model/options/O.h"' '#include "base/B.h"'
put "$good/src/model/options/O.h" '#include "model/M.h"' '#include "legacy/L.h"'
put "$good/src/streaming/C.cpp" '#include "streaming/D.h"' '#include "model/M.h"'
put "$good/src/serialization/items/P.cpp" '#include "streaming/C.h"' '#include "serialization/topology/N.h"'
put "$good/src/serialization/topology/N.cpp" '#include "serialization/items/T.h"' '#include <vector>'
put "$good/src/plugins/readers/R.cpp" '#include "serialization/items/P.h"' '#include "plugins/readers/Same.h"'
put "$good/platform/iw/core/O.h" '#include "iw/core/P.h"' '#include "rkgeom/core/RkgDefs.h"'
put "$good/platform/iw/geometry/G.h" '#include "iw/core/O.h"' '#include "rkgeom/curves/C.h"'
put "$good/platform/iw/rk/R.cpp" '#include "iw/geometry/G.h"' '#include "iw/solvers/S.h"'
put "$good/platform/iw/occt/B.cpp" '#include "iw/occt/detail/IwOcctBridges.hxx"' '#include "iw/rk/R.h"'
put "$good/platform/iw/occt/detail/IwOcctBridges.hxx" '#include "iw/geometry/G.h"'
put "$good/src/session/Q.cpp" '#include "session/R.h"' '#include "visual/V.h"'
put "$good/docs/layout.md" 'base/ model/ options/ serialization/ streaming/ items/ topology/ plugins/ readers/ session/' \
  'iw/ tests/'
put "$good/tests/model/T.cpp" '#include "model/M.h"'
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
put "$bad/src/geometry/G.cpp" '#include "geometry/H.h"' '#include "legacy/RkFeature.h"'
put "$bad/src/model/options/O.cpp" '#include "streaming/RkSerialization.h"'
put "$bad/src/streaming/C.cpp" '#include "streaming/D.h"' '#include "serialization/items/P.h"' \
  '#include "serialization/topology/N.h"'
put "$bad/src/model/Angle.cpp" '#include <vector>' '#include <model/RkModelFile.h>' '#  include <rkgeom/core/RkgDefs.h>'
put "$bad/src/model/Relative.cpp" '#include "../base/RkString.h"' '#include "./Near.h"'
put "$bad/tests/model/T.cpp" '#include <base/RkString.h>'
put "$bad/tools/palvex/H.cpp" '#include "../../src/base/RkString.h"'
put "$bad/src/serialization/Loose.cpp" '// a file beside the rooms'
put "$bad/src/newarea/A.cpp" '// an area without a floor'
put "$bad/platform/win/W.cpp" '#include "visual/V.h"'
put "$bad/docs/layout.md" 'base/ geometry/ model/ options/ serialization/ core/ newarea/ tests/ iw/'
put "$bad/src/visual/unnamed/U.h" '// a room the page leaves out'
put "$bad/platform/iw/Loose.cpp" '// a toolkit file outside the rooms'
put "$bad/platform/iw/core/O.h" '#include "iw/geometry/G.h"'
put "$bad/platform/iw/geometry/G.cpp" '#include "base/B.h"'
put "$bad/platform/iw/rk/R.cpp" '#include "iw/occt/IwOcctQueries.h"'
put "$bad/platform/iw/occt/sub/S.cpp" '#include "iw/occt/detail/IwOcctBridges.hxx"'
put "$bad/tests/iw/T.cpp" '// first' '#include "iw/occt/detail/IwOcctBridges.hxx"'
out=$(bash "$check" "$bad"); rc=$?
[ $rc -eq 1 ] || { echo "a tree with breaks answered $rc"; fail=1; }
for expected in \
  'platform/rkgeom/core/A.h:2: includes "rkgeom/curves/C.h"' \
  'platform/rkgeom/stream/S.h:1: includes "rkgeom/surfaces/D.h"' \
  'platform/rkgeom/Loose.cpp' \
  'src/base/X.cpp:2: includes "model/RkModelFile.h"' \
  'src/visual/V.cpp:1: includes "session/RkStepSession.h"' \
  'src/geometry/G.cpp:2: includes "legacy/RkFeature.h"' \
  'src/model/options/O.cpp:1: includes "streaming/RkSerialization.h"' \
  'src/streaming/C.cpp:2: includes "serialization/items/P.h"' \
  'src/streaming/C.cpp:3: includes "serialization/topology/N.h"' \
  'src/model/Angle.cpp:2: includes <model/RkModelFile.h>' \
  'src/model/Angle.cpp:3: includes <rkgeom/core/RkgDefs.h>' \
  'src/model/Relative.cpp:1: includes "../base/RkString.h"' \
  'src/model/Relative.cpp:2: includes "./Near.h"' \
  'tests/model/T.cpp:1: includes <base/RkString.h>' \
  'tools/palvex/H.cpp:1: includes "../../src/base/RkString.h"' \
  'src/serialization/Loose.cpp' \
  'src/newarea' \
  'platform/win/W.cpp:1: includes "visual/V.h"' \
  'src/visual/unnamed: a folder docs/layout.md does not name' \
  'platform/iw/Loose.cpp' \
  'platform/iw/core/O.h:1: includes "iw/geometry/G.h"' \
  'platform/iw/geometry/G.cpp:1: includes "base/B.h"' \
  'platform/iw/rk/R.cpp:1: includes "iw/occt/IwOcctQueries.h"' \
  'platform/iw/occt/sub/S.cpp:1: includes "iw/occt/detail/IwOcctBridges.hxx"' \
  'tests/iw/T.cpp:2: includes "iw/occt/detail/IwOcctBridges.hxx"'; do
  grep -qF "$expected" <<<"$out" || { echo "not named: $expected"; fail=1; }
done
grep -qF 'Angle.cpp:1:' <<<"$out" && { echo "a system header was named: $(grep -F 'Angle.cpp:1:' <<<"$out")"; fail=1; }
exit $fail
