// kresk: a screen saver in which a snake of letters spelling Russian palindromes chases an apple.
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <QApplication>
#include <QDir>
#include <QLockFile>
#include <QMessageBox>
#include <QTranslator>

#include "command_line.h"
#include "forma1.h"
#include "qt_bridge.h"
#include "settings.h"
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

    // One saver at a time: a second instance ends at once, and says why.
    QLockFile instance(kresk::InstanceLockPath());
    if (kresk::AnotherInstanceRuns(instance)) {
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

    const auto iniFile = kresk::ToPath(QDir(QCoreApplication::applicationDirPath())
                                           .filePath(QString::fromLatin1(kresk::kIniFileName)));
    kresk::RemoveStaleTemporaries(iniFile);
    const bool configure = mode == kresk::StartMode::Configure;
    kresk::Forma1 forma1(iniFile, !configure);
    QObject::connect(&forma1, &kresk::Forma1::endRequested, &app, &QCoreApplication::quit,
                     Qt::QueuedConnection);

    std::unique_ptr<kresk::SetupForm> setup;
    if (configure) {
        setup = std::make_unique<kresk::SetupForm>(iniFile);
        QObject::connect(setup.get(), &kresk::SetupForm::endRequested, &app,
                         &QCoreApplication::quit, Qt::QueuedConnection);
        setup->ShowCentred();
    } else {
        forma1.ShowOnScreen(mode == kresk::StartMode::Run);
    }
    return app.exec();
}
