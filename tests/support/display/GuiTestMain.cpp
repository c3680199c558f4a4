// The main of the test programs that open windows or host the plug-in: the test thread
// is the message thread, which JUCE's VST3 hosting runs its calls on.

#include "DisplaySupport.h"

#include <gtest/gtest.h>

namespace
{
// The framework is started before the first test and shut down after the last: its GUI
// singletons are not meant to be torn down and rebuilt between tests.
class JuceGuiEnvironment : public ::testing::Environment
{
public:
    void SetUp() override
    {
        quorvane::testsupport::createWindowManagerAtoms();
        initialiser = std::make_unique<juce::ScopedJuceInitialiser_GUI>();
    }

    void TearDown() override
    {
        initialiser.reset();
        quorvane::testsupport::releaseWindowManagerAtoms();
    }

private:
    std::unique_ptr<juce::ScopedJuceInitialiser_GUI> initialiser;
};
} // namespace

int main (int argc, char** argv)
{
    ::testing::InitGoogleTest (&argc, argv);
    ::testing::AddGlobalTestEnvironment (new JuceGuiEnvironment);
    return RUN_ALL_TESTS();
}
