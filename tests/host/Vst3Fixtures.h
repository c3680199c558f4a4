#pragma once

// The test fixtures of the programs that reach the module through the raw VST3 interfaces.

#include "Vst3Module.h"

#include <pluginterfaces/vst/vstspeaker.h>

#include <gtest/gtest.h>

namespace quorvane::hosttest
{

class Vst3Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory = Module::get().factory();
        ASSERT_NE (factory, nullptr) << Module::get().error() << " (" << modulePath() << ")";
    }

    Steinberg::IPluginFactory* factory = nullptr;
};

// A component and its controller created, initialised and connected as a host does.
class Vst3Instance : public Vst3Factory
{
protected:
    void SetUp() override
    {
        Vst3Factory::SetUp();
        const auto failure = plugin.open();
        ASSERT_EQ (failure, "");
    }

    void TearDown() override { plugin.close(); }

    Vst3Plugin plugin;
    Owned<Steinberg::Vst::IComponent>& component = plugin.component;
    Owned<Steinberg::Vst::IEditController>& controller = plugin.controller;
};

// The host's steps that ready an instance for playback, one at a time where a test takes
// a step off the common path, and all of them in order.
inline Steinberg::tresult arrange (Vst3Plugin& plugin, int channels)
{
    namespace Vst = Steinberg::Vst;
    Vst::SpeakerArrangement in = channels == 1 ? Vst::SpeakerArr::kMono : Vst::SpeakerArr::kStereo;
    Vst::SpeakerArrangement out = in;
    return plugin.processor->setBusArrangements (&in, 1, &out, 1);
}

inline Steinberg::tresult setUpProcessing (Vst3Plugin& plugin, Steinberg::int32 maxSamplesPerBlock, double sampleRate)
{
    namespace Vst = Steinberg::Vst;
    Vst::ProcessSetup setup { Vst::kRealtime, Vst::kSample32, maxSamplesPerBlock, sampleRate };
    return plugin.processor->setupProcessing (setup);
}

// Every step accepted, or the first that was not.
inline ::testing::AssertionResult prepare (Vst3Plugin& plugin, int channels, Steinberg::int32 maxSamplesPerBlock,
                                           double sampleRate)
{
    using namespace Steinberg;
    const auto failed = [] (const char* step, tresult result)
    { return ::testing::AssertionFailure() << step << " answered " << result; };

    if (const auto result = arrange (plugin, channels); result != kResultTrue)
        return failed ("setBusArrangements", result);

    for (const auto direction : { Vst::kInput, Vst::kOutput })
        if (const auto result = plugin.component->activateBus (Vst::kAudio, direction, 0, true); result != kResultTrue)
            return failed ("activateBus", result);

    if (const auto result = setUpProcessing (plugin, maxSamplesPerBlock, sampleRate); result != kResultTrue)
        return failed ("setupProcessing", result);

    if (const auto result = plugin.component->setActive (true); result != kResultTrue)
        return failed ("setActive", result);

    if (const auto result = plugin.processor->setProcessing (true); result != kResultTrue)
        return failed ("setProcessing", result);

    return ::testing::AssertionSuccess();
}

} // namespace quorvane::hosttest
