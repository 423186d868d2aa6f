#!/usr/bin/env bash
# The installed engine, as a package would lay it out: cmake --install into a DESTDIR
# with the prefix /usr, then
#  1. every file in its place: the programs, the packed sample game and its launcher, the
#     desktop entry, the icon, the metainfo, the man pages;
#  2. the desktop entry and the metainfo pass desktop-file-validate and appstreamcli
#     validate; the man pages format without a warning (man --warnings);
#  3. the installed engine plays the installed sample game, read-only to the player (as
#     root, the game is played as nobody), headless: it runs, and its saves land in the
#     player's XDG data folder and nothing in the game's folder;
#  4. CPack makes a .deb whose dependencies dpkg-shlibdeps found (SDL, GTK, Vorbis).
# Skipped (exit 77) without desktop-file-utils, appstream or man-db.
#
# usage: install_test.sh BUILD_DIR
set -uo pipefail
export LC_ALL=C.UTF-8

build=$1
fail() { echo "install: FAIL: $*" >&2; exit 1; }
note() { echo "install: $*"; }
for tool in desktop-file-validate appstreamcli man dpkg-shlibdeps; do
    command -v "$tool" >/dev/null || { echo "install: skipped: no $tool"; exit 77; }
done

work=$(mktemp -d)
trap 'chmod -R u+w "$work" 2>/dev/null; rm -rf "$work"' EXIT
root=$work/root
DESTDIR=$root cmake --install "$build" --prefix /usr >"$work/install.log" 2>&1 ||
    { cat "$work/install.log" >&2; fail "cmake --install failed"; }

# 1. The files.
id=org.velmira.Velmira
for f in bin/velmira bin/velmira-tool bin/velmira-sample share/velmira/sample/data/system.dat \
    share/velmira/sample/movie/dawn.ogv \
    share/applications/$id.desktop share/metainfo/$id.metainfo.xml \
    share/icons/hicolor/scalable/apps/$id.svg share/man/man6/velmira.6 \
    share/man/man1/velmira-tool.1 share/doc/velmira/README.md \
    share/doc/velmira/docs/authoring/reference.md; do
    [ -f "$root/usr/$f" ] || fail "not installed: /usr/$f"
done
[ -x "$root/usr/bin/velmira-sample" ] || fail "the launcher cannot be run"
"$root/usr/bin/velmira" --version | grep -q "^velmira [0-9]" || fail "velmira --version"
# Without GAME_DIR, the program's folder holds no game: one line says what to do.
out=$("$root/usr/bin/velmira" --headless 2>&1)
[ $? = 2 ] && [ "$(echo "$out" | wc -l)" = 1 ] && echo "$out" | grep -q "velmira GAME_DIR" ||
    fail "velmira without GAME_DIR said: $out"
note "installed: $(cd "$root" && find . -type f | wc -l) files"

# 2. The desktop files and the man pages.
desktop-file-validate "$root/usr/share/applications/$id.desktop" ||
    fail "desktop-file-validate refused the entry"
appstreamcli validate --no-net "$root/usr/share/metainfo/$id.metainfo.xml" >"$work/as.log" 2>&1 ||
    { cat "$work/as.log" >&2; fail "appstreamcli refused the metainfo"; }
grep -q '^Exec=velmira-sample$' "$root/usr/share/applications/$id.desktop" ||
    fail "the entry does not start the sample"
for page in man6/velmira.6 man1/velmira-tool.1; do
    warnings=$(MANWIDTH=80 man --warnings -l "$root/usr/share/man/$page" 2>&1 >/dev/null)
    [ -z "$warnings" ] || fail "$page: $warnings"
    MANWIDTH=80 man -l "$root/usr/share/man/$page" 2>/dev/null | grep -q "EXIT STATUS" ||
        fail "$page does not format"
done
note "desktop entry, metainfo and man pages validated"

# 3. The installed sample, read-only, played headless.
game=$root/usr/share/velmira/sample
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
before=$(cd "$game" && find . | sort)
out=$(XDG_DATA_HOME=$xdg "${as[@]}" "$root/usr/bin/velmira-sample" --headless --trace \
    --max-ms 4000 2>&1)
status=$?
[ $status = 0 ] || { echo "$out" | tail -20 >&2; fail "the installed sample ended with $status"; }
echo "$out" | grep -q "run ended: quit, shutdown ran" || fail "the sample did not play: $out"
saves=$xdg/velmira/velmira.sample.lighthouse
echo "$out" | grep -qF "save folder: $saves/ (the game's folder cannot be written)" ||
    fail "no save folder among the player's data: $(echo "$out" | grep 'save folder')"
[ -n "$(ls -A "$saves" 2>/dev/null)" ] || fail "nothing was saved in $saves"
[ "$(cd "$game" && find . | sort)" = "$before" ] || fail "the game's folder changed"
note "the installed sample played; saves in the XDG folder: $(ls "$saves" | tr '\n' ' ')"
chmod -R u+w "$root/usr"

# 4. The package.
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
for f in data/system.dat movie/dawn.ogv; do
    echo "$contents" | grep -q "./usr/share/velmira/sample/$f" || fail "the package lacks the sample's $f"
done
note "package $(basename "$deb"): Depends: $depends"
echo "install: passed"
