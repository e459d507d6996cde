#include "export/export_cli.h"
#include "export/png_bands.h"
#include "export/png_writer.h"
#include "shell/zel_app.h"

int main(int argc, char** argv)
{
    // The command line needs no display, so it is served before any window object exists.
    if (zel::IsCommandLineRequest(argc, argv))
        return zel::CommandLineMain(argc, argv, zel::MakePngWriter, zel::PngFileComplete);
    return zel::RunZelWindow(argc, argv);
}
