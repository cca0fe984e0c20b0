#pragma once
#include "platform/core/Engine.h"
#include "low/Low.h"
