// quorvane-host: loads a VST3 bundle through JUCE's VST3 hosting, with no window and no
// audio device, to show what a host sees of it or to play a file through it.

#include "HostedPlugin.h"
#include "Render.h"

#include <juce_events/juce_events.h>

#include <iostream>

namespace
{
// Printed for help and after argument errors. It lists the options that runRender accepts.
const char* const usage = R"(usage:
  quorvane-host info BUNDLE
  quorvane-host render BUNDLE IN.wav OUT.wav [options]

info prints the plug-in's identity, buses and every parameter as a host sees it.

render plays IN.wav (mono or stereo) through the plug-in and writes OUT.wav:
  --playing              the transport plays (default)
  --stopped              the transport is stopped
  --bpm N                tempo the play head reports (default 120)
  --no-tempo             the play head reports no tempo
  --block N              samples per block (default 512)
  --rate HZ              run at this sample rate; the input is resampled (default: the file's)
  --set ID=VALUE         a parameter value in its own units, read by the plug-in's text
                         conversion (rotateFree=1200, input=-6); repeatable
  --set-normalised ID=V  a normalised value 0..1; repeatable
  --bypass               the host's bypass switch on for the whole render
  --tail SECONDS         silence appended after the input (default 0)
  --bits 16|24|32        output sample format; 32 is float (default)
  --quiet                print nothing but errors
ID is a parameter's string id (rotateFree), its display name ("Rotate Free") or its VST3
id in decimal or 0x-prefixed hex.
)";

// Prints to standard error with the program name and returns 1, so callers can return fail(...)
// directly as the exit code.
int fail (const juce::String& message)
{
    std::cerr << "quorvane-host: " << message << std::endl;
    return 1;
}

// Only digits, dot, signs and e or E pass the first test, so words such as inf or nan are refused
// before parsing. A parsed result that is not finite is refused as well.
bool parseNumber (const juce::String& text, double& value)
{
    const auto trimmed = text.trim();

    if (trimmed.isEmpty() || ! trimmed.containsOnly ("0123456789.-+eE"))
        return false;

    value = trimmed.getDoubleValue();
    return std::isfinite (value);
}

// Splits at the first equals sign and trims both halves. So "input = -6" gives input and -6, and
// "a=b=c" gives a and b=c; an empty key or value fails.
bool splitAssignment (const juce::String& text, juce::String& key, juce::String& value)
{
    if (! text.contains ("="))
        return false;

    key = text.upToFirstOccurrenceOf ("=", false, false).trim();
    value = text.fromFirstOccurrenceOf ("=", false, false).trim();
    return key.isNotEmpty() && value.isNotEmpty();
}

int runInfo (const juce::StringArray& args)
{
    // args[0] is the command itself, so exactly one more argument, the bundle, is allowed.
    if (args.size() != 2)
        return fail ("info takes one bundle\n" + juce::String (usage));

    // A relative bundle path is resolved against the working directory.
    const auto loaded = quorvane::host::loadPlugin (juce::File::getCurrentWorkingDirectory().getChildFile (args[1]));

    if (! loaded)
        return fail (loaded.error);

    std::cout << quorvane::host::describePlugin (loaded) << std::flush;
    return 0;
}

int runRender (const juce::StringArray& args)
{
    // Bundle, input and output are positional at indices 1 to 3, and options start at index 4.
    if (args.size() < 4)
        return fail ("render needs a bundle, an input and an output\n" + juce::String (usage));

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    const auto bundle = cwd.getChildFile (args[1]);
    const auto input = cwd.getChildFile (args[2]);
    const auto output = cwd.getChildFile (args[3]);

    quorvane::host::RenderOptions options;
    bool quiet = false;

    // Options apply in order, so a later one overrides an earlier one. For example, --stopped
    // after --playing leaves the transport stopped, and --bpm after --no-tempo sets a tempo again.
    for (int i = 4; i < args.size(); ++i)
    {
        const auto& option = args[i];
        // Consumes the next argument by advancing i, so the loop does not revisit it as an option.
        // It returns false when the option is the last argument.
        const auto needsValue = [&] (juce::String& value)
        {
            if (i + 1 >= args.size())
                return false;

            value = args[++i];
            return true;
        };

        juce::String value;
        double number = 0.0;

        if (option == "--playing")
            options.playing = true;
        else if (option == "--stopped")
            options.playing = false;
        else if (option == "--no-tempo")
            options.bpm.reset();
        else if (option == "--bypass")
            options.bypassed = true;
        else if (option == "--quiet")
            quiet = true;
        else if (option == "--bpm")
        {
            if (! needsValue (value) || ! parseNumber (value, number) || number <= 0.0)
                return fail ("--bpm needs a tempo above 0");
            options.bpm = number;
        }
        else if (option == "--block")
        {
            if (! needsValue (value) || ! parseNumber (value, number) || number < 1.0 || number > 65536.0)
                return fail ("--block needs a block size from 1 to 65536");
            // The number is truncated, so 512.7 gives a block size of 512.
            options.blockSize = (int) number;
        }
        else if (option == "--rate")
        {
            if (! needsValue (value) || ! parseNumber (value, number) || number < 1000.0 || number > 768000.0)
                return fail ("--rate needs a sample rate from 1000 to 768000 Hz");
            options.sampleRate = number;
        }
        else if (option == "--tail")
        {
            if (! needsValue (value) || ! parseNumber (value, number) || number < 0.0 || number > 3600.0)
                return fail ("--tail needs a length in seconds from 0 to 3600");
            options.tailSeconds = number;
        }
        else if (option == "--bits")
        {
            // Compared as text, so 24 passes but 024 or 24.0 do not.
            if (! needsValue (value) || (value != "16" && value != "24" && value != "32"))
                return fail ("--bits is 16, 24 or 32");
            options.bitsPerSample = value.getIntValue();
        }
        else if (option == "--set" || option == "--set-normalised")
        {
            juce::String key, assigned;

            if (! needsValue (value) || ! splitAssignment (value, key, assigned))
                return fail (option + " needs ID=VALUE");

            // Plain values stay as text for the plug-in's own conversion. Normalised ones are
            // parsed here, but their 0 to 1 range is not checked in this function.
            if (option == "--set")
                options.plainValues.emplace_back (key, assigned);
            else if (parseNumber (assigned, number))
                options.normalisedValues.emplace_back (key, (float) number);
            else
                return fail ("Not a number: " + assigned);
        }
        else
            return fail ("Unknown option " + option + "\n" + juce::String (usage));
    }

    // Any failure comes back in report.error and ends the program with exit code 1.
    const auto report = quorvane::host::renderFile (bundle, input, output, options);

    if (! report.ok)
        return fail (report.error);

    if (! quiet)
    {
        // Each applied value gets its own line, printed before the summary line.
        for (const auto& applied : report.appliedValues)
            std::cout << applied << "\n";

        std::cout << "Rendered " << report.numSamples << " samples, " << report.numChannels << " channel(s) at "
                  << report.sampleRate << " Hz, transport " << (options.playing ? "playing" : "stopped")
                  << (options.bypassed ? ", bypassed" : "") << ", into " << output.getFullPathName() << std::endl;
    }

    return 0;
}
} // namespace

int main (int argc, char* argv[])
{
    juce::StringArray args;

    // Arguments are read as UTF-8, so non-ASCII paths and parameter names are kept intact.
    for (int i = 1; i < argc; ++i)
        args.add (juce::CharPointer_UTF8 (argv[i]));

    // With no arguments the usage is printed with exit code 1, while an explicit help request
    // exits with 0.
    if (args.isEmpty() || args[0] == "--help" || args[0] == "-h" || args[0] == "help")
    {
        std::cout << usage;
        return args.isEmpty() ? 1 : 0;
    }

    // The VST3 hosting code and the plug-in expect a message thread; this is it.
    const juce::ScopedJuceInitialiser_GUI juce;

    // Commands are dispatched only after the initialiser exists, so both run with the message
    // thread in place.
    if (args[0] == "info")
        return runInfo (args);

    if (args[0] == "render")
        return runRender (args);

    return fail ("Unknown command " + args[0] + "\n" + juce::String (usage));
}
