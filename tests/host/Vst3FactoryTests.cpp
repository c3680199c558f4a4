// Opens the built module the way a scanning host does: dlopen, ModuleEntry,
// GetPluginFactory, then nothing but the VST3 interfaces. No JUCE on this side, so what
// these tests see is the module's own answer, not a framework's reading of it.

#include "ExpectedParameters.h"
#include "Vst3MemoryStream.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/base/iplugincompatibility.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>
#include <pluginterfaces/vst/ivstunits.h>

#include <gtest/gtest.h>

#include <dlfcn.h>

#include <cstdlib>
#include <string>

using namespace Steinberg;
using quorvane::hosttest::sameIid;
using quorvane::hosttest::Vst3MemoryStream;

namespace
{

std::string modulePath()
{
    if (const char* overridden = std::getenv ("QUORVANE_VST3_MODULE"))
        return overridden;

    return QUORVANE_VST3_MODULE;
}

std::string toUtf8 (const char16* text)
{
    std::string result;

    for (; *text != 0; ++text)
        result += *text < 0x80 ? (char) *text : '?';

    return result;
}

std::string cidText (const TUID cid)
{
    char8 text[33] {};
    FUID::fromTUID (cid).toString (text);
    return text;
}

template <typename Interface>
Interface* queryInterface (FUnknown* object, const TUID iid)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (iid, &result) != kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// Releases a VST3 object when the test is done with it.
struct Released
{
    void operator() (FUnknown* object) const
    {
        if (object != nullptr)
            object->release();
    }
};

template <typename Interface>
using Owned = std::unique_ptr<Interface, Released>;

// A host context with nothing to offer but its name, which is all the module asks of it.
class MinimalHost final : public Vst::IHostApplication
{
public:
    tresult PLUGIN_API queryInterface (const TUID iid, void** object) override
    {
        if (sameIid (iid, FUnknown_iid) || sameIid (iid, Vst::IHostApplication_iid))
        {
            *object = this;
            return kResultOk;
        }

        *object = nullptr;
        return kNoInterface;
    }

    uint32 PLUGIN_API addRef() override { return 1; }
    uint32 PLUGIN_API release() override { return 1; }

    tresult PLUGIN_API getName (Vst::String128 name) override
    {
        const char16 text[] = u"quorvane factory test";
        std::copy (std::begin (text), std::end (text), name);
        return kResultOk;
    }

    tresult PLUGIN_API createInstance (TUID, TUID, void** object) override
    {
        *object = nullptr;
        return kResultFalse;
    }
};

// One module load per process: the module keeps process-wide state (its message thread),
// and loading it again and again is not what hosts do.
class Module
{
public:
    static Module& get()
    {
        static Module module;
        return module;
    }

    IPluginFactory* factory() const noexcept { return pluginFactory; }
    const std::string& error() const noexcept { return loadError; }

private:
    Module()
    {
        handle = dlopen (modulePath().c_str(), RTLD_NOW | RTLD_LOCAL);

        if (handle == nullptr)
        {
            loadError = dlerror();
            return;
        }

        using EntryFunction = bool (*) (void*);
        using FactoryFunction = IPluginFactory*(PLUGIN_API*) ();

        auto entry = reinterpret_cast<EntryFunction> (dlsym (handle, "ModuleEntry"));
        auto getFactory = reinterpret_cast<FactoryFunction> (dlsym (handle, "GetPluginFactory"));

        if (entry == nullptr || getFactory == nullptr)
        {
            loadError = "ModuleEntry or GetPluginFactory is not exported";
            return;
        }

        if (! entry (handle))
        {
            loadError = "ModuleEntry failed";
            return;
        }

        pluginFactory = getFactory();

        if (pluginFactory == nullptr)
            loadError = "GetPluginFactory returned no factory";
    }

    ~Module()
    {
        if (pluginFactory != nullptr)
            pluginFactory->release();

        // The module stays loaded: JUCE's message thread may still be winding down, and the
        // process is ending anyway.
        if (handle != nullptr)
            if (auto exitFunction = reinterpret_cast<bool (*)()> (dlsym (handle, "ModuleExit")))
                exitFunction();
    }

    void* handle = nullptr;
    IPluginFactory* pluginFactory = nullptr;
    std::string loadError;
};

class Vst3Factory : public ::testing::Test
{
protected:
    void SetUp() override
    {
        factory = Module::get().factory();
        ASSERT_NE (factory, nullptr) << Module::get().error() << " (" << modulePath() << ")";
    }

    IPluginFactory* factory = nullptr;
};

const FUID audioModuleCid { 0xABCDEF01, 0x9182FAEB, 0x486B7274, 0x5137766E };
const FUID controllerCid { 0xABCDEF01, 0x1234ABCD, 0x486B7274, 0x5137766E };
const FUID compatibilityCid { 0xABCDEF01, 0xC0DEF00D, 0x486B7274, 0x5137766E };

struct ExpectedClass
{
    const FUID* cid;
    const char* cidText;
    const char* category;
    const char* subCategories;
};

const ExpectedClass expectedClasses[] = {
    { &audioModuleCid, "ABCDEF019182FAEB486B72745137766E", "Audio Module Class", "Fx" },
    { &controllerCid, "ABCDEF011234ABCD486B72745137766E", "Component Controller Class", "Fx" },
    { &compatibilityCid, "ABCDEF01C0DEF00D486B72745137766E", "Plugin Compatibility Class", "" },
};

TEST_F (Vst3Factory, VendorRecord)
{
    PFactoryInfo info {};
    ASSERT_EQ (factory->getFactoryInfo (&info), kResultOk);

    EXPECT_STREQ (info.vendor, "Tarnwick");
    EXPECT_GT (std::string (info.url).size(), 0u);
    EXPECT_NE (std::string (info.email).find ('@'), std::string::npos) << info.email;
    EXPECT_NE (info.flags & PFactoryInfo::kUnicode, 0) << "flags " << info.flags;
}

TEST_F (Vst3Factory, ThreeClassesInAllThreeForms)
{
    ASSERT_EQ (factory->countClasses(), 3);

    Owned<IPluginFactory2> factory2 { queryInterface<IPluginFactory2> (factory, IPluginFactory2_iid) };
    Owned<IPluginFactory3> factory3 { queryInterface<IPluginFactory3> (factory, IPluginFactory3_iid) };
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    for (int index = 0; index < 3; ++index)
    {
        const auto& expected = expectedClasses[index];
        SCOPED_TRACE (expected.category);

        PClassInfo basic {};
        ASSERT_EQ (factory->getClassInfo (index, &basic), kResultOk);
        EXPECT_TRUE (FUID::fromTUID (basic.cid) == *expected.cid) << cidText (basic.cid);
        EXPECT_EQ (cidText (basic.cid), expected.cidText);
        EXPECT_STREQ (basic.category, expected.category);
        EXPECT_STREQ (basic.name, "Quorvane");
        EXPECT_EQ (basic.cardinality, PClassInfo::kManyInstances);

        PClassInfo2 extended {};
        ASSERT_EQ (factory2->getClassInfo2 (index, &extended), kResultOk);
        EXPECT_TRUE (FUID::fromTUID (extended.cid) == *expected.cid);
        EXPECT_STREQ (extended.category, expected.category);
        EXPECT_STREQ (extended.name, "Quorvane");
        EXPECT_STREQ (extended.subCategories, expected.subCategories);
        EXPECT_STREQ (extended.vendor, "Tarnwick");
        EXPECT_STREQ (extended.version, "1.3.0");
        EXPECT_STREQ (extended.sdkVersion, "VST 3.7.12");
        EXPECT_EQ (extended.classFlags, 0u);

        PClassInfoW wide {};
        ASSERT_EQ (factory3->getClassInfoUnicode (index, &wide), kResultOk);
        EXPECT_TRUE (FUID::fromTUID (wide.cid) == *expected.cid);
        EXPECT_STREQ (wide.category, expected.category);
        EXPECT_EQ (toUtf8 (wide.name), "Quorvane");
        EXPECT_STREQ (wide.subCategories, expected.subCategories);
        EXPECT_EQ (toUtf8 (wide.vendor), "Tarnwick");
        EXPECT_EQ (toUtf8 (wide.version), "1.3.0");
        EXPECT_EQ (toUtf8 (wide.sdkVersion), "VST 3.7.12");
        EXPECT_EQ (wide.classFlags, 0u);
    }
}

TEST_F (Vst3Factory, CreateInstanceRefusesWhatItDoesNotOffer)
{
    const FUID unknownCid { 0xABCDEF01, 0x00000000, 0x486B7274, 0x5137766E };
    const TUID zeroIid {};

    struct Case
    {
        const char* what;
        const char* cid;
        const char* iid;
        tresult expected;
    };

    const Case cases[] = {
        { "unknown class", unknownCid, Vst::IComponent_iid, kNoInterface },
        { "known class, interface it lacks", audioModuleCid, Vst::IEditController_iid, kNoInterface },
        { "compatibility class asked for a component", compatibilityCid, Vst::IComponent_iid, kNoInterface },
        { "no class", nullptr, Vst::IComponent_iid, kInvalidArgument },
        { "all-zero interface", audioModuleCid, zeroIid, kInvalidArgument },
    };

    for (const auto& testCase : cases)
    {
        void* object = reinterpret_cast<void*> (0x1);
        EXPECT_EQ (factory->createInstance (testCase.cid, testCase.iid, &object), testCase.expected) << testCase.what;
        EXPECT_EQ (object, nullptr) << testCase.what;
    }
}

TEST_F (Vst3Factory, CompatibilityClassWritesAnEmptyList)
{
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (compatibilityCid, IPluginCompatibility_iid, &object), kResultOk);
    Owned<IPluginCompatibility> compatibility { static_cast<IPluginCompatibility*> (object) };

    // Asked twice: every request builds and drops a processor of its own.
    for (int request = 0; request < 2; ++request)
    {
        Vst3MemoryStream stream;
        EXPECT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
        EXPECT_EQ (stream.text(), "[]");
        EXPECT_EQ (stream.referenceCount(), 1);
    }
}

// A component and its controller created, initialised and connected as a host does.
class Vst3Instance : public Vst3Factory
{
protected:
    void SetUp() override
    {
        Vst3Factory::SetUp();
        ASSERT_NE (factory, nullptr);

        void* object = nullptr;
        ASSERT_EQ (factory->createInstance (audioModuleCid, Vst::IComponent_iid, &object), kResultOk);
        component.reset (static_cast<Vst::IComponent*> (object));
        ASSERT_EQ (component->initialize (&host), kResultOk);

        TUID controllerClass {};
        ASSERT_EQ (component->getControllerClassId (controllerClass), kResultOk);
        ASSERT_TRUE (FUID::fromTUID (controllerClass) == controllerCid) << cidText (controllerClass);

        object = nullptr;
        ASSERT_EQ (factory->createInstance (controllerClass, Vst::IEditController_iid, &object), kResultOk);
        controller.reset (static_cast<Vst::IEditController*> (object));
        ASSERT_EQ (controller->initialize (&host), kResultOk);

        componentConnection.reset (queryInterface<Vst::IConnectionPoint> (component.get(), Vst::IConnectionPoint_iid));
        controllerConnection.reset (
            queryInterface<Vst::IConnectionPoint> (controller.get(), Vst::IConnectionPoint_iid));
        ASSERT_NE (componentConnection, nullptr);
        ASSERT_NE (controllerConnection, nullptr);
        componentConnection->connect (controllerConnection.get());
        controllerConnection->connect (componentConnection.get());
    }

    void TearDown() override
    {
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection.get());
            controllerConnection->disconnect (componentConnection.get());
        }

        componentConnection.reset();
        controllerConnection.reset();

        if (controller != nullptr)
            controller->terminate();

        if (component != nullptr)
            component->terminate();

        controller.reset();
        component.reset();
    }

    MinimalHost host;
    Owned<Vst::IComponent> component;
    Owned<Vst::IEditController> controller;
    Owned<Vst::IConnectionPoint> componentConnection;
    Owned<Vst::IConnectionPoint> controllerConnection;
};

TEST_F (Vst3Instance, ComponentBusesAndTransportNeeds)
{
    struct BusCase
    {
        Vst::MediaType type;
        Vst::BusDirection direction;
        int32 count;
        const char* name;
    };

    const BusCase buses[] = {
        { Vst::kAudio, Vst::kInput, 1, "Input" },
        { Vst::kAudio, Vst::kOutput, 1, "Output" },
        { Vst::kEvent, Vst::kInput, 0, nullptr },
        { Vst::kEvent, Vst::kOutput, 0, nullptr },
    };

    for (const auto& bus : buses)
    {
        ASSERT_EQ (component->getBusCount (bus.type, bus.direction), bus.count);

        if (bus.count == 0)
            continue;

        Vst::BusInfo info {};
        ASSERT_EQ (component->getBusInfo (bus.type, bus.direction, 0, info), kResultOk);
        EXPECT_EQ (toUtf8 (info.name), bus.name);
        EXPECT_EQ (info.channelCount, 2) << bus.name;
        EXPECT_EQ (info.busType, Vst::kMain) << bus.name;
    }

    Owned<Vst::IProcessContextRequirements> requirements { queryInterface<Vst::IProcessContextRequirements> (
        component.get(), Vst::IProcessContextRequirements_iid) };
    ASSERT_NE (requirements, nullptr);

    // Tempo and transport state are what the rotation runs on.
    const auto flags = requirements->getProcessContextRequirements();
    EXPECT_NE (flags & Vst::IProcessContextRequirements::kNeedTempo, 0u);
    EXPECT_NE (flags & Vst::IProcessContextRequirements::kNeedTransportState, 0u);
    EXPECT_EQ (flags, 0x7FFu);
}

TEST_F (Vst3Instance, ControllerParameterList)
{
    ASSERT_EQ (controller->getParameterCount(), (int32) quorvane::expected::parameters.size());

    for (int32 index = 0; index < controller->getParameterCount(); ++index)
    {
        const auto& expected = quorvane::expected::parameters[(size_t) index];
        SCOPED_TRACE (expected.title);

        Vst::ParameterInfo info {};
        ASSERT_EQ (controller->getParameterInfo (index, info), kResultOk);

        EXPECT_EQ (info.id, expected.vst3Id) << std::hex << info.id;
        EXPECT_EQ (toUtf8 (info.title), expected.title);
        EXPECT_EQ (toUtf8 (info.shortTitle), expected.shortTitle);
        EXPECT_EQ (toUtf8 (info.units), "");
        EXPECT_EQ (info.stepCount, expected.stepCount);
        EXPECT_FLOAT_EQ ((float) info.defaultNormalizedValue, expected.defaultNormalised);
        EXPECT_EQ (info.unitId, Vst::kRootUnitId);

        const int32 expectedFlags =
            Vst::ParameterInfo::kCanAutomate | (expected.isBypass ? Vst::ParameterInfo::kIsBypass : 0);
        EXPECT_EQ (info.flags, expectedFlags);

        // The controller reports the default as current on a fresh instance, and its text.
        EXPECT_FLOAT_EQ ((float) controller->getParamNormalized (info.id), expected.defaultNormalised);

        if (expected.defaultText != nullptr)
        {
            Vst::String128 text {};
            ASSERT_EQ (controller->getParamStringByValue (info.id, info.defaultNormalizedValue, text), kResultOk);
            EXPECT_EQ (toUtf8 (text), expected.defaultText);
        }
    }
}

} // namespace
