# One row of the table in CMakeLists.txt beside this file: makes a JUCE tree that lacks
# the patches LEAVE_OUT names ("*" for all of them, nothing for none) and checks that the
# configure step's check names exactly those.
#   cmake -DQUORVANE_JUCE_DIR=<configured tree> -DWORK_DIR=<folder> -DLEAVE_OUT=<patch|*|>
#         -P JucePatchCheckTest.cmake
cmake_minimum_required(VERSION 3.22)
include("${CMAKE_CURRENT_LIST_DIR}/../../cmake/QuorvaneJucePatchCheck.cmake")
quorvane_juce_patch_series(patches files)
find_program(PATCH_PROGRAM patch REQUIRED)

function(apply_patch treeDir patchFile direction resultVar)
    execute_process(
        COMMAND "${PATCH_PROGRAM}" -d "${treeDir}" -p1 ${direction} --force --silent
                --no-backup-if-mismatch --reject-file=- -i "${patchFile}"
        RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
    set(${resultVar} "${failed}" PARENT_SCOPE)
endfunction()

set(expected "")
foreach(patchFile IN LISTS patches)
    get_filename_component(patchName "${patchFile}" NAME)
    if(LEAVE_OUT STREQUAL "*" OR LEAVE_OUT STREQUAL patchName)
        list(APPEND expected "${patchName}")
    endif()
endforeach()
if(LEAVE_OUT AND NOT expected)
    message(FATAL_ERROR "No patch named ${LEAVE_OUT} in the series")
endif()

file(REMOVE_RECURSE "${WORK_DIR}")
if(NOT LEAVE_OUT)
    # The tree the build is configured with, which scripts/setup made, as it stands.
    set(tree "${QUORVANE_JUCE_DIR}")
else()
    # Debian's files: the configured tree's copy with the series taken back, last first.
    set(debian "${WORK_DIR}/debian")
    quorvane_copy_juce_patch_files("${QUORVANE_JUCE_DIR}" "${debian}")
    set(backwards "${patches}")
    list(REVERSE backwards)
    foreach(patchFile IN LISTS backwards)
        apply_patch("${debian}" "${patchFile}" --reverse failed)
        if(failed)
            message(FATAL_ERROR "The configured JUCE tree ${QUORVANE_JUCE_DIR} does not hold the "
                                "whole series (${patchFile} does not come off): run scripts/setup")
        endif()
    endforeach()

    # The rest of the series applied in order, as on a tree that never had the left-out ones.
    set(tree "${WORK_DIR}/tree")
    file(COPY "${debian}/" DESTINATION "${tree}")
    foreach(patchFile IN LISTS patches)
        get_filename_component(patchName "${patchFile}" NAME)
        if(NOT patchName IN_LIST expected)
            apply_patch("${tree}" "${patchFile}" --forward failed)
            if(failed)
                message("${LEAVE_OUT} cannot be left out: ${patchName} does not apply without it")
                return()
            endif()
        endif()
    endforeach()
endif()

quorvane_missing_juce_patches("${tree}" "${WORK_DIR}/check" missing)
if(NOT missing STREQUAL expected)
    list(JOIN expected ", " expectedText)
    list(JOIN missing ", " missingText)
    message(FATAL_ERROR "The check of a tree lacking [${expectedText}] named [${missingText}]")
endif()
