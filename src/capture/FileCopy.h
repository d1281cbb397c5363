#pragma once
// Moved to the stored-copies module; kept so that older includes still build.
#include "core/storedcopies/FileCopy.h"
