/*
 * Tests of RunForward against a fresh temporary working directory: a real run writes six DBF
 * tables and a document record, a failed run leaves the directory byte for byte as it was, and
 * Staging::Recover finishes a commit cut short. Each test gets its own working directory (htemp_)
 * and documents folder (docs_), both removed with the fixture. FailingRun turns the Error a run
 * must throw into a value, so tests can check its kind, message and place. Tests take a Snapshot
 * before and after a run and compare the two. Many tests call ConvertSmall first, so old tables
 * exist to be backed up, replaced or protected.
 */
#include "forward/ForwardRun.h"

#include "common/Error.h"
#include "run/Staging.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

namespace puente {
namespace {

using test::ReadColumn;
using test::Snapshot;

// The six tables of a forward run, in the order the report lists them (checked against the row
// summary below); later tests iterate in this order and skip the first with mid(1).
const QStringList kTables = {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "DIASHORAST", "ASIGT"};

class ForwardRunTest : public ::testing::Test {
protected:
    void SetUp() override { small_ = QString(PUENTE_TEST_DATA) + "/forward/small.xml"; }
    QString Doc(const QString& name, const QByteArray& bytes) { return test::WriteFile(docs_.path(), name, bytes); }
    // Default options, so this is a real run that writes into htemp_, not a simulation.
    ForwardReport Run(const QString& document) { return RunForward(document, htemp_.path()); }
    // A run that must end by an error: the error.
    Error FailingRun(const QString& document) {
        // Any exception other than Error leaves this function and fails the test as an uncaught
        // exception.
        try {
            Run(document);
        } catch (const Error& e) {
            return e;
        }
        // ADD_FAILURE rather than FAIL, because FAIL only works in functions that return void and
        // this one must return an Error.
        ADD_FAILURE() << "the run did not fail";
        // Internal kind and an empty message, so the caller's own checks on kind and message also
        // fail instead of passing by chance.
        return Error(ErrorKind::Internal, QString());
    }
    // A first successful run, so that the working directory holds old tables.
    void ConvertSmall() { Run(small_); }

    // htemp_ is the working directory given to every run; docs_ holds the documents written by
    // Doc.
    QTemporaryDir htemp_, docs_;
    QString small_;
};

TEST_F(ForwardRunTest, ConvertsAndReportsEachTable) {
    const ForwardReport report = Run(small_);
    EXPECT_EQ(report.document, small_);
    EXPECT_EQ(report.workingDirectory, htemp_.path());
    for (const QString& t : kTables) EXPECT_TRUE(QFile::exists(htemp_.filePath(t + ".DBF"))) << t.toStdString();
    // LECT also appears for a centro with no subjects at all (see the test of an empty centro), so
    // that row comes from the conversion itself.
    EXPECT_EQ(ReadColumn(htemp_.path(), "ASIGNOMT", "COD"), (QStringList{"MAT", "LCyL", "LECT"}));
    EXPECT_EQ(ReadColumn(htemp_.path(), "PROFT", "NOMBRE"), (QStringList{"Pedro, García Ruiz", "Ana, Núñez"}));
    // A group with no tutor gets an empty TUTOR, not a missing row.
    EXPECT_EQ(ReadColumn(htemp_.path(), "GRUPOST", "TUTOR"), (QStringList{"ANA", ""}));
    EXPECT_EQ(ReadColumn(htemp_.path(), "ASIGT", "CASIG"), (QStringList{"MAT", "LCyL", "LECT"}));
    QStringList summary;
    for (const TableReport& t : report.tables) summary << QString("%1 %2").arg(t.table).arg(t.rows);
    // A table with no rows is still written and reported, as DIASHORAST with 0 shows.
    EXPECT_EQ(summary, (QStringList{"ASIGNOMT 3", "PROFT 2", "AULAT 2", "GRUPOST 2", "DIASHORAST 0", "ASIGT 3"}));
    // Nothing but the six tables, the record of their document and the lock
    // file is left behind.
    QStringList files = Snapshot(htemp_.path()).keys();
    // The lock file may or may not remain, so its removal is not counted; the document record must
    // be there exactly once.
    files.removeAll(".puente.lock");
    EXPECT_EQ(files.removeAll("puente-documento.json"), 1);
    // Once the lock file and the record are removed, six entries must remain, one for each table;
    // any stray staging or temporary file would push the count above six.
    EXPECT_EQ(files.size(), 6) << files.join(", ").toStdString();
}

struct NoInputCase {
    const char* name;
    // The marker exists because an empty string here means the documents folder itself (the "a
    // folder" case), not the empty path.
    QString document;  // relative to the documents folder; "@empty": the empty path
};
// Gives gtest the case's name in failure output, instead of the struct's raw bytes.
void PrintTo(const NoInputCase& c, std::ostream* os) { *os << c.name; }

class ForwardNoInput : public ForwardRunTest, public ::testing::WithParamInterface<NoInputCase> {};

TEST_P(ForwardNoInput, SaysNoExisteArchivoAndTouchesNothing) {
    const NoInputCase& c = GetParam();
    // docs_.filePath("") yields the folder's own path, so the third case runs on a directory.
    const QString document = c.document == "@empty" ? QString() : docs_.filePath(c.document);
    const Error error = FailingRun(document);
    EXPECT_EQ(error.kind(), ErrorKind::NoInput);
    EXPECT_EQ(error.message(), "No existe archivo");
    // The error's place keeps the path exactly as given, the empty one included.
    EXPECT_EQ(error.place().path, document);
    // Not even a lock file is made, so the missing document is found before the working directory
    // is touched.
    EXPECT_TRUE(Snapshot(htemp_.path()).isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Cases, ForwardNoInput,
                         ::testing::Values(NoInputCase{"nothing chosen", "@empty"},
                                           NoInputCase{"a name of no file", "falta.xml"}, NoInputCase{"a folder", ""}));

TEST_F(ForwardRunTest, TwoRunsOfOneDocumentGiveTheSameTables) {
    ConvertSmall();
    const QMap<QString, QByteArray> first = Snapshot(htemp_.path());
    ConvertSmall();
    // Same tables, but for the last-update date in the header (bytes 1-3);
    // the second run also keeps the first one's tables as a backup.
    QMap<QString, QByteArray> second = Snapshot(htemp_.path());
    // keys() returns a list built before the loop, so removing entries from the map inside the
    // loop does not disturb it.
    for (const QString& name : second.keys())
        if (name.startsWith("CopiasPuente/")) second.remove(name);
    ASSERT_EQ(first.keys(), second.keys());
    for (const QString& name : first.keys()) {
        QByteArray a = first[name], b = second[name];
        if (name.endsWith(".DBF")) {
            // Both headers get the same three placeholder bytes, so two runs on different days,
            // for example just before and just after midnight, still compare equal.
            a.replace(1, 3, "DDD");
            b.replace(1, 3, "DDD");
        }
        EXPECT_EQ(a, b) << name.toStdString();
    }
}

struct FailureCase {
    const char* name;
    ErrorKind kind;
    QByteArray document;
    QString messageStart;  // {doc}: the document's path
    QString messageEnd;
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ForwardFailure : public ForwardRunTest, public ::testing::WithParamInterface<FailureCase> {};

// A failed run must leave the directory as it was, including any index file a successful run would
// remove.
TEST_P(ForwardFailure, LeavesTheWorkingDirectoryAsItWas) {
    const FailureCase& c = GetParam();
    ConvertSmall();
    // A successful run drops old index files (see the letter-case test), so this one checks that a
    // failed run keeps them.
    test::WriteFile(htemp_.path(), "ASIGNOMT.MDX", "index of the old table");
    const QMap<QString, QByteArray> before = Snapshot(htemp_.path());
    const QString path = Doc("doc.xml", c.document);
    const Error error = FailingRun(path);
    EXPECT_EQ(error.kind(), c.kind) << KindName(error.kind());
    const QString& message = error.message();
    // Only the start and end are fixed, since the middle, such as the parser's own reason, may
    // vary; for BadValue cases messageStart holds no {doc}, so the replace changes nothing.
    EXPECT_TRUE(message.startsWith(test::Native(QString(c.messageStart).replace("{doc}", path))))
        << message.toStdString();
    EXPECT_TRUE(message.endsWith(c.messageEnd)) << message.toStdString();
    EXPECT_EQ(Snapshot(htemp_.path()), before);
}

// Even an empty file counts as not well-formed, and each case checks that the error kind matches
// the input: syntax, root element or field value.
INSTANTIATE_TEST_SUITE_P(
    Cases, ForwardFailure,
    ::testing::Values(
        FailureCase{"not well-formed", ErrorKind::NotWellFormed,
                    "<centro>\n<materias>\n<dmaterias abrev='A'>\n</centro>",
                    "El archivo '{doc}' no es un documento XML válido: ", "No se ha modificado ninguna tabla."},
        FailureCase{"empty file", ErrorKind::NotWellFormed, "",
                    "El archivo '{doc}' no es un documento XML válido: ", "No se ha modificado ninguna tabla."},
        FailureCase{"root not centro", ErrorKind::NotExchangeDocument, "<escuela><materias/></escuela>",
                    "El archivo '{doc}' no es un documento de intercambio de ZELTA: su elemento raíz es 'escuela' y "
                    "debería ser 'centro'.",
                    "'centro'."},
        FailureCase{
            "a capacity that is no whole number", ErrorKind::BadValue,
            "<centro><aulas><daula nombre='Aula 1' capacidad_alumnos='25 alumnos' codigo='A'/></aulas></centro>",
            "'25 alumnos' is not a valid integer value for field 'MAXALUM'", "'MAXALUM'"},
        FailureCase{
            "hours that are no number", ErrorKind::BadValue,
            "<centro><materias><dmaterias abrev='M' codigo='S'/></materias><grupos><dgrupo codigo='G'/></grupos>"
            "<asignaturas><dasignatura cgrupo='G' casig='S' nhoras='cuatro'/></asignaturas></centro>",
            "'cuatro' is not a valid floating point value", "value"}));

TEST_F(ForwardRunTest, NotWellFormedGivesLineAndColumn) {
    const QString path = Doc("roto.xml", "<centro>\n  <materias>\n</centro>\n");
    const Error error = FailingRun(path);
    EXPECT_TRUE(error.message().contains("(línea 3, columna")) << error.message().toStdString();
    EXPECT_EQ(error.place().path, path);
    EXPECT_EQ(error.place().line, 3);
    EXPECT_GT(error.place().column, 0);
}

TEST_F(ForwardRunTest, ACentroWithoutListsGivesEmptyTables) {
    // With no lists, ASIGNOMT still holds its single LECT row and the other five tables are
    // written empty.
    Run(Doc("vacio.xml", "<centro/>"));
    EXPECT_EQ(ReadColumn(htemp_.path(), "ASIGNOMT", "COD"), QStringList{"LECT"});
    for (const QString& t : kTables.mid(1)) EXPECT_TRUE(test::ReadRows(htemp_.path(), t).isEmpty()) << t.toStdString();
}

TEST_F(ForwardRunTest, ATableHeldByAnotherProgramStopsTheRun) {
    ConvertSmall();
    const QMap<QString, QByteArray> before = Snapshot(htemp_.path());
    // The lambda scopes the held table, so its destructor releases it before the snapshot below is
    // taken.
    const Error error = [&] {
        test::TableHeldElsewhere held(htemp_.path(), "GRUPOST", OpenMode::Exclusive);
        return FailingRun(small_);
    }();
    EXPECT_EQ(error.kind(), ErrorKind::HeldElsewhere);
    EXPECT_TRUE(error.message().contains("GRUPOST")) << error.message().toStdString();
    // Seen once the other program has ended: on Windows its exclusive open
    // keeps even readers out.
    EXPECT_EQ(Snapshot(htemp_.path()), before);
}

TEST_F(ForwardRunTest, ABackupThatCannotBeMadeStopsTheRunBeforeAnythingIsReplaced) {
    ConvertSmall();
    // A plain file takes the name of the backup folder, so the backup cannot be made.
    test::WriteFile(htemp_.path(), "CopiasPuente", "a file where the backups go");
    const QMap<QString, QByteArray> before = Snapshot(htemp_.path());
    const Error error = FailingRun(Doc("otro.xml", "<centro/>"));
    EXPECT_EQ(error.kind(), ErrorKind::InputOutput);
    EXPECT_EQ(error.message(), QString("No se pueden guardar copias de seguridad: '%1' no es una carpeta. No se ha "
                                       "modificado ninguna tabla.")
                                   .arg(test::Native(htemp_.filePath("CopiasPuente"))));
    // Not one table is replaced, because the backup is attempted before the commit.
    EXPECT_EQ(Snapshot(htemp_.path()), before);
    // No staging folder is left behind either.
    EXPECT_FALSE(QFileInfo::exists(htemp_.filePath(".puente-staging")));
}

TEST_F(ForwardRunTest, OldIndexesAndOtherLetterCaseFilesAreReplaced) {
    // Lower-case names stand for tables written by other means; the run must treat them as the
    // same tables.
    test::WriteFile(htemp_.path(), "proft.dbf", "an old table in lower case");
    test::WriteFile(htemp_.path(), "PROFT.MDX", "old index");
    test::WriteFile(htemp_.path(), "asigt.mdx", "old index");
    const ForwardReport report = Run(small_);
    QStringList files = Snapshot(htemp_.path()).keys();
    files.removeAll(".puente.lock");
    files.sort();
    // report.backup names the subfolder of CopiasPuente that this run's backup went into.
    const QString backup = "CopiasPuente/" + report.backup + "/";
    // Sorted with a case-sensitive comparison, so "CopiasPuente/..." falls between "AULAT" and
    // "DIASHORAST"; ASIGT has no backup because only its index existed before.
    EXPECT_EQ(files, (QStringList{"ASIGNOMT.DBF", "ASIGT.DBF", "AULAT.DBF", backup + "PROFT.DBF",
                                  backup + "descripcion.json", "DIASHORAST.DBF", "GRUPOST.DBF", "PROFT.DBF",
                                  "puente-documento.json"}));
    // The old table is kept, under the name of its table; old indexes are not.
    EXPECT_EQ(test::ReadFile(htemp_.filePath(backup + "PROFT.DBF")), "an old table in lower case");
}

TEST_F(ForwardRunTest, AnInterruptedCommitIsFinishedByTheNextRun) {
    ConvertSmall();
    const QMap<QString, QByteArray> old = Snapshot(htemp_.path());
    // The new set, as a committed staging folder that was moved half-way.
    QTemporaryDir other;
    // A second directory supplies a complete new set of tables, which differs from small.xml.
    RunForward(Doc("otro.xml", "<centro><materias><dmaterias abrev='NUEVA' codigo='N'/></materias></centro>"),
               other.path());
    const QString staging = htemp_.filePath(".puente-staging");
    QDir().mkpath(staging);
    // Every new table is staged and COMMIT lists all six, one per line, like a commit that was
    // already decided.
    for (const QString& t : kTables) QFile::copy(other.filePath(t + ".DBF"), staging + "/" + t + ".DBF");
    test::WriteFile(staging, "COMMIT", kTables.join('\n').toUtf8() + "\n");
    // ASIGNOMT stands as already moved into place, so Recover must move the other five and leave
    // this one.
    QFile::remove(htemp_.filePath("ASIGNOMT.DBF"));
    QFile::rename(staging + "/ASIGNOMT.DBF", htemp_.filePath("ASIGNOMT.DBF"));

    Staging::Recover(htemp_.path());
    EXPECT_FALSE(QFileInfo::exists(staging));
    for (const QString& t : kTables)
        EXPECT_EQ(test::ReadFile(htemp_.filePath(t + ".DBF")), test::ReadFile(other.filePath(t + ".DBF")))
            << t.toStdString();
    // The single new subject followed by LECT shows the new set, not the old one, is in place.
    EXPECT_EQ(ReadColumn(htemp_.path(), "ASIGNOMT", "COD"), (QStringList{"NUEVA", "LECT"}));
}

// The system's reason why a committed table cannot be put in place comes in
// Spanish, as every other reason does.
TEST_F(ForwardRunTest, ACommittedTableThatCannotBePutInPlaceSaysWhyInSpanish) {
    // Only a staging folder with a COMMIT file is set up; no run ever took place here.
    const QString staging = htemp_.filePath(".puente-staging");
    QDir().mkpath(staging);
    test::WriteFile(staging, "PROFT.DBF", "new table");
    test::WriteFile(staging, "COMMIT", "PROFT\n");
    // A folder takes the table's place and a file inside it keeps it from being empty, so Recover
    // cannot put PROFT there.
    QDir().mkpath(htemp_.filePath("PROFT.DBF"));  // a folder where the table goes
    test::WriteFile(htemp_.filePath("PROFT.DBF"), "inside", "x");
    try {
        Staging::Recover(htemp_.path());
        FAIL() << "no error";
    } catch (const Error& e) {
        // The system's "is a directory" reason reaches the message already in Spanish, after the
        // table and folder it concerns.
        EXPECT_EQ(e.message(), QString("No se pudo colocar la tabla 'PROFT' en la carpeta de trabajo '%1': es un "
                                       "directorio.")
                                   .arg(htemp_.path()));
    }
}

}  // namespace
}  // namespace puente
