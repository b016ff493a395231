/*
 * The owner and its posted messages share one Link. post merges repeated requests into one message
 * through the posted flag, and send runs only after moving the state from idle to sending. The
 * destructor waits until it can move the state from idle to closed, and after that send does
 * nothing.
 */
#include "HostValueNotifier.h"

#include <thread>

HostValueNotifier::HostValueNotifier (juce::AudioProcessor& owner)
    : link (std::make_shared<Link> (owner))
{
}

HostValueNotifier::~HostValueNotifier()
{
    // Yields while another thread is sending. A weak exchange may fail spuriously and overwrites
    // expected, so expected is set back to idle on every round.
    for (int expected = idle; ! link->state.compare_exchange_weak (expected, closed); expected = idle)
        std::this_thread::yield();
}

void HostValueNotifier::sendCurrentValues()
{
    if (juce::MessageManager::existsAndIsCurrentThread())
        link->send();
    else
        link->post();
}

void HostValueNotifier::Link::post()
{
    if (posted.exchange (true))
        return;

    if (! juce::MessageManager::callAsync ([self = shared_from_this()]
                                           {
                                               // Cleared first: a change made while sending posts again.
                                               self->posted.exchange (false);
                                               self->send();
                                           }))
        posted = false;
}

void HostValueNotifier::Link::send()
{
    int expected = idle;
    if (! state.compare_exchange_strong (expected, sending))
    {
        // Called again by a listener while sending: the values it changed go out next.
        if (expected == sending)
            post();
        return;
    }

    for (auto* parameter : processor.getParameters())
        parameter->sendValueChangedMessageToListeners (parameter->getValue());

    state.store (idle);
}
