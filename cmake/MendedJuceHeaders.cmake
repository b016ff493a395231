include(${CMAKE_CURRENT_LIST_DIR}/ReplaceOnce.cmake)

# JUCE 7.0.5's VST3 wrapper copies a bus's channel mapping (a vector) on every
# render call: one allocation and one free per block on the audio thread. A
# corrected copy of that one header is generated from the installed JUCE into the
# build tree; the VST3 wrapper target finds it ahead of JUCE's modules.
# Sets QX230_MENDED_JUCE_DIR to the folder to put first on the include path.
function(qx230_mend_juce_headers modules_dir)
    set(header juce_audio_processors/format_types/juce_VST3Common.h)
    set(mended_dir ${CMAKE_BINARY_DIR}/mended-juce)
    file(READ ${modules_dir}/${header} text)
    # The mapping is only read inside the loop, and the vector outlives it.
    qx230_replace_once(text
        "const auto mapping = map[busIndex];"
        "const auto& mapping = map[busIndex];"
        ${modules_dir}/${header})
    file(WRITE ${mended_dir}/${header}.new "${text}")
    file(COPY_FILE ${mended_dir}/${header}.new ${mended_dir}/${header} ONLY_IF_DIFFERENT)
    file(REMOVE ${mended_dir}/${header}.new)
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${modules_dir}/${header})
    set(QX230_MENDED_JUCE_DIR ${mended_dir} PARENT_SCOPE)
endfunction()
