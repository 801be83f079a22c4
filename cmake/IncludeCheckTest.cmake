# cmake -DWORK=DIR -P IncludeCheckTest.cmake: runs the include check on a small tree in DIR.
# Modules: tl_a (a/), tl_b (b/), tl_c (c/) and tl_sub (c/sub/, nested); tl_a links tl_c only.
cmake_minimum_required(VERSION 3.22)
set(run "${CMAKE_CURRENT_LIST_DIR}/IncludeCheckRun.cmake")
set(src "${WORK}/src")
file(REMOVE_RECURSE "${WORK}")
file(WRITE "${src}/a/A.h" "#pragma once\n#include \"c/C.h\"\n")
file(WRITE "${src}/b/B.h" "#pragma once\n")
file(WRITE "${src}/c/C.h" "#pragma once\n")
file(WRITE "${src}/c/sub/S.h" "#pragma once\n")

# Writes a config for tl_a over the given files and runs the check; sets rc and out.
function(check report)
  set(config "${WORK}/a.cmake")
  file(WRITE "${config}" "\
set(TL_IC_MODULE tl_a)
set(TL_IC_SRC [==[${src}]==])
set(TL_IC_FILES [==[${ARGN}]==])
set(TL_IC_DIRS c/sub a b c)
set(TL_IC_OWNERS tl_sub tl_a tl_b tl_c)
set(TL_IC_ALLOWED tl_a tl_c)
set(TL_IC_REPORT ${report})
set(TL_IC_STAMP [==[${WORK}/a.stamp]==])
")
  file(REMOVE "${WORK}/a.stamp")
  execute_process(COMMAND "${CMAKE_COMMAND}" -DCONFIG=${config} -P "${run}" RESULT_VARIABLE code
                  OUTPUT_VARIABLE o ERROR_VARIABLE e)
  set(rc ${code} PARENT_SCOPE)
  set(out "${o}${e}" PARENT_SCOPE)
endfunction()

# cond: an if() condition as a list ("rc;EQUAL;0").
function(expect cond what)
  if(NOT (${cond}))
    message(FATAL_ERROR "include check test: ${what}\n${out}")
  endif()
endfunction()

# Own and linked headers pass and leave the stamp.
file(WRITE "${src}/a/A.cpp" "#include \"a/A.h\"\n#include <vector>\n#include \"C.h-not-a-module\"\n")
check(FALSE "${src}/a/A.h" "${src}/a/A.cpp")
expect("rc;EQUAL;0" "clean module failed")
expect("EXISTS;${WORK}/a.stamp" "clean module left no stamp")

# An unlinked module, a nested module (longest prefix wins), a path beside the file.
file(WRITE "${src}/a/Bad.cpp" "#include \"a/A.h\"\n  #  include \"b/B.h\"\n#include \"c/sub/S.h\"\n\
#include \"../b/B.h\"\n")
check(FALSE "${src}/a/A.cpp" "${src}/a/Bad.cpp")
expect("NOT;rc;EQUAL;0" "violations passed")
expect("NOT;EXISTS;${WORK}/a.stamp" "a failing module left a stamp")
foreach(line "src/a/Bad.cpp:2: includes \"b/B.h\" of tl_b, but tl_a does not link tl_b"
             "src/a/Bad.cpp:3: includes \"c/sub/S.h\" of tl_sub, but tl_a does not link tl_sub"
             "src/a/Bad.cpp:4: includes \"../b/B.h\" of tl_b")
  string(FIND "${out}" "${line}" at)
  expect("NOT;at;EQUAL;-1" "missing: ${line}")
endforeach()

# A skipped module reports the same and passes.
check(TRUE "${src}/a/Bad.cpp")
expect("rc;EQUAL;0" "a skipped module failed")
string(FIND "${out}" "of tl_sub" at)
expect("NOT;at;EQUAL;-1" "a skipped module reported nothing")
