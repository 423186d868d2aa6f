// A ui header that reaches up into app/: the layering check must refuse it.
#pragma once

#include "app/engine.h"
