/*
 * Pins the local time zone before RunProgram starts, whose result becomes the exit code.
 */
#include "app/ui/ProgramBlock.h"
#include "platform/TimeZone.h"

int main(int argc, char **argv)
{
    PinLocalTimeZone();
    return RunProgram(argc, argv);
}
