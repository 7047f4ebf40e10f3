/*
 * Builds a form for a server address and converts between its fields and TServerAddress.
 * SetAddress fills the form and Address reads it back, while ShowEncryptionState keeps the
 * encryption list, the note under it and the screen reader's description in step with the host and
 * the choice. The list holds its items in the order of kEncryptions, so an index in one is an
 * index in the other.
 */
#include "ui/dialogs/ServerBox.h"

#include <QComboBox>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <algorithm>

#include "ui/speech/ChoiceBox.h"

namespace {

// Spaces around a value are dropped, so a field holding only spaces counts as empty.
std::string Utf8(const QLineEdit* field) {
    return field->text().trimmed().toStdString();
}

const QString kEncryptionHint = QStringLiteral(
    "Как защищено соединение с сервером: пароль и записи идут по сети зашифрованными");
const QString kLocalSocketNote =
    QStringLiteral("Сервер на этом компьютере: соединение не выходит в сеть, шифрование не нужно");
const QString kNoEncryptionWarning = QStringLiteral(
    "Без шифрования пароль и записи можно прочитать по пути к серверу, а чужой сервер под этим "
    "именем получит пароль");

// In the order of the box's list; the first is the default.
const struct {
    TEncryption encryption;
    // UTF-8 bytes, to be decoded with fromUtf8 wherever they are shown.
    const char* text;
    const char* description;
} kEncryptions[] = {
    {TEncryption::VerifyCertificate, "Проверять сертификат сервера",
     "Шифрование, и сертификат сервера проверяется по его имени"},
    {TEncryption::Require, "Требовать",
     "Шифрование без проверки сертификата: подменённый сервер не распознаётся"},
    {TEncryption::None, "Без шифрования", "Пароль и записи идут по сети открыто"},
};

}  // namespace

TServerBox::TServerBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ServerBox"));
    setWindowTitle(QStringLiteral("Подключиться к серверу"));
    // The layout must exist before the first AddField, since AddField and AddEncryption fetch it
    // through layout(). Rows appear in the order of these calls.
    auto* form = new QFormLayout(this);
    hostEdit_ = AddField("ServerHost", QStringLiteral("&Сервер:"),
                         QStringLiteral("Имя или адрес сервера; пусто — этот компьютер"));
    portEdit_ = AddField("ServerPort", QStringLiteral("&Порт:"), QStringLiteral("Пусто — 5432"));
    // Limits what can be typed: after 7000 another 0 is refused, as 70000 is above 65535. An empty
    // field is merely unfinished to the validator, so it can stay blank as the hint says.
    portEdit_->setValidator(new QIntValidator(1, 65535, portEdit_));
    databaseEdit_ = AddField("ServerDatabase", QStringLiteral("&База данных:"),
                             QStringLiteral("База данных с общим регистром"));
    userEdit_ = AddField("ServerUser", QStringLiteral("По&льзователь:"),
                         QStringLiteral("Пусто — имя пользователя в системе"));
    AddEncryption();
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
    connect(hostEdit_, &QLineEdit::textChanged, this, &TServerBox::ShowEncryptionState);
    // No signal has come from the fields yet, so the first state is set by hand.
    ShowEncryptionState();
}

QLineEdit* TServerBox::AddField(const char* name, const QString& label, const QString& hint) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(hint);
    // The placeholder vanishes once something is typed; the description keeps the hint available
    // to a screen reader.
    field->setAccessibleDescription(hint);
    static_cast<QFormLayout*>(layout())->addRow(label, field);
    return field;
}

void TServerBox::AddEncryption() {
    encryptionBox_ = new TChoiceBox(this);
    encryptionBox_->setObjectName(QStringLiteral("ServerEncryption"));
    encryptionBox_->setAccessibleName(QStringLiteral("Шифрование"));
    // Adding in table order is what lets the current index select from kEncryptions later.
    for (const auto& choice : kEncryptions) {
        encryptionBox_->addItem(QString::fromUtf8(choice.text));
        encryptionBox_->setItemData(encryptionBox_->count() - 1,
                                    QString::fromUtf8(choice.description), Qt::ToolTipRole);
    }
    encryptionNote_ = new QLabel(this);
    encryptionNote_->setObjectName(QStringLiteral("ServerEncryptionNote"));
    encryptionNote_->setWordWrap(true);
    auto* form = static_cast<QFormLayout*>(layout());
    form->addRow(QStringLiteral("&Шифрование:"), encryptionBox_);
    form->addRow(encryptionNote_);
    // Connected only after the items are in: the first addItem makes index 0 current, and the slot
    // would then use encryptionNote_ before it is created.
    connect(encryptionBox_, &QComboBox::currentIndexChanged, this,
            &TServerBox::ShowEncryptionState);
}

// A local socket is looked at first, so its note wins even when "no encryption" is chosen.
// Disabling the list keeps its index, and the earlier choice is back once the host is no longer
// local.
void TServerBox::ShowEncryptionState() {
    const bool local = IsLocalSocket(Utf8(hostEdit_));
    encryptionBox_->setEnabled(!local);
    // With no current item the index is -1; max turns it into 0, the default entry.
    const auto& chosen = kEncryptions[std::max(encryptionBox_->currentIndex(), 0)];
    QString note;
    if (local) {
        note = kLocalSocketNote;
    } else if (chosen.encryption == TEncryption::None) {
        note = kNoEncryptionWarning;
    }
    encryptionNote_->setText(note);
    // A hidden label takes no room in the form, so no empty row is left when there is nothing to
    // say.
    encryptionNote_->setVisible(!note.isEmpty());
    // A screen reader says why the choice is unavailable, and what the chosen one means.
    encryptionBox_->setAccessibleDescription(note.isEmpty()
                                                 ? kEncryptionHint + QStringLiteral(". ") +
                                                       QString::fromUtf8(chosen.description)
                                                 : note);
}

// Blank fields are handed over as empty strings, with no default filled in here, and the port
// stays text. The encryption is the one selected even while the list is disabled.
TServerAddress TServerBox::Address() const {
    return {.host = Utf8(hostEdit_),
            .port = Utf8(portEdit_),
            .database = Utf8(databaseEdit_),
            .user = Utf8(userEdit_),
            .encryption = kEncryptions[std::max(encryptionBox_->currentIndex(), 0)].encryption};
}

void TServerBox::SetAddress(const TServerAddress& address) {
    hostEdit_->setText(QString::fromStdString(address.host));
    portEdit_->setText(QString::fromStdString(address.port));
    databaseEdit_->setText(QString::fromStdString(address.database));
    userEdit_->setText(QString::fromStdString(address.user));
    for (int i = 0; i < encryptionBox_->count(); ++i) {
        // An encryption not in the table matches nothing and leaves the selection as it was.
        if (kEncryptions[i].encryption == address.encryption) {
            encryptionBox_->setCurrentIndex(i);
        }
    }
    // The setters signal only when a value changes, and the host's signal comes before the
    // encryption is set; this call settles the note from the final values.
    ShowEncryptionState();
}
