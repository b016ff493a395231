#include "Mv500AudioProcessor.h"

#include "FactoryPresets.h"
#include "ProductInfo.h"
#include "StateBlock.h"
#include "VectorOps.h"

#include <typeinfo>

namespace
{
// Written at every plug-in creation, read whenever a host opens a window: any thread.
std::atomic<Mv500AudioProcessor::EditorFactory> editorFactory { nullptr };

const char* const parameterIDs[kNumParameters] = {
    "LowBoostFreq", "LowBoostSlope", "LowBoostGain", "LowAttenFreq", "LowAttenSlope", "LowAttenGain",
    "LowBellLowerFreq", "LowBellUpperFreq", "LowBellMode", "LowBellGain",
    "HighBellLowerFreq", "HighBellUpperFreq", "HighBellMode", "HighBellGain",
    "HighBoostFreq", "HighBoostSlope", "HighBoostGain", "HighAttenFreq", "HighAttenSlope", "HighAttenGain",
    "EQ", "In", "InLevel", "OutLevel"
};

// The class each parameter index must hold.
const std::type_info* const parameterClasses[kNumParameters] = {
    &typeid (LowBoostFreqParameter), &typeid (LowBoostSlopeParameter), &typeid (LowBoostGainParameter),
    &typeid (LowAttenFreqParameter), &typeid (LowAttenSlopeParameter), &typeid (LowAttenGainParameter),
    &typeid (LowBellLowerFreqParameter), &typeid (LowBellUpperFreqParameter), &typeid (LowBellModeParameter),
    &typeid (LowBellGainParameter), &typeid (HighBellLowerFreqParameter), &typeid (HighBellUpperFreqParameter),
    &typeid (HighBellModeParameter), &typeid (HighBellGainParameter), &typeid (HighBoostFreqParameter),
    &typeid (HighBoostSlopeParameter), &typeid (HighBoostGainParameter), &typeid (HighAttenFreqParameter),
    &typeid (HighAttenSlopeParameter), &typeid (HighAttenGainParameter), &typeid (EQParameter),
    &typeid (InParameter), &typeid (InLevelParameter), &typeid (OutLevelParameter)
};
} // namespace

void Mv500AudioProcessor::setEditorFactory (EditorFactory factory) noexcept
{
    editorFactory.store (factory);
}

Mv500AudioProcessor::Mv500AudioProcessor()
    : juce::AudioProcessor (BusesProperties()
                                .withInput ("Input", juce::AudioChannelSet::stereo(), true)
                                .withOutput ("Output", juce::AudioChannelSet::stereo(), true))
{
    // Both bits on the constructing thread, as the host does around each render.
    juce::FloatVectorOperations::disableDenormalisedNumberSupport (true);

    for (auto& set : parameterSets)
        set.copyFrom (MV500Data {});

    if (auto* settings = appProperties.getUserSettings())
    {
        const auto values = SettingsValues::read (*settings);
        parameterSets[0].Calibration.store (calibrationFactorForDb (values.calibrationDb));
        oversamplingFactor.store (values.oversampling);
        parameterSets[0].Analog.store (values.analog);
        uiZoom.store (values.uiZoom);
    }

    setLatencySamples (oversamplingFactor.load() >= 2 ? oversamplingLatency : 0);

    fillPresets();
    currentProgram.store (0);

    auto& set = parameterSets[0];
    auto& changes = controlChanges;
    addParameter (new LowBoostFreqParameter (set, changes, parameterIDs[kLowBoostFreq]));
    addParameter (new LowBoostSlopeParameter (set, changes, parameterIDs[kLowBoostSlope]));
    addParameter (new LowBoostGainParameter (set, changes, parameterIDs[kLowBoostGain]));
    addParameter (new LowAttenFreqParameter (set, changes, parameterIDs[kLowAttenFreq]));
    addParameter (new LowAttenSlopeParameter (set, changes, parameterIDs[kLowAttenSlope]));
    addParameter (new LowAttenGainParameter (set, changes, parameterIDs[kLowAttenGain]));
    addParameter (new LowBellLowerFreqParameter (set, changes, parameterIDs[kLowBellLowerFreq]));
    addParameter (new LowBellUpperFreqParameter (set, changes, parameterIDs[kLowBellUpperFreq]));
    addParameter (new LowBellModeParameter (set, changes, parameterIDs[kLowBellMode]));
    addParameter (new LowBellGainParameter (set, changes, parameterIDs[kLowBellGain]));
    addParameter (new HighBellLowerFreqParameter (set, changes, parameterIDs[kHighBellLowerFreq]));
    addParameter (new HighBellUpperFreqParameter (set, changes, parameterIDs[kHighBellUpperFreq]));
    addParameter (new HighBellModeParameter (set, changes, parameterIDs[kHighBellMode]));
    addParameter (new HighBellGainParameter (set, changes, parameterIDs[kHighBellGain]));
    addParameter (new HighBoostFreqParameter (set, changes, parameterIDs[kHighBoostFreq]));
    addParameter (new HighBoostSlopeParameter (set, changes, parameterIDs[kHighBoostSlope]));
    addParameter (new HighBoostGainParameter (set, changes, parameterIDs[kHighBoostGain]));
    addParameter (new HighAttenFreqParameter (set, changes, parameterIDs[kHighAttenFreq]));
    addParameter (new HighAttenSlopeParameter (set, changes, parameterIDs[kHighAttenSlope]));
    addParameter (new HighAttenGainParameter (set, changes, parameterIDs[kHighAttenGain]));
    addParameter (new EQParameter (set, changes));
    addParameter (new InParameter (set, changes));
    addParameter (new InLevelParameter (set, changes, parameterIDs[kInLevel]));
    addParameter (new OutLevelParameter (set, changes, parameterIDs[kOutLevel]));

    // The rendered sets start as the control copy describes them (switches fading in).
    for (int i = 0; i < 2; ++i)
    {
        renderSets[i].Calibration = parameterSets[i].Calibration.load();
        renderSets[i].Analog = parameterSets[i].Analog.load();
    }

    appliedChanges = controlChanges.read();
}

Mv500AudioProcessor::~Mv500AudioProcessor() = default;

const juce::String Mv500AudioProcessor::getName() const
{
    return cProductName;
}

bool Mv500AudioProcessor::isBusesLayoutSupported (const BusesLayout& layouts) const
{
    const auto in = layouts.getMainInputChannelSet();
    const auto out = layouts.getMainOutputChannelSet();
    return in == out && (out == juce::AudioChannelSet::mono() || out == juce::AudioChannelSet::stereo());
}

juce::AudioProcessorEditor* Mv500AudioProcessor::createEditor()
{
    if (const auto factory = editorFactory.load(); factory != nullptr)
        return factory (*this);

    return new juce::GenericAudioProcessorEditor (*this);
}

//==============================================================================
JUCE_BEGIN_IGNORE_WARNINGS_GCC_LIKE ("-Wdeprecated-declarations")
void Mv500AudioProcessor::setParameter (int parameterIndex, float newValue)
{
    if (auto* p = getParameters()[parameterIndex])
        p->setValue (newValue);

    requestModelUpdate();
}
JUCE_END_IGNORE_WARNINGS_GCC_LIKE

void Mv500AudioProcessor::bindParametersToCurrentSet()
{
    const auto& params = getParameters();
    const int count = juce::jmin (params.size(), (int) kNumParameters);

    for (int i = 0; i < count; ++i)
    {
        auto* p = params[i];
        if (p != nullptr && typeid (*p) == *parameterClasses[i])
            static_cast<BoundParameter*> (p)->bindTo (parameterSets[juce::jlimit (0, 1, currentSetIndex.load())]);
    }
}

juce::String Mv500AudioProcessor::getParameterIDForIndex (int index)
{
    return juce::isPositiveAndBelow (index, (int) kNumParameters) ? juce::String (parameterIDs[index]) : juce::String();
}

void Mv500AudioProcessor::selectSet (int index)
{
    index = juce::jlimit (0, 1, index);
    const bool switched = currentSetIndex.exchange (index) != index;
    bindParametersToCurrentSet();
    requestModelUpdate();

    // The host still shows the other set's values; what it sends back would land here.
    if (switched)
        tellHostCurrentValues();
}

void Mv500AudioProcessor::copyCurrentSetToOther()
{
    const int current = currentSetIndex.load();
    parameterSets[1 - current].copyFrom (parameterSets[current]);
    requestModelUpdate();
}

void Mv500AudioProcessor::setCalibrationDb (double dB)
{
    currentSet().Calibration.store (calibrationFactorForDb (dB));
    requestModelUpdate();
}

void Mv500AudioProcessor::setAnalog (bool on)
{
    currentSet().Analog.store (on);
    requestModelUpdate();
}

void Mv500AudioProcessor::setOversamplingFactor (int factor)
{
    factor = juce::jlimit (1, 16, factor);
    {
        // Two threads changing the factor at once (the editor and a state restore)
        // must leave the latency of the factor that won. The audio thread never takes this.
        const juce::ScopedLock sl (factorLock);
        if (oversamplingFactor.exchange (factor) == factor)
            return;

        setLatencySamples (factor >= 2 ? oversamplingLatency : 0);
    }
    updateHostDisplay();
}

//==============================================================================
static_assert (FactoryPresets::count == Mv500AudioProcessor::numPresets);

void Mv500AudioProcessor::fillPresets()
{
    FactoryPresets::fill (presetNames, presets);
}

void Mv500AudioProcessor::setCurrentProgram (int index)
{
    index = juce::jlimit (0, numPresets - 1, index);
    currentProgram.store (index);

    // A host that restores a state and then re-selects its program must not undo the state.
    if (stateRestored.load() && millisecondCounter() - lastStateRestoreTime.load() < 500)
        return;

    currentSet().copyFrom (presets[index]);
    requestModelUpdate();

    // The VST3 wrapper makes whatever is told on the message thread the user's edit,
    // and hosts replay edits over a state they restore next (a session reload sets the
    // program, then its saved state). The host chose this program: its values go with
    // the next render call's output, whichever thread this is.
    if (wrapperType == wrapperType_VST3)
        valuesToTell.store (true);
    else
        tellHostCurrentValues();
}

const juce::String Mv500AudioProcessor::getProgramName (int index)
{
    return juce::isPositiveAndBelow (index, numPresets) ? presetNames[index] : juce::String();
}

//==============================================================================
namespace StateKeys
{
const char* const tag = "MV500SETTINGS";
const char* const version = "Version";
const char* const versionText = cProductVersion;
} // namespace StateKeys

void Mv500AudioProcessor::getStateInformation (juce::MemoryBlock& destData)
{
    juce::XmlElement xml (StateKeys::tag);
    xml.setAttribute (StateKeys::version, StateKeys::versionText);

    const auto& params = getParameters();
    for (int i = 0; i < params.size(); ++i)
        xml.setAttribute (getParameterIDForIndex (i), StateBlock::formatNumber ((double) params[i]->getValue()));

    const auto& set = currentSet();
    const auto factor = set.Calibration.load();
    const auto calibrationDb = factor > 0.0 ? std::floor (juce::jmax (calibrationDbForFactor (factor), -100.0) + 0.5) : -100.0;
    xml.setAttribute (SettingsKeys::calibration, StateBlock::formatNumber (calibrationDb));
    xml.setAttribute (SettingsKeys::oversampling, oversamplingFactor.load());
    xml.setAttribute (SettingsKeys::analog, set.Analog.load() ? 1 : 0);
    xml.setAttribute (SettingsKeys::uiZoom, StateBlock::formatNumber ((double) uiZoom.load()));

    StateBlock::write (xml, destData);
}

// Restores into whichever set is current; the other set, the set index and the
// current program are not part of the state. Calibration, oversampling and zoom
// pass the same checks as the user settings: values this plug-in never writes
// could otherwise silence the Analog-mode chain, make the oversampler's buffers
// unallocatable or break the editor.
void Mv500AudioProcessor::setStateInformation (const void* data, int sizeInBytes)
{
    const auto xml = StateBlock::read (data, sizeInBytes);
    const bool restored = xml != nullptr && xml->getTagName().equalsIgnoreCase (StateKeys::tag);
    if (restored)
    {
        const auto& params = getParameters();
        for (int i = 0; i < params.size(); ++i)
        {
            const double v = StateBlock::numberAttribute (*xml, getParameterIDForIndex (i), (double) params[i]->getDefaultValue());
            // Clamped before narrowing: the parameters take 0..1 anyway.
            params[i]->setValue ((float) juce::jlimit (0.0, 1.0, v));
        }

        auto* settings = appProperties.getUserSettings();
        auto& set = currentSet();

        const auto calibrationDb = xml->hasAttribute (SettingsKeys::calibration)
                                       ? SettingsValues::validCalibrationDb (StateBlock::parseNumber (xml->getStringAttribute (SettingsKeys::calibration)))
                                       : SettingsValues::readCalibrationDb (*settings);
        set.Calibration.store (calibrationFactorForStateDb (calibrationDb));

        setOversamplingFactor (xml->hasAttribute (SettingsKeys::oversampling)
                                   ? SettingsValues::validOversampling (xml->getIntAttribute (SettingsKeys::oversampling))
                                   : SettingsValues::readOversampling (*settings));

        set.Analog.store (xml->hasAttribute (SettingsKeys::analog) ? xml->getBoolAttribute (SettingsKeys::analog)
                                                                   : SettingsValues::readAnalog (*settings));
        requestModelUpdate();

        uiZoom.store (xml->hasAttribute (SettingsKeys::uiZoom)
                          ? SettingsValues::validUiZoom (StateBlock::parseNumber (xml->getStringAttribute (SettingsKeys::uiZoom)))
                          : SettingsValues::readUiZoom (*settings));
    }

    lastStateRestoreTime.store (millisecondCounter());
    stateRestored.store (true);

    if (restored)
        tellHostCurrentValues();
}

// VST3 and LV2 hosts keep their own copy of each value and never ask again, so a
// change they did not make (a program, a restore, the other set) is told to them:
// every value, without a gesture. Only on the host's own threads: at once on the
// message thread (where the VST3 wrapper tells the host at once too), otherwise in
// the next render call, which the wrappers pass on with that call's output (and there
// always for a program a VST3 host chose, see setCurrentProgram). Told
// there, the values are the ones the block ends with: a value the host set after
// the change is not overwritten by one told before it.
void Mv500AudioProcessor::tellHostCurrentValues()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        sendCurrentValues();
    else
        valuesToTell.store (true);
}

void Mv500AudioProcessor::sendCurrentValues()
{
    for (auto* parameter : getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());
}

void Mv500AudioProcessor::sendValuesToldSinceLastBlock()
{
    if (valuesToTell.load (std::memory_order_relaxed) && valuesToTell.exchange (false))
        sendCurrentValues();
}

//==============================================================================
void Mv500AudioProcessor::setRampLengths (MV500Data& set, double sampleRate, int factor) noexcept
{
    set.EQ.setLength (rampLengthForRate (sampleRate * factor));
    const auto hostLength = rampLengthForRate (sampleRate);
    set.In.setLength (hostLength);
    set.InLevel.setLength (hostLength);
    set.InGain.setLength (hostLength);
    set.OutLevel.setLength (hostLength);
    set.OutGain.setLength (hostLength);
    set.EQ.settle();
    set.In.settle();
    set.InLevel.settle();
    set.InGain.settle();
    set.OutLevel.settle();
    set.OutGain.settle();
}

void Mv500AudioProcessor::prepareToPlay (double sampleRate, int samplesPerBlock)
{
    const int numIn = juce::jmin (2, getTotalNumInputChannels());
    maxBlockSize = juce::jmax (1, samplesPerBlock);
    preparedChannels = numIn;
    preparedSampleRate = sampleRate > 0.0 ? sampleRate : 44100.0;
    const int factor = oversamplingFactor.load();

    // Changes made since the last block reach the model before it is prepared, so the
    // preparation settles on them; only a model that never saw a set fades in from silence.
    applyControlChanges();

    for (auto& set : renderSets)
        setRampLengths (set, preparedSampleRate, factor);
    for (auto& set : presets)
        setRampLengths (set, preparedSampleRate, factor);

    scratchBuffer.setSize (2 * numIn + 6, maxBlockSize);
    oversampler.prepare (numIn, factor);
    builtFactor = factor;
    dryDelay.prepare (numIn, oversamplingLatency);
    dryDelayRunning = false;
    const int L = juce::jmax (1, oversampler.getFactor());
    oversampledBuffer.setSize (2 * numIn + 2, maxBlockSize * L);

    eqModel.prepare (numIn, maxBlockSize * L, preparedSampleRate * L);
    updateModel (true);

    const double modelRate = preparedSampleRate * L;
    AnalogMode::buildColorationCascade (colorationCascade, numIn, modelRate);
    analogStage.prepare (numIn, modelRate);
    AnalogMode::buildDcBlockCascade (dcBlockCascade, numIn, modelRate);
    AnalogMode::prepareNoise (noiseGenerators, noiseShapingCascade, noiseBuffer, noiseSampleRate, noiseSamplePeriod,
                              numNoiseChannels, numIn, preparedSampleRate, maxBlockSize);
    rebuildFailed = false;
}

void Mv500AudioProcessor::releaseResources()
{
    eqModel.release();
    AnalogMode::release (colorationCascade, dcBlockCascade);
}

void Mv500AudioProcessor::applyControlChanges() noexcept
{
    const auto seen = controlChanges.read();
    if (seen == appliedChanges)
        return;

    appliedChanges = seen;
    renderSetIndex = juce::jlimit (0, 1, currentSetIndex.load());
    for (int i = 0; i < 2; ++i)
        parameterSets[i].applyTo (renderSets[i]);

    updateModel (false);
}

void Mv500AudioProcessor::updateModel (bool force) noexcept
{
    eqModel.updateFromParameters (renderSets[renderSetIndex], force);
}

// The host's bypass: no fade, and nothing of the unit advances but the dry path's
// delay, so the audio keeps the latency the host compensates for.
void Mv500AudioProcessor::processBlockBypassed (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    sendValuesToldSinceLastBlock();

    const int channels = juce::jmin (getTotalNumInputChannels(), preparedChannels, buffer.getNumChannels());
    const bool delayed = runDryDelay (oversamplingFactor.load() >= 2);

    if (maxBlockSize <= 0 || ! delayed)
        return;

    for (int c = 0; c < channels; ++c)
        dryDelay.process (c, buffer.getReadPointer (c), buffer.getWritePointer (c), buffer.getNumSamples());
}

// The dry path runs through the delay while the host is told of a latency. The
// delay starts again from silence, as the oversampler's filters do after a rebuild.
bool Mv500AudioProcessor::runDryDelay (bool latencyReported) noexcept
{
    if (latencyReported && ! dryDelayRunning)
        dryDelay.reset();

    dryDelayRunning = latencyReported;
    return latencyReported;
}

void Mv500AudioProcessor::processBlock (juce::AudioBuffer<float>& buffer, juce::MidiBuffer&)
{
    juce::ScopedNoDenormals noDenormals;
    sendValuesToldSinceLastBlock();

    const int numIn = getTotalNumInputChannels();
    const int numOut = getTotalNumOutputChannels();
    const int n = buffer.getNumSamples();

    for (int c = numIn; c < juce::jmin (numOut, buffer.getNumChannels()); ++c)
        buffer.clear (c, 0, n);

    if (maxBlockSize <= 0 || n <= 0)
        return;

    applyControlChanges();

    const int channels = juce::jmin (numIn, preparedChannels, buffer.getNumChannels());
    if (channels <= 0)
        return;

    if (const int requested = oversamplingFactor.load(); requested != builtFactor)
        rebuildForFactor (channels, requested);

    const bool delayed = runDryDelay (builtFactor >= 2);

    // What a failed rebuild left may not fit together: the input alone, at the reported latency.
    if (rebuildFailed)
    {
        for (int c = 0; c < channels; ++c)
        {
            auto* x = buffer.getWritePointer (c);
            vec::replaceNonFinite (x, n);
            if (delayed)
                dryDelay.process (c, x, x, n);
        }
        return;
    }

    // A block longer than prepared runs as consecutive blocks of the prepared size.
    for (int start = 0; start < n; start += maxBlockSize)
    {
        float* piece[2] {};
        for (int c = 0; c < channels; ++c)
            piece[c] = buffer.getWritePointer (c, start);

        processPiece (piece, channels, juce::jmin (maxBlockSize, n - start), delayed);
    }
}

void Mv500AudioProcessor::processPiece (float* const* x, int numIn, int n, bool delayed) noexcept
{
    auto& S = renderSets[renderSetIndex];

    // The oversampler makes the processed path as late as the host is told, so
    // only the dry path needs the delay; when its filters could not be built, the
    // whole output takes it.
    const bool delayDry = delayed && oversampler.getFactor() >= 2;
    const bool delayOutput = delayed && ! delayDry;

    if (! S.In.isMoving() && S.In.target < 0.5)
    {
        if (delayed)
            for (int c = 0; c < numIn; ++c)
                dryDelay.process (c, x[c], x[c], n);
        return;
    }

    // A NaN or infinity in the input would stay in every filter state it reached.
    for (int c = 0; c < numIn; ++c)
        vec::replaceNonFinite (x[c], n);

    const bool inMoving = S.In.isMoving();
    scratchBuffer.setSize (2 * numIn + 6, n, false, false, true);
    float* const* scratch = scratchBuffer.getArrayOfWritePointers();
    float* const* dry = scratch + 6;
    float* const* eqDry = scratch + 6 + numIn;

    // The dry path keeps the recent input whether it is used or not, so a fade
    // starts from what actually came in.
    if (inMoving)
    {
        S.In.render (scratch[0], n);
        vec::oneMinus (scratch[1], scratch[0], n);
        for (int c = 0; c < numIn; ++c)
        {
            if (delayDry)
                dryDelay.process (c, x[c], dry[c], n);

            vec::mul (dry[c], delayDry ? dry[c] : x[c], scratch[1], n);
        }
    }
    else if (delayDry)
    {
        for (int c = 0; c < numIn; ++c)
            dryDelay.push (c, x[c], n);
    }

    // A settled gain is one constant: skip the curve (and unity entirely).
    auto applyGain = [&] (GainRamp& ramp, float* curve)
    {
        if (ramp.isMoving())
        {
            ramp.render (curve, n);
            for (int c = 0; c < numIn; ++c)
                vec::mul (x[c], x[c], curve, n);
        }
        else if (const auto g = (float) ramp.current; g != 1.0f)
        {
            for (int c = 0; c < numIn; ++c)
                vec::mulScalar (x[c], x[c], g, n);
        }
    };

    applyGain (S.InGain, scratch[4]);

    if (S.Analog)
        AnalogMode::addNoise (x, numIn, n, noiseGenerators, numNoiseChannels, noiseSamplePeriod,
                              noiseShapingCascade, noiseBuffer);

    if (oversampler.getFactor() >= 2)
    {
        processOversampled (x, numIn, n);
    }
    else
    {
        runEqualiser (x, numIn, n, scratch[2], scratch[3], eqDry);
        if (S.Analog)
            AnalogMode::processCircuitChain (x, numIn, n, S.Calibration, colorationCascade, analogStage, dcBlockCascade);
    }

    if (inMoving)
    {
        for (int c = 0; c < numIn; ++c)
        {
            vec::mul (x[c], x[c], scratch[0], n);
            vec::add (x[c], x[c], dry[c], n);
        }
    }

    applyGain (S.OutGain, scratch[5]);

    // A state can still overflow on finite input, and the samples ahead of the
    // overflow are then huge: the whole piece becomes silence on every channel and
    // every filter starts again from rest.
    bool nonFinite = false;
    for (int c = 0; c < numIn; ++c)
        nonFinite |= vec::replaceNonFinite (x[c], n);

    if (nonFinite)
    {
        for (int c = 0; c < numIn; ++c)
            vec::clear (x[c], n);

        clearProcessingStates();
    }

    if (delayOutput)
        for (int c = 0; c < numIn; ++c)
            dryDelay.process (c, x[c], x[c], n);
}

void Mv500AudioProcessor::clearProcessingStates() noexcept
{
    oversampler.reset();
    eqModel.reset();
    colorationCascade.reset();
    analogStage.reset();
    dcBlockCascade.reset();
}

// Runs on the render thread at the first block after the factor changed; the
// only place besides preparation that allocates. It runs once per change, rather
// than on every block, until the next change or preparation: if the oversampler's
// memory cannot be had, the unit runs at the host rate (its output still as late
// as the host is told); if any other memory cannot be had, the parts built may not
// fit the others, and only the dry path runs.
void Mv500AudioProcessor::rebuildForFactor (int numIn, int factor) noexcept
{
    builtFactor = factor;
    rebuildFailed = false;

    try
    {
        oversampler.prepare (numIn, factor);
        const int L = juce::jmax (1, oversampler.getFactor());
        oversampledBuffer.setSize (2 * numIn + 2, maxBlockSize * L, false, false, true);

        const double modelRate = preparedSampleRate * L;
        eqModel.prepare (numIn, maxBlockSize * L, modelRate);
        AnalogMode::buildColorationCascade (colorationCascade, numIn, modelRate);
        analogStage.prepare (numIn, modelRate);
        dcBlockCascade.prepare (numIn, modelRate);

        // Both sets: the other one may be selected before the next preparation.
        for (auto& set : renderSets)
            set.EQ.setLength (rampLengthForRate (modelRate));
        updateModel (false);
    }
    catch (...)
    {
        // A buffer whose allocation failed keeps its old size but not its memory, and a
        // later resize to that size would change nothing: left empty, the buffers (the
        // model's too) are allocated again by the next rebuild or preparation.
        oversampledBuffer = juce::AudioBuffer<float>();
        eqModel.release();
        rebuildFailed = true;
    }
}

void Mv500AudioProcessor::processOversampled (float* const* x, int numIn, int n) noexcept
{
    const int L = oversampler.getFactor();
    const int m = n * L;
    oversampledBuffer.setSize (2 * numIn + 2, m, false, false, true);
    float* const* os = oversampledBuffer.getArrayOfWritePointers();

    for (int c = 0; c < numIn; ++c)
        oversampler.upsample (c, x[c], os[c], n);

    runEqualiser (os, numIn, m, os[2 * numIn], os[2 * numIn + 1], os + numIn);

    if (renderSets[renderSetIndex].Analog)
        AnalogMode::processCircuitChain (os, numIn, m, renderSets[renderSetIndex].Calibration,
                                         colorationCascade, analogStage, dcBlockCascade);

    for (int c = 0; c < numIn; ++c)
        oversampler.downsample (c, os[c], x[c], n);
}

void Mv500AudioProcessor::runEqualiser (float* const* x, int numIn, int n, float* eqCurve, float* eqInverse,
                                        float* const* eqDry) noexcept
{
    auto& S = renderSets[renderSetIndex];

    if (! S.EQ.isMoving())
    {
        if (S.EQ.target >= 0.5)
            eqModel.process (x, n);
        return;
    }

    S.EQ.render (eqCurve, n);
    vec::oneMinus (eqInverse, eqCurve, n);
    for (int c = 0; c < numIn; ++c)
        vec::mul (eqDry[c], x[c], eqInverse, n);

    eqModel.process (x, n);

    for (int c = 0; c < numIn; ++c)
    {
        vec::mul (x[c], x[c], eqCurve, n);
        vec::add (x[c], x[c], eqDry[c], n);
    }
}
