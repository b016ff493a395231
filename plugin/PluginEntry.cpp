/*
 * Host entry point; registers the editor factory before making the processor.
 */
#include "plugin/EditorFactory.h"
#include "processor/Mv500AudioProcessor.h"

juce::AudioProcessor* JUCE_CALLTYPE createPluginFilter()
{
    installEditorFactory();
    return new Mv500AudioProcessor();
}
