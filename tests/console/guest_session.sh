#!/bin/sh
# One session on the console: session ID COMMAND... runs the command on this terminal (the
# session's controlling terminal), then notes how it ended and the terminal's state, and
# reads one typed line, as a shell would after the program.
id=$1
shift
cd /work || exit 1
# A background command's standard input is /dev/null unless it is given another descriptor.
exec 3<&0
"$@" <&3 3<&- &
pid=$!
echo "$pid" >"/tmp/pid.$id"
wait "$pid"
echo "$?" >"/tmp/status.$id"
vt_state >"/tmp/vt.$id" 2>&1
: >"/tmp/ended.$id"
IFS= read -r line
echo "$line" >"/tmp/line.$id"
