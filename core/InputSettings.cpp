/*
 * The dead zone stands at its default until other code assigns it.
 */
#include "core/InputSettings.h"

int32_t gStickDeadZone = kDefaultStickDeadZone;
