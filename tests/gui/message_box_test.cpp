// The message box: title and picture by type, the text as data and cut to 2,047 characters, OK and Cancel.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "gui-fixture.h"
#include "ui-calls.h"

namespace {

// The one message box open, found by its title.
GtkWidget *the_box(const char *title)
{
    gui_process_events();
    std::vector<GtkWidget *> boxes = gui_windows_titled(title);
    EXPECT_EQ(boxes.size(), 1u) << title;
    return boxes.empty() ? nullptr : boxes.back();
}

std::string box_text(GtkWidget *box)
{
    std::vector<std::string> texts = gui_label_texts(box);
    return texts.empty() ? "" : texts[0];
}

TEST(MessageBox, TitleAndPictureByType)
{
    const struct {
        int type;
        const char *title;
        int width, height;
    } cases[] = {
        {MESSAGE_BOX_INFO, "Orvandel: Information", 66, 63},
        {MESSAGE_BOX_WARNING, "Orvandel: Warning", 64, 64},
        {MESSAGE_BOX_CRITICAL, "Orvandel: Critical", 64, 64},
        {5, "Orvandel: Information", 66, 63},
    };
    for (const auto &c : cases) {
        message_box(c.type, nullptr, "type %d", c.type);
        GtkWidget *box = the_box(c.title);
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box_text(box), "type " + std::to_string(c.type));
        EXPECT_EQ(gtk_container_get_border_width(GTK_CONTAINER(box)), 7u);
        std::vector<GtkWidget *> images = gui_find_all(box, GTK_TYPE_IMAGE);
        ASSERT_EQ(images.size(), 1u);
        GdkPixbuf *picture = gtk_image_get_pixbuf(GTK_IMAGE(images[0]));
        ASSERT_NE(picture, nullptr);
        EXPECT_EQ(gdk_pixbuf_get_width(picture), c.width);
        EXPECT_EQ(gdk_pixbuf_get_height(picture), c.height);
        EXPECT_TRUE(gdk_pixbuf_get_has_alpha(picture));
        gtk_widget_destroy(box);
    }
    EXPECT_TRUE(gui_windows_titled("Orvandel: Information").empty());
}

TEST(MessageBox, TextIsCutAt2047Characters)
{
    std::string text(3000, 'a');
    message_box(MESSAGE_BOX_WARNING, nullptr, "%s", text.c_str());
    GtkWidget *box = the_box("Orvandel: Warning");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box_text(box), std::string(2047, 'a'));
    gtk_widget_destroy(box);

    // What a file name or filter text holds is shown as it is, never read as a format.
    message_box(MESSAGE_BOX_WARNING, nullptr, "The file \"%s\" is bad.", "100%s %n\xff.pcap");
    box = the_box("Orvandel: Warning");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(box_text(box), "The file \"100%s %n\xef\xbf\xbd.pcap\" is bad.");
    gtk_widget_destroy(box);
}

TEST(MessageBox, OkOnlyWithoutCancelMask)
{
    message_box(MESSAGE_BOX_WARNING, nullptr, "no mask");
    GtkWidget *box = the_box("Orvandel: Warning");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(gui_button_labels(box), std::vector<std::string>{"OK"});
    EXPECT_EQ(g_object_get_data(G_OBJECT(box), "button mask"), nullptr);
    gtk_button_clicked(GTK_BUTTON(gui_button_labelled(box, "OK")));
    gui_process_events();
    EXPECT_TRUE(gui_windows_titled("Orvandel: Warning").empty());

    int mask = 0;
    message_box(MESSAGE_BOX_WARNING, &mask, "mask 0");
    box = the_box("Orvandel: Warning");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(gui_button_labels(box), std::vector<std::string>{"OK"});
    EXPECT_EQ(mask, 0);
    gtk_button_clicked(GTK_BUTTON(gui_button_labelled(box, "OK")));
    gui_process_events();
    EXPECT_EQ(mask, 0);
}

TEST(MessageBox, CancelMaskProtocol)
{
    // Cancel clicked: the mask reads MESSAGE_BOX_CANCEL again.
    int mask = MESSAGE_BOX_CANCEL;
    message_box(MESSAGE_BOX_WARNING, &mask, "with cancel");
    EXPECT_EQ(mask, 0);
    GtkWidget *box = the_box("Orvandel: Warning");
    ASSERT_NE(box, nullptr);
    EXPECT_EQ(gui_button_labels(box), (std::vector<std::string>{"OK", "Cancel"}));
    EXPECT_EQ(g_object_get_data(G_OBJECT(box), "button mask"), &mask);
    gtk_button_clicked(GTK_BUTTON(gui_button_labelled(box, "Cancel")));
    gui_process_events();
    EXPECT_EQ(mask, MESSAGE_BOX_CANCEL);
    EXPECT_TRUE(gui_windows_titled("Orvandel: Warning").empty());

    // OK clicked: it stays 0.
    mask = MESSAGE_BOX_CANCEL;
    message_box(MESSAGE_BOX_WARNING, &mask, "with cancel");
    box = the_box("Orvandel: Warning");
    ASSERT_NE(box, nullptr);
    gtk_button_clicked(GTK_BUTTON(gui_button_labelled(box, "OK")));
    gui_process_events();
    EXPECT_EQ(mask, 0);
}

TEST(MessageBox, EscapePressesCancelOrOk)
{
    int mask = MESSAGE_BOX_CANCEL;
    message_box(MESSAGE_BOX_WARNING, &mask, "escape");
    GtkWidget *box = the_box("Orvandel: Warning");
    ASSERT_NE(box, nullptr);
    gui_send_key(box, GDK_KEY_a);
    EXPECT_EQ(gui_windows_titled("Orvandel: Warning").size(), 1u);
    gui_send_key(box, GDK_KEY_Escape);
    EXPECT_EQ(mask, MESSAGE_BOX_CANCEL);
    EXPECT_TRUE(gui_windows_titled("Orvandel: Warning").empty());

    message_box(MESSAGE_BOX_INFO, nullptr, "escape");
    box = the_box("Orvandel: Information");
    ASSERT_NE(box, nullptr);
    gui_send_key(box, GDK_KEY_Escape);
    EXPECT_TRUE(gui_windows_titled("Orvandel: Information").empty());
}

TEST(MessageBox, ManyAtOnce)
{
    message_box(MESSAGE_BOX_WARNING, nullptr, "first");
    message_box(MESSAGE_BOX_WARNING, nullptr, "second");
    gui_process_events();
    std::vector<GtkWidget *> boxes = gui_windows_titled("Orvandel: Warning");
    ASSERT_EQ(boxes.size(), 2u);
    gui_destroy_windows_titled("Orvandel: Warning");
}

}  // namespace
