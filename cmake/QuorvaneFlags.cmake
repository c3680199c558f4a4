# Floating-point results must be reproducible to the last bit: the DSP is specified
# step by step in single or double precision, so the compiler may not fuse or
# reassociate. Never add -ffast-math or -march=native here.
add_library(quorvane_fp_flags INTERFACE)
target_compile_options(quorvane_fp_flags INTERFACE -ffp-contract=off -fno-fast-math)

add_library(quorvane_warnings INTERFACE)
target_compile_options(quorvane_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

# Sanitizer builds (clang): "address" (with undefined behaviour and fuzzing coverage),
# "thread" or "realtime". They apply to every target of the project, the framework's
# module code compiled into them included.
set(QUORVANE_SANITIZE "" CACHE STRING "Sanitizer build: address, thread, realtime or empty")
set_property(CACHE QUORVANE_SANITIZE PROPERTY STRINGS "" address thread realtime)

if(QUORVANE_SANITIZE STREQUAL "address")
    set(QUORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                 -fno-sanitize=function,vptr -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        list(APPEND QUORVANE_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
        # The plug-in module is a shared library loaded into a sanitized host, so both
        # use the runtime as a shared library, found through the run path.
        execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-runtime-dir
                        OUTPUT_VARIABLE QUORVANE_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
        add_link_options(-shared-libsan "-Wl,-rpath,${QUORVANE_SANITIZER_RUNTIME_DIR}")
    endif()
elseif(QUORVANE_SANITIZE STREQUAL "thread")
    set(QUORVANE_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
elseif(QUORVANE_SANITIZE STREQUAL "realtime")
    set(QUORVANE_SANITIZER_FLAGS -fsanitize=realtime -Wno-function-effects)
elseif(NOT QUORVANE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QUORVANE_SANITIZE must be address, thread, realtime or empty")
endif()

# Recent clang checks the bodies of templates that are never instantiated, and one of the
# framework's plug-in hosting headers holds such a template that no longer compiles; the
# sanitizer builds therefore parse template bodies only when they are used.
if(CMAKE_CXX_COMPILER_ID MATCHES "Clang" AND CMAKE_CXX_COMPILER_VERSION VERSION_GREATER_EQUAL 19)
    add_compile_options($<$<COMPILE_LANGUAGE:CXX>:-fdelayed-template-parsing>)
endif()

if(QUORVANE_SANITIZER_FLAGS)
    add_compile_options(${QUORVANE_SANITIZER_FLAGS} -g)
    add_link_options(${QUORVANE_SANITIZER_FLAGS})
endif()
