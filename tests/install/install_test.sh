#!/usr/bin/env bash
# The installed engine, as a package would lay it out: cmake --install into a DESTDIR
# with the prefix /usr, then
#  1. every file in its place: the programs in /usr/games, their modules (GTK's and
#     GStreamer's pieces, not executable) in /usr/lib/<multiarch>/velmira, the packed sample
#     game and its launcher, the desktop entry, the icons, the metainfo, the compressed man pages, the
#     copyright file and changelog;
#  2. the desktop entry and the metainfo pass desktop-file-validate and appstreamcli
#     validate; the entry starts the launcher and names the sample's window class; the
#     man pages format without a warning (man --warnings);
#  3. the installed engine plays the installed sample game, read-only to the player (as
#     root, the game is played as nobody), headless: it runs, and its saves land in the
#     player's XDG data folder and nothing in the game's folder; it finds its movie module
#     from its own folder;
#  4. installed to a prefix the player can write (cmake --install --prefix), the sample
#     still saves among the player's data, never in the game's folder;
#  5. CPack makes a .deb whose dependencies dpkg-shlibdeps found (SDL, GTK, Vorbis), which
#     lintian accepts without an error or a warning.
# Skipped (exit 77) without desktop-file-utils, appstream, man-db, dpkg-dev or lintian.
#
# usage: install_test.sh BUILD_DIR
set -uo pipefail
export LC_ALL=C.UTF-8

build=$1
fail() { echo "install: FAIL: $*" >&2; exit 1; }
note() { echo "install: $*"; }
for tool in desktop-file-validate appstreamcli man dpkg-shlibdeps lintian; do
    command -v "$tool" >/dev/null || { echo "install: skipped: no $tool"; exit 77; }
done

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# 1. The files.
id=org.velmira.Velmira
product=velmira.sample.lighthouse
icons=
for size in 16 24 32 48 64 128 256; do
    icons="$icons share/icons/hicolor/${size}x${size}/apps/$id.png"
done
for f in games/velmira games/velmira-tool games/velmira-sample \
    share/velmira/sample/data/system.dat share/velmira/sample/movie/dawn.ogv \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg $icons share/man/man6/velmira.6.gz \
    share/man/man6/velmira-sample.6.gz share/man/man1/velmira-tool.1.gz \
    share/doc/velmira/README.md share/doc/velmira/copyright share/doc/velmira/changelog.gz \
    share/doc/velmira/docs/authoring/reference.md; do
    [ -f "$root/usr/$f" ] || fail "not installed: /usr/$f"
done
[ -z "$(ls "$root/usr/bin" 2>/dev/null)" ] || fail "programs in /usr/bin: $(ls "$root/usr/bin")"
moduledir=usr/lib/$(dpkg-architecture -qDEB_HOST_MULTIARCH)/velmira
for module in velmira-gtk.so velmira-gstreamer.so; do
    [ -f "$root/$moduledir/$module" ] || fail "not installed: /$moduledir/$module"
    [ "$(stat -c %a "$root/$moduledir/$module")" = 644 ] || fail "/$moduledir/$module is not 644"
done
[ -x "$root/usr/games/velmira-sample" ] || fail "the launcher cannot be run"
for size in 16 48 256; do
    file "$root/usr/share/icons/hicolor/${size}x${size}/apps/$id.png" |
        grep -q "PNG image data, $size x $size, 8-bit/color RGBA" || fail "the $size px icon"
done
"$root/usr/games/velmira" --version | grep -q "^velmira [0-9]" || fail "velmira --version"
# Without GAME_DIR, the program's folder holds no game: one line says what to do.
out=$("$root/usr/games/velmira" --headless 2>&1)
[ $? = 2 ] && [ "$(echo "$out" | wc -l)" = 1 ] && echo "$out" | grep -q "velmira GAME_DIR" ||
    fail "velmira without GAME_DIR said: $out"
note "installed: $(cd "$root" && find . -type f | wc -l) files"

# 2. The desktop files and the man pages.
entry=$root/usr/share/applications/$id.desktop
desktop-file-validate "$entry" || fail "desktop-file-validate refused the entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log" >&2; fail "appstreamcli refused the metainfo"; }
grep -q '<project_license>MIT</project_license>' "$root/usr/share/metainfo/$id.metainfo.xml" ||
    fail "the metainfo names no licence"
grep -qx 'Exec=/usr/games/velmira-sample' "$entry" || fail "the entry does not start the sample"
grep -qx "StartupWMClass=$product" "$entry" || fail "the entry names another window class"
for page in man6/velmira.6.gz man6/velmira-sample.6.gz man1/velmira-tool.1.gz; do
    warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    MANWIDTH=80 man -l "$root/usr/share/man/$page" 2>/dev/null | grep -q "EXIT STATUS" ||
        fail "$page does not format"
done
note "desktop entry, metainfo and man pages validated"

# Plays the sample headless through LAUNCHER as the player, with the environment given
# after it, and checks that its saves went to SAVES and that GAME did not change.
play_saving_in() {
    local launcher=$1 game=$2 saves=$3
    shift 3
    local before out status
    before=$(cd "$game" && find . | sort)
    out=$(env "$@" "${as[@]}" "$launcher" --headless --trace --max-ms 4000 2>&1)
    status=$?
    [ $status = 0 ] || { echo "$out" | tail -20 >&2; fail "$launcher ended with $status"; }
    echo "$out" | grep -q "run ended: quit, shutdown ran" || fail "the sample did not play: $out"
    ! echo "$out" | grep -F "movies: " || fail "the installed engine plays no movies"
    echo "$out" | grep -qF "save folder: $saves/ " ||
        fail "not saving in $saves: $(echo "$out" | grep 'save folder')"
    [ -n "$(ls -A "$saves" 2>/dev/null)" ] || fail "nothing was saved in $saves"
    [ "$(cd "$game" && find . | sort)" = "$before" ] || fail "the game's folder changed"
}

# 3. The installed sample, read-only, played headless.
xdg=$work/xdg
mkdir -p "$xdg"
as=()
if [ "$(id -u)" = 0 ]; then
    # Root writes anywhere: the player is nobody, who may read the tree but not write it.
    chmod 755 "$work" "$root"
    chmod 777 "$xdg"
    as=(setpriv --reuid=65534 --regid=65534 --clear-groups)
fi
chmod -R a-w "$root/usr"
play_saving_in "$root/usr/games/velmira-sample" "$root/usr/share/velmira/sample" \
    "$xdg/velmira/$product" XDG_DATA_HOME="$xdg"
note "the installed sample played; saves in the XDG folder: $(ls "$xdg/velmira/$product" | tr '\n' ' ')"
chmod -R u+w "$root/usr"

# 4. A prefix the player can write: the saves still go among the player's data (here
#    without XDG_DATA_HOME, in HOME's .local/share).
as=()
prefix=$work/prefix home=$work/home
mkdir -p "$home"
cmake --install "$build" --prefix "$prefix" >"$work/install-prefix.log" 2>&1 ||
    { cat "$work/install-prefix.log" >&2; fail "cmake --install --prefix failed"; }
grep -qx "Exec=$prefix/games/velmira-sample" "$prefix/share/applications/$id.desktop" ||
    fail "the entry of $prefix does not start its launcher"
play_saving_in "$prefix/games/velmira-sample" "$prefix/share/velmira/sample" \
    "$home/.local/share/velmira/$product" -u XDG_DATA_HOME HOME="$home"
note "installed to $prefix: saves in $home/.local/share/velmira/$product"

# 5. The package.
cpack --config "$build/CPackConfig.cmake" -B "$work/package" >"$work/cpack.log" 2>&1 ||
    { tail -20 "$work/cpack.log" >&2; fail "cpack failed"; }
deb=$(ls "$work"/package/*.deb 2>/dev/null | head -1)
[ -n "$deb" ] || fail "cpack made no .deb"
depends=$(dpkg-deb -f "$deb" Depends)
for lib in libsdl2 libgtk-3 libvorbisfile libc6 fonts-ipafont-gothic; do
    echo "$depends" | grep -q "$lib" || fail "the package does not depend on $lib: $depends"
done
# grep reads the whole listing: one that stopped at the first match would leave dpkg-deb
# writing into a closed pipe.
contents=$(dpkg-deb -c "$deb")
for f in share/velmira/sample/data/system.dat share/velmira/sample/movie/dawn.ogv \
    ${moduledir#usr/}/velmira-gtk.so ${moduledir#usr/}/velmira-gstreamer.so; do
    echo "$contents" | grep -q "\./usr/$f" || fail "the package lacks /usr/$f"
done
lintian --fail-on error,warning "$deb" >"$work/lintian.log" 2>&1 ||
    { cat "$work/lintian.log" >&2; fail "lintian found errors or warnings in $(basename "$deb")"; }
note "package $(basename "$deb"): Depends: $depends; lintian: $(grep -c . "$work/lintian.log") notes"
echo "install: passed"
