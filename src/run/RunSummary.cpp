/*
 * Turns the reports of a forward run, a simulation, a restore, a backup listing and a return into
 * lists of text lines. Each function only reads its report and appends lines in a fixed order. The
 * wording comes from the messages functions; only the indentation of notes and problems and the
 * table/row pairs of the backup listing are built here.
 */
#include "run/RunSummary.h"

#include "common/Messages.h"

#include <QDir>

namespace puente {

QStringList ForwardSummary(const ForwardReport& report) {
    QStringList lines{messages::SummaryDocument(report.document),
                      messages::SummaryWorkingDirectory(report.workingDirectory)};
    for (const TableReport& t : report.tables) {
        lines << messages::SummaryTableRows(t.table, t.rows);
        for (const QString& note : t.notes) lines << QStringLiteral("  - ") + note;
    }
    // Added only when a backup was made. The report holds the backup's bare name, which is joined
    // here to the working directory's backups folder so the full path is shown.
    if (!report.backup.isEmpty())
        lines << messages::SummaryBackupMade(QDir(BackupsFolder(report.workingDirectory)).filePath(report.backup));
    return lines;
}

QStringList SimulationSummary(const ForwardReport& report) {
    QStringList lines{messages::SummarySimulated()};
    for (const TableChanges& c : report.changes) {
        // A table that does not exist yet gets one line with the rows it would have, instead of
        // the counts of added, removed and changed items.
        if (!c.currentExists)
            lines << messages::SummaryNoCurrentTable(c.table, c.newRows);
        else
            lines << messages::SummaryTableChanges(c.table, c.currentRows, c.newRows, int(c.added.size()),
                                                   int(c.removed.size()), int(c.changed.size()));
        // A problem with the current table is indented two spaces, right under its table line and
        // before the item lines.
        if (!c.currentProblem.isEmpty()) lines << QStringLiteral("  ") + c.currentProblem;
        for (const ItemChange& i : c.added) lines << messages::SummaryItemAdded(i.key, i.label);
        for (const ItemChange& i : c.removed) lines << messages::SummaryItemRemoved(i.key, i.label);
        for (const ItemChange& i : c.changed) lines << messages::SummaryItemChanged(i.key, i.label, i.fields);
    }
    return lines;
}

QStringList RestoreSummary(const RestoreReport& report) {
    QStringList lines{messages::SummaryRestored(report.restored),
                      messages::SummaryWorkingDirectory(report.workingDirectory)};
    for (const BackupTable& t : report.tables) lines << messages::SummaryTableRows(t.table, t.rows);
    for (const QString& t : report.removed) lines << messages::SummaryTableRemoved(t);
    if (!report.backup.isEmpty()) lines << messages::SummaryRestoreBackup(report.backup);
    // Without an origin, the last line says the source document is unknown.
    lines << (report.origin ? messages::SummaryRestoredDocument(report.origin->document, report.origin->time)
                            : messages::SummaryRestoredDocumentUnknown());
    return lines;
}

QStringList BackupsSummary(const QList<BackupInfo>& backups, const QString& workingDirectory) {
    // An empty list yields just one line, naming the working directory.
    if (backups.isEmpty()) return {messages::SummaryNoBackups(workingDirectory)};
    QStringList lines;
    for (const BackupInfo& b : backups) {
        // A fixed pattern keeps the time independent of the locale.
        const QString time = b.time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
        lines << (b.reason == kBackupReasonRestore ? messages::SummaryBackupOfRestore(b.name, time, b.restored)
                                                   : messages::SummaryBackupLine(b.name, time, b.document, b.frontEnd));
        QStringList tables;
        for (const BackupTable& t : b.tables)
            tables << (t.rows < 0 ? t.table + QStringLiteral(" ?") : QStringLiteral("%1 %2").arg(t.table).arg(t.rows));
        lines << messages::SummaryBackupTables(tables);
    }
    return lines;
}

QStringList ReturnSummary(const ReturnReport& report) {
    QStringList lines{messages::SummaryResult(report.resultPath), messages::SummaryEntries(report.entries),
                      messages::SummaryWithoutDayOrHour(report.withoutDayOrHour),
                      messages::SummarySubjectNotFound(report.subjectNotFound)};
    for (const QString& note : report.notes) lines << QStringLiteral("  - ") + note;
    return lines;
}

}  // namespace puente
