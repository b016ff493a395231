/*
 * Registers a callback that gives each processor an MV500Editor built around it.
 */
#include "plugin/EditorFactory.h"
#include "editor/MV500Editor.h"

void installEditorFactory()
{
    Mv500AudioProcessor::setEditorFactory ([] (Mv500AudioProcessor& p) -> juce::AudioProcessorEditor*
                                           { return new MV500Editor (p); });
}
