#pragma once

#include <QRect>
#include <QString>

class QGroupBox;
class QPushButton;
class QWidget;

// Builders for the controls of the tool windows; each control carries its layout name.

QGroupBox* MakeGroup(QWidget* parent, const QString& name, const QString& title, QRect place);

// A push button that is neither a default nor a cancel button.
QPushButton* MakeButton(QWidget* parent, const QString& name, const QString& caption, QRect place);
