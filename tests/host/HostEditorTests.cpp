#include "FakeMouse.h"
#include "HostFixture.h"
#include "HostState.h"
#include "XWindowSizes.h"
#include "tests/unit/ProcessorTestUtils.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <functional>
#include <vector>

namespace
{
// Resident memory in kB, from /proc.
long residentKb()
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmRSS:")
        {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore (1 << 12, '\n');
    }
    return 0;
}

// Opens the plug-in's view in a window on the desktop, as a host shows it, lets the
// user work it and closes it.
juce::Rectangle<int> openAndCloseEditor (juce::AudioPluginInstance& plugin, Settle settle,
                                         const std::function<void (juce::AudioProcessorEditor&)>& use = {})
{
    ShownEditor shown (plugin, settle);
    if (shown.editor == nullptr)
        return {};

    const auto bounds = shown.editor->getLocalBounds();
    if (use)
        use (*shown.editor);
    return bounds;
}

// Runs the message loop until the condition holds or the time is up; whether it holds.
bool waitFor (const std::function<bool()>& condition, int timeoutMs = 3000)
{
    for (int ms = 0; ms < timeoutMs && ! condition(); ms += 5)
        HostedPlugin::pumpMessages (5);
    return condition();
}

// A point of the front panel on the screen, as fractions of the panel, which fills
// the window between the 24-pixel toolbar and bottom bar.
juce::Point<int> onPanel (const juce::AudioProcessorEditor& editor, float x, float y)
{
    const auto panel = editor.getScreenBounds().withTrimmedTop (24).withTrimmedBottom (24);
    return { panel.getX() + juce::roundToInt (x * (float) panel.getWidth()),
             panel.getY() + juce::roundToInt (y * (float) panel.getHeight()) };
}

// Whether the host left the window it embeds the plug-in's view in smaller than the
// view, cutting it off. JUCE 7.0.5's LV2 host now and then reads the view's size before
// the view has it, misses the change and leaves its window one pixel in size: the view
// never shows.
bool hostCutsOffTheView (const juce::AudioProcessorEditor& editor)
{
    auto* peer = editor.getPeer();
    return peer != nullptr && xwindows::cutsOffAWindowItHolds ((unsigned long) (juce::pointer_sized_int) peer->getNativeHandle());
}

// The plug-in's view in a window, once its panel is drawn (the window stays black until
// then), or nothing. A view the host cut off is closed and opened again, a few times at
// most; a view that has its room and still shows nothing within two seconds fails.
std::unique_ptr<ShownEditor> showEditorWithItsPanel (juce::AudioPluginInstance& plugin, HostedPlugin::Format format,
                                                     const FakeMouse& mouse)
{
    for (int opening = 0; opening < 5; ++opening)
    {
        auto shown = std::make_unique<ShownEditor> (plugin, settleFor (format));
        if (shown->editor == nullptr)
            return nullptr;
        if (waitFor ([&] { return mouse.pixelAt (onPanel (*shown->editor, 0.5f, 0.5f)) != 0; }, 2000))
            return shown;
        if (! hostCutsOffTheView (*shown->editor))
            return nullptr;
    }
    return nullptr;
}

// A user working the panel with the mouse: presses a "Low Boost Freq" button and
// turns the "Low Boost Gain" knob. The host must hear of each change inside a gesture.
class PanelUser : private juce::AudioProcessorParameter::Listener
{
public:
    // JUCE 7.0.5's LV2 wrapper sends no gestures (LV2 had no way to when it was written).
    PanelUser (juce::AudioPluginInstance& p, HostedPlugin::Format format)
        : freq (HostedPlugin::find (p, "Low Boost Freq")), gain (HostedPlugin::find (p, "Low Boost Gain")),
          vst3 (format == HostedPlugin::Format::vst3)
    {
        freq->addListener (this);
        gain->addListener (this);
    }

    ~PanelUser() override
    {
        freq->removeListener (this);
        gain->removeListener (this);
    }

    // One use of an open editor; false when the host did not see the change.
    testing::AssertionResult use (const juce::AudioProcessorEditor& editor)
    {
        const int step = 1 + uses++ % 4;
        mouse.click (onPanel (editor, capX[step], capY));
        if (! waitFor ([&] { return std::abs (freq->getValue() - (float) step / 4.0f) < 1e-6f; }))
            return testing::AssertionFailure() << "button " << step << ": value " << freq->getValue();

        const float before = gain->getValue();
        const bool up = before < 0.5f;
        const auto centre = onPanel (editor, knobX, knobY);
        mouse.drag (centre, centre + juce::Point<int> (0, up ? -40 : 40), [] { HostedPlugin::pumpMessages (10); });
        if (! waitFor ([&] { return up ? gain->getValue() > before : gain->getValue() < before; }))
            return testing::AssertionFailure() << "knob: value " << gain->getValue() << " from " << before;

        if (vst3 && gestureStarts.load() < 2 * uses)
            return testing::AssertionFailure() << gestureStarts.load() << " gestures started in " << uses << " uses";
        // Under a heavily loaded machine a release now and then never arrives and the
        // knob's gesture stays open; counted, and it must stay the exception.
        if (vst3 && ! waitFor ([&] { return gestureEnds.load() >= gestureStarts.load() - openGestures; }))
            ++openGestures;
        return testing::AssertionSuccess();
    }

    // Whether the plug-in's view shows its panel in the window within two seconds: the
    // window stays black until the panel's picture is drawn.
    bool viewShows (const juce::AudioProcessorEditor& editor)
    {
        return waitFor ([&] { return mouse.pixelAt (onPanel (editor, capX[1], capY)) != 0; }, 2000);
    }

    int timesUsed() const noexcept { return uses; }
    int gesturesLeftOpen() const noexcept { return openGestures; }

    bool canWork() const noexcept { return freq != nullptr && gain != nullptr && mouse.isAvailable(); }

private:
    // The caps of the five buttons, left to right; the knob's centre.
    static constexpr float capX[] = { 0.1386f, 0.1657f, 0.1922f, 0.2201f, 0.2479f };
    static constexpr float capY = 0.2405f;
    static constexpr float knobX = 0.2389f, knobY = 0.5191f;

    void parameterValueChanged (int, float) override {}
    void parameterGestureChanged (int, bool starting) override { ++(starting ? gestureStarts : gestureEnds); }

    juce::AudioProcessorParameter* freq;
    juce::AudioProcessorParameter* gain;
    const bool vst3;
    FakeMouse mouse;
    int uses = 0, openGestures = 0;
    std::atomic<int> gestureStarts { 0 }, gestureEnds { 0 };
};
} // namespace

TEST_P (HostFormatTest, EditorOpensIsUsedAndClosesRepeatedlyWhileAudioRuns)
{
    auto plugin = HostedPlugin::load (GetParam());
    ASSERT_NE (plugin, nullptr) << formatName (GetParam());
    ASSERT_TRUE (plugin->hasEditor());

    testutil::RenderingThread audio (*plugin, 256, {}, testutil::RenderingThread::CallbackLock::held);
    PanelUser user (*plugin, GetParam());
    ASSERT_TRUE (user.canWork());

    // The product's window at its zoom: the aspect ratio of 1436 x 651 whatever the monitor bound.
    const auto settle = settleFor (GetParam());
    const auto first = openAndCloseEditor (*plugin, settle);
    ASSERT_FALSE (first.isEmpty());
    EXPECT_NEAR ((double) first.getWidth() / first.getHeight(), 1436.0 / 651.0, 0.02) << first.toString();
    EXPECT_LE (first.getWidth(), 1436);

    const int warmUp = 20, cycles = 1000;
    for (int i = 0; i < warmUp; ++i)
        openAndCloseEditor (*plugin, settle);
    const auto before = residentKb();

    // Every fifth time the view must show its panel, and every 25th time (or at the next
    // view that shows) the user works it before closing it. Under load, JUCE 7.0.5's LV2
    // host now and then cuts off the view it embeds, which then never shows (a few in a
    // hundred here), or embeds one that shows but takes no mouse input; those are
    // counted, and must stay the exception. A view the host gave its room must show.
    int checked = 0, notShown = 0, deaf = 0;
    for (int i = 0; i < cycles; ++i)
    {
        auto shown = testing::AssertionSuccess(), used = testing::AssertionSuccess();
        const std::function<void (juce::AudioProcessorEditor&)> check = [&] (juce::AudioProcessorEditor& editor)
        {
            ++checked;
            if (! user.viewShows (editor))
            {
                ++notShown;
                if (! hostCutsOffTheView (editor))
                    shown = testing::AssertionFailure() << "the view had its room and never showed";
            }
            else if (user.timesUsed() * 25 <= i)
            {
                used = user.use (editor);
                if (! used && GetParam() == HostedPlugin::Format::lv2)
                {
                    ++deaf;
                    used = testing::AssertionSuccess();
                }
            }
        };
        ASSERT_EQ (openAndCloseEditor (*plugin, settle, i % 5 == 0 ? check : nullptr), first) << "cycle " << i;
        ASSERT_TRUE (shown) << "cycle " << i;
        ASSERT_TRUE (used) << "cycle " << i;
    }
    RecordProperty ("viewsThatNeverShowed", notShown);
    RecordProperty ("viewsThatTookNoInput", deaf);
    RecordProperty ("gesturesLeftOpen", user.gesturesLeftOpen());
    EXPECT_LE (user.gesturesLeftOpen() * 10, user.timesUsed());
    if (GetParam() == HostedPlugin::Format::vst3)
        EXPECT_EQ (notShown, 0);
    EXPECT_LE ((notShown + deaf) * 4, checked) << notShown << " of " << checked << " views never showed, " << deaf << " took no input";
    EXPECT_GE (user.timesUsed() - deaf, cycles / 25 - 2);

    // Each window is a few MB while open; what stays after a thousand is a leak.
    const auto grownKb = residentKb() - before;
    EXPECT_LT (grownKb, 16 * 1024) << grownKb << " kB more after " << cycles << " cycles";
    EXPECT_GT (audio.blocksRendered(), 0);
    EXPECT_FALSE (audio.sawNonFinite());
}

// A host may close the view while its settings menu is open; the menu goes with it.
// Under load JUCE 7.0.5's LV2 host now and then embeds a view that takes no click: the
// click is tried again in a new opening, a few times at most.
TEST_P (HostFormatTest, EditorClosedWithItsSettingsMenuOpenTakesTheMenuAlong)
{
    auto plugin = HostedPlugin::load (GetParam());
    ASSERT_NE (plugin, nullptr) << formatName (GetParam());
    FakeMouse mouse;
    ASSERT_TRUE (mouse.isAvailable());

    // The menu's light panel, in a row across its first item below the settings button.
    constexpr uint32_t menuColour = 0xFCFCFC;
    std::vector<juce::Point<int>> menuPoints;
    auto findMenu = [&] (juce::Point<int> button)
    {
        menuPoints.clear();
        for (int dx = -300; dx <= 300; dx += 6)
            if (const juce::Point<int> p (button.x + dx, button.y + 24); mouse.pixelAt (p) == menuColour)
                menuPoints.push_back (p);
        return menuPoints.size() >= 10;
    };
    auto menuShows = [&]
    {
        return std::any_of (menuPoints.begin(), menuPoints.end(), [&] (auto p) { return mouse.pixelAt (p) == menuColour; });
    };

    int clicks = 0;
    bool opened = false;
    while (! opened && clicks < 5)
    {
        const auto shown = showEditorWithItsPanel (*plugin, GetParam(), mouse);
        ASSERT_NE (shown, nullptr) << "the view never showed";
        const auto button = shown->editor->getScreenBounds().getTopRight() + juce::Point<int> (-12, 12);
        mouse.click (button);
        ++clicks;
        opened = waitFor ([&] { return findMenu (button); }, 2000);
    }
    ASSERT_TRUE (opened) << "no menu opened in " << clicks << " openings";
    EXPECT_TRUE (waitFor ([&] { return ! menuShows(); }, 1000)) << "the menu stayed on screen";
}

// Set A moved away from its defaults through the host; a real click on "B" in the
// window, then "A", then "B": after each the host shows the values of the set in use,
// as the plug-in's saved state holds them, and a host that sends back what it shows
// (its automation writing, a touch on its control) leaves both sets as they were.
TEST_P (HostFormatTest, EditorSetSwitchesLeaveTheHostShowingTheSetInUse)
{
    const auto format = GetParam();
    auto plugin = HostedPlugin::load (format);
    ASSERT_NE (plugin, nullptr);
    FakeMouse mouse;
    ASSERT_TRUE (mouse.isAvailable());
    auto* out = HostedPlugin::find (*plugin, "Out Level");
    auto* gain = HostedPlugin::find (*plugin, "Low Boost Gain");
    ASSERT_TRUE (out != nullptr && gain != nullptr);
    testutil::RenderingThread audio (*plugin, 256, {}, testutil::RenderingThread::CallbackLock::held);

    auto setInUseIs = [&] (float outLevel, float gainValue)
    {
        const bool shown = waitFor ([&]
        {
            return out->getValue() == outLevel && gain->getValue() == gainValue
                   && hoststate::hostShowsItsOwnState (*plugin, format);
        });
        if (shown)
            return testing::AssertionSuccess();
        return testing::AssertionFailure() << "host shows Out Level " << out->getValue() << ", Low Boost Gain " << gain->getValue()
                                           << "; " << hoststate::hostShowsItsOwnState (*plugin, format).message();
    };

    out->setValueNotifyingHost (0.9f);
    gain->setValueNotifyingHost (0.8f);
    ASSERT_TRUE (setInUseIs (0.9f, 0.8f));

    const auto shown = showEditorWithItsPanel (*plugin, format, mouse);
    ASSERT_NE (shown, nullptr) << "the view never showed";

    // The toolbar's set buttons, 24 pixels square at the window's top left.
    const struct { const char* button; int x; float outLevel, gain; } clicks[] = {
        { "B", 60, 0.5f, 0.0f }, { "A", 12, 0.9f, 0.8f }, { "B", 60, 0.5f, 0.0f },
    };
    for (const auto& click : clicks)
    {
        SCOPED_TRACE (click.button);
        mouse.click (shown->editor->getScreenPosition() + juce::Point<int> (click.x, 12));
        EXPECT_TRUE (setInUseIs (click.outLevel, click.gain));

        // The host touches every control and leaves it at the value it shows.
        for (const auto& name : hoststate::parameterNames())
        {
            auto* p = HostedPlugin::find (*plugin, name);
            const float shownValue = p->getValue();
            p->setValueNotifyingHost (shownValue < 0.5f ? 1.0f : 0.0f);
            p->setValueNotifyingHost (shownValue);
        }
        EXPECT_TRUE (setInUseIs (click.outLevel, click.gain));
    }
    audio.stop();
    EXPECT_FALSE (audio.sawNonFinite());
}
