#pragma once

#include <juce_audio_processors/juce_audio_processors.h>

#include <array>
#include <memory>

class TWQuorvaneAudioProcessor;

// The plug-in window: a fixed 800 x 500 panel whose artwork is one embedded image, with
// the knobs, sliders, value labels and Sync switches laid over it. Everything it shows
// lives in the processor's parameter state, so a new editor starts from scratch.
class TWQuorvaneAudioProcessorEditor : public juce::AudioProcessorEditor
{
public:
    TWQuorvaneAudioProcessorEditor (TWQuorvaneAudioProcessor& processor, juce::AudioProcessorValueTreeState& state);
    ~TWQuorvaneAudioProcessorEditor() override;

    void paint (juce::Graphics& g) override;
    void resized() override;

    // The most characters a label's text editor takes. Any number with its unit, or a
    // note name, fits many times over; a paste of a huge text is cut to this, so laying
    // it out and reading it can never stall the window.
    static constexpr int longestLabelEntry = 256;

    // The knob bodies, captions and frame are in the skin; these only draw what moves
    // on top of it. Each object serves every control of its kind.

    // The big knobs keep the stock rotary drawing with both arcs transparent, leaving
    // only the white value dot.
    class LargeRotarySliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        LargeRotarySliderLookAndFeel();
    };

    // A white pointer bar, nothing else: the ring around it is in the skin.
    class SmallRotarySliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SmallRotarySliderLookAndFeel();

        void drawRotarySlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPosProportional,
                               float rotaryStartAngle, float rotaryEndAngle, juce::Slider& slider) override;
    };

    // Thin 2-pixel lines with a round thumb, at any slider size.
    class HorizontalSliderLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        HorizontalSliderLookAndFeel();

        void drawLinearSlider (juce::Graphics& g, int x, int y, int width, int height, float sliderPos,
                               float minSliderPos, float maxSliderPos, juce::Slider::SliderStyle style,
                               juce::Slider& slider) override;
        int getSliderThumbRadius (juce::Slider& slider) override;
    };

    // A small circle, filled when on, with the button text beside it in white (on) or
    // grey (off).
    class SyncButtonLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        SyncButtonLookAndFeel();

        void drawToggleButton (juce::Graphics& g, juce::ToggleButton& button, bool shouldDrawButtonAsHighlighted,
                               bool shouldDrawButtonAsDown) override;
        void drawTickBox (juce::Graphics& g, juce::Component& component, float x, float y, float w, float h,
                          bool ticked, bool isEnabled, bool shouldDrawButtonAsHighlighted,
                          bool shouldDrawButtonAsDown) override;
    };

    // Transparent labels whose text editor types centred, without an outline. The big
    // and the small labels draw alike; they differ only in the fonts the controls set.
    class LabelLookAndFeel : public juce::LookAndFeel_V4
    {
    public:
        LabelLookAndFeel();

        void fillTextEditorBackground (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;
        void drawTextEditorOutline (juce::Graphics& g, int width, int height, juce::TextEditor& textEditor) override;
    };

    class BigLabelLookAndFeel : public LabelLookAndFeel
    {};
    class SmallLabelLookAndFeel : public LabelLookAndFeel
    {};

private:
    using SliderAttachment = juce::AudioProcessorValueTreeState::SliderAttachment;
    using ButtonAttachment = juce::AudioProcessorValueTreeState::ButtonAttachment;

    struct Control;
    static const std::array<Control, 19>& controls();

    struct Placement
    {
        juce::Component* component;
        juce::Rectangle<int> bounds;
    };
    std::array<Placement, 40> layout();

    void initializeControls();
    void updateSyncVisibility (const juce::String& syncParameterId, juce::Slider& fixedSlider, juce::Slider& freeSlider,
                               juce::Label& fixedLabel, juce::Label& freeLabel);

    // The control callbacks; each is installed with the control it serves.
    juce::String valueText (const Control& control) const;
    void showValueText (const Control& control);
    void showValueTextWhileMouseIsDown (const Control& control);
    void prepareLabelEditor (const Control& control);
    void applyTypedValue (const Control& control);
    void showName (const Control& control);
    juce::String& openingTextOf (const Control& control);

    // The order below is relied on: every attachment is destroyed before the control it
    // binds, and the look-and-feels outlive the controls that use them.
    juce::Slider rotateFixedSlider, rotateFreeSlider, shapeSlider, spaceSlider, echoFixedSlider, echoFreeSlider,
        gainColorSlider, gainMixSlider, filterFreqSlider, filterMixSlider, widthPanSlider, widthMixSlider,
        bendRangeSlider, bendMixSlider, sliceTimeSlider, sliceMixSlider, inputSlider, mixSlider, outputSlider;

    std::unique_ptr<SliderAttachment> rotateFixedAttachment, rotateFreeAttachment, shapeAttachment, spaceAttachment,
        echoFixedAttachment, echoFreeAttachment, gainColorAttachment, gainMixAttachment, filterFreqAttachment,
        filterMixAttachment, widthPanAttachment, widthMixAttachment, bendRangeAttachment, bendMixAttachment,
        sliceTimeAttachment, sliceMixAttachment, inputAttachment, mixAttachment, outputAttachment;

    juce::ToggleButton rotateSyncButton, echoSyncButton;
    std::unique_ptr<ButtonAttachment> rotateSyncAttachment, echoSyncAttachment;

    juce::Label rotateFixedLabel, rotateFreeLabel, shapeLabel, spaceLabel, echoFixedLabel, echoFreeLabel,
        gainColorLabel, gainMixLabel, filterFreqLabel, filterMixLabel, widthPanLabel, widthMixLabel, bendRangeLabel,
        bendMixLabel, sliceTimeLabel, sliceMixLabel, inputLabel, mixLabel, outputLabel;

    juce::AudioProcessorValueTreeState& parameters;

    LargeRotarySliderLookAndFeel largeRotarySliderLookAndFeel;
    SmallRotarySliderLookAndFeel smallRotarySliderLookAndFeel;
    HorizontalSliderLookAndFeel horizontalSliderLookAndFeel;
    SyncButtonLookAndFeel syncButtonLookAndFeel;
    BigLabelLookAndFeel bigLabelLookAndFeel;
    SmallLabelLookAndFeel smallLabelLookAndFeel;

    juce::StringArray syncNoteLabels;

    // The text each control's label editor last opened with, in layout order. Confirmed
    // unchanged, it means the user typed nothing.
    std::array<juce::String, 19> labelEditorOpeningTexts;

    JUCE_DECLARE_NON_COPYABLE_WITH_LEAK_DETECTOR (TWQuorvaneAudioProcessorEditor)
};
