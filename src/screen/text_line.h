// A line of text set in the font while one draws: in a box over the views of a height that is
// not the current one, at every height of the code page, at true size and doubled, drawn again
// as the glyphs it shows change.
#pragma once

#include <string>

// What the box shows until another line is typed: letters, digits and box drawing.
extern const char* const defaultTextLine;

// The key: shows the box with the line shown last; where it is shown, asks for another line.
void cmdTextLine();
// Esc: takes the box away, the views under it drawn again. Nothing where it is not shown.
void hideTextLine();
bool textLineShown();
// Not shown, the default line: as at start.
void forgetTextLine();
// The line as typed (UTF-8).
const std::string& textLine();

// The box where it is shown, at the place the current height gives it. The full redraws draw
// it last; the main loop draws it again where it is stale: the glyphs it shows changed, the
// views under it were drawn (another character), or the height moved it.
void drawTextLine();
bool textLineStale();
