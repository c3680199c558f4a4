# The plug-in. Every identity value a host or the Windows version record shows lives
# here, so a Windows build of the same tree produces the same module.
juce_add_plugin(Quorvane
    PRODUCT_NAME "Quorvane"
    COMPANY_NAME "Tarnwick"
    COMPANY_COPYRIGHT "Copyright (c) 2026 Tarnwick. All rights reserved."
    COMPANY_WEBSITE "https://tarnwick.audio"
    COMPANY_EMAIL "support@tarnwick.audio"
    VERSION "${PROJECT_VERSION}"
    BUNDLE_ID "audio.tarnwick.quorvane"
    PLUGIN_MANUFACTURER_CODE Hkrt
    PLUGIN_CODE Q7vn
    DESCRIPTION "Quorvane"
    FORMATS VST3
    VST3_CATEGORIES Fx
    VST3_AUTO_MANIFEST TRUE
    IS_SYNTH FALSE
    NEEDS_MIDI_INPUT FALSE
    NEEDS_MIDI_OUTPUT FALSE
    IS_MIDI_EFFECT FALSE
    EDITOR_WANTS_KEYBOARD_FOCUS FALSE
    COPY_PLUGIN_AFTER_BUILD FALSE)

file(GLOB QUORVANE_SOURCES CONFIGURE_DEPENDS
    "${CMAKE_CURRENT_SOURCE_DIR}/processor/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/engine/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/engine/rooms/*.cpp"
    "${CMAKE_CURRENT_SOURCE_DIR}/editor/*.cpp")
target_sources(Quorvane PRIVATE ${QUORVANE_SOURCES})
target_include_directories(Quorvane PUBLIC "${CMAKE_CURRENT_SOURCE_DIR}")

target_compile_definitions(Quorvane
    PUBLIC
        JUCE_WEB_BROWSER=0
        JUCE_USE_CURL=0
        JUCE_USE_FLAC=0
        JUCE_USE_OGGVORBIS=0
        JUCE_VST3_CAN_REPLACE_VST2=0
        JUCE_REPORT_APP_USAGE=0
        JUCE_MODAL_LOOPS_PERMITTED=0
        JUCE_SILENCE_XCODE_15_LINKER_WARNING=1)

target_link_libraries(Quorvane
    PRIVATE
        quorvane_warnings
    PUBLIC
        quorvane_fp_flags
        juce::juce_audio_processors
        juce::juce_gui_basics
        juce::juce_dsp
        juce::juce_recommended_config_flags)

if(TARGET QuorvaneBinaryData)
    target_link_libraries(Quorvane PUBLIC QuorvaneBinaryData)
endif()

# The framework links the module with --no-undefined, which refuses the runtime references
# the realtime sanitizer leaves for the host to meet (cmake/QuorvaneFlags.cmake). Any
# other unresolved symbol still fails where a host opens the module with every symbol
# bound at once, as the sanitizer build's own test of the bundle does.
if(QUORVANE_MODULE_TAKES_SANITIZER_RUNTIME_FROM_HOST)
    target_link_options(Quorvane_VST3 PRIVATE -Wl,-z,undefs)
endif()
