// The PostScript preamble and trailer of printed output.
#include "print.h"

static void write_lines(FILE *stream, const char *const *lines)
{
    for (; *lines; lines++)
        fputs(*lines, stream);
}

void print_ps_preamble(FILE *stream)
{
    static const char *const lines[] = {
        "%!\n",
        "%!PS-Adobe-2.0\n",
        "%\n",
        "% Orvandel - Network traffic analyzer\n",
        "%\n",
        "%%Creator: Orvandel\n",
        "%%Title: orvandel.ps\n",
        "%%DocumentFonts: Helvetica Courier\n",
        "%%EndComments\n",
        "%!\n",
        "\n",
        "% The printable area of the page: keep its upper-right corner\n",
        "clippath pathbbox\n",
        "/vmax exch def\n",
        "/hmax exch def\n",
        "pop pop\n",
        "\n",
        "% One-inch margins\n",
        "/lmargin 72 def\n",
        "/tmargin vmax 72 sub def\n",
        "/bmargin 72 def\n",
        "/pagenumtab hmax 72 sub def\n",
        "\n",
        "% Counters\n",
        "/vpos vmax 40 sub def\n",
        "/thispagenum 1 def\n",
        "/pagenostr 7 string def\n",
        "\n",
        "% Print the page number at the top right and count the page\n",
        "/printpagenum {\n",
        "\tgsave\n",
        "\t/Helvetica findfont 8 scalefont setfont\n",
        "\tpagenumtab vmax 40 sub moveto\n",
        "\t(Page ) show\n",
        "\tthispagenum pagenostr cvs show\n",
        "\tgrestore\n",
        "\t/thispagenum thispagenum 1 add def\n",
        "} def\n",
        "\n",
        "% Move down one line, ending the page at the bottom margin\n",
        "/nextline {\n",
        "\t/vpos vpos 10 sub def\n",
        "\tvpos bmargin le {\n",
        "\t\tprintpagenum\n",
        "\t\tshowpage\n",
        "\t\t/vpos tmargin def\n",
        "\t} if\n",
        "} def\n",
        "\n",
        "% level (text) putline: a line indented by its level\n",
        "/putline {\n",
        "\texch 10 mul lmargin add vpos moveto\n",
        "\tshow\n",
        "\tnextline\n",
        "} def\n",
        "\n",
        "% (text) hexdump: a line without indentation\n",
        "/hexdump {\n",
        "\tlmargin vpos moveto\n",
        "\tshow\n",
        "\tnextline\n",
        "} def\n",
        "\n",
        "% (text) titleline: the title, which never ends a page\n",
        "/titleline {\n",
        "\tlmargin vpos moveto\n",
        "\tshow\n",
        "\t/vpos vpos 8 sub def\n",
        "} def\n",
        "\n",
        "% The title in Helvetica 8 point\n",
        "/Helvetica findfont 8 scalefont setfont\n",
        "(Orvandel) titleline\n",
        "/vpos tmargin def\n",
        "\n",
        "% The body in Courier 10 point\n",
        "/Courier findfont 10 scalefont setfont\n",
        "\n",
        nullptr,
    };
    write_lines(stream, lines);
}

void print_ps_trailer(FILE *stream)
{
    static const char *const lines[] = {
        "% If this is not the first page, then print the page number\n",
        "thispagenum 1 gt\t\t\t\t% is thispagenum > 1 ?\n",
        "{\n",
        "\tprintpagenum\n",
        "}\n",
        "if\n",
        "\n",
        "showpage\n",
        nullptr,
    };
    write_lines(stream, lines);
}

void print_ps_hex_dump_start(FILE *stream)
{
    static const char *const lines[] = {
        "% Set the font to 10 point\n",
        "/Courier findfont 10 scalefont setfont\n",
        "() hexdump\n",
        nullptr,
    };
    write_lines(stream, lines);
}
