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

# JUCE 7.0.5's VST3 wrapper tells the host the values of a program the host chose
# as edits only on its message thread, which on Linux is a thread of the wrapper's
# own until a view attaches the host's run loop; anywhere else it keeps them for the
# next render call's output changes, which JUCE's own VST3 host (pluginval's too)
# never applies to its parameters. A program comes from the host's controller call,
# on the host's UI thread, so the mended wrapper tells the host its values there and
# then, as it would on its message thread. (Asking the host to read them back with
# kParamValuesChanged from inside that call deadlocks Ardour 7.3.) A corrected copy
# of the wrapper's unit is generated from the installed JUCE; the VST3 target
# compiles it in place of JUCE's. Sets QX230_MENDED_VST3_WRAPPER to the unit.
function(qx230_mend_juce_vst3_wrapper modules_dir)
    set(client juce_audio_plugin_client)
    set(wrapper ${client}/VST3/juce_VST3_Wrapper.cpp)
    set(unit ${client}/juce_audio_plugin_client_VST3.cpp)
    set(mended_dir ${CMAKE_BINARY_DIR}/mended-juce)

    file(READ ${modules_dir}/${wrapper} text)
    qx230_replace_once(text
        "static thread_local bool inParameterChangedCallback = false;\n"
        "static thread_local bool inParameterChangedCallback = false;\nstatic thread_local bool tellingProgramToHost = false;\n"
        ${modules_dir}/${wrapper})
    qx230_replace_once(text
        "            if (programValue != owner.getCurrentProgram())\n                owner.setCurrentProgram (programValue);\n"
        [=[            if (programValue != owner.getCurrentProgram())
            {
                owner.setCurrentProgram (programValue);

                // The host's controller call comes on its UI thread: tell it the
                // program's values here (on the message thread that happened already).
                if (! MessageManager::getInstance()->isThisTheMessageThread())
                {
                    const ScopedValueSetter<bool> telling (tellingProgramToHost, true);
                    for (auto* parameter : owner.getParameters())
                        parameter->sendValueChangedMessageToListeners (parameter->getValue());
                }
            }
]=]
        ${modules_dir}/${wrapper})
    qx230_replace_once(text
        "        if (MessageManager::getInstance()->isThisTheMessageThread())\n        {\n            // NB: Cubase"
        "        if (MessageManager::getInstance()->isThisTheMessageThread() || tellingProgramToHost)\n        {\n            // NB: Cubase"
        ${modules_dir}/${wrapper})
    # Its own folder's headers, found through the module path from the copy.
    string(REPLACE "#include \"../utility/" "#include \"${client}/utility/" text "${text}")
    qx230_write_mended(${mended_dir}/${wrapper} "${text}")

    # The unit includes the wrapper beside it, so an unchanged copy of it (checked to
    # include the wrapper once) includes the mended one.
    file(READ ${modules_dir}/${unit} text)
    set(include_line "#include \"VST3/juce_VST3_Wrapper.cpp\"")
    qx230_replace_once(text "${include_line}" "${include_line}" ${modules_dir}/${unit})
    qx230_write_mended(${mended_dir}/${unit} "${text}")

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${modules_dir}/${wrapper} ${modules_dir}/${unit})
    set(QX230_MENDED_VST3_WRAPPER ${mended_dir}/${unit} PARENT_SCOPE)
endfunction()
