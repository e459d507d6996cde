#pragma once
// A fresh folder per test and the command line run into captured output, for the export tests.

#include <gtest/gtest.h>

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "export/export_cli.h"
#include "temp_folder.h"

namespace zel {

class ExportCliFixture : public TempFolderTest {
protected:
    // Runs the command line; `interrupt` is what the user's interrupt check answers.
    int Run(const std::vector<std::string>& args, bool interrupt = false)
    {
        out_.str("");
        err_.str("");
        CommandLineIo io{out_, err_, false, [interrupt] { return interrupt; }};
        return RunCommandLine(args, io);
    }

    std::ostringstream out_, err_;
};

}  // namespace zel
