# orvane_unity(target size depth): compile a target's .cpp files together,
# up to `size` of them as one translation unit, so that the headers they
# share (the standard library, fmt, JSON, Qt) are read once for all of them.
# Files are taken in path order and a group never spans two folders; a
# "folder" is the first `depth` parts of the file's folder below the source
# root (depth 1: engine, raw, catalog, ...; depth 2: app/document,
# tests/engine, ...). Helpers private to a file (anonymous namespace, static)
# therefore need names of their own within such a group; a file that cannot
# share its unit is marked SKIP_UNITY_BUILD_INCLUSION. Generated files stay
# on their own.
function(orvane_unity target size depth)
  get_target_property(sources ${target} SOURCES)
  get_target_property(target_dir ${target} SOURCE_DIR)
  set(paths "")
  foreach(source IN LISTS sources)
    if(NOT source MATCHES "\\.cpp$" OR source MATCHES "^\\$<")
      continue()
    endif()
    cmake_path(ABSOLUTE_PATH source BASE_DIRECTORY ${target_dir} NORMALIZE OUTPUT_VARIABLE path)
    cmake_path(IS_PREFIX CMAKE_BINARY_DIR ${path} NORMALIZE generated)
    if(NOT generated)
      list(APPEND paths ${path})
    endif()
  endforeach()
  list(SORT paths)
  set(group_key "")
  foreach(path IN LISTS paths)
    cmake_path(RELATIVE_PATH path BASE_DIRECTORY ${CMAKE_SOURCE_DIR} OUTPUT_VARIABLE relative)
    cmake_path(GET relative PARENT_PATH folder)
    string(REPLACE "/" ";" parts "${folder}")
    list(LENGTH parts count)
    if(count GREATER depth)
      list(SUBLIST parts 0 ${depth} parts)
    endif()
    list(JOIN parts "_" key)
    if(NOT key STREQUAL group_key)
      set(group_key ${key})
      set(position 0)
    endif()
    math(EXPR group "${position} / ${size}")
    set_source_files_properties(${path} TARGET_DIRECTORY ${target}
      PROPERTIES UNITY_GROUP ${key}_${group})
    math(EXPR position "${position} + 1")
  endforeach()
  set_target_properties(${target} PROPERTIES UNITY_BUILD ON UNITY_BUILD_MODE GROUP)
endfunction()
