# cmake -DTOP=<source folder> -DSTAMP=<file> -P check_include_paths.cmake
# Fails when a source under src/ or tools/ names an include path with "..": a header of another
# folder is reached only through the views of the rooms, which hold just the rooms below.
file(GLOB_RECURSE sources ${TOP}/src/*.h ${TOP}/src/*.cpp ${TOP}/tools/*.h ${TOP}/tools/*.cpp)
set(found "")
foreach(source ${sources})
  file(STRINGS ${source} lines REGEX "^[ \t]*#[ \t]*include[ \t]*[<\"][^>\"]*\\.\\.")
  foreach(line ${lines})
    file(RELATIVE_PATH name ${TOP} ${source})
    string(APPEND found "\n  ${name}: ${line}")
  endforeach()
endforeach()
if(found)
  message(FATAL_ERROR "An include path climbs out of its folder with \"..\":${found}")
endif()
file(TOUCH ${STAMP})
