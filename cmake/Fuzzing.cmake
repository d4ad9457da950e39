# Instruments every library for libFuzzer's coverage feedback and for AddressSanitizer and
# UndefinedBehaviorSanitizer; the fuzz targets themselves add libFuzzer's main (fuzz/).
# Any sanitizer report aborts, so that libFuzzer keeps the input that caused it.
if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
  message(FATAL_ERROR "OV_FUZZ needs clang (configure with CXX=clang++)")
endif()
set(OV_FUZZ_SANITIZERS address,undefined)
add_compile_options(-fsanitize=fuzzer-no-link,${OV_FUZZ_SANITIZERS} -fno-sanitize-recover=all
                    -fno-omit-frame-pointer -g -O1)
add_link_options(-fsanitize=${OV_FUZZ_SANITIZERS})

# ov_fuzz_target(<name> SOURCES ... LIBS ...): one libFuzzer executable.
function(ov_fuzz_target name)
  cmake_parse_arguments(ARG "" "" "SOURCES;LIBS" ${ARGN})
  add_executable(${name} ${ARG_SOURCES})
  target_link_libraries(${name} PRIVATE ${ARG_LIBS})
  target_link_options(${name} PRIVATE -fsanitize=fuzzer)
endfunction()
