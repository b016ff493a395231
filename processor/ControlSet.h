#pragma once

#include "MV500Data.h"

#include <atomic>

// The hand-over between the threads that change parameters and the audio thread.
//
// Host threads, the message thread and (with VST3 and LV2 automation) the audio
// thread itself write and read only MV500ControlSet, a copy of one parameter set
// made of atomics: the twenty equaliser values, the switch and level targets, the
// calibration and the Analog flag. Every write is followed by ControlChanges::notify.
// The sets the audio thread renders (MV500Data: their ramps, the model, the
// Analog-mode objects) belong to the audio thread alone; at the start of each block
// it compares the change counter with the one it last applied and, when it moved,
// gives its ramps the new targets and updates the model. A compound change (a preset,
// a copy, a restore) notifies once after all its writes; a block that sees half of
// one is corrected by the next. Readers see every write at once, the audio follows at
// the next block, and the audio thread never waits.
struct ControlChanges
{
    std::atomic<uint32_t> counter { 1 };

    void notify() noexcept { counter.fetch_add (1, std::memory_order_release); }
    uint32_t read() const noexcept { return counter.load (std::memory_order_acquire); }
};

struct MV500ControlSet : EqualiserFields<std::atomic<int32_t>, std::atomic<double>>
{
    // Switch targets (1 = in) and level targets in dB.
    std::atomic<double> EQ { 1.0 };
    std::atomic<double> In { 1.0 };
    std::atomic<double> InLevel { 0.0 };
    std::atomic<double> OutLevel { 0.0 };
    std::atomic<double> Calibration { cDefaultCalibrationFactor };
    std::atomic<bool> Analog { true };

    MV500ControlSet() = default;
    MV500ControlSet (const MV500ControlSet&) = delete;
    MV500ControlSet& operator= (const MV500ControlSet&) = delete;

    // Takes every value a set is heading for.
    void copyFrom (const MV500Data& source) noexcept
    {
        forEachEqualiserField (*this, source, [] (auto& d, const auto& s) { d.store (s, std::memory_order_relaxed); });
        EQ.store (source.EQ.target, std::memory_order_relaxed);
        In.store (source.In.target, std::memory_order_relaxed);
        InLevel.store (source.InLevel.target, std::memory_order_relaxed);
        OutLevel.store (source.OutLevel.target, std::memory_order_relaxed);
        Analog.store (source.Analog, std::memory_order_relaxed);
        Calibration.store (source.Calibration, std::memory_order_relaxed);
    }

    void copyFrom (const MV500ControlSet& source) noexcept
    {
        forEachEqualiserField (*this, source, [] (auto& d, const auto& s) { d.store (s.load (std::memory_order_relaxed), std::memory_order_relaxed); });
        EQ.store (source.EQ.load (std::memory_order_relaxed), std::memory_order_relaxed);
        In.store (source.In.load (std::memory_order_relaxed), std::memory_order_relaxed);
        InLevel.store (source.InLevel.load (std::memory_order_relaxed), std::memory_order_relaxed);
        OutLevel.store (source.OutLevel.load (std::memory_order_relaxed), std::memory_order_relaxed);
        Analog.store (source.Analog.load (std::memory_order_relaxed), std::memory_order_relaxed);
        Calibration.store (source.Calibration.load (std::memory_order_relaxed), std::memory_order_relaxed);
    }

    // Audio thread: the rendered set heads for these values over its own ramps,
    // in the order a copy between sets uses.
    void applyTo (MV500Data& set) const noexcept
    {
        forEachEqualiserField (set, *this, [] (auto& d, const auto& s) { d = s.load (std::memory_order_relaxed); });
        set.EQ.setTarget (EQ.load (std::memory_order_relaxed));
        set.In.setTarget (In.load (std::memory_order_relaxed));
        set.setInLevelTarget (InLevel.load (std::memory_order_relaxed));
        set.setOutLevelTarget (OutLevel.load (std::memory_order_relaxed));
        set.Analog = Analog.load (std::memory_order_relaxed);
        set.Calibration = Calibration.load (std::memory_order_relaxed);
    }
};
