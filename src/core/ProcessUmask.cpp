/*
 * Takes the mask from the first status line that parses as octal.
 */
#include "ProcessUmask.h"

#include <cstdio>

mode_t ProcessUmask()
{
    // Stays as the result when the open or every match fails.
    unsigned Value = 022;
    if (std::FILE *Status = std::fopen("/proc/self/status", "re")) {
        char Line[256];
        while (std::fgets(Line, sizeof Line, Status))
            if (std::sscanf(Line, "Umask: %o", &Value) == 1)
                break;
        std::fclose(Status);
    }
    return mode_t(Value & 0777);
}
