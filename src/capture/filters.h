// The user's named filters: the shared list and the file ~/.orvandel/filters it is kept in.
#pragma once

#include <glib.h>

#include <string>

struct named_filter {
    std::string name;
    std::string text;
};

// Of named_filter*, each owned; shared by every filter dialog for the whole run.
extern GList *named_filter_list;

// Reads the file into the list, only when the list is empty.
void filters_read();
// Writes the whole list over the file, making ~/.orvandel when needed: FALSE, after a warning that
// names the file and the system's error, when it could not be written whole.
int filters_write();
// Why a filter with this name and text could not be stored in the file and read back (a name holds
// no double quote, neither holds a line break), or null when it can.
const char *named_filter_refusal(const char *name, const char *text);
// Removes the filter from the list and frees it.
void named_filter_delete(named_filter *filter);
// Whether the filter is still in the list (another dialog may have deleted it).
bool named_filter_alive(const named_filter *filter);
