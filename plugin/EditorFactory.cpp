#include "plugin/EditorFactory.h"
#include "processor/Mv500AudioProcessor.h"

void installEditorFactory()
{
    Mv500AudioProcessor::setEditorFactory ([] (Mv500AudioProcessor& p) -> juce::AudioProcessorEditor*
                                           { return new juce::GenericAudioProcessorEditor (p); });
}
