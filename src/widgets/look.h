#pragma once

class QCheckBox;
class QWidget;

// The program's colours and fonts for the whole application: blue windows with white
// text, light blue lists and edit fields with dark blue text.
void ApplyApplicationLook();

// Per window: flat picture buttons with a hand cursor that never take the focus,
// black text in combo boxes, bold group box captions.
void ApplyWindowLook(QWidget& window);

// The window's flat buttons take the focus with Tab (and press with Space), but not
// with a click, so a mouse user sees them as before.
void LetButtonsTakeTabFocus(QWidget& window);

// A fixed-size auxiliary window: dialog frame, client size width x height, the
// program's look.
void PrepareFixedWindow(QWidget& window, int width, int height, bool minimizeBox);

// An auxiliary window that opens at client size width x height, its smallest, and can
// be enlarged and maximised; the program's look.
void PrepareGrowingWindow(QWidget& window, int width, int height);

// A check box keeps its place and width; a caption too wide for the room beside the box
// takes a narrow substitute font, and only where none fits, a smaller size.
void KeepCaptionWhole(QCheckBox& box);
