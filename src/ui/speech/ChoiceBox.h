#pragma once

#include <QComboBox>

// A choice from a short list that a screen reader hears: as it takes the focus, its name (the
// accessible name, or its label's text) and the current choice; as the choice changes by
// keys while the list is closed, the new choice. A plain combo box, closed, tells a screen
// reader of no change, and gives the choice where the name belongs.
//
// Use it wherever a QComboBox would stand: name it with setAccessibleName or a label's
// setBuddy, and fill it as any combo box.
class TChoiceBox : public QComboBox {
    Q_OBJECT

public:
    explicit TChoiceBox(QWidget* parent = nullptr);

signals:
    // The screen reader has just been told of the choice now current.
    void ChoiceTold(const QString& choice);

private:
    void TellChoice();
};
