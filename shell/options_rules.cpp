#include "shell/options_rules.h"

#include <filesystem>
#include <system_error>

#include "model/global_flags.h"
#include "model/picture.h"
#include "platform/settings_store.h"
#include "shell/app_state.h"

namespace zel {

namespace {

constexpr uint32_t kMiscCompanions = GF_INFO_MENU | GF_MISC2;
constexpr uint32_t kNeverStored = GF_NO_MODIFIED | GF_CUR_OBJECT;

namespace fs = std::filesystem;

// Removes `folder` when it is called `name` and is empty; false (with a message) when it is
// called so but cannot be removed, false without one when it is not the folder expected.
bool RemoveFolder(const fs::path& folder, const char* name, OptionsHost& host)
{
    if (folder.filename() != name) return false;
    std::error_code error;
    // A plain remove refuses a folder that still holds anything.
    if (!fs::remove(folder, error) || error) {
        host.AddMessage(std::string("Can't delete ") + folder.string(), true);
        return false;
    }
    return true;
}

}  // namespace

void OptionsState::Recompute(uint32_t checkedBits)
{
    uint32_t boxes = 0;
    for (const OptionBox& box : kOptionBoxes) boxes |= box.bit;
    setBits = checkedBits & boxes & ~initial;
    clearedBits = ~checkedBits & boxes & initial;
}

bool OptionsState::RegisterEnabled(bool registered, int32_t appliedChoice) const
{
    return !(registered && choice == appliedChoice && setBits == 0 && clearedBits == 0 && !sizeAndPosition);
}

bool ThisAllowed(bool gallery, const Picture* current)
{
    if (gallery || current == nullptr) return false;
    if (current->ident != kZelIdent) return false;
    return current->xmax >= 1.1 && current->xmin <= -2.2 && current->ymax >= 1.2 && current->ymin <= -1.2;
}

uint32_t RegisterValue(uint32_t initial, uint32_t setBits, uint32_t clearedBits, int32_t choice)
{
    uint32_t value = setBits | (initial & ~clearedBits);
    value = (value & ~uint32_t(7)) | (uint32_t(choice) & 7);
    return (value | GF_REGISTERED) & ~kNeverStored;
}

void RemoveSettingsFile(OptionsHost& host)
{
    AppState& app = App();
    const std::string stored = app.stored.zelIni.empty() ? DefaultSettingsPath() : app.stored.zelIni;
    const std::optional<std::string> expanded = ExpandPath(stored);
    const fs::path file(expanded.value_or(stored));
    std::error_code error;
    // The stored path can be edited by anyone: only our own settings file is ever deleted.
    const bool ours = expanded && file.filename() == kSettingsFileName && !fs::is_directory(file, error);
    const bool removed = ours && fs::remove(file, error) && !error;
    if (!removed) host.AddMessage(std::string("Can't delete ") + file.string(), true);
    ClearFlags(kSettingsFileBits);
    if (!ours) return;
    const fs::path product = file.parent_path();
    if (RemoveFolder(product, kProduct, host)) RemoveFolder(product.parent_path(), kCompany, host);
}

void RegisterOptions(OptionsState state, SettingsStore& store, OptionsHost& host)
{
    AppState& app = App();
    if (state.setBits & GF_MISC) state.setBits |= kMiscCompanions;
    if (state.clearedBits & GF_MISC) state.clearedBits |= kMiscCompanions;

    if (state.clearedBits & GF_SETUP_FILE) RemoveSettingsFile(host);
    if (!(Flags() & GF_REGISTERED)) host.RegisterShell();

    if (state.setBits & GF_SETUP_FILE) {
        const std::string path = DefaultSettingsPath();
        const std::optional<std::string> expanded = ExpandPath(path);
        uint32_t prepared = 0;
        app.scratch.clear();
        if (expanded && store.SetValue(kValueZelIni, path)) {
            app.stored.zelIni = path;
            app.settingsPath = *expanded;
            prepared = PrepareSettingsFile(*expanded, app.scratch);
        }
        if (prepared != 0) {
            SetFlags(GF_SETTINGS_OK);
            // A new file gets a whole settings document now, so no exit leaves it empty.
            if (!(prepared & GF_READ_SETTINGS)) host.WriteSettingsFile();
        } else {
            ClearFlags(kSettingsFileBits);
            store.RemoveValue(kValueZelIni);
            app.stored.zelIni.clear();
            if (app.scratch.empty()) app.scratch = "Can't create " + path;
            host.AddMessage(app.scratch, true);
            state.setBits &= ~GF_SETUP_FILE;
        }
    }
    if (state.setBits & GF_FAST_EDIT) host.RunFastEdit();
    app.announceChoice = state.choice;

    const uint32_t value = RegisterValue(state.initial, state.setBits, state.clearedBits, state.choice);
    ClearFlags(kNeverStored);
    const bool written = store.WriteNumber(kValueGlobalFlags, value);
    // The announce choice lives beside the flags; bits switched off stay until the next start.
    if (written) SetFlags(value & (GF_STORED_MASK | GF_REGISTERED) & ~kNextStartBits);

    if (state.sizeAndPosition) {
        app.window.rect = host.WindowRectNow();
        app.window.rejected = false;
        store.SetValue(kValueWindowPosition, FormatWindowPosition(app.window.rect));
    }
    const std::string bitmap = host.BitmapPath();
    if (!bitmap.empty()) store.SetValue(kValueBitmapFile, bitmap);
    if (state.clearedBits & GF_SETUP_FILE) {
        store.RemoveValue(kValueZelIni);
        app.stored.zelIni.clear();
    }
    if (!written) host.AddMessage(CantOpenKeyMessage(), true);
}

void UnregisterOptions(SettingsStore& store, OptionsHost& host)
{
    if (Flags() & GF_SETUP_FILE) RemoveSettingsFile(host);
    if (!(Flags() & GF_REGISTERED)) return;
    GlobalFlags &= 0xB0E080FFu;
    store.RemoveKey();
    host.UnregisterShell();
    App().stored = StoredSettings{};
}

}  // namespace zel
