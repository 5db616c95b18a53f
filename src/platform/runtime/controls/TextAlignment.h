#pragma once
// How a control lines up its text (or a button its caption) inside its frame.

namespace rt {

enum class TextAlignment {
    Default, // the control's own habit: labels and fields flush left, buttons centred
    Left,
    Center,
    Right,
};

} // namespace rt
