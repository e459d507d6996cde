#pragma once
// A picture view on the real row pipeline, over a document of its own and a stand-in frame,
// with the steps every view test starts with: show it, let both start-up notices arrive, wait
// for the render worker to go idle.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include <QTest>

#include "document/zel_doc.h"
#include "engine/fractal_method.h"
#include "engine/render_worker.h"
#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "model/picture.h"
#include "tests/counting_engine.h"
#include "view/frame_link.h"
#include "view/zel_view.h"

namespace zel {

// Records what the view tells the frame.
class StandInFrame : public FrameLink {
public:
    void AddMessage(const std::string& text) override { messages.push_back(text); }
    void SetBarText(const std::string& text) override { barText = text; }
    void ShowStatusText(const std::string& text) override { statusText = text; }
    void RefreshInterface() override { ++refreshes; }
    Picture& ActivePicture() override { return active; }
    void ShowActivePalette() override { ++paletteShows; }
    std::string BitmapFileName() const override { return stored; }
    void KeepBitmapFileName(const std::string& name) override { stored = name; }
    void SaveSettings() override { ++saves; }

    std::vector<std::string> messages;
    std::string barText;
    std::string statusText;
    int refreshes = 0;
    int paletteShows = 0;
    std::string stored;  // the bitmap file name kept
    int saves = 0;
    Picture active;
};

// A width x height view whose announce picture is the Default template's; Engine stands
// between the render worker and the real pipeline.
template <class Engine = CountingEngine>
class ViewFixture : public ::testing::Test {
protected:
    static constexpr int kPatienceMs = 60000;

    ViewFixture(int width, int height)
    {
        GlobalFlags = GF_RECORD_STATS;
        RegisterMethods(Methods());
        AppPictures()[AP_ANNOUNCE].Reset(&BuiltInTemplate(TemplateId::Default));
        auto owned = std::make_unique<Engine>();
        engine = owned.get();
        view = std::make_unique<CZelView>(nullptr, std::move(owned));
        view->SetFrame(&frame);
        view->SetDocument(&document);
        view->resize(width, height);
    }

    ~ViewFixture() override
    {
        view.reset();
        GlobalFlags = GF_RECORD_STATS;
    }

    void Show()
    {
        view->show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    }

    // Both start-up notices, then the first render to its end.
    void StartUp()
    {
        Show();
        ASSERT_TRUE(QTest::qWaitFor([&] { return view->WorkerStartSeen(); }, kPatienceMs));
        view->UserMessage(NOTICE_FIRST_IDLE);
        ASSERT_TRUE(WaitIdle(1));
    }

    // Waits until the engine has drawn `jobs` jobs in all and the worker is idle.
    bool WaitIdle(int jobs = 0)
    {
        const bool idle = QTest::qWaitFor(
            [&] {
                return engine->jobs >= jobs && view->Worker().Busy() == 0 &&
                       !(frame.frameFlags & FRAME_BUSY);
            },
            kPatienceMs);
        // Lets the end notice and the repaints through.
        QTest::qWait(20);
        return idle;
    }

    StandInFrame frame;
    CZelDoc document;
    Engine* engine = nullptr;
    std::unique_ptr<CZelView> view;
};

}  // namespace zel
