#include "TopBar.h"

#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>

TopBar MakeTopBar(QWidget* window, const QString& headingText)
{
    TopBar bar;
    bar.frame = new QFrame(window);
    bar.frame->setObjectName(QStringLiteral("sPanel1"));
    // The style sheet draws frames and labels with these properties as the top strip and its heading.
    bar.frame->setProperty("topBar", true);
    bar.heading = new QLabel(headingText, bar.frame);
    bar.heading->setObjectName(QStringLiteral("Label2"));
    bar.heading->setProperty("heading", true);
    bar.row = new QHBoxLayout(bar.frame);
    bar.row->setContentsMargins(16, 10, 16, 10);
    bar.row->addWidget(bar.heading);
    bar.row->addStretch();
    return bar;
}
