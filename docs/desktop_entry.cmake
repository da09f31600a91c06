# Run by cmake --install: writes the desktop entry with the editor's path as installed, known
# only now (cmake --install --prefix DIR), so that the entry starts the editor whatever PATH
# holds. Given VORLA_DESKTOP_IN, VORLA_DESKTOP_OUT and VORLA_BINDIR (relative to the prefix,
# or absolute).
if(IS_ABSOLUTE "${VORLA_BINDIR}")
  set(program "${VORLA_BINDIR}/vorla")
else()
  set(program "${CMAKE_INSTALL_PREFIX}/${VORLA_BINDIR}/vorla")
endif()
if(program MATCHES "[\n\r\t]")
  message(FATAL_ERROR "A desktop entry cannot name a program whose path holds a line break or a tab: ${program}")
endif()

# TryExec is a plain string value, where a backslash is written twice.
string(REPLACE "\\" "\\\\" VORLA_TRYEXEC "${program}")
# Exec is a command line: a path with a character that the line reserves is quoted, and inside
# the quotes " ` $ and \ take a backslash. The value is a string as well (every backslash
# twice again), and % is written %%.
set(exec "${program}")
if(exec MATCHES "[^-A-Za-z0-9_./+,:@]")
  string(REGEX REPLACE "([\"`$\\\\])" "\\\\\\1" exec "${exec}")
  set(exec "\"${exec}\"")
endif()
string(REPLACE "\\" "\\\\" exec "${exec}")
string(REPLACE "%" "%%" VORLA_EXEC "${exec}")
configure_file("${VORLA_DESKTOP_IN}" "${VORLA_DESKTOP_OUT}" @ONLY)
