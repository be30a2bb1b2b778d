// Font loading and measuring for the packet list, the tree view and the byte view.
#include "fonts.h"

#include <gtk/gtk.h>
#include <pango/pangocairo.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

PangoFontDescription *medium_font = nullptr;
PangoFontDescription *bold_font = nullptr;

namespace {

// Family names that fontconfig maps to whatever the system has; any resolved family satisfies them.
const char *const generic_families[] = {
    "monospace", "mono", "sans", "sans-serif", "serif", "system-ui", "cursive", "fantasy"};

bool is_generic(const std::string &family)
{
    for (const char *generic : generic_families) {
        if (g_ascii_strcasecmp(family.c_str(), generic) == 0)
            return true;
    }
    return false;
}

std::string trimmed(const char *begin, const char *end)
{
    while (begin < end && g_ascii_isspace(*begin))
        begin++;
    while (end > begin && g_ascii_isspace(end[-1]))
        end--;
    return std::string(begin, end);
}

// TRUE when one of the requested families (a comma-separated list) is the resolved one or generic.
bool family_matches(const char *requested, const char *resolved)
{
    if (!requested || !*requested)
        return true;
    const char *p = requested;
    while (true) {
        const char *comma = strchr(p, ',');
        const char *end = comma ? comma : p + strlen(p);
        std::string family = trimmed(p, end);
        if (!family.empty() && (is_generic(family) || (resolved && g_ascii_strcasecmp(family.c_str(), resolved) == 0)))
            return true;
        if (!comma)
            return false;
        p = comma + 1;
    }
}

bool is_number(const std::string &field)
{
    if (field.empty())
        return false;
    for (char c : field) {
        if (!g_ascii_isdigit(c))
            return false;
    }
    return true;
}

}  // namespace

char *font_xlfd_to_description(const char *xlfd)
{
    // -foundry-family-weight-slant-setwidth-addstyle-pixels-decipoints-resx-resy-spacing-width-registry-encoding
    std::vector<std::string> fields;
    const char *p = xlfd + 1;
    while (true) {
        const char *dash = strchr(p, '-');
        fields.emplace_back(p, dash ? static_cast<size_t>(dash - p) : strlen(p));
        if (!dash)
            break;
        p = dash + 1;
    }
    fields.resize(14);
    const std::string &family = fields[1];
    const std::string &weight = fields[2];
    const std::string &slant = fields[3];
    const std::string &pixels = fields[6];
    const std::string &decipoints = fields[7];

    std::string description = (family.empty() || family == "*") ? "Monospace" : family;
    // A family ending in a word Pango would read as a style or size is kept whole by a trailing comma.
    description += ",";
    if (g_ascii_strcasecmp(weight.c_str(), "bold") == 0 || g_ascii_strcasecmp(weight.c_str(), "demibold") == 0 ||
        g_ascii_strcasecmp(weight.c_str(), "black") == 0)
        description += " Bold";
    else if (g_ascii_strcasecmp(weight.c_str(), "light") == 0)
        description += " Light";
    if (g_ascii_strcasecmp(slant.c_str(), "i") == 0)
        description += " Italic";
    else if (g_ascii_strcasecmp(slant.c_str(), "o") == 0)
        description += " Oblique";
    char size[32];
    int tenths = is_number(decipoints) ? std::atoi(decipoints.c_str()) : 0;
    int pixel_size = is_number(pixels) ? std::atoi(pixels.c_str()) : 0;
    if (tenths > 0 && tenths % 10)
        snprintf(size, sizeof size, " %d.%d", tenths / 10, tenths % 10);
    else if (tenths > 0)
        snprintf(size, sizeof size, " %d", tenths / 10);
    else if (pixel_size > 0)
        snprintf(size, sizeof size, " %dpx", pixel_size);
    else
        snprintf(size, sizeof size, " 10");
    description += size;
    return g_strdup(description.c_str());
}

PangoFontDescription *font_load(const char *name)
{
    char *text = name[0] == '-' ? font_xlfd_to_description(name) : g_strdup(name);
    PangoFontDescription *description = pango_font_description_from_string(text);
    g_free(text);

    PangoFontMap *map = pango_cairo_font_map_get_default();
    PangoContext *context = pango_font_map_create_context(map);
    PangoFont *font = pango_font_map_load_font(map, context, description);
    bool found = false;
    if (font) {
        PangoFontDescription *loaded = pango_font_describe(font);
        found = family_matches(pango_font_description_get_family(description),
                               pango_font_description_get_family(loaded));
        pango_font_description_free(loaded);
        g_object_unref(font);
    }
    g_object_unref(context);
    if (!found) {
        pango_font_description_free(description);
        return nullptr;
    }
    return description;
}

int font_text_width(GtkWidget *widget, const PangoFontDescription *font, const char *text)
{
    PangoLayout *layout = gtk_widget_create_pango_layout(widget, text);
    pango_layout_set_font_description(layout, font);
    int width = 0;
    pango_layout_get_pixel_size(layout, &width, nullptr);
    g_object_unref(layout);
    return width;
}

int font_line_height(GtkWidget *widget, const PangoFontDescription *font)
{
    PangoFontMetrics *metrics = pango_context_get_metrics(gtk_widget_get_pango_context(widget), font, nullptr);
    int height = PANGO_PIXELS(pango_font_metrics_get_ascent(metrics) + pango_font_metrics_get_descent(metrics));
    pango_font_metrics_unref(metrics);
    return height;
}
