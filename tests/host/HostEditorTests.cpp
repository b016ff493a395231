#include "HostFixture.h"

#include <atomic>
#include <cmath>
#include <fstream>
#include <thread>

namespace
{
// Resident memory in kB, from /proc.
long residentKb()
{
    std::ifstream status ("/proc/self/status");
    std::string key;
    while (status >> key)
    {
        if (key == "VmRSS:")
        {
            long kb = 0;
            status >> kb;
            return kb;
        }
        status.ignore (1 << 12, '\n');
    }
    return 0;
}

// Renders blocks on its own thread, as a host's audio thread does, until stopped.
class AudioThread
{
public:
    explicit AudioThread (juce::AudioPluginInstance& p) : plugin (p)
    {
        thread = std::thread ([this]
        {
            juce::AudioBuffer<float> buffer (2, 256);
            juce::MidiBuffer midi;
            long long sample = 0;
            while (! stop.load())
            {
                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        buffer.setSample (c, i, 0.25f * (float) std::sin (0.05 * (double) (sample + i)));
                sample += buffer.getNumSamples();

                {
                    const juce::ScopedLock lock (plugin.getCallbackLock());
                    plugin.processBlock (buffer, midi);
                }

                for (int c = 0; c < 2; ++c)
                    for (int i = 0; i < buffer.getNumSamples(); ++i)
                        if (! std::isfinite (buffer.getSample (c, i)))
                            badSamples.fetch_add (1);
                blocks.fetch_add (1);
            }
        });
    }

    ~AudioThread()
    {
        stop.store (true);
        thread.join();
    }

    std::atomic<long> blocks { 0 };
    std::atomic<long> badSamples { 0 };

private:
    juce::AudioPluginInstance& plugin;
    std::atomic<bool> stop { false };
    std::thread thread;
};

// Runs the message loop until every message queued so far has been delivered,
// twice, so that what the first round queued runs as well.
void drainMessages()
{
    for (int round = 0; round < 2; ++round)
    {
        auto delivered = std::make_shared<std::atomic<bool>> (false);
        juce::MessageManager::callAsync ([delivered] { delivered->store (true); });
        while (! delivered->load())
            HostedPlugin::pumpMessages (1);
    }
}

// How long a view is left to settle before it closes. JUCE 7.0.5's host embeds a view
// in a window that queues a message to itself when the view's window is configured,
// and runs it even after the window is gone. A VST3 view is configured on this thread,
// so draining the queue is enough; an LV2 view is configured later by the plug-in's own
// message thread, so the host waits before it hides the view and again before it closes it.
struct Settle
{
    int openMs, hiddenMs;
};

Settle settleFor (HostedPlugin::Format format)
{
    return format == HostedPlugin::Format::vst3 ? Settle { 2, 0 } : Settle { 40, 40 };
}

// Opens the plug-in's view in a window on the desktop, as a host shows it, and closes it.
juce::Rectangle<int> openAndCloseEditor (juce::AudioPluginInstance& plugin, Settle settle)
{
    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin.createEditorIfNeeded());
    if (editor == nullptr)
        return {};

    editor->addToDesktop (0);
    editor->setVisible (true);
    HostedPlugin::pumpMessages (settle.openMs);
    drainMessages();
    const auto bounds = editor->getLocalBounds();

    if (settle.hiddenMs > 0)
    {
        editor->setVisible (false);
        HostedPlugin::pumpMessages (settle.hiddenMs);
        drainMessages();
    }

    editor.reset();
    drainMessages();
    return bounds;
}
} // namespace

TEST_P (HostFormatTest, EditorOpensAndClosesRepeatedlyWhileAudioRuns)
{
    auto plugin = HostedPlugin::load (GetParam());
    ASSERT_NE (plugin, nullptr) << formatName (GetParam());
    ASSERT_TRUE (plugin->hasEditor());

    AudioThread audio (*plugin);

    // The product's window at its zoom: the aspect ratio of 1436 x 651 whatever the monitor bound.
    const auto settle = settleFor (GetParam());
    const auto first = openAndCloseEditor (*plugin, settle);
    ASSERT_FALSE (first.isEmpty());
    EXPECT_NEAR ((double) first.getWidth() / first.getHeight(), 1436.0 / 651.0, 0.02) << first.toString();
    EXPECT_LE (first.getWidth(), 1436);

    // The LV2 view's settling time allows fewer cycles in the same time.
    const int warmUp = 20, cycles = GetParam() == HostedPlugin::Format::vst3 ? 1000 : 300;
    for (int i = 0; i < warmUp; ++i)
        openAndCloseEditor (*plugin, settle);
    const auto before = residentKb();

    for (int i = 0; i < cycles; ++i)
        ASSERT_EQ (openAndCloseEditor (*plugin, settle), first) << "cycle " << i;

    // Each window is a few MB while open; what stays after a thousand is a leak.
    const auto grownKb = residentKb() - before;
    EXPECT_LT (grownKb, 16 * 1024) << grownKb << " kB more after " << cycles << " cycles";
    EXPECT_GT (audio.blocks.load(), 0);
    EXPECT_EQ (audio.badSamples.load(), 0);
}
