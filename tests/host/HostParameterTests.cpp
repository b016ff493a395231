/*
 * Loads the plug-in through a host in each format and checks its 24 parameters against a table of
 * expected names, step counts, normalised defaults and texts. It then sets three parameters,
 * renders audio and reads the values back. Each test takes its format from the suite's parameter,
 * so every check runs once for VST3 and once for LV2.
 */
#include "HostFixture.h"

#include <cmath>

namespace
{
struct Expected
{
    const char* name;
    int steps; // 0: continuous
    float defaultValue;
    juce::StringArray texts; // one per step; for a level, those of 0 and 1
};

// The texts of a gain's half-decibel steps from its lowest value.
juce::StringArray gainTexts (double lowest, int steps)
{
    // Each step adds half a decibel, and juce::String (x, 1) keeps one decimal, so gainTexts
    // (-12.0, 25) yields "-12.0", "-11.5" … "0.0".
    juce::StringArray texts;
    for (int k = 0; k < steps; ++k)
        texts.add (juce::String (lowest + 0.5 * k, 1));
    return texts;
}

const juce::StringArray lowBoostFreqs { "Lin", "85Hz", "170Hz", "340Hz", "680Hz" }, boostSlopes { "6", "12" },
    lowCutFreqs { "Lin", "40Hz", "60Hz", "85Hz", "125Hz" }, cutSlopes { "12", "24" }, modes { "Boost", "Lin", "Atten" },
    switches { "Out", "In" }, levels { "-10.0", "10.0" };

// Level texts between the ends: exact halves go away from zero, a value just below one does not.
const std::pair<float, const char*> levelTexts[] = {
    { 0.5625f, "1.3" }, { 0.1875f, "-6.3" }, { 0.75f, "5.0" }, { std::nextafter (0.5625f, 0.0f), "1.2" },
};

// Defaults are normalised values: 0.5 on a three-step mode is its middle step, "Lin", and 1.0 on
// the high boost frequency is its last step, also "Lin".
const Expected expectedParameters[] = {
    { "Low Boost Freq", 5, 0.0f, lowBoostFreqs },
    { "Low Boost Slope", 2, 0.0f, boostSlopes },
    { "Low Boost Gain", 41, 0.0f, gainTexts (0.0, 41) },
    { "Low Cut Freq", 5, 0.0f, lowCutFreqs },
    { "Low Cut Slope", 2, 0.0f, cutSlopes },
    { "Low Atten. Gain", 25, 1.0f, gainTexts (-12.0, 25) },
    { "Low Band Lower Freq", 6, 0.0f, { "60Hz", "110Hz", "180Hz", "300Hz", "420Hz", "600Hz" } },
    { "Low Band Upper Freq", 6, 0.0f, { "300Hz", "500Hz", "850Hz", "1.2kHz", "1.7kHz", "2.4kHz" } },
    { "Low Band Mode", 3, 0.5f, modes },
    { "Low Band Gain", 29, 0.0f, gainTexts (0.0, 29) },
    { "High Band Lower Freq", 6, 0.0f, { "600Hz", "850Hz", "1.2kHz", "1.7kHz", "2.4kHz", "3.2kHz" } },
    { "High Band Upper Freq", 6, 0.0f, { "2.4kHz", "3.2kHz", "4.8kHz", "6kHz", "9kHz", "13kHz" } },
    { "High Band Mode", 3, 0.5f, modes },
    { "High Band Gain", 29, 0.0f, gainTexts (0.0, 29) },
    { "High Boost Freq", 5, 1.0f, { "2.5kHz", "4kHz", "6.5kHz", "10kHz", "Lin" } },
    { "High Boost Slope", 2, 0.0f, boostSlopes },
    { "High Boost Gain", 41, 0.0f, gainTexts (0.0, 41) },
    { "High Cut Freq", 5, 1.0f, { "6.5kHz", "8kHz", "10kHz", "12kHz", "Lin" } },
    { "High Cut Slope", 2, 0.0f, cutSlopes },
    { "High Atten. Gain", 25, 1.0f, gainTexts (-12.0, 25) },
    { "EQ", 2, 1.0f, switches },
    { "In", 2, 1.0f, switches },
    { "In Level", 0, 0.5f, levels },
    { "Out Level", 0, 0.5f, levels },
};
} // namespace

TEST_P (HostFormatTest, SeesTheParametersWithNamesStepsDefaultsAndTexts)
{
    auto plugin = HostedPlugin::load (GetParam());
    ASSERT_NE (plugin, nullptr) << formatName (GetParam());
    EXPECT_EQ (plugin->getName(), "Corvane QX-230");

    for (const auto& e : expectedParameters)
    {
        SCOPED_TRACE (e.name);
        auto* p = HostedPlugin::find (*plugin, e.name);
        ASSERT_NE (p, nullptr);
        // A freshly loaded instance must both report its default and hold it as its current value.
        EXPECT_NEAR (p->getDefaultValue(), e.defaultValue, 1e-6);
        EXPECT_NEAR (p->getValue(), e.defaultValue, 1e-6);
        if (e.steps > 0)
        {
            EXPECT_EQ (p->getNumSteps(), e.steps);
            EXPECT_TRUE (p->isDiscrete());
            ASSERT_EQ (e.texts.size(), e.steps);
            for (int k = 0; k < e.steps; ++k)
                EXPECT_EQ (p->getText ((float) k / (float) (e.steps - 1), 100), e.texts[k]) << "step " << k;
        }
        else
        {
            EXPECT_FALSE (p->isDiscrete());
            // JUCE's LV2 host formats continuous values itself.
            if (GetParam() == HostedPlugin::Format::vst3)
            {
                EXPECT_EQ (p->getText (0.0f, 100), e.texts[0]);
                EXPECT_EQ (p->getText (1.0f, 100), e.texts[1]);
                // On the -10 to 10 range, 0.5625 maps to 1.25, which rounds away from zero to
                // "1.3", and 0.1875 maps to -6.25, giving "-6.3"; the next float below 0.5625
                // stays at "1.2".
                for (const auto& [value, text] : levelTexts)
                    EXPECT_EQ (p->getText (value, 100), text) << value;
            }
        }
    }
}

TEST_P (HostFormatTest, SetsParametersReadsThemBackAndProcesses)
{
    auto plugin = HostedPlugin::load (GetParam());
    ASSERT_NE (plugin, nullptr);

    auto* boost = HostedPlugin::find (*plugin, "Low Boost Freq");
    auto* gain = HostedPlugin::find (*plugin, "Low Boost Gain");
    auto* out = HostedPlugin::find (*plugin, "Out Level");
    ASSERT_TRUE (boost != nullptr && gain != nullptr && out != nullptr);

    // On five steps, 0.5 is step 2, "170Hz"; on 41 half-decibel steps, 0.25 is step 10, "5.0", as
    // checked after rendering.
    boost->setValueNotifyingHost (0.5f);
    gain->setValueNotifyingHost (0.25f);
    out->setValueNotifyingHost (0.75f);

    juce::AudioBuffer<float> buffer (2, 512);
    juce::MidiBuffer midi;
    for (int block = 0; block < 20; ++block)
    {
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                buffer.setSample (c, i, 0.25f * std::sin (0.05f * (float) (block * 512 + i)));
        plugin->processBlock (buffer, midi);
        for (int c = 0; c < 2; ++c)
            for (int i = 0; i < 512; ++i)
                ASSERT_TRUE (std::isfinite (buffer.getSample (c, i)));
    }

    // Pumps the message loop before the values are read back, so updates the host delivers through
    // it have arrived.
    HostedPlugin::pumpMessages();
    EXPECT_NEAR (boost->getValue(), 0.5f, 1e-6);
    EXPECT_NEAR (gain->getValue(), 0.25f, 1e-6);
    EXPECT_NEAR (out->getValue(), 0.75f, 1e-6);
    EXPECT_EQ (boost->getCurrentValueAsText(), "170Hz");
    EXPECT_EQ (gain->getCurrentValueAsText(), "5.0");

    plugin->releaseResources();
}

// The lambda names each instantiation after formatName of its format, so a failure shows which
// format it came from.
INSTANTIATE_TEST_SUITE_P (Formats, HostFormatTest,
                          ::testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
