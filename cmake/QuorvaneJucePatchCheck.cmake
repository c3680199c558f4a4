# Which of the project's fixes to the framework (cmake/juce-patches, applied in order by
# scripts/setup) a JUCE tree lacks.
#
# A patch is in a tree when it can be taken back off it. Later patches change lines that
# earlier ones also change, so an earlier patch may only come off once the later ones are
# off: the series is taken back last patch first, on a copy of the files it touches, and
# a patch that does not come off is named and left where it is. Checking each patch alone
# against the tree as it stands would name patches that are there.
#
#   quorvane_missing_juce_patches(<JUCE tree> <scratch folder> <result variable>)
#
# sets the result to the file names of the missing patches, in series order (empty when
# the tree holds the whole series). The scratch folder is emptied and filled each time.

set(QUORVANE_JUCE_PATCH_DIR "${CMAKE_CURRENT_LIST_DIR}/juce-patches")

# The series in order, and the files it touches (relative to a tree's top).
function(quorvane_juce_patch_series patchesVar filesVar)
    file(GLOB patches "${QUORVANE_JUCE_PATCH_DIR}/*.patch")
    list(SORT patches)
    set(files "")
    foreach(patchFile IN LISTS patches)
        file(STRINGS "${patchFile}" targets REGEX "^\\+\\+\\+ b/")
        foreach(target IN LISTS targets)
            string(REGEX REPLACE "^\\+\\+\\+ b/([^\t]*).*$" "\\1" path "${target}")
            list(APPEND files "${path}")
        endforeach()
    endforeach()
    list(REMOVE_DUPLICATES files)
    set(${patchesVar} "${patches}" PARENT_SCOPE)
    set(${filesVar} "${files}" PARENT_SCOPE)
endfunction()

# Copies the files the series touches that `juceDir` has into `destination`, emptied first,
# at the same places below it.
function(quorvane_copy_juce_patch_files juceDir destination)
    quorvane_juce_patch_series(patches touched)
    file(REMOVE_RECURSE "${destination}")
    file(MAKE_DIRECTORY "${destination}")
    foreach(path IN LISTS touched)
        if(EXISTS "${juceDir}/${path}")
            get_filename_component(folder "${destination}/${path}" DIRECTORY)
            file(COPY "${juceDir}/${path}" DESTINATION "${folder}")
        endif()
    endforeach()
endfunction()

function(quorvane_missing_juce_patches juceDir scratchDir resultVar)
    find_program(QUORVANE_PATCH_PROGRAM patch)
    if(NOT QUORVANE_PATCH_PROGRAM)
        set(${resultVar} "(no patch program to check with)" PARENT_SCOPE)
        return()
    endif()

    # Only the files the series touches are copied, so the check stays quick.
    quorvane_juce_patch_series(patches files)
    quorvane_copy_juce_patch_files("${juceDir}" "${scratchDir}")

    set(missing "")
    list(REVERSE patches)
    foreach(patchFile IN LISTS patches)
        set(reverse "${QUORVANE_PATCH_PROGRAM}" -d "${scratchDir}" -p1 --reverse --force --silent
                    --no-backup-if-mismatch --reject-file=- -i "${patchFile}")
        # A patch that would only partly come off is not in the tree, and must not be
        # half taken off the copy either: try it first, then take it off.
        execute_process(COMMAND ${reverse} --dry-run RESULT_VARIABLE notApplied OUTPUT_QUIET ERROR_QUIET)
        if(notApplied)
            get_filename_component(patchName "${patchFile}" NAME)
            list(PREPEND missing "${patchName}")
        else()
            execute_process(COMMAND ${reverse} RESULT_VARIABLE failed OUTPUT_QUIET ERROR_QUIET)
            if(failed)
                message(FATAL_ERROR "${patchFile} passed a dry run but could not be taken off ${scratchDir}")
            endif()
        endif()
    endforeach()
    set(${resultVar} "${missing}" PARENT_SCOPE)
endfunction()

