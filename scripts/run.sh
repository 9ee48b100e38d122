#!/usr/bin/env bash
# Builds KIRVA_pointer.exe and starts it under Wine with its data folder, in
# the Japanese locale (ANSI code page 932) and a Wine prefix of its own that
# is kept between runs (~/.local/share/kirva-wine, or $KIRVA_RUN_PREFIX). A
# non-empty folder there that this script did not make (an existing Wine
# prefix, say) is never used or deleted: the script stops instead.
#
#   bash scripts/run.sh [--screenshot FILE.png | --update-docs] [--no-build]
#
# With a working X display ($DISPLAY) the tool opens there and the script
# waits until you close it; --screenshot also saves a picture of its window
# first. Without a display it runs on a virtual X server (Xvfb), saves a
# screenshot of the window (build/mingw-release/screenshot.png unless FILE is
# given) and closes the tool again. --update-docs saves it over the README's
# picture, docs/screenshot.png; nothing else changes a file of the checkout.
#
# The picture is taken only once every control of the window has painted; a
# control that has not within the bound fails the run, naming the control,
# and nothing is saved.
#
# KIRVA_JOBS sets how many compile jobs the build runs at once (default: one
# per core).
#
# Installs what is missing first (Debian packages, the ja_JP.UTF-8 locale).
set -euo pipefail

root=$(cd "$(dirname "${BASH_SOURCE[0]}")/.." && pwd)
cd "$root"
screenshot=""
build=1
while (($# > 0)); do
    case $1 in
    --screenshot)
        [[ $# -ge 2 ]] || { echo "run.sh: --screenshot needs a file name" >&2; exit 2; }
        screenshot=$2
        shift 2
        ;;
    --update-docs) screenshot=$root/docs/screenshot.png; shift ;;
    --no-build) build=0; shift ;;
    -h | --help) sed -n '2,24p' "${BASH_SOURCE[0]}" | sed 's/^# \{0,1\}//'; exit 0 ;;
    *) echo "run.sh: unknown argument $1 (see --help)" >&2; exit 2 ;;
    esac
done

say() { printf 'run.sh: %s\n' "$*" >&2; }

jobs=${KIRVA_JOBS:-$(nproc)}
if [[ ! $jobs =~ ^[1-9][0-9]{0,3}$ ]]; then
    say "KIRVA_JOBS must be a whole number from 1 to 9999, not \"$jobs\""
    exit 2
fi

prefix=${KIRVA_RUN_PREFIX:-$HOME/.local/share/kirva-wine}
# The prefix is this script's own only when it carries the marker that the
# script leaves in the prefixes it makes. Anything else at that path, such as
# an existing Wine prefix, is the user's: it is never changed or deleted.
marker=$prefix/.kirva-prefix
if [[ -e $prefix && ! -f $marker ]] && [[ ! -d $prefix || -n $(ls -A "$prefix") ]]; then
    say "$prefix exists and was not made by run.sh: refusing to use or delete it."
    say "Set KIRVA_RUN_PREFIX to a new folder (it is made there), or remove $prefix yourself."
    exit 1
fi

# Everything the build and Wine need: Debian packages and the locale.
bash "$root/scripts/install-deps.sh"

build_dir=$root/build/mingw-release
if ((build)); then
    cmake --preset mingw-release >/dev/null
    cmake --build --preset mingw-release -j "$jobs"
fi
exe=$build_dir/out/KIRVA_pointer.exe
driver=$build_dir/tests/wine/kirva_wine_driver.exe
for file in "$exe" "$driver"; do
    [[ -f $file ]] || { say "$file is missing: run without --no-build"; exit 1; }
done

# shellcheck source=../tests/wine/wine-env.sh
source "$root/tests/wine/wine-env.sh"

# Whether $DISPLAY names an X server that answers: a local display by its
# socket, a forwarded one (host:N, as ssh -X sets) by its TCP port.
display_works() {
    local display=${DISPLAY:-}
    [[ -n $display ]] || return 1
    if command -v xdpyinfo >/dev/null 2>&1; then
        timeout 5 xdpyinfo >/dev/null 2>&1
        return
    fi
    local host=${display%%:*} number=${display#*:}
    number=${number%%.*}
    [[ $number =~ ^[0-9]+$ ]] || return 1
    if [[ -z $host || $host == unix ]]; then
        [[ -S /tmp/.X11-unix/X$number ]]
    else
        timeout 5 bash -c "exec 3<>/dev/tcp/$host/$((6000 + number))" 2>/dev/null
    fi
}

own_xvfb=0
if display_works; then
    say "starting the tool on display $DISPLAY"
else
    wine_env_start_xvfb || exit 1
    own_xvfb=1
    [[ -n $screenshot ]] || screenshot=$build_dir/screenshot.png
    say "no usable display: running on Xvfb $DISPLAY"
fi

making=""
partial=""
report=""
finish() {
    [[ -z $partial ]] || rm -f "$partial"
    [[ -z $report ]] || rm -f "$report"
    if [[ -f $marker ]]; then
        WINEPREFIX=$prefix timeout 30 wineserver -k >/dev/null 2>&1 || true
    fi
    if [[ -n $making ]]; then
        WINEPREFIX=$making timeout 30 wineserver -k >/dev/null 2>&1 || true
        rm -rf "$making"
    fi
    if ((own_xvfb)); then wine_env_stop_xvfb; fi
}
trap finish EXIT
trap 'exit 130' INT TERM

if [[ ! -f $marker ]]; then
    say "making the Wine prefix $prefix (once, about 15 s)"
    # Made beside its place and moved there when complete, so that an
    # interrupted run leaves no half-made prefix at $prefix.
    mkdir -p "$(dirname "$prefix")"
    making=$(mktemp -d "$prefix.making.XXXXXX")
    wine_env_init_prefix "$making" || exit 1
    touch "$making/.kirva-prefix"
    [[ -d $prefix ]] && rmdir "$prefix" # the empty folder checked above
    mv "$making" "$prefix"
    making=""
fi
# Prefixes made before Wine's fonts were part of a new prefix get them now.
wine_env_install_fonts "$prefix" || exit 1
export WINEPREFIX=$prefix
wine_env_exports
# Prefixes made before the font replacements were complete get them now.
wine_env_add_font_replacements "$prefix" || exit 1

if [[ -n $screenshot ]]; then
    mkdir -p "$(dirname "$screenshot")"
    bmp=$(mktemp "${TMPDIR:-/tmp}/kirva-shot.XXXXXX.bmp")
    # A virtual desktop, so that Wine draws the window's frame and title bar
    # even without a window manager. The driver starts the tool, waits for its
    # window, saves it as shown on the screen and closes the tool again.
    # The driver writes its report to a file, shown here: Wine 10 passes no
    # standard output through the virtual desktop's explorer.
    report=$(mktemp "${TMPDIR:-/tmp}/kirva-shot.XXXXXX.txt")
    status=0
    timeout --kill-after=10 120 wine explorer /desktop=kirva,1024x768 \
        "$(wine_env_to_windows "$driver")" screenshot "$(wine_env_to_windows "$exe")" "$(wine_env_to_windows "$bmp")" \
        "$(wine_env_to_windows "$report")" || status=$?
    cat "$report"
    rm -f "$report"
    report=""
    if ((status != 0)); then
        # Wine's explorer ends with 0 whatever the driver's result, which the
        # report and the picture tell; a status here is the time limit (124)
        # or the desktop itself failing to start, and all there is to go on.
        say "taking the screenshot failed (exit status $status)"
        rm -f "$bmp"
        exit 1
    fi
    if [[ ! -s $bmp ]]; then
        say "no screenshot was written (the check that failed is above)"
        rm -f "$bmp"
        exit 1
    fi
    # Converted beside its place and moved there whole, so that a failed
    # conversion leaves the old picture as it was.
    partial=$(mktemp "$(dirname "$screenshot")/.kirva-shot.XXXXXX.png")
    if ! convert "$bmp" "$partial"; then
        say "converting the screenshot failed"
        rm -f "$bmp"
        exit 1
    fi
    # mktemp makes the file readable by its owner only; the picture gets the
    # mode any new file of the user gets.
    chmod "$(printf '%o' $((0666 & ~$(umask))))" "$partial"
    mv "$partial" "$screenshot"
    partial=""
    rm -f "$bmp"
    say "screenshot of the window saved to $screenshot"
fi

if ((own_xvfb)); then
    exit 0
fi
say "close the window to end"
wine "$exe"
