// The zel command. Exports from the command line are served here, by a program that loads no
// window toolkit at all; anything else starts the window program (beside it in the build
// folder, in libexec/zel once installed) with the same arguments.

#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "export/export_cli.h"
#include "export/png_bands.h"
#include "export/png_writer.h"

namespace {

constexpr const char* kWindowProgram = "zel-window";

// The folder of this program's own file, with its final slash; "" when it cannot be told.
std::string OwnFolder()
{
    char path[PATH_MAX];
    const ssize_t n = readlink("/proc/self/exe", path, sizeof path - 1);
    if (n <= 0)
        return {};
    const std::string self(path, size_t(n));
    const size_t slash = self.rfind('/');
    return slash == std::string::npos ? std::string() : self.substr(0, slash + 1);
}

}  // namespace

int main(int argc, char** argv)
{
    if (zel::IsCommandLineRequest(argc, argv))
        return zel::CommandLineMain(argc, argv, zel::MakePngWriter, zel::PngFileComplete);
    const std::string folder = OwnFolder();
    if (folder.empty()) {
        std::fprintf(stderr, "zel: cannot find the folder this program is in\n");
        return 1;
    }
    // Without any display the window toolkit would abort; say so plainly instead.
    if (std::getenv("DISPLAY") == nullptr && std::getenv("WAYLAND_DISPLAY") == nullptr &&
        std::getenv("QT_QPA_PLATFORM") == nullptr) {
        std::fprintf(stderr, "zel: no display to open a window on (DISPLAY is not set); "
                             "zel --help lists what works without one\n");
        return 1;
    }
    // Beside this program in the build folder; in its own folder once installed.
    std::string window = folder + kWindowProgram;
    if (access(window.c_str(), X_OK) != 0)
        window = folder + ZEL_WINDOW_FROM_COMMAND + "/" + kWindowProgram;
    execv(window.c_str(), argv);
    std::fprintf(stderr, "zel: cannot start %s: %s\n", window.c_str(), std::strerror(errno));
    return 1;
}
