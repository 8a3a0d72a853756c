// The record of the document the tables came from: its bytes, its reading
// (a committed, interrupted run's one first), the comparison of a chosen
// document with it, its way through a commit, a backup and a restore; and
// the run log read back newest first.
#include "run/DocumentRecord.h"

#include "common/Error.h"
#include "run/Backups.h"
#include "run/Restore.h"
#include "run/RunLog.h"
#include "run/Staging.h"
#include "support/TestSupport.h"

#include <QFileInfo>
#include <QTemporaryDir>

namespace puente {
namespace {

using test::Caught;
using test::ReadFile;
using test::WriteFile;

// SHA-256 of "abc" (FIPS 180-2, appendix B.1) and of "abd".
const QByteArray kAbc = "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad";
// "abd" has the same three bytes' length as "abc", so a record of one compared with the other
// keeps the size equal and leaves only the hash to tell them apart.
const QByteArray kAbd = "a52d159f262b2c6ddb724a61840befc36eb30c88877a4030b65cbe86298449c9";

// The record's file name in the working directory, which is also the name it is staged under and
// the name COMMIT lines refer to below.
const QString kRecord = kDocumentRecordName;
// Committed records get this time. It carries seconds, so the log lines below show them, while the
// refusal message shows only hours and minutes.
const QDateTime kExported(QDate(2026, 1, 10), QTime(9, 30, 5));

// A record made from a file on disk: the absolute path, the byte count (3 for "abc"), the hex
// digest, and no time. It then round-trips through its JSON bytes, and a missing file fails.
TEST(DocumentRecordTest, ADocumentIsRecordedByItsPathSizeAndSha256) {
    QTemporaryDir docs;
    const QString doc = WriteFile(docs.path(), "centro.xml", "abc");
    const DocumentRecord r = RecordOf(doc);
    // The document is compared with QFileInfo's absolute form, so the check holds whatever form
    // the temporary path takes.
    EXPECT_EQ(r.document, QFileInfo(doc).absoluteFilePath());
    EXPECT_EQ(r.size, 3);
    EXPECT_EQ(r.sha256, kAbc);
    // RecordOf reads only the document. A time is present only when the record is read back from a
    // commit, as the next test shows.
    EXPECT_FALSE(r.time.isValid());

    // The bytes list the keys alphabetically (documento, sha256, tamano), indented four spaces,
    // and end with a newline. They carry no time, which is why StageFile takes the time as a
    // separate argument.
    EXPECT_EQ(DocumentRecordBytes(r), "{\n    \"documento\": \"" + r.document.toUtf8() + "\",\n    \"sha256\": \"" +
                                          kAbc + "\",\n    \"tamano\": 3\n}\n");
    const std::optional<DocumentRecord> back = ParseDocumentRecord(DocumentRecordBytes(r));
    ASSERT_TRUE(back);
    EXPECT_EQ(back->document, r.document);
    EXPECT_EQ(back->size, 3);
    EXPECT_EQ(back->sha256, kAbc);

    // A document that does not exist fails with NoInput rather than yielding an empty record.
    const Error gone = Caught([&] { RecordOf(docs.filePath("falta.xml")); });
    EXPECT_EQ(gone.kind(), ErrorKind::NoInput);
}

// One input to ParseDocumentRecord and whether it must yield a record at all.
struct ParseCase {
    const char* name;
    QByteArray bytes;
    bool record;
};

// Lets gtest print the case's name in failure output instead of its raw fields.
void PrintTo(const ParseCase& c, std::ostream* os) { *os << c.name; }

class ParseRecord : public ::testing::TestWithParam<ParseCase> {};

TEST_P(ParseRecord, TakesOnlyAWholeRecord) {
    const ParseCase& c = GetParam();
    // Only presence is checked here; the fields of an accepted record are checked in the first
    // test.
    EXPECT_EQ(ParseDocumentRecord(c.bytes).has_value(), c.record);
}

// The hash as a quoted JSON string, spliced into the cases below.
const QByteArray kSha = '"' + kAbc + '"';
// "whole" puts sha256 last, unlike the written order, so key order does not matter, and uppercase
// hex is also accepted. The rejected cases are: no bytes, non-JSON text, a top-level array, a
// missing or empty documento, a size given as a string or below zero, and a hash that is not 64
// hex characters. Names are numbered because these case names contain spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, ParseRecord,
    ::testing::Values(
        ParseCase{"whole", "{\"documento\":\"/d/c.xml\",\"tamano\":3,\"sha256\":" + kSha + "}", true},
        ParseCase{"sha256 in capitals",
                  "{\"documento\":\"/d/c.xml\",\"tamano\":3,\"sha256\":\"" + kAbc.toUpper() + "\"}", true},
        ParseCase{"empty file", "", false}, ParseCase{"not JSON", "documento=/d/c.xml", false},
        ParseCase{"a list", "[1, 2]", false}, ParseCase{"no document", "{\"tamano\":3,\"sha256\":" + kSha + "}", false},
        ParseCase{"empty document", "{\"documento\":\"\",\"tamano\":3,\"sha256\":" + kSha + "}", false},
        ParseCase{"size as text", "{\"documento\":\"/d\",\"tamano\":\"3\",\"sha256\":" + kSha + "}", false},
        ParseCase{"negative size", "{\"documento\":\"/d\",\"tamano\":-1,\"sha256\":" + kSha + "}", false},
        ParseCase{"short sha256", "{\"documento\":\"/d\",\"tamano\":3,\"sha256\":\"ba7816bf\"}", false},
        ParseCase{"sha256 not hexadecimal",
                  "{\"documento\":\"/d\",\"tamano\":3,\"sha256\":\"" + QByteArray(64, 'g') + "\"}", false}),
    [](const auto& info) { return "Case" + std::to_string(info.index); });

// A record put in place by a commit, as the forward run does it; its time
// is `time` when valid.
void CommitRecord(const QString& dir, const DocumentRecord& record, const QDateTime& time = QDateTime()) {
    // Commit({}) replaces no table; only the staged record is put in place.
    Staging staging(dir);
    staging.StageFile(kRecord, DocumentRecordBytes(record), time);
    staging.Commit({});
}

// Builds a record by hand, so its path need not exist on disk. Its time stays invalid.
DocumentRecord Recorded(const QString& path, qint64 size, const QByteArray& sha256) {
    DocumentRecord r;
    r.document = path;
    r.size = size;
    r.sha256 = sha256;
    return r;
}

TEST(DocumentRecordTest, TheRecordIsReadWithItsTimeAndNothingElseCounts) {
    QTemporaryDir htemp;
    // An empty working directory reads as no record: std::nullopt, not an error.
    EXPECT_FALSE(ReadDocumentRecord(htemp.path()));
    CommitRecord(htemp.path(), Recorded("/docs/centro.xml", 3, kAbc), kExported);
    std::optional<DocumentRecord> r = ReadDocumentRecord(htemp.path());
    ASSERT_TRUE(r);
    EXPECT_EQ(r->document, "/docs/centro.xml");
    // The time read back equals the one given to StageFile, even though the JSON bytes hold none.
    EXPECT_EQ(r->time, kExported);

    // Unparsable bytes, and a folder of the record's name, both read as no record rather than
    // failing.
    WriteFile(htemp.path(), kRecord, "not a record");
    EXPECT_FALSE(ReadDocumentRecord(htemp.path()));
    QFile::remove(htemp.filePath(kRecord));
    QDir(htemp.path()).mkdir(kRecord);
    EXPECT_FALSE(ReadDocumentRecord(htemp.path()));
}

// A committed run that was interrupted before its record was put in place
// (or removed): its record is the one that counts.
TEST(DocumentRecordTest, ACommittedRunsRecordCountsBeforeItIsInPlace) {
    QTemporaryDir htemp;
    CommitRecord(htemp.path(), Recorded("/docs/viejo.xml", 3, kAbc));
    // The test builds an interrupted commit by hand: the staged new record plus a COMMIT file
    // whose ARCHIVO line marks it to be put in place, while the older committed record is still in
    // place.
    const QString staging = htemp.filePath(".puente-staging");
    QDir().mkpath(staging);
    WriteFile(staging, kRecord, DocumentRecordBytes(Recorded("/docs/nuevo.xml", 3, kAbd)));
    WriteFile(staging, "COMMIT", "ARCHIVO " + kRecord.toUtf8() + "\n");
    // Even before recovery, reading prefers the pending record over the one in place.
    EXPECT_EQ(ReadDocumentRecord(htemp.path())->document, "/docs/nuevo.xml");
    // PendingFile names the staged copy of a file that the COMMIT will put in place.
    EXPECT_EQ(Staging::PendingFile(htemp.path(), kRecord), QDir(staging).filePath(kRecord));

    // Recover finishes the commit: the record moves into place and the staging folder goes. The
    // record read is the same as before recovery.
    Staging::Recover(htemp.path());
    EXPECT_EQ(ReadDocumentRecord(htemp.path())->document, "/docs/nuevo.xml");
    EXPECT_FALSE(QFileInfo::exists(staging));

    QDir().mkpath(staging);
    // A BORRAR line marks the record for removal. While that is pending, the record reads as
    // absent and PendingFile returns an empty string, even though the file is still in place.
    WriteFile(staging, "COMMIT", "BORRAR " + kRecord.toUtf8() + "\n");
    EXPECT_FALSE(ReadDocumentRecord(htemp.path()));
    EXPECT_EQ(Staging::PendingFile(htemp.path(), kRecord), QString());
    Staging::Recover(htemp.path());
    EXPECT_FALSE(QFileInfo::exists(htemp.filePath(kRecord)));
}

// A COMMIT file that names another file than one of the working directory's
// own (a path) is not followed.
TEST(DocumentRecordTest, ACommitNeverReachesOutsideTheWorkingDirectory) {
    QTemporaryDir base;
    const QString htemp = base.filePath("HTEMP");
    // The sub folder lets the COMMIT name a staged file through a path.
    QDir().mkpath(htemp + "/.puente-staging/sub");
    const QString outside = WriteFile(base.path(), "fuera.txt", "keep");
    WriteFile(htemp + "/.puente-staging/sub", "x", "staged");
    // Both lines name a path rather than a plain file name: a removal one level up, and a move
    // from a subfolder.
    WriteFile(htemp + "/.puente-staging", "COMMIT", "BORRAR ../fuera.txt\nARCHIVO sub/x\n");
    Staging::Recover(htemp);
    // Neither line is followed: the outside file keeps its bytes and sub/x is not moved. Recovery
    // still ends by removing the staging folder.
    EXPECT_EQ(ReadFile(outside), "keep");
    EXPECT_FALSE(QFileInfo::exists(htemp + "/x"));
    EXPECT_FALSE(QFileInfo::exists(htemp + "/.puente-staging"));
}

// The comparison of a chosen document with the record.
struct CheckCase {
    const char* name;
    const char* recordedAs;  // the recorded document's name in the documents folder; "" no record
    QByteArray recorded;     // its bytes when recorded
    const char* chosen;      // the chosen document's name
    QByteArray chosenBytes;  // its bytes now
    // Whether check.differs() must be true, and so whether RequireExportedDocument must refuse.
    bool differs;
};

void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class CheckDocument : public ::testing::TestWithParam<CheckCase> {};

TEST_P(CheckDocument, TheSameDocumentIsTheSameBytes) {
    const CheckCase& c = GetParam();
    QTemporaryDir htemp, docs;
    // With no record, recordedAs is "", and this path is used only in branches that need a record.
    const QString recorded = docs.filePath(c.recordedAs);
    if (*c.recordedAs) {
        WriteFile(docs.path(), c.recordedAs, c.recorded);
        // The record hashes the bytes as they are now. The chosen file, written next, may
        // overwrite the same name with other bytes (the_same_name_changed_since), and the record
        // keeps the old hash.
        CommitRecord(htemp.path(), RecordOf(recorded), kExported);
    }
    const QString chosen = WriteFile(docs.path(), c.chosen, c.chosenBytes);
    const DocumentCheck check = CheckExportedDocument(chosen, htemp.path());
    EXPECT_EQ(check.chosen, chosen);
    EXPECT_EQ(check.exported.has_value(), *c.recordedAs != 0);
    // In the rows, a difference follows the bytes, not the name: a renamed copy with equal bytes
    // passes, "abd" of equal size is refused, and with no record there is nothing to differ from.
    EXPECT_EQ(check.differs(), c.differs);
    if (check.exported) {
        EXPECT_EQ(check.exported->document, QFileInfo(recorded).absoluteFilePath());
        EXPECT_EQ(check.exported->time, kExported);
    }

    // Only a differing check is refused; a missing record lets the run go on.
    if (!c.differs) {
        EXPECT_NO_THROW(RequireExportedDocument(check));
        return;
    }
    const Error e = Caught([&] { RequireExportedDocument(check); });
    EXPECT_EQ(e.kind(), ErrorKind::NotExportedDocument);
    // The date is written day/month/year and the time as hours:minutes, with the path in the
    // system's separators.
    const QString start = QString(
                              "Las tablas de Horalis de la carpeta de trabajo se exportaron el 10/01/2026 a las "
                              "09:30 desde el documento '%1', ")
                              .arg(test::Native(QFileInfo(recorded).absoluteFilePath()));
    // The ending is chosen by path: the same path means the document changed, and another path
    // names the chosen one.
    const QString middle = recorded == chosen
                               ? QString("que ha cambiado desde entonces.")
                               : QString("y el documento elegido, '%1', es otro.").arg(test::Native(chosen));
    EXPECT_EQ(e.message(), start + middle + " No se ha escrito nada.");
}

// These case names are letters and underscores only, so they can serve directly as gtest parameter
// names.
INSTANTIATE_TEST_SUITE_P(
    Cases, CheckDocument,
    ::testing::Values(CheckCase{"no_record", "", "", "centro.xml", "abc", false},
                      CheckCase{"the_same_document", "centro.xml", "abc", "centro.xml", "abc", false},
                      CheckCase{"the_same_bytes_renamed", "centro.xml", "abc", "copia de centro.xml", "abc", false},
                      CheckCase{"another_document_of_the_same_size", "centro.xml", "abc", "otro.xml", "abd", true},
                      CheckCase{"another_document_of_another_size", "centro.xml", "abc", "otro.xml", "abcd", true},
                      CheckCase{"the_same_name_changed_since", "centro.xml", "abc", "centro.xml", "abd", true}),
    [](const auto& info) { return std::string(info.param.name); });

// What a forward run does with the tables and the record: each table of
// `tables` replaced by "<tag> <table>", the old ones backed up, and the
// record of `document` put in place at `time`. Returns the backup's name.
QString Export(const QString& dir, const QString& tag, const DocumentRecord& document, const QDateTime& time,
               const QStringList& tables = {"ASIGNOMT", "PROFT"}) {
    // The new tables are written into the staging folder. The backup is prepared before the record
    // is staged and committed, so it takes the tables, and the record, that the commit replaces.
    Staging staging(dir);
    for (const QString& t : tables) WriteFile(staging.directory(), t + ".DBF", (tag + " " + t).toUtf8());
    // The description carries the new document's path, but the backup's origin, checked in the
    // next test, comes from the record being replaced.
    const QString backup = staging.PrepareBackup(
        tables, BackupDescription{time, document.document, "puente", kBackupReasonForward, QString()});
    staging.StageFile(kRecord, DocumentRecordBytes(document), time);
    staging.Commit(tables);
    return backup;
}

// A restore puts back the record of the tables it puts back, with its time,
// and the restore of the backup it made undoes both.
TEST(DocumentRecordTest, ARestoreBringsBackTheRecordOfItsTables) {
    QTemporaryDir htemp;
    const QDateTime first(QDate(2026, 1, 9), QTime(8, 0, 0)), second(QDate(2026, 1, 10), QTime(10, 15, 30));
    // The first export makes record A. The second backs up A's tables, along with record A as the
    // backup's origin.
    Export(htemp.path(), "a", Recorded("/docs/a.xml", 3, kAbc), first);
    const QByteArray recordA = ReadFile(htemp.filePath(kRecord));
    const QString backupOfA = Export(htemp.path(), "b", Recorded("/docs/b.xml", 3, kAbd), second);
    const QByteArray recordB = ReadFile(htemp.filePath(kRecord));

    const std::optional<BackupInfo> backup = FindBackup(htemp.path(), backupOfA);
    // The origin keeps the replaced record's document, hash and time.
    ASSERT_TRUE(backup && backup->origin);
    EXPECT_EQ(backup->origin->document, "/docs/a.xml");
    EXPECT_EQ(backup->origin->sha256, kAbc);
    EXPECT_EQ(backup->origin->time, first);

    // The restore puts back A's tables and the exact bytes of record A, with A's time.
    // restored.backup names the backup the restore itself made of state B.
    const RestoreReport restored = RestoreBackup(htemp.path(), backupOfA, "ventana");
    EXPECT_EQ(ReadFile(htemp.filePath("PROFT.DBF")), "a PROFT");
    EXPECT_EQ(ReadFile(htemp.filePath(kRecord)), recordA);
    EXPECT_EQ(ReadDocumentRecord(htemp.path())->time, first);
    ASSERT_TRUE(restored.origin);
    EXPECT_EQ(restored.origin->document, "/docs/a.xml");

    // Restoring that backup returns state B entirely, tables, record bytes and time, so a restore
    // can itself be undone.
    RestoreBackup(htemp.path(), restored.backup, "ventana");
    EXPECT_EQ(ReadFile(htemp.filePath("PROFT.DBF")), "b PROFT");
    EXPECT_EQ(ReadFile(htemp.filePath(kRecord)), recordB);
    EXPECT_EQ(ReadDocumentRecord(htemp.path())->time, second);
}

// A backup that records no document (made before the record, or of tables
// another program wrote) leaves no record behind its restore.
TEST(DocumentRecordTest, ARestoreOfABackupWithoutRecordRemovesTheRecord) {
    QTemporaryDir htemp;
    // The tables are written without any record, so the export's backup has nothing to keep as
    // origin, and its descripcion.json carries no "origen" key.
    WriteFile(htemp.path(), "ASIGNOMT.DBF", "other ASIGNOMT");
    WriteFile(htemp.path(), "PROFT.DBF", "other PROFT");
    const QString backupOfOther = Export(htemp.path(), "b", Recorded("/docs/b.xml", 3, kAbd), kExported);
    const std::optional<BackupInfo> backup = FindBackup(htemp.path(), backupOfOther);
    ASSERT_TRUE(backup);
    EXPECT_FALSE(backup->origin);
    EXPECT_FALSE(ReadFile(BackupsFolder(htemp.path()) + "/" + backupOfOther + "/descripcion.json").contains("origen"));

    // Putting back tables that came with no record removes the current record, and the report's
    // origin is empty.
    const RestoreReport restored = RestoreBackup(htemp.path(), backupOfOther, "puente");
    EXPECT_EQ(ReadFile(htemp.filePath("PROFT.DBF")), "other PROFT");
    EXPECT_FALSE(QFileInfo::exists(htemp.filePath(kRecord)));
    EXPECT_FALSE(restored.origin);
    // Its own backup keeps the record it replaced.
    EXPECT_EQ(FindBackup(htemp.path(), restored.backup)->origin->document, "/docs/b.xml");
}

// A folder where the record goes stops the commit before anything moves.
TEST(DocumentRecordTest, AFolderInTheRecordsPlaceStopsTheCommit) {
    QTemporaryDir htemp;
    WriteFile(htemp.path(), "PROFT.DBF", "old PROFT");
    // The folder stands in the place where the commit must put the record file.
    QDir(htemp.path()).mkdir(kRecord);
    const QMap<QString, QByteArray> before = test::Snapshot(htemp.path());
    const Error e = Caught([&] { Export(htemp.path(), "new", Recorded("/docs/b.xml", 3, kAbd), kExported); });
    // An InputOutput error whose message names the record's path and asks for the folder to be
    // removed.
    EXPECT_EQ(e.kind(), ErrorKind::InputOutput);
    EXPECT_EQ(e.message(), QString("No se puede escribir el archivo '%1': no es un archivo. Quítelo de la carpeta de "
                                   "trabajo y vuelva a intentarlo.")
                               .arg(test::Native(htemp.filePath(kRecord))));
    // The working directory is byte-for-byte as it was (PROFT kept, no staging left), and no
    // backup is listed.
    EXPECT_EQ(test::Snapshot(htemp.path()), before);
    EXPECT_EQ(ListBackups(htemp.path()).size(), 0);
}

TEST(RunLogReadTest, EntriesComeNewestFirstFromBothFiles) {
    QTemporaryDir htemp;
    // With no log files, the result is an empty list, not an error.
    EXPECT_EQ(ReadRunLog(htemp.path()), QStringList());
    // puente.log.1 holds the older entries, and puente.log the newer ones.
    WriteFile(htemp.path(), "puente.log.1",
              "==== 1 | exportar | puente\nResultado: finalizado\n\n"
              "==== 2 | importar | ventana\nResultado: error\nError: x\n\n");
    WriteFile(htemp.path(), "puente.log",
              "==== 3 | restaurar | ventana\nResultado: finalizado\n\n"
              "==== 4 | exportar | puente\nResultado: sin entrada\n\n");
    // Entries are split at their blank lines and lose the trailing blank line. They come in
    // reverse order across both files: the last entry of puente.log first, the first entry of
    // puente.log.1 last.
    EXPECT_EQ(ReadRunLog(htemp.path()), (QStringList{"==== 4 | exportar | puente\nResultado: sin entrada",
                                                     "==== 3 | restaurar | ventana\nResultado: finalizado",
                                                     "==== 2 | importar | ventana\nResultado: error\nError: x",
                                                     "==== 1 | exportar | puente\nResultado: finalizado"}));
}

// The log's entries of a return run say what the comparison found.
TEST(RunLogReadTest, AReturnRunsEntrySaysWhatTheCheckFound) {
    // The checks are built by hand: none without a record, then one record read as the same bytes
    // and as other bytes.
    DocumentCheck none;
    none.chosen = "/docs/centro.xml";
    DocumentCheck other = none;
    other.exported = Recorded("/docs/a.xml", 3, kAbc);
    other.exported->time = kExported;
    other.sameBytes = false;
    DocumentCheck same = other;
    same.sameBytes = true;

    const auto lines = [](const DocumentCheck& check) {
        RunLogEntry entry;
        AddDocumentCheck(entry, check);
        return entry.summary;
    };
    // Without a record, the summary is a single line saying so.
    EXPECT_EQ(lines(none), QStringList{"Documento exportado: sin registro"});
    // With a record, the line gives the native path, the time with seconds, and the verdict taken
    // from sameBytes.
    EXPECT_EQ(lines(same),
              QStringList{"Documento exportado: " + test::Native("/docs/a.xml") + " (10/01/2026 09:30:05), el mismo"});
    EXPECT_EQ(lines(other),
              QStringList{"Documento exportado: " + test::Native("/docs/a.xml") + " (10/01/2026 09:30:05), otro documento"});

    // A cancelled return run still logs the check's line, after its document and outcome lines.
    // Its time is fixed so that the header, in year-month-day form, can be compared.
    RunLogEntry cancelled = CancelledLogEntry("/docs/centro.xml", "ventana", other);
    cancelled.time = kExported;
    EXPECT_EQ(RunLogText(cancelled),
              "==== 2026-01-10 09:30:05 | importar | ventana\n"
              "Documento: " + test::Native("/docs/centro.xml") + "\n"
              "Resultado: cancelado\n"
              "Documento exportado: " + test::Native("/docs/a.xml") + " (10/01/2026 09:30:05), otro documento\n"
              "\n");
}

}  // namespace
}  // namespace puente
