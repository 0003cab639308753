#pragma once

#include "server/SignedInUser.h"

#include <QString>

/// The main window's caption as designed; its span of years ends with "2018", which start-up
/// turns into the current year.
inline const QString kMainWindowCaption =
    QStringLiteral("::: ZELTAR EXAM - Copyright (c) 2016-2018 ZELTAR. All rights reserved.");

/// The exam line before any exam is chosen.
inline const QString kChooseSubjectPrompt = QStringLiteral("* 먼저 시험과목을 선택하세요.");

/// The question the exit button asks.
inline const QString kExitQuestion = QStringLiteral("\r\nZELTAR EXAM 프로그램을 끝내시겠습니까? (Yes/No)");

/// How far below the window's top edge a press drags the window like its title bar.
inline constexpr int kDragZoneHeight = 30;

/// The caption with every "2018" replaced by the year, written with four digits.
QString CaptionWithYear(const QString& caption, int year);

/// True for the levels that may author exams: exactly "T", "W" or "S".
bool ShowsMakeTestButton(const QString& level);

/// The message when the report is asked for during an exam.
inline const QString kNotDuringExamMessage = QStringLiteral(" * 시험중에는 사용할 수 없습니다. ");

/// The home picture of a program folder: "zeltar_back.jpg", else "zeltar_back.png", else
/// "help.jpg", whichever exists first; empty when none does.
QString HomePictureFile(const QString& programFolder);

/// The status-bar line of a signed-in user: "  ::: User : [academy] userId(name)".
QString UserStatusLine(const SignedInUser& user);

/// True when a press at this screen height, on the window whose top edge is at windowTop,
/// falls in the drag zone.
bool IsInDragZone(int pressScreenY, int windowTop);
