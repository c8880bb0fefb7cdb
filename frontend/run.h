// The start-up command file and the help viewer.
#pragma once

int psp_run_load_file();  // 0 read, 1 not opened
