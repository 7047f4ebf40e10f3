#pragma once

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QStringList>
#include <QTest>
#include <memory>
#include <utility>

#include "document/RegisterDocument.h"
#include "registry/AutoArray.h"
#include "support/Documents.h"
#include "support/FakeDialogs.h"
#include "support/FakeMainLink.h"
#include "support/ToolTesting.h"
#include "ui/dialogs/DialogQuestions.h"

// What a test of one tool window works with: a new window for each test over a register
// of the test's choosing, the main window and every box faked. A test class derives from
// QObject and from this, and calls Build from its init and TearDown from its cleanup.
template <typename Window>
class ToolWindowFixture {
protected:
    // The register and a new window over it, with nothing recorded yet.
    void Build(std::unique_ptr<Torvel> base) {
        document_.SetObserver(&main_);
        InstallRegister(document_, std::move(base));
        form_ = std::make_unique<Window>(document_, main_, dialogs_);
        main_.Clear();
        dialogs_.Clear();
    }

    // No window is left behind but the fake main window.
    void TearDown() {
        form_.reset();
        QVERIFY(QApplication::topLevelWidgets().size() <= 1);
    }

    void Open() {
        form_->OpenTool();
        QVERIFY(QTest::qWaitForWindowActive(form_.get()));
    }

    // The window's control by its layout name, such as "Edit" and 3 for Edit3.
    template <typename Control>
    Control* Child(const QString& name, int number) const {
        return form_->template findChild<Control*>(name + QString::number(number));
    }
    QLineEdit* Field(int number) const { return Child<QLineEdit>(QStringLiteral("Edit"), number); }
    QPushButton* Button(int number) const {
        return Child<QPushButton>(QStringLiteral("Button"), number);
    }

    // Sets Edit1, Edit2, ... to the values, in order.
    void Fill(const QStringList& values) { FillFields(*form_, values); }

    // The texts of Edit1 to Edit<last>.
    QStringList Texts(int last) const {
        QStringList texts;
        for (int i = 1; i <= last; ++i) {
            texts << Field(i)->text();
        }
        return texts;
    }

    // The two ways out of the window without its work, as rows of the column "byButton":
    // Button2, which bears the given caption, and the title-bar close button.
    static void CloseRows(const char* button2) {
        QTest::addColumn<bool>("byButton");
        QTest::newRow(button2) << true;
        QTest::newRow("title-bar close") << false;
    }
    void CloseBy(bool byButton) {
        if (byButton) {
            QTest::mouseClick(Button(2), Qt::LeftButton);
        } else {
            form_->close();
        }
    }

    // The register the window works on.
    const Torvel& Base() const { return *document_.Register(); }

    FakeMainLink main_;
    FakeDialogs dialogs_;
    TDialogQuestions questions_{dialogs_};
    TRegisterDocument document_{questions_};
    std::unique_ptr<Window> form_;
};
