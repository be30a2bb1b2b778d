// X font names as Pango descriptions.
#include <gtest/gtest.h>

#include "fonts.h"

namespace {

TEST(Fonts, XFontNamesTranslate)
{
    const struct {
        const char *xlfd;
        const char *description;
    } cases[] = {
        {"-*-lucida console-medium-*-*-*-*-100-*-*-*-*-*-*", "lucida console, 10"},
        {"-*-lucida console-bold-*-*-*-*-100-*-*-*-*-*-*", "lucida console, Bold 10"},
        {"-adobe-courier-medium-i-normal--*-125-*-*-m-*-iso8859-1", "courier, Italic 12.5"},
        {"-misc-fixed-demibold-o-normal--13-*-*-*-c-*-*-*", "fixed, Bold Oblique 13px"},
        {"-*-*-light-r-*", "Monospace, Light 10"},
        {"-", "Monospace, 10"},
    };
    for (const auto &c : cases) {
        char *description = font_xlfd_to_description(c.xlfd);
        EXPECT_STREQ(description, c.description) << c.xlfd;
        g_free(description);
    }
}

TEST(Fonts, LoadChecksTheFamily)
{
    PangoFontDescription *font = font_load("Monospace 10");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(pango_font_description_get_size(font), 10 * PANGO_SCALE);
    pango_font_description_free(font);
    font = font_load("DejaVu Sans Mono, Bold 9");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(pango_font_description_get_weight(font), PANGO_WEIGHT_BOLD);
    pango_font_description_free(font);
    EXPECT_EQ(font_load("NoSuchFamilyAtAll 10"), nullptr);
    EXPECT_EQ(font_load("-*-lucida console-medium-*-*-*-*-100-*-*-*-*-*-*"), nullptr);
    font = font_load("-*-dejavu sans mono-bold-r-*-*-*-120-*-*-*-*-*-*");
    ASSERT_NE(font, nullptr);
    EXPECT_EQ(pango_font_description_get_size(font), 12 * PANGO_SCALE);
    pango_font_description_free(font);
}

}  // namespace
