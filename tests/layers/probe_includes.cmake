# Builds each probe target of the include check and compares the result with what it must be: the probes that
# include another library's header without linking it must fail to compile, the others must compile.
# Run by CTest: cmake -DBUILD_DIR=<build> "-DMUST_FAIL=a;b" "-DMUST_BUILD=c;d" -P probe_includes.cmake
if(NOT BUILD_DIR OR NOT MUST_FAIL OR NOT MUST_BUILD)
    message(FATAL_ERROR "BUILD_DIR, MUST_FAIL and MUST_BUILD are required")
endif()
set(problems "")
foreach(target IN LISTS MUST_FAIL MUST_BUILD)
    execute_process(COMMAND "${CMAKE_COMMAND}" --build "${BUILD_DIR}" --target ${target}
                    RESULT_VARIABLE result OUTPUT_VARIABLE output ERROR_VARIABLE output)
    list(FIND MUST_FAIL ${target} forbidden)
    if(forbidden GREATER -1 AND result EQUAL 0)
        string(APPEND problems "${target} compiled, but it includes a header of a library it does not link\n")
    elseif(forbidden EQUAL -1 AND NOT result EQUAL 0)
        string(APPEND problems "${target} did not compile:\n${output}\n")
    endif()
endforeach()
if(problems)
    message(FATAL_ERROR "${problems}")
endif()
message(STATUS "forbidden includes fail in every spelling: ${MUST_FAIL}")
