# The project's fixes to the framework code the bundle ships (its VST3 wrapper above all)
# live in cmake/juce-patches, and scripts/setup applies them to the JUCE tree it makes. A
# tree given some other way may lack them, and a bundle built from it would crash hosts
# that the patched one survives, so each patch is checked here: one that cannot be
# reversed is not in the tree.
find_program(QUORVANE_PATCH_PROGRAM patch)
file(GLOB QUORVANE_JUCE_PATCHES "${CMAKE_CURRENT_LIST_DIR}/juce-patches/*.patch")
list(SORT QUORVANE_JUCE_PATCHES)

set(QUORVANE_JUCE_PATCHES_MISSING "")
if(NOT QUORVANE_PATCH_PROGRAM)
    set(QUORVANE_JUCE_PATCHES_MISSING "(no patch program to check with)")
else()
    foreach(patchFile IN LISTS QUORVANE_JUCE_PATCHES)
        execute_process(
            COMMAND "${QUORVANE_PATCH_PROGRAM}" -d "${QUORVANE_JUCE_DIR}" -p1 --reverse --dry-run --force --silent
                    -i "${patchFile}"
            RESULT_VARIABLE notApplied OUTPUT_QUIET ERROR_QUIET)
        if(notApplied)
            get_filename_component(patchName "${patchFile}" NAME)
            string(APPEND QUORVANE_JUCE_PATCHES_MISSING "\n    ${patchName}")
        endif()
    endforeach()
endif()

if(QUORVANE_JUCE_PATCHES_MISSING)
    message(WARNING
        "The JUCE tree at ${QUORVANE_JUCE_DIR} lacks the project's fixes to the framework "
        "code the bundle ships:${QUORVANE_JUCE_PATCHES_MISSING}\n"
        "A bundle built from it can crash hosts or lose state on what a careless host or a "
        "damaged project sends. Run scripts/setup for a patched tree, or apply "
        "cmake/juce-patches/*.patch to this one in order (patch -p1).")
else()
    message(STATUS "JUCE tree ${QUORVANE_JUCE_DIR} carries the project's framework fixes")
endif()
