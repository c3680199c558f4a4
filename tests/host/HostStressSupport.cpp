/*
 * Out-of-line members of the stress helpers. StressSignal::fill produces audio sample by sample,
 * switching to a new randomly chosen kind of signal whenever the current stretch runs out.
 * RandomAutomation::beforeBlock makes every change falling due within the coming block, one per 32
 * samples, and carries the rest into the next call through dueIn.
 */
#include "HostStressSupport.h"

namespace quorvane::hosttest
{

std::string OutputScan::report() const
{
    std::ostringstream text;
    text << nonFinite << " NaN or infinite and " << subnormal << " subnormal output samples in " << checked
         << " sample frames; the first: " << first;
    return text.str();
}

//==============================================================================
void StressSignal::fill (juce::AudioBuffer<float>& block, int numSamples)
{
    for (int i = 0; i < numSamples; ++i)
    {
        // remaining starts at 0, so the first sample starts a stretch; because of the
        // post-decrement, a stretch set to n lasts n + 1 samples.
        if (remaining-- <= 0)
            startSegment();

        // Noise draws again for each channel, so channels differ; the square wave is the same on
        // all of them, while clicks have opposite signs on channel 0 and the rest.
        for (int channel = 0; channel < block.getNumChannels(); ++channel)
            block.setSample (channel, i, next (channel));

        ++phase;
    }
}

void StressSignal::startSegment()
{
    kind = (Kind) random.nextInt (numKinds);
    // At 48 kHz this gives between 480 and just under 6240 samples per stretch.
    remaining = (int) (rate * (0.01 + 0.12 * random.nextDouble()));
    phase = 0;
}

float StressSignal::next (int channel)
{
    switch (kind)
    {
        case loudNoise: return noise (1.0f);
        // Each half of the wave lasts rate / 100 samples: 480 at 48 kHz, a 50 Hz square.
        case square: return (phase / (int) (rate / 100.0)) % 2 == 0 ? 1.0f : -1.0f;
        // One click every rate / 20 samples: every 2400 at 48 kHz, 20 per second.
        case clicks: return phase % (int) (rate / 20.0) == 0 ? (channel == 0 ? 1.0f : -1.0f) : 0.0f;
        case quietNoise: return noise (1.0e-4f);
        case tinyNoise: return noise (1.0e-30f);
        case silence:
        case numKinds: break;
    }

    return 0.0f;
}

//==============================================================================
std::vector<juce::AudioProcessorParameter*> controlsOf (juce::AudioPluginInstance& plugin)
{
    std::vector<juce::AudioProcessorParameter*> controls;

    for (auto* parameter : plugin.getParameters())
        if (parameter != plugin.getBypassParameter())
            controls.push_back (parameter);

    return controls;
}

RandomAutomation::RandomAutomation (juce::AudioPluginInstance& plugin, host::ManualPlayHead& head, juce::int64 seed) :
    playHead (head), bypass (plugin.getBypassParameter()), controls (controlsOf (plugin)), random (seed)
{}

void RandomAutomation::beforeBlock (int numSamples)
{
    // E.g. with 7-sample blocks: the first call changes once (dueIn 0 → 32) and leaves 25; then
    // 18, 11, 4; the fifth call makes a change (4 → 36) and leaves 29. A 64-sample block from 0
    // makes two changes and leaves 0.
    while (dueIn < numSamples)
    {
        change();
        dueIn += interval;
    }

    dueIn -= numSamples;
}

void RandomAutomation::releaseBypass()
{
    if (bypass != nullptr)
        bypass->setValue (0.0f);
}

void RandomAutomation::change()
{
    // A quarter of the values sit on the ends of the ranges, where designs break.
    const auto pick = random.nextInt (8);
    // Picks 0 and 1 of eight give the ends, the rest a uniform value.
    const auto value = pick == 0 ? 0.0f : pick == 1 ? 1.0f : random.nextFloat();
    controls[(size_t) random.nextInt ((int) controls.size())]->setValue (value);

    // Short bypassed stretches now and then: bypassed, the plug-in is not under test.
    if (bypass != nullptr && random.nextInt (bypass->getValue() < 0.5f ? 256 : 8) == 0)
        bypass->setValue (bypass->getValue() < 0.5f ? 1.0f : 0.0f);

    // One change in 200 moves the tempo to somewhere between 30 and 300 bpm.
    if (random.nextInt (200) == 0)
        playHead.bpm = 30.0 + 270.0 * random.nextDouble();
}

} // namespace quorvane::hosttest
