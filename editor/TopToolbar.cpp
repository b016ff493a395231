/*
 * Builds the top strip's buttons and level knobs and binds the two knobs to the input and output
 * level parameters. It keeps the strip in step with the processor by polling while visible. Knob
 * drags reach the host as gestures around normalised values, and the A/B buttons switch the
 * processor's live set. The settings menu runs in three steps: readMenuState takes a snapshot on
 * click, createSettingsMenu builds the menu from it, and settingsItemChosen later acts on the
 * chosen id with that same snapshot.
 */
#include "TopToolbar.h"

#include "EditorSeams.h"
#include "ImageButtons.h"
#include "Labels.h"
#include "ZoomableUI.h"

namespace
{
// Id of the one MultiTimer this strip runs; timerCallback ignores any other id.
constexpr int refreshTimer = 0;
constexpr int inLevelIndex = kInLevel;
constexpr int outLevelIndex = kOutLevel;
// Index i here, in oversamplingTexts and in item firstOversamplingItem + i names the same choice;
// factor 1 is shown as Off.
constexpr int oversamplingFactors[] = { 1, 2, 4, 8, 16 };
// Parallel to zoomTexts and to items firstZoomItem + i. The menu ticks a step by exact float
// equality, so a stored zoom is ticked only when it holds one of these literals.
constexpr float zoomSteps[] = { 0.7f, 0.8f, 0.9f, 1.0f };
constexpr const char* zoomTexts[] = { "70 %", "80 %", "90 %", "100 %" };
constexpr const char* oversamplingTexts[] = { "Off", "2x", "4x", "8x", "16x" };

std::unique_ptr<juce::Slider> makeLevelSlider()
{
    auto slider = std::make_unique<juce::Slider> ("new slider");
    // In dB: -10..10 in 0.1 steps, which sliderValueChanged maps onto the parameter's 0..1 range.
    slider->setRange (-10.0, 10.0, 0.1);
    slider->setSliderStyle (juce::Slider::RotaryVerticalDrag);
    slider->setTextBoxStyle (juce::Slider::TextBoxRight, false, 40, 20);
    slider->setColour (juce::Slider::trackColourId, juce::Colours::white);
    slider->setColour (juce::Slider::rotarySliderFillColourId, juce::Colours::white);
    slider->setColour (juce::Slider::rotarySliderOutlineColourId, juce::Colour (0x66000000));
    slider->setColour (juce::Slider::textBoxTextColourId, juce::Colour (0xFF595959));
    slider->setColour (juce::Slider::textBoxBackgroundColourId, juce::Colours::black);
    slider->setColour (juce::Slider::textBoxHighlightColourId, juce::Colour (0xFF12B9FF));
    return slider;
}

// The calibration in whole dB as the menu shows it (-100 for none).
int calibrationDbForMenu (double factor)
{
    // The factor is taken relative to this reference, converted with 20 log10 and rounded half up:
    // a factor equal to the reference gives 0, ten times it gives 20. Zero, negative and NaN
    // factors all fail c > 0.
    const auto c = factor / 1.1523716865;
    if (! (c > 0.0))
        return -100;

    // Bounded so that a corrupt value cannot overflow the conversion.
    return (int) std::floor (juce::jlimit (-100.0, 1000.0, 20.0 * std::log10 (c)) + 0.5);
}

juce::String withDefaultMark (const juce::String& text, bool isDefault)
{
    return isDefault ? text + " (default)" : text;
}
} // namespace

TopToolbar::TopToolbar (Mv500AudioProcessor* p)
{
    NeskMenu::setOwnerColours (lnf);

    auto addButton = [this] (std::unique_ptr<juce::ImageButton>& button, const juce::Image& normal,
                             const juce::Image& over, const juce::Image& down)
    {
        button = ImageButtons::make (normal, over, down);
        addAndMakeVisible (*button);
        button->addListener (this);
    };

    addButton (settingsButton, QX230_PICTURE (toolbar_settings_png), QX230_PICTURE (toolbar_settings_over_png),
               QX230_PICTURE (toolbar_settings_down_png));
    addButton (aButton, QX230_PICTURE (toolbar_a_png), QX230_PICTURE (toolbar_a_over_png), QX230_PICTURE (toolbar_a_down_png));
    addButton (copyAToBButton, QX230_PICTURE (toolbar_copy_a_to_b_png), QX230_PICTURE (toolbar_copy_a_to_b_over_png),
               QX230_PICTURE (toolbar_copy_a_to_b_down_png));
    addButton (bButton, QX230_PICTURE (toolbar_b_png), QX230_PICTURE (toolbar_b_over_png), QX230_PICTURE (toolbar_b_down_png));
    addButton (copyBToAButton, QX230_PICTURE (toolbar_copy_b_to_a_png), QX230_PICTURE (toolbar_copy_b_to_a_over_png),
               QX230_PICTURE (toolbar_copy_b_to_a_down_png));

    auto makeLevel = [this] (std::unique_ptr<juce::Label>& label, const char* caption, std::unique_ptr<juce::Slider>& slider)
    {
        label = makeCaption (*this, caption, juce::Font::plain, juce::Justification::centredLeft,
                             juce::Colour (0xC5FFFFFF), juce::Colours::white);
        slider = makeLevelSlider();
        // The knob draws with levelKnobLook, a member, so the slider must be released before it;
        // the destructor does that.
        slider->setLookAndFeel (&levelKnobLook);
        addAndMakeVisible (*slider);
        slider->addListener (this);
    };
    makeLevel (inLabel, "IN", inSlider);
    makeLevel (outLabel, "OUT", outSlider);

    processor = p;

    // Double-clicking a knob returns it to 0 dB, which sliderValueChanged sends as 0.5.
    inSlider->setDoubleClickReturnValue (true, 0.0);
    outSlider->setDoubleClickReturnValue (true, 0.0);

    // Binding the knobs lets drags be framed in gestures and lets the host's control highlight
    // find them.
    addControl (inLevelIndex, inSlider.get());
    addControl (outLevelIndex, outSlider.get());

    // Comes last because setting the size runs resized, which dereferences every child created
    // above.
    setSize (540, 24);
}

TopToolbar::~TopToolbar()
{
    // The timer stops first so no refresh touches children being released; they all go before lnf
    // and levelKnobLook, which they draw with.
    stopTimer (refreshTimer);
    settingsButton.reset();
    aButton.reset();
    copyAToBButton.reset();
    bButton.reset();
    copyBToAButton.reset();
    inLabel.reset();
    inSlider.reset();
    outLabel.reset();
    outSlider.reset();
}

void TopToolbar::visibilityChanged()
{
    // When shown, the strip refreshes at once and then polls every 50 ms; when hidden, polling
    // stops.
    pollWhileVisible (*this, refreshTimer, 50);
}

void TopToolbar::paint (juce::Graphics& g)
{
    g.fillAll (juce::Colours::black);
}

void TopToolbar::resized()
{
    aButton->setBounds (0, 0, 24, 24);
    copyAToBButton->setBounds (24, 0, 24, 24);
    // Both copy buttons share one place; refreshFromProcessor shows only the one leading away from
    // the current set.
    copyBToAButton->setBounds (24, 0, 24, 24);
    bButton->setBounds (48, 0, 24, 24);
    inLabel->setBounds (200, 0, 24, 24);
    inSlider->setBounds (224, 0, 68, 24);
    outLabel->setBounds (304, 0, 32, 24);
    outSlider->setBounds (336, 0, 68, 24);
    settingsButton->setBounds (getWidth() - 24, 0, 24, 24);

    // Runs after the children are placed, because it recomputes the highlight brackets from their
    // new bounds.
    NeskUI::resized();
}

void TopToolbar::timerCallback (int timerId)
{
    if (timerId == refreshTimer)
        refreshFromProcessor();
}

void TopToolbar::refreshFromProcessor()
{
    if (processor == nullptr)
        return;

    // Clamped so that parameterSets is indexed only with 0 or 1, whatever the stored index holds.
    const int s = juce::jlimit (0, 1, processor->currentSetIndex.load());
    const bool bIsCurrent = s == 1;

    aButton->setToggleState (! bIsCurrent, juce::dontSendNotification);
    bButton->setToggleState (bIsCurrent, juce::dontSendNotification);
    copyAToBButton->setVisible (! bIsCurrent);
    copyBToAButton->setVisible (bIsCurrent);

    const auto& set = processor->parameterSets[s];
    // Without dontSendNotification, each poll would reach sliderValueChanged and send the value
    // back to the host as an edit.
    inSlider->setValue (set.InLevel.load(), juce::dontSendNotification);
    outSlider->setValue (set.OutLevel.load(), juce::dontSendNotification);
}

void TopToolbar::sliderDragStarted (juce::Slider* slider)
{
    // A slider not bound with addControl gives -1 and starts no gesture.
    if (const int index = getParameterIndexForControl (slider); index >= 0)
        beginGesture (index);
}

void TopToolbar::sliderDragEnded (juce::Slider* slider)
{
    if (const int index = getParameterIndexForControl (slider); index >= 0)
        endGesture (index);
}

void TopToolbar::sliderValueChanged (juce::Slider* slider)
{
    const int index = slider == inSlider.get() ? inLevelIndex : (slider == outSlider.get() ? outLevelIndex : -1);
    // Maps -10..10 dB onto 0..1: 3.0 dB gives 3 / 20 + 0.5 = 0.65, and -10 dB gives 0.
    if (index >= 0)
        sendValue (index, (float) (slider->getValue() / 20.0 + 0.5));
}

void TopToolbar::selectSet (int index)
{
    // No null check here, because the only caller, buttonClicked, returns first when processor is
    // null.
    processor->selectSet (index);
    // Switching sets changes the live values, so the host display is updated and the strip
    // refreshes now rather than on the next tick.
    processor->updateHostDisplay();
    refreshFromProcessor();
}

void TopToolbar::buttonClicked (juce::Button* button)
{
    if (processor == nullptr)
        return;

    if (button == aButton.get())
    {
        selectSet (0);
    }
    else if (button == bButton.get())
    {
        selectSet (1);
    }
    else if (button == copyAToBButton.get() || button == copyBToAButton.get())
    {
        // The other set is not live: nothing to show or tell the host.
        processor->copyCurrentSetToOther();
    }
    else if (button == settingsButton.get())
    {
        // The snapshot is copied into the callback, so the choice is acted on with what the menu
        // showed. The safe pointer drops a choice that arrives after the toolbar is deleted.
        const auto state = readMenuState();
        EditorSeams::showMenu (createSettingsMenu (state), *settingsButton,
                               [toolbar = juce::Component::SafePointer<TopToolbar> (this), state] (int itemId)
                               {
                                   if (toolbar != nullptr)
                                       toolbar->settingsItemChosen (itemId, state);
                               });
    }
}

TopToolbar::MenuState TopToolbar::readMenuState()
{
    MenuState state;
    state.calibrationDb = calibrationDbForMenu (processor->currentSet().Calibration.load());
    state.oversampling = processor->oversamplingFactor.load();
    state.analog = processor->currentSet().Analog.load();
    state.zoom = processor->uiZoom.load();

    // Another instance may have saved a default since this one last looked.
    processor->appProperties.reload();
    // Without user settings, the defaults keep MenuState's initial values.
    if (auto* settings = processor->appProperties.getUserSettings())
    {
        state.defaultCalibrationDb = (int) SettingsValues::readCalibrationDb (*settings);
        state.defaultOversampling = SettingsValues::readOversampling (*settings);
        state.defaultAnalog = SettingsValues::readAnalog (*settings);
        state.defaultZoom = SettingsValues::readUiZoom (*settings);
    }

    return state;
}

juce::PopupMenu TopToolbar::createSettingsMenu (const MenuState& state)
{
    juce::PopupMenu calibration, oversampling, analog, zoom;

    for (int id = firstCalibrationItem; id < saveCalibrationItem; ++id)
    {
        // Ids 2..10 map to 16..24 dB and are labelled 4 less: id 2 is 16 dB, shown as -12 dBFS. An
        // item is ticked when it matches the current value and marked when it matches the saved
        // default.
        const int dB = id + 14;
        calibration.addItem (id, withDefaultMark ("-" + juce::String (dB - 4) + " dBFS", state.defaultCalibrationDb == dB),
                             true, state.calibrationDb == dB);
    }
    calibration.addSeparator();
    calibration.addItem (saveCalibrationItem, "Save as default");

    for (int i = 0; i < 5; ++i)
        oversampling.addItem (firstOversamplingItem + i,
                              withDefaultMark (oversamplingTexts[i], state.defaultOversampling == oversamplingFactors[i]),
                              true, state.oversampling == oversamplingFactors[i]);
    oversampling.addSeparator();
    oversampling.addItem (saveOversamplingItem, "Save as default");

    // Exactly one of On and Off is ticked, and exactly one is marked as default.
    analog.addItem (analogOnItem, withDefaultMark ("On", state.defaultAnalog), true, state.analog);
    analog.addItem (analogOffItem, withDefaultMark ("Off", ! state.defaultAnalog), true, ! state.analog);
    analog.addSeparator();
    analog.addItem (saveAnalogItem, "Save as default");

    for (int i = 0; i < 4; ++i)
        zoom.addItem (firstZoomItem + i, withDefaultMark (zoomTexts[i], state.defaultZoom == zoomSteps[i]), true,
                      state.zoom == zoomSteps[i]);
    zoom.addSeparator();
    zoom.addItem (saveZoomItem, "Save as default");

    juce::PopupMenu menu;
    menu.setLookAndFeel (&lnf);
    menu.addItem (aboutItem, "About...");
    menu.addSeparator();
    // A calibration of 18 dB reads +4 dBu at -14dBFS.
    menu.addSubMenu ("Calibration (+4 dBu at -" + juce::String (state.calibrationDb - 4) + "dBFS)", calibration);
    menu.addSubMenu ("Oversampling (" + (state.oversampling < 2 ? juce::String ("Off") : juce::String (state.oversampling) + "x") + ")",
                     oversampling);
    menu.addSubMenu ("Analog (" + juce::String (state.analog ? "On" : "Off") + ")", analog);
    menu.addSeparator();
    // %g drops trailing zeros, so a zoom of 0.9 shows as 90 %.
    menu.addSubMenu ("UI Zoom (" + juce::String::formatted ("%g", (double) (100.0f * state.zoom)) + " %)", zoom);
    return menu;
}

void TopToolbar::saveSetting (const char* key, const juce::var& value)
{
    processor->appProperties.save (key, value);
}

void TopToolbar::settingsItemChosen (int itemId, const MenuState& state)
{
    if (processor == nullptr)
        return;

    // The About dialog opens only when a dialog listener has been set.
    if (itemId == aboutItem)
    {
        if (dialogListener != nullptr)
            dialogListener->showDialog (DialogListener::cAboutDialogId);
    }
    else if (itemId >= firstCalibrationItem && itemId < saveCalibrationItem)
    {
        // Same id-to-dB rule as the menu: id 5 sets 19 dB.
        processor->setCalibrationDb (itemId + 14);
    }
    else if (itemId == saveCalibrationItem)
    {
        // Each Save item stores the snapshot taken when this menu opened, which is the value its
        // submenu's title showed.
        saveSetting (SettingsKeys::calibration, (double) state.calibrationDb);
    }
    else if (itemId >= firstOversamplingItem && itemId < saveOversamplingItem)
    {
        processor->setOversamplingFactor (oversamplingFactors[itemId - firstOversamplingItem]);
    }
    else if (itemId == saveOversamplingItem)
    {
        saveSetting (SettingsKeys::oversampling, state.oversampling);
    }
    else if (itemId == analogOnItem || itemId == analogOffItem)
    {
        processor->setAnalog (itemId == analogOnItem);
    }
    else if (itemId == saveAnalogItem)
    {
        saveSetting (SettingsKeys::analog, state.analog ? 1 : 0);
    }
    else if (itemId >= firstZoomItem && itemId < saveZoomItem)
    {
        // The zoom is stored in the processor, then applied at once when the parent is a
        // ZoomableUI.
        processor->uiZoom.store (zoomSteps[itemId - firstZoomItem]);
        if (auto* window = dynamic_cast<ZoomableUI*> (getParentComponent()))
            window->applyZoom();
    }
    else if (itemId == saveZoomItem)
    {
        saveSetting (SettingsKeys::uiZoom, (double) state.zoom);
    }
}
