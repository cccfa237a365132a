# Sourced by the whole-process comparisons: pango-view and GNU time at hand,
# a work folder that goes at exit, and the render tool offscreen.
command -v pango-view >/dev/null && [ -x /usr/bin/time ] ||
    apt-get install -y -qq --no-install-recommends pango1.0-tools time >/dev/null
work=$(mktemp -d)
trap 'rm -rf "$work"' EXIT
export QT_QPA_PLATFORM=offscreen
