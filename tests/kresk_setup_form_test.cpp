#include "setup_form.h"

#include <gtest/gtest.h>

#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QSignalSpy>
#include <QSlider>

#include <optional>
#include <string>
#include <vector>

#include "kresk_temp_folder.h"

namespace {

using kresk::SaverSettings;
using kresk::SetupForm;

// The file the form writes for the defaults (its last line in code page 1251).
const std::string kDefaultFile =
    " 0 \r\n 16777215 \r\n 3 \r\n#FALSE#\r\n"
    "\xCD\xE0\xF1\xF2\xF0\xEE\xE9\xEA\xE8 \xF5\xF0\xE0\xED\xE8\xF2\xE5\xEB\xFF "
    "\xFD\xEA\xF0\xE0\xED\xE0 Kresk V1.3\r\n";

class KreskSetupFormTest : public KreskTempFolder {
protected:
    // Builds the form over the test's kresk.ini, with a scripted colour chooser and no
    // message boxes.
    std::unique_ptr<SetupForm> Open()
    {
        auto form = std::make_unique<SetupForm>(ini);
        form->SetColourChooser([this](const QColor& initial, QWidget*) {
            chooserOpenedWith.push_back(initial);
            std::optional<QColor> answer;
            if (!chooserAnswers.empty()) {
                answer = chooserAnswers.front();
                chooserAnswers.erase(chooserAnswers.begin());
            }
            return answer;
        });
        form->SetErrorReporter([this](const QString& text, QWidget*) { errors.push_back(text); });
        return form;
    }

    template <typename Widget>
    Widget& Child(SetupForm& form, const char* name)
    {
        auto* w = form.findChild<Widget*>(QString::fromUtf8(name));
        EXPECT_NE(w, nullptr) << name;
        return *w;
    }

    QColor Sample(SetupForm& form, const char* name)
    {
        return Child<QLabel>(form, name).palette().color(QPalette::Window);
    }

    std::vector<QColor> chooserOpenedWith;
    std::vector<std::optional<QColor>> chooserAnswers;
    std::vector<QString> errors;
};

TEST_F(KreskSetupFormTest, ShowsEveryControlWithItsText)
{
    auto form = Open();
    EXPECT_EQ(form->objectName(), "Setup");
    EXPECT_EQ(form->windowTitle(), "Настройки");
    struct TextCase {
        const char* name;
        const char* text;
    };
    const TextCase frames[] = {
        {"Рамка1", "Цвет фона"},   {"Рамка2", "Цвет текста"},  {"Рамка3", "Скорость"},
        {"Рамка5", "Порядок фраз"}, {"Рамка4", "О программе"},
    };
    for (const auto& f : frames) {
        EXPECT_EQ(Child<QGroupBox>(*form, f.name).title(), QString::fromUtf8(f.text)) << f.name;
    }
    const TextCase buttons[] = {
        {"Комманда1", "Изменить"}, {"Комманда2", "Изменить"},
        {"Комманда3", "OK"},       {"Комманда4", "Отмена"},
    };
    for (const auto& b : buttons) {
        EXPECT_EQ(Child<QPushButton>(*form, b.name).text(), QString::fromUtf8(b.text)) << b.name;
    }
    EXPECT_EQ(Child<QRadioButton>(*form, "Опция1").text(), " по возрастанию длины");
    EXPECT_EQ(Child<QRadioButton>(*form, "Опция2").text(), " вразброс");
    EXPECT_TRUE(Child<QPlainTextEdit>(*form, "Текст1").toPlainText().startsWith("Kresk. Версия 1.3"));
    EXPECT_FALSE(Child<QLabel>(*form, "Изображение1").pixmap().isNull());
}

TEST_F(KreskSetupFormTest, PlacesControlsByTheirTwipsAtNinetySixDpi)
{
    auto form = Open();
    EXPECT_EQ(form->size(), QSize(442, 362));
    EXPECT_EQ(Child<QGroupBox>(*form, "Рамка1").geometry(), QRect(16, 8, 201, 73));
    EXPECT_EQ(Child<QSlider>(*form, "Slider1").geometry(), QRect(32, 216, 169, 33));
    EXPECT_EQ(Child<QLabel>(*form, "Рисунок2").geometry(), QRect(40, 120, 57, 33));
    EXPECT_EQ(Child<QPushButton>(*form, "Комманда2").geometry(), QRect(120, 120, 73, 33));
    EXPECT_EQ(Child<QPushButton>(*form, "Комманда4").geometry(), QRect(336, 64, 73, 33));
    EXPECT_EQ(Child<QLabel>(*form, "Метка1").geometry(), QRect(16, 200, 201, 25));
}

TEST_F(KreskSetupFormTest, WithoutAFileShowsTheDefaults)
{
    auto form = Open();
    EXPECT_EQ(Sample(*form, "Рисунок1"), QColor(0, 0, 0));
    EXPECT_EQ(Sample(*form, "Рисунок2"), QColor(255, 255, 255));
    EXPECT_EQ(Child<QSlider>(*form, "Slider1").value(), 3);
    EXPECT_EQ(Child<QSlider>(*form, "Slider1").minimum(), 1);
    EXPECT_EQ(Child<QSlider>(*form, "Slider1").maximum(), 5);
    EXPECT_EQ(Child<QLabel>(*form, "Метка1").text(), "нормальный kresk");
    EXPECT_TRUE(Child<QRadioButton>(*form, "Опция1").isChecked());
    EXPECT_FALSE(Child<QRadioButton>(*form, "Опция2").isChecked());
}

TEST_F(KreskSetupFormTest, ShowsTheStoredSettings)
{
    WriteBytes(ini, " 255 \r\n 65280 \r\n 5 \r\n#TRUE#\r\n");
    auto form = Open();
    EXPECT_EQ(Sample(*form, "Рисунок1"), QColor(255, 0, 0));
    EXPECT_EQ(Sample(*form, "Рисунок2"), QColor(0, 255, 0));
    EXPECT_EQ(Child<QSlider>(*form, "Slider1").value(), 5);
    EXPECT_EQ(Child<QLabel>(*form, "Метка1").text(), "летающий kresk");
    EXPECT_TRUE(Child<QRadioButton>(*form, "Опция2").isChecked());
}

TEST_F(KreskSetupFormTest, SliderShowsTheSpeedNames)
{
    auto form = Open();
    const char* names[] = {"дохлый kresk", "хилый kresk", "нормальный kresk",
                           "опасающийся kresk", "летающий kresk"};
    auto& slider = Child<QSlider>(*form, "Slider1");
    for (int position = 5; position >= 1; --position) {
        slider.setValue(position);
        EXPECT_EQ(Child<QLabel>(*form, "Метка1").text(), QString::fromUtf8(names[position - 1]));
        EXPECT_EQ(form->Settings().Speed, position);
    }
}

TEST_F(KreskSetupFormTest, SpeedOutsideTheSliderKeepsTheDesignCaptionAndIsSavedAsRead)
{
    WriteBytes(ini, " 0 \r\n 16777215 \r\n 9 \r\n#FALSE#\r\n");
    auto form = Open();
    EXPECT_EQ(Child<QLabel>(*form, "Метка1").text(), "Дохлый");
    Child<QPushButton>(*form, "Комманда3").click();
    EXPECT_EQ(kresk::LoadIniFile(ini).Speed, 9);
}

TEST_F(KreskSetupFormTest, OkWritesTheDefaultFileAndEnds)
{
    auto form = Open();
    QSignalSpy ended(form.get(), &SetupForm::endRequested);
    Child<QPushButton>(*form, "Комманда3").click();
    EXPECT_EQ(ReadBytes(ini), kDefaultFile);
    EXPECT_EQ(ended.count(), 1);
    EXPECT_TRUE(errors.empty());
}

TEST_F(KreskSetupFormTest, OkSavesEveryChange)
{
    auto form = Open();
    chooserAnswers = {QColor(1, 2, 3), QColor(200, 100, 50)};
    Child<QPushButton>(*form, "Комманда1").click();
    Child<QPushButton>(*form, "Комманда2").click();
    Child<QSlider>(*form, "Slider1").setValue(5);
    Child<QRadioButton>(*form, "Опция2").click();
    EXPECT_EQ(Sample(*form, "Рисунок1"), QColor(1, 2, 3));
    EXPECT_EQ(Sample(*form, "Рисунок2"), QColor(200, 100, 50));
    Child<QPushButton>(*form, "Комманда3").click();
    EXPECT_EQ(kresk::LoadIniFile(ini), (SaverSettings{0x030201, 0x3264C8, 5, true}));
}

TEST_F(KreskSetupFormTest, ChooserOpensWithTheColourItLastReturned)
{
    WriteBytes(ini, " 255 \r\n 65280 \r\n 3 \r\n#FALSE#\r\n");
    auto form = Open();
    chooserAnswers = {QColor(10, 20, 30), std::nullopt, QColor(7, 7, 7)};
    Child<QPushButton>(*form, "Комманда1").click();
    Child<QPushButton>(*form, "Комманда2").click();
    Child<QPushButton>(*form, "Комманда2").click();
    ASSERT_EQ(chooserOpenedWith.size(), 3u);
    EXPECT_EQ(chooserOpenedWith[0], QColor(0, 0, 0));
    EXPECT_EQ(chooserOpenedWith[1], QColor(10, 20, 30));
    EXPECT_EQ(chooserOpenedWith[2], QColor(10, 20, 30));
    EXPECT_EQ(form->Settings().BackColor, 0x1E140A);
    EXPECT_EQ(form->Settings().TextColor, 0x070707);
}

TEST_F(KreskSetupFormTest, CancelledChooserKeepsTheColour)
{
    WriteBytes(ini, " 255 \r\n 65280 \r\n 3 \r\n#FALSE#\r\n");
    auto form = Open();
    chooserAnswers = {std::nullopt};
    Child<QPushButton>(*form, "Комманда1").click();
    EXPECT_EQ(form->Settings().BackColor, 255);
    EXPECT_EQ(Sample(*form, "Рисунок1"), QColor(255, 0, 0));
}

TEST_F(KreskSetupFormTest, CancelLeavesTheFileAsItWas)
{
    const std::string earlier = " 255 \r\n 65280 \r\n 1 \r\n#TRUE#\r\nanything\r\n";
    WriteBytes(ini, earlier);
    auto form = Open();
    QSignalSpy ended(form.get(), &SetupForm::endRequested);
    chooserAnswers = {QColor(1, 1, 1)};
    Child<QPushButton>(*form, "Комманда1").click();
    Child<QSlider>(*form, "Slider1").setValue(4);
    Child<QRadioButton>(*form, "Опция1").click();
    Child<QPushButton>(*form, "Комманда4").click();
    EXPECT_EQ(ended.count(), 1);
    EXPECT_EQ(ReadBytes(ini), earlier);
}

TEST_F(KreskSetupFormTest, FailedSaveTellsTheUserAndKeepsTheFormOpen)
{
    ini = folder / "missing" / "kresk.ini";
    auto form = Open();
    QSignalSpy ended(form.get(), &SetupForm::endRequested);
    Child<QSlider>(*form, "Slider1").setValue(2);
    Child<QPushButton>(*form, "Комманда3").click();
    ASSERT_EQ(errors.size(), 1u);
    EXPECT_TRUE(errors[0].startsWith("Не удалось сохранить настройки")) << errors[0].toStdString();
    EXPECT_EQ(ended.count(), 0);
    EXPECT_EQ(form->Settings().Speed, 2);
    EXPECT_FALSE(std::filesystem::exists(ini));
}

}  // namespace
