#include "shell/options_dlg.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <vector>

#include <QApplication>
#include <QPushButton>
#include <QRadioButton>
#include <QTest>
#include <QTimer>

#include "model/app_pictures.h"
#include "model/global_flags.h"
#include "frame_fixture.h"
#include "platform/app_tick.h"
#include "platform/settings_store.h"
#include "shell/app_state.h"
#include "shell/commands.h"
#include "shell/main_frame.h"
#include "test_pictures.h"

namespace zel {
namespace {

using O = COptionsDlg;

void Click(CDialogBase& dialog, int32_t id)
{
    dialog.ControlAs<QAbstractButton>(id)->click();
}

TEST(OptionsDlgTest, OpensWithTheFlagsAndChoiceInUse)
{
    OptionsSetup setup;
    setup.initial = GF_SETUP_FILE | GF_MISC | GF_LARGE_BAR | GF_FLAT_BARS;
    setup.appliedChoice = 4;
    setup.flatAllowed = false;
    setup.thisAllowed = false;
    COptionsDlg dialog(nullptr, setup, {});
    const std::pair<int32_t, bool> boxes[] = {
        {O::IDC_SETUP_FILE, true},      {O::IDC_FAST_EDIT, false},    {O::IDC_BASE, false},
        {O::IDC_MISC, true},            {O::IDC_BUTTON_PALETTE, false}, {O::IDC_LARGE_BAR, true},
        {O::IDC_FLAT_BARS, true},       {O::IDC_LARGE_DIALOG, false}, {O::IDC_SIZE_POSITION, false},
    };
    for (const auto& [id, checked] : boxes) EXPECT_EQ(dialog.IsChecked(id), checked) << id;
    EXPECT_TRUE(dialog.IsChecked(O::IDC_DEFAULT + 4));
    EXPECT_FALSE(dialog.IsControlEnabled(O::IDC_FLAT_BARS));
    EXPECT_FALSE(dialog.IsControlEnabled(O::IDC_THIS));
    EXPECT_FALSE(dialog.IsControlEnabled(O::IDC_SIZE_POSITION));

    setup.moved = true;
    setup.thisAllowed = true;
    setup.flatAllowed = true;
    COptionsDlg moved(nullptr, setup, {});
    EXPECT_TRUE(moved.IsChecked(O::IDC_SIZE_POSITION));
    EXPECT_TRUE(moved.IsControlEnabled(O::IDC_SIZE_POSITION));
    EXPECT_TRUE(moved.IsControlEnabled(O::IDC_FLAT_BARS));
    EXPECT_TRUE(moved.IsControlEnabled(O::IDC_THIS));
    EXPECT_TRUE(moved.State().sizeAndPosition);
}

TEST(OptionsDlgTest, RegisterAndUnregisterFollowTheRegistration)
{
    OptionsSetup setup;
    COptionsDlg fresh(nullptr, setup, {});
    EXPECT_TRUE(fresh.IsControlEnabled(O::IDC_REGISTER));
    EXPECT_FALSE(fresh.IsControlEnabled(O::IDC_UNREGISTER));

    setup.registered = true;
    setup.initial = GF_FAST_EDIT;
    COptionsDlg dialog(nullptr, setup, {});
    EXPECT_FALSE(dialog.IsControlEnabled(O::IDC_REGISTER));
    EXPECT_TRUE(dialog.IsControlEnabled(O::IDC_UNREGISTER));
    Click(dialog, O::IDC_FAST_EDIT);
    EXPECT_EQ(dialog.State().clearedBits, GF_FAST_EDIT);
    EXPECT_TRUE(dialog.IsControlEnabled(O::IDC_REGISTER));
    Click(dialog, O::IDC_FAST_EDIT);
    EXPECT_FALSE(dialog.IsControlEnabled(O::IDC_REGISTER));
    Click(dialog, O::IDC_LARGE_DIALOG);
    EXPECT_EQ(dialog.State().setBits, GF_LARGE_DIALOG);
    EXPECT_TRUE(dialog.IsControlEnabled(O::IDC_REGISTER));
    Click(dialog, O::IDC_LARGE_DIALOG);
    Click(dialog, O::IDC_DEFAULT + 2);
    EXPECT_TRUE(dialog.IsControlEnabled(O::IDC_REGISTER));
}

TEST(OptionsDlgTest, RadiosChooseAndPreviewOnlyNewChoices)
{
    std::vector<int32_t> previews;
    OptionsSetup setup;
    setup.appliedChoice = 1;
    setup.thisAllowed = true;
    COptionsDlg dialog(nullptr, setup, [&](int32_t choice) { previews.push_back(choice); });
    Click(dialog, O::IDC_DEFAULT + 1);  // the choice in use: nothing to preview
    Click(dialog, O::IDC_DEFAULT + 3);
    Click(dialog, O::IDC_DEFAULT + 3);
    Click(dialog, O::IDC_THIS);
    EXPECT_EQ(previews, (std::vector<int32_t>{3, 6}));
    EXPECT_EQ(dialog.State().choice, 6);
    EXPECT_TRUE(dialog.State().thisPressed);
    Click(dialog, O::IDC_DEFAULT + 5);
    EXPECT_FALSE(dialog.State().thisPressed);
    EXPECT_EQ(dialog.State().choice, 5);
}

TEST(OptionsDlgTest, EachWayOfClosingGivesItsResult)
{
    struct Case {
        const char* name;
        std::function<void(CDialogBase*)> act;
        int result;
    };
    const Case cases[] = {
        {"register",
         [](CDialogBase* d) {
             Click(*d, O::IDC_BASE);
             Click(*d, O::IDC_REGISTER);
         },
         O::OPTIONS_REGISTER},
        // A disabled Register does nothing.
        {"register unchanged", [](CDialogBase* d) { Click(*d, O::IDC_REGISTER); }, -1},
        {"unregister", [](CDialogBase* d) { Click(*d, O::IDC_UNREGISTER); }, O::OPTIONS_UNREGISTER},
        {"cancel", [](CDialogBase* d) { Click(*d, O::IDC_CANCEL); }, O::OPTIONS_CANCEL},
        {"escape", [](CDialogBase* d) { QTest::keyClick(d, Qt::Key_Escape); }, O::OPTIONS_CANCEL},
        {"right button", [](CDialogBase* d) { QTest::mouseClick(d->Control(O::IDC_MISC), Qt::RightButton); },
         O::OPTIONS_CANCEL},
    };
    for (const Case& c : cases) {
        OptionsSetup setup;
        setup.registered = true;
        setup.appliedChoice = 1;
        COptionsDlg dialog(nullptr, setup, {});
        QTimer::singleShot(0, &dialog, [&] { c.act(&dialog); });
        QTimer::singleShot(500, &dialog, [&] { dialog.done(-1); });
        EXPECT_EQ(dialog.exec(), c.result) << c.name;
    }
}

TEST(OptionsDlgTest, ControlsHaveTheirHelpAndFitTheDialog)
{
    COptionsDlg dialog(nullptr, OptionsSetup{}, {});
    dialog.Relayout();
    const std::pair<int32_t, int32_t> help[] = {
        {O::IDC_SETUP_FILE, 118}, {O::IDC_FAST_EDIT, 119},     {O::IDC_BASE, 120},
        {O::IDC_MISC, 121},       {O::IDC_SIZE_POSITION, 122}, {O::IDC_BUTTON_PALETTE, 123},
        {O::IDC_FLAT_BARS, 124},  {O::IDC_LARGE_BAR, 125},     {O::IDC_LARGE_DIALOG, 126},
        {O::IDC_DEFAULT, 127},    {O::IDC_THIS, 133},          {O::IDC_REGISTER, 134},
        {O::IDC_UNREGISTER, 135}, {O::IDC_CANCEL, 136},        {O::IDC_ANNOUNCE, 0},
    };
    for (const auto& [id, index] : help)
        EXPECT_EQ(dialog.Help().HelpAt(dialog.Control(id)->geometry().center()), index) << id;
    const QRect client = dialog.rect();
    for (QWidget* child : dialog.findChildren<QWidget*>(Qt::FindDirectChildrenOnly)) {
        EXPECT_TRUE(client.contains(child->geometry())) << child->property("controlId").toInt();
        if (auto* button = qobject_cast<QAbstractButton*>(child)) {
            EXPECT_GE(child->width(), child->sizeHint().width()) << button->text().toStdString();
        }
    }
}

// The options through the frame, with an empty document so the announce picture is shown.
class FrameOptionsTest : public FrameTest {
protected:
    // Runs `act` in the options dialog once it is open.
    void InOptions(std::function<void(CDialogBase*)> act)
    {
        WhenModal<CDialogBase>(act, O::OPTIONS_CANCEL);
        ASSERT_TRUE(frame->ExecuteCommand(ID_OPTIONS));
    }
};

TEST_F(FrameOptionsTest, DarkIsShownAtOnceAndCancelBringsTheOldPictureBack)
{
    Picture shown;
    InOptions([&](CDialogBase* d) {
        Click(*d, O::IDC_DEFAULT + 3);
        shown = AppPictures()[AP_ANNOUNCE];
        Click(*d, O::IDC_CANCEL);
    });
    EXPECT_EQ(shown, TemplatePicture(TemplateId::Dark));
    EXPECT_EQ(AppPictures()[AP_ANNOUNCE], TemplatePicture(TemplateId::Default));
    EXPECT_EQ(App().announceChoice, 0);
    EXPECT_FALSE(view->commands.empty());
    EXPECT_TRUE(store.values.empty());
}

TEST_F(FrameOptionsTest, NoPreviewWhileAPictureIsShown)
{
    doc.current = 0;
    InOptions([&](CDialogBase* d) { Click(*d, O::IDC_DEFAULT + 3); });
    EXPECT_EQ(AppPictures()[AP_ANNOUNCE], TemplatePicture(TemplateId::Default));
    EXPECT_TRUE(view->commands.empty());
}

TEST_F(FrameOptionsTest, RegisterKeepsTheChoiceAndTheFlags)
{
    InOptions([&](CDialogBase* d) {
        Click(*d, O::IDC_DEFAULT + 2);
        Click(*d, O::IDC_MISC);
        Click(*d, O::IDC_REGISTER);
    });
    EXPECT_EQ(App().announceChoice, 2);
    EXPECT_EQ(AppPictures()[AP_ANNOUNCE], TemplatePicture(TemplateId::Sunken));
    EXPECT_EQ(store.ReadNumber(kValueGlobalFlags), GF_MISC | GF_INFO_MENU | GF_MISC2 | GF_REGISTERED | 2u);
    EXPECT_TRUE(Flags() & GF_REGISTERED);
    // "&Info" is there now.
    frame->RefreshInterface();
    EXPECT_TRUE(frame->StateOf(ID_INFO).visible);
}

TEST_F(FrameOptionsTest, ThisIsKeptOnlyByRegister)
{
    doc.current = 0;
    doc.picture.Reset(&BuiltInTemplate(TemplateId::Raised));
    doc.picture.xmax = 2.0;
    const Picture before9 = AppPictures()[AP_STORED_ANNOUNCE];
    InOptions([&](CDialogBase* d) {
        EXPECT_TRUE(d->IsControlEnabled(O::IDC_THIS));
        Click(*d, O::IDC_THIS);
        Click(*d, O::IDC_CANCEL);
    });
    EXPECT_EQ(AppPictures()[AP_STORED_ANNOUNCE], before9);
    EXPECT_EQ(App().announceChoice, 0);

    InOptions([&](CDialogBase* d) {
        Click(*d, O::IDC_THIS);
        Click(*d, O::IDC_REGISTER);
    });
    EXPECT_EQ(App().announceChoice, 6);
    EXPECT_EQ(AppPictures()[AP_STORED_ANNOUNCE], doc.picture);
    EXPECT_EQ(AppPictures()[AP_ANNOUNCE], doc.picture);
}

TEST_F(FrameOptionsTest, ThisIsOffForAZoomedPicture)
{
    doc.current = 0;
    doc.picture.xmax = 0.5;
    bool enabled = true;
    InOptions([&](CDialogBase* d) { enabled = d->IsControlEnabled(O::IDC_THIS); });
    EXPECT_FALSE(enabled);
}

TEST_F(FrameOptionsTest, UnregisterForgetsTheRecentFiles)
{
    GlobalFlags |= GF_REGISTERED;
    store.SetValue(kValueGlobalFlags, "1073741824");
    frame->Files().SetRecentFiles({"/a.zel"});
    InOptions([&](CDialogBase* d) { Click(*d, O::IDC_UNREGISTER); });
    EXPECT_FALSE(Flags() & GF_REGISTERED);
    EXPECT_FALSE(store.keyExists);
    EXPECT_TRUE(frame->Files().RecentFiles().empty());
}

}  // namespace
}  // namespace zel
