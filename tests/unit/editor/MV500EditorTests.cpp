/*
 * Tests the editor window: how its size follows the stored zoom and the monitor, how its four
 * children are placed and stacked, the settings menu's zoom and about items, the about card, and
 * parameter lookups and host highlights routed to the toolbar or the main panel. The fixture's
 * seams object holds the monitor area the editor sees, picks menu items and records the links the
 * editor asks to open. Editors are built directly or through the processor's editor factory. The
 * last tests open real menus or run a second thread, so that sanitizers can watch object lifetimes
 * and the interplay of threads.
 */
#include "EditorTestSupport.h"
#include "WindowTestSupport.h"
#include "editor/MV500Editor.h"
#include "plugin/EditorFactory.h"
#include "unit/ProcessorTestUtils.h"

#include <limits>
#include <thread>

namespace
{
class MV500EditorTest : public ::testing::Test
{
protected:
    // The zoom is stored before the editor is made, because the size checks below depend on the
    // value the editor finds when it is constructed.
    std::unique_ptr<MV500Editor> open (float zoom)
    {
        processor.uiZoom.store (zoom);
        return std::make_unique<MV500Editor> (processor);
    }

    // Every component below the given one, depth first.
    static void forEachDescendant (juce::Component& parent, const std::function<void (juce::Component&)>& visit)
    {
        for (auto* child : parent.getChildren())
        {
            visit (*child);
            forEachDescendant (*child, visit);
        }
    }

    EditorSeamRecorder seams;
    Mv500AudioProcessor processor;
};
} // namespace

TEST_F (MV500EditorTest, SizeFollowsTheZoomWithinEightyPercentOfTheMonitor)
{
    // Sizes keep the 1436 by 651 shape and are the zoomed size unless that passes 80% of the
    // monitor. On 1280 by 777 the width limit is 1024, so zoom 0.8 (1148 wide) and above are cut
    // to 1024 by 464 (1024 × 651 / 1436 ≈ 464.2). Zoom 0.7 gives 1005, which already fits, so it
    // is the same on both monitors.
    struct Case { float zoom; juce::Rectangle<int> monitor; int width, height; };
    const juce::Rectangle<int> large (0, 0, 3840, 2160), small (0, 0, 1280, 777);
    const Case cases[] = {
        { 0.7f, large, 1005, 455 }, { 0.8f, large, 1148, 520 }, { 0.9f, large, 1292, 585 }, { 1.0f, large, 1436, 651 },
        { 0.7f, small, 1005, 455 }, { 0.8f, small, 1024, 464 }, { 0.9f, small, 1024, 464 }, { 1.0f, small, 1024, 464 },
    };
    for (const auto& c : cases)
    {
        // Each case sets the monitor first and builds a new editor, so no size carries over from
        // the case before.
        seams.monitorArea = c.monitor;
        const auto editor = open (c.zoom);
        EXPECT_EQ (editor->getWidth(), c.width) << c.zoom << " on " << c.monitor.toString();
        EXPECT_EQ (editor->getHeight(), c.height) << c.zoom << " on " << c.monitor.toString();
    }

    // A zoom that is no number opens at full size.
    seams.monitorArea = large;
    // NaN and infinity both fall back to the zoom-1.0 size, here on the large monitor where
    // nothing limits it.
    for (const float broken : { std::numeric_limits<float>::quiet_NaN(), std::numeric_limits<float>::infinity() })
        EXPECT_EQ (open (broken)->getLocalBounds(), juce::Rectangle<int> (0, 0, 1436, 651)) << broken;

    // No display known (the headless LV2 build step): the full size.
    seams.monitorArea.reset();
    EXPECT_EQ (open (1.0f)->getLocalBounds(), juce::Rectangle<int> (0, 0, 1436, 651));
}

TEST_F (MV500EditorTest, ChildrenStackFromTopToBottomWithTheCardOverTheMiddle)
{
    // The toolbar and the bottom bar stay 24 pixels high at every zoom and the panel takes the
    // rest: 651 − 48 = 603 at full size and 455 − 48 = 407 at 0.7. The 450 by 300 card keeps its
    // size and is centred, e.g. (1436 − 450) / 2 = 493.
    struct Case { float zoom; juce::Rectangle<int> toolbar, panel, bar, about; };
    const Case cases[] = {
        { 1.0f, { 0, 0, 1436, 24 }, { 0, 24, 1436, 603 }, { 0, 627, 1436, 24 }, { 493, 176, 450, 300 } },
        { 0.7f, { 0, 0, 1005, 24 }, { 0, 24, 1005, 407 }, { 0, 431, 1005, 24 }, { 277, 78, 450, 300 } },
    };
    for (const auto& c : cases)
    {
        const auto editor = open (c.zoom);
        EXPECT_EQ (editor->getToolbar().getBounds(), c.toolbar);
        EXPECT_EQ (editor->getMainPanel().getBounds(), c.panel);
        EXPECT_EQ (editor->getSornBar().getBounds(), c.bar);
        EXPECT_EQ (editor->getAbout().getBounds(), c.about);
        EXPECT_FALSE (editor->getAbout().isVisible());

        // In creation order, the card last and so on top.
        const auto& children = editor->getChildren();
        // Exactly four children. The card at index 3 is painted last and hit-tested first.
        ASSERT_EQ (children.size(), 4);
        EXPECT_EQ (children[0], &editor->getSornBar());
        EXPECT_EQ (children[1], &editor->getToolbar());
        EXPECT_EQ (children[2], &editor->getMainPanel());
        EXPECT_EQ (children[3], &editor->getAbout());
    }
}

TEST_F (MV500EditorTest, ZoomItemResizesTheWindowAtOnce)
{
    const auto editor = open (1.0f);
    // The menu opens through the message loop, so messages are pumped before an item is chosen.
    editor->getToolbar().getSettingsButton().triggerClick();
    pumpMessages();
    // Item 21 must give the same 1005 by 455 as opening at 0.7, and the children must be laid out
    // again in the same step: the bar's top is 455 − 24 = 431.
    seams.choose (21);
    EXPECT_EQ (editor->getLocalBounds(), juce::Rectangle<int> (0, 0, 1005, 455));
    EXPECT_EQ (editor->getToolbar().getWidth(), 1005);
    EXPECT_EQ (editor->getSornBar().getY(), 431);
}

TEST_F (MV500EditorTest, AboutShowsFromTheMenuAndHidesOnAClickOutsideTheLink)
{
    const auto editor = open (1.0f);
    auto& about = editor->getAbout();

    editor->getToolbar().getSettingsButton().triggerClick();
    pumpMessages();
    seams.choose (TopToolbar::aboutItem);
    EXPECT_TRUE (about.isVisible());

    // Texts and the link; clicks on a label reach the card, clicks on the link do not.
    EXPECT_EQ (about.getVersionLabel().getText(), "Corvane QX-230 v. 1.1.0");
    EXPECT_EQ (about.getVersionLabel().getBounds(), juce::Rectangle<int> (168, 24, 150, 24));
    EXPECT_EQ (about.getLinkButton().getBounds(), juce::Rectangle<int> (109, 272, 232, 24));
    EXPECT_EQ (about.getLinkButton().getButtonText(), "http://www.corvane.example");
    // Points on the version label and on the text lower down return the card itself, so those
    // clicks reach the card's own mouse handling. Only the point inside the link's 109..341 by
    // 272..296 bounds returns the button.
    EXPECT_EQ (about.getComponentAt (200, 36), &about);
    EXPECT_EQ (about.getComponentAt (200, 100), &about); // the roles
    EXPECT_EQ (about.getComponentAt (225, 284), &about.getLinkButton());

    // Clicking the link records its URL through the seams and leaves the card shown.
    about.getLinkButton().triggerClick();
    pumpMessages();
    EXPECT_EQ (seams.openedUrls, (std::vector<juce::String> { "http://www.corvane.example" }));
    EXPECT_TRUE (about.isVisible());

    // Only dialog 0 exists.
    editor->hideDialog (1);
    EXPECT_TRUE (about.isVisible());

    // A mouse-up at (30, 30), away from the link, is delivered straight to the card and hides it.
    about.mouseUp (juce::MouseEvent (juce::Desktop::getInstance().getMainMouseSource(), { 30.0f, 30.0f }, {}, 0.0f, 0.0f,
                                     0.0f, 0.0f, 0.0f, &about, &about, juce::Time(), { 30.0f, 30.0f }, juce::Time(), 1, false));
    EXPECT_FALSE (about.isVisible());

    // showDialog and hideDialog act on the about id alone; id 1 changes nothing in either
    // direction.
    editor->showDialog (1);
    EXPECT_FALSE (about.isVisible());
    editor->showDialog (DialogListener::cAboutDialogId);
    EXPECT_TRUE (about.isVisible());
    editor->hideDialog (DialogListener::cAboutDialogId);
    EXPECT_FALSE (about.isVisible());
}

TEST_F (MV500EditorTest, AboutCardIsRoundedAndDrawsItsPictures)
{
    // The card is built on its own, outside any editor. The snapshot keeps transparency, so the
    // corners at (0, 0) and (449, 299) read alpha 0 and the centre reads alpha 255.
    About about;
    const auto image = about.createComponentSnapshot (about.getLocalBounds(), true, 1.0f);
    EXPECT_EQ (image.getPixelAt (0, 0).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (449, 299).getAlpha(), 0);
    EXPECT_EQ (image.getPixelAt (225, 150).getAlpha(), 255);
    EXPECT_GT (image.getPixelAt (60, 99).getBrightness(), 0.5f) << "developer's logo"; // white logo over a dark card
}

TEST_F (MV500EditorTest, NoChildTakesKeyboardFocus)
{
    const auto editor = open (1.0f);
    // More than 70 visits show that the walk reached into the main panel, which alone has 73
    // children.
    int children = 0;
    forEachDescendant (*editor, [&children] (juce::Component& c)
    {
        ++children;
        EXPECT_FALSE (c.getWantsKeyboardFocus()) << c.getName() << " " << typeid (c).name();
    });
    EXPECT_GT (children, 70);
}

TEST_F (MV500EditorTest, HostHighlightsAndParameterQueriesReachThePanelThatHoldsTheControl)
{
    const auto editor = open (1.0f);
    auto& toolbar = editor->getToolbar();
    auto& panel = editor->getMainPanel();

    // The knob is found through the panel's own parameter lookup rather than by child position.
    juce::Component* knob = nullptr;
    for (auto* child : panel.getChildren())
        if (panel.getParameterIndexForControl (child) == kLowAttenGain)
            knob = child;
    ASSERT_NE (knob, nullptr);

    EXPECT_EQ (editor->getControlParameterIndex (toolbar.getInSlider()), kInLevel);
    EXPECT_EQ (editor->getControlParameterIndex (toolbar.getOutSlider()), kOutLevel);
    EXPECT_EQ (editor->getControlParameterIndex (*knob), kLowAttenGain);
    // Controls bound to no parameter return -1, both inside the toolbar and for the card.
    EXPECT_EQ (editor->getControlParameterIndex (toolbar.getInLabel()), -1);
    EXPECT_EQ (editor->getControlParameterIndex (editor->getAbout()), -1);

    // The editor hands each highlight only to the child that holds the parameter, so each map gets
    // one entry. Switching kInLevel off removes it from the toolbar and leaves the panel's entry.
    editor->setControlHighlight ({ kInLevel, true, juce::Colours::red });
    editor->setControlHighlight ({ kLowAttenGain, true, juce::Colours::blue });
    EXPECT_EQ (toolbar.getControlHighlights().size(), 1u);
    EXPECT_EQ (toolbar.getControlHighlights().count (kInLevel), 1u);
    EXPECT_EQ (panel.getControlHighlights().size(), 1u);
    EXPECT_EQ (panel.getControlHighlights().at (kLowAttenGain).bounds, knob->getBounds());

    editor->setControlHighlight ({ kInLevel, false, {} });
    EXPECT_TRUE (toolbar.getControlHighlights().empty());
    EXPECT_EQ (panel.getControlHighlights().size(), 1u);
}

TEST_F (MV500EditorTest, ProcessorCreatesTheProductsWindow)
{
    // The factory is installed first, because createEditor builds the window through it.
    installEditorFactory();
    std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
    auto* window = dynamic_cast<MV500Editor*> (editor.get());
    ASSERT_NE (window, nullptr);
    EXPECT_EQ (window->getLocalBounds(), juce::Rectangle<int> (0, 0, 1436, 651));
}

// The menus are shown for real here, asynchronously, and the window is closed under
// them as a host may close it. Run under AddressSanitizer in CI. A real menu closes
// when another program takes the focus: CTest runs this on a display of its own.
TEST (EditorMenus, OpenMenusCloseWithTheirWindowAndOnlyThose)
{
    // Collects assertion reports raised during the test; the last check requires none.
    AssertionRecorder assertions;
    auto& desktop = juce::Desktop::getInstance();
    const int windowsBefore = desktop.getNumComponents();
    using Window = juce::Component::SafePointer<juce::Component>;
    // A SafePointer clears itself when its component is deleted, which is why later checks count
    // null as closed.
    auto newestWindow = [&desktop] { return Window (desktop.getComponent (desktop.getNumComponents() - 1)); };
    auto openMenu = [&] (juce::Button& button)
    {
        const int before = desktop.getNumComponents();
        button.triggerClick();
        // Waits until the desktop gains a window. An empty pointer means no menu appeared.
        return pumpMessagesUntil ([&] { return desktop.getNumComponents() > before; }) ? newestWindow() : Window();
    };

    Mv500AudioProcessor processor, otherProcessor;
    auto editor = std::make_unique<MV500Editor> (processor);
    auto otherEditor = std::make_unique<MV500Editor> (otherProcessor);

    // The other editor's menu opens first and must survive when the first editor closes.
    const auto othersMenu = openMenu (otherEditor->getSornBar().getMenuButton());
    const auto barMenu = openMenu (editor->getSornBar().getMenuButton());
    const auto settingsMenu = openMenu (editor->getToolbar().getSettingsButton());
    ASSERT_TRUE (othersMenu != nullptr && barMenu != nullptr && settingsMenu != nullptr);

    // Down to "Calibration" (past "About..." and the separator) and into its submenu.
    for (const int key : { juce::KeyPress::downKey, juce::KeyPress::downKey, juce::KeyPress::rightKey })
        settingsMenu->keyPressed (juce::KeyPress (key));
    // Three menus plus the submenu make four new desktop windows.
    ASSERT_EQ (desktop.getNumComponents(), windowsBefore + 4) << "no submenu opened";
    const auto submenu = newestWindow();
    for (const auto& menu : { othersMenu, barMenu, settingsMenu, submenu })
        ASSERT_TRUE (menu->isVisible());

    // Destroying the editor while its two menus and the submenu are open, as a host closing the
    // window would.
    editor.reset();
    for (const auto& menu : { barMenu, settingsMenu, submenu })
        EXPECT_TRUE (menu == nullptr || ! menu->isVisible());
    EXPECT_TRUE (othersMenu->isVisible());

    // Closed menus may leave the desktop only once messages run. Afterwards just the other
    // editor's menu remains.
    EXPECT_TRUE (pumpMessagesUntil ([&] { return desktop.getNumComponents() == windowsBefore + 1; }));

    otherEditor.reset();
    EXPECT_TRUE (pumpMessagesUntil ([&] { return desktop.getNumComponents() == windowsBefore; }));
    EXPECT_TRUE (assertions.reports.isEmpty()) << assertions.reports.joinIntoString ("\n");
}

// Run under ThreadSanitizer in CI: a host creating another instance installs the
// factory on its own thread while this instance's window is being made.
TEST_F (MV500EditorTest, FactoryInstalledConcurrentlyWithWindowCreation)
{
    // One install before the thread starts, so the first createEditor already finds a factory.
    installEditorFactory();
    std::atomic<bool> stop { false };
    // The thread installs the factory again and again until stop is set, racing the editor
    // creation below.
    std::thread host ([&stop]
    {
        while (! stop.load())
            installEditorFactory();
    });

    for (int i = 0; i < 3; ++i)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditor());
        EXPECT_NE (dynamic_cast<MV500Editor*> (editor.get()), nullptr);
    }

    stop.store (true);
    host.join();
}

// Run under ThreadSanitizer in CI: the window the processor makes for a host is opened,
// worked through its controls (a panel button, a knob, the set buttons and a copy) and
// closed, again and again, while the audio thread renders.
TEST_F (MV500EditorTest, OpenedUsedAndClosedConcurrentlyWithRendering)
{
    installEditorFactory();
    processor.prepareToPlay (48000.0, 128);
    // Renders blocks of 128 samples on its own thread until stop() is called, after prepareToPlay
    // has set the rate and block size.
    testutil::RenderingThread audio (processor, 128);

    constexpr int rounds = 30;
    for (int round = 0; round < rounds; ++round)
    {
        std::unique_ptr<juce::AudioProcessorEditor> editor (processor.createEditorIfNeeded());
        auto& window = dynamic_cast<MV500Editor&> (*editor);

        auto& toolbar = window.getToolbar();
        // Even rounds select set A and odd rounds select set B.
        toolbar.buttonClicked (round % 2 == 0 ? &toolbar.getAButton() : &toolbar.getBButton());
        auto& panel = window.getMainPanel();
        // Value index 1 + round % 4 cycles through buttons 1..4 of the group.
        edittest::click (*panel.findChoiceButton (kLowBoostFreq, 1 + round % 4));
        auto& knob = *panel.findSlider (kLowBoostGain);
        {
            // The drag notification brackets setValue so that the change reaches the host as one
            // gesture.
            juce::Slider::ScopedDragNotification drag (knob);
            knob.setValue ((double) (round % 41) / 40.0, juce::sendNotificationSync);
        }
        // A copy runs every fifth round, rounds 4, 9, …, 29, in the direction of the set just
        // selected.
        if (round % 5 == 4)
            toolbar.buttonClicked (round % 2 == 0 ? &toolbar.getCopyAToBButton() : &toolbar.getCopyBToAButton());
        pumpMessages (100); // the panel and toolbar polls run
        // The processor is told before the editor is deleted, in the same order as a host.
        processor.editorBeingDeleted (editor.get()); // as the host's wrapper does
        editor.reset();
        pumpMessages (5);
    }
    audio.stop();

    EXPECT_FALSE (audio.sawNonFinite());
    EXPECT_GT (audio.blocksRendered(), rounds);
    // The last round is 29, which is odd, so set B (index 1) is current. Its frequency is 1 + 29 %
    // 4 = 2. The knob value is 29 / 40, stored as 29 × 0.5 = 14.5 dB, because each of the 40 knob
    // steps is 0.5 dB.
    EXPECT_EQ (processor.currentSetIndex.load(), (rounds - 1) % 2);
    EXPECT_EQ (processor.currentSet().LowBoostFreq.load(), 1 + (rounds - 1) % 4);
    EXPECT_EQ (processor.currentSet().LowBoostGain.load(), (double) ((rounds - 1) % 41) * 0.5);
}
