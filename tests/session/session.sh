#!/usr/bin/env bash
# A person's session with the real analyser: an X server of its own (Xvfb),
# keyboard and mouse from outside (xdotool), the clipboard read back (xclip),
# a screenshot after every step in the output folder, each window checked
# to show more than one colour (painted, not left black). Every step waits for
# the state it needs (a window, its picture, the clipboard, a file), with a
# generous deadline only as a safety net, so that a busy machine only slows it.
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

# The safety net of every wait, in seconds.
DEADLINE=90

# Runs the command until it succeeds; false after DEADLINE seconds.
wait_for() {
  local end=$((SECONDS + DEADLINE))
  until "$@"; do
    ((SECONDS < end)) || return 1
    sleep 0.1
  done
}

# The server picks a free display and tells its number.
# No reset when the last client goes: a server resetting between two steps
# refuses the programs that connect meanwhile.
Xvfb -displayfd 3 -screen 0 1600x1000x24 -nolisten tcp -noreset 3>"$OUT/display" >"$OUT/xvfb.log" 2>&1 &
XVFB_PID=$!
display=""
display_told() {
  display=$(tr -dc 0-9 <"$OUT/display" 2>/dev/null)
  [[ -n "$display" ]]
}
wait_for display_told || { echo "Xvfb did not start"; cat "$OUT/xvfb.log"; exit 1; }
export DISPLAY=":$display"

# The last screenshot taken.
SHOT=""
next_shot() {
  step=$((step + 1))
  SHOT="$OUT/$(printf '%02d-%s.png' "$step" "$1")"
}
take_shot() {
  XDG_RUNTIME_DIR="$OUT/runtime" QT_QPA_PLATFORM=xcb "$SCREEN_SHOT" "$SHOT" 2>>"$OUT/screen_shot.err"
}
shot() {
  next_shot "$1"
  take_shot || fail "no screenshot $SHOT"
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

# Whether window $1 shows a painted picture in the last screenshot: a window
# never painted is one colour (black) on this server.
painted() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$1" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  (($(colours_in "${X:-0}" "${Y:-0}" "${WIDTH:-0}" "${HEIGHT:-0}") > 8))
}

# Screenshot $2, taken again until window $1 ($3 names it) shows a painted
# picture in it; then any further rectangles "x y w h" must be painted too.
shot_painted() {
  local win=$1 name=$2 what=$3
  shift 3
  next_shot "$name"
  local end=$((SECONDS + DEADLINE)) rect ok
  while :; do
    ok=1
    if take_shot && painted "$win"; then
      for rect in "$@"; do
        # shellcheck disable=SC2086
        (($(colours_in $rect) > 8)) || ok=0
      done
    else
      ok=0
    fi
    ((ok)) && return 0
    ((SECONDS < end)) || { fail "$what is not painted in $(basename "$SHOT")"; return 1; }
    sleep 0.3
  done
}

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

# No sound server: the virtual device captures a 1 kHz sine. A stall of a
# busy machine in the middle of a tick stops no live display here.
env HOME="$OUT/home" XDG_CONFIG_HOME="$OUT/home/.config" XDG_RUNTIME_DIR="$OUT/runtime" \
  PULSE_SERVER="unix:$OUT/runtime/none" KORVEX_VIRTUAL_SOUND=sine:1000 KORVEX_TICK_LIMIT_MS=0 QT_QPA_PLATFORM=xcb \
  "$KORVEX" -I "$INI" "$OUT/work/tone.wav" >"$OUT/korvex.out" 2>"$OUT/korvex.err" &
KORVEX_PID=$!

main_window() {
  WIN=$(xdotool search --onlyvisible --name '^Korvex' 2>/dev/null | head -1)
  [[ -n "$WIN" ]]
}
WIN=""
if ! wait_for main_window; then
  echo "the main window did not appear"
  cat "$OUT/korvex.err"
  exit 1
fi
# The size first: its own wait, as a busy server may answer late.
has_size() {
  local WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$WIN" 2>/dev/null | grep -E '^(WIDTH|HEIGHT)=')"
  [[ "${WIDTH:-0}x${HEIGHT:-0}" == "$1x$2" ]]
}
resize() {
  xdotool windowsize "$WIN" "$1" "$2"
  wait_for has_size "$1" "$2" || fail "the main window did not take the size $1x$2"
}
# The program gives the keyboard to each window it opens for an answer and
# back to the main window when that one goes: each step waits for it.
has_keyboard() { [[ "$(xdotool getwindowfocus 2>/dev/null)" == "$1" ]]; }
# A window as a failure names it: its title, place and size, and whether it
# bypasses the window manager (a tip, a menu).
describe_window() {
  local info
  # xwininfo without a window waits for a click.
  [[ "$1" =~ ^[1-9][0-9]*$ ]] || { echo "no window ($1)"; return; }
  info=$(timeout 10 xwininfo -id "$1" 2>/dev/null) || { echo "window $1, gone"; return; }
  awk -v id="$1" '
    /xwininfo: Window id:/ { i = index($0, "\""); name = i ? substr($0, i + 1) : "(no name)"; sub(/"$/, "", name) }
    /Absolute upper-left X:/ { x = $NF } /Absolute upper-left Y:/ { y = $NF }
    /Width:/ { w = $NF } /Height:/ { h = $NF } /Override Redirect State:/ { o = $NF }
    END { printf "window %s, %s, %sx%s at %s,%s, override-redirect %s", id, name, w, h, x, y, o }' <<<"$info"
}
focus() {
  wait_for has_keyboard "$1" ||
    fail "$(describe_window "$1") did not get the keyboard; it is with $(describe_window "$(xdotool getwindowfocus 2>/dev/null)")"
}
resize 1000 800
xdotool windowmove --sync "$WIN" 0 0 2>/dev/null || xdotool windowmove "$WIN" 0 0
focus "$WIN"
shot_painted "$WIN" opened "the main window"

# Points inside the window, relative to its top-left corner.
click_at() { xdotool mousemove --window "$WIN" "$1" "$2" click "${3:-1}"; }
# Keys for the main window go through the server's own input once the window
# has the keyboard. Not with --window: xdotool then chooses for the press and
# for the release apart whether to send it as input or as a synthetic event,
# by where the keyboard is at that moment. A command that hands the keyboard
# to a dialog between the two gets a synthetic release, and the server keeps
# the key held: it repeats it (Escape opening and cancelling the save question
# over and over) and drops the key's next real press (a letter lost from the
# name typed next).
key() {
  focus "$WIN"
  xdotool key --clearmodifiers "$@"
}

# The display ranges as Copy Range puts them on the clipboard, in RANGE. The
# clipboard is emptied first and read once it is seen empty, so that the text
# read is the window's answer to the one key. On failure RANGE says which wait
# ran out.
clipboard_empty() { [[ -z "$(clipboard)" ]]; }
clipboard_filled() { [[ -n "$(clipboard)" ]]; }
copy_range() {
  RANGE="(the clipboard could not be emptied)"
  printf '' | xclip -selection clipboard >/dev/null 2>&1
  wait_for clipboard_empty || return 1
  key ctrl+shift+c
  RANGE="(Ctrl+Shift+C put nothing on the clipboard in $DEADLINE s)"
  wait_for clipboard_filled || return 1
  RANGE=$(clipboard)
}

# Copies the display ranges until key $2 of section $1 is $3 (or, with a
# leading "!", is no longer what follows it); RANGE holds the last copy.
RANGE=""
range_until() {
  local end=$((SECONDS + DEADLINE)) value
  while :; do
    copy_range || return 1
    value=$(ini_value "$1" "$2" <<<"$RANGE")
    if [[ "$3" == !* ]]; then
      [[ -n "$value" && "$value" != "${3#!}" ]] && return 0
    else
      [[ "$value" == "$3" ]] && return 0
    fi
    ((SECONDS < end)) || return 1
    sleep 0.2
  done
}

# The tab row: live view, recording, then one tab per file.
TAB_Y=105
click_at 58 "$TAB_Y"
range_until TimeGraph MaxTime 0 || fail "live tab: copied range is not the live view's: $RANGE"
live=$RANGE
echo "$live" >"$OUT/range-live.txt"
shot live-tab

click_at 210 "$TAB_Y"
range_until TimeGraph MaxTime 2 || fail "file tab: copied range does not span the 2 s file: $RANGE"
file=$RANGE
echo "$file" >"$OUT/range-file.txt"
[[ "$(ini_value FrequencyGraph MaxFrequency <<<"$file")" == "22050" ]] || fail "file tab: maximum frequency: $file"
shot_painted "$WIN" file-tab "the file's tab"

# Ctrl+wheel over the frequency graph zooms its value axis.
xdotool mousemove --window "$WIN" 600 420
xdotool keydown ctrl
for _ in 1 2 3; do xdotool click 4; done
xdotool keyup ctrl
before=$(ini_value FrequencyGraph MaxValue <<<"$file")
range_until FrequencyGraph MaxValue "!$before" || fail "Ctrl+wheel over the frequency graph did not zoom: $RANGE"
echo "$RANGE" >"$OUT/range-zoomed.txt"
shot wheel-zoom

# Pasting the whole-file range back restores it. The text pasted has CR LF
# line ends, so that the window's own copy afterwards (LF) tells itself apart
# from it: the clipboard is not emptied before the paste has been read.
pasted=$(printf '%s' "$file" | tr -d '\r' | sed 's/$/\r/')
printf '%s' "$pasted" | xclip -selection clipboard >/dev/null 2>&1
clipboard_pasted() { [[ "$(clipboard)" == "$pasted" ]]; }
wait_for clipboard_pasted || fail "the range to paste did not reach the clipboard"
key ctrl+shift+v
copied_after_paste() {
  local tries
  key ctrl+shift+c
  for tries in $(seq 50); do
    [[ "$(clipboard)" != "$pasted" ]] && return 0
    sleep 0.1
  done
  return 1
}
wait_for copied_after_paste || fail "no range was copied after the paste"
[[ "$(clipboard)" == "$file" ]] || fail "pasting the copied range did not restore it: $(clipboard)"
shot pasted

# A click on the file's time graph places the data cursor; five wheel notches
# down step it on, and its band on the graph moves with it.
time_graph() {
  local X Y WIDTH HEIGHT
  eval "$(xdotool getwindowgeometry --shell "$WIN" 2>/dev/null | grep -E '^(X|Y|WIDTH|HEIGHT)=')"
  take_shot && pngtopnm "$SHOT" 2>/dev/null | pamcut "$((X + 100))" "$((Y + 120))" "$((WIDTH - 200))" 160 2>/dev/null | md5sum
}
next_shot before-cursor
placed=$(time_graph)
click_at 300 200
next_shot cursor-placed
cursor_moved() {
  local now
  now=$(time_graph)
  [[ "$now" != "$placed" ]] && placed=$now
}
wait_for cursor_moved || fail "a click on the time graph placed no cursor"
xdotool mousemove --window "$WIN" 300 200
for _ in 1 2 3 4 5; do xdotool click 5; done
next_shot cursor-stepped
wait_for cursor_moved || fail "five wheel notches over the time graph left the cursor where it was"

# A larger window: every pane is laid out and painted again at the new size,
# so the strips the window gained show the graphs and the status bar.
resize 1200 900
shot_painted "$WIN" resized "the resized main window" "1000 0 200 900" "0 800 1200 100"
resize 1000 800

# Visible windows other than the main one and those named in SEEN.
SEEN=""
other_window() {
  local w g
  for w in $(xdotool search --onlyvisible --name '.' 2>/dev/null); do
    [[ "$w" != "$WIN" && " $SEEN " != *" $w "* ]] || continue
    g=$(xdotool getwindowgeometry "$w" 2>/dev/null | awk '/Geometry/ { print $2 }')
    # Qt's helper windows are a few pixels big.
    [[ "${g%x*}" -gt 50 ]] 2>/dev/null && { OTHER=$w; return 0; }
  done
  return 1
}
# Waits for a new window (a dialog or a message box) and sets OTHER to it.
OTHER=""
wait_other_window() {
  OTHER=""
  wait_for other_window && SEEN="$SEEN $OTHER"
}
is_visible() { xdotool search --onlyvisible --name '.' 2>/dev/null | grep -qx "$1"; }
gone() { ! is_visible "$1"; }
# Types a full path into a file dialog's name field and accepts it; the
# dialog must go away.
answer_file_dialog() {
  local dialog="$1" path="$2"
  focus "$dialog"
  xdotool key --clearmodifiers ctrl+a
  xdotool type --delay 5 "$path"
  xdotool key --clearmodifiers Return
  wait_for gone "$dialog" || fail "the file dialog stayed open after $path"
}
file_written() { [[ -s "$1" ]]; }

# The spectrum of the shown file as text.
CSV="$OUT/work/spectrum.csv"
key ctrl+shift+e
if wait_other_window; then
  dialog=$OTHER
  shot_painted "$dialog" export-dialog "the export's file dialog"
  answer_file_dialog "$dialog" "$CSV"
  shot exported
else
  fail "the frequency export asked for no file name"
fi
if wait_for file_written "$CSV"; then
  # The strongest bin of a 440 Hz tone lies within a bin (about 21.5 Hz) of it.
  peak=$(awk -F, 'NR > 1 && $2 + 0 > best { best = $2 + 0; f = $1 + 0 } END { print f }' "$CSV")
  awk -v f="$peak" 'BEGIN { exit !(f > 418 && f < 462) }' || fail "the exported spectrum peaks at $peak Hz, not 440 Hz"
else
  fail "no spectrum file was written"
fi

# A test signal through its dialog, with the dialog's defaults.
focus "$WIN"
key ctrl+shift+g
if wait_other_window; then
  dialog=$OTHER
  shot_painted "$dialog" signal-dialog "the test-signal dialog"
  focus "$dialog"
  xdotool key --clearmodifiers Return
  wait_for gone "$dialog" || fail "the test-signal dialog stayed open"
  focus "$WIN"
  range_until TimeGraph MaxTime 1 || fail "the test signal's tab does not show its 1 s: $RANGE"
  echo "$RANGE" >"$OUT/range-signal.txt"
  shot signal-tab
else
  fail "the test-signal dialog did not open"
fi

# Closing with the unsaved test signal: the question, answered Yes, then its
# name in the save dialog.
SAVED="$OUT/work/signal.wav"
focus "$WIN"
key Escape
if wait_other_window; then
  question=$OTHER
  shot_painted "$question" save-question "the save question"
  focus "$question"
  xdotool key --clearmodifiers Return
  wait_for gone "$question" || fail "the save question stayed open"
  if wait_other_window; then
    dialog=$OTHER
    shot_painted "$dialog" save-dialog "the save dialog"
    answer_file_dialog "$dialog" "$SAVED"
  else
    fail "answering Yes asked for no file name"
  fi
else
  fail "closing with unsaved data asked nothing"
fi
exited() { ! kill -0 "$KORVEX_PID" 2>/dev/null; }
wait_for exited
shot closed
if ! exited; then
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
  fail "the test signal was not saved; its folder holds: $(ls "$(dirname "$SAVED")" | tr '\n' ' ')"
fi
recent=$(ini_value RecentFileList File1 <"$INI")
[[ "$recent" == "$SAVED" ]] || fail "the saved file is not first among the recent files: $recent"
grep -q '^DialogRect=' "$INI" || fail "the window's place was not saved"

echo "session: $failures failure(s); screenshots in $OUT"
((failures == 0))
