// Process-wide capture settings set at start-up.
#include "capture-mode.h"

int capture_child_mode = 0;
int capture_quit_after = 0;
int capture_sync_mode = 0;
