// A private home directory for this test program, made before anything asks for the home directory.
#pragma once

#include <string>

#include "test-files.h"

// The temporary $HOME and its ".orvandel" directory.
const std::string &test_home();
std::string test_user_dir();

void copy_file(const std::string &from, const std::string &to, int mode = 0755);
