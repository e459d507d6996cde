#include <cstdio>

#include "export/export_cli.h"

int main(int argc, char** argv)
{
    // The command line needs no display, so it is served before any window object exists.
    if (zel::IsCommandLineRequest(argc, argv))
        return zel::CommandLineMain(argc, argv);

    std::fprintf(stderr, "zel: the window is not built yet; see README.md\n");
    return 1;
}
