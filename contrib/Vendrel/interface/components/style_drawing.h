#ifndef _included_style_drawing_h
#define _included_style_drawing_h

// How the controls draw in the styles of the style table: the two-colour
// fills, the font of a font style, the text as a style shows it, the soft
// shadow under windows and buttons, and the small arrows of menus and
// scrollers.

#include <cstddef>

#include "render/colour.h"

class Style;

// Texts drawn by a control are cut to this many bytes with their NUL.
#define STYLED_TEXT_SIZE 1024

// A phrase id translated through the language table, or the text itself.
// Never null: a null text gives "".
const char *TranslateText(const char *text, bool isPhrase);

// Fills the rectangle with the style's gradient. A missing style draws in
// the table's colour for missing styles, as a horizontal gradient.
void FillStyleGradient(float x, float y, float w, float h, const char *styleName);

// A box's frame: light along the top and left edges, dark along the right
// and bottom ones.
void DrawBoxBorder(float x, float y, float w, float h, const Colour &light, const Colour &dark);

// The frame in the style's two colours, primary as the light one.
void DrawStyleBorder(float x, float y, float w, float h, const char *styleName);

// The well that input fields and scroll tracks sit in.
void DrawInputBox(float x, float y, float w, float h);
// The "ButtonBorder" frame of buttons and scroll-bar thumbs.
void DrawButtonBorder(float x, float y, float w, float h);

// Selects the style's font ("default" in any case is the renderer's default
// font) with its negative flag; RestoreDefaultFont undoes it.
void SelectStyleFont(const Style *style);
void RestoreDefaultFont();

// The text translated when it is a phrase, cut to fit the buffer and
// upper-cased when the style says so. The result is drawn as it stands,
// never used as a format.
void PrepareStyledText(const char *text, bool isPhrase, bool uppercase, char *buffer,
                       size_t bufferSize);

// Shadow to the right of and below a box whose top-right corner is (x, y),
// fading out over size pixels; alpha is 0..1.
void RenderShadow(int x, int y, int h, int w, int size, float alpha);

// One filled triangle, for the arrows of menus, scrollers and scroll bars.
void FillTriangle(float x1, float y1, float x2, float y2, float x3, float y3,
                  const Colour &colour);

#endif
