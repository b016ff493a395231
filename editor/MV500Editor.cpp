/*
 * Builds the plugin window from four children: the toolbar on top, the panel in the middle, the
 * bar at the bottom, and the About card laid over them and hidden at first. The editor is the
 * toolbar's dialog listener, showing or hiding that card. Highlight and parameter lookups are
 * forwarded to the panel and the toolbar. The window size comes from the processor's zoom,
 * clamped, and limited to the monitor.
 */
#include "MV500Editor.h"

#include "EditorSeams.h"

MV500Editor::MV500Editor (Mv500AudioProcessor& p) : juce::AudioProcessorEditor (p), owner (p)
{
    sornBar = std::make_unique<SornBar>();
    addAndMakeVisible (*sornBar);
    toolbar = std::make_unique<TopToolbar> (&owner);
    addAndMakeVisible (*toolbar);
    ui = std::make_unique<MV500UI> (&owner);
    addAndMakeVisible (*ui);
    about = std::make_unique<About>();
    addAndMakeVisible (*about);

    // From here on, the toolbar's requests to show or hide the About card come back to this
    // editor.
    toolbar->dialogListener = this;
    about->setVisible (false);
    // Runs after every child is added, because it walks only the children that exist now.
    disableKeyboardFocusRecursively (this);
    // Sizing comes last, so resized lays out children that already exist.
    applyZoom();
}

MV500Editor::~MV500Editor()
{
    sornBar.reset();
    toolbar.reset();
    ui.reset();
    about.reset();
}

void MV500Editor::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void MV500Editor::resized()
{
    const int w = getWidth(), h = getHeight();
    sornBar->setBounds (0, h - 24, w, 24);
    toolbar->setBounds (0, 0, w, 24);
    ui->setBounds (0, 24, w, h - 48);
    // A touch below the middle.
    about->setBounds (juce::roundToInt ((float) w * 0.5f) - 225, juce::roundToInt ((float) h * 0.5006f) - 150, 450, 300);
}

void MV500Editor::setControlHighlight (ParameterControlHighlightInfo info)
{
    toolbar->setControlHighlight (info);
    ui->setControlHighlight (info);
}

int MV500Editor::getControlParameterIndex (juce::Component& component)
{
    // The panel is asked first; on a negative result the toolbar's answer is returned as it is.
    if (const int index = ui->getParameterIndexForControl (&component); index >= 0)
        return index;

    return toolbar->getParameterIndexForControl (&component);
}

void MV500Editor::showDialog (int dialogId)
{
    if (dialogId == cAboutDialogId)
        about->setVisible (true);
}

void MV500Editor::hideDialog (int dialogId)
{
    if (dialogId == cAboutDialogId)
        about->setVisible (false);
}

void MV500Editor::applyZoom()
{
    // Computed in single precision as the sizes were chosen; a corrupt zoom cannot overflow.
    auto zoom = owner.uiZoom.load();
    if (! std::isfinite (zoom))
        zoom = 1.0f;
    // Non-finite zoom was replaced by 1 above; clamping to 0..16 keeps fullWidth * zoom far below
    // int overflow.
    zoom = juce::jlimit (0.0f, 16.0f, zoom);

    int width = (int) ((float) fullWidth * zoom);
    int height = (int) ((float) fullHeight * zoom);

    // No display known (the LV2 build step makes the window headless): no bound.
    if (const auto area = EditorSeams::usableArea (*this))
    {
        const double W = area->getWidth(), H = area->getHeight();
        const double aspect = 2.2058371735791091; // 1436 / 651
        // Each side is capped at 80% of the largest box with this aspect ratio that fits the
        // monitor. On a 1920 by 1080 area, 1080 * 2.206 = 2382 exceeds 1920, so width caps at 1536
        // and height at 0.8 * 870 = 696.
        width = juce::jmin (width, (int) (0.8 * juce::jmin (H * aspect, W)));
        height = juce::jmin (height, (int) (0.8 * juce::jmin (W / aspect, H)));
    }

    setSize (width, height);
}

void MV500Editor::disableKeyboardFocusRecursively (juce::Component* component)
{
    for (auto* child : component->getChildren())
    {
        child->setWantsKeyboardFocus (false);
        disableKeyboardFocusRecursively (child);
    }
}
