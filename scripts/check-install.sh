#!/usr/bin/env bash
# Checks the desktop install: the menu entry, the AppStream metadata and the
# manual pages pass their validators; the Debian package built from BUILD-DIR
# holds everything and, unpacked into a temporary root, its programs run from
# PATH with their per-user folder named quillo and the manual beside them.
# scripts/check-install.sh BUILD-DIR (run-tests.sh calls it).
set -euo pipefail
cd "$(dirname "$0")/.."
build=$1
desktop-file-validate data/jp.kestrune.Quillo.desktop
appstreamcli validate --no-net data/jp.kestrune.Quillo.metainfo.xml
for page in data/quillo.1 data/quillo-render.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: $warnings" >&2
        exit 1
    fi
done

package=$(bash scripts/package.sh "$build" | tail -1)
work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
depends=$(dpkg-deb -f "$package" Depends)
for needed in libqt6widgets6 fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n xdg-utils; do
    grep -q "$needed" <<<"$depends" || { echo "the package does not depend on $needed: $depends" >&2; exit 1; }
done
root=$work/root
dpkg-deb -x "$package" "$root"
for file in usr/bin/quillo usr/bin/quillo-render usr/lib/quillo/quillo usr/lib/quillo/quillo-render \
    usr/lib/quillo/quillo.htm usr/share/applications/jp.kestrune.Quillo.desktop \
    usr/share/metainfo/jp.kestrune.Quillo.metainfo.xml usr/share/man/man1/quillo.1 \
    usr/share/man/man1/quillo-render.1 usr/share/icons/hicolor/48x48/apps/jp.kestrune.Quillo.png \
    usr/share/icons/hicolor/256x256/apps/jp.kestrune.Quillo.png; do
    [ -e "$root/$file" ] || { echo "the package lacks /$file" >&2; exit 1; }
done

# The installed render tool, from PATH.
report=$(PATH="$root/usr/bin:$PATH" quillo-render --text 'インストール' -o "$work/out.png")
head -c 8 "$work/out.png" | grep -q PNG || { echo "quillo-render wrote no PNG" >&2; exit 1; }
echo "installed quillo-render: $report"

# The installed window, from PATH on a private X server: its per-user folder
# is named quillo, and a shut-down writes the autosave there.
display_file=$work/display
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
PATH="$root/usr/bin:$PATH" DISPLAY=":$(cat "$display_file")" QT_QPA_PLATFORM=xcb \
    XDG_CONFIG_HOME="$work/config" XDG_DATA_HOME="$work/data" QUILLO_ROOT_FOLDER="$work" \
    DBUS_SESSION_BUS_ADDRESS=disabled: timeout 60 quillo 2>/dev/null &
window_pid=$!
for _ in $(seq 100); do [ -d "$work/config/quillo" ] && break; sleep 0.1; done
sleep 1
kill -TERM "$window_pid"
wait "$window_pid"
[ -f "$work/config/quillo/quillo.ini" ] || { echo "the installed window kept no autosave in \$XDG_CONFIG_HOME/quillo" >&2; exit 1; }
echo "installed window: per-user folder $work/config/quillo, manual $root/usr/lib/quillo/quillo.htm"
