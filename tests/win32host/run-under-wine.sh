#!/usr/bin/env bash
# Runs a cross-compiled console test program under Wine in a throwaway
# session with the Japanese locale (ANSI code page 932).
#
#   run-under-wine.sh [--dpi N] [--plant DLL] <program.exe> [arguments...]
#
#   --dpi N      the session runs at N dpi (LogPixels, what the display's
#                scale sets on Windows); the program gets KIRVA_SYSTEM_DPI=N,
#                so that it can tell that it does.
#   --plant DLL  the program runs from a copy in a folder of the session, with
#                the file DLL beside it, and the session loads a DLL of that
#                name native-first, as Windows loads a DLL that is not a
#                KnownDLL: a load that searches the exe's folder takes the
#                plant. The program gets KIRVA_PLANTED_DLL=<its file name>.
set -u

dpi=""
plant=""
while (($# > 0)); do
    case $1 in
        --dpi) dpi=${2:-}; shift 2 || break ;;
        --plant) plant=${2:-}; shift 2 || break ;;
        *) break ;;
    esac
done
if (($# < 1)) || [[ -n $dpi && ! $dpi =~ ^[1-9][0-9]*$ ]] || [[ -n $plant && ! -f $plant ]]; then
    echo "usage: $0 [--dpi N] [--plant DLL] <program.exe> [arguments...]" >&2
    exit 2
fi

here=$(cd "$(dirname "$0")" && pwd)
source "$here/../wine/wine-env.sh"

trap wine_env_stop EXIT
wine_env_start || exit 1

program=$1
shift
if [[ -n $dpi ]]; then
    for key in 'HKCU\Control Panel\Desktop' 'HKCU\Software\Wine\Fonts'; do
        if ! timeout --kill-after=5 60 wine reg add "$key" /v LogPixels /t REG_DWORD /d "$dpi" /f >/dev/null 2>&1; then
            echo "run-under-wine: could not set LogPixels $dpi in $key" >&2
            exit 1
        fi
    done
    export KIRVA_SYSTEM_DPI=$dpi
fi
if [[ -n $plant ]]; then
    folder=$WINE_ENV_DIR/planted
    name=${plant##*/}
    mkdir -p "$folder" && cp "$program" "$plant" "$folder/" || exit 1
    program=$folder/${program##*/}
    export WINEDLLOVERRIDES="$WINEDLLOVERRIDES;${name%.dll}=n,b"
    export KIRVA_PLANTED_DLL=$name
fi
timeout --kill-after=5 150 wine "$program" "$@"
