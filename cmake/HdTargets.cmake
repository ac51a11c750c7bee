# A faster linker where the machine has one: the test programs link the same big static libraries
# many times over. HD_LINKER names one (mold, lld, gold, or "default" for the compiler's own).
if(NOT DEFINED HD_LINKER AND NOT CMAKE_CROSSCOMPILING)
  include(CheckLinkerFlag)
  foreach(linker mold lld)
    check_linker_flag(CXX "-fuse-ld=${linker}" HD_HAVE_LD_${linker})
    if(HD_HAVE_LD_${linker})
      set(HD_LINKER ${linker})
      break()
    endif()
  endforeach()
endif()
set(HD_LINKER "${HD_LINKER}" CACHE STRING "The linker (mold, lld, gold; empty or default for the compiler's own)")
if(HD_LINKER AND NOT HD_LINKER STREQUAL "default")
  add_link_options(-fuse-ld=${HD_LINKER})
endif()

# Common compile settings for every target of the project.
function(hd_defaults target)
  target_compile_options(${target} PRIVATE -Wall -Wextra)
  if(HD_SANITIZE)
    target_compile_options(${target} PRIVATE -fsanitize=address,undefined -fno-omit-frame-pointer -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
  if(HD_LIBFUZZER)
    # The libraries a fuzz target links are instrumented as well: their coverage is what guides
    # the fuzzer into the parsers, and ASan/UBSan must see the parsers' faults, not only the
    # target file's.
    target_compile_options(${target} PRIVATE -fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                           -fno-sanitize-recover=undefined)
    target_link_options(${target} PRIVATE -fsanitize=address,undefined)
  endif()
endfunction()

# hd_library(name SOURCES ... DEPS ...): a static library of the project.
function(hd_library name)
  cmake_parse_arguments(ARG "" "" "SOURCES;DEPS" ${ARGN})
  add_library(${name} STATIC ${ARG_SOURCES})
  target_include_directories(${name} PUBLIC ${PROJECT_SOURCE_DIR}/src)
  target_link_libraries(${name} PUBLIC ${ARG_DEPS})
  hd_defaults(${name})
endfunction()
