#!/usr/bin/env bash
# Installs the 3D view component from a built tree into a temporary prefix
# and builds two projects outside the tree against it, as another program
# would: the small consumer beside this script, and the glviewdemo example.
# The consumer then runs on the offscreen platform, which needs no display.
# Usage: outside_project.sh BUILD_DIR SOURCE_DIR [COMPILER_LAUNCHER]
set -euo pipefail
build=${1:?usage: outside_project.sh BUILD_DIR SOURCE_DIR [COMPILER_LAUNCHER]}
source=${2:?usage: outside_project.sh BUILD_DIR SOURCE_DIR [COMPILER_LAUNCHER]}
launcher=${3:-}
work=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-outside.XXXXXX")
trap 'rm -rf "$work"' EXIT

fail() { echo "outside_project: FAIL: $*" >&2; exit 1; }

cmake --install "$build" --component sumcrow_opengl_dev --prefix "$work/prefix" >"$work/install.log" \
  || { cat "$work/install.log" >&2; fail "installing the component failed"; }
config=$(find "$work/prefix" -name SumcrowOpenGLConfig.cmake 2>/dev/null || true)
[ -n "$config" ] || fail "no SumcrowOpenGLConfig.cmake installed"
header=$(find "$work/prefix" -name OpenGLVCL.h 2>/dev/null || true)
[ -n "$header" ] || fail "no OpenGLVCL.h installed"
# Only the public headers travel.
[ -z "$(find "$work/prefix" -name JpegFile.h)" ] || fail "an internal header was installed"

options=(-G Ninja -DCMAKE_PREFIX_PATH="$work/prefix" -DCMAKE_BUILD_TYPE=Release)
[ -z "$launcher" ] || options+=(-DCMAKE_CXX_COMPILER_LAUNCHER="$launcher")
for project in consumer:"$source/tests/gl/consumer" glviewdemo:"$source/examples/glviewdemo"; do
  name=${project%%:*}
  dir=${project#*:}
  cmake -S "$dir" -B "$work/$name" "${options[@]}" >"$work/$name.log" 2>&1 \
    || { cat "$work/$name.log" >&2; fail "configuring $name against the installed component failed"; }
  cmake --build "$work/$name" --parallel 2 >>"$work/$name.log" 2>&1 \
    || { cat "$work/$name.log" >&2; fail "building $name against the installed component failed"; }
done

QT_QPA_PLATFORM=offscreen "$work/consumer/consumer" || fail "the consumer exits with $?"
[ -x "$work/glviewdemo/glviewdemo" ] || fail "no glviewdemo built"
[ -f "$work/glviewdemo/bricks.jpg" ] || fail "the demo's picture is not beside it"
echo "outside_project: passed"
