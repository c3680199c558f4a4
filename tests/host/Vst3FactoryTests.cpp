// The built module's factory, component and controller as a scanning host meets them,
// through nothing but the VST3 interfaces.

#include "ExpectedParameters.h"
#include "Vst3Fixtures.h"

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

#include <string>

using namespace Steinberg;
using namespace quorvane::hosttest;

namespace
{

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
    // Fatal on a wrong count, so the loop below never indexes past the three rows of
    // expectedClasses.
    ASSERT_EQ (factory->countClasses(), 3);

    Owned<IPluginFactory2> factory2 { queryInterface<IPluginFactory2> (factory, IPluginFactory2_iid) };
    Owned<IPluginFactory3> factory3 { queryInterface<IPluginFactory3> (factory, IPluginFactory3_iid) };
    ASSERT_NE (factory2, nullptr);
    ASSERT_NE (factory3, nullptr);

    // Rows are matched to the factory by position: index i must describe the i-th entry of
    // expectedClasses, so the table's order is part of what is tested.
    for (int index = 0; index < 3; ++index)
    {
        const auto& expected = expectedClasses[index];
        // The row's category tags every failure inside this iteration, so a failing class can be
        // told apart without reading indices.
        SCOPED_TRACE (expected.category);

        PClassInfo basic {};
        ASSERT_EQ (factory->getClassInfo (index, &basic), kResultOk);
        // The id is compared twice: as an FUID for equality, and as text so that a mismatch prints
        // a readable id and also checks the exact text form in the table.
        EXPECT_TRUE (FUID::fromTUID (basic.cid) == *expected.cid) << cidText (basic.cid);
        EXPECT_EQ (cidText (basic.cid), expected.cidText);
        EXPECT_STREQ (basic.category, expected.category);
        EXPECT_STREQ (basic.name, "Quorvane");
        // kManyInstances is required of every class, so a host may create several instances.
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

        // In the Unicode record, name, vendor and versions are 16-bit strings converted with
        // toUtf8 before comparing. Category and subCategories stay 8-bit and are compared
        // directly.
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
    // This id shares its first and last two words with the module's class ids and differs only in
    // the second. A factory that matched only part of an id would therefore hand out an object
    // here and fail the row.
    const FUID unknownCid { 0xABCDEF01, 0x00000000, 0x486B7274, 0x5137766E };
    const TUID zeroIid {};

    struct Case
    {
        const char* what;
        // The cid column is a plain pointer: the FUIDs in the table convert to their id bytes, and
        // the null row tests a missing class id.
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
        // Preset to a non-null value, so the check below proves the factory clears the host's
        // pointer on refusal rather than leaving it untouched.
        void* object = reinterpret_cast<void*> (0x1);
        EXPECT_EQ (factory->createInstance (testCase.cid, testCase.iid, &object), testCase.expected) << testCase.what;
        EXPECT_EQ (object, nullptr) << testCase.what;
    }
}

TEST_F (Vst3Factory, CompatibilityClassWritesAnEmptyList)
{
    void* object = nullptr;
    ASSERT_EQ (factory->createInstance (compatibilityCid, IPluginCompatibility_iid, &object), kResultOk);
    // Owned takes over the reference that createInstance returned.
    Owned<IPluginCompatibility> compatibility { static_cast<IPluginCompatibility*> (object) };

    // Asked twice: every request builds and drops a processor of its own.
    for (int request = 0; request < 2; ++request)
    {
        Vst3MemoryStream stream;
        EXPECT_EQ (compatibility->getCompatibilityJSON (&stream), kResultOk);
        EXPECT_EQ (stream.text(), "[]");
        // A count back at 1 after the call means the module released every reference it took on
        // the stream. A leaked or extra release would show on either of the two requests.
        EXPECT_EQ (stream.referenceCount(), 1);
    }
}

TEST_F (Vst3Instance, ComponentBusesAndTransportNeeds)
{
    struct BusCase
    {
        Vst::MediaType type;
        Vst::BusDirection direction;
        int32 count;
        const char* name;
    };

    // Event buses must not exist. Their null names are never read, because a zero count skips
    // straight to the next row.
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
        // Both audio buses are stereo main buses.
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
    // Besides the two flags above, the whole mask is compared exactly, so any flag added or
    // dropped fails here.
    EXPECT_EQ (flags, 0x7FFu);
}

TEST_F (Vst3Instance, ControllerParameterList)
{
    // The count is checked fatally first, so indexing the expected list by the controller's index
    // stays in range.
    ASSERT_EQ (controller->getParameterCount(), (int32) quorvane::expected::parameters.size());

    for (int32 index = 0; index < controller->getParameterCount(); ++index)
    {
        const auto& expected = quorvane::expected::parameters[(size_t) index];
        SCOPED_TRACE (expected.title);

        Vst::ParameterInfo info {};
        ASSERT_EQ (controller->getParameterInfo (index, info), kResultOk);

        // The id prints in hex on failure.
        EXPECT_EQ (info.id, expected.vst3Id) << std::hex << info.id;
        EXPECT_EQ (toUtf8 (info.title), expected.title);
        EXPECT_EQ (toUtf8 (info.shortTitle), expected.shortTitle);
        EXPECT_EQ (toUtf8 (info.units), "");
        EXPECT_EQ (info.stepCount, expected.stepCount);
        // Compared as float because the expected defaults are stored at float precision. A double
        // compare would fail on rounding alone.
        EXPECT_FLOAT_EQ ((float) info.defaultNormalizedValue, expected.defaultNormalised);
        EXPECT_EQ (info.unitId, Vst::kRootUnitId);

        // Every parameter must be automatable. The bypass flag must appear only on the one entry
        // marked isBypass, so a second bypass or a missing one both fail.
        const int32 expectedFlags =
            Vst::ParameterInfo::kCanAutomate | (expected.isBypass ? Vst::ParameterInfo::kIsBypass : 0);
        EXPECT_EQ (info.flags, expectedFlags);

        // The controller reports the default as current on a fresh instance, and its text.
        EXPECT_FLOAT_EQ ((float) controller->getParamNormalized (info.id), expected.defaultNormalised);

        // Entries with no default text skip the text check. Those that have one must format their
        // own default value through the controller to exactly that string.
        if (expected.defaultText != nullptr)
        {
            Vst::String128 text {};
            ASSERT_EQ (controller->getParamStringByValue (info.id, info.defaultNormalizedValue, text), kResultOk);
            EXPECT_EQ (toUtf8 (text), expected.defaultText);
        }
    }
}

} // namespace
