#include "SavedStateBlock.h"
#include "processor/NumberText.h"
#include "processor/PluginProcessor.h"

#include <benchmark/benchmark.h>

namespace
{
constexpr int trailingZeros = 100000;

// A saved state whose every parameter value is written with a long run of zeros after
// its digits: "0.5000...0". Such a document is valid and reads as the short one does.
juce::MemoryBlock stateWithLongValueTexts()
{
    const juce::String zeros = juce::String::repeatedString ("0", trailingZeros);

    juce::String document = "<?xml version=\"1.0\" encoding=\"UTF-8\"?> <PARAMETERS>";
    for (const auto& id : parameterIdsInLayoutOrder())
        document << "<PARAM id=\"" << id << "\" value=\"0.5" << zeros << "\"/>";
    document << "</PARAMETERS>";

    return quorvane::testsupport::stateBlockFor (document);
}

void restoreStateWithLongValueTexts (benchmark::State& state)
{
    const auto block = stateWithLongValueTexts();
    TWQuorvaneAudioProcessor processor;

    for (auto _ : state)
    {
        processor.setStateInformation (block.getData(), (int) block.getSize());
        benchmark::DoNotOptimize (processor.parameters.getRawParameterValue ("space")->load());
    }

    state.SetBytesProcessed (state.iterations() * (int64_t) block.getSize());
}

// Text that is mostly one long number, as a paste or a damaged state can bring.
void leadingNumberOfLongText (benchmark::State& state, juce::String text)
{
    for (auto _ : state)
        benchmark::DoNotOptimize (leadingNumber (text));

    state.SetBytesProcessed (state.iterations() * (int64_t) text.getNumBytesAsUTF8());
}

const juce::String longTextOfZeros = "0.5" + juce::String::repeatedString ("0", 200000 - 3);
const juce::String longTextOfExponentDigits = "1e" + juce::String::repeatedString ("9", 200000 - 2);
} // namespace

BENCHMARK (restoreStateWithLongValueTexts)
    ->Name ("StateRestore/21 values with 100000 trailing zeros")
    ->Unit (benchmark::kMillisecond);
BENCHMARK_CAPTURE (leadingNumberOfLongText, zeros, longTextOfZeros)
    ->Name ("LeadingNumber/200000 chars/trailing zeros")
    ->Unit (benchmark::kMicrosecond);
BENCHMARK_CAPTURE (leadingNumberOfLongText, exponent, longTextOfExponentDigits)
    ->Name ("LeadingNumber/200000 chars/exponent digits")
    ->Unit (benchmark::kMicrosecond);
