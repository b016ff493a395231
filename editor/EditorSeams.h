#pragma once

#include <juce_gui_basics/juce_gui_basics.h>

#include <functional>
#include <optional>

// The platform facilities the window reaches through replaceable functions, so that
// tests open no browser or viewer, run no menu's event loop and choose the monitor.
// Message thread only.
namespace EditorSeams
{
// Opens a web page in the default browser.
extern std::function<void (const juce::URL&)> openUrl;

// Opens a document in the application the system associates with it.
extern std::function<void (const juce::File&)> openFile;

// Shows a menu attached to a component and reports the chosen item id later
// (0 when it was dismissed). The callback never runs before this returns.
extern std::function<void (const juce::PopupMenu&, juce::Component& target, std::function<void (int)> onResult)> showMenu;

// The usable area of the monitor that holds the component; none when no display is known.
extern std::function<std::optional<juce::Rectangle<int>> (const juce::Component&)> usableArea;
} // namespace EditorSeams
