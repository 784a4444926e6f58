# A fresh Xvfb for each sample, for the benchmarks that time a start from a
# display no earlier program has touched. Source it after defining fail and
# work (a folder of the script's own); then start_x WIDTHxHEIGHT sets
# DISPLAY, and stop_x ends that server (also from the script's EXIT trap).
xvfb_pid=''

start_x() { # WIDTHxHEIGHT
  : >"$work/displayfd"
  Xvfb -displayfd 3 -noreset -nolisten tcp -screen 0 "$1x24" \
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
