/*
 * Runs the forward conversion of an exchange document into the working directory's tables, either
 * for real or as a simulation. Both paths check the document and the working directory, load the
 * document's elements, and run RunConversions into a directory of their own. A simulation converts
 * into a temporary folder and compares the result with the current tables. A real run takes the
 * working directory's lock, converts into staging, prepares a backup, stages the document record
 * and commits the tables.
 */
#include "forward/ForwardRun.h"

#include "common/Messages.h"
#include "exchange/Document.h"
#include "forward/Conversions.h"
#include "forward/TableChanges.h"
#include "run/DocumentRecord.h"
#include "run/ExchangeInput.h"
#include "run/Staging.h"
#include "run/WorkingDirectoryLock.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace puente {

void CheckForwardInput(const QString& document) {
    if (!FileExists(document)) throw messages::NoForwardDocument(document);
}

namespace {

// Returns a report marked simulated. Each table's notes also get the currentProblem that
// CompareTables found for the table of the same name. The temporary folder and everything
// converted into it are removed when `aside` goes out of scope.
ForwardReport Simulate(const Document& loaded, const QString& document, const QString& workingDirectory) {
    const QStringList tables = ForwardTableNames();
    // Nothing is created in the working directory, not even when it is
    // missing: a run would create it, a simulation only says so.
    if (QFileInfo(workingDirectory).isDir()) CheckTablesFree(workingDirectory, tables);
    QTemporaryDir aside;
    if (!aside.isValid()) throw messages::SimulationFolderNotCreated(aside.errorString());

    ForwardReport report;
    report.document = document;
    report.workingDirectory = workingDirectory;
    report.simulated = true;
    RunConversions(ForwardContext{loaded, aside.path()}, report);
    report.changes = CompareTables(tables, aside.path(), workingDirectory);
    for (const TableChanges& changes : report.changes)
        if (!changes.currentProblem.isEmpty())
            for (TableReport& table : report.tables)
                if (table.table == changes.table) table.notes << changes.currentProblem;
    return report;
}

}  // namespace

ForwardReport RunForward(const QString& document, const QString& workingDirectory, const ForwardOptions& options) {
    CheckForwardInput(document);
    RequireWorkingDirectory(workingDirectory);
    const std::unique_ptr<Document> loaded = LoadExchangeDocument(document, Reading::ElementsOnly);
    // A simulation returns here, before the working directory's lock is taken or anything is
    // staged.
    if (options.simulate) return Simulate(*loaded, document, workingDirectory);
    // Which document the tables come from, recorded beside them.
    const DocumentRecord record = RecordOf(document);

    WorkingDirectoryLock lock(workingDirectory);
    const QStringList tables = ForwardTableNames();
    CheckTablesFree(workingDirectory, tables);
    Staging staging(workingDirectory);

    ForwardReport report;
    report.document = document;
    report.workingDirectory = workingDirectory;
    RunConversions(ForwardContext{*loaded, staging.directory()}, report);

    // A null QDateTime is the unset time; BackupDescriptionBytes replaces such a time with the
    // current one.
    report.backup = staging.PrepareBackup(
        tables, BackupDescription{QDateTime(), document, options.frontEnd, kBackupReasonForward, QString()});
    staging.StageFile(QString::fromLatin1(kDocumentRecordName), DocumentRecordBytes(record));
    // The tables are checked again right before Commit, so the check made before the conversions
    // and the backup is not relied on alone.
    CheckTablesFree(workingDirectory, tables);
    staging.Commit(tables);
    return report;
}

}  // namespace puente
