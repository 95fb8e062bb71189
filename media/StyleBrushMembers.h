#pragma once
// The members of a window's style brush set, in their order: member name, the key of section "Color" of
// style.conf it is made from, how it is made and which colour of a list key it takes.
//   Solid    the key's whole value as one colour (a list there is no colour and takes the fallback)
//   List     colour n of the list (the last when the list is shorter)
//   Faint    the key's colour with half its alpha
//   Gradient a gradient from the first to the last colour of the list
//   Fade     a gradient from the last colour at alpha 0 to the same colour
// Included where the set is declared and where its members are made, with X defined there.

// clang-format off
#define MOBRIX_STYLE_BRUSHES(X) \
    X(Background, "Background", Solid, 0) \
    X(WindowBorder, "WindowBorder", Solid, 0) \
    X(WindowSeparator, "WindowSeparator", Solid, 0) \
    X(Grouping, "Grouping", Solid, 0) \
    X(GroupingHover, "GroupingHover", Solid, 0) \
    X(GroupingSelect, "GroupingSelect", Solid, 0) \
    X(Border, "Border", Solid, 0) \
    X(BorderFocus, "BorderFocus", Solid, 0) \
    X(BorderSelect, "BorderSelect", Solid, 0) \
    X(BorderFaint, "Border", Faint, 0) \
    X(Footer, "Footer", Solid, 0) \
    X(FooterProgress0, "FooterProgress", List, 0) \
    X(FooterProgress1, "FooterProgress", List, 1) \
    X(TitleHeader, "TitleHeader", Solid, 0) \
    X(Text, "Text", Solid, 0) \
    X(TextDisable, "TextDisable", Solid, 0) \
    X(TextSelect, "TextSelect", Solid, 0) \
    X(ButtonBody, "ButtonBody", Solid, 0) \
    X(ButtonBodyHover, "ButtonBodyHover", Solid, 0) \
    X(ButtonBodyPress, "ButtonBodyPress", Solid, 0) \
    X(ButtonBodyDisable, "ButtonBodyDisable", Solid, 0) \
    X(ButtonBodySelect, "ButtonBodySelect", Solid, 0) \
    X(SliderCursor, "SliderCursor", Solid, 0) \
    X(SliderThumbBody, "SliderThumbBody", Solid, 0) \
    X(SliderThumbBodyFocus, "SliderThumbBodyFocus", Solid, 0) \
    X(SliderThumbBorder, "SliderThumbBorder", Solid, 0) \
    X(TrackBarRange, "TrackBarRange", Solid, 0) \
    X(ZoomGauge, "ZoomGauge", Solid, 0) \
    X(ZoomGaugeHover, "ZoomGaugeHover", Solid, 0) \
    X(ZoomGaugeOff, "ZoomGaugeOff", Solid, 0) \
    X(ZoomGaugeOffHover, "ZoomGaugeOffHover", Solid, 0) \
    X(Layer, "Layer", Solid, 0) \
    X(LayerHeader, "LayerHeader", Solid, 0) \
    X(LayerHover, "LayerHover", Solid, 0) \
    X(LayerDisable, "LayerDisable", Solid, 0) \
    X(LayerSelect, "LayerSelect", Solid, 0) \
    X(LayerRange, "LayerRange", Solid, 0) \
    X(LayerRangeFrame, "LayerRangeFrame", Solid, 0) \
    X(ObjectVideo, "ObjectVideo", Gradient, 0) \
    X(ObjectVideoSelect, "ObjectVideoSelect", Solid, 0) \
    X(ObjectVideoFilter, "ObjectVideoFilter", Gradient, 0) \
    X(ObjectVideoFilterSelect, "ObjectVideoFilterSelect", Solid, 0) \
    X(ObjectVideoEffect, "ObjectVideoEffect", Gradient, 0) \
    X(ObjectVideoEffectSelect, "ObjectVideoEffectSelect", Solid, 0) \
    X(ObjectAudio, "ObjectAudio", Gradient, 0) \
    X(ObjectAudioSelect, "ObjectAudioSelect", Solid, 0) \
    X(ObjectAudioFilter, "ObjectAudioFilter", Gradient, 0) \
    X(ObjectAudioFilterSelect, "ObjectAudioFilterSelect", Solid, 0) \
    X(ObjectAudioEffect, "ObjectAudioEffect", Gradient, 0) \
    X(ObjectAudioEffectSelect, "ObjectAudioEffectSelect", Solid, 0) \
    X(ObjectControl, "ObjectControl", Gradient, 0) \
    X(ObjectControlSelect, "ObjectControlSelect", Solid, 0) \
    X(ObjectAudioFade, "ObjectAudio", Fade, 0) \
    X(ObjectVideoFade, "ObjectVideo", Fade, 0) \
    X(ClippingObjectFade, "ClippingObject", Fade, 0) \
    X(ObjectTempBufferFade, "ObjectTempBuffer", Fade, 0) \
    X(ObjectHover, "ObjectHover", Solid, 0) \
    X(ObjectSection, "ObjectSection", Solid, 0) \
    X(ObjectWaveform0, "ObjectWaveform", List, 0) \
    X(ObjectWaveform1, "ObjectWaveform", List, 1) \
    X(FrameRangeSelect, "FrameRangeSelect", Solid, 0) \
    X(FrameRangeOutside, "FrameRangeOutside", Solid, 0) \
    X(FrameCursor, "FrameCursor", Solid, 0) \
    X(FrameCursorWide, "FrameCursorWide", Solid, 0) \
    X(PlayerCursor, "PlayerCursor", Solid, 0) \
    X(GuideLine, "GuideLine", Solid, 0) \
    X(GridLine, "GridLine", Solid, 0) \
    X(Anchor, "Anchor", Solid, 0) \
    X(AnchorLine, "AnchorLine", Solid, 0) \
    X(AnchorIn, "AnchorIn", Solid, 0) \
    X(AnchorOut, "AnchorOut", Solid, 0) \
    X(AnchorSelect, "AnchorSelect", Solid, 0) \
    X(AnchorHover, "AnchorHover", Solid, 0) \
    X(AnchorEdge, "AnchorEdge", Solid, 0) \
    X(HandleX, "HandleX", Solid, 0) \
    X(HandleY, "HandleY", Solid, 0) \
    X(HandleZ, "HandleZ", Solid, 0) \
    X(HandleXHover, "HandleXHover", Solid, 0) \
    X(HandleYHover, "HandleYHover", Solid, 0) \
    X(HandleZHover, "HandleZHover", Solid, 0) \
    X(OutsideDisplay, "OutsideDisplay", Solid, 0) \
    X(LevelMeterRed0, "LevelMeterRed", List, 0) \
    X(LevelMeterRed1, "LevelMeterRed", List, 1) \
    X(LevelMeterYellow0, "LevelMeterYellow", List, 0) \
    X(LevelMeterYellow1, "LevelMeterYellow", List, 1) \
    X(LevelMeterGreen0, "LevelMeterGreen", List, 0) \
    X(LevelMeterGreen1, "LevelMeterGreen", List, 1)
// clang-format on
