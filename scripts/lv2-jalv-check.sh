#!/usr/bin/env bash
# The pedal's LV2 interface embedded in jalv.gtk3, driven as a user would, on a private X server (Xvfb)
# and a private dummy JACK server:
#   1. drag Level up and click the foot switch, save the state from jalv's File menu, and check that the
#      saved ports moved (Level above its default, Bypass on) and that the state document agrees with them;
#   2. pick a factory preset from jalv's Presets menu, save again, check that every port has that preset's
#      value, and that the Level knob and the lamp are drawn differently than before.
# Screenshots (PNG) and the saved states stay in OUT_DIR. Needs jalv, jackd2, xvfb, xdotool, x11-apps.
# Usage: scripts/lv2-jalv-check.sh [BUILD_DIR] [OUT_DIR]   (defaults: build, a new folder under /tmp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$(mktemp -d /tmp/lv2-jalv-check.XXXXXX)}
mkdir -p "$out"
cmake --build "$build" --target orvo_lv2_bundle >/dev/null

uri=urn:tarvik:tarvikorvo:mono
display=:$((90 + $$ % 100))
server=orvo-jalv-$$
export DISPLAY=$display JACK_DEFAULT_SERVER=$server LV2_PATH=$build/lv2:/usr/lib/lv2 GSETTINGS_BACKEND=memory
pids=()
cleanup() { for p in "${pids[@]}"; do kill "$p" 2>/dev/null || true; done; }
trap cleanup EXIT

Xvfb "$display" -screen 0 1024x768x24 >"$out/xvfb.log" 2>&1 &
pids+=($!)
jackd -n "$server" -d dummy -r 48000 -p 256 >"$out/jackd.log" 2>&1 &
pids+=($!)
sleep 2
jalv.gtk3 "$uri" >"$out/jalv.log" 2>&1 &
pids+=($!)

window_named() { # waits for a window with this exact name and prints its id
  for _ in $(seq 50); do
    id=$(xdotool search --name "^$1\$" 2>/dev/null | head -1) && [ -n "$id" ] && echo "$id" && return
    sleep 0.2
  done
  echo "no window named '$1'" >&2
  return 1
}
# xwd to PNG (ZPixmap, 32 bits per pixel), optionally cropped to X,Y,W,H; no image tools needed.
png() { # png WINDOW FILE [X,Y,W,H]
  xwd -id "$1" -silent | python3 -c '
import struct, sys, zlib
data = sys.stdin.buffer.read()
h = struct.unpack(">25I", data[:100])
off = h[0] + h[19] * 12
x, y, w, hh = (int(v) for v in sys.argv[2].split(",")) if len(sys.argv) > 2 else (0, 0, h[4], h[5])
rows = []
for r in range(y, y + hh):
    line = data[off + r * h[12] + x * 4: off + r * h[12] + (x + w) * 4]
    rows.append(b"\0" + b"".join(bytes((line[i + 2], line[i + 1], line[i])) for i in range(0, len(line), 4)))
def chunk(t, d):
    return struct.pack(">I", len(d)) + t + d + struct.pack(">I", zlib.crc32(t + d) & 0xffffffff)
open(sys.argv[1], "wb").write(b"\x89PNG\r\n\x1a\n" + chunk(b"IHDR", struct.pack(">IIBBBBB", w, hh, 8, 2, 0, 0, 0))
                              + chunk(b"IDAT", zlib.compress(b"".join(rows))) + chunk(b"IEND", b""))
' "$2" ${3:-}
}
# jalv's File > Save: the file chooser takes a folder name; jalv writes state.ttl into it.
save_state() {
  xdotool mousemove 14 12 click 1
  sleep 0.8
  xdotool mousemove 40 37 click 1
  chooser=$(window_named "Save State")
  sleep 1
  xdotool windowfocus --sync "$chooser" 2>/dev/null || true
  xdotool type --delay 20 "$1"
  sleep 0.5 # typed text reaches the chooser's name field only after it settles
  xdotool key Return
  for _ in $(seq 25); do [ -f "$1/state.ttl" ] && return; sleep 0.2; done
  echo "jalv saved no state in $1" >&2
  return 1
}
# Ports and the document's values of a saved state, one "symbol value" line each (document names are
# turned into port symbols), so the two can be compared.
ports_of() { grep -A1 'lv2:symbol' "$1" | paste - - - | sed -E 's/.*"([a-z_]+)".*pset:value ([-0-9.e]+).*/\1 \2/' | sort; }
document_of() {
  grep -o '{"name":"[^"]*","value":[-0-9.e]*}' "$1" |
    sed -E 's/\{"name":"([^"]*)","value":([-0-9.e]+)\}/\1 \2/' |
    awk '{v=$NF; $NF=""; n=tolower($0); sub(/ $/,"",n); gsub(/[ \/]/,"_",n)
          print n, v}' | sort
}
agree() { # ports and document hold the same values (to float precision)
  join <(ports_of "$1") <(document_of "$1") | awk '{ d=$2-$3; if (d<0) d=-d; if (d>1e-4) { print "disagree:", $0; bad=1 } }
    END { exit bad }'
}
port() { ports_of "$1" | awk -v s="$2" '$1==s {print $2}'; }

top=$(window_named "TarvikOrvo Mono")
sleep 2
png "$top" "$out/1-opened.png"
# The editor sits below jalv's menu bar (25 pixels without a window manager); Level's knob centre is at
# (65, 67) of the editor, the lamp at (158, 38) and the foot switch at (155, 350).
xdotool mousemove 65 92 mousedown 1 sleep 0.2 mousemove 65 85 sleep 0.1 mousemove 65 75 sleep 0.1 \
  mousemove 65 65 sleep 0.2 mouseup 1
sleep 0.3
xdotool mousemove 155 375 click 1
sleep 0.5
png "$top" "$out/2-dragged.png"
save_state "$out/after-drag"
level=$(port "$out/after-drag/state.ttl" level)
bypass=$(port "$out/after-drag/state.ttl" bypass)
echo "after the drag and the click: level $level (default 70), bypass $bypass"
awk -v l="$level" -v b="$bypass" 'BEGIN { exit !(l > 70.5 && b == 1) }' || { echo "FAIL: the ports did not follow the UI"; exit 1; }
agree "$out/after-drag/state.ttl" && echo "  the state document agrees with the ports"

# Presets menu: the item five rows below the two menu commands and the separator.
xdotool mousemove 52 12 click 1
sleep 0.8
menu=$(xdotool search --onlyvisible --name '^jalv.gtk3$' 2>/dev/null | while read -r w; do
  if xdotool getwindowgeometry "$w" | grep -q 'Position: 39,25'; then echo "$w"; fi; done | head -1)
[ -n "$menu" ] && png "$menu" "$out/3-presets-menu.png"
xdotool mousemove 119 188 click 1
sleep 1
png "$top" "$out/4-preset.png"
save_state "$out/after-preset"
agree "$out/after-preset/state.ttl" && echo "  after the preset, the state document agrees with the ports"
presets=$build/lv2/tarvikorvo.lv2/presets.ttl
found=""
for p in $(grep -o "^<$uri#[a-z-]*>" "$presets" | tr -d '<>'); do
  expected=$(sed -n "\|^<$p>|,/^\$/p" "$presets" | grep -o '"[a-z_]*" ; pset:value [-0-9.e]*' |
    sed -E 's/"([a-z_]*)" ; pset:value (.*)/\1 \2/' | sort)
  got=$(ports_of "$out/after-preset/state.ttl" | grep -v '^enabled ' | awk '{printf "%s %g\n", $1, $2}')
  [ "$(echo "$expected" | awk '{printf "%s %g\n", $1, $2}')" = "$got" ] && found=$p
done
[ -n "$found" ] || { echo "FAIL: the ports after the preset match no factory preset"; exit 1; }
echo "after Presets > ${found#*#}: every port has the preset's value"
python3 - "$out/2-dragged.png" "$out/4-preset.png" <<'EOF'
import sys, zlib
def pixels(path):
    data = open(path, "rb").read()
    w = int.from_bytes(data[16:20], "big")
    i, idat = 8, b""
    while i < len(data):
        n = int.from_bytes(data[i:i + 4], "big")
        if data[i + 4:i + 8] == b"IDAT": idat += data[i + 8:i + 8 + n]
        i += 12 + n
    raw = zlib.decompress(idat)
    return raw, w * 3 + 1
a, stride = pixels(sys.argv[1])
b, _ = pixels(sys.argv[2])
def region(raw, x, y, w, h):  # editor coordinates, 25 pixels of menu bar above
    return [raw[(y + 25 + r) * stride + 1 + x * 3:(y + 25 + r) * stride + 1 + (x + w) * 3] for r in range(h)]
for name, box in (("Level knob", (35, 37, 60, 60)), ("lamp", (148, 28, 20, 20))):
    moved = region(a, *box) != region(b, *box)
    print(f"  {name} redrawn after the preset: {'yes' if moved else 'NO'}")
    if not moved: sys.exit(1)
EOF
echo "screenshots and states in $out"
