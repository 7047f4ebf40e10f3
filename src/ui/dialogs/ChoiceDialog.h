#pragma once

#include <QDialog>
#include <QStringList>

class TChoiceBox;

// The box that asks for one item of a list (layout name ChoiceDialog): a prompt, the list
// closed as a choice box that a screen reader reads with its prompt, "OK" and "Cancel". The
// first item is current to start with.
class TChoiceDialog : public QDialog {
    Q_OBJECT

public:
    TChoiceDialog(const QString& caption, const QString& prompt, const QStringList& items,
                  QWidget* parent = nullptr);

    // The index of the item current now.
    int Chosen() const;

private:
    TChoiceBox* choice_ = nullptr;  // ChoiceItems
};
