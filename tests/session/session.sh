#!/usr/bin/env bash
# A person's session with the real analyser: an X server of its own (Xvfb),
# keyboard and mouse from outside (xdotool), the clipboard read back (xclip),
# a screenshot after every step in the output folder, each window checked
# to show more than one colour (painted, not left black).
#   session.sh <Korvex binary> <output folder> <screen_shot binary>
# Exit 77 (skipped) when the X tools are missing.
set -uo pipefail

KORVEX="$1"
OUT="$2"
SCREEN_SHOT="$3"
for tool in Xvfb xdotool xclip pngtopnm pamcut ppmhist sox soxi; do
  if ! command -v "$tool" >/dev/null; then
    echo "skipped: $tool is missing"
    exit 77
  fi
done

rm -rf "$OUT"
mkdir -p "$OUT/home" "$OUT/runtime" "$OUT/work"
chmod 0700 "$OUT/runtime"
failures=0
step=0

fail() {
  echo "FAILED: $*"
  failures=$((failures + 1))
}

cleanup() {
  [[ -n "${KORVEX_PID:-}" ]] && kill -9 "$KORVEX_PID" 2>/dev/null
  [[ -n "${XVFB_PID:-}" ]] && kill "$XVFB_PID" 2>/dev/null
  wait 2>/dev/null
}
trap cleanup EXIT

# The server picks a free display and tells its number.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp 3>"$OUT/display" >"$OUT/xvfb.log" 2>&1 &
XVFB_PID=$!
display=""
for _ in $(seq 100); do
  display=$(tr -dc 0-9 <"$OUT/display" 2>/dev/null)
  [[ -n "$display" ]] && break
  sleep 0.1
done
[[ -n "$display" ]] || { echo "Xvfb did not start"; cat "$OUT/xvfb.log"; exit 1; }
export DISPLAY=":$display"

# The last screenshot taken.
SHOT=""
shot() {
  step=$((step + 1))
  SHOT="$OUT/$(printf '%02d-%s.png' "$step" "$1")"
  XDG_RUNTIME_DIR="$OUT/runtime" QT_QPA_PLATFORM=xcb "$SCREEN_SHOT" "$SHOT" 2>>"$OUT/screen_shot.err" ||
    fail "no screenshot $SHOT"
}

# The number of colours in a rectangle (x y width height) of the last
# screenshot, cut to the screen.
colours_in() {
  local x=$1 y=$2 w=$3 h=$4
  ((x < 0)) && { w=$((w + x)); x=0; }
  ((y < 0)) && { h=$((h + y)); y=0; }
  ((x + w > 1600)) && w=$((1600 - x))
  ((y + h > 1000)) && h=$((1000 - y))
  ((w > 0 && h > 0)) || { echo 0; return; }
  pngtopnm "$SHOT" 2>/dev/null | pamcut "$x" "$y" "$w" "$h" 2>/dev/null | ppmhist -noheader 2>/dev/null | wc -l
}

# Fails unless window $1 ($2 names it) shows a painted picture in the last
# screenshot: a window never painted is one colour (black) on this server.
check_painted() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  local n
  n=$(colours_in "${X:-0}" "${Y:-0}" "${WIDTH:-0}" "${HEIGHT:-0}")
  ((n > 8)) || fail "$2 is not painted in $(basename "$SHOT") ($n colours)"
}

# Lets the window's timers and repaints run.
settle() { sleep "${1:-0.7}"; }

clipboard() { xclip -o -selection clipboard 2>/dev/null; }

# The value of key $2 in section $1 of an INI-shaped text on stdin.
ini_value() {
  awk -v s="[$1]" -v k="$2" '$0 == s { f = 1; next } /^\[/ { f = 0 } f && index($0, k "=") == 1 { sub(/^[^=]*=/, ""); sub(/\r$/, ""); print; exit }'
}

sox -n -r 44100 -c 1 -b 16 "$OUT/work/tone.wav" synth 2 sine 440 vol 0.5

INI="$OUT/Korvex.ini"
cat >"$INI" <<'EOF'
[Accelerator]
EditCopyRange=Ctrl+Shift+C
EditPasteRange=Ctrl+Shift+V
FileSaveFreq=Ctrl+Shift+E
ToolSineWave=Ctrl+Shift+G
EOF

# No sound server: the virtual device captures a 1 kHz sine.
env HOME="$OUT/home" XDG_CONFIG_HOME="$OUT/home/.config" XDG_RUNTIME_DIR="$OUT/runtime" \
  PULSE_SERVER="unix:$OUT/runtime/none" KORVEX_VIRTUAL_SOUND=sine:1000 QT_QPA_PLATFORM=xcb \
  "$KORVEX" -I "$INI" "$OUT/work/tone.wav" >"$OUT/korvex.out" 2>"$OUT/korvex.err" &
KORVEX_PID=$!

WIN=""
for _ in $(seq 100); do
  WIN=$(xdotool search --onlyvisible --name '^Korvex' 2>/dev/null | head -1)
  [[ -n "$WIN" ]] && break
  sleep 0.1
done
if [[ -z "$WIN" ]]; then
  echo "the main window did not appear"
  cat "$OUT/korvex.err"
  exit 1
fi
xdotool windowsize --sync "$WIN" 1000 800 2>/dev/null || xdotool windowsize "$WIN" 1000 800
xdotool windowmove "$WIN" 0 0
xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
settle 1.5
shot opened
check_painted "$WIN" "the main window"

# Points inside the window, relative to its top-left corner.
click_at() {
  xdotool mousemove --window "$WIN" "$1" "$2" click "${3:-1}"
  settle
}
key() {
  xdotool key --window "$WIN" --clearmodifiers "$@"
  settle
}

copy_range() {
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  key ctrl+shift+c
  clipboard
}

# The tab row: live view, recording, then one tab per file.
TAB_Y=105
click_at 58 "$TAB_Y"
shot live-tab
live=$(copy_range)
echo "$live" >"$OUT/range-live.txt"
[[ "$(ini_value TimeGraph MaxTime <<<"$live")" == "0" ]] || fail "live tab: copied range is not the live view's: $live"

click_at 210 "$TAB_Y"
shot file-tab
file=$(copy_range)
echo "$file" >"$OUT/range-file.txt"
[[ "$(ini_value TimeGraph MaxTime <<<"$file")" == "2" ]] || fail "file tab: copied range does not span the 2 s file: $file"
[[ "$(ini_value FrequencyGraph MaxFrequency <<<"$file")" == "22050" ]] || fail "file tab: maximum frequency: $file"

# Ctrl+wheel over the frequency graph zooms its value axis.
xdotool mousemove --window "$WIN" 600 420
xdotool keydown ctrl
for _ in 1 2 3; do xdotool click 4; done
xdotool keyup ctrl
settle
shot wheel-zoom
zoomed=$(copy_range)
echo "$zoomed" >"$OUT/range-zoomed.txt"
before=$(awk '/^\[FrequencyGraph\]/{f=1} f && /^MaxValue=/{print; exit}' <<<"$file")
after=$(awk '/^\[FrequencyGraph\]/{f=1} f && /^MaxValue=/{print; exit}' <<<"$zoomed")
[[ -n "$after" && "$after" != "$before" ]] || fail "Ctrl+wheel over the frequency graph did not zoom: $zoomed"

# Pasting the whole-file range back restores it.
printf '%s' "$file" | xclip -selection clipboard >/dev/null 2>&1
key ctrl+shift+v
shot pasted
[[ "$(copy_range)" == "$file" ]] || fail "pasting the copied range did not restore it"

# A click on the file's time graph places the data cursor; five wheel notches
# down step it on, and its band on the graph moves with it.
time_graph() { pngtopnm "$SHOT" 2>/dev/null | pamcut -left 140 -top 125 -width 830 -height 160 | md5sum; }
click_at 300 200
shot cursor-placed
placed=$(time_graph)
xdotool mousemove --window "$WIN" 300 200
for _ in 1 2 3 4 5; do xdotool click 5; done
settle
shot cursor-stepped
[[ "$(time_graph)" != "$placed" ]] || fail "five wheel notches over the time graph left the cursor where it was"

# A larger window: every pane is laid out and painted again at the new size,
# so the strips the window gained show the graphs and the status bar.
xdotool windowsize --sync "$WIN" 1200 900 2>/dev/null || xdotool windowsize "$WIN" 1200 900
settle 1.5
shot resized
check_painted "$WIN" "the resized main window"
(($(colours_in 1000 0 200 900) > 8)) || fail "the strip the main window gained on the right is not painted"
(($(colours_in 0 800 1200 100) > 8)) || fail "the strip the main window gained at the bottom is not painted"
xdotool windowsize --sync "$WIN" 1000 800 2>/dev/null || xdotool windowsize "$WIN" 1000 800
settle

# A window other than the main one (a dialog or a message box): its id.
wait_other_window() {
  local w
  for _ in $(seq 100); do
    for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
      [[ "$w" != "$WIN" ]] || continue
      local g
      g=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ { print $2 }')
      # Qt's helper windows are a few pixels big.
      [[ "${g%x*}" -gt 50 ]] 2>/dev/null && { echo "$w"; return 0; }
    done
    sleep 0.1
  done
  return 1
}
# Types a full path into a file dialog's name field and accepts it.
answer_file_dialog() {
  local dialog="$1" path="$2"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
  settle 0.5
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$path"
  xdotool key --clearmodifiers Return
  settle 1
}

# The spectrum of the shown file as text.
CSV="$OUT/work/spectrum.csv"
key ctrl+shift+e
if dialog=$(wait_other_window); then
  settle 2
  shot export-dialog
  check_painted "$dialog" "the export's file dialog"
  answer_file_dialog "$dialog" "$CSV"
  shot exported
else
  fail "the frequency export asked for no file name"
fi
if [[ -s "$CSV" ]]; then
  # The strongest bin of a 440 Hz tone lies within a bin (about 21.5 Hz) of it.
  peak=$(awk -F, 'NR > 1 && $2 + 0 > best { best = $2 + 0; f = $1 + 0 } END { print f }' "$CSV")
  awk -v f="$peak" 'BEGIN { exit !(f > 418 && f < 462) }' || fail "the exported spectrum peaks at $peak Hz, not 440 Hz"
else
  fail "no spectrum file was written"
fi

# A test signal through its dialog, with the dialog's defaults.
xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
key ctrl+shift+g
if dialog=$(wait_other_window); then
  settle 2
  shot signal-dialog
  check_painted "$dialog" "the test-signal dialog"
  xdotool windowfocus --sync "$dialog" 2>/dev/null || xdotool windowfocus "$dialog"
  xdotool key --clearmodifiers Return
  settle 2
  shot signal-tab
  signal=$(copy_range)
  echo "$signal" >"$OUT/range-signal.txt"
  [[ "$(ini_value TimeGraph MaxTime <<<"$signal")" == "1" ]] || fail "the test signal's tab does not show its 1 s: $signal"
else
  fail "the test-signal dialog did not open"
fi

# Closing with the unsaved test signal: the question, answered Yes, then its
# name in the save dialog.
SAVED="$OUT/work/signal.wav"
xdotool windowfocus --sync "$WIN" 2>/dev/null || xdotool windowfocus "$WIN"
key Escape
if question=$(wait_other_window); then
  settle 2
  shot save-question
  check_painted "$question" "the save question"
  xdotool windowfocus --sync "$question" 2>/dev/null || xdotool windowfocus "$question"
  xdotool key --clearmodifiers Return
  settle 1
  if dialog=$(wait_other_window); then
    settle 2
    shot save-dialog
    check_painted "$dialog" "the save dialog"
    answer_file_dialog "$dialog" "$SAVED"
  else
    fail "answering Yes asked for no file name"
  fi
else
  fail "closing with unsaved data asked nothing"
fi
for _ in $(seq 100); do
  kill -0 "$KORVEX_PID" 2>/dev/null || break
  sleep 0.1
done
shot closed
if kill -0 "$KORVEX_PID" 2>/dev/null; then
  fail "the analyser did not close"
else
  wait "$KORVEX_PID"
  rc=$?
  [[ $rc -eq 0 ]] || fail "the analyser exited with $rc"
fi
KORVEX_PID=""
if [[ -s "$SAVED" ]]; then
  samples=$(soxi -s "$SAVED" 2>/dev/null)
  [[ "$samples" == "44100" ]] || fail "the saved test signal holds $samples samples, not 44100"
else
  fail "the test signal was not saved"
fi
[[ "$(ini_value RecentFileList File1 <"$INI")" == "$SAVED" ]] || fail "the saved file is not first among the recent files"
grep -q '^DialogRect=' "$INI" || fail "the window's place was not saved"

echo "session: $failures failure(s); screenshots in $OUT"
((failures == 0))
