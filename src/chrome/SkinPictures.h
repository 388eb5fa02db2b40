#pragma once
#include <QImage>

// The skin's two picture strips, drawn by the program itself.
//
// The caption strip, 642 x 49: the active caption's left piece at x 0-89 (with
// the system zone's emblem at 12-41, 11-42), its middle tile at 91-142, its
// right piece at 140-240; the caption buttons in cells of 19 x 20 from x 240
// (close read from 241, restore 259, maximise 278, minimise 297), drawn up in
// rows 0-19 and pressed in rows 20-39; the inactive pieces 400 further right.
// A dark band (rows 0-25) carries the title, a light band (rows 26-48) the menu row.
//
// The border strip, 70 x 10: seven square tiles, of which tile 0 is the left
// side, 2 the bottom-left corner, 3 the bottom edge, 4 the right side and 6
// the bottom-right corner.
namespace SkinPictures {
QImage captionStrip();
QImage borderStrip();
} // namespace SkinPictures
