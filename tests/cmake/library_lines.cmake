# The library writes one line on standard error when it loads and one when it
# unloads, and nothing of its own on standard output. A program linked to it
# therefore has a standard error framed by those two lines:
#   palvex_take_library_lines(VAR) checks that the text in VAR starts with the
#   load line and ends with the unload line, and leaves in VAR what is between
#   them: the program's own standard error.
set(PALVEX_LOAD_LINE "PALVEX.DLL Initializing!\n")
set(PALVEX_UNLOAD_LINE "PALVEX.DLL Terminating!\n")

function(palvex_take_library_lines var)
  set(text "${${var}}")
  string(LENGTH "${PALVEX_LOAD_LINE}" load_length)
  string(LENGTH "${PALVEX_UNLOAD_LINE}" unload_length)
  string(LENGTH "${text}" length)
  math(EXPR framed "${load_length} + ${unload_length}")
  if(length LESS framed)
    message(FATAL_ERROR "stderr is not framed by the library's load and unload lines:\n${text}")
  endif()
  string(SUBSTRING "${text}" 0 ${load_length} head)
  math(EXPR tail_start "${length} - ${unload_length}")
  string(SUBSTRING "${text}" ${tail_start} -1 tail)
  if(NOT head STREQUAL PALVEX_LOAD_LINE OR NOT tail STREQUAL PALVEX_UNLOAD_LINE)
    message(FATAL_ERROR "stderr is not framed by the library's load and unload lines:\n${text}")
  endif()
  math(EXPR inner_length "${tail_start} - ${load_length}")
  string(SUBSTRING "${text}" ${load_length} ${inner_length} inner)
  set(${var} "${inner}" PARENT_SCOPE)
endfunction()
