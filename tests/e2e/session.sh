# Shared by the end-to-end scripts, which source it: a work folder, the
# program started in it, and the moves a person makes (keys, dialogs, menus),
# each waited for by polling. There is no window manager: every window is
# focused explicitly before keys are sent to it. On failure the work folder
# (with a screenshot and the program's output) is kept.
# Expects: $program (the sumcrow binary) and $name (the script's name).

[ -n "${DISPLAY:-}" ] || { echo "$name: no X display; run through tests/run_with_display.sh" >&2; exit 1; }
for tool in xdotool import md5sum iconv; do
  command -v "$tool" >/dev/null || { echo "$name: $tool is missing (scripts/setup.sh installs it)" >&2; exit 1; }
done

work=$(mktemp -d "${TMPDIR:-/tmp}/sumcrow-e2e.XXXXXX")
files=$work/files
mkdir -p "$files" "$work/out" "$work/config"
export XDG_CONFIG_HOME=$work/config
conf=$XDG_CONFIG_HOME/Marrowfieldlabs/Sumcrow.conf
pid=
main=

cleanup() {
  local status=$?
  if [ -n "$pid" ] && kill -0 "$pid" 2>/dev/null; then
    kill "$pid" 2>/dev/null || true
    wait "$pid" 2>/dev/null || true
  fi
  if [ "$status" -eq 0 ]; then
    rm -rf "$work"
  else
    echo "$name: screenshots, files and the program's output are kept in $work" >&2
  fi
}
trap cleanup EXIT

step() { echo "$name: $*"; }

fail() {
  echo "$name: FAIL: $*" | tee "$work/failure.txt" >&2
  import -window root "$work/failure.png" 2>/dev/null || true
  exit 1
}

alive() {
  kill -0 "$pid" 2>/dev/null || fail "the program ended unexpectedly (see $work/program.log)"
}

# Polls until `"$@"` succeeds, for at most $timeout seconds.
timeout=30
poll() {
  local what=$1; shift
  local tries=$((timeout * 10))
  while ! "$@"; do
    alive
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "waited ${timeout}s for $what"
    sleep 0.1
  done
}

visible_window() { xdotool search --onlyvisible --name "$1" 2>/dev/null | head -n 1; }
has_window() { [ -n "$(visible_window "$1")" ]; }

# Waits for a visible window whose name matches the pattern, focuses it and
# prints its id.
window() {
  poll "a window named '$1'" has_window "$1"
  local id
  id=$(visible_window "$1")
  xdotool windowfocus --sync "$id" 2>/dev/null || xdotool windowfocus "$id" \
    || fail "cannot focus the window named '$1'"
  echo "$id"
}

keys() { xdotool key --clearmodifiers "$@"; }

# Starts the program in the files folder with the given arguments and waits
# for its main window.
start() {
  step "starting $program $* in $files"
  (cd "$files" && exec "$program" "$@") >"$work/program.log" 2>&1 &
  pid=$!
  main=$(window '^Sumcrow')
}

main_title() { xdotool getwindowname "$main" 2>/dev/null; }
# Qt shows the application's name after a caption that differs from it.
title_is() { [ "$(main_title)" = "$1" ] || [ "$(main_title)" = "$1 — Sumcrow" ]; }

# Presses Ctrl+N in the main window and answers the open dialog with the
# given text in its file-name box.
choose() {
  xdotool windowfocus --sync "$main"
  keys ctrl+n
  window '^選取映像檔位置$' >/dev/null
  # The dialog opened with the caption reset; the run names its files.
  title_is Sumcrow || fail "caption '$(main_title)' while the open dialog is shown"
  xdotool type --delay 20 "$1"
  keys Return
  poll "the open dialog to close" eval "! has_window '^選取映像檔位置$'"
}

# Presses the keys in the main window until a window named like the pattern
# shows, for at most $timeout seconds: for keys whose menu item is off for a
# while (Ctrl+S during a run, Alt+S before it). Each press is given a few
# seconds to open the window before the next; a press that reaches the main
# window once the modal window is up is refused there. A window named like
# the optional third pattern must not show meanwhile.
press_until() {
  local pattern=$1 keys=$2 forbidden=${3:-}
  local deadline=$((SECONDS + timeout)) settle
  while ! has_window "$pattern"; do
    alive
    if [ -n "$forbidden" ] && has_window "$forbidden"; then
      fail "a window '$forbidden' is shown where $keys was to open '$pattern'"
    fi
    [ "$SECONDS" -lt "$deadline" ] || fail "$keys opened no window '$pattern' within ${timeout}s"
    xdotool windowfocus --sync "$main"
    keys "$keys"
    for ((settle = 0; settle < 30; settle++)); do
      has_window "$pattern" && break
      sleep 0.1
    done
  done
  window "$pattern" >/dev/null
}

# Saves the pane with Ctrl+S to the given full path. The menus are off while
# a run lasts, so the save dialog appearing also says that the run has ended.
save_pane() {
  press_until '^另存新檔$' ctrl+s '^檢查結果報告$'
  xdotool type --delay 20 "$1"
  keys Return
  # On a busy machine the Return can reach the name field's list of
  # completions as it opens, which it closes, and the dialog stays with the
  # name typed: Return is given again, to the dialog, while it is there.
  local again settle dialog
  for ((again = 0; again < 5; again++)); do
    for ((settle = 0; settle < 50; settle++)); do
      has_window '^另存新檔$' || break
      sleep 0.1
    done
    dialog=$(visible_window '^另存新檔$' || true)
    [ -n "$dialog" ] || break
    xdotool windowfocus --sync "$dialog" key Return 2>/dev/null || true
  done
  poll "the save dialog to close" eval "! has_window '^另存新檔$'"
  poll "the saved file $1" test -f "$1"
}

# Opens the 設定 menu and picks its item that lies n steps below the first.
option_item() {
  xdotool windowfocus --sync "$main"
  keys alt+o
  local n
  for ((n = 0; n < $1; n++)); do keys Down; done
  keys Return
}

# Waits for the program to end, after what $1 names, for at most $2 seconds
# (default $timeout); its exit code must be 0. Its end is what is waited for
# here: poll would take an end that comes between two of its looks for an
# unexpected one.
await_exit() {
  local tries=$((${2:-$timeout} * 10))
  while kill -0 "$pid" 2>/dev/null; do
    tries=$((tries - 1))
    [ "$tries" -gt 0 ] || fail "the program still runs ${2:-$timeout} s after $1"
    sleep 0.1
  done
  local status=0
  wait "$pid" || status=$?
  pid=
  [ "$status" -eq 0 ] || fail "exit code $status after $1"
}

# Ctrl+E ends the program.
quit() {
  xdotool windowfocus --sync "$main"
  keys ctrl+e
  await_exit "Ctrl+E"
}

upper_md5() { md5sum "$1" | cut -c1-32 | tr a-f A-F; }

# The result line of one file, as saved: "MD5 (<shown name>) = <digest>" CR LF.
md5_line() { printf 'MD5 (%s) = %s\r\n' "$1" "$(upper_md5 "$2")"; }

same_bytes() {
  cmp -s "$1" "$2" || {
    echo "--- expected"; od -c "$1" | head -n 20
    echo "--- saved";    od -c "$2" | head -n 20
    fail "$3"
  } >&2
}
