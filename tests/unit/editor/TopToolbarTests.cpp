/*
 * Tests the toolbar over a real processor: its child layout, the A/B set and copy buttons, the IN
 * and OUT level sliders bound to parameters 22 and 23, polling of host changes, and the settings
 * menu with its submenus and saved defaults. A FakeWindow stands in for the editor as parent, zoom
 * target and dialog listener. EditorSeamRecorder captures the shown menu and plays its answer,
 * while HostEventRecorder logs what the host is told. Two tests run a second thread to exercise
 * the toolbar while a host restores state or the audio thread renders.
 */
#include "EditorTestSupport.h"
#include "WindowTestSupport.h"
#include "editor/TopToolbar.h"
#include "editor/ZoomableUI.h"
#include "unit/ProcessorTestUtils.h"

#include <thread>

namespace
{
// Removes the test home's settings file before the processor reads it and after it is gone.
struct FreshUserSettings
{
    FreshUserSettings() { UserSettings::userFile().deleteFile(); }
    ~FreshUserSettings() { UserSettings::userFile().deleteFile(); }
};

// Stands in for the editor: records the toolbar's calls to it.
struct FakeWindow : juce::Component, ZoomableUI, DialogListener
{
    // Counts zoom requests instead of rescaling anything.
    void applyZoom() override { ++zoomsApplied; }
    void showDialog (int id) override { shownDialogs.push_back (id); }
    void hideDialog (int) override {}

    int zoomsApplied = 0;
    std::vector<int> shownDialogs;
};

// One line per menu row: tick, id and text; submenu rows indented under their title.
std::vector<juce::String> describe (const std::vector<MenuRow>& rows, const juce::String& indent = {})
{
    std::vector<juce::String> lines;
    for (const auto& row : rows)
    {
        if (row.separator)
        {
            lines.push_back (indent + "-");
            continue;
        }
        // Leaf rows print their id and submenu titles do not, so an expected line such as "    * 8
        // -18 dBFS" encodes indent, tick, id and text together.
        lines.push_back (indent + (row.ticked ? "* " : "  ") + (row.sub.empty() ? juce::String (row.id) + " " : juce::String())
                         + row.text + (row.enabled ? "" : " [disabled]"));
        // The recursion puts each submenu's rows four spaces deeper than its title.
        for (const auto& line : describe (row.sub, indent + "    "))
            lines.push_back (line);
    }
    return lines;
}

class TopToolbarTest : public ::testing::Test
{
protected:
    TopToolbarTest()
    {
        // The window is both parent and dialog listener; the test that detaches it shows that zoom
        // and dialogs then never reach it.
        window.setSize (1436, 24);
        window.addAndMakeVisible (*toolbar);
        toolbar->dialogListener = &window;
        toolbar->setBounds (0, 0, 1436, 24);
    }


    // The menu stays pending after this returns; callers must answer it through seams.choose, or
    // the next click finds it still open.
    std::vector<MenuRow> openMenu()
    {
        toolbar->getSettingsButton().triggerClick();
        pumpMessages();
        EXPECT_EQ (seams.menuTarget, &toolbar->getSettingsButton());
        return seams.shownMenu.has_value() ? menuRows (*seams.shownMenu) : std::vector<MenuRow> {};
    }

    // Reopening first makes the toolbar read its menu state at open time, as a real click would,
    // before the answer is played.
    void choose (int itemId)
    {
        openMenu();
        seams.choose (itemId);
    }

    // Reads the file as a new instance would.
    static std::unique_ptr<juce::PropertiesFile> savedSettings()
    {
        // A new PropertiesFile on the same path and options reads what is on disk at this moment.
        return std::make_unique<juce::PropertiesFile> (UserSettings::userFile(), UserSettings::options());
    }

    // Writes one key into the file, as another instance would.
    static void writeSetting (const char* key, const juce::var& value)
    {
        auto file = savedSettings();
        file->setValue (key, value);
        // A failed save aborts only this helper, so the test goes on to fail on the value it
        // expected.
        ASSERT_TRUE (file->saveIfNeeded());
    }

    // Declared first, so it deletes the file before the processor is built and, being destroyed
    // last, after the toolbar and processor are gone.
    FreshUserSettings freshSettings;
    EditorSeamRecorder seams;
    std::unique_ptr<Mv500AudioProcessor> processor = std::make_unique<Mv500AudioProcessor>();
    FakeWindow window;
    // Declared after the processor it points at, so it is destroyed first.
    std::unique_ptr<TopToolbar> toolbar = std::make_unique<TopToolbar> (processor.get());
};
} // namespace

TEST_F (TopToolbarTest, ChildrenTakeTheirPlacesAndTheLevelsAreBound)
{
    auto& t = *toolbar;
    // Both copy buttons share the slot at x 24; only the one for the current set is visible.
    const std::pair<juce::Component*, juce::Rectangle<int>> expected[] = {
        { &t.getAButton(), { 0, 0, 24, 24 } },         { &t.getCopyAToBButton(), { 24, 0, 24, 24 } },
        { &t.getCopyBToAButton(), { 24, 0, 24, 24 } }, { &t.getBButton(), { 48, 0, 24, 24 } },
        { &t.getInLabel(), { 200, 0, 24, 24 } },       { &t.getInSlider(), { 224, 0, 68, 24 } },
        { &t.getOutLabel(), { 304, 0, 32, 24 } },      { &t.getOutSlider(), { 336, 0, 68, 24 } },
        { &t.getSettingsButton(), { 1412, 0, 24, 24 } },
    };
    for (const auto& [child, bounds] : expected)
        EXPECT_EQ (child->getBounds(), bounds) << child->getName();

    EXPECT_EQ (t.getInLabel().getText(), "IN");
    EXPECT_EQ (t.getOutLabel().getText(), "OUT");
    EXPECT_EQ (t.getParameterIndexForControl (&t.getInSlider()), 22);
    EXPECT_EQ (t.getParameterIndexForControl (&t.getOutSlider()), 23);
    EXPECT_EQ (t.getParameterIndexForControl (&t.getAButton()), -1);

    // The level knobs are drawn across their strip, not shrunk to a dot.
    const auto image = t.createComponentSnapshot ({ 224, 0, 28, 24 }, true, 1.0f);
    int lit = 0;
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            lit += image.getPixelAt (x, y).getBrightness() > 0.5f ? 1 : 0;
    EXPECT_GT (lit, 40);

    // Set A is current at first: A lit, its copy button in place.
    EXPECT_TRUE (t.getAButton().getToggleState());
    EXPECT_FALSE (t.getBButton().getToggleState());
    EXPECT_TRUE (t.getCopyAToBButton().isVisible());
    EXPECT_FALSE (t.getCopyBToAButton().isVisible());
}

TEST_F (TopToolbarTest, SelectingASetRebindsTheParametersAndTellsTheHost)
{
    // Set B, index 1, is prepared with IN at +4 dB and OUT at -6 dB before any switch.
    processor->parameterSets[1].InLevel.store (4.0);
    processor->parameterSets[1].OutLevel.store (-6.0);
    HostEventRecorder host (*processor);

    // A switch tells the host every value of the set now in use (without a gesture),
    // then updates its display; a click on the set in use only updates the display.
    auto valuesInUseThenDisplay = [&]
    {
        // Builds the expected log: one value event per parameter in index order with its
        // normalized value, then "changed".
        juce::StringArray events;
        for (int i = 0; i < kNumParameters; ++i)
            events.add ("value " + juce::String (i) + " " + juce::String (processor->getParameters()[i]->getValue()));
        events.add ("changed");
        return events;
    };

    for (int click = 0; click < 2; ++click) // the second click repeats the same steps
    {
        toolbar->getBButton().triggerClick();
        pumpMessages();

        EXPECT_EQ (processor->currentSetIndex.load(), 1);
        EXPECT_TRUE (toolbar->getBButton().getToggleState());
        EXPECT_FALSE (toolbar->getAButton().getToggleState());
        EXPECT_TRUE (toolbar->getCopyBToAButton().isVisible());
        EXPECT_FALSE (toolbar->getCopyAToBButton().isVisible());
        EXPECT_DOUBLE_EQ (toolbar->getInSlider().getValue(), 4.0);
        EXPECT_DOUBLE_EQ (toolbar->getOutSlider().getValue(), -6.0);
        // The levels map linearly from -10 to +10 dB onto 0 to 1, so +4 dB gives (4 + 10) / 20 =
        // 0.7.
        EXPECT_FLOAT_EQ (processor->getParameters()[kInLevel]->getValue(), 0.7f); // the parameters read set B
        // The first click switches sets and logs every value; the second click hits the set
        // already in use and logs only "changed".
        EXPECT_EQ (host.events, click == 0 ? valuesInUseThenDisplay() : juce::StringArray ("changed"))
            << host.events.joinIntoString (", ");
        host.events.clear();
    }

    // Back to A, whose IN level was never touched and reads 0 dB, again with the full list of
    // values.
    toolbar->getAButton().triggerClick();
    pumpMessages();
    EXPECT_EQ (processor->currentSetIndex.load(), 0);
    EXPECT_DOUBLE_EQ (toolbar->getInSlider().getValue(), 0.0);
    EXPECT_EQ (host.events, valuesInUseThenDisplay());
}

TEST_F (TopToolbarTest, CopyFillsTheOtherSetAndChangesNothingElse)
{
    // 0.75 normalized is (0.75 * 20) - 10 = +5 dB, the value expected in B below.
    testutil::setParam (*processor, kInLevel, 0.75f);  // +5 dB in set A
    testutil::setParam (*processor, kLowBoostGain, 0.5f);
    // Analog is turned off so the copy can be seen to carry that flag as well.
    processor->setAnalog (false);
    HostEventRecorder host (*processor);

    toolbar->getCopyAToBButton().triggerClick();
    pumpMessages();

    EXPECT_DOUBLE_EQ (processor->parameterSets[1].InLevel.load(), 5.0);
    EXPECT_DOUBLE_EQ (processor->parameterSets[1].LowBoostGain.load(), processor->parameterSets[0].LowBoostGain.load());
    EXPECT_FALSE (processor->parameterSets[1].Analog.load());
    EXPECT_EQ (processor->currentSetIndex.load(), 0);
    // The copy fills the set not in use, so the parameters the host sees are unchanged and nothing
    // is reported.
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");
    EXPECT_TRUE (toolbar->getCopyAToBButton().isVisible());

    // From B the other copy button copies B into A.
    toolbar->getBButton().triggerClick();
    pumpMessages();
    EXPECT_DOUBLE_EQ (toolbar->getInSlider().getValue(), 5.0);
    // Changed in the stored set only, with no slider involved; the copy still carries it into A.
    processor->parameterSets[1].OutLevel.store (-3.0);
    toolbar->getCopyBToAButton().triggerClick();
    pumpMessages();
    EXPECT_DOUBLE_EQ (processor->parameterSets[0].OutLevel.load(), -3.0);
}

TEST_F (TopToolbarTest, PollShowsHostChangesWithoutWritingBack)
{
    HostEventRecorder host (*processor);
    // Set directly on the parameter without a gesture, as automation would; the pumping lets the
    // toolbar's poll run.
    processor->getParameters()[kInLevel]->setValue (0.75f); // host automation: +5 dB
    processor->getParameters()[kOutLevel]->setValue (0.25f);
    pumpMessages (150);

    // The poll converts back: 0.75 is +5 dB and 0.25 is -5 dB, and moving the sliders sends
    // nothing to the host.
    EXPECT_DOUBLE_EQ (toolbar->getInSlider().getValue(), 5.0);
    EXPECT_DOUBLE_EQ (toolbar->getOutSlider().getValue(), -5.0);
    EXPECT_TRUE (host.events.isEmpty()) << host.events.joinIntoString (", ");

    // Hidden, the toolbar stops polling.
    toolbar->setVisible (false);
    processor->getParameters()[kInLevel]->setValue (0.5f);
    pumpMessages (150);
    // Still +5 dB although the parameter now reads 0 dB.
    EXPECT_DOUBLE_EQ (toolbar->getInSlider().getValue(), 5.0);
}

TEST_F (TopToolbarTest, LevelEditsReachTheHostInsideGestures)
{
    HostEventRecorder host (*processor);
    auto& out = toolbar->getOutSlider();
    {
        // The drag scope wraps the change in begin and end; -10 dB is the bottom of the range, 0
        // normalized.
        juce::Slider::ScopedDragNotification drag (out);
        out.setValue (-10.0, juce::sendNotificationSync);
    }
    EXPECT_EQ (host.events, juce::StringArray ({ "begin 23", "value 23 0", "end 23" }));
    EXPECT_DOUBLE_EQ (processor->parameterSets[0].OutLevel.load(), -10.0);

    host.events.clear();
    // A double-click resets OUT to 0 dB, 0.5 normalized, inside its own gesture.
    out.mouseDoubleClick (edittest::mouseEvent (out, { 10.0f, 10.0f }));
    EXPECT_EQ (host.events, juce::StringArray ({ "begin 23", "value 23 0.5", "end 23" }));

    host.events.clear();
    // Without a drag only the value is sent: (2.5 + 10) / 20 = 0.625 on parameter 22.
    toolbar->getInSlider().setValue (2.5, juce::sendNotificationSync);
    EXPECT_EQ (host.events, juce::StringArray ("value 22 0.625"));
    EXPECT_DOUBLE_EQ (processor->parameterSets[0].InLevel.load(), 2.5);
}

TEST_F (TopToolbarTest, MenuShowsTheCurrentValuesAndTheSavedDefaults)
{
    // Current calibration 22 dB against a saved 18; everything else at its default.
    processor->setCalibrationDb (22.0);
    writeSetting (SettingsKeys::calibration, 18.0);
    processor->setOversamplingFactor (1);

    const std::vector<juce::String> expected = {
        "  1 About...",
        "-",
        "  Calibration (+4 dBu at -18dBFS)",
        "      2 -12 dBFS", "      3 -13 dBFS", "      4 -14 dBFS (default)", "      5 -15 dBFS", "      6 -16 dBFS",
        "      7 -17 dBFS", "    * 8 -18 dBFS", "      9 -19 dBFS", "      10 -20 dBFS",
        "    -",
        "      11 Save as default",
        "  Oversampling (Off)",
        "    * 12 Off", "      13 2x (default)", "      14 4x", "      15 8x", "      16 16x",
        "    -",
        "      17 Save as default",
        "  Analog (On)",
        "    * 18 On (default)", "      19 Off",
        "    -",
        "      20 Save as default",
        "-",
        "  UI Zoom (100 %)",
        "      21 70 %", "      22 80 %", "      23 90 %", "    * 24 100 % (default)",
        "    -",
        "      25 Save as default",
    };
    EXPECT_EQ (describe (openMenu()), expected);
    // Answers the open menu with 0 so it is not left pending when the next one opens.
    seams.choose (0);

    // Saved values out of range or off the menu's steps.
    processor->setCalibrationDb (16.0);
    processor->setOversamplingFactor (8);
    processor->setAnalog (false);
    processor->uiZoom.store (0.8f);
    writeSetting (SettingsKeys::calibration, 30.0); // counts as 18
    writeSetting (SettingsKeys::oversampling, 3);   // marks nothing
    writeSetting (SettingsKeys::analog, 0);
    writeSetting (SettingsKeys::uiZoom, 0.5);       // counts as 0.7

    const auto lines = describe (openMenu());
    auto has = [&lines] (const char* line) { return std::find (lines.begin(), lines.end(), line) != lines.end(); };
    for (const auto* line : { "  Calibration (+4 dBu at -12dBFS)", "    * 2 -12 dBFS", "      4 -14 dBFS (default)",
                              "  Oversampling (8x)", "    * 15 8x", "  Analog (Off)", "      18 On", "    * 19 Off (default)",
                              "  UI Zoom (80 %)", "      21 70 % (default)", "    * 22 80 %" })
        EXPECT_TRUE (has (line)) << line;
    // Only three marks: the saved oversampling of 3 matches no step, so that submenu has none.
    EXPECT_EQ (std::count_if (lines.begin(), lines.end(), [] (const juce::String& l) { return l.contains ("(default)"); }), 3);
}

TEST_F (TopToolbarTest, MenuItemsActOnTheProcessorAndTheWindow)
{
    HostEventRecorder host (*processor);

    // Calibration: the factor for (id + 14) dB, and it reaches the rendered set.
    for (const auto& [id, factor] : { std::pair { 2, 7.270973791682018 }, std::pair { 6, 11.523716865 }, std::pair { 10, 18.26386041118783 } })
    {
        // Each id gives (id + 14) dB, so 2, 6 and 10 mean 16, 20 and 24 dB; the last one, 24 dB,
        // must reach the render below.
        choose (id);
        EXPECT_NEAR (processor->currentSet().Calibration.load(), factor, 1e-12) << id;
    }
    // Rendering one block shows that the audio side picked up the last calibration in its rendered
    // copy of set A.
    processor->prepareToPlay (48000.0, 64);
    juce::AudioBuffer<float> buffer (2, 64);
    buffer.clear();
    testutil::render (*processor, buffer);
    EXPECT_NEAR (processor->renderedSet (0).Calibration, 18.26386041118783, 1e-12);

    // Analog mode.
    choose (TopToolbar::analogOffItem);
    EXPECT_FALSE (processor->currentSet().Analog.load());
    choose (TopToolbar::analogOnItem);
    EXPECT_TRUE (processor->currentSet().Analog.load());

    // Oversampling: the factor, the latency and the host told, but only on a change.
    struct Step { int id; int factor; int latency; bool told; };
    // The processor starts at 2x, which the later 8x and 4x steps change from.
    ASSERT_EQ (processor->oversamplingFactor.load(), 2);
    // Off reports latency 0 and every higher factor here reports 52; choosing 8x twice tells the
    // host nothing the second time.
    for (const auto& s : { Step { 12, 1, 0, true }, Step { 15, 8, 52, true }, Step { 15, 8, 52, false },
                           Step { 14, 4, 52, true }, Step { 16, 16, 52, true } })
    {
        host.events.clear();
        choose (s.id);
        EXPECT_EQ (processor->oversamplingFactor.load(), s.factor) << s.id;
        EXPECT_EQ (processor->getLatencySamples(), s.latency) << s.id;
        EXPECT_EQ (host.events.contains ("changed"), s.told) << s.id;
    }

    // Zoom: stored, then the window applies it.
    choose (21);
    EXPECT_FLOAT_EQ (processor->uiZoom.load(), 0.7f);
    EXPECT_EQ (window.zoomsApplied, 1);

    // About.
    choose (TopToolbar::aboutItem);
    EXPECT_EQ (window.shownDialogs, std::vector<int> { DialogListener::cAboutDialogId });

    // Dismissing the menu changes nothing.
    host.events.clear();
    choose (0);
    EXPECT_TRUE (host.events.isEmpty());
    EXPECT_EQ (processor->oversamplingFactor.load(), 16);
    // No item chosen here was a save, so the file that FreshUserSettings removed is still absent.
    EXPECT_FALSE (UserSettings::userFile().exists());
}

TEST_F (TopToolbarTest, ZoomAndAboutWithoutAWindowOnlyStoreTheZoom)
{
    // With the toolbar detached and no listener, About shows nothing, while id 23 still stores
    // 0.9.
    window.removeChildComponent (toolbar.get());
    toolbar->dialogListener = nullptr;
    choose (TopToolbar::aboutItem);
    choose (23);
    EXPECT_FLOAT_EQ (processor->uiZoom.load(), 0.9f);
    EXPECT_EQ (window.zoomsApplied, 0);
    EXPECT_TRUE (window.shownDialogs.empty());
}

TEST_F (TopToolbarTest, SaveAsDefaultWritesTheValueCurrentWhenTheMenuOpened)
{
    struct Case
    {
        int saveItem;
        // before sets the value the menu reads when it opens; whileOpen changes it while the menu
        // is up, and the value saved must still be the one from before.
        std::function<void (Mv500AudioProcessor&)> before, whileOpen;
        const char* key;
        double saved;
        const char* markedLine;
    };
    // Save items 11, 17, 20 and 25; for example 22 dB saved becomes the -18 dBFS mark, item 8.
    const Case cases[] = {
        { 11, [] (auto& p) { p.setCalibrationDb (22.0); }, [] (auto& p) { p.setCalibrationDb (16.0); },
          SettingsKeys::calibration, 22.0, "      8 -18 dBFS (default)" },
        { 17, [] (auto& p) { p.setOversamplingFactor (4); }, [] (auto& p) { p.setOversamplingFactor (1); },
          SettingsKeys::oversampling, 4.0, "      14 4x (default)" },
        { 20, [] (auto& p) { p.setAnalog (false); }, [] (auto& p) { p.setAnalog (true); },
          SettingsKeys::analog, 0.0, "      19 Off (default)" },
        { 25, [] (auto& p) { p.uiZoom.store (0.8f); }, [] (auto& p) { p.uiZoom.store (1.0f); },
          SettingsKeys::uiZoom, 0.8, "      22 80 % (default)" },
    };

    for (const auto& c : cases)
    {
        c.before (*processor);
        openMenu();
        c.whileOpen (*processor);
        seams.choose (c.saveItem);

        // Written at once, its folder created.
        ASSERT_TRUE (UserSettings::userFile().existsAsFile()) << c.key;
        // The fallback of -1 makes a missing key fail the comparison.
        EXPECT_NEAR (savedSettings()->getDoubleValue (c.key, -1.0), c.saved, 1e-6) << c.key;

        // Reopening shows the "(default)" mark on the saved value, even though whileOpen left a
        // different current value.
        const auto lines = describe (openMenu());
        EXPECT_NE (std::find (lines.begin(), lines.end(), c.markedLine), lines.end()) << c.markedLine;
        seams.choose (0);
    }
}

TEST_F (TopToolbarTest, DefaultsSavedByTwoInstancesAllStayAndBothMenusShowThem)
{
    // Open before either saves: both start with the same copy of the file.
    Mv500AudioProcessor secondProcessor;
    TopToolbar second (&secondProcessor);
    auto saveFrom = [this] (TopToolbar& t, int saveItem)
    {
        // Clicks the given toolbar's settings button and answers its menu with the save item.
        t.getSettingsButton().triggerClick();
        pumpMessages();
        seams.choose (saveItem);
    };
    auto defaultsMarked = [this] (TopToolbar& t)
    {
        t.getSettingsButton().triggerClick();
        pumpMessages();
        std::vector<juce::String> marked;
        for (const auto& line : describe (menuRows (*seams.shownMenu)))
            if (line.contains ("(default)"))
                marked.push_back (line.trim().trimCharactersAtStart ("* ")); // ticks differ between the two
        seams.choose (0);
        return marked;
    };

    // The saves alternate between the two instances; the checks below require each save to keep
    // the keys the other one wrote.
    processor->setOversamplingFactor (4);
    saveFrom (*toolbar, TopToolbar::saveOversamplingItem);
    secondProcessor.setAnalog (false);
    saveFrom (second, TopToolbar::saveAnalogItem);
    processor->uiZoom.store (0.8f);
    saveFrom (*toolbar, TopToolbar::saveZoomItem);

    const auto file = savedSettings();
    EXPECT_EQ (file->getIntValue (SettingsKeys::oversampling), 4);
    // The fallback of 1 lets only a saved 0 pass.
    EXPECT_EQ (file->getIntValue (SettingsKeys::analog, 1), 0);
    EXPECT_NEAR (file->getDoubleValue (SettingsKeys::uiZoom), 0.8, 1e-6);
    // Calibration was never saved, so both menus mark the built-in -14 dBFS.
    EXPECT_FALSE (file->containsKey (SettingsKeys::calibration));

    const std::vector<juce::String> expected { "4 -14 dBFS (default)", "14 4x (default)", "19 Off (default)", "22 80 % (default)" };
    EXPECT_EQ (defaultsMarked (*toolbar), expected);
    EXPECT_EQ (defaultsMarked (second), expected);
}

// Run under ThreadSanitizer in CI: a host thread restores a state that takes its
// settings from the file while the menu reads the file again and saves into it.
TEST_F (TopToolbarTest, MenuReadsAndSavesTheFileConcurrentlyWithAStateRestore)
{
    // The file holds 20 dB for calibration, which the restores below must keep reading.
    writeSetting (SettingsKeys::calibration, 20.0);
    juce::MemoryBlock state;
    // The state carries no settings of its own, so each restore takes its calibration from the
    // file.
    StateBlock::write (juce::XmlElement ("MV500SETTINGS"), state); // no settings of its own

    std::atomic<bool> stop { false };
    // Plays a host thread that restores that state in a loop until stopped.
    std::thread host ([&]
    {
        while (! stop.load())
            processor->setStateInformation (state.getData(), (int) state.getSize());
    });

    for (int round = 0; round < 20; ++round)
    {
        // Each round the menu reads the file's saved calibration back as 20 dB, then saves the
        // zoom into the same file, from an empty MenuState.
        EXPECT_EQ (toolbar->readMenuState().defaultCalibrationDb, 20);
        toolbar->settingsItemChosen (TopToolbar::saveZoomItem, TopToolbar::MenuState {});
    }

    stop.store (true);
    host.join();
    // One last restore after the thread ends: the calibration must still come from the file's 20
    // dB after twenty saves of the zoom.
    processor->setStateInformation (state.getData(), (int) state.getSize());
    EXPECT_NEAR (processor->currentSet().Calibration.load(), calibrationFactorForStateDb (20.0), 1e-9);
}

TEST_F (TopToolbarTest, MenuAnsweredAfterTheToolbarIsGoneDoesNothing)
{
    openMenu();
    // The toolbar is destroyed with its menu open, so the late answer must leave analog on.
    toolbar.reset();
    seams.choose (TopToolbar::analogOffItem);
    EXPECT_TRUE (processor->currentSet().Analog.load());
}

TEST_F (TopToolbarTest, EveryActionIsSafeWhileTheAudioThreadRendersConcurrently)
{
    processor->prepareToPlay (48000.0, 128);
    std::atomic<bool> stop { false };
    std::atomic<int> blocks { 0 };
    bool finite = true;

    // Plays the audio thread: it renders a 440 Hz sine in blocks of 128 and counts the blocks.
    std::thread audio ([&]
    {
        juce::AudioBuffer<float> buffer (2, 128);
        while (! stop.load())
        {
            testutil::fillSine (buffer, 440.0, 48000.0, 0.5f);
            testutil::render (*processor, buffer);
            // Read only after join, so the audio thread alone writes it while it runs.
            finite = finite && testutil::allFiniteAndNormal (buffer);
            blocks.fetch_add (1);
        }
    });

    // Calibration ids 3 and 9, analog off and on, then oversampling Off, 4x, 16x and finally 13,
    // which is 2x.
    const int items[] = { 3, 9, TopToolbar::analogOffItem, TopToolbar::analogOnItem, 12, 14, 16, 13 };
    for (int round = 0; round < 8; ++round)
    {
        // Each round switches to B, sets its IN to round - 4 dB, copies B into A, returns to A,
        // chooses one menu item and refreshes the controls from the processor.
        toolbar->buttonClicked (&toolbar->getBButton());
        toolbar->getInSlider().setValue (round - 4.0, juce::sendNotificationSync);
        toolbar->buttonClicked (&toolbar->getCopyBToAButton());
        toolbar->buttonClicked (&toolbar->getAButton());
        toolbar->settingsItemChosen (items[round], toolbar->readMenuState());
        toolbar->refreshFromProcessor();

        // Let a few blocks pick the changes up.
        for (const int target = blocks.load() + 3; blocks.load() < target;)
            std::this_thread::yield();
    }

    stop.store (true);
    audio.join();
    EXPECT_TRUE (finite);
    EXPECT_EQ (processor->oversamplingFactor.load(), 2);
    // The last round, 7, set B's IN to 7 - 4 = 3 dB, and the copy then carried it into A.
    EXPECT_NEAR (processor->parameterSets[0].InLevel.load(), 3.0, 1e-5); // B's level, copied into A
}
