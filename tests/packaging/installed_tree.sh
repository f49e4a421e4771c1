#!/usr/bin/env bash
# Checks of Gainwise's installed tree, one per CTest test: installed_tree.sh CHECK ARGUMENTS...
set -euo pipefail

app_id=org.gainwise.Gainwise
icon_sizes=(48 64 128 256)

fail() {
    echo "FAIL: $*" >&2
    exit 1
}

# installed_tree.sh install BUILD_DIR PREFIX
install() {
    local build=$1 prefix=$2
    rm -rf "$prefix"
    cmake --install "$build" --prefix "$prefix"
}

# installed_tree.sh every_file_lands_where_desktops_look_for_it PREFIX VERSION
every_file_lands_where_desktops_look_for_it() {
    local prefix=$1
    [[ -x $prefix/bin/gainwise ]] || fail "bin/gainwise is missing or not executable"
    local file
    for file in share/applications/$app_id.desktop share/metainfo/$app_id.metainfo.xml \
                share/icons/hicolor/scalable/apps/$app_id.svg share/man/man1/gainwise.1 \
                share/doc/gainwise/copyright; do
        [[ -f $prefix/$file ]] || fail "$file is missing"
    done
    local size description
    for size in "${icon_sizes[@]}"; do
        file=$prefix/share/icons/hicolor/${size}x$size/apps/$app_id.png
        [[ -f $file ]] || fail "the $size x $size icon is missing"
        description=$(file -b "$file")
        [[ $description == "PNG image data, $size x $size, "* ]] || fail "$file is $description"
    done
    [[ $(file -b --mime-type "$prefix/share/icons/hicolor/scalable/apps/$app_id.svg") == image/svg+xml ]] ||
        fail "the scalable icon is not SVG"
    echo "all files in place"
}

# installed_tree.sh the_desktop_entry_and_the_metadata_validate PREFIX VERSION
the_desktop_entry_and_the_metadata_validate() {
    local prefix=$1 version=$2
    local entry=$prefix/share/applications/$app_id.desktop
    local metainfo=$prefix/share/metainfo/$app_id.metainfo.xml
    desktop-file-validate "$entry" || fail "desktop-file-validate refused the desktop entry"
    appstreamcli validate --no-net "$metainfo" || fail "appstreamcli refused the metadata"

    grep -qx "Icon=$app_id" "$entry" || fail "the desktop entry does not name the icon $app_id"
    grep -q "<launchable type=\"desktop-id\">$app_id.desktop</launchable>" "$metainfo" ||
        fail "the metadata does not launch $app_id.desktop"
    grep -q '<project_license>GPL-3.0-or-later</project_license>' "$metainfo" ||
        fail "the metadata does not give the project's licence"
    # The newest release listed must be the one being installed.
    local newest
    newest=$(grep -o '<release version="[^"]*"' "$metainfo" | head -n 1 | cut -d'"' -f2)
    [[ $newest == "$version" ]] || fail "the metadata's newest release is '$newest', the program is $version"
    echo "desktop entry and metadata valid"
}

# installed_tree.sh the_man_page_renders_cleanly_and_names_the_data_file PREFIX VERSION
the_man_page_renders_cleanly_and_names_the_data_file() {
    local prefix=$1 version=$2
    local page=$prefix/share/man/man1/gainwise.1 text warnings
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$page" 2>&1 >/dev/null)
    [[ -z $warnings ]] || fail "man warns: $warnings"
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$page" 2>/dev/null)
    local expected
    for expected in "gainwise - budget for backgrounding" "~/Gainwise.dat" "--version" "--help" \
                    "Gainwise $version"; do
        grep -qF -- "$expected" <<<"$text" || fail "the man page does not say '$expected'"
    done
    echo "man page fine"
}

# installed_tree.sh the_man_page_describes_the_what_if_window_its_tabs_and_its_files PREFIX VERSION
# The What-if window (F9), each of its tabs, Export PDF and the kept risk setup, in the rendered page
# (lines joined, so that a line break never hides a phrase).
the_man_page_describes_the_what_if_window_its_tabs_and_its_files() {
    local prefix=$1
    local text expected
    text=$(LC_ALL=C.UTF-8 MANWIDTH=80 man -E UTF-8 -l "$prefix/share/man/man1/gainwise.1" 2>/dev/null | tr -s ' \n' '  ')
    for expected in "The What-if window" " F9 " " Grid " " Solve " " Compare " " Risk " "Export PDF..." \
                    "Save risk setup..." "Open risk setup..." "\$XDG_CONFIG_HOME/gainwise/risk.json" \
                    "a focused scroll bar is framed"; do
        grep -qF -- "$expected" <<<"$text" || fail "the man page does not say '$expected'"
    done
    echo "man page describes the What-if window"
}

# installed_tree.sh the_desktop_entry_starts_gainwise_in_the_home_folder PREFIX VERSION
# Runs the entry's command as a launcher does (split into words, no field codes to fill in),
# from a folder other than home, and looks at the folder the started program works in.
the_desktop_entry_starts_gainwise_in_the_home_folder() {
    local prefix=$1
    local work
    work=$(mktemp -d)
    trap 'rm -rf "$work"' RETURN
    mkdir "$work/home" "$work/elsewhere"

    local exec_line
    exec_line=$(sed -n 's/^Exec=//p' "$prefix/share/applications/$app_id.desktop")
    [[ $exec_line != *%* ]] || fail "the Exec line takes arguments: $exec_line"
    local -a command
    eval "command=($exec_line)"

    (cd "$work/elsewhere" && HOME=$work/home PATH=$prefix/bin:$PATH QT_QPA_PLATFORM=offscreen \
        exec "${command[@]}" >"$work/output" 2>&1) &
    local pid=$!
    # The shell hands its process over to gainwise; wait until it has.
    local waited=0
    until [[ $(readlink "/proc/$pid/exe" 2>/dev/null) == "$prefix/bin/gainwise" ]]; do
        kill -0 "$pid" 2>/dev/null || fail "the command ended: $(cat "$work/output")"
        ((waited++ < 600)) || { kill "$pid"; fail "gainwise did not start from '$exec_line'"; }
        sleep 0.1
    done
    local folder
    folder=$(readlink "/proc/$pid/cwd")
    kill "$pid"
    wait "$pid" 2>/dev/null || true
    [[ $folder == "$work/home" ]] || fail "gainwise runs in $folder, not in the home folder $work/home"
    echo "started in the home folder"
}

# installed_tree.sh the_debian_package_depends_on_what_gainwise_needs BUILD_DIR OUT_DIR VERSION
# installed_tree.sh the_what_if_window_and_printing_are_loaded_only_when_asked_for PREFIX VERSION
the_what_if_window_and_printing_are_loaded_only_when_asked_for() {
    local prefix=$1 library entry module missing
    # Each module and everything it needs resolve from the installed tree, and it has its entry point.
    for library in libgainwise_analysis.so:gainwise_open_analysis_window libgainwise_print.so:gainwise_print_report; do
        entry=${library#*:} library=${library%%:*} module=$prefix/lib/gainwise/${library%%:*}
        [[ -f $module ]] || fail "lib/gainwise/$library is missing"
        missing=$(ldd "$module" | grep 'not found' || true)
        [[ -z $missing ]] || fail "$library's libraries are not found: $missing"
        nm -D --defined-only "$module" | grep -qw "$entry" || fail "$library has no $entry"
    done
    # The program starts without them, and without Qt Charts or Qt's print support.
    local loaded
    loaded=$(cd "$(mktemp -d)" && LD_DEBUG=libs QT_QPA_PLATFORM=offscreen timeout 3 "$prefix/bin/gainwise" 2>&1 || true)
    grep -q 'calling init: .*libgainwise_ui_kit.so' <<<"$loaded" || fail "gainwise did not start: $loaded"
    if grep -E 'calling init: .*(libQt6Charts|libQt6OpenGL|libQt6PrintSupport|libgainwise_analysis|libgainwise_print)' \
        <<<"$loaded"; then
        fail "gainwise loads the What-if window's or printing's libraries at start-up"
    fi
    echo "loaded only when asked for"
}

the_debian_package_depends_on_what_gainwise_needs() {
    local build=$1 out=$2 version=$3
    rm -rf "$out"
    cpack -G DEB --config "$build/CPackConfig.cmake" -B "$out" >"$out.log" 2>&1 ||
        { cat "$out.log"; fail "cpack failed"; }
    local package=$out/gainwise_${version}_amd64.deb
    [[ -f $package ]] || fail "no $package: $(ls "$out")"

    local depends
    depends=$(dpkg-deb -f "$package" Depends)
    echo "Depends: $depends"
    # Worked out from the binary (with dpkg-shlibdeps), and what no binary links.
    local needed names
    names=$(tr ',' '\n' <<<"$depends" | awk '{ print $1 }')
    for needed in libqt6widgets6 libqt6printsupport6 libqt6charts6 libc6 libstdc++6 qt6-qpa-plugins fonts-liberation2; do
        grep -qxF -- "$needed" <<<"$names" || fail "the package does not depend on $needed"
    done
    [[ $(dpkg-deb -f "$package" Package) == gainwise ]] || fail "the package is not named gainwise"

    local contents
    contents=$(dpkg-deb -c "$package" | awk '{ print $6 }')
    for needed in ./usr/bin/gainwise ./usr/lib/gainwise/libgainwise_ui_kit.so ./usr/lib/gainwise/libgainwise_analysis.so \
                  ./usr/lib/gainwise/libgainwise_print.so \
                  ./usr/share/applications/$app_id.desktop \
                  ./usr/share/metainfo/$app_id.metainfo.xml ./usr/share/man/man1/gainwise.1; do
        grep -qx -- "$needed" <<<"$contents" || fail "the package lacks $needed"
    done
    if grep -v '^\./usr/' <<<"$contents" | grep -qv '^\./$'; then
        fail "the package installs outside /usr: $(grep -v '^\./usr/' <<<"$contents")"
    fi
    echo "package fine"
}

check=$1
shift
"$check" "$@"
