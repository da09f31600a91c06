#!/bin/bash
# After a rebase: new files of others that still name the old platform paths, fixed in the commit that moved them.
set -e
cd /work/wt/platform
move=$(git log --format=%H --grep='^Platform: each backend in a folder of its own' main..HEAD | tail -1)
files=$(git grep -lE '"platform/(backend_sdl|backend_sdl_map|x11_text|vt_display|vt_keys|vt_mouse|vt_terminal|pointer|headless|picture_fit)\.h"' -- src tools tests bench fuzz docs || true)
if [ -n "$files" ] && [ -n "$move" ]; then
  sed -i -f /work/wt/platform/build-platform-map.sed $files
  clang-format -i $files
  git commit -q -m "fixup! $(git log -1 --format=%s $move)" -- $files
  GIT_SEQUENCE_EDITOR=true git rebase -q -i --autosquash main
  echo "fixed: $files"
fi
