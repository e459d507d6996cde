#pragma once
// kresk's tests keep their kresk.ini in the test's own temporary folder.

#include <filesystem>

#include "temp_folder.h"

class KreskTempFolder : public TempFolderTest {
protected:
    std::filesystem::path ini = folder / "kresk.ini";
};
