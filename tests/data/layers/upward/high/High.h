#pragma once
#include "low/Low.h"
#include "platform/core/Engine.h"
