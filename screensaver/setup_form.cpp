#include "setup_form.h"

#include <QColorDialog>
#include <QGroupBox>
#include <QGuiApplication>
#include <QLabel>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QSlider>

#include "qt_bridge.h"

namespace kresk {

namespace {

constexpr int kFormWidth = 6630;   // twips
constexpr int kFormHeight = 5430;

const char kAboutText[] =
    "Kresk. Версия 1.3\n"
    "\n"
    "Змейка из букв ловит яблоко и читает палиндромы.\n"
    "\n"
    "Палиндромы: А. Фет, Г. Державин, В. Хлебников, Д. Авалиани, В. Гершуни "
    "и народные.";

template <typename Widget>
Widget* Named(Widget* widget, const char* name)
{
    widget->setObjectName(QString::fromUtf8(name));
    return widget;
}

}  // namespace

SetupForm::SetupForm(const std::filesystem::path& iniFile, QWidget* parent)
    : QWidget(parent, Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::CustomizeWindowHint |
                          Qt::WindowTitleHint),
      iniFile(iniFile)
{
    setObjectName(QStringLiteral("Setup"));
    setWindowTitle(QStringLiteral("Настройки"));
    setFixedSize(Twips(0, 0, kFormWidth, kFormHeight).size());

    chooser = [](const QColor& initial, QWidget* owner) -> std::optional<QColor> {
        const QColor picked = QColorDialog::getColor(initial, owner);
        return picked.isValid() ? std::optional<QColor>(picked) : std::nullopt;
    };
    reportError = [](const QString& text, QWidget* owner) {
        QMessageBox::warning(owner, QStringLiteral("Kresk"), text);
    };

    // Frames first, so that the controls in their area lie above them.
    auto* ramka1 = Named(new QGroupBox(QStringLiteral("Цвет фона"), this), "Рамка1");
    ramka1->setGeometry(Twips(240, 120, 3015, 1095));
    auto* ramka2 = Named(new QGroupBox(QStringLiteral("Цвет текста"), this), "Рамка2");
    ramka2->setGeometry(Twips(240, 1440, 3015, 1095));
    auto* ramka3 = Named(new QGroupBox(QStringLiteral("Скорость"), this), "Рамка3");
    ramka3->setGeometry(Twips(240, 2760, 3015, 1095));
    auto* ramka5 = Named(new QGroupBox(QStringLiteral("Порядок фраз"), this), "Рамка5");
    ramka5->setGeometry(Twips(240, 4080, 3015, 1095));
    auto* ramka4 = Named(new QGroupBox(QStringLiteral("О программе"), this), "Рамка4");
    ramka4->setGeometry(Twips(3480, 1560, 2895, 3615));

    risunok1 = Named(new QLabel(this), "Рисунок1");
    risunok1->setGeometry(Twips(240 + 360, 120 + 360, 855, 495));
    risunok1->setFrameShape(QFrame::Panel);
    risunok1->setFrameShadow(QFrame::Sunken);
    risunok1->setAutoFillBackground(true);
    auto* komanda1 = Named(new QPushButton(QStringLiteral("Изменить"), this), "Комманда1");
    komanda1->setGeometry(Twips(240 + 1560, 120 + 360, 1095, 495));

    risunok2 = Named(new QLabel(this), "Рисунок2");
    risunok2->setGeometry(Twips(600, 1800, 855, 495));
    risunok2->setFrameShape(QFrame::Panel);
    risunok2->setFrameShadow(QFrame::Sunken);
    risunok2->setAutoFillBackground(true);
    auto* komanda2 = Named(new QPushButton(QStringLiteral("Изменить"), this), "Комманда2");
    komanda2->setGeometry(Twips(240 + 1560, 1440 + 360, 1095, 495));

    metka1 = Named(new QLabel(QStringLiteral("Дохлый"), this), "Метка1");
    metka1->setGeometry(Twips(240, 2760 + 240, 3015, 375));
    metka1->setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    slider1 = Named(new QSlider(Qt::Horizontal, this), "Slider1");
    slider1->setGeometry(Twips(480, 3240, 2535, 495));
    slider1->setRange(1, 5);
    slider1->setPageStep(1);
    slider1->setTickPosition(QSlider::TicksBelow);
    slider1->setTickInterval(1);

    opciya1 = Named(new QRadioButton(QStringLiteral(" по возрастанию длины"), this), "Опция1");
    opciya2 = Named(new QRadioButton(QStringLiteral(" вразброс"), this), "Опция2");
    // The option buttons keep their places; their height grows to fit the font if needed.
    const QRect place1 = Twips(240 + 360, 4080 + 360, 2535, 255);
    const QRect place2 = Twips(240 + 360, 4080 + 720, 2535, 195);
    opciya1->setGeometry(place1.x(), place1.y(), place1.width(),
                         std::max(place1.height(), opciya1->sizeHint().height()));
    opciya2->setGeometry(place2.x(), place2.y(), place2.width(),
                         std::max(place2.height(), opciya2->sizeHint().height()));

    auto* tekst1 = Named(new QPlainTextEdit(QString::fromUtf8(kAboutText), this), "Текст1");
    tekst1->setGeometry(Twips(3720, 1920, 2415, 3015));
    tekst1->setReadOnly(true);
    QPalette face = tekst1->palette();
    face.setColor(QPalette::Base, face.color(QPalette::Button));
    tekst1->setPalette(face);

    auto* izobrazhenie1 = Named(new QLabel(this), "Изображение1");
    izobrazhenie1->setGeometry(Twips(3840, 360, 765, 840));
    izobrazhenie1->setPixmap(ApplePixmap());
    izobrazhenie1->setScaledContents(true);

    auto* komanda3 = Named(new QPushButton(QStringLiteral("OK"), this), "Комманда3");
    komanda3->setGeometry(Twips(5040, 240, 1095, 495));
    komanda3->setDefault(true);
    auto* komanda4 = Named(new QPushButton(QStringLiteral("Отмена"), this), "Комманда4");
    komanda4->setGeometry(Twips(5040, 960, 1095, 495));

    // Form load.
    settings = LoadIniFile(iniFile);
    Paint(*risunok1, settings.BackColor);
    Paint(*risunok2, settings.TextColor);
    {
        const QSignalBlocker quiet(slider1);
        slider1->setValue(settings.Speed);
    }
    (settings.Scattered ? opciya2 : opciya1)->setChecked(true);
    ShowSpeedName();

    connect(komanda1, &QPushButton::clicked, this, [this] { ChooseColour(settings.BackColor, *risunok1); });
    connect(komanda2, &QPushButton::clicked, this, [this] { ChooseColour(settings.TextColor, *risunok2); });
    connect(slider1, &QSlider::valueChanged, this, [this](int position) {
        settings.Speed = static_cast<int16_t>(position);
        ShowSpeedName();
    });
    connect(opciya1, &QRadioButton::clicked, this, [this] { settings.Scattered = false; });
    connect(opciya2, &QRadioButton::clicked, this, [this] { settings.Scattered = true; });
    connect(komanda3, &QPushButton::clicked, this, &SetupForm::Save);
    connect(komanda4, &QPushButton::clicked, this, &SetupForm::endRequested);
}

void SetupForm::SetColourChooser(ColourChooser newChooser)
{
    chooser = std::move(newChooser);
}

void SetupForm::SetErrorReporter(ErrorReporter reporter)
{
    reportError = std::move(reporter);
}

void SetupForm::ShowCentred()
{
    if (const QScreen* s = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(), size());
        frame.moveCenter(s->availableGeometry().center());
        move(frame.topLeft());
    }
    show();
    raise();
    activateWindow();
}

QRect SetupForm::Twips(int x, int y, int w, int h) const
{
    const QScreen* s = screen();
    const double dpi = s != nullptr ? s->logicalDotsPerInch() : 96.0;
    return QRect(TwipsToPixels(x, dpi), TwipsToPixels(y, dpi), TwipsToPixels(w, dpi),
                 TwipsToPixels(h, dpi));
}

void SetupForm::Paint(QLabel& sample, int32_t colour)
{
    QPalette p = sample.palette();
    p.setColor(QPalette::Window, ToQColor(colour));
    sample.setPalette(p);
}

void SetupForm::ChooseColour(int32_t& setting, QLabel& sample)
{
    // The chooser opens with the colour it last gave; a cancelled choice changes nothing.
    const std::optional<QColor> picked = chooser(chooserColour, this);
    if (!picked) {
        return;
    }
    chooserColour = *picked;
    setting = FromQColor(*picked);
    Paint(sample, setting);
}

void SetupForm::ShowSpeedName()
{
    if (const auto name = SpeedName(settings.Speed)) {
        metka1->setText(Utf8(*name));
    }
}

void SetupForm::Save()
{
    std::string error;
    if (!SaveIniFile(iniFile, settings, error)) {
        reportError(QStringLiteral("Не удалось сохранить настройки в файл\n%1\n\n%2")
                        .arg(QString::fromStdU16String(iniFile.u16string()), Utf8(error)),
                    this);
        return;
    }
    emit endRequested();
}

}  // namespace kresk
