# The progress bar of qlb label in a terminal: in 60 columns a long path
# loses its beginning, not its end; while the printer keeps the job waiting
# the elapsed time goes on; after Ctrl-C the bar shows the images done, not
# the total.
source "$E2E_LIB"
cd "$E2E_DIR"

echo "a file" >content
mformat -C -f 1440 -v BACKUP -i k1.img :: && mcopy -i k1.img content ::/README.TXT || fail "mtools on k1.img"
long="the box of old backups found in the attic"
mkdir "$long"
for i in $(seq -w 1 300); do cp k1.img "$long/$i.img"; done

# The last bar of a job that went through stays on the screen: the end of
# the path, behind an ellipsis, as the line has no room for all of it.
start_pane 60 12
run_checked "$QLB label --port LPT1=box.prn \"$long\"/*.img"
expect_modes_same
bar="$(screen_text | grep -F '] 300/300 ' || true)"
[[ -n "$bar" ]] || fail "no full bar at the end of the job"
[[ "$bar" == *"…/300.img"* ]] || fail "the bar does not end with the path's tail: \"$bar\""
[[ "$bar" != *"the box"* ]] || fail "the bar shows the path's beginning: \"$bar\""

# A spooler that takes nothing until the file "go" is there: the pipe
# fills and the printer keeps the job waiting. The shell around qlb ignores
# SIGINT, so it lives to report qlb's status.
tm resize-window -t e2e -x 100 -y 12
clear_pane
run_checked "trap \"\" INT && $QLB label --jobs 1 --port \"LPT1=|until [ -e go ]; do sleep 0.1; done; cat >/dev/null\" \"$long\"/*.img"
wait_for_text "waiting for the printer"
elapsed() { screen_text | grep -o '[0-9]*:[0-9][0-9] elapsed' | tail -n 1; }
first="$(elapsed)"
sleep 2.5
screen_has "waiting for the printer" || fail "the printer stopped waiting by itself"
second="$(elapsed)"
[[ -n "$first" && "$first" != "$second" ]] || fail "the elapsed time stood at \"$first\" while the printer waited"
keys C-c
sleep 0.5
: >go
wait_until "the job to stop" screen_has "ended 130"
done_count="$(screen_text | grep -o '\] [0-9]*/300 ' | tail -n 1 | tr -dc '0-9/' | cut -d/ -f1)"
[[ -n "$done_count" ]] || fail "no bar after the interrupt"
((done_count < 300)) || fail "after Ctrl-C the bar shows $done_count/300"
echo "label progress holds"
