# Sourced by script/test and script/fuzz; uses their launcher array (ccache, or nothing).
# shellcheck shell=bash

# Configures a build tree with Ninja and the given compiler. Each target compiles as a few large
# sources of up to 16 files (a unity build): the Qt and GoogleTest headers are read once per batch
# rather than once per file, which takes a quarter off a build from nothing. (script/run's build
# still compiles every file on its own, and so finds a file that leans on another's includes.)
# A tree made earlier with another generator or compiler cannot be switched in place, so it
# starts afresh.
configure_tree() {
    local dir=$1 compiler
    compiler=$(command -v "$2") || {
        echo "$(basename "$0"): the compiler $2 is missing; script/bootstrap installs it" >&2
        return 1
    }
    shift 2
    local cache=$dir/CMakeCache.txt
    if [[ -f "$cache" ]] && ! { grep -qx 'CMAKE_GENERATOR:INTERNAL=Ninja' "$cache" &&
        grep -q "^CMAKE_CXX_COMPILER:[A-Z]*=$compiler\$" "$cache"; }; then
        echo "$(basename "$0"): $dir was configured with another generator or compiler; configuring it afresh"
        rm -rf "$dir/CMakeCache.txt" "$dir/CMakeFiles"
    fi
    # LLVM's linker: the tests are some forty programs, and GNU ld took a tenth of their
    # build to link them (1.4 s a program, 2.4 s under the sanitizers; with lld 0.2 s and 0.35 s).
    local linker=-fuse-ld=lld
    cmake -S . -B "$dir" -G Ninja -DCMAKE_CXX_COMPILER="$compiler" -DCMAKE_UNITY_BUILD=ON \
        -DCMAKE_UNITY_BUILD_BATCH_SIZE=16 -DCMAKE_EXE_LINKER_FLAGS="$linker" \
        -DCMAKE_SHARED_LINKER_FLAGS="$linker" -DCMAKE_MODULE_LINKER_FLAGS="$linker" \
        "${launcher[@]}" "$@" >/dev/null
}
