// The few things the tests ask of the X server directly, through the same libX11 the
// framework loads at run time (and libXtst for the pointer), reached by name so that
// nothing else has to link them. Kept apart because Xlib's macros (KeyPress, None,
// Bool...) clash with names the other test files use.

#include "DisplaySupport.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

namespace
{
// A library opened by name for as long as this lives, and the functions found in it.
class LoadedLibrary
{
public:
    explicit LoadedLibrary (const char* name) : handle (dlopen (name, RTLD_NOW | RTLD_LOCAL)) {}

    ~LoadedLibrary()
    {
        if (handle != nullptr)
            dlclose (handle);
    }

    LoadedLibrary (const LoadedLibrary&) = delete;
    LoadedLibrary& operator= (const LoadedLibrary&) = delete;

    // Points `function` at the library's `symbol`; left null when either is missing.
    template <typename Function>
    void find (Function*& function, const char* symbol) const
    {
        function = handle == nullptr ? nullptr : reinterpret_cast<Function*> (dlsym (handle, symbol));
    }

private:
    void* handle;
};

class Xlib
{
public:
    Xlib()
    {
        library.find (openDisplay, "XOpenDisplay");
        library.find (closeDisplay, "XCloseDisplay");
        library.find (internAtom, "XInternAtom");
        library.find (sync, "XSync");
        library.find (getImage, "XGetImage");
        library.find (translateCoordinates, "XTranslateCoordinates");
        library.find (queryPointer, "XQueryPointer");
    }

    bool usable() const
    {
        return openDisplay != nullptr && closeDisplay != nullptr && internAtom != nullptr && sync != nullptr
               && getImage != nullptr && translateCoordinates != nullptr && queryPointer != nullptr;
    }

    LoadedLibrary library { "libX11.so.6" };
    Display* (*openDisplay) (const char*) = nullptr;
    int (*closeDisplay) (Display*) = nullptr;
    Atom (*internAtom) (Display*, const char*, Bool) = nullptr;
    int (*sync) (Display*, Bool) = nullptr;
    XImage* (*getImage) (Display*, Drawable, int, int, unsigned int, unsigned int, unsigned long, int) = nullptr;
    Bool (*translateCoordinates) (Display*, ::Window, ::Window, int, int, int*, int*, ::Window*) = nullptr;
    Bool (*queryPointer) (Display*, ::Window, ::Window*, ::Window*, int*, int*, int*, int*, unsigned int*) = nullptr;
};

// The client side of the server's XTEST extension, in its own library (libxtst6); its
// header belongs to a development package the tests do without, so the three calls are
// declared here as that library exports them.
class Xtst
{
public:
    Xtst()
    {
        library.find (queryExtension, "XTestQueryExtension");
        library.find (fakeMotion, "XTestFakeMotionEvent");
        library.find (fakeButton, "XTestFakeButtonEvent");
    }

    bool usable() const { return queryExtension != nullptr && fakeMotion != nullptr && fakeButton != nullptr; }

    LoadedLibrary library { "libXtst.so.6" };
    Bool (*queryExtension) (Display*, int*, int*, int*, int*) = nullptr;
    int (*fakeMotion) (Display*, int, int, int, unsigned long) = nullptr;
    int (*fakeButton) (Display*, unsigned int, Bool, unsigned long) = nullptr;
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

struct ServerPointer::Connection
{
    Xlib xlib;
    Xtst xtst;
    Display* display = nullptr;
    int homeX = 0, homeY = 0;
    bool hasHome = false;

    ::Window root() const { return DefaultRootWindow (display); }

    bool moveToRoot (int x, int y)
    {
        xtst.fakeMotion (display, DefaultScreen (display), x, y, 0);
        // Only once the server has made the event is it there for the window's owner to read.
        return xlib.sync (display, False) != 0;
    }
};

ServerPointer::ServerPointer()
{
    if (! haveDisplay())
        return;

    auto opened = std::make_unique<Connection>();
    if (! opened->xlib.usable() || ! opened->xtst.usable())
        return;

    if ((opened->display = opened->xlib.openDisplay (nullptr)) == nullptr)
        return;

    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    if (! opened->xtst.queryExtension (opened->display, &eventBase, &errorBase, &major, &minor))
    {
        opened->xlib.closeDisplay (opened->display);
        return;
    }

    ::Window rootReturn = 0, childReturn = 0;
    int windowX = 0, windowY = 0;
    unsigned int mask = 0;
    opened->hasHome = opened->xlib.queryPointer (opened->display, opened->root(), &rootReturn, &childReturn,
                                                 &opened->homeX, &opened->homeY, &windowX, &windowY, &mask)
                      != False;
    connection = std::move (opened);
}

ServerPointer::~ServerPointer()
{
    if (connection == nullptr)
        return;

    if (pressed)
        release();

    if (connection->hasHome)
        connection->moveToRoot (connection->homeX, connection->homeY);

    connection->xlib.closeDisplay (connection->display);
}

bool ServerPointer::usable() const noexcept { return connection != nullptr; }

bool ServerPointer::moveTo (juce::ComponentPeer& peer, juce::Point<int> position)
{
    if (connection == nullptr)
        return false;

    const auto window = (::Window) (juce::pointer_sized_uint) peer.getNativeHandle();
    int rootX = 0, rootY = 0;
    ::Window child = 0;
    if (! connection->xlib.translateCoordinates (connection->display, window, connection->root(), position.x,
                                                 position.y, &rootX, &rootY, &child))
        return false;

    return connection->moveToRoot (rootX, rootY);
}

bool ServerPointer::press()
{
    if (connection == nullptr)
        return false;

    connection->xtst.fakeButton (connection->display, Button1, True, 0);
    pressed = true;
    return connection->xlib.sync (connection->display, False) != 0;
}

bool ServerPointer::release()
{
    if (connection == nullptr)
        return false;

    connection->xtst.fakeButton (connection->display, Button1, False, 0);
    pressed = false;
    return connection->xlib.sync (connection->display, False) != 0;
}

} // namespace quorvane::testsupport
