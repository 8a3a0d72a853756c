# Shared by the checks that run the Windows programs under Wine (sourced, not
# run): what they install, a fresh Wine prefix, a display, and the verdicts.
#
#   . tests/wine/lib.sh
#   wine_packages xvfb xdotool         # installs what is missing (as root)
#   wine_prefix "$out/prefix"          # a fresh prefix: $WINEPREFIX, $HOME beside it
#   wine_display "$out"                # Xvfb with a free display: $DISPLAY
#   ok "..."; bad "..."; wine_end      # verdicts; wine_end ends the prefix, exits
#
# The programs come from the folder that tools/build-windows lays out,
# $PUENTE_WINDOWS (build-win/PuenteHoralisZelta by default).

wine_packages() {
  _missing=""
  for _p in wine wine64 "$@"; do
    dpkg-query -W -f='${Status}' "$_p" 2>/dev/null | grep -q "install ok installed" || _missing="$_missing $_p"
  done
  if [ -n "$_missing" ]; then
    echo "Instalando:$_missing"
    DEBIAN_FRONTEND=noninteractive apt-get update -q
    DEBIAN_FRONTEND=noninteractive apt-get install -y -q --no-install-recommends $_missing
  fi
  wine=$(command -v wine || echo /usr/lib/wine/wine64)
  wineserver=$(command -v wineserver || echo /usr/lib/wine/wineserver64)
}

# A fresh prefix, with no Mono or Gecko, no debug output, no menu entries or
# links written outside it (HOME is a scratch folder beside it), Wine's own
# fonts in C:\windows\Fonts (Debian's Wine does not look in its font folder:
# without them the title bar's buttons are letters and "MS Sans Serif" is
# missing), and Wine's missing Arial (the font Qt asks for first) replaced by
# Liberation Sans when there.
wine_prefix() {
  WINEPREFIX=$1
  WINEDEBUG=-all
  WINEDLLOVERRIDES="mscoree,mshtml=;winemenubuilder.exe=d"
  HOME=$(dirname "$WINEPREFIX")/home
  export WINEPREFIX WINEDEBUG WINEDLLOVERRIDES HOME
  rm -rf "$WINEPREFIX"
  mkdir -p "$HOME"
  "$wine" wineboot --init > "$WINEPREFIX.wineboot.log" 2>&1
  if [ -d /usr/share/wine/fonts ]; then
    cp /usr/share/wine/fonts/* "$WINEPREFIX/drive_c/windows/Fonts/"
  fi
  if [ -d /usr/share/fonts/truetype/liberation2 ]; then
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v Arial /d 'Liberation Sans' /f > /dev/null 2>&1 || true
    "$wine" reg add 'HKCU\Software\Wine\Fonts\Replacements' /v 'Segoe UI' /d 'Liberation Sans' /f > /dev/null 2>&1 || true
  fi
  "$wineserver" -w
}

# Xvfb on a display number it chooses itself; ended when the script ends.
wine_display() {
  rm -f "$1/display"
  Xvfb -displayfd 3 -screen 0 1024x768x24 -nolisten tcp 3>"$1/display" > "$1/xvfb.log" 2>&1 &
  _xvfb=$!
  trap 'kill $_xvfb 2>/dev/null || true' EXIT
  trap 'exit 130' INT TERM
  for _ in $(seq 1 100); do [ -s "$1/display" ] && break; sleep 0.1; done
  DISPLAY=:$(head -1 "$1/display")
  export DISPLAY
}

fail=0
bad() { printf 'FALLO: %s\n' "$*" >&2; fail=1; }
ok() { printf 'ok: %s\n' "$*"; }

wine_end() {
  "$wineserver" -k 2>/dev/null || true
  exit "$fail"
}
