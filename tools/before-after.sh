#!/bin/sh
# Compares what the library does at revision REV with what it does in the
# working tree, tree by tree (tests/transcript/walk_transcript.cpp): host
# calls, log and trace lines, marks, walk state, results and output trees.
#
#   tools/before-after.sh [--allow-count-without-array] REV [walk_transcript options]
#
# REV is checked out in a temporary worktree under build/before-after and
# its library built with this tree's harness, fuzz decoders and stand-in
# host; the working tree is built in build/default.  Both run over the same trees (default 30,000 of each
# direction), read from this tree's corpora and fixtures.  Exit 1 at the
# first tree that differs, after printing both transcripts of it as a diff.
# --allow-count-without-array counts, and does not fail on, differing
# OpenConfig trees with a list node that has a child count but no array.
set -eu

allow_cwa=0
if [ "${1:-}" = "--allow-count-without-array" ]; then
    allow_cwa=1
    shift
fi
[ $# -ge 1 ] || { sed -n '2,15p' "$0" >&2; exit 2; }
rev=$1
shift

top=$(git rev-parse --show-toplevel)
sha=$(git -C "$top" rev-parse --short "$rev^{commit}")
work=$top/build/before-after
src=$work/src-$sha
build=$work/build-$sha
mkdir -p "$work"

cleanup() {
    git -C "$top" worktree remove --force "$src" 2>/dev/null || true
}
trap cleanup EXIT INT TERM

git -C "$top" worktree remove --force "$src" 2>/dev/null || true
git -C "$top" worktree add --detach --quiet "$src" "$sha"
# This tree's harness and stand-in host, whatever REV had: only the library
# differs between the two builds.
rm -rf "$src/tests/transcript" "$src/host"
cp -R "$top/tests/transcript" "$src/tests/transcript"
cp -R "$top/host" "$src/host"

yang=$(sed -n 's/^OCBGP_YANG_DIR:PATH=//p' "$top/build/default/CMakeCache.txt" 2>/dev/null || true)
[ -n "$yang" ] || yang=$top/../shared/yang/openconfig-rib-bgp-0.2.0
# The harness and the fuzz decoders include the public header, and the ov
# decoder the parse index: REV's own where it has them, else this tree's.
lib=$top/manageability/yang/framework/mapping/oc-bgp
cmake -S "$src" -B "$build" -G Ninja -DCMAKE_BUILD_TYPE=RelWithDebInfo \
    -DOCBGP_YANG_DIR="$yang" -DOCBGP_TRANSCRIPT_FUZZ_DIR="$top/fuzz" -DOCBGP_TRANSCRIPT_SOURCE="$top" \
    -DOCBGP_TRANSCRIPT_FALLBACK_INCLUDE="$lib/include;$lib/src" >/dev/null
cmake --build "$build" -j6 --target walk_transcript >/dev/null
[ -f "$top/build/default/CMakeCache.txt" ] || (cd "$top" && cmake --preset default >/dev/null)
cmake --build "$top/build/default" -j6 --target walk_transcript >/dev/null

before=$build/tests/transcript/walk_transcript
after=$top/build/default/tests/transcript/walk_transcript
"$before" --source "$top" "$@" > "$work/before-$sha.txt"
"$after" --source "$top" "$@" > "$work/after.txt"

# Lines pair up by position: both runs list the same trees in the same order.
if ! cmp -s "$work/before-$sha.txt" "$work/after.txt"; then
    first=$(paste "$work/before-$sha.txt" "$work/after.txt" | awk -F '\t' -v allow="$allow_cwa" '
        { split($1, b, " "); split($2, a, " ") }
        b[1] != a[1] { print "trees out of step at " b[1] " and " a[1]; exit }
        b[2] == a[2] { next }
        allow && b[3] == "count-without-array" { n++; next }
        { print b[1]; exit }
        END { if (n) print "before-after: " n " differing trees with a count without an array, allowed" > "/dev/stderr" }')
    if [ -n "$first" ]; then
        echo "before-after: first differing tree: $first" >&2
        case $first in
        "trees out of step"*) exit 1 ;;
        esac
        "$before" --source "$top" "$@" --show "$first" > "$work/before-tree.txt"
        "$after" --source "$top" "$@" --show "$first" > "$work/after-tree.txt"
        diff -u "$work/before-tree.txt" "$work/after-tree.txt" || true
        exit 1
    fi
fi
total=$(wc -l < "$work/after.txt")
echo "before-after: $total trees, none differs from $sha but as allowed above" >&2
