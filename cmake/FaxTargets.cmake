# A static library of the given sources, or an interface target while a
# folder has none yet, so that its users link the same name either way.
function(fax_add_library target sources links)
  if(sources)
    add_library(${target} STATIC ${sources})
    target_include_directories(${target} PUBLIC ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} PUBLIC ${links})
  else()
    add_library(${target} INTERFACE)
    target_include_directories(${target} INTERFACE ${PROJECT_SOURCE_DIR})
    target_link_libraries(${target} INTERFACE ${links})
  endif()
endfunction()

# One static library per folder, from the folder's own sources.
# EXCLUDE names files that belong to another target; LINKS what it links publicly.
function(fax_folder_library target)
  cmake_parse_arguments(ARG "" "" "EXCLUDE;LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*.cpp)
  foreach(ex IN LISTS ARG_EXCLUDE)
    list(REMOVE_ITEM sources ${CMAKE_CURRENT_SOURCE_DIR}/${ex})
  endforeach()
  fax_add_library(${target} "${sources}" "${ARG_LINKS}")
endfunction()

# A small target made of named files of a folder, for a piece that a
# deliverable carries without the rest of the folder.
function(fax_named_library target)
  cmake_parse_arguments(ARG "" "" "FILES;LINKS" ${ARGN})
  set(sources "")
  foreach(f IN LISTS ARG_FILES)
    if(EXISTS ${CMAKE_CURRENT_SOURCE_DIR}/${f})
      list(APPEND sources ${CMAKE_CURRENT_SOURCE_DIR}/${f})
    endif()
  endforeach()
  fax_add_library(${target} "${sources}" "${ARG_LINKS}")
endfunction()

# One test program per tests/ folder: every *_test.cpp in it. LOCK names a
# resource its tests take one at a time (the terminal tests share tmux).
function(fax_folder_tests target)
  cmake_parse_arguments(ARG "" "LOCK" "LINKS" ${ARGN})
  file(GLOB sources CONFIGURE_DEPENDS ${CMAKE_CURRENT_SOURCE_DIR}/*_test.cpp)
  if(NOT sources)
    return()
  endif()
  add_executable(${target} ${sources})
  target_link_libraries(${target} PRIVATE ${ARG_LINKS} GTest::gtest GTest::gmock GTest::gtest_main)
  set(properties ENVIRONMENT "FAX_SOURCE_DIR=${PROJECT_SOURCE_DIR}")
  if(ARG_LOCK)
    list(APPEND properties RESOURCE_LOCK ${ARG_LOCK})
  endif()
  gtest_discover_tests(${target} DISCOVERY_TIMEOUT 60 PROPERTIES ${properties})
endfunction()
