# With NO_COLOR=1 the screens use video attributes only; in every colour set
# the highlighted menu-bar item and the highlighted pull-down item still look
# unlike the items beside them. Alt-Z steps from set 1 through sets 2 to 5.
source "$E2E_LIB"
start_pane 80 25

# The video attributes (bold, underline, reverse) of row ROW, column
# COLUMN; tmux carries them from one line of the capture to the next.
look_at() {
  screen_escapes | head -n 25 | perl -CS -ne '
    BEGIN { our %on } chomp; my $column = 0;
    while (length) {
      if (s/^\e\[([0-9;]*)m//) {
        for my $p (split /;/, ($1 eq "" ? "0" : $1), -1) {
          if ($p eq "" || $p eq "0") { %on = () }
          elsif ($p =~ /^(1|4|7)$/) { $on{$p} = 1 }
          elsif ($p eq "22") { delete $on{1} } elsif ($p eq "24") { delete $on{4} }
          elsif ($p eq "27") { delete $on{7} }
        }
      } elsif (s/^\e[^\[]//) {
      } elsif (s/^(.)//s) {
        if (++$column == '"$2"' && $. == '"$1"') { print join(",", sort keys %on) || "plain"; exit }
      }
    }'
}

type_line "NO_COLOR=1 TERM=tmux-256color $QLB"
wait_for_text_at 14 35 "Version A.00"
keys Space
wait_for_text_at 1 2 "F1-Help"
for set in 1 2 3 4 5; do
  keys F4
  wait_for_text_at 1 30 "F4-Settings"
  sleep 0.3
  bar_item="$(look_at 1 31)" other_item="$(look_at 1 12)"
  [[ "$bar_item" != "$other_item" ]] ||
    fail "colour set $set: the highlighted bar item looks like the others ($bar_item)"
  first="$(look_at 3 33)" second="$(look_at 4 33)"
  [[ "$first" != "$second" ]] ||
    fail "colour set $set: the highlighted menu item looks like the next one ($first)"
  keys Escape
  sleep 0.3
  keys M-z
  sleep 0.3
done
keys F6 y
wait_for_text 'e2e$'
