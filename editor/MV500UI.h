#pragma once

#include "editor/ImageControls.h"
#include "editor/NeskUI.h"
#include "processor/Mv500AudioProcessor.h"

#include <array>
#include <memory>
#include <vector>

// The front panel: a knob or switch for every gain, slope, EQ and In parameter, a
// push button for every value of the frequency and mode parameters, the In lamp and
// the band centre markers, over one background picture.
//
// It shows the processor's current set by polling its atomics every 80 ms without
// notifications, and changes parameters only through the parameter objects inside
// host gestures. Message thread only.
class MV500UI : public NeskUI<Mv500AudioProcessor>,
                public juce::MultiTimer,
                public juce::Button::Listener,
                public juce::Slider::Listener
{
public:
    static constexpr int refreshTimerId = 0;
    static constexpr int fadeTimerId = 2;
    static constexpr int numChoiceButtons = 50;
    static constexpr int numMarkers = 5;

    explicit MV500UI (Mv500AudioProcessor* processorToControl);
    ~MV500UI() override;

    void mouseDown (const juce::MouseEvent& event) override;
    void mouseDrag (const juce::MouseEvent& event) override;
    void mouseUp (const juce::MouseEvent& event) override;
    void visibilityChanged() override;
    void paint (juce::Graphics& g) override;
    void resized() override;
    void timerCallback (int timerId) override;
    void sliderDragStarted (juce::Slider* slider) override;
    void sliderDragEnded (juce::Slider* slider) override;
    void buttonClicked (juce::Button* button) override;
    void sliderValueChanged (juce::Slider* slider) override;

    // Sets every control from the current set; sends nothing.
    void refreshFromProcessor();

    // Both frequencies of a band, symmetrically around a centre marker position.
    void setLowBandRange (int centre, int width);
    void setHighBandRange (int centre, int width);

    //==============================================================================
    struct ChoiceButton
    {
        std::unique_ptr<NeskButton> button;
        int parameter;
        int valueIndex;
    };

    const std::vector<ChoiceButton>& getChoiceButtons() const noexcept { return choiceButtons; }
    NeskButton* findChoiceButton (int parameter, int valueIndex) const noexcept;
    juce::ImageButton& getInIndicator() const noexcept { return *inIndicator; }
    juce::ImageButton& getLowBandMarker (int position) const noexcept { return *lowBandMarkers[(size_t) position]; }
    juce::ImageButton& getHighBandMarker (int position) const noexcept { return *highBandMarkers[(size_t) position]; }
    // The knob or switch of a slider parameter; nullptr for the others.
    juce::Slider* findSlider (int parameter) const noexcept;
    float getInFadeLevel() const noexcept { return inFadeLevel; }
    int getBandDragAccumulator (int band) const noexcept { return bandDragAccumulators[(size_t) band]; }

private:
    void sendChoiceInGesture (int parameterIndex, int valueIndex);
    void setBandRange (int lowerParameter, int upperParameter, int centre, int width);
    void handleMarkerPress (const juce::MouseEvent& event);
    int markerBand (const juce::Component* component, int& position) const noexcept;
    void fadeStep();

    float inFadeTarget = 1.0f;
    float inFadeLevel = 1.0f;
    std::array<int32_t, 2> bandDragAccumulators { 20, 20 };
    std::unique_ptr<juce::ImageButton> inIndicator;
    std::unique_ptr<SlideSwitch> highAttenSlope, highBoostSlope, lowAttenSlope, lowBoostSlope;
    std::unique_ptr<Knob> lowAttenGain, lowBoostGain, lowBellGain, highBellGain, highBoostGain, highAttenGain;
    std::unique_ptr<InSwitch> inSwitch;
    std::unique_ptr<Knob> eqKnob;
    std::vector<ChoiceButton> choiceButtons;
    std::array<std::unique_ptr<juce::ImageButton>, numMarkers> lowBandMarkers, highBandMarkers;
    juce::Image backgroundImage;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (MV500UI)
};
