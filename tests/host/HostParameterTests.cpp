#include "HostFixture.h"

#include <cmath>

namespace
{
struct Expected
{
    const char* name;
    int steps; // 0: continuous
    float defaultValue;
    const char* firstText;
    const char* lastText;
};

const Expected expectedParameters[] = {
    { "Low Boost Freq", 5, 0.0f, "Lin", "680Hz" },
    { "Low Boost Slope", 2, 0.0f, "6", "12" },
    { "Low Boost Gain", 41, 0.0f, "0.0", "20.0" },
    { "Low Cut Freq", 5, 0.0f, "Lin", "125Hz" },
    { "Low Cut Slope", 2, 0.0f, "12", "24" },
    { "Low Atten. Gain", 25, 1.0f, "-12.0", "0.0" },
    { "Low Band Lower Freq", 6, 0.0f, "60Hz", "600Hz" },
    { "Low Band Upper Freq", 6, 0.0f, "300Hz", "2.4kHz" },
    { "Low Band Mode", 3, 0.5f, "Boost", "Atten" },
    { "Low Band Gain", 29, 0.0f, "0.0", "14.0" },
    { "High Band Lower Freq", 6, 0.0f, "600Hz", "3.2kHz" },
    { "High Band Upper Freq", 6, 0.0f, "2.4kHz", "13kHz" },
    { "High Band Mode", 3, 0.5f, "Boost", "Atten" },
    { "High Band Gain", 29, 0.0f, "0.0", "14.0" },
    { "High Boost Freq", 5, 1.0f, "2.5kHz", "Lin" },
    { "High Boost Slope", 2, 0.0f, "6", "12" },
    { "High Boost Gain", 41, 0.0f, "0.0", "20.0" },
    { "High Cut Freq", 5, 1.0f, "6.5kHz", "Lin" },
    { "High Cut Slope", 2, 0.0f, "12", "24" },
    { "High Atten. Gain", 25, 1.0f, "-12.0", "0.0" },
    { "EQ", 2, 1.0f, "Out", "In" },
    { "In", 2, 1.0f, "Out", "In" },
    { "In Level", 0, 0.5f, "-10.0", "10.0" },
    { "Out Level", 0, 0.5f, "-10.0", "10.0" },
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
        EXPECT_NEAR (p->getDefaultValue(), e.defaultValue, 1e-6);
        EXPECT_NEAR (p->getValue(), e.defaultValue, 1e-6);
        if (e.steps > 0)
        {
            EXPECT_EQ (p->getNumSteps(), e.steps);
            EXPECT_TRUE (p->isDiscrete());
        }
        else
        {
            EXPECT_FALSE (p->isDiscrete());
        }
        // JUCE's LV2 host formats continuous values itself.
        if (e.steps > 0 || GetParam() == HostedPlugin::Format::vst3)
        {
            EXPECT_EQ (p->getText (0.0f, 100), juce::String (e.firstText));
            EXPECT_EQ (p->getText (1.0f, 100), juce::String (e.lastText));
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

    HostedPlugin::pumpMessages();
    EXPECT_NEAR (boost->getValue(), 0.5f, 1e-6);
    EXPECT_NEAR (gain->getValue(), 0.25f, 1e-6);
    EXPECT_NEAR (out->getValue(), 0.75f, 1e-6);
    EXPECT_EQ (boost->getCurrentValueAsText(), "170Hz");
    EXPECT_EQ (gain->getCurrentValueAsText(), "5.0");

    plugin->releaseResources();
}

INSTANTIATE_TEST_SUITE_P (Formats, HostFormatTest,
                          ::testing::Values (HostedPlugin::Format::vst3, HostedPlugin::Format::lv2),
                          [] (const auto& info) { return std::string (formatName (info.param)); });
