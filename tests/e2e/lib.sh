# The session's means of seeing and driving the program: X windows by their titles, keys, clicks
# and screenshots, all through the X server; sourced by tests/e2e/session.sh.
#
# Every wait ends on what it waits for.  The seconds a wait is given say how long a slow, busy
# machine may need; only ten times that ends it, as a hang, with what never came.

# How many times its seconds a wait goes on before the program counts as hung.
hang_factor=${E2E_HANG_FACTOR:-10}

# The value of SECONDS at which a wait of that many seconds counts as hung.
hang_deadline() {
  echo $((SECONDS + $1 * hang_factor))
}

# The visible top-level windows, one "id title" a line.
windows() {
  local id
  for id in $(xdotool search --maxdepth 1 --onlyvisible --name '.' 2>/dev/null); do
    printf '%s %s\n' "$id" "$(xdotool getwindowname "$id" 2>/dev/null)"
  done
}

# The log goes to the error stream: window ids leave the helpers on their output.
log() {
  local line
  line=$(printf '[e2e step %s, %3ds] %s' "${step:-0}" "$((SECONDS - ${clock_start:-$SECONDS}))" "$*")
  printf '%s\n' "$line" >&2
  # What the session last did, for the watchdog's message when it never gets further.
  [ -z "${work:-}" ] || printf '%s\n' "$line" >"$work/last-log"
}

# Everything the user could see at the moment, for the log.
seen() {
  local line
  while read -r line; do
    local id=${line%% *}
    local geometry
    geometry=$(xdotool getwindowgeometry "$id" 2>/dev/null | awk '/Geometry/ {print $2}')
    log "  window \"${line#* }\" ${geometry}"
  done < <(windows)
}

# The screen into the next numbered file of the screenshots; $last_shot names it.
shot() {
  shots_taken=$((shots_taken + 1))
  local file
  file=$(printf '%s/%02d-%s.png' "$shots" "$shots_taken" "$1")
  scrot -o "$file" 2>/dev/null || import -window root "$file"
  last_shot=$file
  log "screenshot $(basename "$file")"
}

# Ends the whole session, also from inside a command substitution.
fail() {
  log "FAILED: $*"
  seen
  shot failure || true
  [ "$BASHPID" = "$$" ] || kill -TERM "$$"
  exit 1
}

# The program must still run.
check_alive() {
  if [ -n "${program_pid:-}" ] && ! kill -0 "$program_pid" 2>/dev/null; then
    local code=0
    wait "$program_pid" || code=$?
    program_pid=
    fail "the program ended unexpectedly with exit code $code; its output: $(tail -n 20 "$program_log")"
  fi
}

# Fails on a window whose title does not match the extended regular expression of the windows
# expected now (an error box, a question nobody asked for).
expect_only() {
  local allowed=$1 line
  while read -r line; do
    local title=${line#* }
    [[ $title =~ ^($allowed)$ ]] || fail "unexpected window \"$title\""
  done < <(windows)
}

# Prints the id of the first visible window whose title matches the extended regular expression,
# once it comes; a slow machine may take the given seconds (default 30), and ten times that counts
# as a hang.
wait_window() {
  local pattern=$1 limit=${2:-30} line
  local until
  until=$(hang_deadline "$limit")
  while [ $SECONDS -le $until ]; do
    check_alive
    while read -r line; do
      if [[ ${line#* } =~ ^($pattern)$ ]]; then
        echo "${line%% *}"
        return 0
      fi
    done < <(windows)
    sleep 0.2
  done
  fail "no window \"$pattern\" came in $((limit * hang_factor)) seconds (the hang guard)"
}

# True when such a window shows within the given seconds.  Only for a window that need not
# come: a false answer on a slow machine must not fail the session.
window_comes() {
  local pattern=$1 limit=$2 line
  local until=$((SECONDS + limit))
  while [ $SECONDS -le $until ]; do
    check_alive
    while read -r line; do
      [[ ${line#* } =~ ^($pattern)$ ]] && return 0
    done < <(windows)
    sleep 0.2
  done
  return 1
}

# Returns once no window's title matches; the hang guard as for wait_window.
wait_gone() {
  local pattern=$1 limit=${2:-30}
  local until
  until=$(hang_deadline "$limit")
  while [ $SECONDS -le $until ]; do
    check_alive
    windows | cut -d' ' -f2- | grep -Eqx "$pattern" || return 0
    sleep 0.2
  done
  fail "the window \"$pattern\" did not close in $((limit * hang_factor)) seconds (the hang guard)"
}

# Gives the window the keyboard and presses keys in it (xdotool's key names: ctrl+s, shift+F5,
# Return, Tab...).  Each argument is one chord; a short pause lets the program take each.
keys() {
  local window=$1
  shift
  check_alive
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  local chord
  for chord in "$@"; do
    xdotool key --clearmodifiers "$chord"
    sleep 0.15
  done
}

type_text() {
  local window=$1
  check_alive
  xdotool windowfocus --sync "$window" 2>/dev/null || xdotool windowfocus "$window"
  xdotool type --clearmodifiers --delay 15 "$2"
  sleep 0.15
}

# Clicks at a point of the window given as fractions of its width and height, or as pixels from
# its right (negative x) or bottom (negative y) edge.
click_at() {
  local window=$1 x=$2 y=$3
  check_alive
  local WIDTH HEIGHT X Y
  eval "$(xdotool getwindowgeometry --shell "$window" | grep -E '^(WIDTH|HEIGHT|X|Y)=')"
  x=$(awk -v v="$x" -v w="$WIDTH" 'BEGIN { print int(v < 0 ? w + v : (v < 1 ? v * w : v)) }')
  y=$(awk -v v="$y" -v h="$HEIGHT" 'BEGIN { print int(v < 0 ? h + v : (v < 1 ? v * h : v)) }')
  xdotool mousemove --window "$window" "$x" "$y" click 1
  sleep 0.2
}

# The words that OCR reads in a region of the last screenshot (x, y, width, height in screen
# pixels), as tesseract's TSV with the coordinates turned back into screen pixels.  The region is
# scaled up three times first: the list's small font reads far better so.  One OCR thread: under
# load its thread pool spins for minutes.
ocr_words() {
  local x=$1 y=$2 width=$3 height=$4 scaled=$work/ocr.png
  # Grey, except that the selection's band (where blue outweighs red, widened over its text) is
  # taken in negative: its light text then reads as dark text like every other row's.
  convert "$last_shot" -crop "${width}x${height}+${x}+${y}" +repage \
    \( -clone 0 -colorspace Gray \) \( -clone 1 -negate \) \
    \( -clone 0 -separate -delete 1 -reverse -compose minus_src -composite -threshold 20% \
    -morphology Close Rectangle:25x9 \) -delete 0 -compose over -composite -resize 300% "$scaled"
  OMP_THREAD_LIMIT=1 tesseract "$scaled" - --psm 6 tsv 2>/dev/null \
    | awk -F'\t' -v x="$x" -v y="$y" 'BEGIN { OFS = "\t" }
        NR > 1 && $1 == 5 && $12 != "" {
          print $3 "." $4 "." $5, x + int($7 / 3), y + int($8 / 3), int($9 / 3), int($10 / 3), $12
        }'
}

# The rows of a list read by ocr_words, cell by cell: the header line's words give where each
# column begins, every other word goes to the column whose header begins at or left of it.  One
# line a row: the screen point of the row's title (a word and a number) and its cells, all joined
# by "|".
ocr_table() {
  awk -F'\t' '
    { line[NR] = $1; left[NR] = $2; top[NR] = $3; width[NR] = $4; height[NR] = $5; text[NR] = $6 }
    !header && $6 == "Title" { header = $1 }
    END {
      for (i = 1; i <= NR; i++)
        if (line[i] == header) columns[++n] = left[i]
      for (i = 1; i <= NR; i++) {
        if (line[i] == header) continue
        if (!(line[i] in seen)) { seen[line[i]] = 1; order[++rows] = line[i] }
        c = 1
        for (k = 1; k <= n; k++) if (left[i] >= columns[k] - 12) c = k
        # The session names its tasks by a word and a digit; a final 1 often reads as l or I.
        if (c == 1 && text[i] ~ /^[A-Z][a-z]+[lI|]$/) sub(/.$/, "1", text[i])
        key = line[i] SUBSEP c
        if (key in cell) cell[key] = cell[key] " " text[i]
        else cell[key] = text[i]
        if (!(line[i] in spot) && c == 1 && text[i] ~ /^[A-Za-z]+[0-9]+$/)
          spot[line[i]] = int(left[i] + width[i] / 2) " " int(top[i] + height[i] / 2)
      }
      for (r = 1; r <= rows; r++) {
        out = spot[order[r]]
        for (k = 1; k <= n; k++) out = out "|" cell[order[r] SUBSEP k]
        print out
      }
    }'
}
