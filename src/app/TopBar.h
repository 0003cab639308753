#pragma once

#include <QString>

class QFrame;
class QHBoxLayout;
class QLabel;
class QWidget;

/// The strip along the top of a dialog: its heading (`Label2`) on the left, its buttons on the
/// right. Buttons made on the frame are added to the row after the heading's stretch.
struct TopBar
{
    QFrame* frame = nullptr;
    QLabel* heading = nullptr;
    QHBoxLayout* row = nullptr;
};

/// Makes the top strip of a window with that heading text.
TopBar MakeTopBar(QWidget* window, const QString& headingText);
