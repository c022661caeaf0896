#!/usr/bin/env bash
# The LV2 plug-in in a headless Ardour 7 session (ardour7-lua, Dummy backend): a track gets the mono
# plug-in, a factory preset is loaded from the host's preset list, one port is set, the session is saved,
# closed and loaded again. Checks that the ports survive the reload and that the plug-in's state document
# (in the session's plugins folder) agrees with the port values Ardour stored, after the save and after a
# second save of the reloaded session.
# Needs the ardour package (not installed by setup.sh: it is large and CI does not run this).
# Usage: scripts/lv2-ardour-check.sh [BUILD_DIR] [OUT_DIR]   (defaults: build, a new folder under /tmp)
set -euo pipefail
root=$(cd "$(dirname "$0")/.." && pwd)
build=$(cd "${1:-$root/build}" && pwd)
out=${2:-$(mktemp -d /tmp/lv2-ardour-check.XXXXXX)}
mkdir -p "$out"
out=$(cd "$out" && pwd)
cmake --build "$build" --target orvo_lv2_bundle >/dev/null

preset=${PRESET:-Lead}
# Ardour hides its Dummy backend unless its configuration says otherwise; a scratch HOME keeps the
# user's own configuration untouched.
export HOME=$out/home LV2_PATH=$build/lv2:/usr/lib/lv2
mkdir -p "$HOME/.config/ardour7"
echo '<Ardour><Config><Option name="hide-dummy-backend" value="0"/></Config></Ardour>' \
  >"$HOME/.config/ardour7/config"
rm -rf "$out/session"

cat >"$out/check.lua" <<EOF
AudioEngine:set_backend("None (Dummy)", "", "")
assert(create_session("$out/session", "orvo", 48000), "no session")
local track = Session:new_audio_track(1, 2, nil, 1, "Guitar", ARDOUR.PresentationInfo.max_order,
                                      ARDOUR.TrackMode.Normal, true):front()
local p = ARDOUR.LuaAPI.new_plugin(Session, "urn:tarvik:tarvikorvo:mono", ARDOUR.PluginType.LV2, "")
assert(not p:isnil(), "Ardour does not find the plug-in")
track:add_processor_by_index(p, 1, nil, true)
local plug = p:to_insert():plugin(0)
local record = plug:preset_by_label("$preset")
assert(record and plug:load_preset(record), "preset $preset does not load")
-- Sustain (the third control) away from every factory value.
ARDOUR.LuaAPI.set_processor_param(p, 2, 33)
-- Ardour hands a control's value to the plug-in's port in its next process cycle.
ARDOUR.LuaAPI.usleep(300000)
local function ports(tag, proc)
  local line = tag
  for i = 0, 7 do line = line .. " " .. ARDOUR.LuaAPI.get_processor_param(proc, i, true) end
  print(line)
end
ports("ports-saved", p)
Session:save_state("", false, false, false, false, false)
close_session()
assert(load_session("$out/session", "orvo"), "the session does not load")
local reloaded = Session:route_by_name("Guitar"):nth_plugin(0)
ARDOUR.LuaAPI.usleep(300000)
ports("ports-reloaded", reloaded)
Session:save_state("", false, false, false, false, false)
close_session()
EOF

timeout 120 ardour7-lua "$out/check.lua" >"$out/ardour.log" 2>&1
grep '^ports-' "$out/ardour.log"
saved=$(grep '^ports-saved' "$out/ardour.log" | cut -d' ' -f2-)
reloaded=$(grep '^ports-reloaded' "$out/ardour.log" | cut -d' ' -f2-)
[ -n "$saved" ] && [ "$saved" = "$reloaded" ] || { echo "FAIL: the ports changed across the reload"; exit 1; }

# Ardour's stored port values, in port order, and each state document's values, in parameter order
# (the same order).
stored=$(grep -o '<Port symbol="[a-z_]*" value="[^"]*"/>' "$out/session/orvo.ardour" | grep -v '"enabled"' |
  sed -E 's/.*value="([^"]*)".*/\1/' | awk '{printf "%g ", $1}')
echo "Ardour's session file: $stored"
status=0
for state in "$out"/session/plugins/*/state*/state.ttl; do
  document=$(grep -o '"value":[-0-9.e]*' "$state" | cut -d: -f2 | awk '{printf "%g ", $1}')
  echo "state document ${state#"$out"/session/}: $document"
  [ "$document" = "$stored" ] || { echo "FAIL: the state document disagrees with the ports"; status=1; }
done
[ $status = 0 ] && echo "preset $preset, Sustain 33: ports, session file and state documents agree"
exit $status
