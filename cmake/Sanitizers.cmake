# Checked builds: FAX_SANITIZE=address,undefined or FAX_SANITIZE=thread puts
# every target under those sanitizers; FAX_FUZZ=ON (clang) adds the fuzz
# targets of fuzz/ with coverage in every library they reach.
set(FAX_SANITIZE "" CACHE STRING "Sanitizers for every target: address,undefined or thread")
option(FAX_FUZZ "Build the libFuzzer targets (clang only)" OFF)

if(FAX_SANITIZE)
  add_compile_options(-fsanitize=${FAX_SANITIZE} -fno-sanitize-recover=all -fno-omit-frame-pointer)
  add_link_options(-fsanitize=${FAX_SANITIZE})
endif()
if(FAX_FUZZ)
  if(NOT CMAKE_CXX_COMPILER_ID STREQUAL "Clang")
    message(FATAL_ERROR "FAX_FUZZ needs clang (CXX=clang++)")
  endif()
  add_compile_options(-fsanitize=fuzzer-no-link)
endif()
