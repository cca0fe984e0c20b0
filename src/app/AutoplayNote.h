#pragma once
// The autoplay bot's notes of what it sees and decides, for play-testing with --log-level debug;
// a note is only formatted when debug lines are wanted.
#include <cstdio>
#include <string>

#include "platform/services/Log.h"

namespace app {

template <class... Args>
void autoplayNote(const char* format, Args... args) {
    if (ew::Log::minLevel() > ew::LogLevel::Debug)
        return;
    char buf[200];
    std::snprintf(buf, sizeof buf, format, args...);
    ew::Log::debug(std::string("autoplay: ") + buf);
}

}  // namespace app
