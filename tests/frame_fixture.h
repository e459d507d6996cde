#pragma once
// The main frame over stand-ins for its view and document, and a way to act on the modal
// dialog that a command opens.

#include <gtest/gtest.h>

#include <memory>

#include <QApplication>
#include <QDialog>
#include <QTimer>

#include "frame_stubs.h"
#include "platform/app_tick.h"
#include "platform/settings_store.h"
#include "shell/app_state.h"
#include "shell/main_frame.h"

namespace zel {

// Runs `act` on the modal Dialog once it is open (the caller then opens it, and the call that
// opened it returns when it closes); closes it with `result` if `act` did not.
template <class Dialog = QDialog, class Act>
void WhenModal(Act act, int result = 0)
{
    QTimer::singleShot(0, [act, result] {
        auto* modal = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        ASSERT_NE(modal, nullptr);
        act(modal);
        if (QApplication::activeModalWidget() == modal)
            modal->done(result);
    });
}

// A fresh application state and a frame showing a StubView over the StubDocument `doc`, or
// over the document a fixture names in Document().
class FrameTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        App().Reset();
        frame = std::make_unique<CMainFrame>(tick, &store);
        view = new StubView;
        frame->SetDocument(&Document());
        frame->SetView(view);
    }
    void TearDown() override
    {
        frame.reset();
        App().Reset();
    }
    virtual FrameDocument& Document() { return doc; }

    AppTick tick;
    MemorySettingsStore store;
    StubDocument doc;
    StubView* view = nullptr;  // owned by the frame
    std::unique_ptr<CMainFrame> frame;
};

}  // namespace zel
