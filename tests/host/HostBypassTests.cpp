// The host's bypass switch: the input comes through untouched and the effect picks up
// exactly where it left off, as if the bypassed stretch had never been played.

#include "HostTestSupport.h"

namespace
{
using namespace quorvane;

constexpr int blockSize = 256;
constexpr double sampleRate = 48000.0;

// A host can bypass in two ways that end up in the same VST3 parameter: JUCE's
// processBlockBypassed, or by automating the bypass parameter itself.
enum class Route
{
    bypassedProcessCall,
    bypassParameter
};

class HostedBypass : public ::testing::TestWithParam<Route>
{
protected:
    // Processes one block, bypassed or not, by the route under test.
    void processBlock (hosttest::Session& session, juce::AudioBuffer<float>& block, bool bypassed)
    {
        auto& plugin = session.plugin();
        auto* bypass = plugin.getBypassParameter();
        ASSERT_NE (bypass, nullptr);

        if (GetParam() == Route::bypassParameter)
        {
            if (bypass->getValue() != (bypassed ? 1.0f : 0.0f))
                bypass->setValue (bypassed ? 1.0f : 0.0f);

            host::processInBlocks (plugin, block, blockSize, session.playHead, false);
        }
        else
        {
            host::processInBlocks (plugin, block, blockSize, session.playHead, bypassed);
        }
    }

    // Runs `input` block by block, bypassing the blocks for which `bypassed` says so, and
    // returns everything that came out.
    juce::AudioBuffer<float> run (const juce::AudioBuffer<float>& input, const std::function<bool (int)>& bypassed)
    {
        auto session = hosttest::openSession (sampleRate, blockSize);

        if (session == nullptr)
            return {};

        juce::AudioBuffer<float> output (input);

        for (int block = 0; block * blockSize < input.getNumSamples(); ++block)
        {
            juce::AudioBuffer<float> view (output.getArrayOfWritePointers(), output.getNumChannels(), block * blockSize,
                                           blockSize);
            processBlock (*session, view, bypassed (block));
        }

        return output;
    }

    static juce::AudioBuffer<float> blocks (const juce::AudioBuffer<float>& source, int firstBlock, int numBlocks)
    {
        juce::AudioBuffer<float> result (source.getNumChannels(), numBlocks * blockSize);

        for (int channel = 0; channel < source.getNumChannels(); ++channel)
            result.copyFrom (channel, 0, source, channel, firstBlock * blockSize, numBlocks * blockSize);

        return result;
    }

    static juce::AudioBuffer<float> join (const juce::AudioBuffer<float>& a, const juce::AudioBuffer<float>& b)
    {
        juce::AudioBuffer<float> result (a.getNumChannels(), a.getNumSamples() + b.getNumSamples());

        for (int channel = 0; channel < a.getNumChannels(); ++channel)
        {
            result.copyFrom (channel, 0, a, channel, 0, a.getNumSamples());
            result.copyFrom (channel, a.getNumSamples(), b, channel, 0, b.getNumSamples());
        }

        return result;
    }
};

TEST_P (HostedBypass, PassesTheInputUnchanged)
{
    const auto input = hosttest::noise (2, 40 * blockSize, 0.5f, 11);

    // The effect runs for ten blocks, so echo and room are full when bypass begins.
    const auto output = run (input, [] (int block) { return block >= 10 && block < 30; });
    ASSERT_EQ (output.getNumSamples(), input.getNumSamples());

    EXPECT_EQ (hosttest::firstDifference (blocks (output, 10, 20), blocks (input, 10, 20)), -1);

    // And the effect is back once the switch is off.
    EXPECT_NE (hosttest::firstDifference (blocks (output, 30, 10), blocks (input, 30, 10)), -1);
    EXPECT_NE (hosttest::firstDifference (blocks (output, 0, 10), blocks (input, 0, 10)), -1);
}

TEST_P (HostedBypass, FreezesTheEffectWhileOn)
{
    constexpr int before = 12, during = 9, after = 24;

    // What plays while bypassed is loud and different, so any trace of it would show.
    const auto music = hosttest::noise (2, (before + after) * blockSize, 0.3f, 5);
    const auto bypassedMaterial = hosttest::noise (2, during * blockSize, 0.9f, 99);
    const auto withBypass = join (join (blocks (music, 0, before), bypassedMaterial), blocks (music, before, after));

    const auto bypassedRun = run (withBypass, [] (int block) { return block >= before && block < before + during; });
    const auto straightRun = run (music, [] (int) { return false; });
    const auto unbypassedRun = run (withBypass, [] (int) { return false; });
    ASSERT_EQ (bypassedRun.getNumSamples(), withBypass.getNumSamples());
    ASSERT_EQ (straightRun.getNumSamples(), music.getNumSamples());

    EXPECT_EQ (hosttest::firstDifference (blocks (bypassedRun, 0, before), blocks (straightRun, 0, before)), -1);

    const auto resumed = blocks (bypassedRun, before + during, after);
    const auto continued = blocks (straightRun, before, after);
    EXPECT_EQ (hosttest::firstDifference (resumed, continued), -1) << "the effect's state moved while bypassed";

    // Had the middle blocks been played, the same stretch would sound different: without
    // this the comparison above would prove nothing.
    EXPECT_NE (hosttest::firstDifference (blocks (unbypassedRun, before + during, after), continued), -1);
}

INSTANTIATE_TEST_SUITE_P (Routes, HostedBypass, ::testing::Values (Route::bypassedProcessCall, Route::bypassParameter),
                          [] (const auto& info)
                          {
                              return info.param == Route::bypassedProcessCall ? std::string ("ProcessBlockBypassed")
                                                                              : std::string ("BypassParameter");
                          });

} // namespace
