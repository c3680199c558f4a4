// The few things the tests ask of the X server directly, through the same libX11 the
// framework loads at run time, reached by name so that nothing else has to link it. Kept
// apart because Xlib's macros (KeyPress, None, Bool...) clash with names the other test
// files use.

#include "DisplaySupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace
{
class Xlib
{
public:
    Xlib() : library (dlopen ("libX11.so.6", RTLD_NOW | RTLD_LOCAL))
    {
        if (library == nullptr)
            return;
        openDisplay = reinterpret_cast<decltype (openDisplay)> (dlsym (library, "XOpenDisplay"));
        closeDisplay = reinterpret_cast<decltype (closeDisplay)> (dlsym (library, "XCloseDisplay"));
        internAtom = reinterpret_cast<decltype (internAtom)> (dlsym (library, "XInternAtom"));
        sync = reinterpret_cast<decltype (sync)> (dlsym (library, "XSync"));
        getImage = reinterpret_cast<decltype (getImage)> (dlsym (library, "XGetImage"));
    }

    ~Xlib()
    {
        if (library != nullptr)
            dlclose (library);
    }

    bool usable() const
    {
        return openDisplay != nullptr && closeDisplay != nullptr && internAtom != nullptr && sync != nullptr
               && getImage != nullptr;
    }

    void* library;
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Atom (*internAtom) (Display*, const char*, Bool) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
};

std::unique_ptr<Xlib> atomLibrary;
Display* atomConnection = nullptr;

juce::uint8 channel (unsigned long value, unsigned long mask)
{
    if (mask == 0)
        return 0;
    int shift = 0;
    while ((mask & 1) == 0)
    {
        mask >>= 1;
        ++shift;
    }
    return (juce::uint8) (((value >> shift) & mask) * 255 / mask);
}
} // namespace

namespace quorvane::testsupport
{
// The framework's X11 layer (a host's copy and the plug-in's alike) writes the
// window-manager protocol properties of every new window, and reads some of them back,
// with atoms it only looks up, never creates. A bare X server (Xvfb without a window
// manager) has none of them until some client creates them, and the first window then
// dies of a BadAtom error. This connection creates them and stays open, since the server
// forgets its atoms when its last client disconnects.
bool createWindowManagerAtoms()
{
    if (atomConnection != nullptr)
        return true;

    if (! haveDisplay())
        return false;

    atomLibrary = std::make_unique<Xlib>();
    if (! atomLibrary->usable() || (atomConnection = atomLibrary->openDisplay (nullptr)) == nullptr)
    {
        atomLibrary.reset();
        return false;
    }

    for (auto* name :
         { "WM_PROTOCOLS", "WM_TAKE_FOCUS", "WM_DELETE_WINDOW", "_NET_WM_PING", "WM_STATE", "WM_CHANGE_STATE",
           "_NET_WM_STATE", "_NET_WM_STATE_HIDDEN", "_NET_WM_WINDOW_TYPE", "_NET_WM_WINDOW_TYPE_NORMAL" })
        atomLibrary->internAtom (atomConnection, name, False);
    atomLibrary->sync (atomConnection, False);
    return true;
}

void releaseWindowManagerAtoms()
{
    if (atomConnection != nullptr)
        atomLibrary->closeDisplay (atomConnection);
    atomConnection = nullptr;
    atomLibrary.reset();
}

juce::Image captureWindowFromServer (juce::ComponentPeer& peer, int width, int height)
{
    const Xlib xlib;
    if (! xlib.usable())
        return {};

    auto* display = xlib.openDisplay (nullptr);
    if (display == nullptr)
        return {};

    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    juce::Image result;
    if (auto* xImage = xlib.getImage (display, window, 0, 0, (unsigned) width, (unsigned) height, AllPlanes, ZPixmap))
    {
        result = juce::Image (juce::Image::RGB, width, height, false, juce::SoftwareImageType());
        for (int y = 0; y < height; ++y)
        {
            for (int x = 0; x < width; ++x)
            {
                const auto value = xImage->f.get_pixel (xImage, x, y);
                result.setPixelAt (x, y,
                                   juce::Colour (channel (value, xImage->red_mask), channel (value, xImage->green_mask),
                                                 channel (value, xImage->blue_mask)));
            }
        }
        xImage->f.destroy_image (xImage);
    }
    xlib.closeDisplay (display);
    return result;
}
} // namespace quorvane::testsupport
