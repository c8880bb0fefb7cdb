// The machine built as the program starts it, shared by the program and the
// headless runner.
#pragma once

// With the disk controller's ROM, else without it. When the second attempt
// works, the first one's failure goes to the standard output and the machine
// runs without the controller; when both fail, the error goes to the
// standard error and the result is false.
bool to7_build_machine();
