#include "SchedulePlant.h"
