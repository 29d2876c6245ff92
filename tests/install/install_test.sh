#!/usr/bin/env bash
# cmake --install into a temporary DESTDIR puts every file where it belongs,
# and the installed program runs from a folder without data/: --version, and
# two frames of a capture read through the installed data folder. The
# desktop entry, the AppStream file and the manual page are checked by their
# validators where those are installed (skipped, with a message, where not).
#   install_test.sh <build folder>
set -euo pipefail
build=$(cd "$1" && pwd)
root=$(mktemp -d "${TMPDIR:-/tmp}/qiv-install.XXXXXX")
trap 'rm -rf "$root"' EXIT
fail() { echo "FAIL: $*" >&2; exit 1; }

DESTDIR=$root/dest cmake --install "$build" >/dev/null
prefix=$(sed -n 's/^CMAKE_INSTALL_PREFIX:PATH=//p' "$build/CMakeCache.txt")
tree=$root/dest$prefix
for f in bin/qiv share/qiv/data/soundtrack.mp3 share/qiv/data/glsl/blur.fs share/qiv/data/dens/po66.jpg \
         share/qiv/data/credits.jpg share/applications/qiv.desktop share/metainfo/qiv.metainfo.xml \
         share/icons/hicolor/48x48/apps/qiv.png share/icons/hicolor/256x256/apps/qiv.png \
         share/man/man6/qiv.6.gz share/bash-completion/completions/qiv share/doc/qiv/copyright \
         share/doc/qiv/changelog.gz; do
  [ -f "$tree/$f" ] || fail "$f was not installed"
done
[ -x "$tree/bin/qiv" ] || fail "bin/qiv is not executable"

# From an unrelated folder (no data/ there), the program finds the data
# installed with it.
mkdir "$root/elsewhere"
cd "$root/elsewhere"
version=$("$tree/bin/qiv" --version) || fail "qiv --version failed"
[[ $version == "qiv "[0-9]* ]] || fail "qiv --version printed: $version"
echo "$version" | head -1
# Frames 46 and 47 (show time 0 to 0.01), after the content build.
SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy LIBGL_ALWAYS_SOFTWARE=1 \
  "$tree/bin/qiv" dw --run --windowed --size 640x360 --from 0 --to 0.01 --quiet \
  || fail "the installed program's capture failed (status $?)"
frames=$(ls)
[ "$frames" = "$(printf 'vrx00046.bmp\nvrx00047.bmp')" ] || fail "expected two frames, found: $frames"
echo "two frames captured from $(pwd) with the installed data"

# A missing data file names the installed folder.
mv "$tree/share/qiv/data/credits.jpg" "$root/credits.jpg"
message=$(SDL_VIDEODRIVER=offscreen SDL_AUDIODRIVER=dummy "$tree/bin/qiv" dw --run --windowed --size 640x360 \
          --from 0 --to 0.01 --quiet 2>&1) && fail "a missing picture was not an error"
grep -qF "looked in $tree/share/qiv/data, installed with the program" <<<"$message" \
  || fail "the message does not name the installed folder: $message"

if command -v desktop-file-validate >/dev/null; then
  desktop-file-validate "$tree/share/applications/qiv.desktop" || fail "desktop-file-validate"
  echo "desktop-file-validate: passed"
else
  echo "desktop-file-validate is not installed (apt-get install desktop-file-utils): desktop entry not validated"
fi
if command -v appstreamcli >/dev/null; then
  # Errors fail; warnings are printed.
  out=$(appstreamcli validate --no-net "$tree/share/metainfo/qiv.metainfo.xml" 2>&1) || true
  echo "$out"
  ! grep -q '^E:' <<<"$out" || fail "appstreamcli validate found errors"
else
  echo "appstreamcli is not installed: AppStream file not validated"
fi
if command -v man >/dev/null; then
  warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -E UTF-8 -l "$tree/share/man/man6/qiv.6.gz" 2>&1 >/dev/null)
  [ -z "$warnings" ] || fail "the manual page has warnings: $warnings"
  echo "man --warnings: none"
else
  echo "man is not installed: the manual page not checked"
fi
