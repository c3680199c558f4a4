#pragma once

// The test fixtures of the programs that reach the module through the raw VST3 interfaces.

#include "Vst3Module.h"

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

} // namespace quorvane::hosttest
