#pragma once
// The options: which flag bits the user switched on and off, when "Register" is offered, and
// what "Register" and "Unregister" do to the settings store, the settings file and the flags.

#include <cstdint>
#include <string>

#include "shell/startup_rules.h"

namespace zel {

class SettingsStore;
struct Picture;

// A check box of the options and the flag bit it shows.
struct OptionBox {
    int32_t id;
    uint32_t bit;
};
inline constexpr OptionBox kOptionBoxes[] = {
    {1189, 0x10000},   // "Setup file"
    {1188, 0x100},     // "Fast edit"
    {1192, 0x800},     // "Option "Base""
    {1191, 0x400},     // "Miscellaneous"
    {1202, 0x1000000}, // "Button style palette"
    {1204, 0x2000000}, // "Large palette bar"
    {1203, 0x8000000}, // "Flat style bars"
    {1205, 0x4000000}, // "Large palette dialog"
};
// The flag bits the options look at when they open.
constexpr uint32_t kOptionsInitialMask = 0x0F017F00;
// Flat bars need this common-controls version.
constexpr uint32_t kFlatBarsVersion = 0x40047;
// Bits that a Register stores but that take effect only at the next start.
constexpr uint32_t kNextStartBits = 0x1000000 | 0x2000000 | 0x8000000;
// The settings-file bits: GF_SETUP_FILE and the file's state.
constexpr uint32_t kSettingsFileBits = 0x1F0000;

// The dialog's bookkeeping.
struct OptionsState {
    uint32_t initial = 0;       // GlobalFlags & kOptionsInitialMask when the dialog opened
    uint32_t setBits = 0;       // switched on relative to initial
    uint32_t clearedBits = 0;   // switched off relative to initial
    bool sizeAndPosition = false;
    int32_t choice = 0;         // the announce choice shown
    int32_t previewed = 0;      // the one last previewed
    bool thisPressed = false;   // "This" was the last radio pressed

    // setBits and clearedBits from the bits of the checked boxes.
    void Recompute(uint32_t checkedBits);
    // "Register" is disabled only when nothing would change for a registered program.
    bool RegisterEnabled(bool registered, int32_t appliedChoice) const;
};

// "This" may become the announce picture: a Mandelbrot picture, not in the gallery, whose
// window holds the whole default window.
bool ThisAllowed(bool gallery, const Picture* current);

// The word "Register" stores as "GlobalFlags".
uint32_t RegisterValue(uint32_t initial, uint32_t setBits, uint32_t clearedBits, int32_t choice);

// What Register and Unregister need from the rest of the program.
class OptionsHost {
public:
    virtual ~OptionsHost() = default;
    // Register the document type with the desktop and keep the recent files in the store.
    virtual void RegisterShell() = 0;
    // Remove the registration and drop the recent-file list.
    virtual void UnregisterShell() = 0;
    virtual void RunFastEdit() = 0;
    // Writes the whole settings document to the settings file in use; false when that failed.
    virtual bool WriteSettingsFile() = 0;
    virtual PixelRect WindowRectNow() = 0;
    virtual std::string BitmapPath() = 0;
    virtual void AddMessage(const std::string& text, bool newLine) = 0;
};

// Deletes the settings file named by the stored path and then its folders, reporting what
// could not be removed; only a file called "ZelIni.Zel" is deleted, and only empty folders
// called "Zel" and then "Quillfen" are removed. Clears the settings-file bits.
void RemoveSettingsFile(OptionsHost& host);

// Stores the options (the dialog closed with "Register").
void RegisterOptions(OptionsState state, SettingsStore& store, OptionsHost& host);
// Removes everything stored (the dialog closed with "Unregister").
void UnregisterOptions(SettingsStore& store, OptionsHost& host);

}  // namespace zel
