#!/usr/bin/env bash
# Packs an already built tree into the Debian package and checks what a user would get:
# the files and their owners and modes, the control fields (dependencies found in the binary
# plus the font packages), the desktop entry and the pieces' MIME type, the bash completion,
# and lintian's verdict.
# Usage: check_deb.sh CPACK BUILD_DIR VERSION
set -euo pipefail
cpack="$1" build="$2" version="$3"

fail() { echo "FAIL: $*" >&2; exit 1; }
trap 'echo "FAIL: line $LINENO: $BASH_COMMAND" >&2' ERR
for tool in dpkg-deb dpkg-shlibdeps desktop-file-validate appstreamcli update-mime-database lintian readelf split; do
  command -v "$tool" >/dev/null || fail "$tool is missing (scripts/setup.sh installs it)"
done

work="$(mktemp -d)"
trap 'rm -rf "$work"' EXIT

# cpack's install step writes the build folder's install manifest, which lists what a
# `cmake --install` put on the machine and is how it is removed again: keep it.
manifest="$build/install_manifest.txt"
[ -f "$manifest" ] && cp -p "$manifest" "$work/manifest"
keep_manifest() {
  if [ -f "$work/manifest" ]; then cp -p "$work/manifest" "$manifest"; else rm -f "$manifest"; fi
  rm -f "$build/install_manifest_deb.txt"
}

# Package into a folder of our own so a package already in the build folder is not mistaken
# for this one.
packed=0
"$cpack" -G DEB --config "$build/CPackConfig.cmake" -B "$work/out" >"$work/cpack.log" 2>&1 || packed=$?
keep_manifest
[ "$packed" -eq 0 ] || { cat "$work/cpack.log"; fail "cpack could not build the package"; }
deb="$work/out/kolvi_${version}_amd64.deb"
[ -f "$deb" ] || { ls "$work/out"; fail "no kolvi_${version}_amd64.deb"; }

# Every entry with its owner and mode; nothing from the tests, the benchmark or the tools.
dpkg-deb -c "$deb" | awk '{ print $1, $2, $6 }' | sort -k3 >"$work/listing"
cat >"$work/expected" <<'EOF'
drwxr-xr-x root/root ./usr/
drwxr-xr-x root/root ./usr/bin/
-rwxr-xr-x root/root ./usr/bin/kolvi
drwxr-xr-x root/root ./usr/share/
drwxr-xr-x root/root ./usr/share/applications/
-rw-r--r-- root/root ./usr/share/applications/kolvi.desktop
drwxr-xr-x root/root ./usr/share/bash-completion/
drwxr-xr-x root/root ./usr/share/bash-completion/completions/
-rw-r--r-- root/root ./usr/share/bash-completion/completions/kolvi
drwxr-xr-x root/root ./usr/share/doc/
drwxr-xr-x root/root ./usr/share/doc/kolvi/
-rw-r--r-- root/root ./usr/share/doc/kolvi/changelog.gz
-rw-r--r-- root/root ./usr/share/doc/kolvi/copyright
drwxr-xr-x root/root ./usr/share/icons/
drwxr-xr-x root/root ./usr/share/icons/hicolor/
drwxr-xr-x root/root ./usr/share/icons/hicolor/128x128/
drwxr-xr-x root/root ./usr/share/icons/hicolor/128x128/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/128x128/apps/kolvi.png
drwxr-xr-x root/root ./usr/share/icons/hicolor/16x16/
drwxr-xr-x root/root ./usr/share/icons/hicolor/16x16/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/16x16/apps/kolvi.png
drwxr-xr-x root/root ./usr/share/icons/hicolor/22x22/
drwxr-xr-x root/root ./usr/share/icons/hicolor/22x22/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/22x22/apps/kolvi.png
drwxr-xr-x root/root ./usr/share/icons/hicolor/24x24/
drwxr-xr-x root/root ./usr/share/icons/hicolor/24x24/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/24x24/apps/kolvi.png
drwxr-xr-x root/root ./usr/share/icons/hicolor/256x256/
drwxr-xr-x root/root ./usr/share/icons/hicolor/256x256/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/256x256/apps/kolvi.png
drwxr-xr-x root/root ./usr/share/icons/hicolor/32x32/
drwxr-xr-x root/root ./usr/share/icons/hicolor/32x32/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/32x32/apps/kolvi.png
drwxr-xr-x root/root ./usr/share/icons/hicolor/48x48/
drwxr-xr-x root/root ./usr/share/icons/hicolor/48x48/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/48x48/apps/kolvi.png
drwxr-xr-x root/root ./usr/share/icons/hicolor/64x64/
drwxr-xr-x root/root ./usr/share/icons/hicolor/64x64/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/64x64/apps/kolvi.png
drwxr-xr-x root/root ./usr/share/icons/hicolor/scalable/
drwxr-xr-x root/root ./usr/share/icons/hicolor/scalable/apps/
-rw-r--r-- root/root ./usr/share/icons/hicolor/scalable/apps/kolvi.svg
drwxr-xr-x root/root ./usr/share/man/
drwxr-xr-x root/root ./usr/share/man/man1/
-rw-r--r-- root/root ./usr/share/man/man1/kolvi.1.gz
drwxr-xr-x root/root ./usr/share/metainfo/
-rw-r--r-- root/root ./usr/share/metainfo/org.example.kolvi.metainfo.xml
drwxr-xr-x root/root ./usr/share/mime/
drwxr-xr-x root/root ./usr/share/mime/packages/
-rw-r--r-- root/root ./usr/share/mime/packages/kolvi-pieces.xml
EOF
diff -u "$work/expected" "$work/listing" || fail "the package's files differ from the list above"

field() { dpkg-deb -f "$deb" "$1"; }
[ "$(field Package)" = kolvi ] || fail "Package: $(field Package)"
[ "$(field Version)" = "$version" ] || fail "Version $(field Version), the project says $version"
[ "$(field Architecture)" = amd64 ] || fail "Architecture: $(field Architecture)"
[ -n "$(field Maintainer)" ] || fail "no Maintainer"
[ "$(field Description | wc -l)" -ge 3 ] || fail "no long description: $(field Description)"

# Depends as a list of package names, without versions.
depends="$(field Depends)"
echo "Depends: $depends"
names=" $(echo "$depends" | tr ',' '\n' | sed 's/(.*)//; s/ //g' | tr '\n' ' ') "
for need in libc6 libstdc++6 libqt6core6 libqt6gui6 libqt6widgets6 qt6-translations-l10n \
            fonts-wqy-microhei fonts-arphic-uming fonts-dejavu-core fonts-liberation; do
  [[ "$names" == *" $need "* ]] || fail "Depends lacks $need"
done
[[ "$depends" == *"libqt6widgets6 (>= 6"* ]] || fail "no minimum version for Qt from shlibdeps"
# Qt on a Wayland desktop without XWayland needs its plugin; the program runs without it.
[[ " $(field Recommends | tr ',' ' ') " == *" qt6-wayland "* ]] ||
  fail "Recommends lacks qt6-wayland: '$(field Recommends)'"

dpkg-deb -x "$deb" "$work/root"
root="$work/root"

# The desktop entry must be valid and name what the package ships.
desktop-file-validate "$root/usr/share/applications/kolvi.desktop" ||
  fail "desktop-file-validate rejects kolvi.desktop"
exec_name="$(sed -n 's/^Exec=\([^ ]*\).*/\1/p' "$root/usr/share/applications/kolvi.desktop")"
icon_name="$(sed -n 's/^Icon=//p' "$root/usr/share/applications/kolvi.desktop")"
[ -x "$root/usr/bin/$exec_name" ] || fail "Exec=$exec_name is not in /usr/bin"
# The icon at every size a desktop asks for, each drawn at its size with a transparent ground,
# and scalable.
for size in 16 22 24 32 48 64 128 256; do
  png="$root/usr/share/icons/hicolor/${size}x${size}/apps/$icon_name.png"
  [ -f "$png" ] || fail "Icon=$icon_name not shipped at ${size}x${size}"
  file -b "$png" | grep -q "PNG image data, $size x $size, 8-bit/color RGBA" ||
    fail "the ${size}x${size} icon is $(file -b "$png")"
done
grep -q '<svg' "$root/usr/share/icons/hicolor/scalable/apps/$icon_name.svg" ||
  fail "no scalable icon"

# Software centres read the AppStream record; it must name the desktop entry shipped.
metainfo="$root/usr/share/metainfo/org.example.kolvi.metainfo.xml"
appstreamcli validate --no-net --pedantic "$metainfo" || fail "appstreamcli rejects the metainfo file"
grep -q '<launchable type="desktop-id">kolvi.desktop</launchable>' "$metainfo" ||
  fail "the metainfo file does not launch kolvi.desktop"
grep -q '<binary>kolvi</binary>' "$metainfo" || fail "the metainfo file does not provide /usr/bin/kolvi"

# The manual's join command, run as a shell would, rebuilds the file from its pieces whatever
# their number: here 999 one-byte pieces (the most a split writes) beside the record.
join="$(gzip -dc "$root/usr/share/man/man1/kolvi.1.gz" | sed -n '/^\.B cat /{s/^\.B //;p;q}')"
[ -n "$join" ] || fail "the manual shows no join command"
mkdir "$work/join"
head -c 999 /dev/urandom >"$work/join/source"
(cd "$work/join" && split -b 1 -d -a 3 --numeric-suffixes=1 source movie. &&
   printf '.avi' >movie.nf && bash -c "$join" && cmp -s source movie.avi) ||
  fail "the manual's '$join' does not rebuild 999 pieces"

# A file manager opens a first piece with the program: the entry passes the file and names
# the pieces' MIME type, which the shared MIME database takes and matches to *.001.
desktop="$root/usr/share/applications/kolvi.desktop"
grep -qx 'Exec=kolvi %f' "$desktop" || fail "the desktop entry does not pass the file: $(grep ^Exec= "$desktop")"
grep -qx 'MimeType=application/x-kolvi-piece;' "$desktop" || fail "the desktop entry names no piece type"
mkdir -p "$work/mime/packages"
cp "$root/usr/share/mime/packages/kolvi-pieces.xml" "$work/mime/packages/"
update-mime-database "$work/mime" >"$work/mime.log" 2>&1 || { cat "$work/mime.log"; fail "update-mime-database rejects kolvi-pieces.xml"; }
grep -qx 'application/x-kolvi-piece' "$work/mime/types" || fail "the MIME database has no application/x-kolvi-piece"
grep -q ':application/x-kolvi-piece:\*\.001$' "$work/mime/globs2" || fail "application/x-kolvi-piece does not match *.001"

# The completion offers the commands, and first pieces where a merge takes one.
completion="$root/usr/share/bash-completion/completions/kolvi"
mkdir -p "$work/complete" && touch "$work/complete/movie.001" "$work/complete/movie.002" "$work/complete/movie.avi"
complete_words() {
  (cd "$work/complete" && bash --norc -c 'source "$1"; shift; COMP_WORDS=("$@"); COMP_CWORD=$(($# - 1)); _kolvi
                                         printf "%s\n" "${COMPREPLY[@]}" | sort | tr "\n" " "' _ "$completion" "$@")
}
[ "$(complete_words kolvi m)" = "merge movie.001 movie.002 movie.avi " ] || fail "kolvi m<Tab> gives $(complete_words kolvi m)"
[ "$(complete_words kolvi merge movie)" = "movie.001 " ] || fail "kolvi merge movie<Tab> gives $(complete_words kolvi merge movie)"
[ "$(complete_words kolvi split movie.avi --n)" = "--no-clobber " ] || fail "kolvi split movie.avi --n<Tab> gives $(complete_words kolvi split movie.avi --n)"

readelf -S "$root/usr/bin/kolvi" | grep -q '\.symtab' && fail "/usr/bin/kolvi is not stripped"
head_line="$(gzip -dc "$root/usr/share/doc/kolvi/changelog.gz" | head -n 1)"
[[ "$head_line" == "kolvi ($version) "* ]] ||
  fail "packaging/changelog starts with '$head_line': add an entry for $version"

lintian --fail-on error --info "$deb" || fail "lintian reports errors"
echo "package checks passed"
