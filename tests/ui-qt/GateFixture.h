// Shared set-up for the window tests: the real QSettings on a file in a temporary folder (also the
// working directory), a scripted message box, a recording browser and a counting event pump.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include <QDir>
#include <QSettings>
#include <QTemporaryDir>

#include <bolthold/platform/SettingsStore.h>
#include <bolthold/platform/testing/Fakes.h>

class GateFixture
{
public:
    void SetUp()
    {
        dir_.emplace();
        previousDir_ = QDir::currentPath();
        QDir::setCurrent(dir_->path());
        OpenStore();
        messages.Reset();
        browser.opened.clear();
        pump.calls = 0;
    }

    void TearDown()
    {
        failing_.reset();
        store_.reset();
        settings_.reset();
        QDir::setCurrent(previousDir_);
        dir_.reset();
    }

    // What a new start of the program would open: a fresh QSettings on the same file.
    void OpenStore()
    {
        failing_.reset();
        store_.reset();
        settings_ = std::make_unique<QSettings>(SettingsFile(), QSettings::IniFormat);
        store_ = std::make_unique<bolthold::platform::QtSettingsStore>(*settings_);
        failing_ = std::make_unique<bolthold::platform::FailingSettingsStore>(*store_);
    }

    QString SettingsFile() const { return dir_->filePath(QStringLiteral("system.conf")); }

    bolthold::platform::FailingSettingsStore& Store() { return *failing_; }

    bolthold::platform::Services Services() { return {*failing_, messages, browser, pump}; }

    // The password record as it is on disk now.
    std::string RecordOnDisk() const
    {
        QSettings fresh(SettingsFile(), QSettings::IniFormat);
        bolthold::platform::QtSettingsStore store(fresh);
        return store.Read(QStringLiteral("root"));
    }

    bolthold::platform::ScriptedMessageBoxes messages;
    bolthold::platform::RecordingBrowser browser;
    bolthold::platform::RecordingEventPump pump;

private:
    std::optional<QTemporaryDir> dir_;
    QString previousDir_;
    std::unique_ptr<QSettings> settings_;
    std::unique_ptr<bolthold::platform::QtSettingsStore> store_;
    std::unique_ptr<bolthold::platform::FailingSettingsStore> failing_;
};
