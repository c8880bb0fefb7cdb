// The help viewer: "./help.txt" page by page.
#pragma once

#include <string>
#include <vector>

int psp_help_menu();  // 1
// Reads the help text if it is not loaded yet; for the viewer and tests.
void psp_help_load(const char* path);
// Forgets the text read, so the next load reads the file again; for tests.
void psp_help_forget();
const std::vector<std::string>& psp_help_lines();
