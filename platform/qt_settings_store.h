#pragma once
// The settings store on QSettings: the registry key on Windows, the user's configuration
// file elsewhere, under "Quillfen"/"Zel" with the section "Settings". A configuration file
// that is not a plain file is never opened.

#include <memory>

#include <QString>

#include "platform/settings_store.h"

class QSettings;

namespace zel {

// Qt's own dialogs keep their state (the file dialog's history, the colour chooser's custom
// colours) in the user's configuration. While `keep` is false that state goes to a private
// temporary folder instead, removed at exit, so nothing is written before the user registers.
void KeepToolkitSettings(bool keep);

class QtSettingsStore : public SettingsStore {
public:
    // The user's own store.
    QtSettingsStore();
    // A store in an INI file at `file` (tests use one in a temporary folder).
    explicit QtSettingsStore(const QString& file);
    ~QtSettingsStore() override;

    bool KeyExists() override;
    bool SectionReadable() override;
    std::optional<std::string> Value(const std::string& name) override;
    bool SetValue(const std::string& name, const std::string& text) override;
    bool RemoveValue(const std::string& name) override;
    bool RemoveKey() override;
    std::vector<std::string> RecentFiles() override;
    bool SetRecentFiles(const std::vector<std::string>& files) override;

private:
    bool Commit();

    // The file is there but is no plain file: the store reads as one that cannot be opened and
    // writes nothing.
    bool refused_ = false;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace zel
