# An Xvfb of the script's own, for the benchmarks that time a start on a
# display no other program touches. Source it after defining fail and work
# (a folder of the script's own); then start_x WIDTHxHEIGHT [CPUS] sets
# DISPLAY (with CPUS, the server runs pinned to those cores), and stop_x
# ends that server (also from the script's EXIT trap).
xvfb_pid=''

start_x() { # WIDTHxHEIGHT [CPUS]
  local pin=()
  [[ -n ${2:-} ]] && pin=(taskset -c "$2")
  : >"$work/displayfd"
  "${pin[@]}" Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$1x24" \
    3>"$work/displayfd" </dev/null >"$work/xvfb.log" 2>&1 &
  xvfb_pid=$!
  for _ in {1..200}; do
    grep -qx '[0-9]\+' "$work/displayfd" && break
    sleep 0.05
  done
  grep -qx '[0-9]\+' "$work/displayfd" || fail "Xvfb did not start"
  export DISPLAY=:$(<"$work/displayfd")
}

stop_x() {
  if [[ -n $xvfb_pid ]]; then
    kill "$xvfb_pid" 2>/dev/null || true
    wait "$xvfb_pid" 2>/dev/null || true
    xvfb_pid=''
  fi
}
