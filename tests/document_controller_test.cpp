// The file commands without a window: the save prompt, where files are asked for and kept,
// the recent-file list and what a failed read or write leaves.

#include "shell/document_controller.h"

#include <gtest/gtest.h>

#include <set>
#include <string>
#include <vector>

#include "model/global_flags.h"
#include "platform/settings_store.h"
#include "shell/app_state.h"
#include "tests/stub_document.h"

namespace zel {
namespace {

// Answers the controller's questions from a script and records what the window was told.
class ScriptedHost : public DocumentHost {
public:
    std::string ChooseFile(const FileRequest& request) override
    {
        requests.push_back(request);
        return chosen;
    }
    int AskSave(const std::string& documentName) override
    {
        asked.push_back(documentName);
        return saveAnswer;
    }
    void ShowError(const std::string& text) override { errors.push_back(text); }
    std::string AbsolutePath(const std::string& path) override
    {
        return path.front() == '/' ? path : "/work/" + path;
    }
    bool Exists(const std::string& path) override { return files.contains(path); }
    bool IsFolder(const std::string& path) override { return folders.contains(path); }
    std::string CurrentFolder() override { return "/work"; }
    void TitleChanged() override { ++titles; }
    void RecentFilesChanged() override { ++menus; }
    void DropSelection() override { ++drops; }
    void ShowDocument(bool afterRead) override { shown.push_back(afterRead); }
    void RefreshInterface() override {}
    void UpdateUrgent() override {}

    std::string chosen;
    int saveAnswer = 1;
    std::set<std::string> files, folders{"/work", "/data/zel"};
    std::vector<FileRequest> requests;
    std::vector<std::string> asked, errors;
    std::vector<bool> shown;
    int titles = 0, menus = 0, drops = 0;
};

class DocumentControllerTest : public ::testing::Test {
protected:
    DocumentControllerTest()
    {
        GlobalFlags = 0;
        App().messageText.Clear();
        files.SetDocument(&document);
    }
    ~DocumentControllerTest() override
    {
        GlobalFlags = 0;
        App().messageText.Clear();
    }

    ScriptedHost host;
    MemorySettingsStore store;
    StubDocument document;
    DocumentController files{host, &store};
};

TEST_F(DocumentControllerTest, TheSavePromptDecidesWhetherNewGoesOn)
{
    struct Case {
        int answer;
        bool writeOk;
        bool goesOn;
        std::size_t writes;
    };
    const Case cases[] = {
        {-1, true, false, 0},  // cancel
        {0, true, true, 0},    // discard
        {1, true, true, 1},    // save, under a name asked for
        {1, false, false, 1},  // save failed: the document stays
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.answer);
        document = StubDocument{};
        document.modified = true;
        document.writeOk = c.writeOk;
        host.saveAnswer = c.answer;
        host.chosen = "/data/zel/kept";
        EXPECT_EQ(files.NewDocument(), c.goesOn);
        EXPECT_EQ(host.asked.back(), "Untitled");
        EXPECT_EQ(document.writes.size(), c.writes);
        EXPECT_EQ(document.news, c.goesOn ? 1 : 0);
    }
    // The saved file got the document's suffix.
    EXPECT_EQ(document.writes.front(), "/data/zel/kept.zel");
}

TEST_F(DocumentControllerTest, DialogsStartInTheLastFolderUsed)
{
    host.chosen = "/data/zel/one.zel";
    files.Open();
    ASSERT_EQ(host.requests.size(), 1u);
    EXPECT_EQ(host.requests[0].start, "/work");  // nothing chosen before: the current folder
    EXPECT_FALSE(host.requests[0].save);
    EXPECT_EQ(document.reads.back(), "/data/zel/one.zel");
    EXPECT_EQ(files.Path(), "/data/zel/one.zel");
    EXPECT_EQ(files.Title(), "one.zel - Zelvista");
    // Not registered: no recent files.
    EXPECT_TRUE(files.RecentFiles().empty());

    files.SaveAs();
    EXPECT_TRUE(host.requests[1].save);
    EXPECT_EQ(host.requests[1].title, "Save As");
    EXPECT_EQ(host.requests[1].start, "/data/zel/one.zel");
    // Not registered: the folder is not stored.
    EXPECT_TRUE(store.values.empty());

    // A remembered folder that is gone gives way to the current one.
    host.folders.erase("/data/zel");
    host.chosen.clear();
    files.Open();
    EXPECT_EQ(host.requests[2].start, "/work");
}

TEST_F(DocumentControllerTest, ARegisteredApplicationStoresFolderAndRecentFiles)
{
    GlobalFlags |= GF_REGISTERED;
    store.values[kValueLastFolder] = "/data/zel";
    DocumentController registered(host, &store);
    registered.SetDocument(&document);
    host.chosen = "relative.zel";
    registered.Open();
    EXPECT_EQ(host.requests[0].start, "/data/zel");
    EXPECT_EQ(store.values[kValueLastFolder], "/work");
    EXPECT_EQ(store.recent, (std::vector<std::string>{"/work/relative.zel"}));
}

TEST_F(DocumentControllerTest, RecentFilesKeepFourNewestFirstAndLoseMissingOnes)
{
    SetFlags(GF_REGISTERED);
    for (const char* name : {"/a.zel", "/b.zel", "/c.zel", "/d.zel", "/e.zel", "/c.zel"})
        ASSERT_TRUE(files.OpenFile(name));
    EXPECT_EQ(files.RecentFiles(), (std::vector<std::string>{"/c.zel", "/e.zel", "/d.zel", "/b.zel"}));
    files.OpenRecent(2);
    EXPECT_EQ(document.reads.back(), "/d.zel");
    files.OpenRecent(4);  // no such entry
    EXPECT_EQ(document.reads.back(), "/d.zel");

    const int menus = host.menus;
    document.readOutcome = ReadOutcome::NotRead;
    host.files = {"/e.zel"};
    EXPECT_FALSE(files.OpenFile("/e.zel"));  // there, but unreadable: it stays listed
    EXPECT_FALSE(files.OpenFile("/b.zel"));  // gone: it leaves the list
    EXPECT_EQ(files.RecentFiles(), (std::vector<std::string>{"/d.zel", "/c.zel", "/e.zel"}));
    EXPECT_EQ(host.menus, menus + 1);
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Can't open /e.zel", "Can't open /b.zel"}));
}

TEST_F(DocumentControllerTest, WhatAReadLeavesDependsOnItsOutcomeAndMode)
{
    struct Case {
        const char* name;
        uint32_t modes;
        ReadOutcome outcome;
        const char* path;  // the document's file afterwards
        int drops;         // the view's selection dropped
    };
    const Case cases[] = {
        {"read", 0, ReadOutcome::Read, "/new.zel", 1},
        {"not read", 0, ReadOutcome::NotRead, "/old.zel", 0},
        {"damaged", 0, ReadOutcome::Damaged, "", 1},
        {"merged", GF_MERGE, ReadOutcome::Read, "/old.zel", 1},
        {"palettes", GF_PALETTES_ONLY, ReadOutcome::Read, "/old.zel", 0},
        {"damaged palettes", GF_PALETTES_ONLY, ReadOutcome::Damaged, "/old.zel", 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        document.readOutcome = ReadOutcome::Read;
        ASSERT_TRUE(files.OpenFile("/old.zel"));
        host.drops = 0;
        document.readOutcome = c.outcome;
        SetFlags(c.modes);
        EXPECT_EQ(files.OpenFile("/new.zel"), c.outcome == ReadOutcome::Read);
        EXPECT_EQ(files.Path(), c.path);
        EXPECT_EQ(host.drops, c.drops);
        EXPECT_FALSE(Flags() & GF_READ_MODES);
        EXPECT_TRUE(host.shown.back());
    }
}

TEST_F(DocumentControllerTest, AFailedReadSaysWhatTheDocumentReported)
{
    document.readOutcome = ReadOutcome::Damaged;
    document.onRead = [] { App().messageText.Add("Invalid document format /x.zel", true); };
    App().messageText.Add("an older line", true);
    EXPECT_FALSE(files.OpenFile("/x.zel"));
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Invalid document format /x.zel"}));
}

TEST_F(DocumentControllerTest, AFailedWriteKeepsTheNameAndSaysSo)
{
    SetFlags(GF_REGISTERED);
    ASSERT_TRUE(files.SaveFile("/kept.zel"));
    document.writeOk = false;
    EXPECT_FALSE(files.SaveFile("/other.zel"));
    EXPECT_EQ(host.errors, (std::vector<std::string>{"Can't create /other.zel"}));
    EXPECT_EQ(files.Path(), "/kept.zel");
    EXPECT_EQ(files.RecentFiles(), (std::vector<std::string>{"/kept.zel"}));
}

TEST(FileNameTest, NamesAndSuffixes)
{
    struct Case {
        const char* path;
        const char* name;
        bool suffix;
    };
    const Case cases[] = {
        {"/data/zel/one.zel", "one.zel", true}, {"one", "one", false},   {"/data/x.", "x.", false},
        {"/data.d/plain", "plain", false},      {"/a/.zel", ".zel", true},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(FileNameOf(c.path), c.name) << c.path;
        EXPECT_EQ(HasSuffix(c.path), c.suffix) << c.path;
    }
}

}  // namespace
}  // namespace zel
