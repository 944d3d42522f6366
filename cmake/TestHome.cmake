# Every program of the tests and benchmarks runs in a home of its own, made
# when it starts and removed when it ends (tests/support/TestHome.cpp), so
# that none of them reaches the user's own folders, however it is started.
add_library(orvane_test_home OBJECT ${CMAKE_SOURCE_DIR}/tests/support/TestHome.cpp)
orvane_warnings(orvane_test_home)

# Gives every C++ program defined in `dir` and the folders below it the test
# home.
function(orvane_test_homes dir)
  get_property(targets DIRECTORY ${dir} PROPERTY BUILDSYSTEM_TARGETS)
  foreach(target IN LISTS targets)
    get_target_property(type ${target} TYPE)
    get_target_property(sources ${target} SOURCES)
    list(FILTER sources INCLUDE REGEX "\\.cpp$|TARGET_OBJECTS")
    if(type STREQUAL "EXECUTABLE" AND sources)
      target_sources(${target} PRIVATE $<TARGET_OBJECTS:orvane_test_home>)
    endif()
  endforeach()
  get_property(folders DIRECTORY ${dir} PROPERTY SUBDIRECTORIES)
  foreach(folder IN LISTS folders)
    orvane_test_homes(${folder})
  endforeach()
endfunction()
