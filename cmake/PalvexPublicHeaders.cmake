# Which headers the package installs. A header is public when it declares,
# outside every `detail` namespace, something the libraries export
# (PALVEX_API); the installed set is the public headers and every project
# header they include, directly or not. Fault-hook headers (*FaultHooks.h) and
# the OpenCASCADE bridges (occt/) are never installed: a public header that
# reaches one stops the configure.

# Text of a header with its comments, literals and preprocessor lines taken
# out, and what is inside `detail` namespaces removed: what is left is the
# header's declarations for callers.
function(_palvex_declarations_for_callers file out_var)
  file(READ "${file}" text)
  string(REGEX REPLACE "/\\*([^*]|\\*+[^*/])*\\*+/" "" text "${text}")
  string(REGEX REPLACE "//[^\n]*" "" text "${text}")
  string(REGEX REPLACE "\"([^\"\\\\\n]|\\\\.)*\"" "\"\"" text "${text}")
  string(REGEX REPLACE "'([^'\\\\\n]|\\\\.)*'" "''" text "${text}")
  # A macro's body is no declaration of the header (continued lines too).
  string(REGEX REPLACE "\\\\\n" " " text "${text}")
  string(REGEX REPLACE "(^|\n)[ \t]*#[^\n]*" "\\1" text "${text}")
  # Innermost blocks first: a detail namespace goes with all it holds, any
  # other block loses its braces and keeps its contents.
  string(ASCII 1 detail_open)
  string(REGEX REPLACE "namespace[ \t\n]+([A-Za-z_][A-Za-z0-9_:]*::)?detail[ \t\n]*{" "${detail_open}" text "${text}")
  while(TRUE)
    string(REGEX REPLACE "${detail_open}[^{}${detail_open}]*}" "" reduced "${text}")
    string(REGEX REPLACE "{([^{}${detail_open}]*)}" "(\\1)" reduced "${reduced}")
    if(reduced STREQUAL text)
      break()
    endif()
    set(text "${reduced}")
  endwhile()
  if(text MATCHES "[{}${detail_open}]")
    message(FATAL_ERROR "${file}: its braces do not pair up once comments and literals are out")
  endif()
  set(${out_var} "${text}" PARENT_SCOPE)
endfunction()

# Sets out_var to the include paths (as written, "base/RkString.h") of the
# headers to install from the given roots, sorted.
function(palvex_installed_headers out_var)
  set(all)
  # A header added or removed reruns the configure (not possible in script mode).
  set(configure_depends CONFIGURE_DEPENDS)
  if(CMAKE_SCRIPT_MODE_FILE)
    set(configure_depends)
  endif()
  foreach(root IN LISTS ARGN)
    file(GLOB_RECURSE headers ${configure_depends} RELATIVE "${root}" "${root}/*.h")
    foreach(header IN LISTS headers)
      set(path_${header} "${root}/${header}")
    endforeach()
    list(APPEND all ${headers})
  endforeach()

  set(pending)
  foreach(header IN LISTS all)
    if(header MATCHES "FaultHooks\\.h$" OR header MATCHES "(^|/)occt/")
      continue()
    endif()
    _palvex_declarations_for_callers("${path_${header}}" declarations)
    if(declarations MATCHES "PALVEX_API")
      list(APPEND pending "${header}")
    endif()
  endforeach()

  set(installed)
  list(LENGTH pending left)
  while(left GREATER 0)
    list(POP_FRONT pending header)
    list(LENGTH pending left)
    if(installed_${header})
      continue()
    endif()
    if(header MATCHES "FaultHooks\\.h$" OR header MATCHES "(^|/)occt/")
      message(FATAL_ERROR "${header} is never installed, but the installed ${includer_${header}} includes it")
    endif()
    set(installed_${header} TRUE)
    list(APPEND installed "${header}")
    file(STRINGS "${path_${header}}" include_lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
    foreach(line IN LISTS include_lines)
      string(REGEX REPLACE "^[ \t]*#[ \t]*include[ \t]*\"([^\"]+)\".*" "\\1" included "${line}")
      if(DEFINED path_${included} AND NOT installed_${included})
        list(APPEND pending "${included}")
        set(includer_${included} "${header}")
        list(LENGTH pending left)
      endif()
    endforeach()
  endwhile()
  list(SORT installed)
  set(${out_var} "${installed}" PARENT_SCOPE)
endfunction()
