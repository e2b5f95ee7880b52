#!/usr/bin/env bash
# The Debian package of make deb, made from this build folder: lintian finds no error, the
# binaries are stripped, the menu entry names the installed launcher by its path, every program
# has its manual page, and the copyright file and the changelog stand where Debian wants them.
set -euo pipefail
build_dir=$1
folder=$(mktemp -d)
trap 'rm -rf "$folder"' EXIT

(cd "$build_dir" && cpack -G DEB -B "$folder" >"$folder/cpack.log" 2>&1) || { cat "$folder/cpack.log"; exit 1; }
package=$(ls "$folder"/kavelon_*.deb)
lintian --fail-on error "$package"

dpkg-deb -x "$package" "$folder/root"
root=$folder/root
fail=0
for program in Kavelon kavelon-db kavelon-help; do
  file -L "$root/usr/bin/$program" | grep -q ', stripped' || { echo "$program is not stripped"; fail=1; }
done
for page in Kavelon kavelon-db kavelon-help kavelon-launch; do
  [ -f "$root/usr/share/man/man1/$page.1.gz" ] || { echo "no manual page for $page"; fail=1; }
done
for doc in copyright changelog.gz; do
  [ -f "$root/usr/share/doc/kavelon/$doc" ] || { echo "no $doc"; fail=1; }
done
grep -qx 'Exec=/usr/bin/kavelon-launch' "$root/usr/share/applications/kavelon.desktop" \
  || { echo "the menu entry does not name /usr/bin/kavelon-launch"; fail=1; }
dpkg-deb -f "$package" Depends | grep -q 'libqt6widgets6' || { echo "no library dependencies"; fail=1; }
exit $fail
