#pragma once
#include "core/SharedState.h"
