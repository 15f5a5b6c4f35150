#include "TestPlant.h"
