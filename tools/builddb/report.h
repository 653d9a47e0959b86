#pragma once

#include "collection.h"
#include "database.h"

#include <QList>
#include <QString>

// The content report printed after a build: what the database just written shows
// of what its sources hold, against the figure we aim for. It is made of blocks,
// one per concern, each built by its own function in report.cpp from the finished
// collection, the counts the readers kept and the writer's report.
struct ReportLine {
    QString measure;
    QString value;
    QString target;
};

struct ReportBlock {
    QString title;
    QList<ReportLine> lines;
};

QList<ReportBlock> contentReport(const Collection &collection, const DatabaseReport &database);

// The blocks as aligned text, one measure a line.
QStringList reportText(const QList<ReportBlock> &blocks);
