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

# JUCE 7.0.5's VST3 wrapper tells the host the values of a program the host chose
# only as edits from its own message thread, which on Linux is a thread of the
# wrapper's until a view attaches the host's run loop: hosts get calls on a thread
# they do not own, or (with the post dropped) learn the values only from the next
# render's output changes, which some hosts never apply to their own controls. The
# mended wrapper answers the program change as it answers a restored state: it
# gives the controller every value and asks the host to read them back
# (kParamValuesChanged), on the host's thread, without edits. A corrected copy of
# the wrapper's unit is generated from the installed JUCE; the VST3 target compiles
# it in place of JUCE's. Sets QX230_MENDED_VST3_WRAPPER to the unit to compile.
function(qx230_mend_juce_vst3_wrapper modules_dir)
    set(client juce_audio_plugin_client)
    set(wrapper ${client}/VST3/juce_VST3_Wrapper.cpp)
    set(unit ${client}/juce_audio_plugin_client_VST3.cpp)
    set(mended_dir ${CMAKE_BINARY_DIR}/mended-juce)

    file(READ ${modules_dir}/${wrapper} text)
    qx230_replace_once(text
        "    void setAudioProcessor (JuceAudioProcessor* audioProc)\n"
        [=[    // A program chosen by the host: its values reach the host the way a restored
    // state's do, read back from the controller on this (the host's) thread, and
    // the processor's own notifications of it are not sent as edits.
    tresult PLUGIN_API setParamNormalized (Vst::ParamID tag, Vst::ParamValue value) override
    {
        auto* pluginInstance = getPluginInstance();

        if (pluginInstance == nullptr || tag != audioProcessor->getProgramParamID())
            return EditController::setParamNormalized (tag, value);

        const auto programBefore = pluginInstance->getCurrentProgram();
        tresult result = kResultFalse;
        {
            const ScopedValueSetter<bool> scope (inSetState, true);
            result = EditController::setParamNormalized (tag, value);
        }

        if (pluginInstance->getCurrentProgram() != programBefore)
        {
            for (auto vstParamId : audioProcessor->getParamIDs())
                if (vstParamId != tag)
                    if (auto* param = audioProcessor->getParamForVSTParamID (vstParamId))
                        EditController::setParamNormalized (vstParamId, param->getValue());

            if (auto* handler = getComponentHandler())
                handler->restartComponent (Vst::kParamValuesChanged);
        }

        return result;
    }

    void setAudioProcessor (JuceAudioProcessor* audioProc)
]=]
        ${modules_dir}/${wrapper})
    # Its own folder's headers, found through the module path from the copy.
    string(REPLACE "#include \"../utility/" "#include \"${client}/utility/" text "${text}")
    file(WRITE ${mended_dir}/${wrapper}.new "${text}")
    file(COPY_FILE ${mended_dir}/${wrapper}.new ${mended_dir}/${wrapper} ONLY_IF_DIFFERENT)
    file(REMOVE ${mended_dir}/${wrapper}.new)

    # The unit includes the wrapper beside it, so an unchanged copy of it (checked to
    # include the wrapper once) includes the mended one.
    file(READ ${modules_dir}/${unit} text)
    set(include_line "#include \"VST3/juce_VST3_Wrapper.cpp\"")
    qx230_replace_once(text "${include_line}" "${include_line}" ${modules_dir}/${unit})
    file(WRITE ${mended_dir}/${unit}.new "${text}")
    file(COPY_FILE ${mended_dir}/${unit}.new ${mended_dir}/${unit} ONLY_IF_DIFFERENT)
    file(REMOVE ${mended_dir}/${unit}.new)

    set_property(DIRECTORY APPEND PROPERTY CMAKE_CONFIGURE_DEPENDS ${modules_dir}/${wrapper} ${modules_dir}/${unit})
    set(QX230_MENDED_VST3_WRAPPER ${mended_dir}/${unit} PARENT_SCOPE)
endfunction()
