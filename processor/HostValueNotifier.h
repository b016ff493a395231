#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <atomic>
#include <memory>

// Tells the host every parameter's current value after a change it did not make
// (a factory program, a state restore). VST3 and LV2 hosts keep their own copy of
// each value and never ask again, so they must be told.
//
// The values go out through the framework's parameter notification, without a change
// gesture, on the message thread: at once when the call comes from there, otherwise
// through a posted message; calls that come before it runs share one message, which
// sends the values as they are then. Hosts delete plug-ins on threads of their own:
// a message that runs after its owner is gone does nothing, and the owner's deletion
// waits for one that is sending.
class HostValueNotifier
{
public:
    explicit HostValueNotifier (juce::AudioProcessor& owner);
    ~HostValueNotifier();

    // Not from the audio thread: posting a message allocates and locks.
    void sendCurrentValues();

private:
    enum State { idle, sending, closed };

    // Shared with the posted messages, so they never reach a deleted owner.
    struct Link : std::enable_shared_from_this<Link>
    {
        explicit Link (juce::AudioProcessor& p) noexcept : processor (p) {}

        void post();
        void send(); // message thread only

        juce::AudioProcessor& processor;
        std::atomic<int> state { idle };
        std::atomic<bool> posted { false };
    };

    std::shared_ptr<Link> link;

    JUCE_DECLARE_NON_COPYABLE (HostValueNotifier)
};
