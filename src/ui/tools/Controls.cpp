/*
 * Creates named, placed group boxes and push buttons, each owned by the parent passed in.
 */
#include "ui/tools/Controls.h"

#include <QGroupBox>
#include <QPushButton>

QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title, QRect place) {
    auto* group = new QGroupBox(title, parent);
    group->setObjectName(name);
    group->setGeometry(place);
    return group;
}

QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, QRect place) {
    auto* button = new QPushButton(caption, parent);
    button->setObjectName(name);
    button->setGeometry(place);
    // In a QDialog, push buttons are auto-default unless told otherwise, and Enter could press
    // them.
    button->setAutoDefault(false);
    return button;
}
