/*
 * Builds the front panel's children, lays them out at fixed fractions of its size, mirrors the
 * processor's current set into them and turns user input into parameter changes. The constructor
 * creates every control, registers each with its parameter index through addControl, and gives
 * each knob its frame range, drag sensitivity and step interval. From then on the 80 ms refresh
 * timer copies the set's atomics into the controls without notifications. Input flows the other
 * way: choice buttons and band markers send normalised values through sendChoiceInGesture, and
 * sliders send on each value change while their drags open and close gestures. A second timer
 * eases the In lamp's alpha towards its target.
 */
#include "editor/MV500UI.h"

#include "editor/Pictures.h"

#include <cmath>

namespace
{
using IntField = std::atomic<int32_t> ControlFields::*;

//==============================================================================
// The choice buttons in the order they are created (which is also their stacking
// order): cap colour, parameter, first and last value index.
enum class Cap { black, red, white };

// One run of adjacent value indices of a parameter that share a cap colour; first and last are
// inclusive, so { red, kLowBoostFreq, 1, 4 } makes four buttons for indices 1 to 4.
struct ChoiceRun
{
    Cap cap;
    int parameter;
    int first;
    int last;
};

// The runs add up to 50 buttons, the count the constructor's jassert checks against
// numChoiceButtons. Together they give each choice parameter one button per value index: five (0
// to 4) for the boost and atten frequencies, six (0 to 5) for the bell limits and three (0 to 2)
// for the modes.
constexpr ChoiceRun choiceCreationOrder[] = {
    { Cap::white, kLowBoostFreq, 0, 0 },      { Cap::white, kLowAttenFreq, 0, 0 },
    { Cap::white, kLowBellMode, 1, 1 },       { Cap::white, kHighBellMode, 1, 1 },
    { Cap::red, kLowBoostFreq, 1, 4 },        { Cap::red, kHighBoostFreq, 0, 3 },
    { Cap::white, kHighBoostFreq, 4, 4 },
    { Cap::red, kLowBellLowerFreq, 0, 5 },    { Cap::red, kHighBellLowerFreq, 0, 5 },
    { Cap::red, kLowBellMode, 0, 0 },         { Cap::red, kHighBellMode, 0, 0 },
    { Cap::black, kLowBellUpperFreq, 0, 5 },  { Cap::black, kHighBellUpperFreq, 0, 5 },
    { Cap::black, kLowBellMode, 2, 2 },       { Cap::black, kHighBellMode, 2, 2 },
    { Cap::black, kLowAttenFreq, 1, 4 },      { Cap::black, kHighAttenFreq, 0, 3 },
    { Cap::white, kHighAttenFreq, 4, 4 },
};

// Any value other than black or red, white included, yields a WhiteButton.
std::unique_ptr<NeskButton> makeCap (Cap cap)
{
    switch (cap)
    {
        case Cap::black: return std::make_unique<BlackButton>();
        case Cap::red: return std::make_unique<RedButton>();
        case Cap::white: break;
    }
    return std::make_unique<WhiteButton>();
}

// Maps a choice parameter to the ControlFields member holding its value index; any parameter not
// listed, kHighAttenFreq included, falls through to HighAttenFreq.
IntField choiceField (int parameter) noexcept
{
    switch (parameter)
    {
        case kLowBoostFreq: return &ControlFields::LowBoostFreq;
        case kLowAttenFreq: return &ControlFields::LowAttenFreq;
        case kLowBellLowerFreq: return &ControlFields::LowBellLowerFreq;
        case kLowBellUpperFreq: return &ControlFields::LowBellUpperFreq;
        case kLowBellMode: return &ControlFields::LowBellMode;
        case kHighBellLowerFreq: return &ControlFields::HighBellLowerFreq;
        case kHighBellUpperFreq: return &ControlFields::HighBellUpperFreq;
        case kHighBellMode: return &ControlFields::HighBellMode;
        case kHighBoostFreq: return &ControlFields::HighBoostFreq;
        default: break;
    }
    return &ControlFields::HighAttenFreq;
}

//==============================================================================
// Layout: every child at fixed fractions of the panel's size, so the panel scales
// with the window. At 1436 x 603 the children land on the background's artwork.
struct Size
{
    float w, h;
};

// Fractions of the panel's width and height; at 1436 x 603 a choice button comes to about 52 x 52
// px.
constexpr Size choiceSize { 0.0362f, 0.0862f };
constexpr Size markerSize { 0.0237f, 0.0415f };
constexpr Size knobSize { 0.0571f, 0.136f };
constexpr Size slopeSize { 0.0425f, 0.0779f };
constexpr Size inSwitchSize { 0.0439f, 0.1045f };
constexpr Size lampSize { 0.0348f, 0.0829f };

// The k-th entry is the x fraction of value index k, left to right; the high shelf row serves both
// high boost (y 0.2123) and high atten (y 0.7794).
constexpr float shelfRowX[] = { 0.1212f, 0.1483f, 0.1748f, 0.2027f, 0.2305f };
constexpr float lowAttenRowX[] = { 0.1212f, 0.1476f, 0.1748f, 0.2027f, 0.2305f };
constexpr float highShelfRowX[] = { 0.7375f, 0.7646f, 0.7918f, 0.8196f, 0.8468f };
constexpr float lowBellLowerX[] = { 0.3196f, 0.3461f, 0.374f, 0.4018f, 0.429f, 0.4568f };
constexpr float lowBellUpperX[] = { 0.3468f, 0.374f, 0.4018f, 0.4297f, 0.4568f, 0.4847f };
constexpr float highBellLowerX[] = { 0.5118f, 0.5397f, 0.5669f, 0.5947f, 0.6219f, 0.6497f };
constexpr float highBellUpperX[] = { 0.539f, 0.5669f, 0.5947f, 0.6219f, 0.6497f, 0.6776f };
// Y fractions of mode indices 0 to 2; each bell's mode buttons share one x.
constexpr float modeColumnY[] = { 0.6418f, 0.7081f, 0.7728f };
constexpr float lowMarkerX[] = { 0.3538f, 0.3802f, 0.4081f, 0.4352f, 0.4617f };
constexpr float highMarkerX[] = { 0.5453f, 0.5717f, 0.5996f, 0.6267f, 0.6546f };
constexpr float markerY = 0.3317f;

// k indexes the row arrays directly, so it has to lie in the parameter's value range (0 to 4 for
// shelves, 0 to 5 for bell limits, 0 to 2 for modes); a parameter not listed lands on the high
// atten row, as in choiceField.
juce::Point<float> choicePosition (int parameter, int k) noexcept
{
    switch (parameter)
    {
        case kLowBoostFreq: return { shelfRowX[k], 0.2123f };
        case kLowAttenFreq: return { lowAttenRowX[k], 0.7794f };
        case kLowBellLowerFreq: return { lowBellLowerX[k], 0.2471f };
        case kLowBellUpperFreq: return { lowBellUpperX[k], 0.4013f };
        case kLowBellMode: return { 0.3224f, modeColumnY[k] };
        case kHighBellLowerFreq: return { highBellLowerX[k], 0.2471f };
        case kHighBellUpperFreq: return { highBellUpperX[k], 0.4013f };
        case kHighBellMode: return { 0.6469f, modeColumnY[k] };
        case kHighBoostFreq: return { highShelfRowX[k], 0.2123f };
        default: break;
    }
    return { highShelfRowX[k], 0.7794f };
}

// Needs the child already added to a parent; fractions are of the parent's current size, rounded
// to whole pixels, so x 0.1212 of 1436 gives 174.
void place (juce::Component& child, float x, float y, Size size)
{
    const auto* parent = child.getParentComponent();
    child.setBounds (parent->proportionOfWidth (x), parent->proportionOfHeight (y),
                     parent->proportionOfWidth (size.w), parent->proportionOfHeight (size.h));
}

//==============================================================================
// A gain knob shows its set's gain on the 0.5 dB grid, as a fraction of its range.
template <typename Infos>
float knobValueForGain (double gain) noexcept
{
    // With a minimum of -10 and a span of 20, a gain of 2.5 dB gives (2.5 + 10) / 20 = 0.625.
    return clampNormalised ((float) ((quantiseHalfDb (gain) - Infos::minimum) / Infos::span));
}

void setUpPicture (juce::ImageButton& button, const juce::Image& picture)
{
    // One picture for every state: with empty over and down images the button keeps the normal
    // picture on hover and press, rescaled to the button with its proportions kept. The hit-test
    // alpha threshold of 0 lets the whole bounds take clicks even where the picture is
    // transparent.
    button.setImages (false, true, true,
                      picture, 1.0f, juce::Colours::transparentBlack,
                      {}, 1.0f, juce::Colours::transparentBlack,
                      {}, 1.0f, juce::Colours::transparentBlack,
                      0.0f);
}

} // namespace

//==============================================================================
MV500UI::MV500UI (Mv500AudioProcessor* processorToControl)
{
    // The lamp is a button listener, but buttonClicked acts only on choice buttons, so clicking it
    // sends nothing.
    inIndicator = std::make_unique<juce::ImageButton>();
    setUpPicture (*inIndicator, QX230_PICTURE (in_lamp_png));
    addAndMakeVisible (*inIndicator);
    inIndicator->addListener (this);

    // The slope switches get their slider listener only after setSize, further down.
    for (auto* slope : { &highAttenSlope, &highBoostSlope, &lowAttenSlope, &lowBoostSlope })
    {
        *slope = std::make_unique<SlideSwitch>();
        addAndMakeVisible (**slope);
    }

    for (auto* knob : { &lowAttenGain, &lowBoostGain, &lowBellGain, &highBellGain, &highBoostGain, &highAttenGain })
    {
        *knob = std::make_unique<Knob>();
        addAndMakeVisible (**knob);
        (*knob)->addListener (this);
    }

    inSwitch = std::make_unique<InSwitch>();
    addAndMakeVisible (*inSwitch);

    eqKnob = std::make_unique<Knob>();
    addAndMakeVisible (*eqKnob);
    // Interval 1 makes the EQ knob a two-position control at 0 or 1; the settings table below sets
    // the same interval again.
    eqKnob->setRange (0.0, 1.0, 1.0);
    eqKnob->addListener (this);

    choiceButtons.reserve (numChoiceButtons);
    for (const auto& run : choiceCreationOrder)
        for (int k = run.first; k <= run.last; ++k)
        {
            // Each button keeps its parameter and value index; this order is also the child order
            // and so the stacking order.
            choiceButtons.push_back ({ makeCap (run.cap), run.parameter, k });
            addAndMakeVisible (*choiceButtons.back().button);
        }
    jassert ((int) choiceButtons.size() == numChoiceButtons);

    const juce::Image markerPictures[2][numMarkers] = {
        { QX230_PICTURE (low_band_marker_0_png), QX230_PICTURE (low_band_marker_1_png), QX230_PICTURE (low_band_marker_2_png),
          QX230_PICTURE (low_band_marker_3_png), QX230_PICTURE (low_band_marker_4_png) },
        { QX230_PICTURE (high_band_marker_0_png), QX230_PICTURE (high_band_marker_1_png), QX230_PICTURE (high_band_marker_2_png),
          QX230_PICTURE (high_band_marker_3_png), QX230_PICTURE (high_band_marker_4_png) },
    };
    for (int band = 0; band < 2; ++band)
        for (int k = 0; k < numMarkers; ++k)
        {
            // Band 0 fills lowBandMarkers and band 1 highBandMarkers; a marker's array index is
            // the centre position markerBand reports for it.
            auto& marker = (band == 0 ? lowBandMarkers : highBandMarkers)[(size_t) k];
            marker = std::make_unique<juce::ImageButton>();
            setUpPicture (*marker, markerPictures[band][k]);
            addAndMakeVisible (*marker);
            marker->addListener (this);
        }

    backgroundImage = QX230_PICTURE (panel_background_png);
    processor = processorToControl;

    // interval is the normalised step: 1/24 gives 25 positions, 1/40 gives 41 and 1/28 gives 29.
    // drag is the pixel distance for the full range, and the frame pair goes to setFrameRange.
    struct KnobSetting
    {
        Knob* knob;
        double interval;
        int firstFrame, lastFrame, drag;
    };
    const KnobSetting knobSettings[] = {
        { lowAttenGain.get(), 1.0 / 24.0, 0, 57, 60 },   { highAttenGain.get(), 1.0 / 24.0, 0, 57, 60 },
        { lowBoostGain.get(), 1.0 / 40.0, 0, 100, 105 }, { highBoostGain.get(), 1.0 / 40.0, 0, 100, 105 },
        { lowBellGain.get(), 1.0 / 28.0, 0, 100, 105 },  { highBellGain.get(), 1.0 / 28.0, 0, 100, 105 },
        { eqKnob.get(), 1.0, 43, 71, 30 },
    };
    for (const auto& setting : knobSettings)
    {
        setting.knob->setFrameRange (setting.firstFrame, setting.lastFrame);
        setting.knob->setMouseDragSensitivity (setting.drag);
        setting.knob->setRange (0.0, 1.0, setting.interval);
    }

    // Visits parameters 0 to kIn in order; a parameter gets its slider first, then its choice
    // buttons in creation order, and one with neither gets no control.
    for (int p = 0; p <= kIn; ++p)
    {
        if (auto* slider = findSlider (p))
            addControl (p, slider);

        for (auto& choice : choiceButtons)
            if (choice.parameter == p)
                addControl (p, choice.button.get());
    }

    // A control that alone stands for its parameter returns to the default on
    // double-click (sliders) or Alt-click (buttons).
    for (int p = 0; p <= kIn; ++p)
    {
        const auto& controls = getControlsForParameter (p);
        auto* parameter = getParameter (p);
        // A parameter with several controls, such as a choice parameter's buttons, is skipped.
        if (controls.size() != 1 || parameter == nullptr)
            continue;

        // An inverted parameter's slider runs the other way, so its return value is 1 - default: a
        // default of 0.25 sends the knob back to 0.75.
        const auto d = parameter->getDefaultValue();
        // A lone button's default is on when the default value is 0.5 or more.
        if (auto* button = dynamic_cast<NeskButton*> (controls.front()))
            button->setDefaultState (d >= 0.5f);
        else if (auto* slider = dynamic_cast<juce::Slider*> (controls.front()))
            slider->setDoubleClickReturnValue (true, parameter->isOrientationInverted() ? 1.0 - d : (double) d);
    }

    // setSize runs resized, which places every child, so it has to come after all children exist.
    setSize (1436, 603);

    for (auto& choice : choiceButtons)
        choice.button->addListener (this);
    for (auto* slider : std::initializer_list<juce::Slider*> { inSwitch.get(), highAttenSlope.get(), highBoostSlope.get(),
                                                              lowAttenSlope.get(), lowBoostSlope.get() })
        slider->addListener (this);

    // Marker presses and drags reach mouseDown, mouseDrag and mouseUp here with the marker as
    // eventComponent; clicks on the panel itself arrive too, and markerBand rejects them.
    for (auto* markers : { &lowBandMarkers, &highBandMarkers })
        for (auto& marker : *markers)
            marker->addMouseListener (this, false);
}

MV500UI::~MV500UI()
{
    // Timers stop first so no refresh or fade callback touches a child that is already gone.
    stopTimer (refreshTimerId);
    stopTimer (fadeTimerId);

    // Children go in the order they were made.
    inIndicator.reset();
    for (auto* slope : { &highAttenSlope, &highBoostSlope, &lowAttenSlope, &lowBoostSlope })
        slope->reset();
    for (auto* knob : { &lowAttenGain, &lowBoostGain, &lowBellGain, &highBellGain, &highBoostGain, &highAttenGain })
        knob->reset();
    inSwitch.reset();
    eqKnob.reset();
    for (auto& choice : choiceButtons)
        choice.button.reset();
    for (auto* markers : { &lowBandMarkers, &highBandMarkers })
        for (auto& marker : *markers)
            marker.reset();
    backgroundImage = {};
}

juce::Slider* MV500UI::findSlider (int parameter) const noexcept
{
    switch (parameter)
    {
        case kLowBoostSlope: return lowBoostSlope.get();
        case kLowBoostGain: return lowBoostGain.get();
        case kLowAttenSlope: return lowAttenSlope.get();
        case kLowAttenGain: return lowAttenGain.get();
        case kLowBellGain: return lowBellGain.get();
        case kHighBellGain: return highBellGain.get();
        case kHighBoostSlope: return highBoostSlope.get();
        case kHighBoostGain: return highBoostGain.get();
        case kHighAttenSlope: return highAttenSlope.get();
        case kHighAttenGain: return highAttenGain.get();
        case kEQ: return eqKnob.get();
        case kIn: return inSwitch.get();
        default: break;
    }
    return nullptr;
}

// Linear search over the choice buttons; nullptr when none has that parameter and index.
NeskButton* MV500UI::findChoiceButton (int parameter, int valueIndex) const noexcept
{
    for (const auto& choice : choiceButtons)
        if (choice.parameter == parameter && choice.valueIndex == valueIndex)
            return choice.button.get();
    return nullptr;
}

//==============================================================================
void MV500UI::refreshFromProcessor()
{
    if (processor == nullptr)
        return;

    const auto& set = processor->currentSet();
    // Relaxed loads read each field on its own, with no ordering between fields.
    const auto load = [] (const auto& field) { return field.load (std::memory_order_relaxed); };

    // A button is on exactly when its parameter's stored index equals its own; an index that
    // matches no button leaves them all off.
    for (auto& choice : choiceButtons)
        choice.button->setToggleState (load (set.*choiceField (choice.parameter)) == choice.valueIndex,
                                       juce::dontSendNotification);

    // The slope switches take the stored values as they are.
    lowBoostSlope->setValue (load (set.LowBoostSlope), juce::dontSendNotification);
    lowAttenSlope->setValue (load (set.LowAttenSlope), juce::dontSendNotification);
    highBoostSlope->setValue (load (set.HighBoostSlope), juce::dontSendNotification);
    highAttenSlope->setValue (load (set.HighAttenSlope), juce::dontSendNotification);

    lowBoostGain->setValue (knobValueForGain<LowBoostParameterInfos> (load (set.LowBoostGain)), juce::dontSendNotification);
    highBoostGain->setValue (knobValueForGain<HighBoostParameterInfos> (load (set.HighBoostGain)), juce::dontSendNotification);
    lowAttenGain->setValue (knobValueForGain<LowAttenGainParameterInfos> (load (set.LowAttenGain)), juce::dontSendNotification);
    highAttenGain->setValue (knobValueForGain<HighAttenGainParameterInfos> (load (set.HighAttenGain)), juce::dontSendNotification);
    lowBellGain->setValue (knobValueForGain<LowBellGainParameterInfos> (load (set.LowBellGain)), juce::dontSendNotification);
    highBellGain->setValue (knobValueForGain<HighBellGainParameterInfos> (load (set.HighBellGain)), juce::dontSendNotification);

    // EQ and In count as on from 0.5 upwards.
    const bool eqIn = load (set.EQ) >= 0.5;
    const bool unitIn = load (set.In) >= 0.5;
    eqKnob->setValue (eqIn ? 1.0 : 0.0, juce::dontSendNotification);
    // The In switch is drawn inverted: in is 0, out is 1.
    inSwitch->setValue (unitIn ? 0.0 : 1.0, juce::dontSendNotification);

    // The marker of a band's centre is drawn; the others stay clickable but invisible.
    const auto showCentre = [] (auto& markers, int lower, int upper)
    {
        // With lower = centre + 1 - w and upper = centre + w, as setBandRange sends, this is
        // exactly the centre: lower 1 and upper 2 give 1.0 and show marker 1, while lower 1 and
        // upper 3 give 1.5, which no marker matches, so all five go invisible.
        const float centre = (float) (upper + (lower - 1)) * 0.5f;
        for (int k = 0; k < numMarkers; ++k)
            markers[(size_t) k]->setAlpha (centre == (float) k ? 1.0f : 0.0f);
    };
    showCentre (lowBandMarkers, load (set.LowBellLowerFreq), load (set.LowBellUpperFreq));
    showCentre (highBandMarkers, load (set.HighBellLowerFreq), load (set.HighBellUpperFreq));

    const float lampTarget = unitIn ? 1.0f : 0.0f;
    // The fade timer starts only when the target changes, so steady polling doesn't restart it;
    // both values start at 1, so a unit that is in at the first poll shows the lamp with no fade.
    if (lampTarget != inFadeTarget)
    {
        inFadeTarget = lampTarget;
        startTimer (fadeTimerId, 50);
    }
}

void MV500UI::fadeStep()
{
    // Covers 30 % of the remaining distance per 50 ms tick: from 1 towards 0 the level goes 0.7,
    // 0.49, 0.343 and falls below 0.01 on the 13th step, about 650 ms, where it snaps to the
    // target and the timer stops.
    inFadeLevel = 0.3f * inFadeTarget + 0.7f * inFadeLevel;
    if (std::abs (inFadeLevel - inFadeTarget) < 0.01f)
    {
        inFadeLevel = inFadeTarget;
        stopTimer (fadeTimerId);
    }
    inIndicator->setAlpha (inFadeLevel);
}

void MV500UI::timerCallback (int timerId)
{
    if (timerId == refreshTimerId)
        refreshFromProcessor();
    else if (timerId == fadeTimerId)
        fadeStep();
}

void MV500UI::visibilityChanged()
{
    // Hands the refresh timer and its 80 ms period to pollWhileVisible on every visibility change.
    pollWhileVisible (*this, refreshTimerId, 80);
}

void MV500UI::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::white);
    g.setColour (juce::Colours::black);
    // The picture is stretched over the whole panel whatever its aspect ratio; the white fill
    // shows through wherever it is transparent.
    g.drawImage (backgroundImage, 0, 0, getWidth(), getHeight(),
                 0, 0, backgroundImage.getWidth(), backgroundImage.getHeight());
}

//==============================================================================
void MV500UI::buttonClicked (juce::Button* button)
{
    // Only choice buttons send; the lamp and the marker buttons match nothing here.
    for (const auto& choice : choiceButtons)
        if (choice.button.get() == button)
        {
            sendChoiceInGesture (choice.parameter, choice.valueIndex);
            return;
        }
}

void MV500UI::sendChoiceInGesture (int parameterIndex, int valueIndex)
{
    // A choice parameter's value for an index: index / (count - 1).
    if (auto* parameter = getParameter (parameterIndex))
        sendValueInGesture (parameterIndex, (float) valueIndex / (float) (parameter->getNumSteps() - 1));
}

void MV500UI::sliderValueChanged (juce::Slider* slider)
{
    // Sliders never registered through addControl yield -1 and are ignored.
    const int p = getParameterIndexForControl (slider);
    auto* parameter = p >= 0 ? getParameter (p) : nullptr;
    if (parameter == nullptr)
        return;

    auto value = slider->getValue();
    // An inverted parameter stores the reverse of the knob: a knob at 0.25 sends 0.75.
    if (parameter->isOrientationInverted())
        value = 1.0 - value;
    // No gesture of its own; the drag callbacks below bracket drags with beginGesture and
    // endGesture.
    sendValue (p, (float) value);
}

void MV500UI::sliderDragStarted (juce::Slider* slider)
{
    if (const int p = getParameterIndexForControl (slider); p >= 0)
        beginGesture (p);
}

void MV500UI::sliderDragEnded (juce::Slider* slider)
{
    if (const int p = getParameterIndexForControl (slider); p >= 0)
        endGesture (p);
}

//==============================================================================
int MV500UI::markerBand (const juce::Component* component, int& position) const noexcept
{
    // Returns 0 for a low-band marker, 1 for a high-band one and -1 for anything else, with
    // position set to the matching index; on -1 position is left at numMarkers - 1 and means
    // nothing.
    for (int k = 0; k < numMarkers; ++k)
    {
        position = k;
        if (component == lowBandMarkers[(size_t) k].get())
            return 0;
        if (component == highBandMarkers[(size_t) k].get())
            return 1;
    }
    return -1;
}

void MV500UI::handleMarkerPress (const juce::MouseEvent& event)
{
    int position = 0;
    const int band = markerBand (event.eventComponent, position);
    if (band < 0)
        return;

    // One width step per 20 px dragged downwards, on top of the stored drag.
    const int width = (event.getDistanceFromDragStartY() + bandDragAccumulators[(size_t) band]) / 20;
    // The marker's index is the band centre; every press and drag step sends both limits again.
    if (band == 0)
        setLowBandRange (position, width);
    else
        setHighBandRange (position, width);
}

void MV500UI::mouseDown (const juce::MouseEvent& event) { handleMarkerPress (event); }
void MV500UI::mouseDrag (const juce::MouseEvent& event) { handleMarkerPress (event); }

void MV500UI::mouseUp (const juce::MouseEvent& event)
{
    int position = 0;
    const int band = markerBand (event.eventComponent, position);
    if (band < 0)
        return;

    auto& stored = bandDragAccumulators[(size_t) band];
    // The drag is kept per band between presses and limited to 0 to 60, so a later click starts at
    // width 0 to 3: from 20, a 50 px drag down stores 60, not 70.
    stored = juce::jlimit (0, 60, stored + event.getDistanceFromDragStartY());
}

void MV500UI::setBandRange (int lowerParameter, int upperParameter, int centre, int width)
{
    // Width is clamped so neither limit leaves 0 to 5: centre 0 with width 2 gives w = min(2, 1,
    // 5) = 1, so lower 0 and upper 1, and centre 2 with width 3 gives lower 0 and upper 5. Width 0
    // gives lower centre + 1 and upper centre, which still maps back to the same marker.
    const int w = juce::jmax (juce::jmin (width, juce::jmin (centre + 1, 5 - centre)), 0);

    // Two separate sends, lower first, each in its own gesture through sendChoiceInGesture.
    sendChoiceInGesture (lowerParameter, centre + 1 - w);
    sendChoiceInGesture (upperParameter, centre + w);
}

void MV500UI::setLowBandRange (int centre, int width) { setBandRange (kLowBellLowerFreq, kLowBellUpperFreq, centre, width); }
void MV500UI::setHighBandRange (int centre, int width) { setBandRange (kHighBellLowerFreq, kHighBellUpperFreq, centre, width); }

//==============================================================================
void MV500UI::resized()
{
    // Each fixed child's top-left corner and size as fractions of the panel, in the same units as
    // the Size constants.
    const struct { juce::Component* child; float x, y; Size size; } fixedChildren[] = {
        { inIndicator.get(), 0.4826f, 0.6965f, lampSize },
        { lowBoostSlope.get(), 0.172f, 0.3682f, slopeSize },
        { lowAttenSlope.get(), 0.172f, 0.6318f, slopeSize },
        { highBoostSlope.get(), 0.789f, 0.3682f, slopeSize },
        { highAttenSlope.get(), 0.789f, 0.6318f, slopeSize },
        { lowAttenGain.get(), 0.1184f, 0.4511f, knobSize },
        { lowBoostGain.get(), 0.2103f, 0.4511f, knobSize },
        { lowBellGain.get(), 0.4081f, 0.6633f, knobSize },
        { highBellGain.get(), 0.5376f, 0.6633f, knobSize },
        { highBoostGain.get(), 0.7354f, 0.4494f, knobSize },
        { highAttenGain.get(), 0.8266f, 0.4511f, knobSize },
        { inSwitch.get(), 0.4784f, 0.7927f, inSwitchSize },
        { eqKnob.get(), 0.4715f, 0.5639f, knobSize },
    };
    for (const auto& fixed : fixedChildren)
        place (*fixed.child, fixed.x, fixed.y, fixed.size);

    // Choice buttons and markers take their spots from the position tables, by value index or by
    // marker position.
    for (auto& choice : choiceButtons)
    {
        const auto at = choicePosition (choice.parameter, choice.valueIndex);
        place (*choice.button, at.x, at.y, choiceSize);
    }

    for (int k = 0; k < numMarkers; ++k)
    {
        place (*lowBandMarkers[(size_t) k], lowMarkerX[k], markerY, markerSize);
        place (*highBandMarkers[(size_t) k], highMarkerX[k], markerY, markerSize);
    }

    // The base class's resized runs after every child has its bounds.
    NeskUI::resized();
}
