#pragma once
// The text view reading itself aloud: its selection, or its whole text when nothing is selected,
// through the bundle's speech scripts (the same scripts that the program's speech commands run),
// in the scripts' default voice, which is a Japanese one: kanji are read by their readings.
// Stopping ends whatever those scripts are speaking.

namespace appkit {

class TextViewWidget;

void startSpeaking(TextViewWidget* view);
void stopSpeaking();

} // namespace appkit
