// Process-wide capture settings that start-up chooses from the program's name and its options.
#pragma once

extern int capture_child_mode;  // started as "orvandel-capture": capture for a parent and report on standard output
extern int capture_quit_after;  // -Q: end the program when the capture ends
extern int capture_sync_mode;   // -S: the capture runs in a child while the packet list follows its file
