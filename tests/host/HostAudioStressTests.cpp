// Every sample rate a host offers, each with every block size in a shuffled order on one
// instance that is re-prepared between them as a host does when its settings change, and
// then with block sizes that vary from call to call below the prepared maximum, all under
// automation that never rests. What the output must be: see HostStressSupport.h.

#include "ExpectedParameters.h"
#include "HostStressSupport.h"

namespace
{
using namespace quorvane;
using namespace quorvane::hosttest;

struct RateCase
{
    double sampleRate;
    int numChannels;
};

// clang-format off
const RateCase rateCases[] = {
    { 22050.0, 2 }, { 44100.0, 2 }, { 48000.0, 2 },  { 88200.0, 2 }, { 96000.0, 2 },
    { 176400.0, 2 }, { 192000.0, 2 }, { 44100.0, 1 }, { 96000.0, 1 },
};
// clang-format on

void PrintTo (const RateCase& rateCase, std::ostream* stream)
{
    *stream << rateCase.sampleRate << " Hz " << (rateCase.numChannels == 1 ? "mono" : "stereo");
}

const int blockSizes[] = { 1, 2, 7, 32, 64, 100, 441, 512, 1024, 4096 };

// Two seconds of audio at each block size, and at least 64 calls, which for the largest
// blocks at the lowest rates is several times that.
juce::int64 stressLength (double sampleRate, int blockSize)
{
    return std::max<juce::int64> ((juce::int64) (2.0 * sampleRate), 64 * (juce::int64) blockSize);
}

class HostStressRates : public ::testing::TestWithParam<RateCase>
{};

TEST_P (HostStressRates, EveryBlockSizeUnderRandomAutomation)
{
    const auto [sampleRate, numChannels] = GetParam();
    const auto seed = (juce::int64) sampleRate * 10 + numChannels;

    auto session = hosttest::openSession (sampleRate, 512, numChannels);
    ASSERT_NE (session, nullptr);
    auto& plugin = session->plugin();

    RandomAutomation automation (plugin, session->playHead, seed);
    ASSERT_EQ (automation.numControls(), expected::parameters.size() - 1);
    ASSERT_TRUE (automation.hasBypass());

    StressSignal signal (sampleRate, seed + 1);
    juce::Random order (seed + 2);
    std::vector<int> sizes (std::begin (blockSizes), std::end (blockSizes));

    for (size_t i = sizes.size() - 1; i > 0; --i)
        std::swap (sizes[i], sizes[(size_t) order.nextInt ((int) i + 1)]);

    OutputScan scan;

    for (const auto blockSize : sizes)
    {
        plugin.releaseResources();
        juce::String error;
        ASSERT_TRUE (host::prepare (plugin, session->playHead, sampleRate, blockSize, numChannels, error)) << error;

        playStress (*session, automation, signal, stressLength (sampleRate, blockSize), blockSize, scan,
                    "prepared for " + juce::String (blockSize));
    }

    // Some hosts hand over whatever the audio device delivered, any size up to the one
    // they prepared for; the small ones come often.
    constexpr int largest = 4096;
    plugin.releaseResources();
    juce::String error;
    ASSERT_TRUE (host::prepare (plugin, session->playHead, sampleRate, largest, numChannels, error)) << error;

    playStress (
        *session, automation, signal, stressLength (sampleRate, largest), largest,
        [&order] { return order.nextBool() ? 1 + order.nextInt (64) : 1 + order.nextInt (largest); }, scan,
        "prepared for 4096, sizes varying");

    EXPECT_TRUE (scan.clean()) << scan.report();
    EXPECT_GT (scan.samplesChecked(), 0);
}

INSTANTIATE_TEST_SUITE_P (Rates, HostStressRates, ::testing::ValuesIn (rateCases),
                          [] (const auto& info) {
                              return std::to_string ((int) info.param.sampleRate)
                                     + (info.param.numChannels == 1 ? "Mono" : "Stereo");
                          });

} // namespace
