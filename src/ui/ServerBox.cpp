#include "ui/ServerBox.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QIntValidator>
#include <QLineEdit>
#include <QPushButton>

namespace {

std::string Utf8(const QLineEdit* field) {
    return field->text().trimmed().toStdString();
}

}  // namespace

TServerBox::TServerBox(QWidget* parent) : QDialog(parent) {
    setObjectName(QStringLiteral("ServerBox"));
    setWindowTitle(QStringLiteral("Подключиться к серверу"));
    auto* form = new QFormLayout(this);
    hostEdit_ = AddField("ServerHost", QStringLiteral("&Сервер:"),
                         QStringLiteral("Имя или адрес сервера; пусто — этот компьютер"));
    portEdit_ = AddField("ServerPort", QStringLiteral("&Порт:"), QStringLiteral("Пусто — 5432"));
    portEdit_->setValidator(new QIntValidator(1, 65535, portEdit_));
    databaseEdit_ = AddField("ServerDatabase", QStringLiteral("&База данных:"),
                             QStringLiteral("База данных с общим регистром"));
    userEdit_ = AddField("ServerUser", QStringLiteral("По&льзователь:"),
                         QStringLiteral("Пусто — имя пользователя в системе"));
    auto* buttons = new QDialogButtonBox(this);
    buttons->addButton(QStringLiteral("OK"), QDialogButtonBox::AcceptRole)->setDefault(true);
    buttons->addButton(QStringLiteral("Cancel"), QDialogButtonBox::RejectRole);
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    form->addRow(buttons);
}

QLineEdit* TServerBox::AddField(const char* name, const QString& label, const QString& hint) {
    auto* field = new QLineEdit(this);
    field->setObjectName(QLatin1String(name));
    field->setPlaceholderText(hint);
    field->setAccessibleDescription(hint);
    static_cast<QFormLayout*>(layout())->addRow(label, field);
    return field;
}

TServerAddress TServerBox::Address() const {
    return {.host = Utf8(hostEdit_),
            .port = Utf8(portEdit_),
            .database = Utf8(databaseEdit_),
            .user = Utf8(userEdit_)};
}

void TServerBox::SetAddress(const TServerAddress& address) {
    hostEdit_->setText(QString::fromStdString(address.host));
    portEdit_->setText(QString::fromStdString(address.port));
    databaseEdit_->setText(QString::fromStdString(address.database));
    userEdit_->setText(QString::fromStdString(address.user));
}
