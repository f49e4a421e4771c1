// The main window for screen readers and for the keyboard alone.
#pragma once

class TForm1;

namespace gainwise::ui {

// Gives the window's labels, bars and panels the accessible interfaces below. Call before
// the first control is made: Qt keeps the interface it first made for a control.
void installAccessibleInterfaces();

// Names and describes the window's controls for screen readers and other assistive
// technology: every input's bar and box by the input's caption, with its help text as
// description; every result's value label by the result's caption, its text as its value;
// the panels by their headings (or, without one, by what they hold). Buttons keep their
// captions as names. Changes nothing on screen.
void describeForAssistiveTechnology(TForm1& window);

// Keyboard ways to what only the mouse reached, leaving the designed Tab order as it is:
// F1 shows the help of the focused control (an input's bar or box, a result's caption, the
// files panel) and elsewhere the general instructions; the results' captions follow the
// cost panel in the Tab order and explain themselves on Enter, Space or F1; ABOUT follows
// the other command buttons; in the OPEN and DELETE lists Ctrl with an arrow, Home or End
// moves to a line without choosing it and Enter chooses it; the splash panel's OK has the
// focus at start.
void addKeyboardAccess(TForm1& window);

}  // namespace gainwise::ui
