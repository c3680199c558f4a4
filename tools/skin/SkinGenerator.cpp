// Draws the editor's background skin: every piece of panel artwork the controls sit on.
// The editor shows the image at a quarter of its size, so everything here is laid out
// in window coordinates (800 x 500) and rendered four times larger for sharp edges on
// high-density screens. Control positions must match the editor's resized().
//
// usage: QuorvaneSkin <output.png> [font folder]

#include <juce_graphics/juce_graphics.h>

#include <cstdio>

namespace
{
// Layout units: every coordinate in this file is a window pixel of the 800 x 500 editor.
constexpr int windowWidth = 800;
constexpr int windowHeight = 500;
// Render scale: the image is 3200 x 2000 pixels, and each Graphics context is scaled by this
// factor before drawing.
constexpr int scale = 4;

// The two knob colours. The rotate and shape knobs take the first and the space and echo knobs the
// second; the comets, orbit ring and sound waves reuse both.
const juce::Colour rotateBlue { 18, 147, 188 };
const juce::Colour spaceOrange { 204, 123, 15 };
const juce::Colour panelTop { 0xff1d2026 };
const juce::Colour panelBottom { 0xff111317 };
const juce::Colour captionWhite { 0xffffffff };
const juce::Colour engraving { 0xff5d646e };
const juce::Colour hairline { 0xff2a2f37 };

// Holds the one face every caption uses; main stops before drawing when it is null.
struct Fonts
{
    juce::Typeface::Ptr bold;
};

// Returns null when the file cannot be read, and main reports that.
juce::Typeface::Ptr loadTypeface (const juce::File& file)
{
    juce::MemoryBlock data;
    if (! file.loadFileAsData (data))
        return nullptr;
    return juce::Typeface::createSystemTypefaceFor (data.getData(), data.getSize());
}

// Text placed by its ink rather than by font metrics, so captions land exactly in the
// bands the layout reserves for them whatever the face's ascent and descent are.
juce::Path textOutline (const juce::Typeface::Ptr& face, const juce::String& text, float capHeight, float tracking)
{
    // Laid out at a large fixed height and scaled down afterwards. Tracking is a fraction of the
    // font height, so it shrinks along with the glyphs.
    juce::Font font (juce::FontOptions (face).withHeight (100.0f));
    font.setExtraKerningFactor (tracking);

    juce::GlyphArrangement glyphs;
    // Glyphs sit on a baseline at y = 0, so the ink lies mostly at negative y until it is moved
    // below.
    glyphs.addLineOfText (font, text, 0.0f, 0.0f);
    juce::Path outline;
    glyphs.createPath (outline);

    const auto ink = outline.getBounds();
    // The translation applies first and the scale about the origin second, so the ink's top-left
    // lands on (0, 0) and its height becomes capHeight. With ink 72 units high and a capHeight of
    // 20, the factor is 20 / 72, about 0.28. capHeight sets the whole ink height, so a glyph
    // reaching below the baseline would make the letters smaller.
    outline.applyTransform (
        juce::AffineTransform::translation (-ink.getX(), -ink.getY()).scaled (capHeight / ink.getHeight()));
    return outline;
}

void fillText (juce::Graphics& g, juce::Path outline, float centreX, float top, juce::Colour colour)
{
    // Relies on textOutline leaving the ink's left edge at x = 0. The outline is taken by value,
    // so the caller's copy stays at the origin.
    outline.applyTransform (juce::AffineTransform::translation (centreX - outline.getBounds().getWidth() * 0.5f, top));
    g.setColour (colour);
    g.fillPath (outline);
}

// Angle 0 is straight above the centre, pi / 2 to its right and pi straight below.
juce::Point<float> onCircle (juce::Point<float> centre, float radius, float angle)
{
    // Angles run clockwise from twelve o'clock, as the sliders measure them.
    return centre.getPointOnCircumference (radius, angle);
}

void drawBackground (juce::Graphics& g)
{
    g.setGradientFill (juce::ColourGradient::vertical (panelTop, 0.0f, panelBottom, (float) windowHeight));
    g.fillAll();

    // A soft light from above the title keeps the flat panel from looking printed.
    juce::ColourGradient glow (juce::Colours::white.withAlpha (0.045f), 400.0f, 150.0f, juce::Colours::transparentWhite,
                               400.0f, 520.0f, true);
    // Radial glow: full strength at (400, 150), fading to nothing 370 units away at (400, 520).
    g.setGradientFill (glow);
    g.fillAll();

    // Radial from the window centre out to about 506 units, so the corners, about 472 units away,
    // get nearly the full darkening.
    juce::ColourGradient vignette (juce::Colours::transparentBlack, 400.0f, 250.0f,
                                   juce::Colours::black.withAlpha (0.35f), 0.0f, -60.0f, true);
    g.setGradientFill (vignette);
    g.fillAll();
}

void drawHeader (juce::Graphics& g, const Fonts& fonts)
{
    // A 64-unit header band, closed by a dark rule at y = 64 and a lighter one at y = 65 so it
    // reads as an edge.
    g.setGradientFill (
        juce::ColourGradient::vertical (juce::Colour (0xff23272e), 0.0f, juce::Colour (0xff1a1d22), 64.0f));
    g.fillRect (0.0f, 0.0f, (float) windowWidth, 64.0f);
    g.setColour (juce::Colour (0xff0b0c0e));
    g.fillRect (0.0f, 64.0f, (float) windowWidth, 1.0f);
    g.setColour (juce::Colour (0xff2c3139));
    g.fillRect (0.0f, 65.0f, (float) windowWidth, 1.0f);

    // Title ink 20 units tall, its top at y = 20, centred on x = 400.
    fillText (g, textOutline (fonts.bold, "QUORVANE", 20.0f, 0.32f), 400.0f, 20.0f, juce::Colour (0xffeef1f5));

    // A short accent under the title carries the two knob colours of the panel.
    juce::ColourGradient accent (rotateBlue, 370.0f, 0.0f, spaceOrange, 430.0f, 0.0f, false);
    g.setGradientFill (accent);
    // Spans x 370 to 430, centred under the title, and its gradient runs from blue at the left end
    // to orange at the right.
    g.fillRoundedRectangle (370.0f, 48.0f, 60.0f, 2.0f, 1.0f);

    // Wordmark: a small orbit glyph followed by the maker's name.
    const juce::Point<float> mark { 26.0f, 32.0f };
    g.setColour (juce::Colour (0xff9aa1ab));
    // A ring of radius 6 around the mark; the dot below sits on that ring at pi / 4, the upper
    // right.
    g.drawEllipse (juce::Rectangle<float> (12.0f, 12.0f).withCentre (mark), 1.2f);
    g.fillEllipse (
        juce::Rectangle<float> (3.4f, 3.4f).withCentre (onCircle (mark, 6.0f, juce::MathConstants<float>::pi * 0.25f)));
    auto name = textOutline (fonts.bold, "TARNWICK", 8.0f, 0.38f);
    // Placed by its ink's top-left corner, which textOutline put at the origin; it keeps the
    // colour set for the mark.
    name.applyTransform (juce::AffineTransform::translation (39.0f, 28.0f));
    g.fillPath (name);

    // Bold even this small: thin strokes break up when the window shows the skin at a
    // quarter of its size.
    auto tagline = textOutline (fonts.bold, "STEREO ROTATION PROCESSOR", 7.0f, 0.3f);
    // Right-aligned so the ink ends at x = 778.
    tagline.applyTransform (juce::AffineTransform::translation (778.0f - tagline.getBounds().getWidth(), 28.5f));
    g.setColour (juce::Colour (0xff7a818b));
    g.fillPath (tagline);
}

// Draws everything under one big knob, centred in the given square. The layers are the recessed
// well, the scale, the shadowed skirt, the coloured cap with its bevel, and a faint inner ring.
void drawBigKnobSeat (juce::Graphics& g, juce::Rectangle<float> square, juce::Colour disc)
{
    const auto centre = square.getCentre();
    const auto pi = juce::MathConstants<float>::pi;
    // 1.2 pi is 216 degrees clockwise from twelve, near seven o'clock. 2.8 pi is one turn plus 144
    // degrees, near five o'clock. That gives 288 degrees of travel.
    const float startAngle = 1.2f * pi, endAngle = 2.8f * pi;

    // Recessed well the knob sits in.
    juce::ColourGradient well (juce::Colour (0xff0a0b0d), centre.x, centre.y, juce::Colour (0x000a0b0d), centre.x,
                               centre.y + 60.0f, true);
    // The well stays dark out to 0.78 of its 60-unit radius, about 47 units, then fades to
    // transparent at the rim.
    well.addColour (0.78, juce::Colour (0xff0c0d10));
    g.setGradientFill (well);
    g.fillEllipse (juce::Rectangle<float> (120.0f, 120.0f).withCentre (centre));

    // Scale: the knob's travel from seven to five o'clock in eleven major steps.
    for (int i = 0; i <= 20; ++i)
    {
        // 21 ticks, 14.4 degrees apart; the even ones are the 11 major steps.
        const float angle = startAngle + (endAngle - startAngle) * (float) i / 20.0f;
        const bool major = i % 2 == 0;
        // The two end ticks are drawn lighter to mark the limits of travel.
        const bool end = i == 0 || i == 20;
        juce::Path tick;
        tick.startNewSubPath (onCircle (centre, 52.0f, angle));
        // Ticks start at radius 52, just outside the 49-unit skirt, and reach 57 for major steps
        // or 54.5 for minor ones.
        tick.lineTo (onCircle (centre, major ? 57.0f : 54.5f, angle));
        g.setColour (end ? juce::Colour (0xff9aa1ab) : (major ? engraving : juce::Colour (0xff3d434c)));
        g.strokePath (tick, juce::PathStrokeType (major ? 1.3f : 1.0f, juce::PathStrokeType::curved,
                                                  juce::PathStrokeType::rounded));
    }

    // Skirt, then the coloured cap with a thin bevel at its edge; the middle stays one
    // flat colour so the white value dot reads cleanly wherever it is.
    juce::Path skirt;
    skirt.addEllipse (juce::Rectangle<float> (98.0f, 98.0f).withCentre (centre));
    // The shadow is drawn first so the skirt covers its inner part.
    juce::DropShadow (juce::Colours::black.withAlpha (0.7f), 10, { 0, 3 }).drawForPath (g, skirt);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff2b3038), centre.y - 49.0f,
                                                       juce::Colour (0xff0d0f12), centre.y + 49.0f));
    g.fillPath (skirt);

    const auto cap = juce::Rectangle<float> (92.0f, 92.0f).withCentre (centre);
    g.setColour (disc);
    g.fillEllipse (cap);

    juce::ColourGradient bevel (disc.brighter (0.55f), centre.x, centre.y - 46.0f, disc.darker (0.55f), centre.x,
                                centre.y + 46.0f, false);
    g.setGradientFill (bevel);
    // Reduced by half the 1.5 stroke width, so the bevel's outer edge sits on the cap's edge.
    g.drawEllipse (cap.reduced (0.75f), 1.5f);

    g.setColour (juce::Colours::black.withAlpha (0.18f));
    // A ring of radius 26 inside the 46-unit cap.
    g.drawEllipse (juce::Rectangle<float> (52.0f, 52.0f).withCentre (centre), 1.0f);
}

// A shadowed face of radius 17 with a white ring of radius 17.5 around it, centred in the square.
void drawSmallKnobSeat (juce::Graphics& g, juce::Rectangle<float> square)
{
    const auto centre = square.getCentre();

    juce::Path face;
    face.addEllipse (juce::Rectangle<float> (34.0f, 34.0f).withCentre (centre));
    juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 6, { 0, 2 }).drawForPath (g, face);

    // A diagonal gradient, lighter at the upper left.
    juce::ColourGradient body (juce::Colour (0xff30353e), centre.x - 10.0f, centre.y - 14.0f, juce::Colour (0xff131519),
                               centre.x + 8.0f, centre.y + 16.0f, false);
    g.setGradientFill (body);
    g.fillPath (face);

    g.setColour (juce::Colours::white);
    g.drawEllipse (juce::Rectangle<float> (35.0f, 35.0f).withCentre (centre), 1.5f);
}

// One group of the module strip: its caption, its left and right extents, the x the caption is
// centred on, and the left edges of its two knob squares.
struct ModuleGroup
{
    const char* caption;
    float left, right, captionCentre;
    float firstKnobX, secondKnobX;
};

// Group extents follow the knob labels; each caption is centred over its knob pair.
const ModuleGroup moduleGroups[] = {
    { "GAIN", 46.0f, 168.0f, 105.5f, 61.0f, 113.0f },    { "FILTER", 193.0f, 315.0f, 252.5f, 208.0f, 260.0f },
    { "WIDTH", 341.0f, 462.0f, 400.0f, 356.0f, 407.0f }, { "BEND", 488.0f, 609.0f, 547.0f, 503.0f, 554.0f },
    { "SLICE", 635.0f, 756.0f, 694.0f, 650.0f, 701.0f },
};

constexpr float smallKnobY = 376.0f, smallKnobSize = 37.0f;
// Captions are 9 units tall, with their top at y = 349.
constexpr float captionTop = 349.0f, captionHeight = 9.0f;

void drawModuleStrip (juce::Graphics& g, const Fonts& fonts)
{
    // The strip spans x 12 to 788 and y 338 to 442, with 7-unit corners.
    const juce::Rectangle<float> strip { 12.0f, 338.0f, 776.0f, 104.0f };
    juce::Path outline;
    outline.addRoundedRectangle (strip, 7.0f);
    juce::DropShadow (juce::Colours::black.withAlpha (0.5f), 8, { 0, 2 }).drawForPath (g, outline);
    g.setGradientFill (juce::ColourGradient::vertical (juce::Colour (0xff1b1e24), strip.getY(),
                                                       juce::Colour (0xff15171b), strip.getBottom()));
    g.fillPath (outline);
    g.setColour (hairline);
    g.strokePath (outline, juce::PathStrokeType (1.0f));
    g.setColour (juce::Colours::white.withAlpha (0.04f));
    // A one-unit highlight along the top edge, inset by the corner radius.
    g.fillRect (strip.getX() + 7.0f, strip.getY() + 1.0f, strip.getWidth() - 14.0f, 1.0f);

    for (size_t i = 1; i < std::size (moduleGroups); ++i)
    {
        // Halfway between neighbouring groups, rounded to a whole unit. GAIN ends at 168 and
        // FILTER starts at 193, so x = round(180.5) = 181 and the line covers 180.5 to 181.5.
        const float x = std::round ((moduleGroups[i - 1].right + moduleGroups[i].left) * 0.5f);
        juce::ColourGradient divider (juce::Colour (0x00272b33), x, 346.0f, juce::Colour (0x00272b33), x, 434.0f,
                                      false);
        // Transparent at both ends and solid at mid-height, so each divider fades out at top and
        // bottom.
        divider.addColour (0.5, juce::Colour (0xff2e333b));
        g.setGradientFill (divider);
        g.fillRect (x - 0.5f, 346.0f, 1.0f, 88.0f);
    }

    for (const auto& group : moduleGroups)
    {
        auto caption = textOutline (fonts.bold, group.caption, captionHeight, 0.22f);
        const float halfWidth = caption.getBounds().getWidth() * 0.5f;
        fillText (g, caption, group.captionCentre, captionTop, captionWhite);

        g.setColour (juce::Colour (0xff363b44));
        // 349 + 4.5 - 0.5 = 353, so the one-unit rules run through the caption's middle.
        const float lineY = captionTop + captionHeight * 0.5f - 0.5f;
        // Each rule runs from 6 units inside the group edge to 7 units short of the caption ink.
        // For GAIN, the left rule starts at x = 52.
        g.fillRect (group.left + 6.0f, lineY, group.captionCentre - halfWidth - 7.0f - (group.left + 6.0f), 1.0f);
        g.fillRect (group.captionCentre + halfWidth + 7.0f, lineY,
                    group.right - 6.0f - (group.captionCentre + halfWidth + 7.0f), 1.0f);

        drawSmallKnobSeat (g, { group.firstKnobX, smallKnobY, smallKnobSize, smallKnobSize });
        drawSmallKnobSeat (g, { group.secondKnobX, smallKnobY, smallKnobSize, smallKnobSize });
    }
}

// Darkens the bottom 52 units, y 448 to 500, with a dark rule and a lighter rule along its top
// edge.
void drawFooter (juce::Graphics& g)
{
    g.setColour (juce::Colour (0x40000000));
    g.fillRect (0.0f, 448.0f, (float) windowWidth, 52.0f);
    g.setColour (juce::Colour (0xff0a0b0d));
    g.fillRect (0.0f, 448.0f, (float) windowWidth, 1.0f);
    g.setColour (juce::Colour (0xff23272e));
    g.fillRect (0.0f, 449.0f, (float) windowWidth, 1.0f);
}

// Between the four big knobs: two sound sources circling the listener, one in each of
// the panel's colours, with the stereo field radiating left and right from the centre.
const juce::Point<float> orbitCentre { 400.0f, 200.0f };
// Radius of the circle the comets travel on; the 192-unit ring drawn in drawOrbitRings is this
// circle.
constexpr float orbitRadius = 96.0f;

// A comet is only its head's angle on the orbit and its colour; shadeCometTails works out the tail
// from the head.
struct Comet
{
    float headAngle;
    juce::Colour colour;
};

// Heads half a turn apart: the orange one at pi / 4 (upper right), the blue one at 1.25 pi (lower
// left).
const Comet comets[] = {
    { 0.25f * juce::MathConstants<float>::pi, spaceOrange },
    { 1.25f * juce::MathConstants<float>::pi, rotateBlue },
};

void drawOrbitRings (juce::Graphics& g)
{
    const auto centre = orbitCentre;
    const auto pi = juce::MathConstants<float>::pi;

    g.setColour (juce::Colour (0xff3a4049));
    // 72 dots, 5 degrees apart on radius 128. Every sixth is larger, giving 12 larger dots 30
    // degrees apart.
    for (int i = 0; i < 72; ++i)
    {
        const float size = i % 6 == 0 ? 2.2f : 1.3f;
        g.fillEllipse (
            juce::Rectangle<float> (size, size).withCentre (onCircle (centre, 128.0f, 2.0f * pi * (float) i / 72.0f)));
    }

    g.setColour (juce::Colour (0xff262b33));
    // A faint ring at radius 112, between the orbit and the dots.
    g.drawEllipse (juce::Rectangle<float> (224.0f, 224.0f).withCentre (centre), 1.0f);

    // Blue at the left of the orbit, shading to orange at its right.
    juce::ColourGradient orbitColour (rotateBlue.withAlpha (0.55f), centre.x - 96.0f, centre.y,
                                      spaceOrange.withAlpha (0.55f), centre.x + 96.0f, centre.y, false);
    g.setGradientFill (orbitColour);
    g.drawEllipse (juce::Rectangle<float> (192.0f, 192.0f).withCentre (centre), 1.2f);
}

// The tails fade and taper continuously, which stroked arc pieces cannot do without
// seams, so they are shaded pixel by pixel.
void shadeCometTails (juce::Image& image)
{
    const auto twoPi = juce::MathConstants<float>::twoPi;
    const float length = 0.62f * juce::MathConstants<float>::pi;
    const float maxHalfWidth = 2.6f;

    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    // Only pixels within reach of the orbit are visited. The box spans the ring's radius plus the
    // widest tail half-width plus one unit, times scale. For example, top = (200 - 96 - 2.6 - 1) *
    // 4 = 401.6, truncated to 401.
    const int top = (int) ((orbitCentre.y - orbitRadius - maxHalfWidth - 1.0f) * scale);
    const int bottom = (int) ((orbitCentre.y + orbitRadius + maxHalfWidth + 1.0f) * scale);
    const int left = (int) ((orbitCentre.x - orbitRadius - maxHalfWidth - 1.0f) * scale);
    const int right = (int) ((orbitCentre.x + orbitRadius + maxHalfWidth + 1.0f) * scale);

    for (int py = top; py <= bottom; ++py)
    {
        for (int px = left; px <= right; ++px)
        {
            // The pixel's centre, in window units.
            const juce::Point<float> p { ((float) px + 0.5f) / scale, ((float) py + 0.5f) / scale };
            // Radial distance from the orbit line; pixels more than half a unit past the widest
            // tail are skipped.
            const float distance = std::abs (p.getDistanceFrom (orbitCentre) - orbitRadius);
            if (distance > maxHalfWidth + 0.5f)
                continue;

            // Measured clockwise from twelve o'clock, in the range -pi to pi.
            const float angle = orbitCentre.getAngleToPoint (p);
            for (const auto& comet : comets)
            {
                // The angle measured back (anticlockwise) from the head to this pixel, kept in [0,
                // 2 pi) by adding two full turns before fmod. A pixel at -pi / 2 behind a head at
                // pi / 4 gives 3 pi / 4, so the tail trails anticlockwise.
                const float behind = std::fmod (comet.headAngle - angle + 2.0f * twoPi, twoPi);
                if (behind > length)
                    continue;

                // t is 1 at the head and 0 at the tail's end, 0.62 pi (about 112 degrees) back.
                const float t = 1.0f - behind / length;
                // The half-width tapers from 2.6 units at the head, equal to maxHalfWidth, down to
                // 0.5 at the end.
                const float halfWidth = 0.5f + 2.1f * t;
                // Anti-aliasing across one image pixel. Coverage is 0.5 exactly on the edge; it
                // reaches 0 an eighth of a unit outside, since 0.125 * 4 = 0.5, and 1 an eighth of
                // a unit inside.
                const float coverage = juce::jlimit (0.0f, 1.0f, (halfWidth - distance) * scale + 0.5f);
                // Opacity falls with the square of t: 1 at the head, 0.28 at mid-tail, 0.04 at the
                // end.
                const float alpha = coverage * (0.04f + 0.96f * t * t);
                // Blended into what the first pass drew. Where both tails cover a pixel, the
                // second comet is laid over the first.
                if (alpha > 0.0f)
                    pixels.setPixelColour (px, py,
                                           pixels.getPixelColour (px, py).interpolatedWith (comet.colour, alpha));
            }
        }
    }
}

// Draws the comet heads, then the listener's hub, its two fans of sound waves, and the centre dot.
void drawOrbitHub (juce::Graphics& g)
{
    const auto centre = orbitCentre;
    const auto pi = juce::MathConstants<float>::pi;

    for (const auto& comet : comets)
    {
        const auto head = onCircle (centre, orbitRadius, comet.headAngle);
        // The halo fades to nothing at 16 units, the radius of the 32-unit ellipse it fills.
        juce::ColourGradient halo (comet.colour.withAlpha (0.55f), head.x, head.y, comet.colour.withAlpha (0.0f),
                                   head.x + 16.0f, head.y, true);
        g.setGradientFill (halo);
        g.fillEllipse (juce::Rectangle<float> (32.0f, 32.0f).withCentre (head));
        g.setColour (comet.colour.brighter (0.6f));
        g.fillEllipse (juce::Rectangle<float> (9.0f, 9.0f).withCentre (head));
        g.setColour (juce::Colours::white);
        g.fillEllipse (juce::Rectangle<float> (4.5f, 4.5f).withCentre (head));
    }

    // The listener's seat.
    juce::Path hub;
    // Radius 62, well inside the orbit, so it covers no head or halo; the nearest halo edge is 80
    // units from the centre.
    hub.addEllipse (juce::Rectangle<float> (124.0f, 124.0f).withCentre (centre));
    juce::DropShadow (juce::Colours::black.withAlpha (0.8f), 14, { 0, 4 }).drawForPath (g, hub);
    juce::ColourGradient hubFill (juce::Colour (0xff1a1d22), centre.x, centre.y - 62.0f, juce::Colour (0xff0b0c0f),
                                  centre.x, centre.y + 62.0f, false);
    g.setGradientFill (hubFill);
    g.fillPath (hub);
    g.setColour (juce::Colour (0xff2d323b));
    g.strokePath (hub, juce::PathStrokeType (1.0f));

    const auto drawWaves = [&] (float direction, juce::Colour colour)
    {
        for (int i = 0; i < 3; ++i)
        {
            // Radii 20, 31 and 42. Each arc is 0.64 pi wide around its direction and fades from
            // 0.95 to 0.45 going outward.
            const float radius = 20.0f + 11.0f * (float) i;
            juce::Path wave;
            wave.addCentredArc (centre.x, centre.y, radius, radius, 0.0f, direction - 0.32f * pi,
                                direction + 0.32f * pi, true);
            g.setColour (colour.withAlpha (0.95f - 0.25f * (float) i));
            g.strokePath (wave,
                          juce::PathStrokeType (2.2f, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
        }
    };
    // 1.5 pi points left (nine o'clock) and 0.5 pi points right, so blue radiates to the left and
    // orange to the right.
    drawWaves (1.5f * pi, rotateBlue);
    drawWaves (0.5f * pi, spaceOrange);

    g.setColour (juce::Colour (0xff3a4049));
    g.drawEllipse (juce::Rectangle<float> (18.0f, 18.0f).withCentre (centre), 1.2f);
    g.setColour (juce::Colour (0xffe6e9ee));
    g.fillEllipse (juce::Rectangle<float> (7.0f, 7.0f).withCentre (centre));
}

// A faint grain breaks up gradient banding; seeded so the file only changes when the
// drawing does.
void addGrain (juce::Image& image)
{
    // A fixed seed and a fixed row-by-row order give the same grain every run.
    juce::Random random (0x51a4);
    juce::Image::BitmapData pixels (image, juce::Image::BitmapData::readWrite);
    for (int y = 0; y < pixels.height; ++y)
    {
        for (int x = 0; x < pixels.width; ++x)
        {
            const auto colour = pixels.getPixelColour (x, y);
            // nextInt(3) gives 0, 1 or 2, so each colour channel moves by -1, 0 or +1, then is
            // clamped to 0..255.
            const int delta = random.nextInt (3) - 1;
            const auto shift = [delta] (juce::uint8 c) { return (juce::uint8) juce::jlimit (0, 255, (int) c + delta); };
            // The rebuilt colour is opaque, as is every pixel after the background fill.
            pixels.setPixelColour (
                x, y, juce::Colour (shift (colour.getRed()), shift (colour.getGreen()), shift (colour.getBlue())));
        }
    }
}

juce::Image drawSkin (const Fonts& fonts)
{
    // Starts cleared to transparent; it is a software image so the pixel passes below can edit its
    // memory directly.
    juce::Image image (juce::Image::ARGB, windowWidth * scale, windowHeight * scale, true, juce::SoftwareImageType());
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));

        drawBackground (g);
        drawHeader (g, fonts);
        drawOrbitRings (g);
    }
    // Edits pixels directly once the first context is closed. It runs after the rings so the tails
    // lie over them, and before the heads, hub and knobs that go on top.
    shadeCometTails (image);
    {
        juce::Graphics g (image);
        g.addTransform (juce::AffineTransform::scale ((float) scale));

        drawOrbitHub (g);
        // Each square is 100 units; the outer pair sits higher (top at y 100) than the inner pair
        // (top at y 200).
        drawBigKnobSeat (g, { 55.0f, 100.0f, 100.0f, 100.0f }, rotateBlue);   // rotate
        drawBigKnobSeat (g, { 155.0f, 200.0f, 100.0f, 100.0f }, rotateBlue);  // shape
        drawBigKnobSeat (g, { 544.0f, 200.0f, 100.0f, 100.0f }, spaceOrange); // space
        drawBigKnobSeat (g, { 644.0f, 100.0f, 100.0f, 100.0f }, spaceOrange); // echo
        drawModuleStrip (g, fonts);
        drawFooter (g);
    }
    // Applied last so the grain covers every layer.
    addGrain (image);
    return image;
}
} // namespace

int main (int argc, char* argv[])
{
    // Exit code 2 for wrong usage, 1 for a missing font or a failed write, and 0 on success.
    if (argc < 2)
    {
        std::fprintf (stderr, "usage: QuorvaneSkin <output.png> [font folder]\n");
        return 2;
    }

    // Relative paths resolve against the working directory; an absolute path is used as given.
    const juce::File output = juce::File::getCurrentWorkingDirectory().getChildFile (argv[1]);
    const juce::File fontDir =
        juce::File::getCurrentWorkingDirectory().getChildFile (argc > 2 ? argv[2] : QUORVANE_DEFAULT_FONT_DIR);

    // Only the bold face is loaded; a file that cannot be read leaves it null.
    const Fonts fonts { loadTypeface (fontDir.getChildFile ("DMSans-Bold.ttf")) };
    if (fonts.bold == nullptr)
    {
        std::fprintf (stderr, "QuorvaneSkin: no DM Sans fonts in %s (run scripts/setup)\n",
                      fontDir.getFullPathName().toRawUTF8());
        return 1;
    }

    const auto image = drawSkin (fonts);

    // Deleted first, since a FileOutputStream on an existing file would append after the old
    // contents.
    output.deleteFile();
    juce::FileOutputStream stream (output);
    juce::PNGImageFormat png;
    if (! stream.openedOk() || ! png.writeImageToStream (image, stream))
    {
        std::fprintf (stderr, "QuorvaneSkin: cannot write %s\n", output.getFullPathName().toRawUTF8());
        return 1;
    }
    return 0;
}
