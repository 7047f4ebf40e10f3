#pragma once

#include <QDialog>

#include "server/ConnectionString.h"

class QComboBox;
class QLabel;
class QLineEdit;

// The box of "Подключиться к серверу…": the server, its port, the database, the user, each
// left empty for libpq's defaults, and how the connection is protected ("Шифрование"). The
// password is never asked here, only when a server wants one.
class TServerBox : public QDialog {
    Q_OBJECT

public:
    explicit TServerBox(QWidget* parent = nullptr);

    TServerAddress Address() const;
    void SetAddress(const TServerAddress& address);

private:
    QLineEdit* AddField(const char* name, const QString& label, const QString& hint);
    void AddEncryption();
    // The choice applies to a server on the network only; without TLS it warns.
    void ShowEncryptionState();

    QLineEdit* hostEdit_ = nullptr;
    QLineEdit* portEdit_ = nullptr;
    QLineEdit* databaseEdit_ = nullptr;
    QLineEdit* userEdit_ = nullptr;
    QComboBox* encryptionBox_ = nullptr;
    QLabel* encryptionNote_ = nullptr;
};
