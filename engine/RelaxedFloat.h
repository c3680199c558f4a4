#pragma once

#include <atomic>

// A float shared between the threads that change parameters and the audio thread.
// Each value is stored and loaded whole; no ordering with other memory is needed
// because every reader tolerates seeing a mix of old and new parameter values.
class RelaxedFloat
{
public:
    constexpr RelaxedFloat (float initial = 0.0f) noexcept : value (initial) {}

    RelaxedFloat (const RelaxedFloat& other) noexcept : value (other.load()) {}
    RelaxedFloat& operator= (const RelaxedFloat& other) noexcept
    {
        store (other.load());
        return *this;
    }

    RelaxedFloat& operator= (float newValue) noexcept
    {
        store (newValue);
        return *this;
    }
    operator float() const noexcept { return load(); }

    float load() const noexcept { return value.load (std::memory_order_relaxed); }
    void store (float newValue) noexcept { value.store (newValue, std::memory_order_relaxed); }

private:
    std::atomic<float> value;
    static_assert (std::atomic<float>::is_always_lock_free);
};
