#include "processor/FixedDelay.h"
#include "unit/OversamplerTestSignals.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

// One stream in blocks of every size around the length, each taken in place, into
// another buffer or only pushed: whatever comes out is the stream exactly `length`
// samples earlier, so a push keeps the ring as full of real input as a process does.
TEST (FixedDelay, EveryWayOfFeedingItGivesTheStreamExactlyTheLengthLater)
{
    const std::vector<int> sizes = { 1, 7, 51, 52, 53, 3, 600, 104, 2, 0, 33 };
    enum class Way { inPlace, copied, pushed };

    for (int length : { 52, 1, 5 })
    {
        SCOPED_TRACE (length);
        const auto input = noise (4000, 12);
        FixedDelay delay;
        delay.prepare (2, length);
        EXPECT_EQ (delay.getLength(), length);

        std::vector<float> other (input.size(), 9.0f), output (input.size());
        size_t pos = 0;
        for (size_t k = 0; pos < input.size(); ++k)
        {
            const auto n = std::min ((size_t) sizes[k % sizes.size()], input.size() - pos);
            std::copy (input.begin() + (long) pos, input.begin() + (long) (pos + n), output.begin() + (long) pos);
            const auto way = (Way) (k % 3);
            if (way == Way::inPlace)
                delay.process (1, output.data() + pos, output.data() + pos, (int) n);
            else if (way == Way::copied)
                delay.process (1, input.data() + pos, output.data() + pos, (int) n);
            else
                delay.push (1, input.data() + pos, (int) n);

            for (size_t i = pos; i < pos + n && way != Way::pushed; ++i)
                ASSERT_EQ (output[i], i >= (size_t) length ? input[i - (size_t) length] : 0.0f) << i;
            pos += n;
        }

        // The other channel has its own ring, still silent; reset silences this one.
        delay.process (0, input.data(), other.data(), length);
        EXPECT_EQ (std::count (other.begin(), other.begin() + length, 0.0f), length);
        delay.reset();
        delay.process (1, input.data(), other.data(), length);
        EXPECT_EQ (std::count (other.begin(), other.begin() + length, 0.0f), length);
    }
}

TEST (FixedDelay, OddArgumentsGiveDefinedResults)
{
    const auto x = noise (64, 3);
    std::vector<float> y (64, 5.0f);

    FixedDelay none;
    none.prepare (2, 0); // no delay: a copy
    none.process (0, x.data(), y.data(), 64);
    EXPECT_EQ (y, x);

    FixedDelay delay;
    delay.prepare (-1, 52);
    EXPECT_EQ (delay.getNumChannels(), 0);
    delay.prepare (1, 52);
    for (int bad : { -1, 1 })
    {
        std::fill (y.begin(), y.end(), 5.0f);
        delay.process (bad, x.data(), y.data(), 64); // a channel that does not exist: silence
        EXPECT_EQ (std::count (y.begin(), y.end(), 0.0f), 64);
        delay.push (bad, x.data(), 64);
    }

    std::fill (y.begin(), y.end(), 5.0f);
    delay.process (0, x.data(), y.data(), 0);
    delay.process (0, x.data(), y.data(), -3);
    delay.push (0, x.data(), -3);
    EXPECT_EQ (std::count (y.begin(), y.end(), 5.0f), 64);
    delay.process (0, x.data(), y.data(), 52);
    EXPECT_EQ (std::count (y.begin(), y.begin() + 52, 0.0f), 52) << "nothing went in";
}
