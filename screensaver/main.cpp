// kresk: a screen saver in which a snake of letters spelling Russian palindromes chases an apple.
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <iostream>
#include <memory>
#include <string>
#include <system_error>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QTranslator>
#include <QWindow>

#include "command_line.h"
#include "forma1.h"
#include "qt_bridge.h"
#include "settings.h"
#include "settings_place.h"
#include "setup_form.h"

int main(int argc, char** argv)
{
    const kresk::Launch launch = kresk::ParseArguments(std::vector<std::string>(argv + 1, argv + argc),
                                                       std::getenv("XSCREENSAVER_WINDOW"));
    switch (launch.action) {
    case kresk::LaunchAction::Help:
        std::cout << kresk::UsageText();
        return 0;
    case kresk::LaunchAction::Version:
        std::cout << "kresk " << kresk::kVersionNumber << "\n";
        return 0;
    case kresk::LaunchAction::BadArguments:
        std::cerr << "kresk: " << launch.message << "\n(kresk --help lists the options)\n";
        return 2;
    case kresk::LaunchAction::Start:
        break;
    }

    // One saver at a time: a second instance ends at once, and says why. XScreenSaver runs and
    // ends its hacks itself (a preview may run beside the saver), so a hack is not counted.
    QLockFile instance(kresk::InstanceLockPath());
    if (!launch.window && kresk::AnotherInstanceRuns(instance)) {
        std::fputs(kresk::kAnotherInstanceText, stderr);
        return 1;
    }
    kresk::IgnoreFileSizeSignal();

    const kresk::StartMode mode = launch.mode;
    if (mode == kresk::StartMode::Preview) {
        return 0;
    }

    QApplication app(argc, argv);
    QApplication::setApplicationName(QStringLiteral("kresk"));
    QTranslator qtTexts;
    kresk::InstallRussianQtTexts(app, qtTexts);
    if (mode == kresk::StartMode::Password) {
        QMessageBox::information(nullptr, QStringLiteral("Kresk"),
                                 QStringLiteral("No password for this screen saver"));
        return 0;
    }

    const bool configure = mode == kresk::StartMode::Configure;
    const auto besideProgram = kresk::ToPath(
        QDir(QCoreApplication::applicationDirPath()).filePath(QString::fromLatin1(kresk::kIniFileName)));
#ifdef Q_OS_WIN
    const std::filesystem::path iniFile = besideProgram;
#else
    // The user's configuration folder; a file an older kresk kept beside the program is copied
    // there the first time.
    std::filesystem::path iniFile =
        kresk::UserIniPath(std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
    if (iniFile.empty()) {
        iniFile = besideProgram;
    } else {
        kresk::AdoptOldIniFile(besideProgram, iniFile);
        if (configure) {
            std::error_code ec;
            std::filesystem::create_directories(iniFile.parent_path(), ec);
        }
    }
#endif
    kresk::RemoveStaleTemporaries(iniFile);
    kresk::Forma1 forma1(iniFile, !configure);
    QObject::connect(&forma1, &kresk::Forma1::endRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    std::unique_ptr<kresk::SetupForm> setup;
    std::unique_ptr<QWindow> host;
    if (configure) {
        setup = std::make_unique<kresk::SetupForm>(iniFile);
        QObject::connect(setup.get(), &kresk::SetupForm::endRequested, &app,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        setup->ShowCentred();
    } else if (launch.window) {
        host.reset(QWindow::fromWinId(static_cast<WId>(*launch.window)));
        if (!host) {
            std::cerr << "kresk: cannot draw into window " << *launch.window << "\n";
            return 1;
        }
        forma1.ShowInWindow(host.get());
    } else {
        forma1.ShowOnScreen(mode == kresk::StartMode::Run);
    }
    return app.exec();
}
