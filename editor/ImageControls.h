#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

// Controls that draw themselves from the panel's pictures. They know nothing of
// parameters; the panel binds and listens to them. Every picture is stored at twice
// its drawn size and scaled to the control's bounds. Message thread only.

// A picture toggle button. A plain click toggles; Alt-click restores the default
// state when one was set; any other modifier makes the click do nothing.
class NeskButton : public juce::Button
{
public:
    NeskButton();

    void setDefaultState (bool state) noexcept;

protected:
    void internalClickCallback (const juce::ModifierKeys& modifiers) override;

private:
    bool hasDefaultState = false;
    bool defaultState = false;

    JUCE_DECLARE_NON_COPYABLE (NeskButton)
};

// A round push button; only the cap's bounding square takes clicks.
class CapButton : public NeskButton
{
public:
    bool hitTest (int x, int y) override;
    void resized() override {}
    void paintButton (juce::Graphics& g, bool isMouseOverButton, bool isButtonDown) override;

protected:
    CapButton (juce::Image off, juce::Image on);

private:
    juce::Image offImage;
    juce::Image onImage;
};

class BlackButton : public CapButton
{
public:
    BlackButton();
};

class RedButton : public CapButton
{
public:
    RedButton();
};

class WhiteButton : public CapButton
{
public:
    WhiteButton();
};

// Base of the picture sliders. Smooth (trackpad) wheel movement of a stepped slider
// is collected until it makes whole steps; a remainder is dropped 500 ms after the
// last event. Ctrl alone makes the framework's wheel handling ten times finer. While
// a mouse button is held the wheel is left to the framework, which ignores it.
class NeskSlider : public juce::Slider, public juce::Timer
{
public:
    NeskSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition);

    void mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel) override;

    float getWheelAccumulator() const noexcept { return wheelAccumulator; }

    // Drops the smooth-wheel remainder.
    void timerCallback() override;

private:
    float wheelAccumulator = 0.0f;
};

// A rotary knob painted from a filmstrip of 101 frames; the panel chooses which
// frames value 0 and value 1 show.
class Knob : public NeskSlider
{
public:
    static constexpr int frameSize = 164;

    Knob();

    void setFrameRange (int first, int last) noexcept;
    int getFrameForValue (double value) const noexcept;

    void paint (juce::Graphics& g) override;
    void resized() override { juce::Slider::resized(); }

private:
    juce::Image filmstrip;
    int firstFrame = 0;
    int lastFrame = 100;
};

// A two-position switch: the low picture below 0.5, the high one from 0.5 up.
class PictureSwitch : public NeskSlider
{
public:
    void paint (juce::Graphics& g) override;
    void resized() override { juce::Slider::resized(); }

protected:
    PictureSwitch (SliderStyle style, juce::Image low, juce::Image high, int width, int height);

private:
    juce::Image lowImage;
    juce::Image highImage;
};

class SlideSwitch : public PictureSwitch
{
public:
    SlideSwitch();
};

class InSwitch : public PictureSwitch
{
public:
    InSwitch();
};
