// The start-up command file: for each program, the command that starts it.
#pragma once

int psp_run_load_file();                     // 0 read, 1 not opened
const char* psp_run_search(const char* name);  // the command, or null
// Reads another command file in place of "./run.txt"; for tests.
int psp_run_load_path(const char* path);
// Forgets every command read; for tests.
void psp_run_clear();
