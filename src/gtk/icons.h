// The pictures built into the program, as XPM text, and turning them into pixbufs.
#pragma once

#include <gdk-pixbuf/gdk-pixbuf.h>

// A dark-red exclamation mark on a white disc (64 x 64, transparent outside the disc).
extern const char *const warning_xpm[];
// An "i" in a grey disc (66 x 63, grey levels).
extern const char *const info_xpm[];

// A new pixbuf with alpha from XPM text with one character per pixel, "None" for transparent
// pixels; null for text it cannot read.
GdkPixbuf *icon_pixbuf(const char *const *xpm);
