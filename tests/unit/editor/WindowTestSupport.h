#pragma once

#include "editor/EditorSeams.h"

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <gtest/gtest.h>

#include <functional>
#include <optional>
#include <vector>

// Replaces the window's platform seams for one test: links and documents are
// recorded instead of opened, a shown menu waits for the test to choose, and the
// monitor is a fixed area. Restores the real seams afterwards.
class EditorSeamRecorder
{
public:
    EditorSeamRecorder()
        : savedOpenUrl (EditorSeams::openUrl), savedOpenFile (EditorSeams::openFile),
          savedShowMenu (EditorSeams::showMenu), savedUsableArea (EditorSeams::usableArea)
    {
        EditorSeams::openUrl = [this] (const juce::URL& url) { openedUrls.push_back (url.toString (true)); };
        EditorSeams::openFile = [this] (const juce::File& file) { openedFiles.push_back (file); };
        EditorSeams::showMenu = [this] (const juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> onResult)
        {
            // Its items only: the recorder outlives the look-and-feel the menu was given.
            shownMenu = menu;
            shownMenu->setLookAndFeel (nullptr);
            menuTarget = &target;
            pendingResult = std::move (onResult);
        };
        EditorSeams::usableArea = [this] (const juce::Component&) { return monitorArea; };
    }

    ~EditorSeamRecorder()
    {
        EditorSeams::openUrl = savedOpenUrl;
        EditorSeams::openFile = savedOpenFile;
        EditorSeams::showMenu = savedShowMenu;
        EditorSeams::usableArea = savedUsableArea;
    }

    // Answers the menu shown last, as the user's choice would (0 = dismissed).
    void choose (int itemId)
    {
        ASSERT_TRUE (pendingResult != nullptr) << "no menu is waiting for a choice";
        auto callback = std::move (pendingResult);
        pendingResult = nullptr;
        callback (itemId);
    }

    std::vector<juce::String> openedUrls;
    std::vector<juce::File> openedFiles;
    std::optional<juce::PopupMenu> shownMenu;
    juce::Component* menuTarget = nullptr;
    std::optional<juce::Rectangle<int>> monitorArea { juce::Rectangle<int> (0, 0, 3840, 2160) };

private:
    std::function<void (int)> pendingResult;
    decltype (EditorSeams::openUrl) savedOpenUrl;
    decltype (EditorSeams::openFile) savedOpenFile;
    decltype (EditorSeams::showMenu) savedShowMenu;
    decltype (EditorSeams::usableArea) savedUsableArea;
};

// One menu row as the user sees it; "sub" rows carry their submenu's rows.
struct MenuRow
{
    juce::String text;
    int id = 0;
    bool ticked = false;
    bool enabled = true;
    bool separator = false;
    std::vector<MenuRow> sub;
};

inline std::vector<MenuRow> menuRows (const juce::PopupMenu& menu)
{
    std::vector<MenuRow> rows;
    for (juce::PopupMenu::MenuItemIterator it (menu); it.next();)
    {
        const auto& item = it.getItem();
        MenuRow row { item.text, item.itemID, item.isTicked, item.isEnabled, item.isSeparator, {} };
        if (item.subMenu != nullptr)
            row.sub = menuRows (*item.subMenu);
        rows.push_back (std::move (row));
    }
    return rows;
}

// Runs the message loop for a while: posted clicks, timers and async updates.
inline void pumpMessages (int ms = 20)
{
    juce::MessageManager::getInstance()->runDispatchLoopUntil (ms);
}

// Collects the framework's assertion reports (this test program logs them in every
// build type) while it lives.
struct AssertionRecorder : juce::Logger
{
    AssertionRecorder() { juce::Logger::setCurrentLogger (this); }
    ~AssertionRecorder() override { juce::Logger::setCurrentLogger (nullptr); }

    void logMessage (const juce::String& message) override
    {
        if (message.startsWith ("JUCE Assertion failure"))
            reports.add (message);
    }

    juce::StringArray reports;
};

// Runs the message loop until the condition holds or two seconds have passed; whether it holds.
inline bool pumpMessagesUntil (const std::function<bool()>& condition)
{
    for (int ms = 0; ms < 2000 && ! condition(); ms += 5)
        pumpMessages (5);
    return condition();
}

// Renders into a transparent ARGB image.
inline juce::Image renderImage (int width, int height, const std::function<void (juce::Graphics&)>& draw)
{
    juce::Image image (juce::Image::ARGB, width, height, true);
    juce::Graphics g (image);
    draw (g);
    return image;
}

inline bool coloursNear (juce::Colour a, juce::Colour b, int tolerance = 2)
{
    return std::abs (a.getRed() - b.getRed()) <= tolerance && std::abs (a.getGreen() - b.getGreen()) <= tolerance
        && std::abs (a.getBlue() - b.getBlue()) <= tolerance && std::abs (a.getAlpha() - b.getAlpha()) <= tolerance;
}

// What a host hears from the processor: parameter writes, gestures and change notices.
struct HostEventRecorder : juce::AudioProcessorListener
{
    explicit HostEventRecorder (juce::AudioProcessor& p) : processor (p) { processor.addListener (this); }
    ~HostEventRecorder() override { processor.removeListener (this); }

    void audioProcessorParameterChanged (juce::AudioProcessor*, int index, float value) override
    {
        events.add ("value " + juce::String (index) + " " + juce::String (value));
    }
    void audioProcessorParameterChangeGestureBegin (juce::AudioProcessor*, int index) override
    {
        events.add ("begin " + juce::String (index));
    }
    void audioProcessorParameterChangeGestureEnd (juce::AudioProcessor*, int index) override
    {
        events.add ("end " + juce::String (index));
    }
    void audioProcessorChanged (juce::AudioProcessor*, const ChangeDetails&) override { events.add ("changed"); }

    juce::AudioProcessor& processor;
    juce::StringArray events;
};
