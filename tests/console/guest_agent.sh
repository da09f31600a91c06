#!/bin/sh
# The host's shell in the guest: each line, "LENGTH COMMAND", is run when it came whole, its
# output followed by "@@end STATUS"; one that lost bytes on the way is answered "@@garbled".
echo "@@ready"
while IFS= read -r line; do
    length=${line%% *}
    command=${line#* }
    if [ "${#command}" != "$length" ]; then
        echo "@@garbled"
        continue
    fi
    out=$(eval "$command" 2>&1)
    status=$?
    printf '%s\n@@end %d\n' "$out" "$status"
done
