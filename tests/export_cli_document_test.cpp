#include "export/export_cli.h"

#include <atomic>
#include <chrono>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <gtest/gtest.h>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "model/app_pictures.h"
#include "model/picture.h"
#include "tests/export_test_support.h"

namespace zel {
namespace {

namespace fs = std::filesystem;

// Documents on disk, exported from the command line.
class ExportDocumentTest : public ExportCliFixture {
protected:
    void SetUp() override
    {
        ExportCliFixture::SetUp();
        RegisterMethods(methods_);
        FillAppPictures(app_);
        dark_.Reset(&BuiltInTemplate(TemplateId::Dark));
        dark_.xmax = 0.25;
        dark_.xmin = -0.5;
        sunken_.Reset(&BuiltInTemplate(TemplateId::Sunken));
    }

    // Saves a document of the given pictures; returns its path.
    std::string SaveDocument(const std::string& name, const std::vector<const Picture*>& pictures)
    {
        std::atomic<uint32_t> flags{0};
        CZelDoc doc(flags, app_, methods_);
        for (const Picture* p : pictures) {
            doc.AddPicture();
            doc.CurrentPicture()->CopyFrom(*p);
        }
        const std::string path = PathOf(name);
        EXPECT_EQ(doc.Save(path), 0u);
        return path;
    }

    static std::string Rendered(const Picture& picture, int32_t width, int32_t height)
    {
        std::ostringstream out(std::ios::binary);
        EXPECT_EQ(RenderBitmap(picture, width, height, out).status, ExportStatus::Done);
        return out.str();
    }

    MethodTable methods_;
    AppPictureTable app_;
    Picture dark_, sunken_;
};

TEST_F(ExportDocumentTest, RendersTheChosenPicture)
{
    const std::string doc = SaveDocument("two.zel", {&sunken_, &dark_});
    const std::string out = PathOf("second.bmp");
    ASSERT_EQ(Run({"--export", out, "--size", "40x30", "--document", doc, "--picture", "2"}), kExitOk)
        << err_.str();
    EXPECT_EQ(ReadBytes(out), Rendered(dark_, 40, 30));
    EXPECT_TRUE(err_.str().empty());

    const std::string first = PathOf("first.bmp");
    ASSERT_EQ(Run({"--export=" + first, "--size=40x30", "--document=" + doc}), kExitOk) << err_.str();
    EXPECT_EQ(ReadBytes(first), Rendered(sunken_, 40, 30));
    EXPECT_NE(ReadBytes(first), ReadBytes(out));
}

TEST_F(ExportDocumentTest, MissingPictureNumberWritesNothing)
{
    const std::string doc = SaveDocument("two.zel", {&sunken_, &dark_});
    const std::string out = PathOf("pic.bmp");
    EXPECT_EQ(Run({"--export", out, "--document", doc, "--picture", "3"}), kExitIoError);
    EXPECT_EQ(err_.str(), "zel: " + doc + " has no picture 3 (it holds 2)\n");
    EXPECT_EQ(Entries(), std::vector<std::string>{"two.zel"});

    const std::string empty = SaveDocument("empty.zel", {});
    EXPECT_EQ(Run({"--export", out, "--document", empty}), kExitIoError);
    EXPECT_EQ(err_.str(), "zel: " + empty + " has no picture 1 (it holds 0)\n");
    EXPECT_FALSE(fs::exists(out));
}

struct DamageCase {
    const char* name;
    void (*damage)(std::string& file);
    const char* message;
    bool withPath;  // the message ends with the document's path
};

TEST_F(ExportDocumentTest, DamagedDocumentsGiveTheDocumentMessages)
{
    const DamageCase cases[] = {
        {"bad check word", [](std::string& f) { f[28] ^= 1; }, "Invalid document format ", true},
        {"not a document", [](std::string& f) { f = "BM not a zel file"; }, "Invalid document format ", true},
        {"truncated", [](std::string& f) { f.resize(f.size() - 10); }, "Unexpected end of document ", true},
        {"version 3", [](std::string& f) { f[36] = 3; }, "Unsupported document version ", false},
        {"unknown method", [](std::string& f) { f.replace(48 + 5 * 624 + 4, 4, "Jul!"); },
         "Unknown document item ", false},
    };
    const std::string good = ReadBytes(SaveDocument("good.zel", {&dark_, &sunken_}));
    const std::string out = PathOf("pic.bmp");
    std::ofstream(out) << "old picture";
    for (const DamageCase& c : cases) {
        std::string bytes = good;
        c.damage(bytes);
        const std::string doc = PathOf("damaged.zel");
        std::ofstream(doc, std::ios::binary) << bytes;
        EXPECT_EQ(Run({"--export", out, "--document", doc}), kExitIoError) << c.name;
        const std::string expected = std::string("zel: ") + c.message + (c.withPath ? doc : "") + "\n";
        EXPECT_EQ(err_.str(), expected) << c.name;
        EXPECT_EQ(ReadBytes(out), "old picture") << c.name;
    }
    EXPECT_EQ(Entries(), (std::vector<std::string>{"damaged.zel", "good.zel", "pic.bmp"}));
}

TEST_F(ExportDocumentTest, MissingDocumentFile)
{
    const std::string doc = PathOf("nowhere.zel");
    EXPECT_EQ(Run({"--export", PathOf("pic.bmp"), "--document", doc}), kExitIoError);
    EXPECT_EQ(err_.str(), "zel: Can't open " + doc + ": No such file or directory\n");
    EXPECT_TRUE(Entries().empty());
}

TEST_F(ExportDocumentTest, BadDocumentArguments)
{
    const std::string out = PathOf("out.bmp");
    const std::vector<std::vector<std::string>> cases = {
        {"--export", out, "--document"},
        {"--export", out, "--document", ""},
        {"--export", out, "--document", "a.zel", "--picture", "0"},
        {"--export", out, "--document", "a.zel", "--picture", "-1"},
        {"--export", out, "--document", "a.zel", "--picture", "two"},
        {"--export", out, "--document", "a.zel", "--picture", "1234567890"},
        {"--export", out, "--document", "a.zel", "--picture"},
        {"--export", out, "--picture", "2"},
        {"--export", out, "--document", "a.zel", "--template", "Dark"},
        {"--export", out, "--document", "a.zel", "--document", "b.zel"},
        {"--export", out, "--document", "a.zel", "--picture", "1", "--picture", "2"},
    };
    for (const auto& args : cases) {
        std::string shown;
        for (const auto& a : args)
            shown += "[" + a + "]";
        EXPECT_EQ(Run(args), kExitBadArguments) << shown;
        EXPECT_EQ(err_.str().rfind("zel: ", 0), 0u) << shown;
        EXPECT_NE(err_.str().find("--document FILE.zel [--picture N]"), std::string::npos) << shown;
    }
    EXPECT_TRUE(Entries().empty());

    ExportRequest request;
    EXPECT_EQ(ParseExportArguments({"--export", "a.bmp", "--picture=12", "--document=d.zel"}, request),
              "");
    EXPECT_EQ(request.documentPath, "d.zel");
    EXPECT_EQ(request.pictureNumber, 12);
}

// A document may ask for 2^30 iterations per point: one row of such a picture takes minutes,
// so an interrupt must reach inside the row.
TEST_F(ExportDocumentTest, InterruptEndsARowOfEndlessPoints)
{
    Picture endless = dark_;
    endless.xmin = -0.2;
    endless.xmax = 0.1;
    endless.ymax = 0.1;
    endless.ymin = -0.1;
    endless.options[OO_EXPAND] = 1;
    endless.options[OO_ITERAT] = kMaxLimit;
    const std::string doc = SaveDocument("endless.zel", {&endless});
    const std::string out = PathOf("endless.bmp");

    std::atomic<int32_t> interrupt{0};
    CommandLineIo io{out_, err_, false, [&interrupt] { return interrupt.load() != 0; }};
    io.interruptRequest = &interrupt;
    std::thread user([&interrupt] {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        interrupt.store(1);
    });
    const int status = RunCommandLine({"--export", out, "--size", "16x16", "--document", doc}, io);
    user.join();
    EXPECT_EQ(status, kExitInterrupted) << err_.str();
    EXPECT_NE(err_.str().find("interrupted"), std::string::npos);
    EXPECT_EQ(Entries(), std::vector<std::string>{"endless.zel"}) << "nothing is left behind";
}

TEST_F(ExportDocumentTest, HelpNamesTheDocumentOptions)
{
    EXPECT_EQ(Run({"--help"}), kExitOk);
    EXPECT_NE(out_.str().find("--document"), std::string::npos);
    EXPECT_NE(out_.str().find("--picture"), std::string::npos);
}


// The bitmap must never take the place of the document it is made from, whatever the path.
TEST_F(ExportDocumentTest, TheDocumentBeingReadIsNotAnOutput)
{
    const std::string doc = SaveDocument("me.zel", {&dark_});
    const std::string before = ReadBytes(doc);
    fs::create_symlink("me.zel", PathOf("link.zel"));
    for (const std::string& out : {doc, PathOf("link.zel"), PathOf("./me.zel")}) {
        EXPECT_EQ(Run({"--export", out, "--document", doc}), kExitBadArguments) << out;
        EXPECT_NE(err_.str().find("is the document being read"), std::string::npos) << err_.str();
    }
    EXPECT_EQ(Run({"--export", doc, "--document", PathOf("link.zel")}), kExitBadArguments);
    EXPECT_EQ(ReadBytes(doc), before);
    EXPECT_EQ(Entries(), (std::vector<std::string>{"link.zel", "me.zel"}));
}

// A FIFO as the document would wait for a writer for ever: it is refused before any reading.
TEST_F(ExportDocumentTest, AFifoIsNotReadAsADocument)
{
    const std::string fifo = PathOf("doc.zel");
    ASSERT_EQ(::mkfifo(fifo.c_str(), 0600), 0);
    // Should the export wait on the FIFO after all, this writer ends the wait, so the test
    // fails instead of hanging.
    std::atomic<bool> done{false};
    std::thread unblock([&] {
        while (!done) {
            const int fd = ::open(fifo.c_str(), O_WRONLY | O_NONBLOCK);
            if (fd >= 0) {
                ::close(fd);
                return;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
    });
    const int status = Run({"--export", PathOf("pic.bmp"), "--document", fifo});
    done = true;
    unblock.join();
    EXPECT_EQ(status, kExitIoError);
    EXPECT_NE(err_.str().find("Can't open " + fifo), std::string::npos) << err_.str();
    EXPECT_EQ(Entries(), std::vector<std::string>{"doc.zel"});
}

}  // namespace
}  // namespace zel
