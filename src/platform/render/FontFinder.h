#pragma once
// The interface's font files: DejaVu Sans where the system has it, else the sans-serif face that
// fontconfig picks; the DejaVu files at their usual place when fontconfig finds nothing.
#include <string>

namespace ew {

struct UiFonts {
    std::string regular;          // empty: no font at all
    std::string bold;             // the regular file when there is no bold face
    const char* source = "none";  // "fontconfig", "fallback" or "none", for the log
};

UiFonts findUiFonts();

}  // namespace ew
