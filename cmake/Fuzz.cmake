# libFuzzer builds: a separate build folder configured with clang and
# -DTALVO_FUZZ=ON. Every target is instrumented for coverage; only the fuzz
# targets link libFuzzer's main.
if(TALVO_FUZZ)
    if(NOT CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        message(FATAL_ERROR "TALVO_FUZZ needs clang: configure with CC=clang CXX=clang++")
    endif()
    add_compile_options(-fsanitize=fuzzer-no-link,address,undefined -fno-omit-frame-pointer
                        -fno-sanitize-recover=undefined)
    add_link_options(-fsanitize=address,undefined)
    # A header may claim any size up to the cap; at the full cap one tiny
    # input could push a run past libFuzzer's 2 GB memory limit. Same checks,
    # smaller bound.
    add_compile_definitions(TALVO_IMAGE_MAX_SIDE=4096)
endif()

# talvo_add_fuzzer(name SOURCES ... LIBS ... SEEDS dir)
# Builds a libFuzzer target and registers the CTest test fuzz_<name> (label
# "fuzz"), which runs every seed once and then searches for
# TALVO_FUZZ_SECONDS (default 20) seconds; any crash fails it.
function(talvo_add_fuzzer name)
    cmake_parse_arguments(ARG "" "SEEDS" "SOURCES;LIBS" ${ARGN})
    add_executable(${name} ${ARG_SOURCES})
    target_link_libraries(${name} PRIVATE ${ARG_LIBS})
    target_link_options(${name} PRIVATE -fsanitize=fuzzer)
    talvo_set_warnings(${name})
    add_test(NAME fuzz_${name}
             COMMAND ${PROJECT_SOURCE_DIR}/tests/fuzz/RunFuzzer.sh $<TARGET_FILE:${name}> ${ARG_SEEDS}
                     ${CMAKE_CURRENT_BINARY_DIR}/${name}.work)
    set_tests_properties(fuzz_${name} PROPERTIES LABELS fuzz)
endfunction()
