#pragma once

#include <QString>

/// How the main window's exam controls look in one state of the exam; the window only applies it.
struct ControlState
{
    QString selectExamCaption;   ///< `Btn_SelectExam`
    int selectExamImage = 8;     ///< `Btn_SelectExam`'s image in the main window's image list
    QString statusText;          ///< `Lb_Status`
    QString subjectText;         ///< `Lb_Subject`
    QString timeText;            ///< `Lb_Time`
    bool clockRunning = false;   ///< `TimerTEST` enabled
    bool makeTestEnabled = true; ///< `Btn_MakeTest`, when the user may see it at all
    QString pageArea;            ///< the mode for `ShowPageArea`: "HOME", "IMG", "PDF" or "HTM"
    QString pageLabel;           ///< `Lb_Page`

    bool operator==(const ControlState&) const = default;
};
