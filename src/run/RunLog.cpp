/*
 * Turns what a run returned or threw into a run-log entry, writes it to the working directory's
 * log and reads the log back. The LogEntryOf overloads and CancelledLogEntry fill a RunLogEntry;
 * RunLogText flattens it into one line per item, followed by an empty line; AppendRunLog first
 * renames a log that the entry would take past kRunLogLimit, then appends the text in a single
 * write. ReadRunLog and EntriesOf split both log files back into entries at their "==== " header
 * lines, newest first.
 */
#include "run/RunLog.h"

#include "common/Messages.h"
#include "platform/SystemErrors.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <algorithm>
#include <filesystem>
#include <system_error>

namespace puente {

namespace {

// The caller may pass no reason; then failures are only reported by the return value.
void Say(QString* reason, const QString& text) {
    if (reason) *reason = text;
}

}  // namespace

RunLogEntry LogEntryOf(const ForwardReport& report, const QString& frontEnd) {
    RunLogEntry entry;
    entry.direction = messages::kLogDirectionForward;
    entry.frontEnd = frontEnd;
    entry.document = report.document;
    entry.outcome = messages::kLogOutcomeDone;
    // Counting the notes first lets entry.notes allocate once.
    qsizetype notes = 0;
    for (const TableReport& t : report.tables) notes += t.notes.size();
    entry.notes.reserve(notes);
    for (const TableReport& t : report.tables) {
        entry.summary << messages::SummaryTableRows(t.table, t.rows);
        for (const QString& note : t.notes) entry.notes << messages::LogTableNote(t.table, note);
    }
    if (!report.backup.isEmpty()) entry.summary << messages::LogBackupMade(report.backup);
    return entry;
}

RunLogEntry LogEntryOf(const ReturnReport& report, const QString& frontEnd) {
    RunLogEntry entry;
    entry.direction = messages::kLogDirectionReturn;
    entry.frontEnd = frontEnd;
    entry.document = report.document;
    entry.outcome = messages::kLogOutcomeDone;
    entry.summary << messages::SummaryResult(report.resultPath) << messages::SummaryEntries(report.entries)
                  << messages::SummaryWithoutDayOrHour(report.withoutDayOrHour)
                  << messages::SummarySubjectNotFound(report.subjectNotFound);
    entry.notes = report.notes;
    return entry;
}

RunLogEntry LogEntryOf(const RestoreReport& report, const QString& frontEnd) {
    RunLogEntry entry;
    entry.direction = messages::kLogDirectionRestore;
    entry.frontEnd = frontEnd;
    entry.outcome = messages::kLogOutcomeDone;
    entry.summary << messages::LogBackupRestored(report.restored);
    for (const BackupTable& t : report.tables)
        entry.summary << (t.rows < 0 ? t.table : messages::SummaryTableRows(t.table, t.rows));
    for (const QString& table : report.removed) entry.summary << messages::LogTableRemoved(table);
    if (!report.backup.isEmpty()) entry.summary << messages::LogBackupMade(report.backup);
    return entry;
}

RunLogEntry LogEntryOf(const QString& direction, const QString& document, const QString& frontEnd, const Error& error) {
    RunLogEntry entry;
    entry.direction = direction;
    entry.frontEnd = frontEnd;
    entry.document = document;
    entry.outcome = error.kind() == ErrorKind::NoInput ? messages::kLogOutcomeNoInput : messages::kLogOutcomeFailed;
    entry.error = error.message();
    return entry;
}

RunLogEntry CancelledLogEntry(const QString& document, const QString& frontEnd, const DocumentCheck& check) {
    RunLogEntry entry;
    entry.direction = messages::kLogDirectionReturn;
    entry.frontEnd = frontEnd;
    entry.document = document;
    entry.outcome = messages::kLogOutcomeCancelled;
    AddDocumentCheck(entry, check);
    return entry;
}

void AddDocumentCheck(RunLogEntry& entry, const DocumentCheck& check) {
    // Without a record the entry says so; otherwise it names the recorded document and time, and
    // whether the chosen document matched.
    if (!check.exported)
        entry.summary << messages::LogNoDocumentRecord();
    else
        entry.summary << messages::LogExportedDocument(check.exported->document, check.exported->time,
                                                       !check.differs());
}

QString RunLogText(const RunLogEntry& entry) {
    // An entry without a time is stamped when it is rendered.
    const QDateTime time = entry.time.isValid() ? entry.time : QDateTime::currentDateTime();
    QStringList lines;
    lines << messages::LogHeader(time.toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")), entry.direction, entry.frontEnd);
    if (!entry.document.isEmpty()) lines << messages::LogDocument(entry.document);
    lines << messages::LogOutcome(entry.outcome);
    lines << entry.summary;
    for (const QString& note : entry.notes) lines << QStringLiteral("  - ") + note;
    if (!entry.error.isEmpty()) lines << messages::LogError(entry.error);
    // One entry, one line each: line ends inside a text are kept in the line.
    for (QString& line : lines) line.replace(QStringLiteral("\r\n"), QStringLiteral(" ")).replace('\n', ' ');
    // The trailing "\n\n" ends the last line and leaves the empty line that separates entries.
    return lines.join('\n') + QStringLiteral("\n\n");
}

bool AppendRunLog(const QString& workingDirectory, const RunLogEntry& entry, QString* reason) {
    const QString path = QDir(workingDirectory).filePath(QString::fromLatin1(kRunLogName));
    try {
        // A missing working directory is reported as a reason instead of attempting the write.
        if (!QFileInfo(workingDirectory).isDir()) {
            Say(reason, messages::LogNotWritten(path, messages::LogWorkingDirectoryMissing(workingDirectory)));
            return false;
        }
        const QByteArray bytes = RunLogText(entry).toUtf8();
        QString renewal;
        const QFileInfo current(path);
        // Renewal needs a non-empty log: a 1,048,000-byte log and a 700-byte entry make 1,048,700
        // > 1,048,576, so the log is renamed; an entry larger than the limit on an empty log is
        // still written to it.
        if (current.isFile() && current.size() > 0 && current.size() + bytes.size() > kRunLogLimit) {
            const QString older = QDir(workingDirectory).filePath(QString::fromLatin1(kRunLogOlderName));
            std::error_code ec;
            // std::filesystem::rename replaces an existing older log.
            std::filesystem::rename(std::filesystem::path(path.toStdU16String()),
                                    std::filesystem::path(older.toStdU16String()), ec);
            // A failed rename does not stop the entry: it is appended to the old log and false is
            // returned afterwards.
            if (ec) renewal = messages::LogNotRenewed(path, ErrorCodeText(ec));
        }
        QFile log(path);
        // Unbuffered lets the whole entry reach the file in the single write call below.
        if (!log.open(QIODevice::WriteOnly | QIODevice::Append | QIODevice::Unbuffered)) {
            Say(reason, messages::LogNotWritten(path, FileErrorText(log)));
            return false;
        }
        // One write: entries of two runs that end at once do not interleave.
        // A write cut short (disk full) is taken back, leaving no half entry.
        const qint64 before = log.size();
        if (log.write(bytes) != bytes.size()) {
            Say(reason, messages::LogNotWritten(path, FileErrorText(log)));
            log.resize(before);
            return false;
        }
        log.close();
        // The entry is in the log, but the reason tells that the log could not be renewed.
        if (!renewal.isEmpty()) {
            Say(reason, renewal);
            return false;
        }
        return true;
    } catch (const std::exception& e) {
        Say(reason, messages::LogNotWritten(path, QString::fromLocal8Bit(e.what())));
    } catch (...) {
        Say(reason, messages::LogNotWritten(path, messages::kUnknownFailure));
    }
    return false;
}

namespace {

// The entries of one log file, oldest first.
QStringList EntriesOf(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    const QStringList lines = QString::fromUtf8(file.readAll()).split(u'\n');
    QStringList entries;
    QStringList current;
    // Trailing empty lines are dropped: the separating line and the empty piece that splitting
    // after the last '\n' leaves; a block with nothing else is not an entry.
    const auto close = [&] {
        while (!current.isEmpty() && current.last().isEmpty()) current.removeLast();
        if (!current.isEmpty()) entries << current.join(u'\n');
        current.clear();
    };
    for (const QString& line : lines) {
        // Lines before the first header, if any, form an entry of their own.
        if (line.startsWith(QStringLiteral("==== "))) close();
        current << line;
    }
    close();
    return entries;
}

}  // namespace

QStringList ReadRunLog(const QString& workingDirectory) {
    QStringList newestFirst;
    // The current log is read before the older one, and each is reversed, so all entries come out
    // newest first; a missing file adds none.
    for (const char* name : {kRunLogName, kRunLogOlderName}) {
        QStringList entries = EntriesOf(QDir(workingDirectory).filePath(QString::fromLatin1(name)));
        std::reverse(entries.begin(), entries.end());
        newestFirst << entries;
    }
    return newestFirst;
}

}  // namespace puente
