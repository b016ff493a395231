#include "EditorSeams.h"

namespace EditorSeams
{
std::function<void (const juce::URL&)> openUrl = [] (const juce::URL& url)
{
    url.launchInDefaultBrowser();
};

std::function<void (const juce::File&)> openFile = [] (const juce::File& file)
{
    file.startAsProcess();
};

std::function<void (const juce::PopupMenu&, juce::Component&, std::function<void (int)>)> showMenu =
    [] (const juce::PopupMenu& menu, juce::Component& target, std::function<void (int)> onResult)
{
    // Asynchronous: a host may close the window while the menu is open, so no
    // modal loop runs inside a button handler.
    juce::PopupMenu (menu).showMenuAsync (juce::PopupMenu::Options().withTargetComponent (&target), std::move (onResult));
};

std::function<std::optional<juce::Rectangle<int>> (const juce::Component&)> usableArea =
    [] (const juce::Component& component) -> std::optional<juce::Rectangle<int>>
{
    // Without a display (the LV2 build step creates the window headless) there is no bound.
    if (auto* display = juce::Desktop::getInstance().getDisplays().getDisplayForRect (component.getScreenBounds()))
        if (! display->userArea.isEmpty())
            return display->userArea;

    return std::nullopt;
};
} // namespace EditorSeams
