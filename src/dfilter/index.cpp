// The index from filter abbreviation to field id, built from the registry at start-up.
#include <map>
#include <memory>
#include <string>

#include "dfilter-int.h"

namespace {
using abbrev_index = std::map<std::string, int, std::less<>>;
std::unique_ptr<abbrev_index> dfilter_abbrev_index;
}  // namespace

void dfilter_setup()
{
    auto index = std::make_unique<abbrev_index>();
    int count = proto_field_count();
    for (int id = 0; id < count; id++) {
        const char *abbrev = proto_field_abbrev(id);
        ORV_ASSERT(abbrev != NULL && abbrev[0] != '\0');
        bool inserted = index->emplace(abbrev, id).second;
        if (!inserted) {
            g_message("Already have abbreviation \"%s\"", abbrev);
            ORV_ASSERT(inserted);
        }
    }
    dfilter_abbrev_index = std::move(index);
}

void dfilter_teardown()
{
    dfilter_abbrev_index.reset();
}

int dfilter_lookup_abbrev(const char *abbrev)
{
    ORV_ASSERT(abbrev != NULL);
    if (!dfilter_abbrev_index)
        return -1;
    auto found = dfilter_abbrev_index->find(std::string_view(abbrev));
    return found == dfilter_abbrev_index->end() ? -1 : found->second;
}
