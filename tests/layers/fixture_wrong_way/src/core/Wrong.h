#pragma once
// A core header reaching up into the application: the layer check must refuse it.
#include "app/Application.h"
