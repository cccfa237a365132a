#!/usr/bin/env bash
# Sourced by build-windows.sh: an apt configuration of our own, in the user's
# cache, whose deb-src entries are this machine's enabled deb entries with
# their addresses, suites, components and keys, so that a machine that
# reaches Debian through a mirror or a snapshot fetches its sources there.
# The machine's own sources and lists stay as they are; no root is needed.
# Exports APT_CONFIG, which apt-cache and apt-get read after the machine's
# own configuration (proxies and the like still apply).
apt_dir=${XDG_CACHE_HOME:-$HOME/.cache}/quillo/apt-sources
rm -rf "$apt_dir/sources.list.d"
mkdir -p "$apt_dir/sources.list.d" "$apt_dir/lists/partial" "$apt_dir/cache"

# One-line entries: each "deb" line again as "deb-src".
for list in /etc/apt/sources.list /etc/apt/sources.list.d/*.list; do
    [ -f "$list" ] || continue
    sed -n 's/^[[:space:]]*deb[[:space:]]/deb-src /p' "$list" \
        >"$apt_dir/sources.list.d/$(basename "$list")"
done
# deb822 stanzas: each enabled one whose types hold "deb", as "deb-src".
for stanzas in /etc/apt/sources.list.d/*.sources; do
    [ -f "$stanzas" ] || continue
    awk 'BEGIN { RS = ""; FS = "\n" }
        $0 ~ /(^|\n)Enabled:[[:space:]]*no/ { next }
        $0 ~ /(^|\n)Types:([^\n]*[[:space:]])?deb([[:space:]]|\n|$)/ {
            for (i = 1; i <= NF; i++) {
                if ($i ~ /^#/) continue
                print ($i ~ /^Types:/ ? "Types: deb-src" : $i)
            }
            print ""
        }' "$stanzas" >"$apt_dir/sources.list.d/$(basename "$stanzas")"
done

cat >"$apt_dir/apt.conf" <<CONF
Dir::Etc::SourceList "/dev/null";
Dir::Etc::SourceParts "$apt_dir/sources.list.d";
Dir::State::Lists "$apt_dir/lists";
Dir::Cache "$apt_dir/cache";
APT::Sandbox::User "$(id -un)";
CONF
export APT_CONFIG=$apt_dir/apt.conf

added=$(cat "$apt_dir"/sources.list.d/* | awk '
    /^deb-src / { sub(/^deb-src (\[[^]]*\] )?/, ""); printf "%s%s", sep, $0; sep = "; " }
    /^URIs:/ { sub(/^URIs:[[:space:]]*/, ""); uri = $0 }
    /^Suites:/ { sub(/^Suites:[[:space:]]*/, ""); printf "%s%s %s", sep, uri, $0; sep = "; " }')
echo "build-windows: deb-src of this machine's deb entries, in $apt_dir only: $added" >&2
apt-get update -qq
