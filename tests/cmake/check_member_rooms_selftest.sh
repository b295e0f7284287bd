#!/usr/bin/env bash
# The member-rooms check must name a header that does not say where its
# class's members live on other floors, and one that names rooms no longer
# used; and pass the same header once --write has stated them.
set -u
check=$1 layers=$2
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
fail=0
put() { mkdir -p "$(dirname "$1")" && printf '%s\n' "${@:2}" > "$1"; }

tree=$work/tree
mkdir -p "$tree/scripts" && cp "$layers" "$tree/scripts/check-layers"
put "$tree/src/topology/RkThing.h" '#pragma once' '// A thing.' '' 'class PALVEX_API RkThing : public RkBase {' 'public:' \
  '    void Serialize(RkSerialization& stream);' '};'
put "$tree/src/topology/RkThing.cpp" 'void RkThing::Own() {}'
put "$tree/src/serialization/topology/RkThingStreaming.cpp" 'void RkThing::Serialize(RkSerialization& stream) {}'
put "$tree/src/triangulation/face/RkThingTess.cpp" 'std::uint32_t RkThing::GetTessellation(int p) { return 0; }'
put "$tree/src/topology/RkPlain.h" '#pragma once' '// Members on other floors (see docs/layout.md): model.' '' 'class RkPlain {' '};'

out=$(python3 "$check" "$tree"); rc=$?
[ $rc -eq 1 ] || { echo "a tree with unnamed rooms answered $rc"; fail=1; }
grep -qF 'src/topology/RkThing.h: its opening comment should say: // Members on other floors (see docs/layout.md): serialization/topology, triangulation/face.' <<<"$out" ||
  { echo "the unnamed rooms were not named: $out"; fail=1; }
grep -qF 'src/topology/RkPlain.h: its opening comment should say: no statement' <<<"$out" ||
  { echo "a stale statement was not named: $out"; fail=1; }

python3 "$check" --write "$tree" >/dev/null
if ! out=$(python3 "$check" "$tree"); then
  echo "the tree failed after --write: $out"; fail=1
fi
sed -n 3p "$tree/src/topology/RkThing.h" | grep -qF '// Members on other floors (see docs/layout.md): serialization/topology' ||
  { echo "--write put the statement elsewhere: $(cat "$tree/src/topology/RkThing.h")"; fail=1; }
grep -q 'Members on other floors' "$tree/src/topology/RkPlain.h" && { echo "--write kept a stale statement"; fail=1; }
exit $fail
