// The two registration lists as data, in their designed order, for start-up and for tests.
#pragma once

typedef void (*registration_fn)();

// One call of a list: the function's name and its address.
struct registration_entry {
    const char *name;
    registration_fn fn;
};

extern const registration_entry registration_list[];
extern const int registration_list_length;  // 122
extern const registration_entry handoff_list[];
extern const int handoff_list_length;  // 83
