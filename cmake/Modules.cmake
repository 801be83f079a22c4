# tl_module(NAME DIR DEPS...): one static library per source folder, so a module
# builds and tests on its own and the arrows between modules stay visible.
# DIR is relative to src/.
function(tl_module name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/src/${dir}/*.cpp")
  if(srcs)
    add_library(${name} STATIC ${srcs})
    target_include_directories(${name} PUBLIC "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} PUBLIC ${ARGN})
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE "${CMAKE_SOURCE_DIR}/src")
    target_link_libraries(${name} INTERFACE ${ARGN})
  endif()
  tl_module_dir(${name} ${dir})
endfunction()

# tl_warnings_not_errors(TARGET WARNING...): under TL_WERROR these warnings (names as in
# -Wname) stay warnings in TARGET, for code whose owners have not fixed them yet. A warning the
# compiler does not know is left out, as it cannot be raised.
include(CheckCXXCompilerFlag)
function(tl_warnings_not_errors target)
  if(NOT TL_WERROR)
    return()
  endif()
  foreach(w IN LISTS ARGN)
    string(MAKE_C_IDENTIFIER "TL_KNOWS_W_${w}" known)
    check_cxx_compiler_flag("-W${w}" ${known})
    if(${known})
      target_compile_options(${target} PRIVATE "-Wno-error=${w}")
    endif()
  endforeach()
endfunction()

# tl_test(NAME DIR DEPS...): one GoogleTest binary from every test file in a folder
# (DIR relative to the project root).
function(tl_test name dir)
  file(GLOB_RECURSE srcs CONFIGURE_DEPENDS "${CMAKE_SOURCE_DIR}/${dir}/*.cpp")
  if(NOT srcs)
    return()
  endif()
  add_executable(${name} ${srcs} "${CMAKE_SOURCE_DIR}/tests/support/TestEnvironment.cpp")
  target_link_libraries(${name} PRIVATE ${ARGN} GTest::gtest GTest::gtest_main Threads::Threads)
  target_compile_definitions(${name} PRIVATE TL_TEST_RESOURCES="${CMAKE_SOURCE_DIR}/resources"
                                             TL_TEST_BINARY_DIR="${CMAKE_BINARY_DIR}")
  gtest_discover_tests(${name} DISCOVERY_TIMEOUT 60 PROPERTIES ENVIRONMENT "TESSALOOM_RESOURCES=${CMAKE_SOURCE_DIR}/resources")
endfunction()

include(${CMAKE_CURRENT_LIST_DIR}/IncludeCheck.cmake)
