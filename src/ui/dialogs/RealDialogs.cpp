#include "ui/dialogs/RealDialogs.h"

#include <QApplication>
#include <QFileDialog>
#include <QFontMetrics>
#include <QGridLayout>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPaintEngine>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPushButton>
#include <QSpacerItem>

#include "ui/common/AppTitle.h"
#include "ui/dialogs/ChoiceDialog.h"
#include "ui/dialogs/ServerBox.h"
#include "ui/export/PreviewKeys.h"
#include "ui/import/ListPreviewBox.h"

namespace {

constexpr int kInputMaxLength = 255;

// Beside the caption a title bar holds the window's icon and its buttons.
constexpr int kTitleBarRoom = 128;

QString CaptionOf(TBoxKind kind) {
    switch (kind) {
        case TBoxKind::Warning:
            return QStringLiteral("Warning");
        case TBoxKind::Error:
            return QStringLiteral("Error");
        case TBoxKind::Plain:
            break;
    }
    return ApplicationTitle();
}

QMessageBox::Icon SignOf(TBoxKind kind) {
    switch (kind) {
        case TBoxKind::Warning:
            return QMessageBox::Warning;
        case TBoxKind::Error:
            return QMessageBox::Critical;
        case TBoxKind::Plain:
            break;
    }
    return QMessageBox::NoIcon;
}

// The texts keep the carriage returns of their line breaks; a label would draw them as
// boxes, so the box shows the lines without them. A text may hold what the user typed, so
// it is never read as markup.
void SetText(QMessageBox& box, const QString& text) {
    QString shown = text;
    shown.remove(u'\r');
    box.setTextFormat(Qt::PlainText);
    box.setText(shown);
}

// A box sizes itself to its text and buttons; one with a short text would be too narrow
// for its caption, which the window manager then cuts down to an ellipsis or drops.
void KeepCaptionWhole(QDialog& box) {
    auto* room = new QSpacerItem(TRealDialogs::CaptionWidth(box.windowTitle()), 0,
                                 QSizePolicy::Minimum, QSizePolicy::Fixed);
    if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) {
        grid->addItem(room, grid->rowCount(), 0, 1, grid->columnCount());
    } else {
        box.layout()->addItem(room);
    }
}

// Message boxes show their buttons without pictures; the input box's buttons, which some
// styles give pictures, look the same.
void DropButtonPictures(QDialog& box) {
    for (QAbstractButton* button : box.findChildren<QAbstractButton*>()) {
        button->setIcon(QIcon());
    }
}

// "CSV (*.csv)" gives "csv": a name typed without it gets it before the box asks about
// replacing a file, so the question is about the file that is written.
QString SuffixOf(const QString& kind) {
    const qsizetype star = kind.lastIndexOf(QStringLiteral("*."));
    return star < 0 ? QString() : kind.mid(star + 2).chopped(1);
}

int ShowBox(QDialog& box) {
    KeepCaptionWhole(box);
    return box.exec();
}

void ShowNotice(const QString& caption, QMessageBox::Icon sign, const QString& text) {
    QMessageBox box(sign, caption, QString(), QMessageBox::NoButton, QApplication::activeWindow());
    SetText(box, text);
    box.addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    ShowBox(box);
}

}  // namespace

TAnswer TRealDialogs::Ask(TBoxKind kind, const QString& text) {
    QMessageBox box(SignOf(kind), CaptionOf(kind), QString(), QMessageBox::NoButton,
                    QApplication::activeWindow());
    SetText(box, text);
    QPushButton* yes = box.addButton(QStringLiteral("&Yes"), QMessageBox::YesRole);
    QPushButton* no = box.addButton(QStringLiteral("&No"), QMessageBox::NoRole);
    box.setDefaultButton(yes);
    ShowBox(box);
    if (box.clickedButton() == yes) {
        return TAnswer::Yes;
    }
    return box.clickedButton() == no ? TAnswer::No : TAnswer::None;
}

void TRealDialogs::Notify(TBoxKind kind, const QString& text) {
    ShowNotice(CaptionOf(kind), SignOf(kind), text);
}

void TRealDialogs::ShowError(const QString& text) {
    ShowNotice(ApplicationTitle(), QMessageBox::Critical, text);
}

QString TRealDialogs::InputBox(const QString& caption, const QString& prompt) {
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(caption);
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancel"));
    if (auto* field = box.findChild<QLineEdit*>()) {
        field->setMaxLength(kInputMaxLength);
    }
    DropButtonPictures(box);
    if (ShowBox(box) != QDialog::Accepted) {
        return {};
    }
    return box.textValue();
}

TFileChoice TRealDialogs::ChooseSaveFile(const QString& caption, const QString& suggested,
                                         const QStringList& kinds) {
    QFileDialog box(QApplication::activeWindow(), caption);
    box.setAcceptMode(QFileDialog::AcceptSave);
    box.setFileMode(QFileDialog::AnyFile);
    box.setNameFilters(kinds);
    box.setDefaultSuffix(SuffixOf(kinds.value(0)));
    QObject::connect(&box, &QFileDialog::filterSelected, &box,
                     [&box](const QString& kind) { box.setDefaultSuffix(SuffixOf(kind)); });
    box.selectFile(suggested);
    if (box.exec() != QDialog::Accepted || box.selectedFiles().isEmpty()) {
        return {};
    }
    return {box.selectedFiles().front(), static_cast<int>(kinds.indexOf(box.selectedNameFilter()))};
}

bool TRealDialogs::ChoosePrinter(QPrinter& printer) {
    QPrintDialog box(&printer, QApplication::activeWindow());
    return box.exec() == QDialog::Accepted;
}

bool TRealDialogs::PreviewPrint(QPrinter& printer, const std::function<void(QPrinter&)>& paint) {
    QPrintPreviewDialog box(&printer, QApplication::activeWindow());
    // The box closes as accepted also when its file box was cancelled and nothing printed;
    // the pages it shows are painted on a picture, the pages printed on the printer itself.
    bool printed = false;
    QObject::connect(&box, &QPrintPreviewDialog::paintRequested, &box,
                     [&paint, &printed](QPrinter* device) {
                         const QPaintEngine* engine = device->paintEngine();
                         printed = printed || (engine && engine->type() != QPaintEngine::Picture);
                         paint(*device);
                     });
    TPreviewKeys::InstallOn(box);
    box.exec();
    return printed;
}

QString TRealDialogs::ChooseFolder(const QString& caption, const QString& start) {
    return QFileDialog::getExistingDirectory(QApplication::activeWindow(), caption, start);
}

int TRealDialogs::ChooseItem(const QString& caption, const QString& prompt,
                             const QStringList& items) {
    TChoiceDialog box(caption, prompt, items, QApplication::activeWindow());
    DropButtonPictures(box);
    return ShowBox(box) == QDialog::Accepted ? box.Chosen() : -1;
}

bool TRealDialogs::ChooseServer(TServerAddress& address) {
    TServerBox box(QApplication::activeWindow());
    box.SetAddress(address);
    if (ShowBox(box) != QDialog::Accepted) {
        return false;
    }
    address = box.Address();
    return true;
}

QString TRealDialogs::AskPassword(const QString& prompt) {
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(QStringLiteral("Пароль"));
    box.setLabelText(prompt);
    box.setInputMode(QInputDialog::TextInput);
    box.setTextEchoMode(QLineEdit::Password);
    box.setOkButtonText(QStringLiteral("OK"));
    box.setCancelButtonText(QStringLiteral("Cancel"));
    DropButtonPictures(box);
    return ShowBox(box) == QDialog::Accepted ? box.textValue() : QString();
}

int TRealDialogs::CaptionWidth(const QString& caption) {
    QFont font = QApplication::font("QMdiSubWindowTitleBar");
    font.setBold(true);  // as window managers draw captions
    return QFontMetrics(font).horizontalAdvance(caption) + kTitleBarRoom;
}

QString TRealDialogs::ChooseOpenFile(const QString& caption, const QString& start,
                                     const QStringList& kinds) {
    return QFileDialog::getOpenFileName(QApplication::activeWindow(), caption, start,
                                        kinds.join(QStringLiteral(";;")));
}

bool TRealDialogs::PreviewList(TListPreview& preview) {
    TListPreviewBox box(preview, QApplication::activeWindow());
    DropButtonPictures(box);
    return ShowBox(box) == QDialog::Accepted;
}
