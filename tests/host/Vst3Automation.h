/*
 * Implements the VST3 parameter-change interfaces for a single parameter per block, with room for
 * at most four points. A test sets queue.id, adds points, and passes an AutomationChanges into the
 * plug-in's process call as its input changes. An empty queue makes the block report no changes at
 * all. Calling clear() resets the queue for the next block without changing its id.
 */
#pragma once

// A host's automation as the raw VST3 interfaces carry it into a process call.

#include "Vst3Module.h"

#include <pluginterfaces/vst/ivstparameterchanges.h>

#include <array>

namespace quorvane::hosttest
{

// One parameter's automation for one block. Lives on the stack: the plug-in only reads it
// during process.
class AutomationQueue final : public Borrowed<Steinberg::Vst::IParamValueQueue>
{
public:
    AutomationQueue() : Borrowed (Steinberg::Vst::IParamValueQueue_iid) {}

    Steinberg::Vst::ParamID PLUGIN_API getParameterId() override { return id; }
    Steinberg::int32 PLUGIN_API getPointCount() override { return count; }

    Steinberg::tresult PLUGIN_API getPoint (Steinberg::int32 index, Steinberg::int32& sampleOffset,
                                            Steinberg::Vst::ParamValue& value) override
    {
        // An out-of-range index fails and leaves sampleOffset and value as they were.
        if (index < 0 || index >= count)
            return Steinberg::kResultFalse;

        sampleOffset = points[(size_t) index].offset;
        value = points[(size_t) index].value;
        return Steinberg::kResultTrue;
    }

    Steinberg::tresult PLUGIN_API addPoint (Steinberg::int32 sampleOffset, Steinberg::Vst::ParamValue value,
                                            Steinberg::int32& index) override
    {
        // Once four points are stored, any further point is refused with kResultFalse and count
        // stays the same.
        if (count == (Steinberg::int32) points.size())
            return Steinberg::kResultFalse;

        index = count++;
        // Points keep the order they were added in; nothing sorts them by offset.
        points[(size_t) index] = { sampleOffset, value };
        return Steinberg::kResultTrue;
    }

    void clear() { count = 0; }
    bool empty() const { return count == 0; }

    Steinberg::Vst::ParamID id = 0;

private:
    struct Point
    {
        Steinberg::int32 offset;
        Steinberg::Vst::ParamValue value;
    };

    // Every slot starts zeroed, but only the first count slots are ever read.
    std::array<Point, 4> points {};
    Steinberg::int32 count = 0;
};

// The block's parameter changes: one parameter's, or none.
class AutomationChanges final : public Borrowed<Steinberg::Vst::IParameterChanges>
{
public:
    AutomationChanges() : Borrowed (Steinberg::Vst::IParameterChanges_iid) {}

    Steinberg::int32 PLUGIN_API getParameterCount() override { return queue.empty() ? 0 : 1; }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API getParameterData (Steinberg::int32 index) override
    {
        return index == 0 && ! queue.empty() ? &queue : nullptr;
    }

    Steinberg::Vst::IParamValueQueue* PLUGIN_API addParameterData (const Steinberg::Vst::ParamID& id,
                                                                  Steinberg::int32& index) override
    {
        // Only the queue's own parameter is accepted. Any other id gets nullptr and the queue is
        // left untouched.
        if (id != queue.id)
            return nullptr;

        index = 0;
        return &queue;
    }

    AutomationQueue queue;
};

} // namespace quorvane::hosttest
