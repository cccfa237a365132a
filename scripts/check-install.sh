#!/usr/bin/env bash
# Checks the desktop install and the Debian package as a machine's users meet
# them: the menu entry, the AppStream metadata and the manual pages pass their
# validators; the package that scripts/package.sh builds passes lintian, is
# the same file when built twice, and holds everything; installed with apt,
# its programs are stripped and hardened, and run from PATH for an ordinary
# user and for root, whose run leaves the file system's root alone; purged,
# nothing of it is left. run-tests.sh calls it; it installs and purges the
# package "quillo" and uses a user "quillotest", so it runs as root on a
# machine that has neither.
set -euo pipefail
cd "$(dirname "$0")/.."
desktop-file-validate data/jp.kestrune.Quillo.desktop
appstreamcli validate --no-net data/jp.kestrune.Quillo.metainfo.xml
for page in data/quillo.1 data/quillo-render.1; do
    warnings=$(LC_ALL=C.UTF-8 MANWIDTH=80 man --warnings -l "$page" 2>&1 >/dev/null)
    if [ -n "$warnings" ]; then
        echo "$page: $warnings" >&2
        exit 1
    fi
done
fail() {
    echo "check-install: $*" >&2
    exit 1
}
((EUID == 0)) || fail "installing the package and running it as another user need root"
if dpkg-query -W -f='${Status}' quillo 2>/dev/null | grep -q "install ok installed"; then
    fail "a package quillo is installed already: purge it first"
fi

# Built twice from one commit, the same bytes.
package=$(bash scripts/package.sh)
first=$(sha256sum build-package/*.deb)
bash scripts/package.sh >/dev/null
[ "$first" = "$(sha256sum build-package/*.deb)" ] || fail "two builds gave different packages"
lintian --fail-on error build-package/*.deb
depends=$(dpkg-deb -f "$package" Depends)
for needed in libqt6widgets6 fonts-ipafont-gothic fonts-ipafont-mincho qt6-translations-l10n xdg-utils; do
    grep -q "$needed" <<<"$depends" || fail "the package does not depend on $needed: $depends"
done

work=$(mktemp -d)
xvfb_pid=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quillo >/dev/null 2>&1 || true
    userdel -r quillotest 2>/dev/null || true
    rm -rf "$work"
}
trap cleanup EXIT
DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$package" >/dev/null
for file in /usr/bin/quillo /usr/bin/quillo-render /usr/lib/quillo/quillo.htm \
    /usr/share/applications/jp.kestrune.Quillo.desktop /usr/share/metainfo/jp.kestrune.Quillo.metainfo.xml \
    /usr/share/man/man1/quillo.1.gz /usr/share/man/man1/quillo-render.1.gz \
    /usr/share/doc/quillo/copyright /usr/share/doc/quillo/changelog.gz \
    /usr/share/icons/hicolor/48x48/apps/jp.kestrune.Quillo.png \
    /usr/share/icons/hicolor/256x256/apps/jp.kestrune.Quillo.png; do
    [ -e "$file" ] || fail "the installed package lacks $file"
done
# (Each tool's whole output is read first: grep -q would end the pipe early.)
for program in /usr/lib/quillo/quillo /usr/lib/quillo/quillo-render; do
    grep -q ', stripped' <<<"$(file "$program")" || fail "$program is not stripped"
    grep -q 'FLAGS_1.*NOW.*PIE' <<<"$(readelf -d "$program")" ||
        fail "$program is not linked now and as PIE"
    grep -q GNU_RELRO <<<"$(readelf -l "$program")" || fail "$program has no read-only relocations"
    symbols=$(nm -D "$program")
    grep -q __stack_chk_fail <<<"$symbols" || fail "$program has no stack protector"
    grep -q '_chk@' <<<"$symbols" || fail "$program is not built with _FORTIFY_SOURCE"
done

display_file=$work/display
Xvfb -displayfd 3 -noreset -screen 0 1024x768x24 -nolisten tcp 3>"$display_file" 2>/dev/null &
xvfb_pid=$!
for _ in $(seq 100); do [ -s "$display_file" ] && break; sleep 0.1; done
display=":$(cat "$display_file")"
useradd -m quillotest
user_home=$(getent passwd quillotest | cut -d: -f6)
root_home=$(getent passwd root | cut -d: -f6)

# Runs a command as a user, with that user's own home and no session bus.
as_user() {
    local user=$1 home=$2
    shift 2
    runuser -u "$user" -- env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" \
        DBUS_SESSION_BUS_ADDRESS=disabled: LANG=C.UTF-8 "$@"
}

# Starts the installed window as a user, waits until it has made its
# folders, and ends it with a signal, as a log-out does.
run_window() {
    local user=$1 home=$2
    as_user "$user" "$home" timeout 60 quillo 2>/dev/null &
    local pid=$!
    for _ in $(seq 100); do [ -d "$home/.local/share/Quillo_Data" ] && break; sleep 0.1; done
    sleep 1
    # The window itself gets the signal: runuser would pass it on, but then
    # end by it too.
    pkill -TERM -u "$user" -x quillo
    wait "$pid" || fail "the window of $user did not end cleanly"
    [ -f "$home/.config/quillo/quillo.ini" ] || fail "the window kept no autosave for $user"
}

# An ordinary user: styles in the user's own data folder.
run_window quillotest "$user_home"
[ -d "$user_home/.local/share/Quillo_Data" ] || fail "no per-user data folder for quillotest"
printf 'saved style\r\n' >"$user_home/.local/share/Quillo_Data/memo"
chown quillotest: "$user_home/.local/share/Quillo_Data/memo"
report=$(cd "$work" && as_user quillotest "$user_home" quillo-render --text 'インストール' -o /tmp/quillo-check.png)
head -c 8 /tmp/quillo-check.png | grep -q PNG || fail "the installed quillo-render wrote no PNG"
rm -f /tmp/quillo-check.png
# root's run makes nothing at the root that would hide the user's styles.
run_window root "$root_home"
[ ! -e /Quillo_Data ] || fail "root's run made /Quillo_Data"
[ -d "$root_home/.local/share/Quillo_Data" ] || fail "no per-user data folder for root"
[ -f "$user_home/.local/share/Quillo_Data/memo" ] || fail "quillotest's style is gone"
as_user quillotest "$user_home" test -w "$user_home/.local/share/Quillo_Data" ||
    fail "quillotest can no longer save styles"
echo "installed quillo-render: $report"

DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quillo >/dev/null
for gone in /usr/lib/quillo /usr/bin/quillo /usr/share/doc/quillo /Quillo_Data; do
    [ ! -e "$gone" ] || fail "$gone is left after the purge"
done
echo "installed package: lintian clean, reproducible, per-user styles for quillotest and root"
