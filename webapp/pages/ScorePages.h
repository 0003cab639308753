#pragma once

#include "service/ScoreService.h"

#include <QString>

namespace webapp {

/// The report card: title, subject, time taken, score, counts and the per-question O/X table.
QString RenderReportCard(const StoredScore& score);

/// The score history, newest first, each row linking to its report card.
QString RenderScoreHistory(const HistoryView& view);

/// The label of a type code: "1" 객관식, "2" 주관식, "3" 모두선택.
QString TypeCodeLabel(const QString& typeCode);

} // namespace webapp
