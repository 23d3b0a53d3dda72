#pragma once
// The report's picture. One level: how the runs' scores spread, with the three star
// thresholds marked, beside the share of runs that earned 0, 1, 2 and 3 stars, per bot.
// Several levels: the difficulty curve, the share of runs that earned a star (and three
// stars) level by level, per bot.

#include <vector>

#include "app/report/Canvas.h"
#include "app/report/ReportFiles.h"
#include "app/report/ReportTable.h"

Canvas DrawReportChart(const ReportSettings& settings, const std::vector<LevelSummary>& rows,
                       const std::vector<NamedRun>& runs);
