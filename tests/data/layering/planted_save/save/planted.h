// A save data header that reaches up into the screens of ui/: the layering check must
// refuse it.
#pragma once

#include "ui/save_screen.h"
