// The two fonts of the views: loading them by Pango description or X font name, and measuring text.
#pragma once

#include <gtk/gtk.h>

// Loaded at start-up from medium_font_name and bold_font_name; owned for the life of the program.
extern PangoFontDescription *medium_font;
extern PangoFontDescription *bold_font;

// A Pango description for the name: an X font name ("-foundry-family-weight-slant-...") is translated
// (family, weight, slant, size in decipoints), anything else is read as a Pango description.
// Returns null when the font resolves to another family than the one asked for.
PangoFontDescription *font_load(const char *name);

// The Pango description text an X font name stands for, in a new string (g_free it).
char *font_xlfd_to_description(const char *xlfd);

// Width in pixels of the text in the font, as the widget's Pango context lays it out.
int font_text_width(GtkWidget *widget, const PangoFontDescription *font, const char *text);
// Height in pixels of one line of the font (its ascent plus its descent).
int font_line_height(GtkWidget *widget, const PangoFontDescription *font);
