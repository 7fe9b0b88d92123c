# Helpers shared by the CMake files of the project.

# vantro_sources(VAR DIR...): the portable sources directly in each DIR, and on Windows also those
# in DIR/win32/ (code that calls the Win32 API lives there and only there).
function(vantro_sources var)
  set(result)
  foreach(dir IN LISTS ARGN)
    file(GLOB portable CONFIGURE_DEPENDS ${dir}/*.cpp)
    list(APPEND result ${portable})
    if(WIN32)
      file(GLOB win CONFIGURE_DEPENDS ${dir}/win32/*.cpp)
      list(APPEND result ${win})
    endif()
  endforeach()
  set(${var} ${result} PARENT_SCOPE)
endfunction()

# vantro_library(NAME SOURCES...): a static library, or an interface library while it has no
# sources yet, so that dependents can link it either way.
function(vantro_library name)
  if(ARGN)
    add_library(${name} STATIC ${ARGN})
    target_include_directories(${name} PUBLIC ${CMAKE_SOURCE_DIR}/src)
  else()
    add_library(${name} INTERFACE)
    target_include_directories(${name} INTERFACE ${CMAKE_SOURCE_DIR}/src)
  endif()
endfunction()

# vantro_add_unit_tests(TARGET): registers a GoogleTest program with CTest. Natively each test
# case is its own CTest test; a Windows program runs whole, in one Wine prefix.
function(vantro_add_unit_tests target)
  if(WIN32)
    add_test(NAME ${target} COMMAND ${target})
    set_tests_properties(${target} PROPERTIES TIMEOUT 600)
  else()
    gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES TIMEOUT 300)
  endif()
endfunction()

# Converts a Linux path into the path a program under Wine sees (drive Z: maps to /).
function(vantro_wine_path var path)
  string(REPLACE "/" "\\\\" winpath "${path}")
  set(${var} "Z:${winpath}" PARENT_SCOPE)
endfunction()
