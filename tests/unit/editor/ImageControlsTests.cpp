/*
 * Tests for the picture controls: where a button takes clicks, how modifier keys change a click,
 * how a knob value maps to a frame, each control's default size and range, and how the knob
 * handles the mouse wheel. Listener structs record the notifications each control sends, so a test
 * can check both the end state and what listeners heard. Input comes from the edittest helpers
 * rather than real mouse events, and the knob's timer is run by calling timerCallback directly
 * instead of waiting for it.
 */
#include "editor/ImageControls.h"
#include "EditorTestSupport.h"

#include <gtest/gtest.h>

namespace
{
// Counts buttonClicked calls, so a test can tell whether a click reached the listeners at all.
struct ClickCounter : juce::Button::Listener
{
    int clicks = 0;
    void buttonClicked (juce::Button*) override { ++clicks; }
};

// Keeps each notification as a string in arrival order, so a test can compare the whole sequence
// with one joined string.
struct SliderRecorder : juce::Slider::Listener
{
    juce::StringArray events;
    void sliderValueChanged (juce::Slider* s) override { events.add ("value " + juce::String (s->getValue())); }
    void sliderDragStarted (juce::Slider*) override { events.add ("begin"); }
    void sliderDragEnded (juce::Slider*) override { events.add ("end"); }
};
} // namespace

TEST (ImageControls, ButtonsTakeClicksOnlyOnTheirCap)
{
    RedButton button;
    ASSERT_EQ (button.getBounds(), juce::Rectangle<int> (0, 0, 52, 52));

    // Every pixel of the 52 x 52 button is checked: only the 26 x 26 square at x 12..37, y 5..30
    // (both ends inclusive) takes clicks.
    for (int x = 0; x < 52; ++x)
        for (int y = 0; y < 52; ++y)
            EXPECT_EQ (button.hitTest (x, y), x >= 12 && x <= 37 && y >= 5 && y <= 30) << x << ", " << y;

    // The square scales with the button.
    button.setSize (104, 104);
    // At twice the size the square's left edge doubles from 12 to 24, so x 24 is inside and x 23
    // is outside.
    EXPECT_TRUE (button.hitTest (24, 10));
    EXPECT_FALSE (button.hitTest (23, 10));
}

TEST (ImageControls, ClickRulesFollowTheModifierKeys)
{
    using MK = juce::ModifierKeys;
    const auto left = MK::leftButtonModifier;

    // The modifiers are stored as an int so the table can hold OR-ed flags; they become
    // ModifierKeys at the click. The last two fields are the expected results.
    struct Case { const char* name; int mods; bool hasDefault; bool defaultState; bool startState; bool endState; int notifications; };
    const Case cases[] = {
        { "plain click toggles",             left,                        false, false, false, true,  1 },
        { "plain click toggles back",        left,                        false, false, true,  false, 1 },
        { "shift ignored",                   left | MK::shiftModifier,    false, false, false, false, 0 },
        { "ctrl ignored",                    left | MK::ctrlModifier,     false, false, false, false, 0 },
        { "cmd ignored",                     left | MK::commandModifier,  false, false, false, false, 0 },
        { "alt without default ignored",     left | MK::altModifier,      false, false, true,  true,  0 },
        { "alt restores default",            left | MK::altModifier,      true,  false, true,  false, 1 },
        { "alt at default is silent",        left | MK::altModifier,      true,  true,  true,  true,  0 },
        { "alt+shift ignored with default",  left | MK::altModifier | MK::shiftModifier, true, false, true, true, 0 },
    };

    for (const auto& c : cases)
    {
        // Each case gets a fresh button and counter, so no toggle or default state carries over
        // from the case before.
        BlackButton button;
        ClickCounter counter;
        // Set without notification, so the setup is not counted as a click.
        button.setToggleState (c.startState, juce::dontSendNotification);
        if (c.hasDefault)
            button.setDefaultState (c.defaultState);
        button.addListener (&counter);

        // The click goes straight to the button's internal click callback, as a completed click
        // would, without any mouse events.
        edittest::click (button, MK (c.mods));

        EXPECT_EQ (button.getToggleState(), c.endState) << c.name;
        EXPECT_EQ (counter.clicks, c.notifications) << c.name;
        button.removeListener (&counter);
    }
}

TEST (ImageControls, KnobFramesFollowTheirRange)
{
    Knob knob;
    EXPECT_EQ (knob.getFrameForValue (0.0), 0);
    // 0.125 of 100 frames is 12.5, which rounds up to 13.
    EXPECT_EQ (knob.getFrameForValue (0.125), 13); // 12.5 rounds up
    EXPECT_EQ (knob.getFrameForValue (1.0), 100);

    knob.setFrameRange (43, 71);
    EXPECT_EQ (knob.getFrameForValue (0.0), 43);
    // 43 + 0.5 * (71 - 43) = 57.
    EXPECT_EQ (knob.getFrameForValue (0.5), 57);
    EXPECT_EQ (knob.getFrameForValue (1.0), 71);

    knob.setFrameRange (0, 57);
    // 0.5 * 57 = 28.5, which rounds up to 29.
    EXPECT_EQ (knob.getFrameForValue (0.5), 29);
    EXPECT_EQ (knob.getFrameForValue (1.0), 57);
}

TEST (ImageControls, ControlsHaveTheirSizesAndRanges)
{
    Knob knob;
    SlideSwitch slide;
    InSwitch in;
    EXPECT_EQ (knob.getBounds(), juce::Rectangle<int> (0, 0, 82, 82));
    EXPECT_EQ (knob.getInterval(), 0.0);
    EXPECT_EQ (slide.getBounds(), juce::Rectangle<int> (0, 0, 61, 47));
    EXPECT_EQ (slide.getSliderStyle(), juce::Slider::LinearHorizontal);
    EXPECT_EQ (in.getBounds(), juce::Rectangle<int> (0, 0, 63, 63));
    EXPECT_EQ (in.getSliderStyle(), juce::Slider::LinearVertical);
    EXPECT_EQ (in.getInterval(), 1.0);
}

TEST (ImageControls, SmoothWheelCollectsWholeSteps)
{
    Knob knob;
    // Forty steps of 0.025 each; the test expects one 0.05 smooth wheel move to advance the value
    // by exactly one of them.
    knob.setRange (0.0, 1.0, 1.0 / 40.0);
    knob.setMouseDragSensitivity (105);
    SliderRecorder recorder;
    knob.addListener (&recorder);

    const auto event = edittest::mouseEvent (knob, { 10.0f, 10.0f });
    knob.mouseWheelMove (event, edittest::wheel (0.05f, true));
    EXPECT_NEAR (knob.getValue(), 1.0 / 40.0, 1e-6);
    EXPECT_NEAR (knob.getWheelAccumulator(), -0.475f, 1e-6f);
    // The running timer is what later clears the leftover amount; the test calls timerCallback by
    // hand rather than waiting for it.
    EXPECT_TRUE (knob.isTimerRunning());
    // The step reaches the listeners framed like a drag, so it is sent inside a gesture.
    EXPECT_EQ (recorder.events.joinIntoString (","), "begin,value 0.025,end");

    knob.mouseWheelMove (event, edittest::wheel (0.05f, true));
    EXPECT_NEAR (knob.getValue(), 1.0 / 40.0, 1e-6);
    EXPECT_NEAR (knob.getWheelAccumulator(), 0.05f, 1e-6f);

    // Stands in for the delay: the leftover amount goes to zero and the timer stops.
    knob.timerCallback(); // 500 ms later
    EXPECT_EQ (knob.getWheelAccumulator(), 0.0f);
    EXPECT_FALSE (knob.isTimerRunning());

    // Reversed scrolling steps down.
    knob.mouseWheelMove (event, edittest::wheel (0.05f, true, true));
    EXPECT_NEAR (knob.getValue(), 0.0, 1e-6);

    // At the top the steps are still consumed while the value stays put.
    knob.timerCallback();
    knob.setValue (1.0, juce::dontSendNotification);
    knob.mouseWheelMove (event, edittest::wheel (0.1f, true));
    EXPECT_EQ (knob.getValue(), 1.0);
    EXPECT_NEAR (knob.getWheelAccumulator(), 0.05f, 1e-6f); // 1.05 less one step
    knob.removeListener (&recorder);
}

TEST (ImageControls, ContinuousAndSteppedWheelUseTheFrameworkWithCtrlFiner)
{
    // Each call uses a fresh knob at 0.5 and returns how far the value moved. Every path is
    // expected to leave the accumulator at zero.
    auto changeAfterWheel = [] (juce::ModifierKeys mods, bool smooth)
    {
        Knob knob;
        knob.setValue (0.5, juce::dontSendNotification);
        knob.mouseWheelMove (edittest::mouseEvent (knob, { 10.0f, 10.0f }, {}, mods, 1000),
                             edittest::wheel (0.1f, smooth));
        EXPECT_EQ (knob.getWheelAccumulator(), 0.0f);
        return knob.getValue() - 0.5;
    };

    // A default knob has interval 0, so even a smooth wheel move goes through the framework's own
    // handling.
    const auto plain = changeAfterWheel ({}, true); // interval 0: the framework's handling even when smooth
    const auto ctrl = changeAfterWheel (juce::ModifierKeys::ctrlModifier, false);
    const auto ctrlShift = changeAfterWheel (juce::ModifierKeys::ctrlModifier | juce::ModifierKeys::shiftModifier, false);
    EXPECT_GT (plain, 0.0);
    // Ctrl alone moves a tenth as far as a plain move, while Ctrl with Shift moves as far as a
    // plain move.
    EXPECT_NEAR (ctrl, plain * 0.1, 1e-9);
    EXPECT_NEAR (ctrlShift, plain, 1e-9);

    // A stepped knob under a notched wheel: the framework's step, nothing collected.
    Knob stepped;
    stepped.setRange (0.0, 1.0, 1.0 / 40.0);
    stepped.setMouseDragSensitivity (105);
    stepped.setValue (0.5, juce::dontSendNotification);
    stepped.mouseWheelMove (edittest::mouseEvent (stepped, { 10.0f, 10.0f }, {}, {}, 1000), edittest::wheel (0.1f, false));
    EXPECT_GT (stepped.getValue(), 0.5);
    EXPECT_EQ (stepped.getWheelAccumulator(), 0.0f);
    EXPECT_FALSE (stepped.isTimerRunning());
}
