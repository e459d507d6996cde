#include "shell/document_controller.h"

#include <algorithm>

#include "model/global_flags.h"
#include "numbers/text_table.h"
#include "platform/settings_store.h"
#include "shell/app_state.h"
#include "shell/frame_document.h"

namespace zel {

namespace {

constexpr char kUntitled[] = "Untitled";
constexpr char kDocumentSuffix[] = ".zel";

// The folder that holds an absolute path's file.
std::string FolderOf(const std::string& absolute)
{
    const std::size_t slash = absolute.rfind('/');
    if (slash == std::string::npos)
        return absolute;
    return slash == 0 ? std::string("/") : absolute.substr(0, slash);
}

std::string JoinPath(const std::string& folder, const std::string& name)
{
    if (folder.empty())
        return name;
    return folder.back() == '/' ? folder + name : folder + "/" + name;
}

}  // namespace

std::string FileNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

bool HasSuffix(const std::string& path)
{
    const std::string name = FileNameOf(path);
    const std::size_t dot = name.rfind('.');
    return dot != std::string::npos && dot + 1 < name.size();
}

DocumentController::DocumentController(DocumentHost& host, SettingsStore* store)
    : host_(host), store_(store)
{
    if (Registered())
        lastFolder_ = store_->ReadText(kValueLastFolder).value_or(std::string());
}

bool DocumentController::Registered() const
{
    return store_ != nullptr && (Flags() & GF_REGISTERED);
}

std::string DocumentController::DocumentName() const
{
    return path_.empty() ? std::string(kUntitled) : FileNameOf(path_);
}

std::string DocumentController::Title() const
{
    return DocumentName() + " - " + kFrameTitle;
}

bool DocumentController::NewDocument()
{
    if (document_ == nullptr)
        return false;
    if (!(Flags() & GF_NO_MODIFIED) && !SaveModified())
        return false;
    document_->NewDocument();
    path_.clear();
    host_.TitleChanged();
    host_.DropSelection();
    host_.ShowDocument(false);
    return true;
}

bool DocumentController::SaveModified()
{
    if (document_ == nullptr || !document_->Modified())
        return true;
    const int answer = host_.AskSave(DocumentName());
    if (answer < 0)
        return false;
    if (answer == 0)
        return true;
    Save();
    return !document_->Modified();
}

std::string DocumentController::ChooseFile(bool save, const std::string& title, const std::string& suggested)
{
    const std::string folder =
        lastFolder_.empty() || !host_.IsFolder(lastFolder_) ? host_.CurrentFolder() : lastFolder_;
    DocumentHost::FileRequest request{save, title, folder};
    if (save)
        request.start = suggested.find('/') != std::string::npos ? suggested : JoinPath(folder, suggested);
    const std::string path = host_.ChooseFile(request);
    if (path.empty())
        return path;
    lastFolder_ = FolderOf(host_.AbsolutePath(path));
    if (Registered())
        store_->SetValue(kValueLastFolder, lastFolder_);
    return path;
}

void DocumentController::Open()
{
    const std::string path = ChooseFile(false, "Open", std::string());
    if (!path.empty())
        OpenFile(path);
}

void DocumentController::LoadPalette()
{
    const std::string path = ChooseFile(false, "Load palette", std::string());
    if (path.empty())
        return;
    SetFlags(GF_PALETTES_ONLY);
    OpenFile(path);
}

void DocumentController::OpenRecent(int slot)
{
    if (slot >= 0 && std::size_t(slot) < recentFiles_.size())
        OpenFile(std::string(recentFiles_[std::size_t(slot)]));
}

bool DocumentController::OpenFile(const std::string& path)
{
    // The modes the user chose for this read (Merge, Load palette).
    constexpr uint32_t kChosenModes = GF_MERGE | GF_PALETTES_ONLY;
    const uint32_t modes = Flags() & kChosenModes;
    if (document_ == nullptr || (!modes && !(Flags() & GF_NO_MODIFIED) && !SaveModified())) {
        ClearFlags(kChosenModes);
        return false;
    }
    const std::string full = host_.AbsolutePath(path);
    const std::size_t messagesBefore = App().messageText.Text().size();
    const ReadOutcome outcome = document_->ReadFile(full);
    // A file that could not be opened never reaches the reader: its modes must not linger.
    ClearFlags(GF_READ_MODES);
    if (outcome == ReadOutcome::Read) {
        if (!modes)
            path_ = full;
        AddRecentFile(full);
    } else {
        // What a damaged file left belongs to no file: saving must not overwrite the old one.
        if (outcome == ReadOutcome::Damaged && !(modes & GF_PALETTES_ONLY))
            path_.clear();
        const bool listed = std::find(recentFiles_.begin(), recentFiles_.end(), full) != recentFiles_.end();
        if (listed && !host_.Exists(full)) {
            std::vector<std::string> files = recentFiles_;
            std::erase(files, full);
            SetRecentFiles(files);
        }
    }
    host_.TitleChanged();
    // Pictures read in replace the one shown, and a selection made on it; palettes alone do not.
    if (outcome != ReadOutcome::NotRead && !(modes & GF_PALETTES_ONLY))
        host_.DropSelection();
    host_.ShowDocument(true);
    host_.UpdateUrgent();
    // A file that could not be read is said at once; its lines stay under "Urgent" as well.
    if (outcome != ReadOutcome::Read)
        ReportUnread(messagesBefore, full);
    return outcome == ReadOutcome::Read;
}

void DocumentController::ReportUnread(std::size_t messagesBefore, const std::string& path)
{
    const std::string& messages = App().messageText.Text();
    std::string added = messages.substr(std::min(messagesBefore, messages.size()));
    while (!added.empty() && added.front() == '\n')
        added.erase(added.begin());
    if (added.empty())
        added = Text(TX_CANT_OPEN) + path;
    host_.ShowError(added);
}

void DocumentController::Save()
{
    if (path_.empty())
        SaveAs();
    else
        SaveFile(std::string(path_));
}

void DocumentController::SaveAs()
{
    const std::string suggested = path_.empty() ? std::string(kUntitled) + kDocumentSuffix : path_;
    std::string path = ChooseFile(true, "Save As", suggested);
    if (path.empty())
        return;
    if (!HasSuffix(path))
        path += kDocumentSuffix;
    SaveFile(path);
}

bool DocumentController::SaveFile(const std::string& path)
{
    if (document_ == nullptr)
        return false;
    std::string error;
    const std::string full = host_.AbsolutePath(path);
    ClearFlags(GF_SAVE_SETTINGS);
    if (!document_->WriteFile(full, error)) {
        host_.ShowError(error);
        return false;
    }
    path_ = full;
    AddRecentFile(full);
    host_.TitleChanged();
    host_.RefreshInterface();
    return true;
}

void DocumentController::AddRecentFile(const std::string& path)
{
    // Like every other setting, the list exists only once the program is registered.
    if (!(Flags() & GF_REGISTERED))
        return;
    std::vector<std::string> files = recentFiles_;
    std::erase(files, path);
    files.insert(files.begin(), path);
    SetRecentFiles(files);
}

void DocumentController::SetRecentFiles(const std::vector<std::string>& files)
{
    recentFiles_.assign(files.begin(), files.begin() + std::min<std::ptrdiff_t>(ptrdiff_t(files.size()), kRecentFileCount));
    if (Registered())
        store_->SetRecentFiles(recentFiles_);
    host_.RecentFilesChanged();
}

}  // namespace zel
