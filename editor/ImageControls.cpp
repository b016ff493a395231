/*
 * Implements the picture controls: toggle buttons with an optional Alt-click default, cap buttons
 * that take clicks only on the cap and paint an on or off picture, sliders that turn smooth wheel
 * movement into whole interval steps, a filmstrip knob, and two-position picture switches. The
 * concrete button and switch classes only pick pictures and sizes for the shared bases. Wheel
 * steps are sent inside a drag notification, and a 500 ms timer clears the fraction left over.
 */
#include "editor/ImageControls.h"

#include "editor/Pictures.h"

#include <cmath>

//==============================================================================
NeskButton::NeskButton() : juce::Button ({})
{
    // Toggling happens in the base class; internalClickCallback below decides which clicks reach
    // it.
    setClickingTogglesState (true);
}

// Until this is called, Alt-click does nothing.
void NeskButton::setDefaultState (bool state) noexcept
{
    hasDefaultState = true;
    defaultState = state;
}

void NeskButton::internalClickCallback (const juce::ModifierKeys& modifiers)
{
    // Mouse button flags are removed so the tests below see only keyboard modifiers.
    const auto keys = modifiers.withoutMouseButtons();

    // The raw flags must equal Alt exactly, so Alt with Shift or Ctrl falls to the next test and,
    // since a modifier is down, does nothing. Listeners hear the restored state before this
    // returns.
    if (keys.getRawFlags() == juce::ModifierKeys::altModifier && hasDefaultState)
        setToggleState (defaultState, juce::sendNotificationSync);
    else if (! keys.isAnyModifierKeyDown())
        juce::Button::internalClickCallback (modifiers);
}

//==============================================================================
CapButton::CapButton (juce::Image off, juce::Image on)
    : offImage (std::move (off)), onImage (std::move (on))
{
    setSize (52, 52);
}

// Fractions keep the square right at any size. On the 52-pixel button, x from 12 to 37 and y from
// 5 to 30 hit; y = 4 gives 0.0769, just under the bound.
bool CapButton::hitTest (int x, int y)
{
    // The bounding square of the cap in the pictures.
    const float fx = (float) x / (float) getWidth();
    const float fy = (float) y / (float) getHeight();
    return fx >= 0.23f && fx <= 0.73f && fy >= 0.077f && fy <= 0.577f;
}

void CapButton::paintButton (juce::Graphics& g, bool, bool)
{
    g.setColour (juce::Colours::black);
    // Centred placement keeps the picture's proportions inside the bounds.
    g.drawImageWithin (getToggleState() ? onImage : offImage, 0, 0, getWidth(), getHeight(),
                       juce::RectanglePlacement::centred);
}

BlackButton::BlackButton()
    : CapButton (QX230_PICTURE (black_button_off_png), QX230_PICTURE (black_button_on_png)) {}

RedButton::RedButton()
    : CapButton (QX230_PICTURE (red_button_off_png), QX230_PICTURE (red_button_on_png)) {}

WhiteButton::WhiteButton()
    : CapButton (QX230_PICTURE (white_button_off_png), QX230_PICTURE (white_button_on_png)) {}

//==============================================================================
NeskSlider::NeskSlider (SliderStyle style, TextEntryBoxPosition textBoxPosition)
    : juce::Slider (style, textBoxPosition)
{
}

void NeskSlider::mouseWheelMove (const juce::MouseEvent& event, const juce::MouseWheelDetails& wheel)
{
    // An interval of 0 means a continuous slider. Those sliders, and wheels that are not smooth,
    // go to the framework below.
    const auto interval = getInterval();

    // With a button held the framework is dragging: a step here would end its drag.
    if (interval != 0.0 && wheel.isSmooth && ! event.mods.isAnyMouseButtonDown())
    {
        // Example: with sensitivity 250 and deltaY 0.024 an event adds 0.6, which rounds to one
        // step and leaves -0.4; the next such event brings the total to 0.2, with no step.
        wheelAccumulator += (wheel.deltaY * (wheel.isReversed ? -1.0f : 1.0f) * 0.1f)
                            * (float) getMouseDragSensitivity();
        const float steps = std::round (wheelAccumulator);

        if (steps != 0.0f)
        {
            wheelAccumulator -= steps;
            const auto change = (double) (float) (steps * interval);
            // Clamped into [minimum, maximum], so steps past an end stop there.
            const auto value = (double) (float) juce::jmax (juce::jmin (getValue() + change, getMaximum()), getMinimum());

            // Framed like a drag, so the panel sends the step inside a host gesture.
            ScopedDragNotification gesture (*this);
            setValue (value, juce::sendNotificationSync);
        }

        // The timer restarts on every smooth event, so the remainder is dropped only after the
        // wheel has been idle for 500 ms.
        stopTimer();
        startTimer (500);
        return;
    }

    // Exactly Ctrl, with no other modifier.
    if (event.mods.withoutMouseButtons().getRawFlags() == juce::ModifierKeys::ctrlModifier
        && ! event.mods.isAnyMouseButtonDown())
    {
        // A scaled copy makes the framework's own wheel step a tenth as large.
        auto finer = wheel;
        finer.deltaX *= 0.1f;
        finer.deltaY *= 0.1f;
        juce::Slider::mouseWheelMove (event, finer);
        return;
    }

    juce::Slider::mouseWheelMove (event, wheel);
}

void NeskSlider::timerCallback()
{
    stopTimer();
    wheelAccumulator = 0.0f;
}

//==============================================================================
Knob::Knob()
    : NeskSlider (RotaryVerticalDrag, NoTextBox), filmstrip (QX230_PICTURE (knob_filmstrip_png))
{
    // A continuous range with no interval, so knobs never take the smooth-wheel stepping and
    // always use the framework's wheel handling.
    setRange (0.0, 1.0, 0.0);
    setSize (82, 82);
}

void Knob::setFrameRange (int first, int last) noexcept
{
    firstFrame = first;
    lastFrame = last;
}

int Knob::getFrameForValue (double value) const noexcept
{
    // Rounds to the nearest frame between first and last. With the default 0 to 100, value 0.456
    // gives floor(45.6 + 0.5) = 46.
    return firstFrame + (int) std::floor (value * (double) (lastFrame - firstFrame) + 0.5);
}

void Knob::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    // Frames lie side by side, each frameSize pixels square, so frame n starts at x = n * 164 and
    // is scaled into the bounds.
    g.drawImage (filmstrip, 0, 0, getWidth(), getHeight(),
                 getFrameForValue (getValue()) * frameSize, 0, frameSize, frameSize);
}

//==============================================================================
PictureSwitch::PictureSwitch (SliderStyle style, juce::Image low, juce::Image high, int width, int height)
    : NeskSlider (style, NoTextBox), lowImage (std::move (low)), highImage (std::move (high))
{
    // Interval 1 on a 0..1 range leaves only 0 and 1, so each whole smooth-wheel step moves the
    // switch one position.
    setRange (0.0, 1.0, 1.0);
    setSize (width, height);
}

void PictureSwitch::paint (juce::Graphics& g)
{
    g.setColour (juce::Colours::black);
    g.drawImage (getValue() < 0.5 ? lowImage : highImage, getLocalBounds().toFloat());
}

SlideSwitch::SlideSwitch()
    : PictureSwitch (LinearHorizontal, QX230_PICTURE (slide_switch_left_png), QX230_PICTURE (slide_switch_right_png), 61, 47) {}

InSwitch::InSwitch()
    : PictureSwitch (LinearVertical, QX230_PICTURE (in_switch_down_png), QX230_PICTURE (in_switch_up_png), 63, 63) {}
