#pragma once

// The built module opened the way a scanning host opens it: dlopen, ModuleEntry,
// GetPluginFactory, then nothing but the VST3 interfaces. No JUCE on this side, so what
// a program using this sees is the module's own answer, not a framework's reading of it.

#include "Vst3MemoryStream.h"

#include <pluginterfaces/base/funknown.h>
#include <pluginterfaces/base/ipluginbase.h>
#include <pluginterfaces/vst/ivstaudioprocessor.h>
#include <pluginterfaces/vst/ivstcomponent.h>
#include <pluginterfaces/vst/ivsteditcontroller.h>
#include <pluginterfaces/vst/ivsthostapplication.h>
#include <pluginterfaces/vst/ivstmessage.h>

#include <dlfcn.h>

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <memory>
#include <string>

namespace quorvane::hosttest
{

// The build's own module, unless QUORVANE_VST3_MODULE names another one.
inline std::string modulePath()
{
    if (const char* overridden = std::getenv ("QUORVANE_VST3_MODULE"))
        return overridden;

    return QUORVANE_VST3_MODULE;
}

inline std::string toUtf8 (const Steinberg::char16* text)
{
    std::string result;

    for (; *text != 0; ++text)
        result += *text < 0x80 ? (char) *text : '?';

    return result;
}

inline std::string cidText (const Steinberg::TUID cid)
{
    Steinberg::char8 text[33] {};
    Steinberg::FUID::fromTUID (cid).toString (text);
    return text;
}

template <typename Interface>
Interface* queryInterface (Steinberg::FUnknown* object, const Steinberg::TUID iid)
{
    void* result = nullptr;

    if (object == nullptr || object->queryInterface (iid, &result) != Steinberg::kResultOk)
        return nullptr;

    return static_cast<Interface*> (result);
}

// Releases a VST3 object when its holder is done with it.
struct Released
{
    void operator() (Steinberg::FUnknown* object) const
    {
        if (object != nullptr)
            object->release();
    }
};

template <typename Interface>
using Owned = std::unique_ptr<Interface, Released>;

inline const Steinberg::FUID audioModuleCid { 0xABCDEF01, 0x9182FAEB, 0x486B7274, 0x5137766E };
inline const Steinberg::FUID controllerCid { 0xABCDEF01, 0x1234ABCD, 0x486B7274, 0x5137766E };
inline const Steinberg::FUID compatibilityCid { 0xABCDEF01, 0xC0DEF00D, 0x486B7274, 0x5137766E };

// What the test hands the module and keeps owning: the module only uses it during the
// calls it is handed to, so reference counting has nothing to do. It answers for FUnknown
// and for the one interface it offers.
template <typename Interface>
class Borrowed : public Interface
{
public:
    explicit Borrowed (const Steinberg::TUID& offeredIid) : offered (offeredIid) {}

    Steinberg::tresult PLUGIN_API queryInterface (const Steinberg::TUID iid, void** object) override
    {
        if (sameIid (iid, Steinberg::FUnknown_iid) || sameIid (iid, offered))
        {
            *object = static_cast<Interface*> (this);
            return Steinberg::kResultOk;
        }

        *object = nullptr;
        return Steinberg::kNoInterface;
    }

    Steinberg::uint32 PLUGIN_API addRef() override { return 1; }
    Steinberg::uint32 PLUGIN_API release() override { return 1; }

private:
    const Steinberg::TUID& offered;
};

// A host context with nothing to offer but its name, which is all the module asks of it.
class MinimalHost final : public Borrowed<Steinberg::Vst::IHostApplication>
{
public:
    MinimalHost() : Borrowed (Steinberg::Vst::IHostApplication_iid) {}

    Steinberg::tresult PLUGIN_API getName (Steinberg::Vst::String128 name) override
    {
        const Steinberg::char16 text[] = u"quorvane test host";
        std::copy (std::begin (text), std::end (text), name);
        return Steinberg::kResultOk;
    }

    Steinberg::tresult PLUGIN_API createInstance (Steinberg::TUID, Steinberg::TUID, void** object) override
    {
        *object = nullptr;
        return Steinberg::kResultFalse;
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

    Steinberg::IPluginFactory* factory() const noexcept { return pluginFactory; }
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
        using FactoryFunction = Steinberg::IPluginFactory*(PLUGIN_API*) ();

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
    Steinberg::IPluginFactory* pluginFactory = nullptr;
    std::string loadError;
};

// A component and its controller created, initialised and connected as a host does, and
// taken down in the host's order. open() names the step that failed, or returns empty.
class Vst3Plugin
{
public:
    Vst3Plugin() = default;
    Vst3Plugin (const Vst3Plugin&) = delete;
    Vst3Plugin& operator= (const Vst3Plugin&) = delete;

    ~Vst3Plugin() { close(); }

    std::string open()
    {
        using namespace Steinberg;

        auto* factory = Module::get().factory();

        if (factory == nullptr)
            return Module::get().error() + " (" + modulePath() + ")";

        void* object = nullptr;
        if (factory->createInstance (audioModuleCid, Vst::IComponent_iid, &object) != kResultOk)
            return "no component";

        component.reset (static_cast<Vst::IComponent*> (object));

        if (component->initialize (&host) != kResultOk)
            return "the component's initialize failed";

        TUID controllerClass {};
        if (component->getControllerClassId (controllerClass) != kResultOk
            || ! (FUID::fromTUID (controllerClass) == controllerCid))
            return "unexpected controller class " + cidText (controllerClass);

        object = nullptr;
        if (factory->createInstance (controllerClass, Vst::IEditController_iid, &object) != kResultOk)
            return "no controller";

        controller.reset (static_cast<Vst::IEditController*> (object));

        if (controller->initialize (&host) != kResultOk)
            return "the controller's initialize failed";

        processor.reset (queryInterface<Vst::IAudioProcessor> (component.get(), Vst::IAudioProcessor_iid));
        componentConnection.reset (queryInterface<Vst::IConnectionPoint> (component.get(), Vst::IConnectionPoint_iid));
        controllerConnection.reset (
            queryInterface<Vst::IConnectionPoint> (controller.get(), Vst::IConnectionPoint_iid));

        if (processor == nullptr || componentConnection == nullptr || controllerConnection == nullptr)
            return "no audio processor or connection point";

        componentConnection->connect (controllerConnection.get());
        controllerConnection->connect (componentConnection.get());
        return {};
    }

    void close()
    {
        if (componentConnection != nullptr && controllerConnection != nullptr)
        {
            componentConnection->disconnect (controllerConnection.get());
            controllerConnection->disconnect (componentConnection.get());
        }

        componentConnection.reset();
        controllerConnection.reset();
        processor.reset();

        if (controller != nullptr)
            controller->terminate();

        if (component != nullptr)
            component->terminate();

        controller.reset();
        component.reset();
    }

    MinimalHost host;
    Owned<Steinberg::Vst::IComponent> component;
    Owned<Steinberg::Vst::IEditController> controller;
    Owned<Steinberg::Vst::IAudioProcessor> processor;
    Owned<Steinberg::Vst::IConnectionPoint> componentConnection;
    Owned<Steinberg::Vst::IConnectionPoint> controllerConnection;
};

} // namespace quorvane::hosttest
