// Test helpers: a preferences column list, and the column record built from it.
#pragma once

#include <glib.h>

#include <string>
#include <utility>
#include <vector>

#include "column.h"

// (title, format) pairs as the preferences hold them, attached to the columns module while it lives.
class test_column_list {
public:
    explicit test_column_list(const std::vector<std::pair<std::string, std::string>> &columns)
    {
        for (const auto &[title, format] : columns) {
            auto *e = g_new0(column_format_entry, 1);
            e->title = g_strdup(title.c_str());
            e->format = g_strdup(format.c_str());
            list_ = g_list_append(list_, e);
        }
        column_attach_pref_list(&list_);
    }
    ~test_column_list()
    {
        column_attach_pref_list(nullptr);
        for (GList *l = list_; l; l = l->next) {
            auto *e = static_cast<column_format_entry *>(l->data);
            g_free(e->title);
            g_free(e->format);
            g_free(e);
        }
        g_list_free(list_);
    }
    test_column_list(const test_column_list &) = delete;
    test_column_list &operator=(const test_column_list &) = delete;

private:
    GList *list_ = nullptr;
};

// The column record of such a list, built at once and freed with it.
struct test_columns {
    explicit test_columns(const std::vector<std::pair<std::string, std::string>> &columns) : list(columns)
    {
        column_table_build(&table);
    }
    ~test_columns() { column_table_free(&table); }
    test_columns(const test_columns &) = delete;
    test_columns &operator=(const test_columns &) = delete;

    test_column_list list;
    column_table table{};
};
