# cmake -DCONFIG=FILE -P IncludeCheckRun.cmake: checks one module's files (written by
# tl_include_check). A project include ("dir/.../X.h", relative to src/ or to the including
# file) must belong to the module itself or to a module it links, directly or through its
# dependencies; the folder with the longest matching prefix owns a header.
#
# CONFIG sets: TL_IC_MODULE, TL_IC_SRC (src root), TL_IC_FILES, TL_IC_DIRS and TL_IC_OWNERS
# (module folders and their targets, same order), TL_IC_ALLOWED (the module and its link
# closure), TL_IC_REPORT (only print), TL_IC_STAMP (touched when the module passes).
cmake_minimum_required(VERSION 3.22)
include("${CONFIG}")

# Sets var to the owner of path (relative to src/), or empty.
function(_tl_ic_owner var path)
  set(best "")
  set(bestlen 0)
  set(i 0)
  foreach(dir IN LISTS TL_IC_DIRS)
    string(LENGTH "${dir}/" len)
    string(SUBSTRING "${path}" 0 ${len} head)
    if(head STREQUAL "${dir}/" AND len GREATER bestlen)
      list(GET TL_IC_OWNERS ${i} best)
      set(bestlen ${len})
    endif()
    math(EXPR i "${i} + 1")
  endforeach()
  set(${var} "${best}" PARENT_SCOPE)
endfunction()

# Sets var to the 1-based line of the first occurrence of text in file.
function(_tl_ic_line var file text)
  file(READ "${file}" content)
  string(FIND "${content}" "${text}" at)
  string(SUBSTRING "${content}" 0 ${at} before)
  string(REGEX MATCHALL "\n" newlines "${before}")
  list(LENGTH newlines n)
  math(EXPR n "${n} + 1")
  set(${var} ${n} PARENT_SCOPE)
endfunction()

set(problems 0)
foreach(file IN LISTS TL_IC_FILES)
  # Gone since the last configure: the next build globs again.
  if(NOT EXISTS "${file}")
    continue()
  endif()
  file(STRINGS "${file}" lines REGEX "^[ \t]*#[ \t]*include[ \t]*\"")
  get_filename_component(here "${file}" DIRECTORY)
  file(RELATIVE_PATH shown "${TL_IC_SRC}/.." "${file}")
  foreach(line IN LISTS lines)
    if(NOT line MATCHES "\"([^\"]+)\"")
      continue()
    endif()
    set(inc "${CMAKE_MATCH_1}")
    # The compiler looks beside the including file first.
    if(EXISTS "${here}/${inc}")
      get_filename_component(abs "${here}/${inc}" ABSOLUTE)
      file(RELATIVE_PATH path "${TL_IC_SRC}" "${abs}")
    else()
      set(path "${inc}")
    endif()
    _tl_ic_owner(owner "${path}")
    if(owner STREQUAL "" OR owner IN_LIST TL_IC_ALLOWED)
      continue()
    endif()
    _tl_ic_line(at "${file}" "\"${inc}\"")
    message(NOTICE "${shown}:${at}: includes \"${inc}\" of ${owner}, but ${TL_IC_MODULE} does not link "
                   "${owner} (neither directly nor through its dependencies)")
    math(EXPR problems "${problems} + 1")
  endforeach()
endforeach()

if(problems GREATER 0 AND NOT TL_IC_REPORT)
  file(REMOVE "${TL_IC_STAMP}")
  message(FATAL_ERROR "include check: ${problems} include(s) in ${TL_IC_MODULE} reach a module it does "
                      "not link; link that module (if the arrow points down) or move the code")
endif()
if(problems GREATER 0)
  message(NOTICE "include check: ${TL_IC_MODULE} is in TL_INCLUDE_CHECK_SKIP, so these are only reported")
elseif(TL_IC_REPORT)
  message(NOTICE "include check: ${TL_IC_MODULE} passes; take it out of TL_INCLUDE_CHECK_SKIP")
endif()
file(TOUCH "${TL_IC_STAMP}")
