#!/usr/bin/env bash
# make run and make test share one build folder: make run configures it without the tests and
# builds only the programs, make test turns the tests on. Turning them on must leave every compile
# command of make run's as it was, or make test would compile the program a second time; and
# both build with as many jobs as there are cores, never with no limit.
set -euo pipefail
source_dir=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT
build=$folder/build

make -s -C "$source_dir" BUILD="$build" configure >"$folder/run.log" 2>&1 || { cat "$folder/run.log"; exit 1; }
grep -qx 'BUILD_TESTING:BOOL=OFF' "$build/CMakeCache.txt" || { echo "make run configured the tests"; exit 1; }
cp "$build/compile_commands.json" "$folder/run.json"

make -s -C "$source_dir" BUILD="$build" configure-test >"$folder/test.log" 2>&1 || { cat "$folder/test.log"; exit 1; }
grep -qx 'BUILD_TESTING:BOOL=ON' "$build/CMakeCache.txt" || { echo "make test left the tests out"; exit 1; }

# Every command of make run's configure is still there, word for word (each names its object).
changed=$(comm -23 <(grep '"command":' "$folder/run.json" | sort) \
                   <(grep '"command":' "$build/compile_commands.json" | sort))
if [ -n "$changed" ]; then
  echo "make test would compile these again:"
  echo "$changed" | head -5
  exit 1
fi

# The build commands name a job count, and it is the number of cores.
jobs=$(nproc)
for target in build-run build; do
  line=$(make -n -C "$source_dir" BUILD="$build" "$target" | grep -- 'cmake --build' || true)
  case "$line" in
    *"--parallel $jobs "* | *"--parallel $jobs") ;;
    *) echo "make $target builds without a job limit of $jobs: $line"; exit 1 ;;
  esac
done
echo "make run and make test share every compile command; jobs bounded by $jobs cores"
