#include "numbers/info_report.h"

#include <gtest/gtest.h>

#include "model/global_flags.h"
#include "model/picture.h"

namespace zel {
namespace {

const char kDefaultWindow[] =
    "Xmax:\t+1.10000000000000010\tXmin:\t-2.20000000000000020\r\n"
    "Ymax:\t+1.20000000000000000\tYmin:\t-1.20000000000000000\r\n"
    "X:\t-.550000000000000040\t@1.650000000000000100\r\n"
    "Y:\t+.000000000000000000\t@1.200000000000000000";

TEST(WindowInfoTest, DefaultWindow)
{
    Picture picture;
    std::string text;
    AppendWindowInfo(text, picture);
    EXPECT_EQ(text, kDefaultWindow);
}

TEST(InfoReportTest, PlainReportWithoutMessages)
{
    Picture active;
    InfoReportInput in;
    in.active = &active;
    in.lastMinCount = 3;
    in.lastMaxCount = 128;
    EXPECT_EQ(BuildInfoReport(in), std::string(kDefaultWindow) +
                                       "\r\nIterations min\t00000003\t\tIterations max\t00000128"
                                       "\r\n\r\n\t");
}

TEST(InfoReportTest, MessagesAreFramed)
{
    Picture active;
    InfoReportInput in;
    in.active = &active;
    in.messages = "Can't create /x";
    const std::string text = BuildInfoReport(in);
    EXPECT_EQ(text.rfind("\r\n\t  -------- Message ----------------------------\r\nCan't create /x"
                         "\r\n\t  ----------------------------------------------------\r\n\r\nXmax:",
                         0),
              0u);
}

TEST(InfoReportTest, RenderTimeInSeconds)
{
    struct Case {
        int32_t ms;
        const char* shown;
    } cases[] = {{1234, "\tTime\t1.234"}, {5, "\tTime\t0.005"}, {12345678, "\tTime\t~345.678"}};
    Picture active;
    for (const Case& c : cases) {
        InfoReportInput in;
        in.active = &active;
        in.globalFlags = GF_MISC;
        in.renderTime = c.ms;
        const std::string text = BuildInfoReport(in);
        EXPECT_NE(text.find(std::string("\r\n\r\n\t") + c.shown), std::string::npos) << text;
    }
}

TEST(InfoReportTest, MiscBlockWithCurObject)
{
    Picture active;
    InfoReportInput in;
    in.active = &active;
    in.globalFlags = GF_CUR_OBJECT;
    const std::string text = BuildInfoReport(in);
    const std::string tail = "\r\n\r\n-------- Misc -------------------------\r\n"
                             "Tdec\t+0000000000\tThex\t0x00000000 : ????\r\n"
                             "Tflt\t+.000000000000000000\r\nTstr\t-><-\r\nInternal errors: 0x00000000";
    ASSERT_GE(text.size(), tail.size());
    EXPECT_EQ(text.substr(text.size() - tail.size()), tail);
}

TEST(InfoReportTest, DiagnosticBytesOutsidePrintableShowAsQuestionMarks)
{
    Picture active;
    InfoReportInput in;
    in.active = &active;
    in.globalFlags = GF_CUR_OBJECT;
    in.diagInt = 0x7F20415A; // 'Z', 'A', ' ', 0x7F
    in.internalErrors = 0xC;
    const std::string text = BuildInfoReport(in);
    EXPECT_NE(text.find("Thex\t0x7F20415A : ZA \x7F"), std::string::npos);
    EXPECT_NE(text.find("Internal errors: 0x0000000C"), std::string::npos);
    in.diagInt = int32_t(0x80001F41);
    EXPECT_NE(BuildInfoReport(in).find(" : A???"), std::string::npos);
}

TEST(CurObjectReportTest, HeaderFlagsAndWindowOfTheActivePalette)
{
    Picture current;
    current.flags = 0;
    current.masks = 0x8000101;
    Picture active; // default window
    current.xmax = 0.5;
    const std::string text = BuildCurObjectReport(&current, 0, active);
    EXPECT_EQ(text.rfind("1 - object selected ident: $Zel\r\nFlags:\tNo flags\r\n"
                         "Masks:\tFL_FILTAA\r\n\tUnknown:\t0x8000001\r\n" +
                             std::string(kDefaultWindow) + "\r\n",
                         0),
              0u)
        << text;
}

TEST(CurObjectReportTest, NoCurrentPictureReportsTheActivePalette)
{
    Picture active;
    active.flags = FL_DO_TOP | FL_NOF3_TOP;
    const std::string text = BuildCurObjectReport(nullptr, 3, active);
    EXPECT_EQ(text.rfind("No object selected ident: $Zel\r\nFlags:\tFL_DO_TOP\tFL_NOF3_TOP\r\n", 0), 0u)
        << text;
}

TEST(CurObjectReportTest, OptionsWeightsAndParameters)
{
    Picture p;
    p.options = {};
    p.options[OO_PALETT] = 9;
    p.options[OO_ITERAT] = 100;
    p.options[OO_EXPAND] = 2;
    p.options[OO_TOPPAL] = 2;
    p.options[OO_BOTPAL] = 0;
    for (int k = 0; k < kPaletteSize; ++k) {
        p.middle[k].weight = k + 1;
        p.top[k].weight = 10;
    }
    p.realParams = {1.5, 0.0, -2.0, 0.25};
    p.intParams[0] = 7;
    p.intParams[1] = -5;
    const std::string text = BuildCurObjectReport(&p, 11, p);
    EXPECT_NE(text.find("OO_PALETT\t00000000009\tOO_COLORS\t00000000000\t\r\n"
                        "OO_ITERAT\t00000000100\tOO_UPPER\t00000000000\t\r\n"
                        "OO_LOWER\t00000000000\tOO_OFFSET\t00000000000\t\r\n"
                        "OO_BORDER\t00000000000\tOO_EXPAND\t00000000002\t\r\n"
                        "OO_TOPPAL\t00000000002\tOO_BOTPAL\t00000000000\t\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Weights for:\r\nTop\t00010 00010 \tS:\t000020\t000180\r\n"
                        "Middle\t00001 00002 00003 00004 00005 00006 00007 00008 \r\n\t00009 "
                        "\tS:\t000045\r\nBottom\t\tS:\t000000\r\n"),
              std::string::npos)
        << text;
    EXPECT_NE(text.find("Misc flt\t+1.500000000000 +.0000000000000 -2.000000000000 +.2500000000000 \r\n"
                        "Misc int\t+0000000007 -0000000005 +0000000000 +0000000000 \r\n"),
              std::string::npos)
        << text;
    EXPECT_EQ(text.rfind("12 - object selected ident: $Zel", 0), 0u);
}

TEST(CurObjectReportTest, CountsBeyondThePaletteAreClamped)
{
    Picture p;
    p.options[OO_PALETT] = 400;
    p.options[OO_TOPPAL] = -3;
    const std::string text = BuildCurObjectReport(&p, 0, p);
    EXPECT_NE(text.find("Top\t\tS:\t000000"), std::string::npos);
}

}  // namespace
}  // namespace zel
