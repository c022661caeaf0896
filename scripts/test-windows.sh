#!/usr/bin/env bash
# The Windows stage of CI: cross-builds the module, orvo-host.exe and the tests (scripts/build-windows.sh),
# runs the tests under Wine, checks the DLL's exports and imports, and compares orvo-host.exe's renders and
# snapshot with the Linux build's. Usage: scripts/test-windows.sh [LINUX_BUILD_DIR] [WINDOWS_BUILD_DIR]
# The Linux build (default ./build) must already hold orvo-host and the module.
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
linux=${1:-$root/build}
win=${2:-$root/build-win}

"$root/scripts/build-windows.sh" "$win"
# Absolute from here on: Wine wants an absolute prefix, and the comparisons run in a folder of their own.
win=$(cd "$win" && pwd)
linux=$(cd "$linux" && pwd)

export WINEPREFIX=$win/wine-prefix WINEDEBUG=-all WINEDLLOVERRIDES="mscoree,mshtml="
trap 'echo "test-windows: failed at line $LINENO" >&2' ERR
# Windows need a display under Wine; a private one, so that nothing on the machine's displays is touched.
display=:$((90 + RANDOM % 100))
Xvfb "$display" -screen 0 1280x1024x24 -nolisten tcp >/dev/null 2>&1 &
xvfb=$!
export DISPLAY=$display
cleanup() {
  wineserver -k </dev/null >/dev/null 2>&1 || true
  kill "$xvfb" 2>/dev/null || true
}
trap cleanup EXIT
# The Wine server is started first, kept running and detached from the output: each program started under
# ctest then finds it instead of starting one and waiting for it to time out.
# One left over from an interrupted run of this prefix is ended first.
wineserver -k </dev/null >/dev/null 2>&1 || true
mkdir -p "$WINEPREFIX"  # the server starts in the prefix, which wineboot fills on the first run
wineserver -p </dev/null >/dev/null 2>&1
wineboot -i </dev/null >/dev/null 2>&1

# The DLL: a PE32+ DLL exporting exactly the seven entry points and importing only system libraries.
dll=$win/bin/TarvikOrvo.aaxplugin
dump=$(x86_64-w64-mingw32-objdump -p "$dll")
grep -q '^Magic.*20b.*PE32+' <<<"$dump" || { echo "test-windows: $dll is not PE32+" >&2; exit 1; }
exports=$(sed -n '/\[Ordinal\/Name Pointer\] Table/,/^$/p' <<<"$dump" | sed -n 's/^\s*\[ *[0-9]*\] //p' | sort | tr '\n' ' ')
expected="ACFCanUnloadNow ACFGetClassFactory ACFGetSDKVersion ACFRegisterComponent ACFRegisterPlugin ACFShutdown ACFStartup "
[ "$exports" = "$expected" ] || { echo "test-windows: the DLL exports: $exports" >&2; exit 1; }
imports=$(sed -n 's/^\s*DLL Name: //p' <<<"$dump" | sort -f | tr '\n' ' ')
for name in $imports; do
  case ${name,,} in
    kernel32.dll | user32.dll | gdi32.dll | advapi32.dll | msvcrt.dll | msimg32.dll) ;;
    *) echo "test-windows: the DLL imports $name, not a system library" >&2 && exit 1 ;;
  esac
done
echo "test-windows: $(stat -c %s "$dll") bytes, PE32+, exports $exports; imports $imports"

# The tests under Wine. Left out, by name:
#   editor_test window tests (EditorWindowTest), editor_e2e_test (EditorE2E), aax_editor_bridge_test: drive
#     the editor through the Linux layer's headless view, which the Windows build does not have (the host's
#     own view is tested below instead).
#   ModuleResources.LoadRegisters..., Png.LoadsFromModuleResources and three EditorLayout tests register
#     pictures at run time under a made-up module handle; Windows reads resources from the module's own
#     resource section only.
excluded='^(EditorWindowTest\.|EditorE2E\.|EditorBridge|ModuleResources\.LoadRegisters|Png\.LoadsFromModuleResources$'
excluded+='|EditorLayout\.(BuildsTheElevenControlsInOrder|DraggingLevelUpRaisesItByAQuarterPerHundredPixels|DoubleClicks)$)'
(cd "$win" && nice ctest --output-on-failure -j "$(nproc)" --timeout 600 -E "$excluded")

# Renders: orvo-host.exe under Wine gives the Linux build's output bit for bit.
work=$win/compare
mkdir -p "$work"
python3 "$root/scripts/test-signal.py" "$work/mono.wav" 1
python3 "$root/scripts/test-signal.py" "$work/stereo.wav" 2
for input in mono stereo; do
  for hiss in off on; do
    (cd "$work" && "$linux/bin/orvo-host" render "$input.wav" "$input-$hiss-linux.wav" --set "Analog Hiss=$hiss" \
      >/dev/null)
    (cd "$work" && wine "$win/bin/orvo-host.exe" render "$input.wav" "$input-$hiss-windows.wav" \
      --set "Analog Hiss=$hiss" >/dev/null)
    # The format and the samples; the PEAK chunk carries the time of writing and differs between any two runs.
    python3 - "$work/$input-$hiss-linux.wav" "$work/$input-$hiss-windows.wav" <<'PY'
import struct, sys
def chunks(path):
    d, pos, out = open(path, "rb").read(), 12, {}
    while pos < len(d):
        n = struct.unpack("<I", d[pos + 4:pos + 8])[0]
        out[d[pos:pos + 4]] = d[pos + 8:pos + 8 + n]
        pos += 8 + n + (n & 1)
    return out
a, b = chunks(sys.argv[1]), chunks(sys.argv[2])
sys.exit(0 if all(a.get(k) == b.get(k) for k in (b"fmt ", b"data")) else 1)
PY
    echo "test-windows: render $input, hiss $hiss: the same samples"
  done
done

# The snapshot equals the Linux one outside the version label, whose text the system's GDI draws (its
# glyphs are not those of the Linux layer's font rasteriser).
(cd "$work" && "$linux/bin/orvo-host" snapshot linux.png >/dev/null && wine "$win/bin/orvo-host.exe" snapshot windows.png >/dev/null)
differing=$(python3 "$root/scripts/png-diff.py" "$work/linux.png" "$work/windows.png" || true)
[ "$differing" = "231 433 261 441" ] || { echo "test-windows: the snapshots differ at: $differing" >&2; exit 1; }
echo "test-windows: snapshot: the same pixels outside the version label (231,433)-(261,441)"

# edit: a click on the foot switch of the real window turns bypass on (wineserver -k ends the program).
(cd "$work" && timeout 60 wine "$win/bin/orvo-host.exe" edit >edit.log 2>&1 &)
for _ in $(seq 60); do
  window=$(xdotool search --name '^TarvikOrvo$' 2>/dev/null | head -n 1 || true)
  [ -n "$window" ] && break
  sleep 0.5
done
[ -n "$window" ] || { echo "test-windows: the edit window did not appear" >&2; exit 1; }
sleep 1
xdotool mousemove --window "$window" 155 350 click 1
for _ in $(seq 20); do grep -q "Bypass: on" "$work/edit.log" && break; sleep 0.5; done
grep -q "Bypass: on" "$work/edit.log" || { echo "test-windows: no \"Bypass: on\" after the click" >&2; exit 1; }
echo "test-windows: edit: a click on the foot switch printed \"Bypass: on\""
