#include "shell/params_dlg.h"

#include <gtest/gtest.h>

#include <QAbstractButton>
#include <QLabel>
#include <QTest>
#include <QTimer>

#include "clipped_texts.h"
#include "engine/fractal_method.h"
#include "model/picture.h"
#include "palette/colour_edit.h"

namespace zel {
namespace {

class ParamsDlgTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        RegisterMethods(methods);
        model.ParamsFromPicture(picture);
        model.InitParams(methods);
        model.BuildTexts();
        dialog = std::make_unique<CParamsDlg>(nullptr, model, methods);
        dialog->show();
        QCoreApplication::processEvents();
    }
    QString Text(int32_t id) const
    {
        if (auto* label = dialog->ControlAs<QLabel>(id))
            return label->text();
        return {};
    }
    void Type(const QString& text)
    {
        dialog->Edit()->selectAll();
        QTest::keyClicks(dialog->Edit(), text);
    }

    MethodTable methods;
    Picture picture;
    ParamsModel model;
    std::unique_ptr<CParamsDlg> dialog;
};

TEST_F(ParamsDlgTest, ShowsTheListAroundTheSelection)
{
    EXPECT_EQ(Text(IDC_PARAMS_TITLE), "Mandelbrot fractal   <$Zel> ident");
    EXPECT_EQ(Text(IDC_PARAMS_NAME), "Center value of Real");
    EXPECT_EQ(dialog->Edit()->text(), "-.55000000000000004");
    EXPECT_EQ(Text(IDC_PARAMS_MIN), "-5.0");
    EXPECT_EQ(Text(IDC_PARAMS_MAX), "5.0");
    EXPECT_EQ(Text(1110), "");
    EXPECT_EQ(Text(1106), "Range of Real");
    EXPECT_EQ(Text(1102), "1.6500000000000001");
    EXPECT_EQ(Text(1111), "Range of Image");
    EXPECT_EQ(Text(1105), "1.2");
    EXPECT_FALSE(dialog->Edit()->ShowsSecond());
    EXPECT_EQ(dialog->Edit()->maxLength(), 22);

    dialog->Spin(-1);   // the upper arrow: the next parameter comes to the middle
    EXPECT_EQ(Text(1108), "Center value of Real");
    EXPECT_EQ(Text(1099), "-.55000000000000004");
    EXPECT_EQ(Text(IDC_PARAMS_NAME), "Range of Real");
    EXPECT_EQ(Text(IDC_PARAMS_MIN), ".0");
    dialog->Spin(1);
    EXPECT_EQ(Text(IDC_PARAMS_NAME), "Center value of Real");
}

TEST_F(ParamsDlgTest, TypedTextColoursTheBox)
{
    Type("7");
    EXPECT_TRUE(dialog->Edit()->ShowsSecond());
    Type("1e-3");
    EXPECT_FALSE(dialog->Edit()->ShowsSecond());
    Type("1e3e");
    EXPECT_TRUE(dialog->Edit()->ShowsSecond());
}

TEST_F(ParamsDlgTest, ExAppliesEvenAnUnacceptableValue)
{
    Type("7");
    QTest::mouseClick(dialog->ControlAs<QAbstractButton>(IDC_PARAMS_EXIT), Qt::LeftButton);
    EXPECT_EQ(dialog->ExitCode(), PARAMS_EXIT_REDRAW);
    EXPECT_EQ(dialog->result(), PARAMS_EXIT_REDRAW);
    EXPECT_FALSE(dialog->isVisible());
    Picture target;
    model.WriteWindow(target);
    EXPECT_EQ(target.xmax, 7 + 1.6500000000000001);
}

TEST_F(ParamsDlgTest, ExRefusesAnEmptyWindow)
{
    dialog->Spin(-1);
    Type("0");
    dialog->Spin(1);   // back to the centre: the zero range is committed
    QTest::mouseClick(dialog->ControlAs<QAbstractButton>(IDC_PARAMS_EXIT), Qt::LeftButton);
    EXPECT_TRUE(dialog->isVisible());
    EXPECT_EQ(dialog->ExitCode(), PARAMS_DISCARD);
    EXPECT_EQ(Text(IDC_PARAMS_NAME), "Range of Real");
    EXPECT_TRUE(dialog->Edit()->ShowsSecond());
    Type("0.5");
    QTest::mouseClick(dialog->ControlAs<QAbstractButton>(IDC_PARAMS_EXIT), Qt::LeftButton);
    EXPECT_EQ(dialog->ExitCode(), PARAMS_EXIT_REDRAW);
}

TEST_F(ParamsDlgTest, EveryOtherWayOutDiscards)
{
    Type("1");
    QTest::keyClick(dialog->Edit(), Qt::Key_Return);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->ExitCode(), PARAMS_DISCARD);

    dialog->show();
    QTest::keyClick(dialog.get(), Qt::Key_Escape);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->ExitCode(), PARAMS_DISCARD);

    dialog->show();
    QTest::mouseClick(dialog->ControlAs<QAbstractButton>(IDC_PARAMS_DISCARD), Qt::LeftButton);
    EXPECT_FALSE(dialog->isVisible());
    EXPECT_EQ(dialog->ExitCode(), PARAMS_DISCARD);
}

// Every row shows the longest value the edit box takes (22 characters) in full, at every scale.
TEST_F(ParamsDlgTest, NothingIsClipped)
{
    const char* longest[] = {"-1.2345678901234567e-5", "0000000000000000000000", "-8.8888888888888888E-8",
                             "-1.2345678901234567e-308", "-.55000000000000004"};
    for (const char* text : longest) {
        SCOPED_TRACE(text);
        Type(QString::fromLatin1(text));
        dialog->Spin(-1);   // the value goes up into the list
        EXPECT_EQ(Text(1099), QString::fromStdString(model.ValueText(0)));
        for (const std::string& line : ClippedTexts(*dialog))
            ADD_FAILURE() << line;
        dialog->Spin(1);
        Type(QString::fromLatin1(text));
        for (const std::string& line : ClippedTexts(*dialog))
            ADD_FAILURE() << line;
    }
}

}  // namespace
}  // namespace zel
