#pragma once

#include <QByteArray>
#include <QDir>
#include <QFile>
#include <QString>
#include <QTemporaryDir>
#include <QTest>
#include <memory>

#include "support/ProgramWindows.h"

// What a test of the program's windows works with: a temporary working folder of its own for
// each test and the five windows built there. A test class derives from QObject and from
// this, and calls QVERIFY(EnterFolder(...)) from its init and QVERIFY(LeaveFolder()) from
// its cleanup.
class ProgramFixture {
protected:
    // A new folder, with `baza` as its "baza.txt" where that is not empty, and the windows
    // built in it, the main window shown and active; false where any of it failed.
    bool EnterFolder(const QByteArray& baza = {}) {
        startDir_ = QDir::currentPath();
        dir_ = std::make_unique<QTemporaryDir>();
        if (!dir_->isValid() || !QDir::setCurrent(dir_->path())) {
            return false;
        }
        if (!baza.isEmpty()) {
            QFile base(QStringLiteral("baza.txt"));
            if (!base.open(QIODevice::WriteOnly) || base.write(baza) != baza.size()) {
                return false;
            }
        }
        windows_ = std::make_unique<ProgramWindows>();
        windows_->Form1.ShowCentred();
        return QTest::qWaitForWindowActive(&windows_->Form1);
    }

    // The windows given up, and the test back in the folder it started in.
    bool LeaveFolder() {
        windows_.reset();
        const bool back = QDir::setCurrent(startDir_);
        dir_.reset();
        return back;
    }

    std::unique_ptr<QTemporaryDir> dir_;
    std::unique_ptr<ProgramWindows> windows_;

private:
    QString startDir_;
};
