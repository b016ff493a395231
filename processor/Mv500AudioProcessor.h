#pragma once

#include "ControlSet.h"
#include "FixedDelay.h"
#include "MV500Data.h"
#include "Oversampler.h"
#include "Parameters.h"
#include "UserSettings.h"
#include "model/AnalogModeChain.h"
#include "model/PassiveEQModel.h"

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <functional>

// The plug-in as the host sees it: parameters, sets A and B, presets, state and
// the block-processing frame around the equaliser model.
//
// Threads: see ControlSet.h. Everything other threads touch is atomic
// (parameterSets, currentSetIndex, oversamplingFactor, uiZoom); the rendered sets,
// the model and the Analog-mode objects belong to the audio thread, which applies
// the control copy at the start of each block.
class Mv500AudioProcessor : public juce::AudioProcessor
{
public:
    static constexpr int numPresets = 15;
    static constexpr int oversamplingLatency = Oversampler::latencyInHostSamples;

    Mv500AudioProcessor();
    ~Mv500AudioProcessor() override;

    const juce::String getName() const override;
    void prepareToPlay (double sampleRate, int samplesPerBlock) override;
    void releaseResources() override;
    void processBlock (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    void processBlockBypassed (juce::AudioBuffer<float>&, juce::MidiBuffer&) override;
    using juce::AudioProcessor::processBlock;
    using juce::AudioProcessor::processBlockBypassed;

    double getTailLengthSeconds() const override { return 0.0; }
    bool acceptsMidi() const override { return false; }
    bool producesMidi() const override { return false; }
    bool isBusesLayoutSupported (const BusesLayout&) const override;

    juce::AudioProcessorEditor* createEditor() override;
    bool hasEditor() const override { return true; }

    JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
    void setParameter (int parameterIndex, float newValue) override;
    JUCE_END_IGNORE_WARNINGS_GCC_LIKE

    int getNumPrograms() override { return numPresets; }
    int getCurrentProgram() override { return currentProgram.load(); }
    void setCurrentProgram (int index) override;
    const juce::String getProgramName (int index) override;
    void changeProgramName (int, const juce::String&) override {}

    void getStateInformation (juce::MemoryBlock& destData) override;
    void setStateInformation (const void* data, int sizeInBytes) override;

    // Points every parameter at the current set.
    void bindParametersToCurrentSet();
    static juce::String getParameterIDForIndex (int index);

    // Changes made from the editor or a host thread; each tells the audio thread.
    void selectSet (int index);
    void copyCurrentSetToOther();
    void setCalibrationDb (double dB);
    void setAnalog (bool on);
    void setOversamplingFactor (int factor); // also the latency, and tells the host
    void requestModelUpdate() noexcept { controlChanges.notify(); }

    MV500ControlSet& currentSet() noexcept { return parameterSets[currentSetIndex.load()]; }
    const MV500ControlSet& currentSet() const noexcept { return parameterSets[currentSetIndex.load()]; }

    // The editor is created by the editor library, which the DSP does not link.
    using EditorFactory = juce::AudioProcessorEditor* (*) (Mv500AudioProcessor&);
    static void setEditorFactory (EditorFactory) noexcept;

    // Clock of the preset guard after a state restore; replaceable in tests.
    std::function<uint32_t()> millisecondCounter = [] { return juce::Time::getMillisecondCounter(); };

    //==============================================================================
    // Audio thread only (and prepareToPlay, while no block runs).
    const MV500Data& renderedSet (int index) const noexcept { return renderSets[index]; }
    int getPreparedBlockSize() const noexcept { return maxBlockSize; }

    //==============================================================================
    int maxBlockSize = 0;
    PassiveEQModel eqModel; // audio thread only
    Nesk::FilterCascade colorationCascade;
    AnalogStage analogStage;
    Nesk::FilterCascade dcBlockCascade;
    double noiseSampleRate = 44100.0;
    double noiseSamplePeriod = 1.0 / 44100.0;
    int numNoiseChannels = 0;
    juce::OwnedArray<NoiseGenerator> noiseGenerators;
    Nesk::FilterCascade noiseShapingCascade;
    juce::AudioBuffer<float> noiseBuffer;

    UserSettings appProperties;
    std::atomic<float> uiZoom { 1.0f };
    std::atomic<int> currentSetIndex { 0 };
    MV500ControlSet parameterSets[2];
    juce::String presetNames[numPresets];
    MV500Data presets[numPresets];
    std::atomic<int> currentProgram { 0 };
    std::atomic<uint32_t> lastStateRestoreTime { 0 };
    std::atomic<bool> stateRestored { false };
    std::atomic<int> oversamplingFactor { 1 };
    juce::AudioBuffer<float> oversampledBuffer;
    Oversampler oversampler;

private:
    void fillPresets();
    void tellHostCurrentValues();
    void sendCurrentValues();
    void sendValuesToldSinceLastBlock();
    void applyControlChanges() noexcept;
    void setRampLengths (MV500Data& set, double sampleRate, int factor) noexcept;
    void processPiece (float* const* channels, int numIn, int n, bool delayed) noexcept;
    bool runDryDelay (bool latencyReported) noexcept;
    void clearProcessingStates() noexcept;
    void runEqualiser (float* const* channels, int numIn, int n, float* eqCurve, float* eqInverse,
                       float* const* eqDry) noexcept;
    void updateModel (bool force) noexcept;
    void rebuildForFactor (int numIn, int factor) noexcept;
    void processOversampled (float* const* x, int numIn, int n) noexcept;

    ControlChanges controlChanges;
    std::atomic<bool> valuesToTell { false }; // sent with the next block
    juce::CriticalSection factorLock; // setOversamplingFactor only, never the audio thread
    uint32_t appliedChanges = 0;
    MV500Data renderSets[2];
    int renderSetIndex = 0;
    int preparedChannels = 0;
    int builtFactor = 1;           // the factor of the last preparation or rebuild, built or not
    bool rebuildFailed = false;    // until the next preparation or rebuild, only the dry path runs
    FixedDelay dryDelay;           // the dry path's share of the reported latency
    bool dryDelayRunning = false;
    double preparedSampleRate = 44100.0;
    juce::AudioBuffer<float> scratchBuffer;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (Mv500AudioProcessor)
};
