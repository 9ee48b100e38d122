# shellcheck shell=bash
# A throwaway Wine session for one test case: its own X display and its own
# Wine prefix, cloned from a shared base prefix so that a case starts in about
# a second instead of the ~15 s that a fresh `wineboot -i` takes.
#
# Source this file from bash, then:
#
#   wine_env_start
#       Picks a free X display number (from $KIRVA_WINE_DISPLAY_FIRST, default
#       100, upwards), starts `Xvfb :N -screen 0 1024x768x24 -nolisten tcp` and
#       waits (bounded) for its socket. Makes the base prefix in
#       $KIRVA_WINE_BASE (default ./wine-base below the current directory,
#       normally the build directory) unless a complete one is already there:
#       `wineboot -i` with Mono and Gecko disabled, `wineserver -w`, and the font
#       replacements "ＭＳ Ｐゴシック" and "MS UI Gothic" -> IPAPGothic so that
#       the program's proportional font is realised as a proportional face and
#       the system's font shows Japanese text (wine_env_add_font_replacements).
#       Concurrent callers share one base: the first makes it under a lock, the
#       others wait for it.
#       The base runs its sessions in a Wine virtual desktop of 1024x768
#       (Wine draws the window frames; see _wine_env_use_virtual_desktop).
#       Then clones the base with `cp -a` into a fresh directory and exports
#         WINEPREFIX   the clone
#         DISPLAY      the new Xvfb display
#         LC_ALL       ja_JP.UTF-8 (Wine's ANSI code page is then 932)
#         WINEDEBUG    -all
#         WINEDLLOVERRIDES  mscoree,mshtml=  (no Mono/Gecko install prompts)
#       and sets WINE_ENV_DIR (the clone's parent directory, free for the
#       caller's own scratch files; removed by wine_env_stop).
#       Returns non-zero with a message on stderr when any step fails.
#
#   wine_env_stop
#       Ends the clone's Wine session (`wineserver -k`), stops the Xvfb started
#       by wine_env_start and removes the clone. Safe to call more than once,
#       and after a failed wine_env_start; meant for an EXIT trap.
#
#   wine_env_prepare
#       Only makes (or checks) the base prefix, on an Xvfb of its own that it
#       stops again; for a set-up step that runs before the cases.
#
# Pieces that scripts/run.sh reuses for its own long-lived prefix:
#   wine_env_start_xvfb        start Xvfb on a free display, export DISPLAY
#   wine_env_stop_xvfb         stop that Xvfb
#   wine_env_init_prefix DIR   make a ready prefix in DIR (as for the base):
#                              wineboot, the font replacements, and Wine's own
#                              fonts (wine_env_install_fonts)
#   wine_env_add_font_replacements DIR  add the font replacements to DIR
#                              unless they are there (needs wine_env_exports)
#   wine_env_install_fonts DIR copy Wine's Marlett font (package fonts-wine,
#                              $KIRVA_WINE_FONTS, default /usr/share/wine/fonts)
#                              into DIR's C:\windows\Fonts unless it is there:
#                              Wine draws the title-bar buttons with it and
#                              reads fonts only from the prefix, so without it
#                              the close box shows the letter "r"
#   wine_env_exports           export LC_ALL, WINEDEBUG, WINEDLLOVERRIDES as above
#
# Shared by every script that hands paths to Wine programs:
#   wine_env_to_windows PATH   prints the Windows form of an absolute Linux
#                              path: Wine maps the Linux root to drive Z:, so
#                              /a/b.exe becomes Z:\a\b.exe

KIRVA_WINE_XVFB_PID=""
WINE_ENV_DIR=""

_wine_env_log() { printf 'wine-env: %s\n' "$*" >&2; }

# Polls a condition (a command) every 0.1 s for at most $1 seconds.
_wine_env_wait_for() {
    local seconds=$1; shift
    local tries=$((seconds * 10))
    while ((tries-- > 0)); do
        "$@" && return 0
        sleep 0.1
    done
    return 1
}

_wine_env_xvfb_ready() {
    [[ -S /tmp/.X11-unix/X$1 && -f /tmp/.X$1-lock ]] || return 1
    # The display is ours only if our server holds its lock file: two
    # callers may start a server for the same free number at once, and the
    # one that loses must not use the winner's display.
    local owner
    owner=$(tr -d ' \n' <"/tmp/.X$1-lock" 2>/dev/null)
    [[ $owner == "$KIRVA_WINE_XVFB_PID" ]] && kill -0 "$KIRVA_WINE_XVFB_PID" 2>/dev/null
}

_wine_env_xvfb_lost() { ! kill -0 "$KIRVA_WINE_XVFB_PID" 2>/dev/null; }
_wine_env_xvfb_ready_or_lost() { _wine_env_xvfb_ready "$1" || _wine_env_xvfb_lost; }

wine_env_start_xvfb() {
    local first=${KIRVA_WINE_DISPLAY_FIRST:-100}
    local n
    for ((n = first; n < first + 200; n++)); do
        # Xvfb itself refuses a display whose lock file exists, which settles
        # races between parallel cases; skipping known-busy ones saves time.
        [[ -e /tmp/.X$n-lock || -e /tmp/.X11-unix/X$n ]] && continue
        Xvfb ":$n" -screen 0 1024x768x24 -nolisten tcp >/dev/null 2>&1 &
        KIRVA_WINE_XVFB_PID=$!
        if _wine_env_wait_for 10 _wine_env_xvfb_ready_or_lost "$n" && ! _wine_env_xvfb_lost; then
            export DISPLAY=":$n"
            return 0
        fi
        if kill -0 "$KIRVA_WINE_XVFB_PID" 2>/dev/null; then
            kill "$KIRVA_WINE_XVFB_PID" 2>/dev/null
            wait "$KIRVA_WINE_XVFB_PID" 2>/dev/null
            _wine_env_log "Xvfb :$n did not create its socket within 10 s"
            KIRVA_WINE_XVFB_PID=""
            return 1
        fi
        wait "$KIRVA_WINE_XVFB_PID" 2>/dev/null
        KIRVA_WINE_XVFB_PID=""   # lost a race for :$n, try the next one
    done
    _wine_env_log "no free X display number from :$first to :$((first + 199))"
    return 1
}

wine_env_stop_xvfb() {
    if [[ -n $KIRVA_WINE_XVFB_PID ]]; then
        kill "$KIRVA_WINE_XVFB_PID" 2>/dev/null || true
        wait "$KIRVA_WINE_XVFB_PID" 2>/dev/null || true
        KIRVA_WINE_XVFB_PID=""
    fi
}

wine_env_exports() {
    export LC_ALL=ja_JP.UTF-8
    export WINEDEBUG=-all
    export WINEDLLOVERRIDES="mscoree,mshtml="
}

wine_env_to_windows() {
    local path=${1//\//\\}
    printf 'Z:%s' "$path"
}

wine_env_install_fonts() {
    local prefix=$1
    local source=${KIRVA_WINE_FONTS:-/usr/share/wine/fonts}/marlett.ttf
    local fonts=$prefix/drive_c/windows/Fonts
    [[ -f $fonts/marlett.ttf ]] && return 0
    if [[ ! -f $source ]]; then
        _wine_env_log "no $source: install the package fonts-wine (scripts/install-deps.sh)"
        return 1
    fi
    mkdir -p "$fonts" && cp "$source" "$fonts/marlett.ttf"
}

# The Japanese faces that Windows has and Wine lacks, played by IPAPGothic
# (package fonts-ipafont-gothic), proportional as they are:
# - "ＭＳ Ｐゴシック", the program's own font;
# - "MS UI Gothic", which Wine 10 links its system font Tahoma to for Japanese
#   text (FontLink\SystemLink), as Windows does; without it the title bars,
#   message boxes and the exit button show empty boxes for every Japanese
#   character. Wine 8 finds a Japanese face for its system font by the
#   character set alone.
# Adds them to the prefix unless its user.reg holds the second, which came
# later, already.
wine_env_add_font_replacements() {
    local prefix=$1 face
    grep -q '^"MS UI Gothic"="IPAPGothic"$' "$prefix/user.reg" 2>/dev/null && return 0
    for face in 'ＭＳ Ｐゴシック' 'MS UI Gothic'; do
        if ! WINEPREFIX=$prefix _wine_env_timed 60 wine reg add \
            'HKCU\Software\Wine\Fonts\Replacements' /v "$face" /d IPAPGothic /f >/dev/null 2>&1; then
            _wine_env_log "could not add the font replacement $face -> IPAPGothic in $prefix"
            return 1
        fi
    done
}

# Runs a command with a time limit, so that a Wine start-up that hangs fails the
# caller instead of blocking it for ever.
_wine_env_timed() {
    local seconds=$1; shift
    timeout --kill-after=5 "$seconds" "$@"
}

wine_env_init_prefix() {
    local prefix=$1
    wine_env_exports
    mkdir -p "$prefix" || return 1
    if ! WINEPREFIX=$prefix _wine_env_timed 120 wine wineboot -i >/dev/null 2>&1; then
        _wine_env_log "wineboot -i failed or took longer than 120 s in $prefix"
        return 1
    fi
    wine_env_install_fonts "$prefix" || return 1
    wine_env_add_font_replacements "$prefix" || return 1
    # Wait until the session has written system.reg and user.reg to disk.
    if ! WINEPREFIX=$prefix _wine_env_timed 60 wineserver -w; then
        _wine_env_log "wineserver -w did not finish within 60 s in $prefix"
        return 1
    fi
}

# The base is complete once its stamp exists; the stamp names the Wine
# version, so an upgraded Wine gets a new base.
_wine_env_base_stamp() { printf '%s\n' "$(wine --version 2>/dev/null) font-replacement-2 desktop-1 marlett-1"; }

# Test sessions run in a Wine virtual desktop: Wine then manages the windows
# itself. Without one, and without a window manager on Xvfb, Wine waits about
# two seconds for a window manager's answer each time a window closes, which
# would make every message box cost that much.
_wine_env_use_virtual_desktop() {
    local prefix=$1
    WINEPREFIX=$prefix _wine_env_timed 60 wine reg add 'HKCU\Software\Wine\Explorer' /v Desktop /d Default /f \
        >/dev/null 2>&1 &&
        WINEPREFIX=$prefix _wine_env_timed 60 wine reg add 'HKCU\Software\Wine\Explorer\Desktops' /v Default \
            /d 1024x768 /f >/dev/null 2>&1 &&
        WINEPREFIX=$prefix _wine_env_timed 60 wineserver -w
}

_wine_env_make_base() {
    local base=$1
    local stamp
    stamp=$(_wine_env_base_stamp)
    [[ -f $base/.kirva-base && $(cat "$base/.kirva-base") == "$stamp" ]] && return 0
    mkdir -p "$(dirname "$base")" || return 1
    (
        # One maker at a time; the others wait here and then find it done.
        if ! flock -w 300 9; then
            _wine_env_log "timed out waiting for another process making $base"
            exit 1
        fi
        [[ -f $base/.kirva-base && $(cat "$base/.kirva-base") == "$stamp" ]] && exit 0
        rm -rf "$base" "$base.new"
        _wine_env_log "making the base Wine prefix in $base (once)"
        wine_env_init_prefix "$base.new" || { rm -rf "$base.new"; exit 1; }
        _wine_env_use_virtual_desktop "$base.new" || { rm -rf "$base.new"; exit 1; }
        printf '%s\n' "$stamp" >"$base.new/.kirva-base"
        mv "$base.new" "$base"
    ) 9>"$base.lock"
}

wine_env_prepare() {
    wine_env_exports
    local base=${KIRVA_WINE_BASE:-$PWD/wine-base}
    [[ $base == /* ]] || base=$PWD/$base
    wine_env_start_xvfb || return 1
    local status=0
    if ! _wine_env_make_base "$base"; then
        _wine_env_log "could not make the base Wine prefix in $base"
        status=1
    fi
    wine_env_stop_xvfb
    return "$status"
}

wine_env_start() {
    wine_env_exports
    local base=${KIRVA_WINE_BASE:-$PWD/wine-base}
    [[ $base == /* ]] || base=$PWD/$base
    wine_env_start_xvfb || return 1
    if ! _wine_env_make_base "$base"; then
        _wine_env_log "could not make the base Wine prefix in $base"
        return 1
    fi
    WINE_ENV_DIR=$(mktemp -d "${TMPDIR:-/tmp}/kirva-wine.XXXXXX") || return 1
    if ! cp -a "$base" "$WINE_ENV_DIR/prefix"; then
        _wine_env_log "could not clone $base"
        return 1
    fi
    rm -f "$WINE_ENV_DIR/prefix/.kirva-base"
    export WINEPREFIX=$WINE_ENV_DIR/prefix
}

wine_env_stop() {
    if [[ -n $WINE_ENV_DIR && -d $WINE_ENV_DIR/prefix ]]; then
        # No server may be running yet; a caller under set -e still gets
        # its Xvfb stopped and its clone removed.
        WINEPREFIX=$WINE_ENV_DIR/prefix _wine_env_timed 30 wineserver -k >/dev/null 2>&1 || true
        WINEPREFIX=$WINE_ENV_DIR/prefix _wine_env_timed 30 wineserver -w >/dev/null 2>&1 || true
    fi
    wine_env_stop_xvfb
    if [[ -n $WINE_ENV_DIR ]]; then
        rm -rf "$WINE_ENV_DIR"
        WINE_ENV_DIR=""
    fi
    return 0
}
