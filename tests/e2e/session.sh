# The session's steps: a new user's first plan, made from the plan template beside the program,
# filled through Add Task, scheduled, edited, undone and redone, given hours on the timesheet that
# an Undo and a Redo after them keep, and five rows from a CSV file, saved, killed while it
# autosaves, restarted, killed a few seconds after an Undo that follows an autosave, restarted and
# looked at, through the program's window only.  Sourced by scripts/e2e, which sets
# start_program, HOME, DISPLAY, $shots and $work.

main_title=OmvariProject
user_name="Erin Example"
person="Pat Planner"
plan="$HOME/session.ovp"

# How the keyboard reaches the entry editor's fields of a task from the title field, where the
# editor opens: Tab presses to the duration field, and from there to the person choice.
tabs_to_duration=2
tabs_to_person=4

# The ten tasks: title, hours, prerequisites (a chain of four, a fan of three from the chain's
# second task, three free).
tasks=(
  "Chain1|4|"
  "Chain2|8|Chain1"
  "Chain3|6|Chain2"
  "Chain4|2|Chain3"
  "Fan1|3|Chain2"
  "Fan2|5|Chain2"
  "Fan3|1|Chain2"
  "Free1|2|"
  "Free2|4|"
  "Free3|6|"
)
eleventh="Late1|2|Chain4"

# The titles of the rows of the imported CSV file.  OCR reads a final 5, 6 or 8 of such a title as
# a letter and misreads other words in its place ("Extra1" as "extral"), so the fifth is Batch7.
imported=(Batch1 Batch2 Batch3 Batch4 Batch7)

step_begins() {
  step=$1
  log "---- $2"
}

# The welcome of a plan shown for the first time: the user's name, then Start.
answer_welcome() {
  local welcome
  welcome=$(wait_window Welcome 60)
  seen
  shot welcome
  expect_only "$main_title|Welcome"
  # The name field is the line above the button bar; Start is the bar's last button.
  click_at "$welcome" 0.6 -75
  keys "$welcome" ctrl+a
  type_text "$welcome" "$user_name"
  shot welcome-named
  click_at "$welcome" -45 -22
  wait_gone Welcome
}

# The main window, found again each time (the program may make it anew).
main_window() {
  wait_window "$main_title" 30
}

# Where the keys of the views go: the tree view tab, its list focused.
to_tree() {
  keys "$(main_window)" shift+v t
}

# A dependency on the task of that title, through the depend tab's "Item Search".  The tab opens
# with its list of dependencies focused; the button that adds one is the next field, and keeps the
# focus when the search closes.
add_dependency() {
  local editor=$1 title=$2 first=$3 search
  [ -z "$first" ] || keys "$editor" Tab
  keys "$editor" space
  search=$(wait_window "Item Search" 20)
  [ -n "${shot_item_search:-}" ] || { shot item-search; shot_item_search=1; }
  type_text "$search" "$title"
  [ -n "${shot_item_found:-}" ] || { shot item-search-found; shot_item_found=1; }
  # Typing finds the row and shows it selected; Return takes it as the choice and answers Ok.
  keys "$search" Return
  wait_gone "Item Search"
  expect_only "$main_title|Create Entry|Task: .*"
}

# One task through Add Task ("A, T").  The plan comes from the template beside the program: its
# bookmarked "Tasks" folder is the place that Create Entry offers first, already chosen, so Return
# takes it; the folder holds tasks only, and the task editor opens on the new task with its title
# field focused.
add_task() {
  local title hours depends
  IFS='|' read -r title hours depends <<<"$1"
  to_tree
  keys "$(main_window)" a t
  local places editor
  places=$(wait_window "Create Entry" 30)
  [ -n "${shot_places:-}" ] || { shot create-entry-places; shot_places=1; }
  keys "$places" Return
  editor=$(wait_window "Task: .*" 30)
  expect_only "$main_title|Create Entry|Task: .*"
  [ -n "${shot_task:-}" ] || { shot task-editor; shot_task=1; }
  keys "$editor" ctrl+a
  type_text "$editor" "$title"
  local i
  for ((i = 0; i < tabs_to_duration; i++)); do keys "$editor" Tab; done
  keys "$editor" ctrl+a
  type_text "$editor" "$hours:00"
  for ((i = 0; i < tabs_to_person; i++)); do keys "$editor" Tab; done
  # The choice finds the person by the typed start of the name; a blank would open its list.
  type_text "$editor" "${person%% *}"
  [ -n "${shot_filled:-}" ] || { shot task-filled; shot_filled=1; }
  if [ -n "$depends" ]; then
    # The tabs of an editor opened on a task show their pictures only, so no Alt key names the
    # depend tab: it is the third, after the details and the repeating tab, each 45 pixels wide.
    click_at "$editor" 112 24
    [ -n "${shot_depend:-}" ] || { shot depend-tab; shot_depend=1; }
    local prerequisite first=1
    IFS=',' read -ra prerequisites <<<"$depends"
    for prerequisite in "${prerequisites[@]}"; do
      add_dependency "$editor" "$prerequisite" "$first"
      first=
    done
    [ -n "${shot_depended:-}" ] || { shot depend-tab-filled; shot_depended=1; }
  fi
  keys "$editor" ctrl+Return
  wait_gone "Task: .*"
  wait_gone "Create Entry"
  expect_only "$main_title"
  log "task \"$title\": $hours hours, after: ${depends:-nothing}"
}

# The task's title in a title cell that OCR read: the word and number among the icon's remains.
title_function='
  function task_title(cell,   w, n, k) {
    n = split(cell, w, " ")
    for (k = n; k >= 1; k--) if (w[k] ~ /^[A-Za-z]+[0-9]+$/) return w[k]
    return ""
  }'

# The rows of the tree view's list in the last screenshot (see ocr_table).  The list begins 10 and
# 112 pixels into the window; the template's folders and sample rows come before the session's
# tasks, and twenty-four rows and the header fit in 600 pixels.
tree_table() {
  local X Y
  eval "$(xdotool getwindowgeometry --shell "$1" | grep -E '^(X|Y)=')"
  ocr_words $((X + 10)) $((Y + 112)) 862 600 | ocr_table
}

# Clicks the row of the tree's list that a finder names: the finder is a command given the main
# window and printing the screen point of the row ("x y"), read from a screenshot of its own (not
# one of the step's).
click_tree_row() {
  local what=$1 main spot keep until
  shift
  to_tree
  main=$(main_window)
  until=$(hang_deadline 20)
  keep=$last_shot
  last_shot=$work/find.png
  while :; do
    sleep 0.5
    scrot -o "$last_shot" 2>/dev/null || import -window root "$last_shot"
    spot=$("$@" "$main")
    [ -z "$spot" ] && [ $SECONDS -le $until ] || break
    check_alive
  done
  last_shot=$keep
  [ -n "$spot" ] || fail "no row \"$what\" in the tree for $((20 * hang_factor)) seconds"
  xdotool mousemove ${spot% *} ${spot#* } click 1
  sleep 0.3
}

# The point of the folder of that title in the tree's list (its title word as OCR reads it).
folder_row() {
  local title=$1 X Y
  eval "$(xdotool getwindowgeometry --shell "$2" | grep -E '^(X|Y)=')"
  ocr_words $((X + 10)) $((Y + 112)) 300 600 \
    | awk -F'\t' -v t="$title" '$6 == t { print int($2 + $4 / 2) " " int($3 + $5 / 2); exit }'
}

# The point of the task of that title in the tree's list.
task_row() {
  tree_table "$2" | awk -F'|' -v t="$1" 'task_title($2) == t { print $1; exit }'"$title_function"
}

# The template's "Tasks" folder opened in the tree, so that the tasks added to it show: its row
# clicked, then the Right key (which leaves an open folder open).
open_tasks_folder() {
  click_tree_row Tasks folder_row Tasks
  keys "$(main_window)" Right
  sleep 0.5
}

# The tree view as the user sees it: its list read from a screenshot, one "title|start|end|
# duration|spent" a line (each cell only its date or time, without the specks OCR adds), sorted
# by title, into the file given and beside the screenshot as the step's export.
read_tree() {
  local name=$1 file=$2 main
  to_tree
  main=$(main_window)
  sleep 1
  shot "$name"
  tree_table "$main" \
    | awk -F'|' '{ print task_title($2) "|" only($3, date) "|" only($4, date) "|" only($6, time) "|" only($7, time) }
        BEGIN { date = "[0-9]+/[0-9]+/[0-9]+"; time = "[0-9]+:[0-9][0-9]:[0-9][0-9]" }
        function only(cell, pattern) { return match(cell, pattern) ? substr(cell, RSTART, RLENGTH) : "" }
      '"$title_function" | grep -v '^|' | sort >"$file"
  cp "$file" "${last_shot%.png}.txt"
  log "the tree shows $(wc -l <"$file") tasks (title|start|end|duration|spent):"
  sed 's/^/    /' "$file" >&2
}

# Selects the task of that title in the tree by a click on its row, found by reading the list
# as often as it takes the view to show it.
select_task() {
  click_tree_row "$1" task_row "$1"
}

# A date and time of the list, "dd/mm/yy HH:MM" (the time may be left out), as YYYYMMDDHHMM.
stamp() {
  local text=$1
  if [[ $text =~ ([0-9]{1,2})/([0-9]{1,2})/([0-9]{2,4})( +([0-9]{1,2}):([0-9]{2}))? ]]; then
    local year=${BASH_REMATCH[3]}
    [ ${#year} -eq 2 ] && year=20$year
    printf '%04d%02d%02d%02d%02d\n' "$((10#$year))" "$((10#${BASH_REMATCH[2]}))" \
      "$((10#${BASH_REMATCH[1]}))" "$((10#${BASH_REMATCH[5]:-0}))" "$((10#${BASH_REMATCH[6]:-0}))"
  fi
}

# Recalculate (Shift+F5), then the tree read until it shows a steady schedule (dates_shown).
recalculate() {
  keys "$(main_window)" shift+F5
  dates_shown "$@"
}

# The tree read until every task shows its predicted start and end and two readings in a row
# agree: a recalculation runs beside the window and shows its result when done, which a change
# made just before may still overtake.  After Undo or Redo nothing else is asked: the dates must
# come by themselves.
dates_shown() {
  local name=$1 file=$2 count=$3
  local until dated
  until=$(hang_deadline 90)
  rm -f "$work/previous"
  while :; do
    sleep 2
    expect_only "$main_title"
    read_tree "$name" "$file"
    dated=$(awk -F'|' '$2 != "" && $3 != ""' "$file" | wc -l)
    if [ "$dated" -ge "$count" ] && [ -f "$work/previous" ] && cmp -s "$file" "$work/previous"; then
      return 0
    fi
    cp "$file" "$work/previous"
    [ $SECONDS -le $until ] \
      || fail "at $name only $dated of $count tasks show a steady schedule, for $((90 * hang_factor)) seconds"
  done
}

# Every task that the list shows starts at or after the end of each of its prerequisites.
check_schedule() {
  local file=$1 spec title hours depends prerequisite s e
  declare -A start end
  while IFS='|' read -r title s e _; do
    start[$title]=$(stamp "$s")
    end[$title]=$(stamp "$e")
  done <"$file"
  for spec in "${tasks[@]}" ${2:+"$2"}; do
    IFS='|' read -r title hours depends <<<"$spec"
    [ -n "${start[$title]:-}" ] || fail "\"$title\" shows no predicted start"
    IFS=',' read -ra prerequisites <<<"$depends"
    for prerequisite in "${prerequisites[@]}"; do
      [ -n "${end[$prerequisite]:-}" ] || fail "\"$prerequisite\" shows no predicted end"
      [ "${start[$title]}" -ge "${end[$prerequisite]}" ] \
        || fail "\"$title\" starts ${start[$title]}, before \"$prerequisite\" ends ${end[$prerequisite]}"
    done
  done
  log "every task starts at or after the end of its prerequisites"
}

# The list's predicted start of a task, as YYYYMMDDHHMM.
start_of() {
  stamp "$(cell_of "$1" "$2" 2)"
}

# A cell of a task's line in a file of read_tree: 2 start, 3 end, 4 duration, 5 spent.
cell_of() {
  awk -F'|' -v t="$2" -v c="$3" '$1 == t { print $c }' "$1"
}

# The editor of the selected task (Shift+E), its duration set, OK.  A file given third is touched
# just before OK: a plan file newer than it was written after the edit.
edit_duration() {
  local title=$1 hours=$2 mark=${3:-} editor i
  select_task "$title"
  keys "$(main_window)" shift+e
  editor=$(wait_window "Task: $title.*" 20)
  for ((i = 0; i < tabs_to_duration; i++)); do keys "$editor" Tab; done
  keys "$editor" ctrl+a
  type_text "$editor" "$hours:00"
  [ -n "${shot_edited:-}" ] || { shot edited-duration; shot_edited=1; }
  [ -z "$mark" ] || touch "$mark"
  keys "$editor" ctrl+Return
  wait_gone "Task: .*"
  # The tree keeps the edited task selected, and OCR misses text on the highlight: the
  # selection moves to a folder whose row is not read, the first one, which OCR finds also
  # when the tasks folder is open.
  click_tree_row Appointments folder_row Appointments
}

# Hours on the weekly timesheet (the last command of Tools): the person picked in the sheet's
# list by the first letter of the name, six hours on the first day and two on the second in the
# first row (the sheet lists the person's tasks by title, so the first is "Chain1").  The page's
# Close then asks the leave question, whose Submit writes the hours.  The sheet's list, cells and
# Close have no keys of their own: Close, at the page's right end (which moves with the details
# pane), is found by its red cross, and the list and the cells are clicked below the page's top,
# which that cross shows (a notification bar above the tabs, when one stands, moves it down).
enter_hours() {
  local main question close down
  main=$(main_window)
  keys "$main" alt+t Up Return
  sleep 1
  shot timesheet
  close=$(red_cross 100 120 880)
  [ -n "$close" ] || fail "no Close on the timesheet page"
  down=$((${close#* } - 131))
  click_at "$main" 200 $((128 + down))
  keys "$main" "${person:0:1}" Return
  sleep 1
  click_at "$main" 112 $((191 + down))
  type_text "$main" 6
  keys "$main" Tab
  type_text "$main" 2
  keys "$main" Return
  shot timesheet-hours
  xdotool mousemove $close click 1
  question=$(wait_window "Submit Timesheet" 20)
  shot leave-question
  # Cancel, Discard, Submit: Submit is the box's last button.
  click_at "$question" -71 -23
  wait_gone "Submit Timesheet"
  expect_only "$main_title"
  log "6 and 2 hours submitted for \"Chain1\""
}

# The screen point of the red cross in a band of the screen (its top, height and width from the
# left edge): the middle of its strongly red pixels, from a screenshot of its own.
red_cross() {
  local top=$1 height=$2 width=$3 screen=$work/screen.png
  scrot -o "$screen" 2>/dev/null || import -window root "$screen"
  convert "$screen" -crop "${width}x${height}+0+${top}" +repage txt:- | awk -v top="$top" '
    match($0, /\(([0-9]+),([0-9]+),([0-9]+)/) {
      split(substr($0, RSTART + 1, RLENGTH - 1), c, ",")
      if (c[1] > 150 && c[2] < 80 && c[3] < 80) { split($1, p, "[,:]"); x += p[1]; y += p[2]; n++ }
    }
    END { if (n) print int(x / n) " " int(top + y / n) }'
}

# Five rows of a CSV file through File, Import, Entries: a template of the user's own in the
# "Import Entries" list (Ctrl+I), its file, the template's "Tasks" folder as the place through
# the item search, "Task" as the type, and the tasks already there left open ("Close Tasks Before
# Import", the fourth switch after the type, unticked); then Import and its message.
import_rows() {
  local csv=$HOME/five-rows.csv main list template search message title
  printf 'Title,Details\n' >"$csv"
  for title in "${imported[@]}"; do printf '%s,A row of the file\n' "$title" >>"$csv"; done
  main=$(main_window)
  # Import is the menu's second command from its end.
  keys "$main" alt+f Up Up Right Return
  list=$(wait_window "Import Entries" 20)
  shot import-entries
  keys "$list" ctrl+i
  template=$(wait_window "Import Tasks" 20)
  type_text "$template" "Five rows"
  keys "$template" Tab
  type_text "$template" "$csv"
  # The place's button, at the right end of its field, takes no focus: it is clicked.
  click_at "$template" -26 83
  search=$(wait_window "Item Search" 20)
  type_text "$search" Tasks
  keys "$search" Return
  wait_gone "Item Search"
  # The type list opens on a click and offers "<None>" and the folder's types.
  click_at "$template" 231 115
  type_text "$template" Task
  keys "$template" Return
  # From the type list to "Close Tasks Before Import", which a space unticks.
  keys "$template" Tab Tab Tab Tab space
  shot import-template
  keys "$template" ctrl+Return
  wait_gone "Import Tasks"
  # The list's first row is the new template; Import, in the middle of the bar, runs it.
  click_at "$list" 60 12
  shot import-entries-template
  click_at "$list" 249 -20
  message=$(wait_window Import 60)
  shot import-complete
  keys "$message" Return
  wait_gone Import
  keys "$list" Escape
  wait_gone "Import Entries"
  expect_only "$main_title"
  log "five rows imported from $csv"
}

# Returns once the plan file is newer than the mark file and no autosave's new file stands beside
# it: a save that began after the mark has ended.  A slow machine may take the given seconds
# (default 90, an autosave's idle time included).
wait_written() {
  local mark=$1 what=$2 limit=${3:-90} until
  until=$(hang_deadline "$limit")
  while { [ -e "$plan.new" ] || [ ! "$plan" -nt "$mark" ]; } && [ $SECONDS -le $until ]; do
    check_alive
    sleep 0.2
  done
  [ ! -e "$plan.new" ] && [ "$plan" -nt "$mark" ] \
    || fail "$what has not written $plan in $((limit * hang_factor)) seconds: it hangs"
}

# The program quits with Ctrl+Q, answering the save question when one comes; exit code 0.
quit_program() {
  keys "$(main_window)" ctrl+q
  local code=0 until asked=
  until=$(hang_deadline 60)
  while kill -0 "$program_pid" 2>/dev/null && [ $SECONDS -le $until ]; do
    if [ -z "$asked" ] && windows | cut -d' ' -f2- | grep -qx Save; then
      shot save-question
      keys "$(wait_window Save 5)" alt+s
      asked=1
    fi
    sleep 0.2
  done
  kill -0 "$program_pid" 2>/dev/null \
    && fail "the program has not ended $((60 * hang_factor)) seconds after Ctrl+Q: it hangs"
  wait "$program_pid" || code=$?
  program_pid=
  [ "$code" -eq 0 ] || fail "the program ended with exit code $code; its output: $(tail -n 20 "$program_log")"
  log "the program ended with exit code 0"
}

# ---------------------------------------------------------------------------

step_begins 1 "first start: the window and the welcome"
start_program
main=$(wait_window "$main_title" 60)
clock_start=$SECONDS
seen
answer_welcome
main=$(main_window)
expect_only "$main_title"
shot first-start

step_begins 2 "File, New: a plan of the session's own"
keys "$main" ctrl+n
# A save question, when one comes, comes before the file dialog.
dialog=$(wait_window "Save|New Project" 20)
if [ "$(xdotool getwindowname "$dialog")" = Save ]; then
  shot save-question
  keys "$dialog" alt+s
fi
dialog=$(wait_window "New Project" 20)
shot new-project-dialog
type_text "$dialog" "$plan"
keys "$dialog" Return
wait_gone "New Project"
# A plan made from the menu starts with settings of its own, so it is greeted too.
answer_welcome
expect_only "$main_title"
[ -f "$plan" ] || fail "no plan file $plan"
log "plan $plan made"
shot new-plan

step_begins 3 "Tools, Resources: one person"
keys "$(main_window)" alt+t r
dialog=$(wait_window Resources 20)
shot resources
keys "$dialog" ctrl+i
editor=$(wait_window "Edit Resource" 20)
keys "$editor" ctrl+a
type_text "$editor" "$person"
shot edit-resource
keys "$editor" ctrl+Return
wait_gone "Edit Resource"
shot resources-with-person
keys "$dialog" Escape
wait_gone Resources
expect_only "$main_title"
log "person \"$person\" added"

step_begins 4 "ten tasks with their dependencies, through Add Task into the template's folder"
add_task "${tasks[0]}"
open_tasks_folder
for spec in "${tasks[@]:1}"; do add_task "$spec"; done

step_begins 5 "Recalculate: the schedule in the tree"
recalculate recalculated "$work/first.txt" 10
check_schedule "$work/first.txt"

step_begins 6 "a task's duration changed: its dependants move"
edit_duration Chain2 40
tasks[1]="Chain2|40|Chain1"
recalculate recalculated-after-edit "$work/edited.txt" 10
check_schedule "$work/edited.txt"
for dependant in "Chain3" "Fan1"; do
  before=$(start_of "$work/first.txt" "$dependant")
  after=$(start_of "$work/edited.txt" "$dependant")
  [ "$after" -gt "$before" ] || fail "\"$dependant\" did not move: $before, then $after"
  log "\"$dependant\" moved from $before to $after"
done

step_begins 6b "Undo and Redo of the edit: the tree shows dates all along"
keys "$(main_window)" ctrl+z
dates_shown after-undo "$work/undone.txt" 10
[ "$(cell_of "$work/undone.txt" Chain2 4)" = 08:00:00 ] || fail "Undo did not bring back the 8 hours of \"Chain2\""
keys "$(main_window)" ctrl+y
dates_shown after-redo "$work/redone.txt" 10
[ "$(cell_of "$work/redone.txt" Chain2 4)" = 40:00:00 ] || fail "Redo did not bring back the 40 hours of \"Chain2\""
check_schedule "$work/redone.txt"
log "after Undo and after Redo every task shows its dates"

step_begins 6c "hours on the weekly timesheet: the task shows them as its time spent"
enter_hours
# The timesheet's selection is the task's row, which OCR misses: it moves to a folder.
click_tree_row People folder_row People
dates_shown after-hours "$work/hours.txt" 10
[ "$(cell_of "$work/hours.txt" Chain1 5)" = 08:00:00 ] \
  || fail "\"Chain1\" shows \"$(cell_of "$work/hours.txt" Chain1 5)\" spent, not the 8 hours submitted"
log "\"Chain1\" shows the 8 hours spent"

step_begins 6c2 "Undo and Redo of the earlier edit: the submitted hours stay"
# Submitted hours are no undo step: Undo takes back the edit of "Chain2" before them, and only it.
keys "$(main_window)" ctrl+z
dates_shown hours-after-undo "$work/hours-undone.txt" 10
[ "$(cell_of "$work/hours-undone.txt" Chain2 4)" = 08:00:00 ] \
  || fail "Undo did not take back the edit of \"Chain2\""
[ "$(cell_of "$work/hours-undone.txt" Chain1 5)" = 08:00:00 ] \
  || fail "after Undo \"Chain1\" shows \"$(cell_of "$work/hours-undone.txt" Chain1 5)\" spent, not the 8 hours submitted"
keys "$(main_window)" ctrl+y
dates_shown hours-after-redo "$work/hours-redone.txt" 10
[ "$(cell_of "$work/hours-redone.txt" Chain2 4)" = 40:00:00 ] \
  || fail "Redo did not bring back the 40 hours of \"Chain2\""
[ "$(cell_of "$work/hours-redone.txt" Chain1 5)" = 08:00:00 ] \
  || fail "after Redo \"Chain1\" shows \"$(cell_of "$work/hours-redone.txt" Chain1 5)\" spent, not the 8 hours submitted"
log "after Undo and Redo of the edit \"Chain1\" still shows the 8 hours spent"

step_begins 6d "Import Entries: five rows of a CSV file into the tasks folder"
import_rows
# The folder chosen after the hours is still selected; another one takes the selection, so that
# every row the session reads is off the highlight.
click_tree_row Appointments folder_row Appointments
dates_shown after-import "$work/imported.txt" 10
for title in "${imported[@]}"; do
  grep -q "^$title|" "$work/imported.txt" || fail "the imported row \"$title\" is not in the tree"
done
log "the five imported rows are in the tree"

step_begins 7 "Save"
touch "$work/save-mark"
keys "$(main_window)" ctrl+s
wait_written "$work/save-mark" Ctrl+S 20
expect_only "$main_title"
shot saved
log "saved"

step_begins 8 "an eleventh task, then the kill during the autosave's write"
add_task "$eleventh"
recalculate before-kill "$work/before-kill.txt" 11
check_schedule "$work/before-kill.txt" "$eleventh"
# The autosave writes the whole plan into a new file beside it and then puts it in its place;
# the kill must land while that file is being written.  A kill that comes too late (the write
# already over) counts as a miss: the plan is then changed once more after a restart and the
# session waits for the next autosave.  So does a write that began and ended between two looks
# on a busy machine: the plan file is then newer than the wait's start, and no other autosave
# comes, for nothing is left to save.
landed=
for attempt in 1 2 3 4 5; do
  log "attempt $attempt: idle until the autosave begins"
  until=$(hang_deadline 90)
  waited=$work/autosave-wait
  touch "$waited"
  while [ ! -e "$plan.new" ] && [ ! "$plan" -nt "$waited" ] && [ $SECONDS -le $until ]; do :; done
  [ -e "$plan.new" ] || [ "$plan" -nt "$waited" ] \
    || fail "no autosave began in $((90 * hang_factor)) seconds: it hangs"
  kill -KILL "$program_pid"
  if [ -e "$plan.new" ]; then
    landed=1
    log "SIGKILL landed during the autosave's write: $(basename "$plan").new holds $(stat -c %s "$plan.new") bytes"
  fi
  wait "$program_pid" 2>/dev/null || true
  program_pid=
  [ -n "$landed" ] && break
  log "the kill came after the write ended; once more"
  start_program
  wait_window "$main_title" 60 >/dev/null
  # The restarted program shows the tasks folder closed.
  open_tasks_folder
  # One more change for the next autosave: the eleventh task takes an hour longer.
  hours=$((2 + attempt))
  edit_duration Late1 "$hours"
  eleventh="Late1|$hours|Chain4"
  recalculate before-kill "$work/before-kill.txt" 11
done
[ -n "$landed" ] || fail "five autosaves ended before the kill"

step_begins 9 "restart: the plan comes back whole"
start_program
main=$(wait_window "$main_title" 60)
# Neither a question nor the welcome may come.
if window_comes "Welcome|Save|.*[Ee]rror.*|.*[Rr]ecover.*|.*[Ll]ock.*" 5; then
  fail "the restart asked: $(windows | cut -d' ' -f2- | tr '\n' ';')"
fi
expect_only "$main_title"
shot restarted
open_tasks_folder
recalculate after-restart "$work/after-restart.txt" 11
if ! diff "$work/before-kill.txt" "$work/after-restart.txt" >&2; then
  fail "the tree after the restart differs from the one before the kill"
fi
check_schedule "$work/after-restart.txt" "$eleventh"
[ "$(cell_of "$work/after-restart.txt" Chain2 4)" = 40:00:00 ] || fail "the edit of \"Chain2\" was lost"
keys "$(main_window)" alt+t r
dialog=$(wait_window Resources 20)
shot resources-after-restart
keys "$dialog" Escape
wait_gone Resources
log "nothing lost: the same schedule of eleven tasks with the edit, the hours spent and the imported" \
  "rows; the person as the screenshot shows"

step_begins 9b "an Undo after an autosave, then a kill: the restart shows the plan undone"
# "Free3" takes a new duration, the autosave writes it, the user takes it back with Undo and the
# program is killed a few seconds later, before the next autosave: the plan file still holds the
# duration taken back, and the restart must neither bring it back nor lose the Redo.  An
# autosave that writes the Undo before the kill (the readings of the tree are slow on a busy
# machine) leaves nothing to prove: the round is tried again with another duration.
old_hours=06:00:00
killed=
for attempt in 1 2 3; do
  new_hours=$((10 + attempt))
  edited_mark=$work/edited-mark
  edit_duration Free3 "$new_hours" "$edited_mark"
  dates_shown undo-round-edited "$work/undo-round-edited.txt" 11
  [ "$(cell_of "$work/undo-round-edited.txt" Free3 4)" = "$new_hours:00:00" ] \
    || fail "\"Free3\" shows \"$(cell_of "$work/undo-round-edited.txt" Free3 4)\", not the $new_hours hours set"
  log "attempt $attempt: \"Free3\" shows $new_hours hours; idle until the autosave has written them"
  wait_written "$edited_mark" "the autosave of the edit"
  undo_mark=$work/undo-mark
  touch "$undo_mark"
  keys "$(main_window)" ctrl+z
  dates_shown undone-after-autosave "$work/undone-before-kill.txt" 11
  [ "$(cell_of "$work/undone-before-kill.txt" Free3 4)" = "$old_hours" ] \
    || fail "Undo did not bring back the 6 hours of \"Free3\""
  # The readings of the tree after the Undo are the few seconds before the kill: a sleep on top
  # would only widen the window in which an autosave writes the Undo and forces another round.
  if [ ! -e "$plan.new" ] && [ ! "$plan" -nt "$undo_mark" ]; then
    kill -KILL "$program_pid"
    wait "$program_pid" 2>/dev/null || true
    program_pid=
    killed=1
    break
  fi
  log "an autosave wrote the Undo before the kill; once more"
done
[ -n "$killed" ] || fail "three autosaves wrote the Undo before the kill"
log "killed a few seconds after the Undo; the plan file was last written before it"
start_program
main=$(wait_window "$main_title" 60)
if window_comes "Welcome|Save|.*[Ee]rror.*|.*[Rr]ecover.*|.*[Ll]ock.*" 5; then
  fail "the restart asked: $(windows | cut -d' ' -f2- | tr '\n' ';')"
fi
expect_only "$main_title"
shot restarted-after-undo
open_tasks_folder
recalculate undone-after-restart "$work/undone-after-restart.txt" 11
if ! diff "$work/undone-before-kill.txt" "$work/undone-after-restart.txt" >&2; then
  fail "the tree after the restart differs from the one the Undo left before the kill"
fi
log "the Undo survived the kill"
# The Redo list survived too: Redo brings the duration back, and Undo takes it back again.
keys "$(main_window)" ctrl+y
dates_shown redone-after-restart "$work/redone-after-restart.txt" 11
[ "$(cell_of "$work/redone-after-restart.txt" Free3 4)" = "$new_hours:00:00" ] \
  || fail "after the restart Redo did not bring back the $new_hours hours of \"Free3\""
saved_mark=$work/saved-mark
touch "$saved_mark"
keys "$(main_window)" ctrl+z
dates_shown undone-again "$work/undone-again.txt" 11
[ "$(cell_of "$work/undone-again.txt" Free3 4)" = "$old_hours" ] \
  || fail "after the restart and a Redo, Undo did not take the $new_hours hours of \"Free3\" back"
log "after the restart Redo and Undo of the edit work"
# The plan file as stored, read through the program: saved (by Ctrl+S, or by an autosave that
# came first), the program quit and started again.
keys "$(main_window)" ctrl+s
wait_written "$saved_mark" Ctrl+S 20
quit_program
start_program
main=$(wait_window "$main_title" 60)
expect_only "$main_title"
open_tasks_folder
recalculate undone-from-file "$work/undone-from-file.txt" 11
if ! diff "$work/undone-before-kill.txt" "$work/undone-from-file.txt" >&2; then
  fail "the tree read from the saved plan file differs from the one the Undo left before the kill"
fi
log "the plan file holds the plan undone: \"Free3\" shows $old_hours"

step_begins 10 "every main view, the details pane, and the end"
main=$(main_window)
for view in "s summary" "t tree" "d day" "j journal" "w week" "m month"; do
  keys "$main" shift+v "${view%% *}"
  sleep 0.5
  expect_only "$main_title"
  shot "view-${view#* }"
done
# The project view has no key of its own: its tab is the first of the view tabs.
click_at "$main" 22 90
sleep 0.5
expect_only "$main_title"
shot view-project
select_task Chain2
keys "$(main_window)" shift+v e
sleep 0.5
expect_only "$main_title"
shot details-pane
seen
quit_program
log "the session passed in $((SECONDS - clock_start)) seconds"
