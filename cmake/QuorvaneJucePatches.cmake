# The project's fixes to the framework code the bundle ships (its VST3 wrapper above all)
# live in cmake/juce-patches, and scripts/setup applies them to the JUCE tree it makes. A
# tree given some other way may lack them, and a bundle built from it would crash hosts
# that the patched one survives, so the configure step names each fix the tree lacks.
include("${CMAKE_CURRENT_LIST_DIR}/QuorvaneJucePatchCheck.cmake")
quorvane_missing_juce_patches("${QUORVANE_JUCE_DIR}" "${CMAKE_BINARY_DIR}/juce-patch-check" QUORVANE_JUCE_PATCHES_MISSING)

if(QUORVANE_JUCE_PATCHES_MISSING)
    list(JOIN QUORVANE_JUCE_PATCHES_MISSING "\n    " QUORVANE_JUCE_PATCHES_MISSING_LINES)
    message(WARNING
        "The JUCE tree at ${QUORVANE_JUCE_DIR} lacks the project's fixes to the framework "
        "code the bundle ships:\n    ${QUORVANE_JUCE_PATCHES_MISSING_LINES}\n"
        "A bundle built from it can crash hosts or lose state on what a careless host or a "
        "damaged project sends. Run scripts/setup for a patched tree, or apply "
        "cmake/juce-patches/*.patch to this one in order (patch -p1).")
else()
    message(STATUS "JUCE tree ${QUORVANE_JUCE_DIR} carries the project's framework fixes")
endif()
