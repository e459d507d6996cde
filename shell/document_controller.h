#pragma once
// The document's file commands: New, Open, Load palette, Save, Save As, the save prompt, the
// recent-file list and the folder the next file dialog starts in. It decides; the window asks
// the user and follows through DocumentHost.

#include <cstdint>
#include <string>
#include <vector>

namespace zel {

class FrameDocument;
class SettingsStore;

// The program's name in the main window's title and its message boxes.
inline constexpr char kFrameTitle[] = "Zelvista";

// What the file commands need from the window. Paths are the platform's own, in UTF-8.
class DocumentHost {
public:
    // What a file dialog asks: its title, whether it saves, and where it starts (a folder, or
    // the suggested file for Save As).
    struct FileRequest {
        bool save = false;
        std::string title;
        std::string start;
    };
    // A file name for Open, Load palette or Save As; empty for Cancel.
    virtual std::string ChooseFile(const FileRequest& request) = 0;
    // The save prompt for the named document: 1 save, 0 discard, -1 cancel.
    virtual int AskSave(const std::string& documentName) = 0;
    virtual void ShowError(const std::string& text) = 0;
    // The absolute, cleaned form of a path; whether a file, or a folder, is there; the
    // current folder.
    virtual std::string AbsolutePath(const std::string& path) = 0;
    virtual bool Exists(const std::string& path) = 0;
    virtual bool IsFolder(const std::string& path) = 0;
    virtual std::string CurrentFolder() = 0;
    // The window follows: its title, the recent-file menu, the view's selection (its pictures
    // went), the document shown anew (after a read with the active palette it brought), the
    // commands' states and the "Urgent" command.
    virtual void TitleChanged() = 0;
    virtual void RecentFilesChanged() = 0;
    virtual void DropSelection() = 0;
    virtual void ShowDocument(bool afterRead) = 0;
    virtual void RefreshInterface() = 0;
    virtual void UpdateUrgent() = 0;

protected:
    ~DocumentHost() = default;
};

class DocumentController {
public:
    // The store keeps the recent files and the last folder while the application is registered.
    DocumentController(DocumentHost& host, SettingsStore* store);

    void SetDocument(FrameDocument* document) { document_ = document; }
    FrameDocument* Document() const { return document_; }

    // "New": after the save prompt, an empty untitled document.
    bool NewDocument();
    // "Open" and "Load palette" ask for a file; "Save" saves under the document's name, or
    // asks for one as "Save As" does.
    void Open();
    void LoadPalette();
    void Save();
    void SaveAs();
    // Reads a file in the modes the flag word holds (Merge, Load palette, or a new document
    // after the save prompt). A file that could not be read is said at once.
    bool OpenFile(const std::string& path);
    bool SaveFile(const std::string& path);
    // The save prompt for a modified document: false when the user cancelled, or the save failed.
    bool SaveModified();
    // Recent file `slot` (0 the newest), when there is one.
    void OpenRecent(int slot);

    // The document's file, empty while untitled; its name as the title shows it.
    const std::string& Path() const { return path_; }
    std::string DocumentName() const;
    // "name - Zelvista".
    std::string Title() const;
    const std::vector<std::string>& RecentFiles() const { return recentFiles_; }
    // Keeps at most kRecentFileCount files, in the store too.
    void SetRecentFiles(const std::vector<std::string>& files);

private:
    // Asks for a file; remembers the folder of the one chosen for the next dialog.
    std::string ChooseFile(bool save, const std::string& title, const std::string& suggested);
    void AddRecentFile(const std::string& path);
    // A file that could not be read: its messages (or a plain "can't open") as one error.
    void ReportUnread(std::size_t messagesBefore, const std::string& path);
    bool Registered() const;

    DocumentHost& host_;
    SettingsStore* store_;
    FrameDocument* document_ = nullptr;
    std::string path_;
    std::string lastFolder_;  // where the next file dialog starts; empty for the current folder
    std::vector<std::string> recentFiles_;
};

// The file name part of a path, and whether it has a suffix after a last '.'.
std::string FileNameOf(const std::string& path);
bool HasSuffix(const std::string& path);

}  // namespace zel
