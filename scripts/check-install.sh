#!/usr/bin/env bash
# Checks the desktop install and the Debian package as a machine's users meet
# them: the menu entry, the AppStream metadata and the manual pages pass their
# validators; the package that scripts/package.sh builds passes lintian, is
# the same file when built twice, and holds everything; installed with apt,
# its programs are stripped and hardened, and run from PATH for an ordinary
# user and for root, whose run leaves the file system's root alone; purged,
# nothing of it is left. run-tests.sh calls it. What needs root goes through
# sudo, as install-deps.sh does; nothing else runs as root. It changes,
# ends and deletes only what it made: a user of its own under a name no one
# has, its own processes by their ids, root's run in a home of its own. A
# package quillo installed already is left as it is, and the install is not
# checked then (a failure under CI=true, where nothing is installed).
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
as_root=()
((EUID == 0)) || as_root=(sudo)
if dpkg-query -W -f='${Status}' quillo 2>/dev/null | grep -q "install ok installed"; then
    message="a package quillo is installed on this machine, and is left as it is: the installed package was not checked"
    [ "${CI:-}" != true ] || fail "$message"
    echo "check-install: SKIPPED: $message" >&2
    skip_install=1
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

[ -z "${skip_install:-}" ] || exit 0

work=$(mktemp -d)
chmod 755 "$work"
mkdir -m 1777 "$work/pids"
xvfb_pid=
user=
installed=
cleanup() {
    [ -z "$xvfb_pid" ] || kill "$xvfb_pid" 2>/dev/null || true
    [ -z "$installed" ] ||
        "${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quillo >/dev/null 2>&1 || true
    [ -z "$user" ] || "${as_root[@]}" userdel -r "$user" 2>/dev/null || true
    "${as_root[@]}" rm -rf "$work"
}
trap cleanup EXIT
"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get install -y -qq "./$package" >/dev/null
installed=1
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
# A user of the check's own, under a name no account has.
for _ in $(seq 20); do
    name=quillotest-$(printf '%04x%04x' $RANDOM $RANDOM)
    getent passwd "$name" >/dev/null && continue
    "${as_root[@]}" useradd -m "$name" && user=$name
    break
done
[ -n "$user" ] || fail "no user of the check's own could be made"
user_home=$(getent passwd "$user" | cut -d: -f6)
# root's run gets a home of its own, not root's.
root_home=$work/root-home
mkdir -p "$root_home"

# Runs a command as a user, with that user's own home and no session bus.
as_user() {
    local who=$1 home=$2
    shift 2
    "${as_root[@]}" runuser -u "$who" -- env -i PATH=/usr/bin:/bin HOME="$home" DISPLAY="$display" \
        DBUS_SESSION_BUS_ADDRESS=disabled: LANG=C.UTF-8 "$@"
}

# Starts the installed window as a user, waits until it has made its
# folders, and ends it with a signal to its own process id, as a log-out does.
run_window() {
    local who=$1 home=$2 pid_file=$work/pids/window-$1.pid
    as_user "$who" "$home" timeout 60 sh -c 'echo $$ >"$0"; exec quillo 2>/dev/null' "$pid_file" &
    local started=$!
    # Its window on the display: its folders are made and its signals
    # handled by then.
    for _ in $(seq 200); do
        DISPLAY=$display xdotool search --name 'Quillo' >/dev/null 2>&1 && break
        sleep 0.1
    done
    "${as_root[@]}" kill -TERM "$(cat "$pid_file")"
    wait "$started" || fail "the window of $who did not end cleanly"
    "${as_root[@]}" test -f "$home/.config/quillo/quillo.ini" || fail "the window kept no autosave for $who"
}

# An ordinary user: styles in the user's own data folder.
run_window "$user" "$user_home"
"${as_root[@]}" test -d "$user_home/.local/share/Quillo_Data" || fail "no per-user data folder for $user"
as_user "$user" "$user_home" sh -c 'printf "saved style\r\n" >"$0"' "$user_home/.local/share/Quillo_Data/memo"
report=$(cd "$work" && as_user "$user" "$user_home" quillo-render --text 'インストール' -o "$user_home/check.png")
"${as_root[@]}" head -c 8 "$user_home/check.png" | grep -q PNG || fail "the installed quillo-render wrote no PNG"
# root's run makes and changes nothing at the file system's root, whatever
# is there already (a copy run from its build folder as root makes
# /Quillo_Data, as such a copy should).
at_the_root() { ls -A /; ls -laR --time-style=full-iso /Quillo_Data 2>&1 || true; }
root_before=$(at_the_root)
"${as_root[@]}" chown root: "$root_home"
run_window root "$root_home"
[ "$(at_the_root)" = "$root_before" ] || fail "root's run changed the file system's root"
"${as_root[@]}" test -d "$root_home/.local/share/Quillo_Data" || fail "no per-user data folder for root"
"${as_root[@]}" test -f "$user_home/.local/share/Quillo_Data/memo" || fail "$user's style is gone"
as_user "$user" "$user_home" test -w "$user_home/.local/share/Quillo_Data" ||
    fail "$user can no longer save styles"
echo "installed quillo-render: $report"

"${as_root[@]}" env DEBIAN_FRONTEND=noninteractive apt-get purge -y -qq quillo >/dev/null
installed=
for gone in /usr/lib/quillo /usr/bin/quillo /usr/share/doc/quillo; do
    [ ! -e "$gone" ] || fail "$gone is left after the purge"
done
echo "installed package: lintian clean, reproducible, per-user styles for a user and root"
