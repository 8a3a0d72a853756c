// The backups of the replaced tables: made with the commit, byte for byte,
// named by the second, twenty kept, whole or absent after an interruption;
// and the restore that puts them back, itself undone by another restore.
#include "run/Backups.h"

#include "common/Error.h"
#include "run/Restore.h"
#include "run/Staging.h"
#include "support/Privileges.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <functional>
#include <vector>

namespace puente {
namespace {

using test::ReadFile;
using test::Snapshot;
using test::WriteFile;

// The six tables a forward run replaces. Backups list their tables in this order.
const QStringList kSet = {"ASIGNOMT", "PROFT", "AULAT", "GRUPOST", "DIASHORAST", "ASIGT"};
// Named 20260110-093005 when it is the first backup in that second.
const QDateTime kTime(QDate(2026, 1, 10), QTime(9, 30, 5));

using test::Caught;

// The files of the working directory but its backups.
QMap<QString, QByteArray> Tables(const QString& dir) {
    QMap<QString, QByteArray> files = Snapshot(dir);
    for (const QString& name : files.keys())
        if (name.startsWith("CopiasPuente/") || name == ".puente.lock") files.remove(name);
    return files;
}

// The tables of one backup (its description left out).
QMap<QString, QByteArray> BackupTables(const QString& dir, const QString& name) {
    QMap<QString, QByteArray> files = Snapshot(BackupsFolder(dir) + "/" + name);
    // The description holds the time, document and reason, which the tests check through
    // ListBackups instead.
    files.remove("descripcion.json");
    return files;
}

// What a forward run does with its tables: each of `tables` replaced by
// "<tag> <table>", the old ones backed up. Returns the backup's name.
QString Replace(const QString& dir, const QString& tag, const QDateTime& time = kTime,
                const QStringList& tables = kSet) {
    Staging staging(dir);
    // Fake table contents such as "new PROFT", so each set can be told apart by its bytes.
    for (const QString& t : tables) WriteFile(staging.directory(), t + ".DBF", (tag + " " + t).toUtf8());
    // The backup is prepared before the commit that replaces the tables. An empty name means there
    // was no old table to back up.
    const QString backup = staging.PrepareBackup(
        tables, BackupDescription{time, "/docs/" + tag + ".xml", "puente", kBackupReasonForward, QString()});
    staging.Commit(tables);
    return backup;
}

void WriteSet(const QString& dir, const QString& tag, const QStringList& tables = kSet) {
    // Writes the set straight into the folder, with no staging and no backup.
    for (const QString& t : tables) WriteFile(dir, t + ".DBF", (tag + " " + t).toUtf8());
}

// A real table of `rows` rows, as a backup counts them.
void WriteTable(const QString& dir, const QString& name, int rows) {
    // A real table with `rows` records, so the backup's row count can be checked; WriteSet's files
    // count as -1.
    Table t(dir, name);
    t.CreateTable({{"COD", FieldKind::Character, 10}});
    t.Open(OpenMode::Exclusive);
    for (int i = 0; i < rows; ++i) {
        t.Append();
        t.FieldByName("COD").SetAsString(QString::number(i));
        t.Post();
    }
}

TEST(BackupTest, HoldsTheReplacedTablesByteForByteAndDescribesThem) {
    QTemporaryDir htemp;
    // ASIGNOMT is a real table of 3 rows; the other files are plain bytes.
    WriteTable(htemp.path(), "ASIGNOMT", 3);
    // Saved in lower case; the backup holds it as PROFT.DBF.
    WriteFile(htemp.path(), "proft.dbf", "old teachers, lower case");
    WriteFile(htemp.path(), "AULAT.DBF", "old rooms");
    // SOLUC is not in the set and is neither backed up nor replaced.
    WriteFile(htemp.path(), "SOLUC.DBF", "not of the set");
    const QByteArray subjects = ReadFile(htemp.filePath("ASIGNOMT.DBF"));
    const QString name = Replace(htemp.path(), "new");

    EXPECT_EQ(name, "20260110-093005");
    const QMap<QString, QByteArray> held = BackupTables(htemp.path(), name);
    // Only the tables that existed are held; DIASHORAST, GRUPOST and ASIGT had no old version.
    EXPECT_EQ(held,
              (QMap<QString, QByteArray>{
                  {"ASIGNOMT.DBF", subjects}, {"AULAT.DBF", "old rooms"}, {"PROFT.DBF", "old teachers, lower case"}}));
    EXPECT_EQ(ReadFile(htemp.filePath("PROFT.DBF")), "new PROFT");
    // Also holds on a case-insensitive file system, where both names reach one file.
    EXPECT_FALSE(QFileInfo::exists(htemp.filePath("proft.dbf")) && !QFileInfo::exists(htemp.filePath("PROFT.DBF")));

    const QList<BackupInfo> list = ListBackups(htemp.path());
    ASSERT_EQ(list.size(), 1);
    EXPECT_EQ(list[0].name, name);
    EXPECT_EQ(list[0].time, kTime);
    EXPECT_EQ(list[0].document, "/docs/new.xml");
    EXPECT_EQ(list[0].frontEnd, "puente");
    EXPECT_EQ(list[0].reason, "exportar");
    QStringList tables;
    for (const BackupTable& t : list[0].tables) tables << QString("%1 %2").arg(t.table).arg(t.rows);
    // In the order of the set; a file that is no table has no rows to count.
    EXPECT_EQ(tables, (QStringList{"ASIGNOMT 3", "PROFT -1", "AULAT -1"}));
}

TEST(BackupTest, ARunWithNoOldTablesMakesNone) {
    QTemporaryDir htemp;
    WriteFile(htemp.path(), "SOLUC.DBF", "not of the set");
    // With no old table of the set, no backup name is returned and CopiasPuente is not even
    // created.
    EXPECT_EQ(Replace(htemp.path(), "first"), "");
    EXPECT_FALSE(QFileInfo::exists(BackupsFolder(htemp.path())));
    EXPECT_TRUE(ListBackups(htemp.path()).isEmpty());
}

TEST(BackupTest, RunsInOneSecondAreNumbered) {
    QTemporaryDir htemp;
    WriteSet(htemp.path(), "v1");
    QStringList names;
    // Three runs at the same kTime: the first takes the plain name, and later ones add -2 and -3.
    for (const char* tag : {"v2", "v3", "v4"}) names << Replace(htemp.path(), tag);
    EXPECT_EQ(names, (QStringList{"20260110-093005", "20260110-093005-2", "20260110-093005-3"}));
    QStringList listed;
    for (const BackupInfo& b : ListBackups(htemp.path())) listed << b.name;
    // Listed newest first, by number within the second.
    EXPECT_EQ(listed, (QStringList{"20260110-093005-3", "20260110-093005-2", "20260110-093005"}));
    // Each holds the set that its run replaced.
    EXPECT_EQ(BackupTables(htemp.path(), "20260110-093005")["PROFT.DBF"], "v1 PROFT");
    EXPECT_EQ(BackupTables(htemp.path(), "20260110-093005-3")["PROFT.DBF"], "v3 PROFT");
}

TEST(BackupTest, NamesAreOrderedByTimeThenNumber) {
    QTemporaryDir htemp;
    const QString root = BackupsFolder(htemp.path());
    // Malformed entries are not backups and are not listed: "notas", a date with a missing digit,
    // "..", and a hidden name. "-10" is ordered after "-9" by number, not by text.
    for (const char* name : {"20260110-093005-9", "20260110-093005-10", "20260110-093005", "20251231-235959",
                             "20260110-093006", "notas", "2026011-093005", "..", ".20260110-093007.borrar"})
        QDir().mkpath(root + "/" + name);
    QStringList listed;
    for (const BackupInfo& b : ListBackups(htemp.path())) listed << b.name;
    EXPECT_EQ(listed, (QStringList{"20260110-093006", "20260110-093005-10", "20260110-093005-9", "20260110-093005",
                                   "20251231-235959"}));
    // The number is the first one free from 2, even though -9 and -10 exist.
    EXPECT_EQ(NewBackupName(root, kTime), "20260110-093005-2");
    // Two seconds later the plain name is free, because the hidden ".20260110-093007.borrar" does
    // not count as taken.
    EXPECT_EQ(NewBackupName(root, kTime.addSecs(2)), "20260110-093007");
}

TEST(BackupTest, TheTwentyNewestAreKept) {
    QTemporaryDir htemp;
    WriteSet(htemp.path(), "v0");
    QDir().mkpath(BackupsFolder(htemp.path()) + "/notas");  // not a backup: left alone
    QStringList made;
    // kKeptBackups + 2 runs, one second apart, so the two oldest backups must be removed.
    for (int i = 1; i <= kKeptBackups + 2; ++i) made << Replace(htemp.path(), QString("v%1").arg(i), kTime.addSecs(i));
    QStringList listed;
    for (const BackupInfo& b : ListBackups(htemp.path())) listed << b.name;
    // The two oldest are gone, and the rest are listed newest first.
    QStringList newest = made.mid(2);
    std::reverse(newest.begin(), newest.end());
    EXPECT_EQ(listed, newest);
    QStringList left = QDir(BackupsFolder(htemp.path())).entryList(QDir::Dirs | QDir::Hidden | QDir::NoDotAndDotDot);
    left.removeAll("notas");
    EXPECT_EQ(left.size(), kKeptBackups) << left.join(", ").toStdString();
    // The oldest kept is the one made by the third run: it holds the second set.
    EXPECT_EQ(BackupTables(htemp.path(), made[2])["ASIGT.DBF"], "v2 ASIGT");
}

// Folder modes r-xr-xr-x and rwxr-xr-x.
constexpr QFile::Permissions kMode0555 = QFile::ReadOwner | QFile::ExeOwner | QFile::ReadGroup | QFile::ExeGroup |
                                         QFile::ReadOther | QFile::ExeOther;
// The folder mode restored after a test so the temporary directory can be deleted.
constexpr QFile::Permissions kMode0755 = kMode0555 | QFile::WriteOwner;

struct CannotCase {
    const char* name;
    std::function<void(const QString& dir)> prepare;
    // True when the case depends on file permissions, which the root user is not refused by; the
    // test is skipped there.
    bool bypassedByRoot;
};
void PrintTo(const CannotCase& c, std::ostream* os) { *os << c.name; }

class BackupCannotBeMade : public ::testing::TestWithParam<CannotCase> {};

TEST_P(BackupCannotBeMade, StopsTheRunBeforeAnythingIsReplaced) {
    const CannotCase& c = GetParam();
    // Skipped when the process is not refused by file permissions, since the unwritable-folder
    // case would then not fail.
    if (c.bypassedByRoot && test::RootPassesFilePermissions()) GTEST_SKIP() << "root is not refused by file permissions";
    QTemporaryDir htemp;
    WriteSet(htemp.path(), "old");
    c.prepare(htemp.path());
    const QMap<QString, QByteArray> before = Snapshot(htemp.path());
    // Entry names are compared as well as contents, so no staging folder or other entry may be
    // left.
    const QStringList entries = QDir(htemp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const Error e = Caught([&] { Replace(htemp.path(), "new"); });
    // Write access is given back before the checks, so the temporary directory can be removed
    // whatever they find.
    QFile::setPermissions(BackupsFolder(htemp.path()), kMode0755);
    EXPECT_EQ(e.kind(), ErrorKind::InputOutput);
    // The run fails before any table is replaced, and the message says so at its end.
    EXPECT_TRUE(e.message().endsWith("No se ha modificado ninguna tabla.")) << e.message().toStdString();
    EXPECT_EQ(Snapshot(htemp.path()), before);
    EXPECT_EQ(QDir(htemp.path()).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), entries);
}

const std::vector<CannotCase> kCannotCases = {
    {"CopiasPuente is a file", [](const QString& d) { WriteFile(d, "CopiasPuente", "x"); }, false},
#ifndef _WIN32  // a symbolic link and a folder mode, as POSIX systems have them
    {"CopiasPuente is a link to nowhere", [](const QString& d) { QFile::link(d + "/nowhere", d + "/CopiasPuente"); },
     false},
    {"CopiasPuente may not be written",
     [](const QString& d) {
         // An existing CopiasPuente made read-only, so no backup folder can be created inside it.
         QDir().mkpath(BackupsFolder(d));
         QFile::setPermissions(BackupsFolder(d), kMode0555);
     },
     true},
#endif
};

INSTANTIATE_TEST_SUITE_P(Cases, BackupCannotBeMade, ::testing::ValuesIn(kCannotCases),
                         [](const ::testing::TestParamInfo<CannotCase>& info) {
                             // Parameter names are indices, since googletest allows only letters,
                             // digits and underscores there and the case names have spaces.
                             return "Case" + std::to_string(info.index);
                         });

// A committed staging folder as a run leaves it when it is interrupted
// after its COMMIT file: the backup still staged, ASIGNOMT already moved.
struct InterruptedCase {
    const char* name;
    bool committed;
    // An earlier backup that recovery must keep in both outcomes.
    bool otherBackup;  // CopiasPuente already holds an earlier backup
};
void PrintTo(const InterruptedCase& c, std::ostream* os) { *os << c.name; }

class InterruptedCommit : public ::testing::TestWithParam<InterruptedCase> {};

// Builds a staging folder as an interruption leaves it. The staged backup and the new PROFT and
// AULAT are inside it. When committed, COMMIT lists the tables and the backup, and ASIGNOMT has
// already been moved into place.
TEST_P(InterruptedCommit, LeavesTheBackupWholeOrAbsent) {
    const InterruptedCase& c = GetParam();
    QTemporaryDir htemp;
    const QString dir = htemp.path();
    WriteSet(dir, "old", {"PROFT", "AULAT"});
    if (c.otherBackup) {
        QDir().mkpath(BackupsFolder(dir) + "/20250101-000000");
        WriteFile(BackupsFolder(dir) + "/20250101-000000", "PROFT.DBF", "older");
    }
    const QString staging = dir + "/.puente-staging";
    const QString staged = staging + "/CopiasPuente/20260110-093005";
    QDir().mkpath(staged);
    WriteSet(staged, "old", {"PROFT", "AULAT"});
    WriteSet(staging, "new", {"PROFT", "AULAT"});
    if (c.committed) {
        // The COPIA line names the staged backup that recovery must move into CopiasPuente when it
        // completes the commit.
        WriteFile(staging, "COMMIT", "ASIGNOMT\nPROFT\nAULAT\nCOPIA 20260110-093005\n");
        WriteFile(dir, "ASIGNOMT.DBF", "new ASIGNOMT");
    }
    // Committed: the commit is finished. Not committed: the old tables are kept and the staged
    // backup is dropped. Either way the staging folder is removed.
    Staging::Recover(dir);

    EXPECT_FALSE(QFileInfo::exists(staging));
    QStringList listed;
    for (const BackupInfo& b : ListBackups(dir)) listed << b.name;
    if (c.committed) {
        EXPECT_EQ(ReadFile(dir + "/PROFT.DBF"), "new PROFT");
        EXPECT_EQ(ReadFile(dir + "/AULAT.DBF"), "new AULAT");
        EXPECT_EQ(BackupTables(dir, "20260110-093005"),
                  (QMap<QString, QByteArray>{{"AULAT.DBF", "old AULAT"}, {"PROFT.DBF", "old PROFT"}}));
        EXPECT_EQ(listed.first(), "20260110-093005");
    } else {
        EXPECT_EQ(ReadFile(dir + "/PROFT.DBF"), "old PROFT");
        EXPECT_FALSE(listed.contains("20260110-093005"));
    }
    EXPECT_EQ(listed.contains("20250101-000000"), c.otherBackup);
    // CopiasPuente exists afterwards only if a backup was moved in or one was already there.
    EXPECT_EQ(QFileInfo::exists(BackupsFolder(dir)), c.committed || c.otherBackup);
}

INSTANTIATE_TEST_SUITE_P(Cases, InterruptedCommit,
                         ::testing::Values(InterruptedCase{"committed, first backup", true, false},
                                           InterruptedCase{"committed, beside another", true, true},
                                           InterruptedCase{"not committed, first backup", false, false},
                                           InterruptedCase{"not committed, beside another", false, true}),
                         [](const ::testing::TestParamInfo<InterruptedCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

TEST(RestoreTest, PutsTheTablesBackByteForByteAndIsUndoneByAnotherRestore) {
    QTemporaryDir htemp;
    const QString dir = htemp.path();
    WriteSet(dir, "A");
    // GRUPOST becomes a real two-row table, so the restore's row counts include a real count.
    WriteTable(dir, "GRUPOST", 2);
    const QMap<QString, QByteArray> setA = Tables(dir);
    const QString first = Replace(dir, "B");
    const QMap<QString, QByteArray> setB = Tables(dir);

    // An empty name restores the newest backup. The tables it replaces are backed up first.
    const RestoreReport restore = RestoreBackup(dir, QString(), "ventana");  // the newest
    EXPECT_EQ(restore.restored, first);
    // Set A is back byte for byte, and nothing is removed, because the backup held all six tables.
    EXPECT_EQ(Tables(dir), setA);
    EXPECT_TRUE(restore.removed.isEmpty());
    QStringList tables;
    for (const BackupTable& t : restore.tables) tables << QString("%1 %2").arg(t.table).arg(t.rows);
    EXPECT_EQ(tables, (QStringList{"ASIGNOMT -1", "PROFT -1", "AULAT -1", "GRUPOST 2", "DIASHORAST -1", "ASIGT -1"}));
    // The tables it replaced are a backup of their own, described as a restore's.
    ASSERT_FALSE(restore.backup.isEmpty());
    const QList<BackupInfo> list = ListBackups(dir);
    ASSERT_EQ(list.size(), 2);
    EXPECT_EQ(list[0].name, restore.backup);
    EXPECT_EQ(list[0].reason, "restaurar");
    EXPECT_EQ(list[0].restored, first);
    EXPECT_EQ(list[0].frontEnd, "ventana");
    // The backup restored is still there, whole.
    EXPECT_EQ(BackupTables(dir, first), setA);

    // Restoring the restore's own backup brings back set B. That restore in turn backs up set A.
    const RestoreReport undo = RestoreBackup(dir, restore.backup);
    EXPECT_EQ(undo.restored, restore.backup);
    EXPECT_EQ(Tables(dir), setB);
    EXPECT_EQ(BackupTables(dir, undo.backup), setA);
    EXPECT_FALSE(QFileInfo::exists(dir + "/.puente-staging"));
}

TEST(RestoreTest, RemovesTheTablesThatTheBackupLacksAndCopiesRatherThanLinks) {
    QTemporaryDir htemp;
    const QString dir = htemp.path();
    // Only two tables of the set exist before the forward run, so its backup holds just these two.
    WriteSet(dir, "A", {"ASIGNOMT", "PROFT"});
    WriteFile(dir, "SOLUC.DBF", "Horalis' own");
    const QString first = Replace(dir, "B");
    const QMap<QString, QByteArray> setB = Tables(dir);

    const RestoreReport restore = RestoreBackup(dir, first);
    // The tables the backup lacks are removed, and named in the set's order. SOLUC is not of the
    // set and is kept.
    EXPECT_EQ(restore.removed, (QStringList{"AULAT", "GRUPOST", "DIASHORAST", "ASIGT"}));
    EXPECT_EQ(Tables(dir),
              (QMap<QString, QByteArray>{
                  {"ASIGNOMT.DBF", "A ASIGNOMT"}, {"PROFT.DBF", "A PROFT"}, {"SOLUC.DBF", "Horalis' own"}}));
    // Horalis writes its tables in place: the backup must not change with them.
    {
        // Writing into the restored table in place must not reach the backup, which shows the
        // restore copied the file instead of linking it.
        QFile table(dir + "/PROFT.DBF");
        ASSERT_TRUE(table.open(QIODevice::ReadWrite));
        table.write("Z");
    }
    EXPECT_EQ(BackupTables(dir, first)["PROFT.DBF"], "A PROFT");

    // The backup made by the restore brings the removed tables back along with set B.
    RestoreBackup(dir, restore.backup);
    EXPECT_EQ(Tables(dir), setB);
}

struct NoBackupCase {
    const char* name;
    // The backup name asked for; empty means the newest.
    QString name_;    // the backup asked for
    bool withBackup;  // the working directory holds one backup
    QString message;  // {dir}: the working directory
};
void PrintTo(const NoBackupCase& c, std::ostream* os) { *os << c.name; }

class RestoreNoInput : public ::testing::TestWithParam<NoBackupCase> {};

TEST_P(RestoreNoInput, SaysSoAndChangesNothing) {
    const NoBackupCase& c = GetParam();
    QTemporaryDir htemp;
    // HTEMP is only created when the case makes a backup, so the other cases run on a missing
    // working directory.
    const QString dir = htemp.filePath("HTEMP");
    if (c.withBackup) {
        QDir().mkpath(dir);
        WriteSet(dir, "A");
        Replace(dir, "B");
    }
    const QMap<QString, QByteArray> before = Snapshot(htemp.path());
    // Every case is refused with NoInput, and the message shows the working directory in native
    // form.
    const Error e = Caught([&] { RestoreBackup(dir, c.name_); });
    EXPECT_EQ(e.kind(), ErrorKind::NoInput);
    EXPECT_EQ(e.message(), QString(c.message).replace("{dir}", test::Native(dir)));
    EXPECT_EQ(Snapshot(htemp.path()), before);
    // The run must not create a missing working directory.
    EXPECT_EQ(QFileInfo::exists(dir), c.withBackup);  // a missing working directory is not made
}

// A relative path that leads to an existing backup is still refused with the same message as an
// unknown name, so only plain backup names are accepted.
INSTANTIATE_TEST_SUITE_P(
    Cases, RestoreNoInput,
    ::testing::Values(
        NoBackupCase{"no backup at all", "", false, "No hay copias de seguridad en la carpeta de trabajo '{dir}'."},
        NoBackupCase{"a name of no backup", "20990101-000000", true,
                     "No existe la copia de seguridad '20990101-000000' en la carpeta de trabajo '{dir}'."},
        NoBackupCase{"a path instead of a name", "../HTEMP/CopiasPuente/20260110-093005", true,
                     "No existe la copia de seguridad '../HTEMP/CopiasPuente/20260110-093005' en la carpeta de "
                     "trabajo '{dir}'."},
        NoBackupCase{"a named backup where there is none", "20260110-093005", false,
                     "No existe la copia de seguridad '20260110-093005' en la carpeta de trabajo '{dir}'."}),
    [](const ::testing::TestParamInfo<NoBackupCase>& info) { return "Case" + std::to_string(info.index); });

}  // namespace
}  // namespace puente
