#!/bin/sh
# The host's shell in the guest: each line read is run, its output followed by "@@end STATUS".
echo "@@ready"
while IFS= read -r line; do
    out=$(eval "$line" 2>&1)
    status=$?
    printf '%s\n@@end %d\n' "$out" "$status"
done
