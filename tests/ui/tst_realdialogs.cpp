// The real boxes: captions, signs, buttons and answers, found and answered by a timer.
#include <QAccessible>
#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QGraphicsView>
#include <QInputDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPainter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrintPreviewWidget>
#include <QPrinter>
#include <QProxyStyle>
#include <QPushButton>
#include <QStyleFactory>
#include <QTemporaryDir>
#include <QToolBar>
#include <QToolButton>
#include <QtTest>
#include <functional>

#include "document/RegisterDocument.h"
#include "support/AccessibleControls.h"
#include "support/Documents.h"
#include "support/Find.h"
#include "ui/common/AppTitle.h"
#include "ui/dialogs/DialogQuestions.h"
#include "ui/dialogs/RealDialogs.h"
#include "ui/dialogs/ServerBox.h"
#include "ui/main/MainWindow.h"

namespace {

// Puts each dialog up through a blocking call and answers it from inside that call's own event
// loop. A test first arms an answer on a timer, then opens the box; the answer notes what is
// shown, closes the box and so lets the call return. The comparisons follow, on the noted values
// and on what the call gave back. Where one box leads to another, the second answer is armed
// inside the first, before the step that opens the second box. After each test the cleanup waits
// for all windows to go, so that the next search for a modal box cannot meet an old one.
struct SeenBox {
    QString caption;
    QString text;
    QMessageBox::Icon sign = QMessageBox::NoIcon;
    QStringList buttons;
    QString defaultButton;
};

// Waits for the modal box, records what it shows, then lets `answer` deal with it.
template <typename Box>
void AnswerWhenShown(const std::function<void(Box*)>& answer) {
    // A zero timer fires only when an event loop runs, and after arming it that is the loop of the
    // box itself, so this has to come before the call that opens the box. The lambda holds its own
    // copy of `answer` because the function returns long before it is used. The wait passes over a
    // modal box of another type until one that casts to `Box` is up.
    QTimer::singleShot(0, qApp, [answer] {
        QTRY_VERIFY(qobject_cast<Box*>(QApplication::activeModalWidget()) != nullptr);
        answer(qobject_cast<Box*>(QApplication::activeModalWidget()));
    });
}

// Must be called while the box is still open. Button texts keep their mnemonic mark, so Yes is
// recorded as "&Yes".
SeenBox Describe(QMessageBox* box) {
    SeenBox seen;
    seen.caption = box->windowTitle();
    seen.text = box->text();
    seen.sign = box->icon();
    for (QAbstractButton* button : box->buttons()) {
        seen.buttons << button->text();
    }
    // The box returns null when no default was set; the field then stays empty instead of the test
    // crashing.
    if (box->defaultButton()) {
        seen.defaultButton = box->defaultButton()->text();
    }
    return seen;
}

// Answers the next message box by clicking the button with the given text, or by Escape
// when the text is empty.
SeenBox AnswerMessageBox(const QString& buttonText, const std::function<void()>& open) {
    // Filled by reference from the timer, which holds only if `open` blocks until the box is
    // closed. If no message box appears, the returned value is still the blank one, with no
    // caption and no buttons.
    SeenBox seen;
    AnswerWhenShown<QMessageBox>([&seen, buttonText](QMessageBox* box) {
        seen = Describe(box);
        if (buttonText.isEmpty()) {
            QTest::keyClick(box, Qt::Key_Escape);
            return;
        }
        // The whole label is compared, mnemonic mark included, so "Yes" without the ampersand
        // would match nothing and leave the box open.
        for (QAbstractButton* button : box->buttons()) {
            if (button->text() == buttonText) {
                button->click();
            }
        }
    });
    open();
    return seen;
}

// A style that gives the buttons of standard button rows pictures, as some desktops do.
class PicturedButtonsStyle : public QProxyStyle {
public:
    // The proxy takes ownership of the Fusion style. A fixed base keeps the outcome from depending
    // on the desktop's own style.
    PicturedButtonsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        // Only this one hint is forced on; the others go to the base style, so the boxes otherwise
        // look and behave as under Fusion.
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) {
            return 1;
        }
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
};

}  // namespace

class TestRealDialogs : public QObject {
    Q_OBJECT

private slots:
    void cleanup();
    void questionBoxes_data();
    void questionBoxes();
    void enterPressesYes();
    void notices_data();
    void notices();
    void inputBox();
    void inputBoxCancelled();
    void mainWindowShowsConversionErrorInDefaultBox();
    void textsAreShownAsTyped();
    void everyBoxShowsItsCaptionWhole_data();
    void everyBoxShowsItsCaptionWhole();
    void boxButtonsCarryNoPictures();
    void serverBoxGivesTheAddressTyped();
    void serverBoxAsksForEncryption();
    void passwordBoxShowsNoCharacterTyped();
    void previewIsUsedByKeysAndHeard();
    void previewPrintsByEnterOnThePages();

private:
    // One object serves all the tests in turn, so a box must not depend on what an earlier one was
    // asked or answered.
    TRealDialogs dialogs_;
};

void TestRealDialogs::cleanup() {
    // The waiting form keeps running events, which gives windows with deferred deletion the time
    // to go. A box left over here would still be counted as a top-level widget and fail the test
    // that left it.
    QTRY_COMPARE(QApplication::topLevelWidgets().size(), 0);
}

// Each row gives a kind of box, the button to click and what must come back. A warning or an error
// has a fixed word for its caption, a plain box the application's title.
void TestRealDialogs::questionBoxes_data() {
    QTest::addColumn<TBoxKind>("kind");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("sign");
    QTest::addColumn<QString>("click");
    QTest::addColumn<TAnswer>("answer");
    const QString title = ApplicationTitle();
    QTest::newRow("warning, Yes") << TBoxKind::Warning << QStringLiteral("Warning")
                                  << int(QMessageBox::Warning) << QStringLiteral("&Yes")
                                  << TAnswer::Yes;
    QTest::newRow("warning, No") << TBoxKind::Warning << QStringLiteral("Warning")
                                 << int(QMessageBox::Warning) << QStringLiteral("&No")
                                 << TAnswer::No;
    QTest::newRow("plain, Yes") << TBoxKind::Plain << title << int(QMessageBox::NoIcon)
                                << QStringLiteral("&Yes") << TAnswer::Yes;
    // The empty click text makes the helper press Escape, which has to count as No and not as a
    // missing answer.
    QTest::newRow("plain, Escape answers No")
        << TBoxKind::Plain << title << int(QMessageBox::NoIcon) << QString() << TAnswer::No;
    QTest::newRow("error, No") << TBoxKind::Error << QStringLiteral("Error")
                               << int(QMessageBox::Critical) << QStringLiteral("&No")
                               << TAnswer::No;
}

void TestRealDialogs::questionBoxes() {
    QFETCH(TBoxKind, kind);
    QFETCH(QString, caption);
    QFETCH(int, sign);
    QFETCH(QString, click);
    QFETCH(TAnswer, answer);
    // No row expects None, so a call that gave back no real answer would fail the comparison.
    TAnswer given = TAnswer::None;
    const SeenBox seen = AnswerMessageBox(click, [&] {
        given =
            dialogs_.Ask(kind, QStringLiteral("Файл данных уже импортирован!\n\n\rПерезагрузить?"));
    });
    QCOMPARE(seen.caption, caption);
    QCOMPARE(int(seen.sign), sign);
    QCOMPARE(seen.buttons, (QStringList{QStringLiteral("&Yes"), QStringLiteral("&No")}));
    QCOMPARE(seen.defaultButton, QStringLiteral("&Yes"));
    // The question was asked with "\n\n\r" in the middle; the box has to hold the two line feeds
    // without the carriage return.
    QCOMPARE(seen.text, QStringLiteral("Файл данных уже импортирован!\n\nПерезагрузить?"));
    QCOMPARE(given, answer);
}

void TestRealDialogs::enterPressesYes() {
    TAnswer given = TAnswer::None;
    // The key goes to the box, not to a button, so the answer shows which button the box treats as
    // its default.
    AnswerWhenShown<QMessageBox>([](QMessageBox* box) { QTest::keyClick(box, Qt::Key_Return); });
    given = dialogs_.Ask(TBoxKind::Plain, QStringLiteral("Вопрос?"));
    QCOMPARE(given, TAnswer::Yes);
}

void TestRealDialogs::notices_data() {
    QTest::addColumn<int>("which");  // 0..2 a notice of that kind, 3 the default error box
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("sign");
    QTest::newRow("plain notice") << 0 << ApplicationTitle() << int(QMessageBox::NoIcon);
    QTest::newRow("error notice") << 1 << QStringLiteral("Error") << int(QMessageBox::Critical);
    QTest::newRow("warning notice") << 2 << QStringLiteral("Warning") << int(QMessageBox::Warning);
    QTest::newRow("default error box") << 3 << ApplicationTitle() << int(QMessageBox::Critical);
}

void TestRealDialogs::notices() {
    QFETCH(int, which);
    QFETCH(QString, caption);
    QFETCH(int, sign);
    // The order must match the numbers in the data rows: 0 plain, 1 error, 2 warning. Row 3 never
    // reaches the array, since it takes the branch with the default error box.
    const TBoxKind kinds[] = {TBoxKind::Plain, TBoxKind::Error, TBoxKind::Warning};
    const SeenBox seen = AnswerMessageBox(QStringLiteral("OK"), [&] {
        if (which == 3) {
            dialogs_.ShowError(QStringLiteral("File access denied."));
        } else {
            dialogs_.Notify(kinds[which], QStringLiteral("Файл добавлен."));
        }
    });
    QCOMPARE(seen.caption, caption);
    QCOMPARE(int(seen.sign), sign);
    QCOMPARE(seen.buttons, QStringList{QStringLiteral("OK")});
    QVERIFY(!seen.text.isEmpty());
}

void TestRealDialogs::inputBox() {
    QString caption, prompt;
    int maxLength = 0;
    bool okIsDefault = false;
    AnswerWhenShown<QInputDialog>([&](QInputDialog* box) {
        caption = box->windowTitle();
        prompt = box->labelText();
        auto* field = box->findChild<QLineEdit*>();
        maxLength = field->maxLength();
        // The default mark is read from the button labelled OK; if no button has that text,
        // `okIsDefault` stays false and the test fails.
        for (auto* button : box->findChildren<QPushButton*>()) {
            if (button->text() == QStringLiteral("OK")) {
                okIsDefault = button->isDefault();
            }
        }
        // 300 digits are typed into a field that takes 255, so the last 45 are dropped and the
        // call must return exactly 255 sevens.
        QTest::keyClicks(field, QString(300, u'7'));
        QTest::keyClick(field, Qt::Key_Return);
    });
    const QString typed =
        dialogs_.InputBox(QStringLiteral("Вывод записи"), QStringLiteral("Введите номер записи"));
    QCOMPARE(caption, QStringLiteral("Вывод записи"));
    QCOMPARE(prompt, QStringLiteral("Введите номер записи"));
    QCOMPARE(maxLength, 255);
    QVERIFY(okIsDefault);
    QCOMPARE(typed, QString(255, u'7'));
}

void TestRealDialogs::inputBoxCancelled() {
    // Two ways out are tried: Escape pressed in the field, and the window closed. Key_unknown is
    // never sent; it only selects the second way.
    for (const auto cancel : {Qt::Key_Escape, Qt::Key_unknown}) {
        AnswerWhenShown<QInputDialog>([cancel](QInputDialog* box) {
            auto* field = box->findChild<QLineEdit*>();
            // Something is typed first, so that a cancelled box handing back its field would give
            // "12" instead of nothing.
            QTest::keyClicks(field, QStringLiteral("12"));
            if (cancel == Qt::Key_Escape) {
                QTest::keyClick(field, Qt::Key_Escape);
            } else {
                box->close();
            }
        });
        // An empty and a null string compare equal here, so the check is only that no text comes
        // back.
        QCOMPARE(dialogs_.InputBox(QStringLiteral("Удалить запись"),
                                   QStringLiteral("Введите номер записи")),
                 QString());
    }
}

void TestRealDialogs::mainWindowShowsConversionErrorInDefaultBox() {
    QTemporaryDir dir;
    const QString startDir = QDir::currentPath();
    // The window and its document work in an empty directory of their own, not in the one the test
    // was started from.
    QVERIFY(QDir::setCurrent(dir.path()));
    // Each object refers to those made before it: the document to the questions, the window to the
    // document and the dialogs. Being locals they are destroyed in reverse, the window first.
    TDialogQuestions questions(dialogs_);
    TRegisterDocument document(questions);
    InstallRegister(document, std::make_unique<Torvel>());
    TMainWindow form(document, dialogs_);
    form.ShowCentred();
    // Enabled by hand, because a disabled action ignores trigger() and no box would open.
    Action(form, u"ActionShow"_qs)->setEnabled(true);

    SeenBox error;
    AnswerWhenShown<QInputDialog>([&error](QInputDialog* box) {
        QTest::keyClicks(box->findChild<QLineEdit*>(), QStringLiteral("abc"));
        // Armed before accept() below, since the message box opens only after the input box has
        // closed, when this callback has already ended. While the input box is still the modal
        // one, the wait passes over it.
        AnswerWhenShown<QMessageBox>([&error](QMessageBox* shown) {
            error = Describe(shown);
            // The first button stands in when the box names no default, so the box is closed in
            // either case.
            shown->defaultButton() ? shown->defaultButton()->click()
                                   : shown->buttons().front()->click();
        });
        box->accept();
    });
    Action(form, u"ActionShow"_qs)->trigger();
    QCOMPARE(error.caption, ApplicationTitle());
    QCOMPARE(int(error.sign), int(QMessageBox::Critical));
    // "abc" went through the input box as text and failed as a number; the message quotes it
    // unchanged.
    QCOMPARE(error.text, QStringLiteral("'abc' is not a valid integer value."));
    QCOMPARE(error.buttons, QStringList{QStringLiteral("OK")});
    form.close();
    // Going back comes before the temporary directory is destroyed, as some platforms refuse to
    // remove the current one.
    QVERIFY(QDir::setCurrent(startDir));
}

// A typed text is part of some messages; whatever it holds, the box shows it as it stands,
// never as markup.
void TestRealDialogs::textsAreShownAsTyped() {
    // Holds both a tag and an entity. Taken as markup it would be shown as "5 <", without the tags
    // and with the entity decoded, so either kind of reading would change the text.
    const QString typed = QStringLiteral("<b>5</b> &lt;");
    const QString error =
        QStringLiteral("'") + typed + QStringLiteral("' is not a valid integer value.");
    const QString question =
        QStringLiteral("Вы уверены что хотите удалить запись номер ") + typed + u'?';
    QStringList shown;
    const auto readAndClose = [&shown](QMessageBox* box) {
        // Qt's own object name for the label with the message. The text is read from there and not
        // from the box's text(), which returns the string it was given whatever the label makes of
        // it.
        auto* label = box->findChild<QLabel*>(QStringLiteral("qt_msgbox_label"));
        QAccessibleInterface* reader = QAccessible::queryAccessibleInterface(label);
        // With no accessible interface an empty string is recorded, which cannot equal the message
        // and so fails the test.
        shown << (reader ? reader->text(QAccessible::Name) : QString());
        box->buttons().front()->click();
    };
    // The timer fires once, so the same answer is armed again before each of the three boxes.
    AnswerWhenShown<QMessageBox>(readAndClose);
    dialogs_.ShowError(error);
    AnswerWhenShown<QMessageBox>(readAndClose);
    dialogs_.Notify(TBoxKind::Plain, error);
    AnswerWhenShown<QMessageBox>(readAndClose);
    dialogs_.Ask(TBoxKind::Plain, question);
    QCOMPARE(shown, (QStringList{error, error, question}));
}

void TestRealDialogs::everyBoxShowsItsCaptionWhole_data() {
    QTest::addColumn<int>("which");  // 0..2 a notice of that kind, 3 the default error box,
                                     // 4 a question, 5 the input box
    QTest::addColumn<QString>("caption");
    QTest::newRow("plain notice") << 0 << ApplicationTitle();
    QTest::newRow("error notice") << 1 << QStringLiteral("Error");
    QTest::newRow("warning notice") << 2 << QStringLiteral("Warning");
    QTest::newRow("default error box") << 3 << ApplicationTitle();
    QTest::newRow("question") << 4 << ApplicationTitle();
    QTest::newRow("input box") << 5 << QStringLiteral("Удалить запись");
}

// The shortest texts make the narrowest boxes; each is still wide enough for its caption.
void TestRealDialogs::everyBoxShowsItsCaptionWhole() {
    QFETCH(int, which);
    QFETCH(QString, caption);
    QString seenCaption;
    int width = 0;
    // Asking for a plain QDialog lets one answer serve the message boxes and the input box alike,
    // as both derive from it. The width has to be taken here, while the box is shown.
    AnswerWhenShown<QDialog>([&](QDialog* box) {
        seenCaption = box->windowTitle();
        width = box->width();
        box->reject();
    });
    const TBoxKind kinds[] = {TBoxKind::Plain, TBoxKind::Error, TBoxKind::Warning};
    const QString text = QStringLiteral("Да.");
    if (which < 3) {
        dialogs_.Notify(kinds[which], text);
    } else if (which == 3) {
        dialogs_.ShowError(text);
    } else if (which == 4) {
        dialogs_.Ask(TBoxKind::Plain, text);
    } else {
        // Only the input box takes its caption from the row; the other calls get the text alone
        // and have to find the caption themselves.
        dialogs_.InputBox(caption, text);
    }
    QCOMPARE(seenCaption, caption);
    // Keeps the next check from passing on a useless measure: the required width must exceed the
    // bare text in the application's font, leaving room for the rest of the title bar.
    QVERIFY(TRealDialogs::CaptionWidth(caption) >
            QFontMetrics(QApplication::font()).horizontalAdvance(caption));
    QVERIFY2(
        width >= TRealDialogs::CaptionWidth(caption),
        qPrintable(QStringLiteral("%1 < %2").arg(width).arg(TRealDialogs::CaptionWidth(caption))));
}

// Under a style that puts pictures on standard buttons the input box's OK and Cancel still
// look like the message boxes' buttons: text only.
void TestRealDialogs::boxButtonsCarryNoPictures() {
    // The name is kept and not the pointer, because setStyle() deletes the style it replaces. At
    // the end a new style is created from this name.
    const QString styleBefore = QApplication::style()->name();
    QApplication::setStyle(new PicturedButtonsStyle);
    QStringList pictured;
    int buttons = 0;
    const auto look = [&](QDialog* box) {
        for (QAbstractButton* button : box->findChildren<QAbstractButton*>()) {
            ++buttons;
            if (!button->icon().isNull()) {
                pictured << button->text();
            }
        }
        box->reject();
    };
    AnswerWhenShown<QDialog>(look);
    dialogs_.InputBox(QStringLiteral("Вывод записи"), QStringLiteral("Введите номер записи"));
    AnswerWhenShown<QDialog>(look);
    dialogs_.Ask(TBoxKind::Plain, QStringLiteral("Вопрос?"));
    QApplication::setStyle(QStyleFactory::create(styleBefore));
    // OK and Cancel from the input box, Yes and No from the question. Without this count the list
    // of pictured buttons would also be empty if no button had been found.
    QCOMPARE(buttons, 4);
    QCOMPARE(pictured, QStringList());
}

void TestRealDialogs::serverBoxGivesTheAddressTyped() {
    AnswerWhenShown<TServerBox>([](TServerBox* box) {
        // The box opens with the address passed in, so the old host is already in its field.
        QCOMPARE(Find<QLineEdit>(*box, u"ServerHost"_qs)->text(), u"old.office"_qs);
        Find<QLineEdit>(*box, u"ServerHost"_qs)->setText(u" db.office "_qs);
        // Typed key by key, since setText() would go past a validator. The "x" is refused and
        // "5433" remains. The host above is set with blanks around it, which must be gone from the
        // result.
        QTest::keyClicks(Find<QLineEdit>(*box, u"ServerPort"_qs), u"5433x"_qs);
        Find<QLineEdit>(*box, u"ServerDatabase"_qs)->setText(u"реестр"_qs);
        QTest::keyClick(Find<QLineEdit>(*box, u"ServerUser"_qs), Qt::Key_Return);
    });
    // Goes in as the starting values and comes out as the choice. Fields left blank in the box,
    // such as the user here, come back empty.
    TServerAddress address{.host = "old.office", .port = {}, .database = {}, .user = {}};
    QVERIFY(dialogs_.ChooseServer(address));
    QCOMPARE(address, (TServerAddress{.host = "db.office",
                                      .port = "5433",  // digits only
                                      .database = "реестр",
                                      .user = {}}));

    AnswerWhenShown<TServerBox>([](TServerBox* box) { QTest::keyClick(box, Qt::Key_Escape); });
    // The address still holds the result of the first box, so a cancelled call that wrote to it
    // would show in the host.
    QVERIFY(!dialogs_.ChooseServer(address));
    QCOMPARE(address.host, "db.office");  // as it was
}

// Certificate checked unless the clerk chose otherwise; without TLS the box warns in words,
// and over this machine's socket it says why there is nothing to choose.
void TestRealDialogs::serverBoxAsksForEncryption() {
    struct TSeen {
        bool enabled = false;
        QString chosen, note, description;
        TEncryption encryption = TEncryption::None;
    };
    // Opens the box for `host`, picks an entry unless `pick` is negative, and accepts. A negative
    // pick shows what the box chooses by itself. The address is new on each call, so no choice
    // carries over to the next one.
    const auto choose = [this](const std::string& host, int pick, TSeen& seen) {
        AnswerWhenShown<TServerBox>([&seen, pick](TServerBox* box) {
            auto* choice = Find<QComboBox>(*box, u"ServerEncryption"_qs);
            QCOMPARE(choice->accessibleName(), u"Шифрование"_qs);
            const QStringList missed = UnheardControls(box);
            QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u"; "_qs)));
            if (pick >= 0) {
                choice->setCurrentIndex(pick);
            }
            auto* note = Find<QLabel>(*box, u"ServerEncryptionNote"_qs);
            // The four values leave `encryption` at its default of None; it is filled after the
            // box has returned, from the address. A hidden note is recorded as empty, so an empty
            // note below means that nothing was shown.
            seen = {choice->isEnabled(), choice->currentText(),
                    note->isVisibleTo(box) ? note->text() : QString(),
                    choice->accessibleDescription()};
            box->accept();
        });
        TServerAddress address{.host = host, .port = {}, .database = {}, .user = {}};
        QVERIFY(dialogs_.ChooseServer(address));
        seen.encryption = address.encryption;
    };
    TSeen seen;
    choose("db.office", -1, seen);
    QCOMPARE(seen.encryption, TEncryption::VerifyCertificate);
    QVERIFY(seen.enabled);
    QCOMPARE(seen.chosen, u"Проверять сертификат сервера"_qs);
    QVERIFY(seen.note.isEmpty());
    QVERIFY(seen.description.contains(u"сертификат сервера проверяется"_qs));

    choose("db.office", 1, seen);
    QCOMPARE(seen.encryption, TEncryption::Require);
    QCOMPARE(seen.chosen, u"Требовать"_qs);

    // The warning has to be in the note and, word for word, in the choice's accessible
    // description, so that it is heard as well as seen.
    choose("db.office", 2, seen);
    QCOMPARE(seen.encryption, TEncryption::None);
    QCOMPARE(seen.chosen, u"Без шифрования"_qs);
    QVERIFY(seen.note.contains(u"пароль и записи можно прочитать"_qs));
    QCOMPARE(seen.description, seen.note);

    // An empty host stands for this machine's socket: the choice is disabled, and the note and
    // description give the reason.
    choose("", -1, seen);
    QVERIFY(!seen.enabled);
    QVERIFY(seen.note.contains(u"шифрование не нужно"_qs));
    QCOMPARE(seen.description, seen.note);
}

void TestRealDialogs::passwordBoxShowsNoCharacterTyped() {
    AnswerWhenShown<QInputDialog>([](QInputDialog* box) {
        auto* field = box->findChild<QLineEdit*>();
        QCOMPARE(field->echoMode(), QLineEdit::Password);
        QTest::keyClicks(field, u"secret 1"_qs);
        QTest::keyClick(field, Qt::Key_Return);
    });
    // The text comes back whole, with its blank, although the field shows none of it. Escape gives
    // an empty string, as in the ordinary input box.
    QCOMPARE(dialogs_.AskPassword(u"Пароль:"_qs), u"secret 1"_qs);
    AnswerWhenShown<QInputDialog>([](QInputDialog* box) { QTest::keyClick(box, Qt::Key_Escape); });
    QCOMPARE(dialogs_.AskPassword(u"Пароль:"_qs), QString());
}

namespace {

// Two pages with a line each.
void PaintTwoPages(QPrinter& device) {
    QPainter painter(&device);
    painter.drawText(100, 100, u"Стр. 1"_qs);
    // Starts the second page with the painter still active; without it both lines would land on
    // one page and the preview would count one page, not two.
    device.newPage();
    painter.drawText(100, 100, u"Стр. 2"_qs);
}

// The preview widget has no public access to its page view, so it is searched for as a child. The
// tests send keys to this view and read the page number from its accessible name.
QWidget* PagesView(QPrintPreviewDialog* box) {
    return box->findChild<QPrintPreviewWidget*>()->findChild<QGraphicsView*>();
}

}  // namespace

// Every button of the toolbar is a Tab stop that tells its key, every control is named, the
// pages turn by keys and say which is shown; closed by Escape, nothing is printed.
void TestRealDialogs::previewIsUsedByKeysAndHeard() {
    QPrinter printer(QPrinter::HighResolution);
    AnswerWhenShown<QPrintPreviewDialog>([](QPrintPreviewDialog* box) {
        const QList<QToolButton*> buttons =
            box->findChild<QToolBar*>()->findChildren<QToolButton*>();
        // Makes sure that the loop below has buttons to look at; over an empty list its checks
        // would pass unseen.
        QVERIFY(buttons.size() > 10);
        QStringList keys;
        for (QToolButton* button : buttons) {
            if (!button->defaultAction()) {
                continue;  // the toolbar's own button for what does not fit
            }
            QCOMPARE(button->focusPolicy(), Qt::TabFocus);
            // Only buttons with a key of their own have a description here, so the list holds
            // exactly the five commands with shortcuts, in the order of the toolbar's children.
            if (!button->accessibleDescription().isEmpty()) {
                keys << button->defaultAction()->text() + u' ' + button->accessibleDescription();
            }
        }
        QCOMPARE(keys, (QStringList{u"First page Ctrl+Home"_qs, u"Previous page PgUp"_qs,
                                    u"Next page PgDown"_qs, u"Last page Ctrl+End"_qs,
                                    u"Print Ctrl+P"_qs}));
        const QStringList missed = UnheardControls(box);
        QVERIFY2(missed.isEmpty(), qPrintable(missed.join(u"; "_qs)));
        QWidget* pages = PagesView(box);
        QCOMPARE(pages->accessibleName(), u"Страница 1 из 2"_qs);
        pages->setFocus(Qt::TabFocusReason);
        QTest::keyClick(pages, Qt::Key_PageDown);
        // Waits for the name instead of reading it once, as the view may announce the new page
        // only after further events.
        QTRY_COMPARE(pages->accessibleName(), u"Страница 2 из 2"_qs);
        QTest::keyClick(pages, Qt::Key_PageUp);
        QTRY_COMPARE(pages->accessibleName(), u"Страница 1 из 2"_qs);
        QTest::keyClick(pages, Qt::Key_Escape);
    });
    QVERIFY(!dialogs_.PreviewPrint(printer, PaintTwoPages));
}

// Enter on the pages prints, here into a PDF file, once the print box is answered; that box
// cancelled, the preview stays and nothing is printed.
void TestRealDialogs::previewPrintsByEnterOnThePages() {
    QTemporaryDir dir;
    const QString file = dir.filePath(u"printed.pdf"_qs);
    // The refused round has to come first: both use the same file name, and after a successful
    // print the file would exist for the other check.
    for (const bool answered : {false, true}) {
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(file);
        AnswerWhenShown<QPrintPreviewDialog>([answered](QPrintPreviewDialog* box) {
            // Armed before Return is pressed, because that key opens the print box.
            AnswerWhenShown<QPrintDialog>([answered](QPrintDialog* print) {
                QMetaObject::invokeMethod(print, answered ? "accept" : "reject");
            });
            PagesView(box)->setFocus(Qt::TabFocusReason);
            QTest::keyClick(PagesView(box), Qt::Key_Return);
            // Only a refused print needs Escape to close the preview; after an accepted one the
            // preview has to close by itself for PreviewPrint to return true.
            if (!answered) {
                QVERIFY(box->isVisible());
                QTest::keyClick(PagesView(box), Qt::Key_Escape);
            }
        });
        QCOMPARE(dialogs_.PreviewPrint(printer, PaintTwoPages), answered);
        QCOMPARE(QFile::exists(file), answered);
    }
}

// Supplies main() with the QApplication the boxes need, then runs the test slots in the order they
// are declared.
QTEST_MAIN(TestRealDialogs)
#include "tst_realdialogs.moc"
