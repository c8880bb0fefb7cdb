#include "frontend/thom.h"

THOM_t THOM;
