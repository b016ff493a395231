/*
 * Tests the editor's main panel on its own, with a processor whose parameter notifications a
 * HostRecorder listener logs as text. The tests fix the child order and parameter bindings, the
 * knob ranges, the layout table at full size and its rounding at other sizes, and how
 * refreshFromProcessor shows the current set without notifying the host. They also cover the band
 * markers and their drag widths, the In lamp's fade timer, highlight brackets, rendered pictures
 * compared with the artwork files, heap growth over many open-and-close cycles, and use while
 * another thread renders. Marker drags go through a desktop peer, so that both the marker and the
 * panel's mouse listener receive them.
 */
#include "editor/MV500UI.h"
#include "EditorTestSupport.h"
#include "unit/support/AllocationCounter.h"
#include "unit/ProcessorTestUtils.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cmath>
#include <functional>
#include <thread>

namespace
{
// What a host wrapper hears of the processor's parameters.
struct HostRecorder : juce::AudioProcessorListener
{
    // One entry for each notification, in the order it arrived.
    juce::StringArray events;

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        // Values are printed with three decimals, e.g. "set 2 0.500", which is the form the
        // expectations compare.
        events.add ("set " + juce::String (index) + " " + juce::String (value, 3));
    }
    // Changes other than parameter changes are not logged.
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override {}
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override { events.add ("begin " + juce::String (index)); }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override { events.add ("end " + juce::String (index)); }

    // Returns the log and empties it, so each check sees only what happened since the last take.
    juce::String take()
    {
        auto text = events.joinIntoString (", ");
        events.clear();
        return text;
    }
};

struct MainPanel : ::testing::Test
{
    Mv500AudioProcessor processor;
    // The panel is built straight for the processor; the layout test reads its default bounds as
    // 1436 by 603.
    std::unique_ptr<MV500UI> panel = std::make_unique<MV500UI> (&processor);
    HostRecorder host;

    MainPanel() { processor.addListener (&host); }
    ~MainPanel() override
    {
        // The panel goes first. Members are destroyed in reverse order, so host, declared after
        // panel, would otherwise be destroyed while the panel still exists. Removing the listener
        // last means anything sent while the panel is torn down still finds a live recorder.
        panel.reset();
        processor.removeListener (&host);
    }

    MV500ControlSet& set() { return processor.currentSet(); }
    // Both helpers dereference the lookup, so they are for parameters and value indexes the panel
    // has.
    juce::Slider& slider (int parameter) { return *panel->findSlider (parameter); }
    NeskButton& choice (int parameter, int valueIndex) { return *panel->findChoiceButton (parameter, valueIndex); }

    // A press on a marker, drags by the given distances downwards and a release, as
    // real mouse input on the window: the marker receives them and the panel hears
    // them as its mouse listener.
    void pressDragRelease (juce::Component& marker, std::initializer_list<int> drags)
    {
        // The mouse acts on the panel's peer, which onScreen creates if needed.
        edittest::PeerMouse mouse (onScreen());
        const auto start = marker.getBounds().getCentre();
        // The centre must hit the marker itself, not a control lying over it, or the drag would go
        // elsewhere.
        ASSERT_EQ (panel->getComponentAt (start), &marker);
        mouse.press (start);
        for (int d : drags)
            mouse.dragTo (start.translated (0, d));
        mouse.release();
    }

    MV500UI& onScreen()
    {
        // The panel is put on the desktop once; later calls reuse the same peer.
        if (! panel->isOnDesktop())
        {
            panel->setVisible (true);
            panel->addToDesktop (0);
        }
        return *panel;
    }

    int shownMarker (bool high)
    {
        // Stays -1 when no marker of the band is drawn.
        int shown = -1;
        for (int k = 0; k < MV500UI::numMarkers; ++k)
        {
            const auto alpha = (high ? panel->getHighBandMarker (k) : panel->getLowBandMarker (k)).getAlpha();
            // A marker is either fully shown or fully hidden, never partly faded.
            EXPECT_TRUE (alpha == 0.0f || alpha == 1.0f);
            if (alpha == 1.0f)
            {
                EXPECT_EQ (shown, -1) << "two markers drawn";
                shown = k;
            }
        }
        return shown;
    }
};
} // namespace

TEST_F (MainPanel, ChildrenAreCreatedInOrder)
{
    // 73 = 1 indicator + 12 sliders + 50 choice buttons + 10 markers. Children 1..12 are the
    // sliders, 13..62 the buttons, 63..67 the low markers and 68..72 the high markers.
    ASSERT_EQ (panel->getNumChildComponents(), 73);
    EXPECT_EQ (panel->getChildComponent (0), &panel->getInIndicator());

    const int sliderOrder[] = { kHighAttenSlope, kHighBoostSlope, kLowAttenSlope, kLowBoostSlope,
                                kLowAttenGain, kLowBoostGain, kLowBellGain, kHighBellGain, kHighBoostGain, kHighAttenGain,
                                kIn, kEQ };
    for (int i = 0; i < 12; ++i)
        EXPECT_EQ (panel->getChildComponent (1 + i), &slider (sliderOrder[i])) << i;
    // Child 1 (kHighAttenSlope) is a slide switch, child 11 (kIn) the In switch and child 12 (kEQ)
    // a knob.
    EXPECT_NE (dynamic_cast<SlideSwitch*> (panel->getChildComponent (1)), nullptr);
    EXPECT_NE (dynamic_cast<InSwitch*> (panel->getChildComponent (11)), nullptr);
    EXPECT_NE (dynamic_cast<Knob*> (panel->getChildComponent (12)), nullptr);

    // Cap colour, parameter and value index of each choice button, in stacking order.
    const char* expected =
        "W0:0 W3:0 W8:1 W12:1 R0:1 R0:2 R0:3 R0:4 R14:0 R14:1 R14:2 R14:3 W14:4 "
        "R6:0 R6:1 R6:2 R6:3 R6:4 R6:5 R10:0 R10:1 R10:2 R10:3 R10:4 R10:5 R8:0 R12:0 "
        "B7:0 B7:1 B7:2 B7:3 B7:4 B7:5 B11:0 B11:1 B11:2 B11:3 B11:4 B11:5 B8:2 B12:2 "
        "B3:1 B3:2 B3:3 B3:4 B17:0 B17:1 B17:2 B17:3 W17:4";
    juce::StringArray actual;
    for (int i = 0; i < MV500UI::numChoiceButtons; ++i)
    {
        const auto& entry = panel->getChoiceButtons()[(size_t) i];
        auto* child = panel->getChildComponent (13 + i);
        // The order of getChoiceButtons must match the stacking order of the children.
        ASSERT_EQ (child, entry.button.get());
        const char cap = dynamic_cast<BlackButton*> (child) != nullptr ? 'B'
                       : dynamic_cast<RedButton*> (child) != nullptr   ? 'R'
                       : dynamic_cast<WhiteButton*> (child) != nullptr ? 'W' : '?';
        actual.add (juce::String::charToString (cap) + juce::String (entry.parameter) + ":" + juce::String (entry.valueIndex));
    }
    EXPECT_EQ (actual.joinIntoString (" "), expected);

    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (panel->getChildComponent (63 + k), &panel->getLowBandMarker (k));
        EXPECT_EQ (panel->getChildComponent (68 + k), &panel->getHighBandMarker (k));
    }
}

TEST_F (MainPanel, BindsSixtyTwoControlsToTheirParameters)
{
    // Indexed by parameter. Twelve sliders and fifty buttons make 62, and the last two parameters
    // have no control on the panel.
    const int controlsPerParameter[] = { 5, 1, 1, 5, 1, 1, 6, 6, 3, 1, 6, 6, 3, 1, 5, 1, 1, 5, 1, 1, 1, 1, 0, 0 };
    size_t total = 0;
    for (int p = 0; p < kNumParameters; ++p)
    {
        EXPECT_EQ (panel->getControlsForParameter (p).size(), (size_t) controlsPerParameter[p]) << p;
        total += panel->getControlsForParameter (p).size();
    }
    EXPECT_EQ (total, 62u);

    for (const auto& entry : panel->getChoiceButtons())
        EXPECT_EQ (panel->getParameterIndexForControl (entry.button.get()), entry.parameter);
    EXPECT_EQ (panel->getParameterIndexForControl (&slider (kIn)), kIn);
    // The indicator, a marker and the panel itself are bound to nothing.
    EXPECT_EQ (panel->getParameterIndexForControl (&panel->getInIndicator()), -1);
    EXPECT_EQ (panel->getParameterIndexForControl (&panel->getLowBandMarker (0)), -1);
    EXPECT_EQ (panel->getParameterIndexForControl (panel.get()), -1);
}

TEST_F (MainPanel, KnobsHaveTheirStepsFramesDragsAndDefaults)
{
    struct Case { int parameter; double interval; int frameAt0, frameAt1, drag; double doubleClickValue; };
    const Case cases[] = {
        { kLowAttenGain, 1.0 / 24.0, 0, 57, 60, 1.0 },   { kHighAttenGain, 1.0 / 24.0, 0, 57, 60, 1.0 },
        { kLowBoostGain, 1.0 / 40.0, 0, 100, 105, 0.0 }, { kHighBoostGain, 1.0 / 40.0, 0, 100, 105, 0.0 },
        { kLowBellGain, 1.0 / 28.0, 0, 100, 105, 0.0 },  { kHighBellGain, 1.0 / 28.0, 0, 100, 105, 0.0 },
        { kEQ, 1.0, 43, 71, 30, 1.0 },
    };
    // The interval sets the number of steps: 24 for the atten knobs, 40 for boost and 28 for bell,
    // which the refresh test maps to −12..0, 0..20 and 0..14 dB in 0.5 dB steps. frameAt0 and
    // frameAt1 are the filmstrip frames shown at the ends, and drag is the pixel distance that
    // covers the whole range.
    for (const auto& c : cases)
    {
        auto& knob = dynamic_cast<Knob&> (slider (c.parameter));
        EXPECT_DOUBLE_EQ (knob.getInterval(), c.interval) << c.parameter;
        EXPECT_EQ (knob.getMinimum(), 0.0);
        EXPECT_EQ (knob.getMaximum(), 1.0);
        EXPECT_EQ (knob.getFrameForValue (0.0), c.frameAt0) << c.parameter;
        EXPECT_EQ (knob.getFrameForValue (1.0), c.frameAt1) << c.parameter;
        EXPECT_EQ (knob.getMouseDragSensitivity(), c.drag) << c.parameter;
        EXPECT_TRUE (knob.isDoubleClickReturnEnabled());
        EXPECT_EQ (knob.getDoubleClickReturnValue(), c.doubleClickValue) << c.parameter;
    }

    // Slope switches return to 0; the In switch to 0, which is In on (it holds one minus the parameter).
    for (int p : { kLowBoostSlope, kLowAttenSlope, kHighBoostSlope, kHighAttenSlope, kIn })
    {
        // Slope switches and the In switch have interval 1 over 0..1, so they have two positions.
        EXPECT_TRUE (slider (p).isDoubleClickReturnEnabled()) << p;
        EXPECT_EQ (slider (p).getDoubleClickReturnValue(), 0.0) << p;
        EXPECT_EQ (slider (p).getInterval(), 1.0);
    }
}

TEST_F (MainPanel, LayoutMatchesTheTableAtFullSize)
{
    ASSERT_EQ (panel->getBounds(), juce::Rectangle<int> (0, 0, 1436, 603));
    using R = juce::Rectangle<int>;

    EXPECT_EQ (panel->getInIndicator().getBounds(), R (693, 420, 50, 50));
    const std::pair<int, R> sliders[] = {
        { kLowBoostSlope, { 247, 222, 61, 47 } },  { kLowAttenSlope, { 247, 381, 61, 47 } },
        { kHighBoostSlope, { 1133, 222, 61, 47 } }, { kHighAttenSlope, { 1133, 381, 61, 47 } },
        { kLowAttenGain, { 170, 272, 82, 82 } },   { kLowBoostGain, { 302, 272, 82, 82 } },
        { kLowBellGain, { 586, 400, 82, 82 } },    { kHighBellGain, { 772, 400, 82, 82 } },
        { kHighBoostGain, { 1056, 271, 82, 82 } }, { kHighAttenGain, { 1187, 272, 82, 82 } },
        { kIn, { 687, 478, 63, 63 } },             { kEQ, { 677, 340, 82, 82 } },
    };
    for (const auto& [p, r] : sliders)
        EXPECT_EQ (slider (p).getBounds(), r) << p;

    // A row with one x or one y uses it for every button: the mode buttons share x 463 and stack
    // at y 387, 427 and 466. All buttons are 52 pixels square.
    struct Row { int parameter; std::vector<int> x, y; };
    const Row rows[] = {
        { kLowBoostFreq, { 174, 213, 251, 291, 331 }, { 128 } },
        { kLowAttenFreq, { 174, 212, 251, 291, 331 }, { 470 } },
        { kLowBellLowerFreq, { 459, 497, 537, 577, 616, 656 }, { 149 } },
        { kLowBellUpperFreq, { 498, 537, 577, 617, 656, 696 }, { 242 } },
        { kLowBellMode, { 463 }, { 387, 427, 466 } },
        { kHighBellLowerFreq, { 735, 775, 814, 854, 893, 933 }, { 149 } },
        { kHighBellUpperFreq, { 774, 814, 854, 893, 933, 973 }, { 242 } },
        { kHighBellMode, { 929 }, { 387, 427, 466 } },
        { kHighBoostFreq, { 1059, 1098, 1137, 1177, 1216 }, { 128 } },
        { kHighAttenFreq, { 1059, 1098, 1137, 1177, 1216 }, { 470 } },
    };
    for (const auto& row : rows)
    {
        // The longer of the two lists gives the number of buttons.
        const auto count = std::max (row.x.size(), row.y.size());
        for (size_t k = 0; k < count; ++k)
            EXPECT_EQ (choice (row.parameter, (int) k).getBounds(),
                       R (row.x[std::min (k, row.x.size() - 1)], row.y[std::min (k, row.y.size() - 1)], 52, 52))
                << row.parameter << ":" << k;
    }

    const int lowMarkerX[] = { 508, 546, 586, 625, 663 };
    const int highMarkerX[] = { 783, 821, 861, 900, 940 };
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (panel->getLowBandMarker (k).getBounds(), R (lowMarkerX[k], 200, 34, 25)) << k;
        EXPECT_EQ (panel->getHighBandMarker (k).getBounds(), R (highMarkerX[k], 200, 34, 25)) << k;
    }
}

TEST_F (MainPanel, LayoutRoundsEachValueOnItsOwnAtOtherSizes)
{
    using R = juce::Rectangle<int>;

    // The smallest zoom: single-precision products, each rounded to the nearest integer.
    panel->setSize (1005, 407);
    // E.g. kHighBoostGain: x 1056 × 1005 / 1436 ≈ 739.05 → 739, y 271 × 407 / 603 ≈ 182.9 → 183,
    // and 82 × 0.7 ≈ 57.4 → 57 wide but 82 × 0.675 ≈ 55.3 → 55 high, because x and y scale apart.
    EXPECT_EQ (panel->getInIndicator().getBounds(), R (485, 283, 35, 34));
    EXPECT_EQ (slider (kHighBoostGain).getBounds(), R (739, 183, 57, 55));
    EXPECT_EQ (slider (kIn).getBounds(), R (481, 323, 44, 43));
    EXPECT_EQ (choice (kLowBoostFreq, 1).getBounds(), R (149, 86, 36, 35));
    EXPECT_EQ (choice (kHighBellUpperFreq, 5).getBounds(), R (681, 163, 36, 35));
    EXPECT_EQ (panel->getLowBandMarker (4).getBounds(), R (464, 135, 24, 17));

    // Exact halves go to the even neighbour: 471.5, 230.5 and 42.5 at width 1000.
    panel->setSize (1000, 407);
    // std::round would also give 472 here, but it would give 231 and 43 for the next two, so those
    // checks tell the two rules apart.
    EXPECT_EQ (slider (kEQ).getX(), 472);
    EXPECT_EQ (choice (kLowBoostFreq, 4).getX(), 230);
    EXPECT_EQ (slider (kLowBoostSlope).getWidth(), 42);

    // At zero size every child must get empty bounds.
    panel->setSize (0, 0);
    for (auto* child : panel->getChildren())
        EXPECT_TRUE (child->getBounds().isEmpty());

    // Going back to full size reproduces the table, so no rounding carries over from earlier
    // sizes.
    panel->setSize (1436, 603);
    EXPECT_EQ (slider (kHighBoostGain).getBounds(), R (1056, 271, 82, 82));
}

TEST_F (MainPanel, RefreshShowsTheCurrentSetWithoutTellingTheHost)
{
    set().LowBellMode = 2;
    set().HighBoostFreq = 1;
    set().LowAttenFreq = 7; // out of range: the whole group off
    set().LowBoostSlope = 1;
    set().HighAttenSlope = 1;
    set().EQ = 0.0;
    set().In = 0.0;
    // The fields were written straight into the set, bypassing the parameters, so the refresh is
    // the only way they reach the controls.
    panel->refreshFromProcessor();

    for (int k = 0; k < 3; ++k)
        EXPECT_EQ (choice (kLowBellMode, k).getToggleState(), k == 2);
    for (int k = 0; k < 5; ++k)
    {
        EXPECT_EQ (choice (kHighBoostFreq, k).getToggleState(), k == 1);
        EXPECT_FALSE (choice (kLowAttenFreq, k).getToggleState());
    }
    EXPECT_EQ (slider (kLowBoostSlope).getValue(), 1.0);
    EXPECT_EQ (slider (kHighAttenSlope).getValue(), 1.0);
    EXPECT_EQ (slider (kLowAttenSlope).getValue(), 0.0);
    EXPECT_EQ (slider (kEQ).getValue(), 0.0);
    EXPECT_EQ (slider (kIn).getValue(), 1.0); // In off: the switch holds one minus the parameter

    // Gains show on the 0.5 dB grid, halves going up, limited to the knob's range.
    struct Gain { std::atomic<double> ControlFields::* field; int parameter; double dB; double value; };
    const Gain gains[] = {
        { &ControlFields::LowBoostGain, kLowBoostGain, 7.3, 7.5 / 20.0 },
        { &ControlFields::LowBoostGain, kLowBoostGain, 7.25, 7.5 / 20.0 },
        { &ControlFields::LowBoostGain, kLowBoostGain, 7.2, 7.0 / 20.0 },
        { &ControlFields::HighBoostGain, kHighBoostGain, 23.0, 1.0 },
        { &ControlFields::LowAttenGain, kLowAttenGain, -3.0, 9.0 / 12.0 },
        { &ControlFields::HighAttenGain, kHighAttenGain, -13.0, 0.0 },
        { &ControlFields::LowBellGain, kLowBellGain, 3.5, 3.5 / 14.0 },
        { &ControlFields::HighBellGain, kHighBellGain, 14.0, 1.0 },
    };
    for (const auto& g : gains)
    {
        (set().*g.field) = g.dB;
        panel->refreshFromProcessor();
        EXPECT_NEAR (slider (g.parameter).getValue(), g.value, 1e-6) << g.parameter << " at " << g.dB << " dB";
    }

    // Another set shows at the next refresh.
    processor.selectSet (1);
    // Selecting the set notifies the host, so the log is emptied before the refresh is checked.
    host.take();
    panel->refreshFromProcessor();
    EXPECT_EQ (slider (kEQ).getValue(), 1.0);
    EXPECT_EQ (slider (kIn).getValue(), 0.0);
    EXPECT_TRUE (choice (kLowBellMode, 1).getToggleState());
    // The refresh itself sent nothing to the host.
    EXPECT_EQ (host.take(), "");
}

TEST_F (MainPanel, MarkersShowTheBandCentre)
{
    // The cases fit this rule: no marker when lower equals upper, otherwise marker (lower + upper)
    // / 2 rounded down. E.g. (2, 5) → 3.5 → 3 and (5, 4) → 4.5 → 4. Both bands follow it.
    struct Case { int lower, upper, marker; };
    const Case cases[] = { { 2, 3, 2 }, { 2, 2, -1 }, { 0, 0, -1 }, { 1, 0, 0 }, { 0, 5, 2 }, { 5, 4, 4 }, { 2, 5, 3 }, { 5, 5, -1 } };
    for (const auto& c : cases)
    {
        set().LowBellLowerFreq = c.lower;
        set().LowBellUpperFreq = c.upper;
        set().HighBellLowerFreq = c.lower;
        set().HighBellUpperFreq = c.upper;
        panel->refreshFromProcessor();
        EXPECT_EQ (shownMarker (false), c.marker) << c.lower << ", " << c.upper;
        EXPECT_EQ (shownMarker (true), c.marker) << c.lower << ", " << c.upper;
    }
}

TEST_F (MainPanel, InLampFadesOnItsOwnTimer)
{
    // In on at opening: the lamp stays lit and never fades.
    panel->setVisible (true);
    // Showing the panel starts the 80 ms refresh timer.
    EXPECT_TRUE (panel->isTimerRunning (MV500UI::refreshTimerId));
    EXPECT_EQ (panel->getTimerInterval (MV500UI::refreshTimerId), 80);
    EXPECT_FALSE (panel->isTimerRunning (MV500UI::fadeTimerId));

    set().In = 0.0;
    // A direct refresh tick sees In off and starts the fade timer at 50 ms.
    panel->timerCallback (MV500UI::refreshTimerId);
    EXPECT_EQ (panel->getTimerInterval (MV500UI::fadeTimerId), 50);

    int steps = 0;
    // The cap of 100 steps makes a fade that never stops fail instead of hanging the test.
    while (panel->isTimerRunning (MV500UI::fadeTimerId) && steps < 100)
    {
        panel->timerCallback (MV500UI::fadeTimerId);
        ++steps;
        EXPECT_NEAR (panel->getInIndicator().getAlpha(), panel->getInFadeLevel(), 1.0f / 255.0f); // stored as 8 bits
    }
    // The level reaches exactly 0 on the 13th step, and then the timer stops.
    EXPECT_EQ (steps, 13);
    EXPECT_EQ (panel->getInFadeLevel(), 0.0f);

    // Reversing within a fade starts from the level reached.
    set().In = 1.0;
    panel->refreshFromProcessor();
    panel->timerCallback (MV500UI::fadeTimerId);
    panel->timerCallback (MV500UI::fadeTimerId);
    set().In = 0.0;
    panel->refreshFromProcessor();
    const float reached = panel->getInFadeLevel();
    panel->timerCallback (MV500UI::fadeTimerId);
    EXPECT_NEAR (reached, 0.51f, 1e-6f);
    EXPECT_NEAR (panel->getInFadeLevel(), 0.7f * reached, 1e-6f);

    panel->setVisible (false);
    EXPECT_FALSE (panel->isTimerRunning (MV500UI::refreshTimerId));
    // Hiding stops the refresh timer only.
    EXPECT_TRUE (panel->isTimerRunning (MV500UI::fadeTimerId)); // hiding does not stop a fade
}

TEST_F (MainPanel, UserActionsReachTheHostInsideGestures)
{
    // Refreshing first makes the toggle states match the set before the clicks.
    panel->refreshFromProcessor();

    // Index 2 of five values is 2 / 4 = 0.5 on parameter 0, wrapped in its own gesture.
    edittest::click (choice (kLowBoostFreq, 2));
    EXPECT_EQ (host.take(), "begin 0, set 0 0.500, end 0");

    // The selected button sends its value again; the refresh restores its lit state.
    ASSERT_TRUE (choice (kLowBellMode, 1).getToggleState());
    // Index 1 of three values is 0.5. The click also toggles the button off locally, and the next
    // refresh lights it again.
    edittest::click (choice (kLowBellMode, 1));
    EXPECT_EQ (host.take(), "begin 8, set 8 0.500, end 8");
    EXPECT_FALSE (choice (kLowBellMode, 1).getToggleState());
    panel->refreshFromProcessor();
    EXPECT_TRUE (choice (kLowBellMode, 1).getToggleState());

    // Any modifier makes a choice button ignore the click.
    edittest::click (choice (kHighAttenFreq, 0), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::altModifier);
    edittest::click (choice (kHighAttenFreq, 0), juce::ModifierKeys::leftButtonModifier | juce::ModifierKeys::shiftModifier);
    EXPECT_EQ (host.take(), "");

    {
        // The drag notification makes both setValue calls one gesture, with a set for each value.
        juce::Slider::ScopedDragNotification drag (slider (kLowBoostGain));
        slider (kLowBoostGain).setValue (0.5, juce::sendNotificationSync);
        slider (kLowBoostGain).setValue (0.6, juce::sendNotificationSync);
    }
    EXPECT_EQ (host.take(), "begin 2, set 2 0.500, set 2 0.600, end 2");

    // Moving the In switch up turns the unit off.
    {
        // The switch at 1.0 sends parameter value 0, because the switch holds one minus the
        // parameter.
        juce::Slider::ScopedDragNotification drag (slider (kIn));
        slider (kIn).setValue (1.0, juce::sendNotificationSync);
    }
    EXPECT_EQ (host.take(), "begin 21, set 21 0.000, end 21");

    // Double-click resets: the In switch to In on, an atten knob to 0 dB.
    slider (kLowAttenGain).setValue (0.5, juce::dontSendNotification);
    slider (kIn).mouseDoubleClick (edittest::mouseEvent (slider (kIn), { 5.0f, 5.0f }));
    slider (kLowAttenGain).mouseDoubleClick (edittest::mouseEvent (slider (kLowAttenGain), { 5.0f, 5.0f }));
    EXPECT_EQ (host.take(), "begin 21, set 21 1.000, end 21, begin 5, set 5 1.000, end 5");

    // A smooth wheel delta of 0.05 moves the knob one interval, 1 / 28 ≈ 0.036, which the
    // processor stores as 0.5 dB on the 0..14 dB scale.
    slider (kHighBellGain).mouseWheelMove (edittest::mouseEvent (slider (kHighBellGain), { 5.0f, 5.0f }),
                                           edittest::wheel (0.05f, true));
    EXPECT_EQ (host.take(), "begin 13, set 13 0.036, end 13");
    EXPECT_NEAR (processor.currentSet().HighBellGain.load(), 0.5, 1e-9);
}

TEST_F (MainPanel, SmoothWheelDuringADragLeavesTheDragToTheMouse)
{
    // 21 pixels of 105 is 8 of 40 steps, 0.2 or 4 dB; 42 pixels is 0.4, stored as 8 dB.
    auto& knob = slider (kLowBoostGain); // 40 steps over a 105-pixel drag
    const juce::Point<float> start { 41.0f, 60.0f };
    auto heldAt = [&] (float up) { return edittest::mouseEvent (knob, start.translated (0.0f, -up), start, juce::ModifierKeys::leftButtonModifier); };

    knob.mouseDown (heldAt (0.0f));
    knob.mouseDrag (heldAt (21.0f));
    // The wheel during a held drag adds no set and leaves the wheel accumulator at 0.
    knob.mouseWheelMove (heldAt (21.0f), edittest::wheel (0.05f, true)); // a trackpad brushed mid-drag
    knob.mouseDrag (heldAt (42.0f));
    knob.mouseUp (heldAt (42.0f));

    EXPECT_EQ (host.take(), "begin 2, set 2 0.200, set 2 0.400, end 2");
    EXPECT_DOUBLE_EQ (set().LowBoostGain.load(), 8.0);
    EXPECT_EQ (dynamic_cast<NeskSlider&> (knob).getWheelAccumulator(), 0.0f);
}

TEST_F (MainPanel, MarkerPressSetsBothFrequenciesAroundItsCentre)
{
    // A first press uses the stored drag of 20: width 1 around marker 2 (also when invisible).
    panel->setVisible (true); // refreshes
    ASSERT_EQ (shownMarker (false), -1);
    for (int k = 0; k < MV500UI::numMarkers; ++k)
    {
        auto& marker = panel->getLowBandMarker (k);
        EXPECT_EQ (panel->getComponentAt (marker.getBounds().getCentre()), &marker) << k;
    }
    // Width 1 around marker 2 gives lower 2 and upper 3, sent as 2 / 5 = 0.4 and 3 / 5 = 0.6,
    // since each bound has six values.
    pressDragRelease (panel->getLowBandMarker (2), {});
    EXPECT_EQ (host.take(), "begin 6, set 6 0.400, end 6, begin 7, set 7 0.600, end 7");
    panel->refreshFromProcessor();
    EXPECT_EQ (shownMarker (false), 2);
    // With no drag the stored drag stays 20.
    EXPECT_EQ (panel->getBandDragAccumulator (0), 20);

    // Every drag event sends both parameters; 40 px down widens to 3 and stores 60.
    pressDragRelease (panel->getLowBandMarker (2), { 20, 40 });
    EXPECT_EQ (host.events.size(), 18);
    host.take();
    EXPECT_EQ (set().LowBellLowerFreq.load(), 0);
    EXPECT_EQ (set().LowBellUpperFreq.load(), 5);
    EXPECT_EQ (panel->getBandDragAccumulator (0), 60);

    // The stored width is limited at the edge and kept.
    pressDragRelease (panel->getLowBandMarker (0), {});
    EXPECT_EQ (set().LowBellLowerFreq.load(), 0);
    EXPECT_EQ (set().LowBellUpperFreq.load(), 1);
    EXPECT_EQ (panel->getBandDragAccumulator (0), 60);
    EXPECT_EQ (panel->getBandDragAccumulator (1), 20);

    // Background presses change nothing.
    host.take();
    // The point must hit the panel's background, with no child over it.
    ASSERT_EQ (panel->getComponentAt (100, 100), panel.get());
    edittest::PeerMouse mouse (onScreen());
    mouse.press ({ 100, 100 });
    mouse.dragTo ({ 100, 300 });
    mouse.release();
    EXPECT_EQ (host.take(), "");
    EXPECT_EQ (panel->getBandDragAccumulator (0), 60);
}

TEST_F (MainPanel, MarkerDragsNarrowAndWidenTheBand)
{
    struct Case { bool high; int marker; int drag; int lower, upper, stored; };
    // The cases fit this rule: lower = marker + 1 − width and upper = marker + width. The width is
    // the stored drag divided by 20, truncated toward zero and kept within 0..min(marker + 1, 5 −
    // marker). The stored drag itself stays within 0..60. Width 0 leaves lower one above upper.
    const Case cases[] = {
        { false, 2, -30, 3, 2, 0 },  // (-10) / 20 = 0: width 0
        { false, 2, -50, 3, 2, 0 },  // (-30) / 20 = -1, raised to 0
        { true, 1, 100, 0, 3, 60 },  // width 6 limited to 2; 120 stored as 60
        { true, 4, -100, 5, 4, 0 },
        { true, 3, 19, 3, 4, 39 },   // 39 / 20 = 1
    };
    for (const auto& c : cases)
    {
        // A fresh panel for each case, so both stored drags start at 20.
        panel = std::make_unique<MV500UI> (&processor);
        auto& marker = c.high ? panel->getHighBandMarker (c.marker) : panel->getLowBandMarker (c.marker);
        pressDragRelease (marker, { c.drag });

        const auto& lower = c.high ? set().HighBellLowerFreq : set().LowBellLowerFreq;
        const auto& upper = c.high ? set().HighBellUpperFreq : set().LowBellUpperFreq;
        EXPECT_EQ (lower.load(), c.lower) << c.marker << " " << c.drag;
        EXPECT_EQ (upper.load(), c.upper) << c.marker << " " << c.drag;
        EXPECT_EQ (panel->getBandDragAccumulator (c.high ? 1 : 0), c.stored) << c.marker << " " << c.drag;
        // The band not dragged keeps its starting value.
        EXPECT_EQ (panel->getBandDragAccumulator (c.high ? 0 : 1), 20);
    }
}

TEST_F (MainPanel, HighlightBracketsFollowTheControls)
{
    using Info = juce::AudioProcessorEditor::ParameterControlHighlightInfo;
    panel->setControlHighlight (Info { kLowAttenGain, true, juce::Colours::yellow });
    panel->setControlHighlight (Info { kLowBoostFreq, true, juce::Colours::yellow });
    panel->setControlHighlight (Info { kInLevel, true, juce::Colours::yellow }); // a toolbar control
    ASSERT_EQ (panel->getControlHighlights().size(), 2u);
    EXPECT_EQ (panel->getControlHighlights().at (kLowAttenGain).bounds, juce::Rectangle<int> (170, 272, 82, 82));
    // A choice parameter's bracket is the union of its buttons: x from 174 to 331 + 52 = 383,
    // which is 209 wide and one button high.
    EXPECT_EQ (panel->getControlHighlights().at (kLowBoostFreq).bounds, juce::Rectangle<int> (174, 128, 209, 52));

    // The brackets are recomputed on resize and follow the controls' new bounds.
    panel->setSize (1005, 407);
    EXPECT_EQ (panel->getControlHighlights().at (kLowAttenGain).bounds, slider (kLowAttenGain).getBounds());
    EXPECT_EQ (panel->getControlHighlights().at (kLowBoostFreq).bounds,
               choice (kLowBoostFreq, 0).getBounds().getUnion (choice (kLowBoostFreq, 4).getBounds()));
}

namespace
{
// A picture as the artwork folder holds it, independent of the copy built into the program.
juce::Image artwork (const char* fileName)
{
    // Read from the resources directory the build defines, not from the pictures compiled in.
    auto image = juce::ImageFileFormat::loadFrom (juce::File (QX230_RESOURCES_DIR).getChildFile (fileName));
    EXPECT_TRUE (image.isValid()) << fileName;
    return image;
}

// Mean difference per colour channel (0..255) over an area of two images of one size.
double meanDifference (const juce::Image& a, const juce::Image& b, juce::Rectangle<int> area)
{
    const juce::Image::BitmapData da (a, juce::Image::BitmapData::readOnly);
    const juce::Image::BitmapData db (b, juce::Image::BitmapData::readOnly);
    double sum = 0.0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto p = da.getPixelColour (x, y), q = db.getPixelColour (x, y);
            sum += std::abs (p.getRed() - q.getRed()) + std::abs (p.getGreen() - q.getGreen())
                 + std::abs (p.getBlue() - q.getBlue());
        }
    // The sum over all three channels is divided by three and by the pixel count, which gives the
    // mean per channel.
    return sum / (3.0 * area.getWidth() * area.getHeight());
}

// One candidate picture of a control, drawn into the control's local bounds as its kind draws.
using Drawing = std::function<void (juce::Graphics&, int width, int height)>;

// Which candidate the snapshot shows in the control's place: each one is drawn over
// the panel as it looks without the control and compared within an area of the
// control (fractions of its bounds). Returns the closest and its difference.
std::pair<int, double> closestPicture (const juce::Image& snapshot, const juce::Image& withoutControl,
                                       juce::Rectangle<int> bounds, juce::Rectangle<float> comparedFraction,
                                       const std::vector<Drawing>& candidates)
{
    // The area is in the control's local pixels, moved one pixel inwards on each side. For a
    // 52-pixel button and the cap fraction: left ceil(11.96) + 1 = 13, top ceil(4.004) + 1 = 6,
    // right 37 − 1 = 36, bottom 30 − 1 = 29.
    const auto compared = juce::Rectangle<int>::leftTopRightBottom (
        (int) std::ceil (comparedFraction.getX() * (float) bounds.getWidth()) + 1,
        (int) std::ceil (comparedFraction.getY() * (float) bounds.getHeight()) + 1,
        (int) (comparedFraction.getRight() * (float) bounds.getWidth()) - 1,
        (int) (comparedFraction.getBottom() * (float) bounds.getHeight()) - 1);
    // A copy, so that the clipped image does not share pixels with the snapshot.
    const auto shown = snapshot.getClippedImage (bounds).createCopy();

    // Starts with no candidate; a later candidate with an equal difference does not replace an
    // earlier one.
    std::pair<int, double> best { -1, 1.0e9 };
    for (size_t i = 0; i < candidates.size(); ++i)
    {
        // A fresh background for each candidate, so earlier drawings do not pile up.
        auto reference = withoutControl.getClippedImage (bounds).createCopy();
        {
            juce::Graphics g (reference);
            // An opaque colour, so that the images are drawn at full opacity.
            g.setColour (juce::Colours::black);
            candidates[i] (g, bounds.getWidth(), bounds.getHeight());
        }
        const auto difference = meanDifference (shown, reference, compared);
        if (difference < best.second)
            best = { (int) i, difference };
    }
    return best;
}
} // namespace

TEST_F (MainPanel, RendersAtFullAndSmallestZoom)
{
    set().LowBellLowerFreq = 2;
    set().LowBellUpperFreq = 3;
    set().LowBoostFreq = 0;
    set().HighBoostFreq = 1;
    set().HighBoostGain = 10.0;
    set().LowAttenGain = -6.0;
    set().LowBoostSlope = 1;
    set().LowAttenSlope = 0;
    // Showing the panel refreshes the controls from the set written above.
    panel->setVisible (true);

    // Candidates: the six cap pictures, the 101 knob frames, the two pictures of each switch.
    const char* capFiles[] = { "black_button_off.png", "black_button_on.png", "red_button_off.png",
                               "red_button_on.png", "white_button_off.png", "white_button_on.png" };
    std::vector<Drawing> caps, frames, slides, levers;
    for (auto* file : capFiles)
        caps.push_back ([picture = artwork (file)] (juce::Graphics& g, int w, int h)
                        { g.drawImageWithin (picture, 0, 0, w, h, juce::RectanglePlacement::centred); });
    const auto filmstrip = artwork ("knob_filmstrip.png");
    for (int k = 0; k <= 100; ++k)
        frames.push_back ([filmstrip, k] (juce::Graphics& g, int w, int h)
                          { g.drawImage (filmstrip, 0, 0, w, h, k * Knob::frameSize, 0, Knob::frameSize, Knob::frameSize); });
    const auto whole = [] (const juce::Image& picture)
    { return [picture] (juce::Graphics& g, int w, int h) { g.drawImage (picture, juce::Rectangle<int> (w, h).toFloat()); }; };
    for (auto* file : { "slide_switch_left.png", "slide_switch_right.png" })
        slides.push_back (whole (artwork (file)));
    for (auto* file : { "in_switch_down.png", "in_switch_up.png" })
        levers.push_back (whole (artwork (file)));

    // Buttons are compared on their cap square only: the neighbours' rectangles overlap the rest.
    const juce::Rectangle<float> capArea (0.23f, 0.077f, 0.5f, 0.5f), wholeArea (0.0f, 0.0f, 1.0f, 1.0f);
    struct Check { const char* what; juce::Component* control; const std::vector<Drawing>* candidates; int expected; bool cap; };
    // Knob frames: boost at 10 of 20 dB is value 0.5, frame 50 of 0..100. Atten at −6 of −12 dB is
    // also 0.5, and over frames 0..57 that is 28.5 → 29.
    const Check checks[] = {
        { "lit red cap", &choice (kLowBellLowerFreq, 2), &caps, 3, true },
        { "unlit red cap", &choice (kLowBellLowerFreq, 3), &caps, 2, true },
        { "lit black cap", &choice (kLowBellUpperFreq, 3), &caps, 1, true },
        { "unlit black cap", &choice (kLowBellUpperFreq, 0), &caps, 0, true },
        { "lit white cap", &choice (kLowBoostFreq, 0), &caps, 5, true },
        { "unlit white cap", &choice (kHighBoostFreq, 4), &caps, 4, true },
        { "boost knob at 10 of 20 dB", &slider (kHighBoostGain), &frames, 50, false },
        { "atten knob at -6 of -12 dB", &slider (kLowAttenGain), &frames, 29, false }, // frames 0..57
        { "EQ knob in", &slider (kEQ), &frames, 71, false },                           // frames 43..71
        { "slope switch right", &slider (kLowBoostSlope), &slides, 1, false },
        { "slope switch left", &slider (kLowAttenSlope), &slides, 0, false },
        { "In switch down (In on)", &slider (kIn), &levers, 0, false },
    };

    for (auto [size, name] : { std::pair { juce::Point<int> (1436, 603), "panel-100.png" },
                               std::pair { juce::Point<int> (1005, 407), "panel-70.png" } })
    {
        panel->setSize (size.x, size.y);
        const auto image = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
        ASSERT_EQ (image.getWidth(), size.x);
        ASSERT_EQ (image.getHeight(), size.y);

        const auto file = juce::File (QX230_TEST_OUTPUT_DIR).getChildFile (name);
        // The old file is deleted first, because an output stream on an existing file appends to
        // it.
        file.deleteFile();
        juce::FileOutputStream out (file);
        ASSERT_TRUE (out.openedOk());
        ASSERT_TRUE (juce::PNGImageFormat().writeImageToStream (image, out));

        // The checked controls are hidden for one snapshot of the background alone, then shown
        // again for the next size.
        for (const auto& check : checks)
            check.control->setVisible (false);
        const auto withoutControls = panel->createComponentSnapshot (panel->getLocalBounds(), true, 1.0f);
        for (const auto& check : checks)
            check.control->setVisible (true);

        for (const auto& check : checks)
        {
            const auto [closest, difference] = closestPicture (image, withoutControls, check.control->getBounds(),
                                                               check.cap ? capArea : wholeArea, *check.candidates);
            EXPECT_EQ (closest, check.expected) << check.what << " at " << name;
            // Besides being closest, the match must differ by under one level per channel on
            // average.
            EXPECT_LT (difference, 1.0) << check.what << " at " << name;
        }
    }
}

TEST_F (MainPanel, OpeningAndClosingAThousandTimesLeaksNothing)
{
    // The fixture's panel is released, so only the cycle's own panel exists during measuring.
    panel.reset();
    auto openAndClose = [this]
    {
        auto ui = std::make_unique<MV500UI> (&processor);
        ui->setVisible (true);
        ui->setControlHighlight ({ kLowBellGain, true, juce::Colours::red });
        ui->refreshFromProcessor();
        ui->setSize (1005, 407);
        ui.reset();
        edittest::runMessageLoop();
    };

    // A first cycle before measuring, so that the one-time decoding is not counted as growth.
    openAndClose(); // the image cache decodes the pictures once
    const auto before = heapBytesInUse();
    for (int i = 0; i < 1000; ++i)
        openAndClose();
    const auto after = heapBytesInUse();
    // 256 KiB over 1000 cycles allows about 262 bytes a cycle.
    EXPECT_LT (after, before + 256 * 1024) << "heap grew from " << before << " to " << after;
}

TEST_F (MainPanel, ConcurrentRefreshAndUserActionsWhileRendering)
{
    processor.prepareToPlay (48000.0, 256);
    std::atomic<bool> running { true };
    std::atomic<int> blocks { 0 };
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 256);
        while (running.load())
        {
            testutil::fillSine (buffer, 1000.0, 48000.0, 0.25f);
            testutil::render (processor, buffer);
            ++blocks;
        }
    });
    // Waits for the first rendered block, so that the user actions overlap the rendering.
    while (blocks.load() == 0)
        std::this_thread::yield();

    for (int i = 0; i < 300; ++i)
    {
        panel->refreshFromProcessor();
        edittest::click (choice (kHighBellUpperFreq, i % 6));
        // Drags run from −30 to 30 pixels in steps of 10.
        pressDragRelease (panel->getLowBandMarker (i % 5), { (i % 7) * 10 - 30 });
        // The gesture ends at the close of each pass of the loop.
        juce::Slider::ScopedDragNotification drag (slider (kLowBellGain));
        slider (kLowBellGain).setValue ((i % 29) / 28.0, juce::sendNotificationSync);
    }

    running = false;
    audio.join();
    EXPECT_GT (blocks.load(), 1);
    panel->refreshFromProcessor();
    // The last pass, i = 299, clicked button 299 % 6 = 5, and the refresh must show it lit.
    EXPECT_TRUE (choice (kHighBellUpperFreq, 299 % 6).getToggleState());
}
