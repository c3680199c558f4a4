#include <juce_events/juce_events.h>

#include <gtest/gtest.h>

// JUCE's VST3 hosting runs its calls on the message thread; the test thread is it.
int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    const juce::ScopedJuceInitialiser_GUI juce;
    return RUN_ALL_TESTS();
}
