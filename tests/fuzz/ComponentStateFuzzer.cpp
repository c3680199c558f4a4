#include "Vst3MemoryStream.h"
#include "Vst3Module.h"

#include <pluginterfaces/base/ibstream.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <vector>

// libFuzzer entry: any bytes a host might hand back to the built module as its saved
// state, through IComponent::setState as a host calls it. The framework's VST3 client
// reads the stream, looks for its own trailer at the end and hands the rest on to the
// processor, so this reaches code the processor-level state fuzzer never runs. A restore
// may accept or refuse the bytes, but must never crash, must not depend on how the host's
// stream hands them over, and must leave every parameter the controller reports finite
// and within [0, 1], with a saved state that can still be written.
//
// The first byte of an input chooses the host's stream, the rest are the state:
//   bit 0       the stream offers ISizeableStream, so the client reads it by its size
//               rather than block by block until it runs dry
//   bits 1..2   how many bytes one read hands over at most: all asked for, 1, 7 or 100
// Byte 0x00 is the reference: a plain stream that hands over everything asked for.

namespace
{
using namespace Steinberg;
using quorvane::hosttest::Vst3MemoryStream;
using quorvane::hosttest::Vst3SizedStream;
using quorvane::hosttest::Vst3Plugin;

struct StreamKind
{
    bool offersSize = false;
    int32 maxBytesPerRead = 0; // 0: whatever a read asks for

    static StreamKind fromSelector (uint8_t selector)
    {
        static constexpr int32 limits[] = { 0, 1, 7, 100 };
        return { (selector & 1) != 0, limits[(selector >> 1) & 3] };
    }

    bool isReference() const noexcept { return ! offersSize && maxBytesPerRead == 0; }

    std::string describe() const
    {
        return std::string (offersSize ? "a sizeable" : "a plain") + " stream handing over "
               + (maxBytesPerRead == 0 ? std::string ("whole reads")
                                       : "at most " + std::to_string (maxBytesPerRead) + " bytes per read");
    }
};

// The host's side of a restore: the bytes in a stream of the given kind, handed to `use`.
// The stream lives on the stack, so releasing it never deletes it; `use` sees the count
// that shows whether the module gave back every reference it took.
template <typename Use>
auto throughHostStream (const uint8_t* data, size_t size, StreamKind kind, Use&& use)
{
    std::vector<uint8_t> bytes (data, data + size);
    const auto limit = kind.maxBytesPerRead > 0 ? kind.maxBytesPerRead : std::numeric_limits<int32>::max();

    if (kind.offersSize)
    {
        Vst3SizedStream stream (std::move (bytes), limit);
        return use (stream);
    }

    Vst3MemoryStream stream (std::move (bytes), limit);
    return use (stream);
}

struct Failure
{
    StreamKind kind;
    size_t stateSize;

    [[noreturn]] void operator() (const std::string& what) const
    {
        std::fprintf (stderr, "%s\n(restoring %zu bytes through %s)\n", what.c_str(), stateSize,
                      kind.describe().c_str());
        std::abort();
    }
};

bool startsWith (const std::vector<uint8_t>& bytes, const char* text)
{
    const auto length = std::strlen (text);
    return bytes.size() >= length && std::memcmp (bytes.data(), text, length) == 0;
}

bool endsWith (const std::vector<uint8_t>& bytes, const char* text)
{
    const auto length = std::strlen (text);
    return bytes.size() >= length && std::memcmp (bytes.data() + bytes.size() - length, text, length) == 0;
}

tresult restore (Vst::IComponent& component, const uint8_t* data, size_t size, StreamKind kind, const Failure& fail)
{
    return throughHostStream (data, size, kind,
                              [&] (Vst3MemoryStream& stream)
                              {
                                  const auto result = component.setState (&stream);

                                  if (stream.referenceCount() != 1)
                                      fail ("setState kept " + std::to_string (stream.referenceCount() - 1)
                                            + " reference(s) to the host's stream");

                                  return result;
                              });
}

// Whatever was restored before, the module must still write a state of its own: the
// processor's block followed by the client's trailer.
std::vector<uint8_t> savedState (Vst::IComponent& component, const Failure& fail)
{
    Vst3MemoryStream stream;

    if (component.getState (&stream) != kResultOk)
        fail ("getState failed after the restore");

    if (stream.referenceCount() != 1)
        fail ("getState kept a reference to the host's stream");

    if (! startsWith (stream.data(), "VC2!") || ! endsWith (stream.data(), "JUCEPrivateData"))
        fail ("getState wrote " + std::to_string (stream.data().size()) + " bytes that are not a saved state");

    return stream.data();
}

void checkControllerParameters (Vst::IEditController& controller, const Failure& fail)
{
    const auto count = controller.getParameterCount();

    if (count <= 0)
        fail ("the controller reports no parameters");

    for (int32 index = 0; index < count; ++index)
    {
        Vst::ParameterInfo info {};

        if (controller.getParameterInfo (index, info) != kResultOk)
            fail ("no information on parameter " + std::to_string (index));

        const auto value = controller.getParamNormalized (info.id);

        if (! std::isfinite (value) || value < 0.0 || value > 1.0)
            fail ("parameter " + quorvane::hosttest::toUtf8 (info.title) + " left at " + std::to_string (value));
    }
}

struct Harness
{
    Vst3Plugin plugin;
    std::vector<uint8_t> freshState;
};

Harness* harness = nullptr;

// A host's restore: the component's setState, then the controller's setComponentState
// with the same bytes, from which the client reads the values back out of the processor.
void restoreAsHost (const uint8_t* state, size_t stateSize, StreamKind kind, const Failure& fail)
{
    restore (*harness->plugin.component, state, stateSize, kind, fail);

    throughHostStream (state, stateSize, kind,
                       [&] (Vst3MemoryStream& stream)
                       {
                           harness->plugin.controller->setComponentState (&stream);

                           if (stream.referenceCount() != 1)
                               fail ("setComponentState kept a reference to the host's stream");
                       });
}

// One input: the fresh state first, then the bytes through the host's stream of the
// given kind, then the checks.
void restoreAndCheck (const uint8_t* state, size_t stateSize, StreamKind kind)
{
    auto& component = *harness->plugin.component;
    auto& controller = *harness->plugin.controller;
    const auto& freshState = harness->freshState;

    const Failure fail { kind, stateSize };
    const Failure freshFail { StreamKind {}, freshState.size() };

    // Every input starts from a fresh instance's state, so an input restores the same way
    // whatever came before it, and a reproducer found in a long run replays on its own.
    if (restore (component, freshState.data(), freshState.size(), StreamKind {}, freshFail) != kResultTrue)
        freshFail ("a fresh instance's own state was refused");

    restoreAsHost (state, stateSize, kind, fail);
    checkControllerParameters (controller, fail);
    const auto restored = savedState (component, fail);

    // How the host's stream hands the bytes over is no part of the state: the same bytes
    // must restore the same way as through a plain stream that gives everything at once.
    if (! kind.isReference())
    {
        if (restore (component, freshState.data(), freshState.size(), StreamKind {}, freshFail) != kResultTrue)
            freshFail ("a fresh instance's own state was refused");

        const Failure referenceFail { StreamKind {}, stateSize };
        restoreAsHost (state, stateSize, StreamKind {}, referenceFail);

        if (savedState (component, referenceFail) != restored)
            fail ("the restored state differs from the same bytes restored through a plain stream");
    }
}
} // namespace

extern "C" int LLVMFuzzerInitialize (int*, char***)
{
    harness = new Harness();
    const auto failure = harness->plugin.open();

    if (! failure.empty())
    {
        std::fprintf (stderr, "cannot open the module: %s\n", failure.c_str());
        std::exit (1);
    }

    harness->freshState = savedState (*harness->plugin.component, Failure { StreamKind {}, 0 });

    // A first pass through every kind of stream makes the framework create the shared
    // objects a restore uses, so that they exist before the handler below is registered.
    for (uint8_t selector = 0; selector < 8; ++selector)
        restoreAndCheck (harness->freshState.data(), harness->freshState.size(), StreamKind::fromSelector (selector));

    // libFuzzer ends a run through exit(), which takes down the framework's shared objects
    // in the reverse order of their making; the instance has to go first, as it would in a
    // host, so its handler is registered after all of them exist.
    std::atexit (
        []
        {
            delete harness;
            harness = nullptr;
        });
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput (const uint8_t* data, size_t size)
{
    if (size > 0)
        restoreAndCheck (data + 1, size - 1, StreamKind::fromSelector (data[0]));

    return 0;
}
