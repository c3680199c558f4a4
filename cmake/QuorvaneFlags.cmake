# Floating-point results must be reproducible to the last bit: the DSP is specified
# step by step in single or double precision, so the compiler may not fuse or
# reassociate. Never add -ffast-math or -march=native here.
add_library(quorvane_fp_flags INTERFACE)
target_compile_options(quorvane_fp_flags INTERFACE -ffp-contract=off -fno-fast-math)

add_library(quorvane_warnings INTERFACE)
target_compile_options(quorvane_warnings INTERFACE -Wall -Wextra -Wno-unused-parameter)

# Sanitizer builds (clang): "address" (with undefined behaviour and fuzzing coverage),
# "thread" or "realtime". They apply to every target of the project, the framework's
# module code compiled into them included, and each builds every target it configures,
# the VST3 bundle among them: a sanitized bundle is meant for a host built the same way.
set(QUORVANE_SANITIZE "" CACHE STRING "Sanitizer build: address, thread, realtime or empty")
set_property(CACHE QUORVANE_SANITIZE PROPERTY STRINGS "" address thread realtime)

if(QUORVANE_SANITIZE STREQUAL "address")
    set(QUORVANE_SANITIZER_FLAGS -fsanitize=address,undefined -fno-sanitize-recover=undefined
                                 -fno-sanitize=function,vptr -fno-omit-frame-pointer)
    if(CMAKE_CXX_COMPILER_ID MATCHES "Clang")
        list(APPEND QUORVANE_SANITIZER_FLAGS -fsanitize=fuzzer-no-link)
    endif()
elseif(QUORVANE_SANITIZE STREQUAL "thread")
    set(QUORVANE_SANITIZER_FLAGS -fsanitize=thread -fno-omit-frame-pointer)
    # This runtime's atexit forgets which module registered a handler, so the ones the
    # framework's HarfBuzz registers from the plug-in module would run at the host's exit,
    # after the host has unloaded the module. HarfBuzz then registers none, and leaves
    # the few tables it makes on first use for the end of the process to free.
    add_compile_definitions(HB_NO_ATEXIT)
elseif(QUORVANE_SANITIZE STREQUAL "realtime")
    set(QUORVANE_SANITIZER_FLAGS -fsanitize=realtime -Wno-function-effects)
elseif(NOT QUORVANE_SANITIZE STREQUAL "")
    message(FATAL_ERROR "QUORVANE_SANITIZE must be address, thread, realtime or empty")
endif()

if(QUORVANE_SANITIZE AND CMAKE_CXX_COMPILER_ID MATCHES "Clang")
    execute_process(COMMAND "${CMAKE_CXX_COMPILER}" -print-runtime-dir
                    OUTPUT_VARIABLE QUORVANE_SANITIZER_RUNTIME_DIR OUTPUT_STRIP_TRAILING_WHITESPACE)
    if(QUORVANE_SANITIZE STREQUAL "realtime")
        # The realtime sanitizer's runtime comes only as a static library, which clang
        # links into programs, exporting it, and never into a shared library. The plug-in
        # module therefore leaves its references to the runtime for the host that loads
        # it to meet: it loads only into a host built with this sanitizer
        # (cmake/QuorvanePlugin.cmake).
        set(QUORVANE_MODULE_TAKES_SANITIZER_RUNTIME_FROM_HOST ON)
    else()
        # The plug-in module is a shared library loaded into a sanitized host, so both
        # use the runtime as a shared library, found through the run path.
        add_link_options(-shared-libsan "-Wl,-rpath,${QUORVANE_SANITIZER_RUNTIME_DIR}")
    endif()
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
