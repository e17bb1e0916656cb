/*
 * Hands the command line to RunKodrel, whose result becomes the exit code.
 */
#include "Startup.h"

int main(int argc, char** argv)
{
    return RunKodrel(argc, argv);
}
