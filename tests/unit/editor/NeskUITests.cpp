#include "editor/NeskUI.h"
#include "processor/Mv500AudioProcessor.h"

#include <gtest/gtest.h>

namespace
{
// The framework hands every repaint of a component to its cached image: a request
// for the whole component arrives as invalidateAll, one for a part (a child that
// moved) as invalidate.
struct RepaintCounter : juce::CachedComponentImage
{
    explicit RepaintCounter (int& counter) : wholeRepaints (counter) {}
    void paint (juce::Graphics&) override {}
    bool invalidateAll() override { ++wholeRepaints; return true; }
    bool invalidate (const juce::Rectangle<int>&) override { return true; }
    void releaseResources() override {}

    int& wholeRepaints;
};

struct Panel : NeskUI<Mv500AudioProcessor>
{
    juce::Component a, b, c, unbound;
    int repaints = 0; // whole-panel repaints since construction

    Panel()
    {
        for (auto* child : { &a, &b, &c, &unbound })
            addAndMakeVisible (child);
        setSize (200, 100);
        setVisible (true); // a hidden component drops its repaints
        setCachedComponentImage (new RepaintCounter (repaints));
        repaints = 0;
        addControl (3, &a);
        addControl (3, &b);
        addControl (7, &c);
    }

    void layOut (int x)
    {
        a.setBounds (x, 10, 20, 10);
        b.setBounds (x + 30, 15, 20, 10);
        c.setBounds (x, 60, 10, 10);
        NeskUI::resized();
    }
};

juce::Colour pixel (const juce::Image& image, int x, int y) { return image.getPixelAt (x, y); }
} // namespace

TEST (NeskUI, BindsControlsBothWays)
{
    Panel panel;
    EXPECT_EQ (panel.repaints, 0); // binding draws nothing
    EXPECT_EQ (panel.getParameterIndexForControl (&panel.a), 3);
    EXPECT_EQ (panel.getParameterIndexForControl (&panel.c), 7);
    EXPECT_EQ (panel.getParameterIndexForControl (&panel.unbound), -1);
    EXPECT_EQ (panel.getParameterIndexForControl (&panel), -1);
}

TEST (NeskUI, ControlBoundsAreTheUnionOfNonEmptyControls)
{
    Panel panel;
    panel.layOut (10);

    juce::Rectangle<int> area { 1, 2, 3, 4 };
    EXPECT_FALSE (panel.getParameterControlBounds (5, area));
    EXPECT_EQ (area, juce::Rectangle<int> (1, 2, 3, 4));

    ASSERT_TRUE (panel.getParameterControlBounds (3, area));
    EXPECT_EQ (area, juce::Rectangle<int> (10, 10, 50, 15));

    // An empty later control does not widen the area...
    panel.b.setBounds (100, 90, 0, 5);
    panel.getParameterControlBounds (3, area);
    EXPECT_EQ (area, juce::Rectangle<int> (10, 10, 20, 10));

    // ...and an empty first control only starts it.
    panel.a.setBounds (0, 0, 0, 0);
    panel.b.setBounds (40, 15, 20, 10);
    panel.getParameterControlBounds (3, area);
    EXPECT_EQ (area, juce::Rectangle<int> (40, 15, 20, 10));

    panel.b.setBounds (40, 15, 20, 0);
    panel.getParameterControlBounds (3, area);
    EXPECT_EQ (area, juce::Rectangle<int> (0, 0, 0, 0));
}

TEST (NeskUI, HighlightsAreStoredForBoundParametersOnlyAndFollowResize)
{
    Panel panel;
    panel.layOut (10);
    EXPECT_EQ (panel.repaints, 0); // no highlight to move
    using Info = juce::AudioProcessorEditor::ParameterControlHighlightInfo;

    // Every request repaints the whole panel, also one that stores or erases nothing.
    panel.setControlHighlight (Info { 5, true, juce::Colours::red });
    EXPECT_TRUE (panel.getControlHighlights().empty());
    EXPECT_EQ (panel.repaints, 1);
    panel.setControlHighlight (Info { 3, false, juce::Colours::red }); // never on: nothing to erase
    EXPECT_TRUE (panel.getControlHighlights().empty());
    EXPECT_EQ (panel.repaints, 2);

    panel.setControlHighlight (Info { 3, true, juce::Colours::red });
    panel.setControlHighlight (Info { 3, true, juce::Colours::blue });
    EXPECT_EQ (panel.repaints, 4);
    ASSERT_EQ (panel.getControlHighlights().size(), 1u);
    EXPECT_EQ (panel.getControlHighlights().at (3).colour, juce::Colours::blue);
    EXPECT_EQ (panel.getControlHighlights().at (3).bounds, juce::Rectangle<int> (10, 10, 50, 15));

    // A new layout moves the stored brackets and redraws them.
    panel.layOut (70);
    EXPECT_EQ (panel.getControlHighlights().at (3).bounds, juce::Rectangle<int> (70, 10, 50, 15));
    EXPECT_EQ (panel.repaints, 5);

    panel.setControlHighlight (Info { 3, false, juce::Colours::blue });
    EXPECT_TRUE (panel.getControlHighlights().empty());
    EXPECT_EQ (panel.repaints, 6);
}

TEST (NeskUI, BracketsFrameTheCornersOverTheChildren)
{
    Panel panel;
    panel.layOut (10); // parameter 3 covers (10, 10, 50, 15)
    panel.setControlHighlight ({ 3, true, juce::Colours::red });

    juce::Image image (juce::Image::ARGB, 200, 100, true);
    {
        juce::Graphics g (image);
        panel.paintOverChildren (g);
    }

    const auto red = juce::Colours::red;
    // Horizontal arms: 20 % of 50 px from each end, on the top row and one row below the area.
    for (int x : { 10, 19, 50, 59 })
    {
        EXPECT_EQ (pixel (image, x, 10), red) << x;
        EXPECT_EQ (pixel (image, x, 25), red) << x;
    }
    // Vertical arms: 20 % of 15 px, on the first column and one column right of the area.
    for (int y : { 10, 12, 22, 24 })
    {
        EXPECT_EQ (pixel (image, 10, y), red) << y;
        EXPECT_EQ (pixel (image, 60, y), red) << y;
    }
    EXPECT_TRUE (pixel (image, 60, 25).isTransparent()); // line ends are exclusive
    EXPECT_TRUE (pixel (image, 35, 10).isTransparent());
    EXPECT_TRUE (pixel (image, 10, 17).isTransparent());
    EXPECT_TRUE (pixel (image, 35, 17).isTransparent());
}
