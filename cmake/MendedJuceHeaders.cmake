include(${CMAKE_CURRENT_LIST_DIR}/ReplaceOnce.cmake)

# Writes a mended file, touching it only when its text changed (no needless rebuilds).
function(qx230_write_mended path text)
    file(WRITE ${path}.new "${text}")
    file(COPY_FILE ${path}.new ${path} ONLY_IF_DIFFERENT)
    file(REMOVE ${path}.new)
endfunction()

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
    qx230_write_mended(${mended_dir}/${header} "${text}")
    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${modules_dir}/${header})
    set(QX230_MENDED_JUCE_DIR ${mended_dir} PARENT_SCOPE)
endfunction()
