// Dispatch tables and heuristic lists, created and found by name.
#include "dispatch.h"

#include <algorithm>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "orv-assert.h"

// Looked up several times for every frame: open addressing over a power-of-two array, at most half
// full, so that a look-up is a multiplication and a probe or two in one cache line.
struct dispatch_table {
    struct slot {
        uint32_t key;
        decoder_fn decoder;  // null: an empty slot
    };
    std::vector<slot> slots;
    size_t used = 0;
    int bits = 0;

    size_t home(uint32_t key) const { return (key * 0x9E3779B1u) >> (32 - bits); }
    size_t mask() const { return slots.size() - 1; }

    const slot *find(uint32_t key) const
    {
        if (slots.empty())
            return nullptr;
        for (size_t i = home(key);; i = (i + 1) & mask()) {
            const slot &s = slots[i];
            if (!s.decoder)
                return nullptr;
            if (s.key == key)
                return &s;
        }
    }

    void put(uint32_t key, decoder_fn decoder)
    {
        if (!decoder) {
            erase(key);
            return;
        }
        if (slot *s = const_cast<slot *>(find(key))) {
            s->decoder = decoder;
            return;
        }
        if (2 * (used + 1) > slots.size())
            grow();
        size_t i = home(key);
        while (slots[i].decoder)
            i = (i + 1) & mask();
        slots[i] = {key, decoder};
        used++;
    }

    // Backward-shift deletion: the run after the freed slot moves up so that no probe stops short.
    void erase(uint32_t key)
    {
        const slot *found = find(key);
        if (!found)
            return;
        size_t hole = static_cast<size_t>(found - slots.data());
        slots[hole].decoder = nullptr;
        used--;
        for (size_t i = (hole + 1) & mask(); slots[i].decoder; i = (i + 1) & mask()) {
            size_t want = home(slots[i].key);
            // Whether the entry's home lies cyclically outside (hole, i]: then it may fill the hole.
            bool movable = hole <= i ? (want <= hole || want > i) : (want <= hole && want > i);
            if (movable) {
                slots[hole] = slots[i];
                slots[i].decoder = nullptr;
                hole = i;
            }
        }
    }

    void grow()
    {
        std::vector<slot> old = std::move(slots);
        bits = bits ? bits + 1 : 4;
        slots.assign(size_t{1} << bits, slot{0, nullptr});
        used = 0;
        for (const slot &s : old)
            if (s.decoder)
                put(s.key, s.decoder);
    }
};

struct heuristic_functions {
    std::vector<heuristic_fn> functions;
};

namespace {

// Both name tables exist from the first creation on; before that, finding is a programming error.
std::unique_ptr<std::map<std::string, std::unique_ptr<dispatch_table>>> dissector_tables;

struct heuristic_list_record {
    heuristic_list *head;
    std::unique_ptr<heuristic_functions> functions;
};
std::unique_ptr<std::map<std::string, heuristic_list_record>> heur_dissector_lists;

dispatch_table *table_by_name(const char *name)
{
    ORV_ASSERT_TEXT(dissector_tables != nullptr, "dissector_tables");
    auto it = dissector_tables->find(name);
    return it == dissector_tables->end() ? nullptr : it->second.get();
}

}  // namespace

dispatch_table *dispatch_table_new(const char *name)
{
    if (!dissector_tables)
        dissector_tables = std::make_unique<std::map<std::string, std::unique_ptr<dispatch_table>>>();
    ORV_ASSERT_TEXT(dissector_tables->find(name) == dissector_tables->end(),
                    "!g_hash_table_lookup( dissector_tables, name )");
    auto table = std::make_unique<dispatch_table>();
    dispatch_table *handle = table.get();
    (*dissector_tables)[name] = std::move(table);
    return handle;
}

dispatch_table *dispatch_table_find(const char *name)
{
    return table_by_name(name);
}

void dispatch_table_add(const char *name, uint32_t key, decoder_fn decoder)
{
    dispatch_table *sub_dissectors = dissector_tables ? table_by_name(name) : nullptr;
    ORV_ASSERT(sub_dissectors);
    sub_dissectors->put(key, decoder);
}

void dispatch_table_remove(const char *name, uint32_t key)
{
    dispatch_table *sub_dissectors = dissector_tables ? table_by_name(name) : nullptr;
    ORV_ASSERT(sub_dissectors);
    sub_dissectors->erase(key);
}

decoder_fn dispatch_table_lookup(const dispatch_table *table, uint32_t key)
{
    if (!table)
        return nullptr;
    const dispatch_table::slot *s = table->find(key);
    return s ? s->decoder : nullptr;
}

int dispatch_table_try(const dispatch_table *table, uint32_t key, const uint8_t *pd, int offset, frame_data *fd,
                       proto_node *tree)
{
    decoder_fn decoder = dispatch_table_lookup(table, key);
    if (!decoder)
        return FALSE;
    // The decoder may read the key to tell which of several it was found under.
    dstate.matched_key = key;
    decoder(pd, offset, fd, tree);
    return TRUE;
}

std::vector<uint32_t> dispatch_table_keys(const dispatch_table *table)
{
    std::vector<uint32_t> keys;
    if (!table)
        return keys;
    for (const dispatch_table::slot &s : table->slots)
        if (s.decoder)
            keys.push_back(s.key);
    std::sort(keys.begin(), keys.end());
    return keys;
}

void heuristic_list_new(const char *name, heuristic_list *head)
{
    if (!heur_dissector_lists)
        heur_dissector_lists = std::make_unique<std::map<std::string, heuristic_list_record>>();
    ORV_ASSERT_TEXT(heur_dissector_lists->find(name) == heur_dissector_lists->end(),
                    "g_hash_table_lookup(heur_dissector_lists, name) == NULL");
    auto functions = std::make_unique<heuristic_functions>();
    *head = functions.get();
    (*heur_dissector_lists)[name] = heuristic_list_record{head, std::move(functions)};
}

heuristic_list *heuristic_list_find(const char *name)
{
    ORV_ASSERT(heur_dissector_lists != NULL);
    auto it = heur_dissector_lists->find(name);
    return it == heur_dissector_lists->end() ? nullptr : it->second.head;
}

void heuristic_list_add(const char *name, heuristic_fn fn)
{
    heuristic_list *sub_dissectors = heur_dissector_lists ? heuristic_list_find(name) : nullptr;
    ORV_ASSERT(sub_dissectors != NULL);
    (*sub_dissectors)->functions.push_back(fn);
}

int heuristic_list_try(heuristic_list list, const uint8_t *pd, int offset, frame_data *fd, proto_node *tree)
{
    if (!list)
        return FALSE;
    // By index: a function may add to the list while it runs.
    for (size_t i = 0; i < list->functions.size(); i++)
        if (list->functions[i](pd, offset, fd, tree))
            return TRUE;
    return FALSE;
}

heuristic_fn heuristic_list_at(heuristic_list list, int index)
{
    if (!list || index < 0 || static_cast<size_t>(index) >= list->functions.size())
        return nullptr;
    return list->functions[static_cast<size_t>(index)];
}

void dispatch_reset()
{
    if (heur_dissector_lists)
        for (auto &entry : *heur_dissector_lists)
            *entry.second.head = nullptr;
    heur_dissector_lists.reset();
    dissector_tables.reset();
}
