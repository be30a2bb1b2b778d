// A private home directory for this test program, made before anything asks for the home directory.
#pragma once

#include <string>

// The temporary $HOME and its ".orvandel" directory.
const std::string &test_home();
std::string test_user_dir();

void write_text_file(const std::string &path, const std::string &text, int mode = 0644);
std::string read_text_file(const std::string &path);
void copy_file(const std::string &from, const std::string &to, int mode = 0755);
