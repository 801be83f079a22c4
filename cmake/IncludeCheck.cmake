# The include check: the link graph must be the true picture, so a module may include only
# headers of the modules it links, directly or through their dependencies (every target sees
# all of src/, so the compiler alone would not notice). It runs in the build (target
# tl_include_check, part of ALL), once per module, again whenever one of its files changes.
#
#   tl_module_dir(TARGET DIR)   a target declared by hand owns the folder DIR (relative to src/)
#   tl_include_check()          after the last module: adds the check for every module;
#                               modules named in TL_INCLUDE_CHECK_SKIP are only reported

# Every tl_module registers itself here.
function(tl_module_dir target dir)
  set_property(GLOBAL APPEND PROPERTY TL_MODULES ${target})
  set_property(TARGET ${target} PROPERTY TL_MODULE_DIR ${dir})
endfunction()

# Sets var to target and every target it reaches through its link libraries.
function(_tl_link_closure var target)
  set(seen "")
  set(queue ${target})
  while(queue)
    list(POP_FRONT queue t)
    string(REGEX REPLACE "^\\$<LINK_ONLY:(.*)>$" "\\1" t "${t}")
    if(t IN_LIST seen OR NOT TARGET "${t}")
      continue()
    endif()
    list(APPEND seen ${t})
    get_property(direct TARGET ${t} PROPERTY LINK_LIBRARIES)
    get_property(usage TARGET ${t} PROPERTY INTERFACE_LINK_LIBRARIES)
    list(APPEND queue ${direct} ${usage})
  endwhile()
  set(${var} ${seen} PARENT_SCOPE)
endfunction()

function(tl_include_check)
  get_property(modules GLOBAL PROPERTY TL_MODULES)
  set(dirs "")
  foreach(m IN LISTS modules)
    get_target_property(dir ${m} TL_MODULE_DIR)
    list(APPEND dirs ${dir})
  endforeach()
  foreach(s IN LISTS TL_INCLUDE_CHECK_SKIP)
    if(NOT s IN_LIST modules)
      message(WARNING "TL_INCLUDE_CHECK_SKIP names ${s}, which is not a module")
    endif()
  endforeach()

  set(src "${CMAKE_SOURCE_DIR}/src")
  set(out "${CMAKE_BINARY_DIR}/include-check")
  set(script "${CMAKE_SOURCE_DIR}/cmake/IncludeCheckRun.cmake")
  set(stamps "")
  foreach(m IN LISTS modules)
    get_target_property(dir ${m} TL_MODULE_DIR)
    file(GLOB_RECURSE files CONFIGURE_DEPENDS "${src}/${dir}/*.h" "${src}/${dir}/*.cpp")
    # A folder nested in this one that is a module of its own is checked as that module.
    foreach(other IN LISTS dirs)
      string(FIND "${other}" "${dir}/" at)
      if(at EQUAL 0)
        list(FILTER files EXCLUDE REGEX "^${src}/${other}/")
      endif()
    endforeach()
    _tl_link_closure(allowed ${m})
    if(m IN_LIST TL_INCLUDE_CHECK_SKIP)
      set(report TRUE)
    else()
      set(report FALSE)
    endif()
    set(config "${out}/${m}.cmake")
    file(CONFIGURE OUTPUT "${config}" @ONLY CONTENT "\
set(TL_IC_MODULE ${m})
set(TL_IC_SRC [==[${src}]==])
set(TL_IC_FILES [==[${files}]==])
set(TL_IC_DIRS [==[${dirs}]==])
set(TL_IC_OWNERS [==[${modules}]==])
set(TL_IC_ALLOWED [==[${allowed}]==])
set(TL_IC_REPORT ${report})
set(TL_IC_STAMP [==[${out}/${m}.stamp]==])
")
    add_custom_command(
      OUTPUT "${out}/${m}.stamp"
      COMMAND "${CMAKE_COMMAND}" "-DCONFIG=${config}" -P "${script}"
      DEPENDS ${files} "${config}" "${script}"
      COMMENT "Checking the includes of ${m}"
      VERBATIM)
    list(APPEND stamps "${out}/${m}.stamp")
  endforeach()
  add_custom_target(tl_include_check ALL DEPENDS ${stamps})
endfunction()
