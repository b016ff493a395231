#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <map>
#include <vector>

// Base of a panel whose controls move host parameters. It records which control
// belongs to which parameter index and back, so the panel can frame its writes in
// gestures, answer the host which parameter a component controls, and draw the
// corner brackets of a host's control highlight. It owns and places no control.
// Message thread only.
template <typename Processor>
class NeskUI : public juce::Component
{
public:
    struct ControlHighlight
    {
        juce::Rectangle<int> bounds;
        juce::Colour colour;
    };

    NeskUI() = default;
    ~NeskUI() override = default;

    // Binds a control to a parameter; a control bound twice keeps the later index.
    void addControl (int parameterIndex, juce::Component* control)
    {
        parameterControls[parameterIndex].push_back (control);
        controlParameters[control] = parameterIndex;
    }

    // The smallest rectangle around the parameter's controls, in this panel's
    // coordinates; false (out unchanged) when the parameter has no control here.
    bool getParameterControlBounds (int parameterIndex, juce::Rectangle<int>& out) const
    {
        const auto found = parameterControls.find (parameterIndex);
        if (found == parameterControls.end() || found->second.empty())
            return false;

        // An empty first control is only a starting point; getUnion drops it for
        // the first non-empty one and skips empty later ones.
        auto area = found->second.front()->getBounds();
        for (auto it = std::next (found->second.begin()); it != found->second.end(); ++it)
            area = area.getUnion ((*it)->getBounds());

        out = area;
        return true;
    }

    const std::vector<juce::Component*>& getControlsForParameter (int parameterIndex) const
    {
        static const std::vector<juce::Component*> none;
        const auto found = parameterControls.find (parameterIndex);
        return found != parameterControls.end() ? found->second : none;
    }

    int getParameterIndexForControl (const juce::Component* control) const
    {
        const auto found = controlParameters.find (const_cast<juce::Component*> (control));
        return found != controlParameters.end() ? found->second : -1;
    }

    void setControlHighlight (const juce::AudioProcessorEditor::ParameterControlHighlightInfo& info)
    {
        if (info.isHighlighted)
        {
            juce::Rectangle<int> area;
            if (getParameterControlBounds (info.parameterIndex, area))
                controlHighlights[info.parameterIndex] = { area, info.suggestedColour };
        }
        else
        {
            controlHighlights.erase (info.parameterIndex);
        }

        repaint();
    }

    const std::map<int, ControlHighlight>& getControlHighlights() const noexcept { return controlHighlights; }

    void paintOverChildren (juce::Graphics& g) override
    {
        for (const auto& [index, highlight] : controlHighlights)
        {
            juce::ignoreUnused (index);
            g.setColour (highlight.colour);

            const auto x = (float) highlight.bounds.getX();
            const auto y = (float) highlight.bounds.getY();
            const auto w = (float) highlight.bounds.getWidth();
            const auto h = (float) highlight.bounds.getHeight();
            const auto armV = 0.2f * h;
            const auto armH = 0.2f * w;
            const auto left = highlight.bounds.getX();
            const auto right = highlight.bounds.getRight();
            const auto top = highlight.bounds.getY();
            const auto bottom = highlight.bounds.getBottom();

            g.drawVerticalLine (left, y, y + armV);
            g.drawVerticalLine (right, y, y + armV);
            g.drawVerticalLine (left, y + h - armV, y + h);
            g.drawVerticalLine (right, y + h - armV, y + h);

            g.drawHorizontalLine (top, x, x + armH);
            g.drawHorizontalLine (top, x + w - armH, x + w);
            g.drawHorizontalLine (bottom, x, x + armH);
            g.drawHorizontalLine (bottom, x + w - armH, x + w);
        }
    }

    // Derived panels place their children first, then call this.
    void resized() override
    {
        for (auto& [index, highlight] : controlHighlights)
        {
            juce::Rectangle<int> area;
            if (getParameterControlBounds (index, area))
                highlight.bounds = area;
        }

        if (! controlHighlights.empty())
            repaint();
    }

protected:
    juce::AudioProcessorParameter* getParameter (int parameterIndex) const
    {
        return processor != nullptr ? processor->getParameters()[parameterIndex] : nullptr;
    }

    void beginGesture (int parameterIndex) const
    {
        if (auto* parameter = getParameter (parameterIndex))
            parameter->beginChangeGesture();
    }

    void endGesture (int parameterIndex) const
    {
        if (auto* parameter = getParameter (parameterIndex))
            parameter->endChangeGesture();
    }

    void sendValue (int parameterIndex, float normalisedValue) const
    {
        if (auto* parameter = getParameter (parameterIndex))
            parameter->setValueNotifyingHost (normalisedValue);
    }

    // One complete edit as a host sees it: begin, value, end.
    void sendValueInGesture (int parameterIndex, float normalisedValue) const
    {
        if (auto* parameter = getParameter (parameterIndex))
        {
            parameter->beginChangeGesture();
            parameter->setValueNotifyingHost (normalisedValue);
            parameter->endChangeGesture();
        }
    }

    // A panel polls the processor only while it is shown, and shows the current
    // values as soon as it appears.
    template <typename Panel>
    static void pollWhileVisible (Panel& panel, int timerId, int intervalMs)
    {
        if (panel.isVisible())
        {
            panel.refreshFromProcessor();
            panel.startTimer (timerId, intervalMs);
        }
        else
        {
            panel.stopTimer (timerId);
        }
    }

    Processor* processor = nullptr;

private:
    std::map<int, ControlHighlight> controlHighlights;
    std::map<int, std::vector<juce::Component*>> parameterControls;
    std::map<juce::Component*, int> controlParameters;

    JUCE_DECLARE_NON_COPYABLE (NeskUI)
};
