// The backups dialog, opened by the window's "Copias de seguridad…" and
// driven through the window's dialog seam: the list, the changes since a
// backup, the restore (byte for byte, undone by a second one, refused while
// Horalis holds a table), the folder and the run log; its keyboard, its
// size at 96 and 192 dots per inch, and its boxes.
#include "AppTestSupport.h"

#include "app/Translations.h"
#include "forward/ForwardRun.h"
#include "run/DocumentRecord.h"
#include "run/Restore.h"
#include "run/RunLog.h"

#include <QApplication>
#include <QHeaderView>
#include <QLabel>
#include <QMenu>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QScreen>
#include <QScrollBar>
#include <QTest>
#include <QTranslator>
#include <QTreeWidget>

#include <functional>

namespace puente {
namespace {

using test::ReadFile;
using test::Snapshot;
using test::WriteFile;

// Two small schools: B renames subject M1, drops M2 and adds M3.
const QByteArray kSchoolA =
    "<centro><materias><dmaterias abrev='MAT' nombre='Matemáticas' codigo='M1'/>"
    "<dmaterias abrev='LEN' nombre='Lengua' codigo='M2'/></materias>"
    "<profesores><profesor abrev='ANA' nombre='Ana' codigo='P1'/></profesores></centro>";
// Compared with kSchoolA, subject M1 has a new nombre, M2 is gone and M3 is new, while teacher P1
// is identical. The changes tests therefore expect one added, one removed and one changed element
// in ASIGNOMT, and none in PROFT.
const QByteArray kSchoolB =
    "<centro><materias><dmaterias abrev='MAT' nombre='Matemáticas II' codigo='M1'/>"
    "<dmaterias abrev='FIS' nombre='Física' codigo='M3'/></materias>"
    "<profesores><profesor abrev='ANA' nombre='Ana' codigo='P1'/></profesores></centro>";
// The "Filas por tabla" text that the list shows for a backup of either school, since both export
// the same row counts. Its line break makes a list row two lines tall, which the sizing test
// checks.
const QString kRows = "ASIGNOMT 3, PROFT 1, AULAT 0,\nGRUPOST 0, DIASHORAST 0, ASIGT 0";

// The form in which the dialog, its questions and its texts show a backup's time. Expected strings
// are built with it from the BackupInfo, so they match to the second.
QString Shown(const QDateTime& time) { return time.toString("dd/MM/yyyy HH:mm:ss"); }

// Each test exports one or both schools into the fixture's temporary working directory, then
// drives the dialog. An export that finds tables already there backs them up first, so exports of
// A, B and A leave two backups.
class BackupsTest : public test::WindowFixture {
protected:
    // The documents live in docs_, apart from the working directory, so the full paths that
    // tooltips, summaries and the run log show are distinct from the tables' folder.
    void SetUp() override {
        a_ = WriteFile(docs_.path(), "a.xml", kSchoolA);
        b_ = WriteFile(docs_.path(), "b.xml", kSchoolB);
    }
    // Runs the forward run directly, not through the window. `frontEnd` is the name that the
    // list's "Programa" column later shows for the backup this run makes.
    void Export(const QString& document, const char* frontEnd) {
        RunForward(document, htemp_.path(), ForwardOptions{false, frontEnd});
    }
    // The six tables and the record of their document, byte for byte.
    QMap<QString, QByteArray> Tables() const {
        // Only top-level files are matched, so the backups folder inside the working directory and
        // the log are not part of the comparison.
        QMap<QString, QByteArray> files;
        for (const QString& name : QDir(htemp_.path()).entryList({"*.DBF", "*.json"}, QDir::Files))
            files.insert(name, ReadFile(htemp_.filePath(name)));
        return files;
    }
    // The working directory but its log (which a restore, even a refused
    // one, writes to) and the lock.
    QMap<QString, QByteArray> Everything() const {
        // A refused restore can still be compared whole against an earlier call, apart from the
        // two files it may touch.
        QMap<QString, QByteArray> files = Snapshot(htemp_.path());
        files.remove("puente.log");
        files.remove(".puente.lock");
        return files;
    }
    // Opens the backups dialog from the window, shown, and runs `drive` on it.
    void WithDialog(const std::function<void(BackupsDialog&)>& drive) {
        auto form = MakeWindow({});
        form->show();
        bool driven = false;
        dialogs_.onBackups = [&](BackupsDialog& dialog) {
            // The seam hands the dialog over unshown. Showing it and waiting for exposure gives
            // focus, keys and geometry a real window to act on.
            dialog.show();
            EXPECT_TRUE(QTest::qWaitForWindowExposed(&dialog));
            drive(dialog);
            driven = true;
        };
        QTest::mouseClick(form->BCopias, Qt::LeftButton);
        // `driven` proves the click reached the dialog. The log's first entry proves no other
        // dialog came before it, and the cursor check proves the window leaves no override cursor
        // set.
        EXPECT_TRUE(driven);
        EXPECT_EQ(dialogs_.log.value(0), "backups");
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
    // An index past the end gives an empty list, so a missing row fails the comparison instead of
    // dereferencing null.
    static QStringList Row(const BackupsDialog& d, int row) {
        QStringList texts;
        const QTreeWidgetItem* item = d.ListaCopias->topLevelItem(row);
        for (int c = 0; item && c < d.ListaCopias->columnCount(); ++c) texts << item->text(c);
        return texts;
    }
    static void Select(BackupsDialog& d, int row) { d.ListaCopias->setCurrentItem(d.ListaCopias->topLevelItem(row)); }

    QString a_, b_;
};

TEST_F(BackupsTest, ListsTheBackupsNewestFirst) {
    // The first export finds no tables, so it backs nothing up.
    Export(a_, "puente");
    Export(b_, "ventana");  // backs up A's tables
    Export(a_, "puente");   // backs up B's tables
    // The list is newest first, so last() is the oldest backup: the one B's export made of A's
    // tables.
    const QString older = ListBackups(htemp_.path()).last().name;
    // The restore first backs up the current tables (from the third export) as the third and
    // newest backup.
    RestoreBackup(htemp_.path(), older, "ventana");  // backs up A's tables again
    const QList<BackupInfo> backups = ListBackups(htemp_.path());
    ASSERT_EQ(backups.size(), 3);

    WithDialog([&](BackupsDialog& d) {
        EXPECT_EQ(d.windowTitle(), "Copias de seguridad de las tablas");
        QStringList header;
        for (int c = 0; c < d.ListaCopias->columnCount(); ++c) header << d.ListaCopias->headerItem()->text(c);
        EXPECT_EQ(header, (QStringList{"Fecha y hora", "Documento", "Programa", "Motivo", "Filas por tabla"}));
        EXPECT_EQ(d.LabelCopias->text(),
                  "Copias de seguridad de las tablas de Horalis en " +
                      QDir::toNativeSeparators(htemp_.filePath("CopiasPuente")) +
                      ", de la más reciente a la más antigua. Cada una guarda las tablas que reemplazó una exportación "
                      "o una restauración.");
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 3);
        // The document and program are those of the run that made the backup, not of the tables it
        // holds. Row 1 holds B's tables yet shows a.xml, and a restore has no document, hence "—".
        EXPECT_EQ(Row(d, 0), (QStringList{Shown(backups[0].time), "—", "ventana", "restauración", kRows}));
        EXPECT_EQ(Row(d, 1), (QStringList{Shown(backups[1].time), "a.xml", "puente", "exportación", kRows}));
        EXPECT_EQ(Row(d, 2), (QStringList{Shown(backups[2].time), "b.xml", "ventana", "exportación", kRows}));
        // The whole path, the backup's name and the backup a restore put back, on hovering.
        EXPECT_EQ(d.ListaCopias->topLevelItem(1)->toolTip(1), QDir::toNativeSeparators(a_));
        EXPECT_EQ(d.ListaCopias->topLevelItem(2)->toolTip(0), backups[2].name);
        // Row 0 was made by the restore at the start of this test, which put back backups[2], the
        // oldest.
        EXPECT_EQ(d.ListaCopias->topLevelItem(0)->toolTip(3),
                  "Antes de restaurar la copia del " + Shown(backups[2].time));
        // The newest is selected.
        EXPECT_EQ(d.selectedBackup()->name, backups[0].name);
    });
}

TEST_F(BackupsTest, WithoutBackupsThereIsNothingToSeeOrRestore) {
    WithDialog([&](BackupsDialog& d) {
        EXPECT_EQ(d.ListaCopias->topLevelItemCount(), 0);
        EXPECT_EQ(d.LabelCopias->text(),
                  "No hay copias de seguridad en " + QDir::toNativeSeparators(htemp_.filePath("CopiasPuente")) + ".");
        EXPECT_FALSE(d.BVerCambios->isEnabled());
        EXPECT_FALSE(d.BRestaurar->isEnabled());
        // These two stay enabled with an empty list, since neither needs a selected backup.
        EXPECT_TRUE(d.BAbrirCarpeta->isEnabled());
        EXPECT_TRUE(d.BVerRegistro->isEnabled());
        // Qt delivers no click to a disabled button, so the log after the dialog must hold nothing
        // beyond "backups".
        QTest::mouseClick(d.BRestaurar, Qt::LeftButton);
        QTest::mouseClick(d.BVerCambios, Qt::LeftButton);
    });
    EXPECT_EQ(dialogs_.log, QStringList{"backups"});
}

// What the tables now hold that the backup did not, as --simular lists it,
// matched by the ZELTA identifier.
TEST_F(BackupsTest, VerCambiosListsWhatTheTablesNowHoldThatTheBackupDidNot) {
    Export(a_, "puente");
    Export(b_, "ventana");
    // Two exports leave one backup, holding A's tables, while the tables now hold B's.
    const BackupInfo backup = ListBackups(htemp_.path()).first();
    // The dialog selects the newest backup when it opens, so no row is chosen before the click.
    WithDialog([&](BackupsDialog& d) { QTest::mouseClick(d.BVerCambios, Qt::LeftButton); });
    ASSERT_EQ(dialogs_.log, (QStringList{"backups", "text:Cambios desde la copia del " + Shown(backup.time)}));
    // Elements are listed added first, then removed, then changed, and a changed line names the
    // fields that differ.
    EXPECT_EQ(dialogs_.texts.value(0).split('\n'),
              (QStringList{"Lo que las tablas actuales tienen y la copia de seguridad del " + Shown(backup.time) +
                               " (" + backup.name + ") no tenía, elemento a elemento, por el identificador de ZELTA:",
                           "+ añadido, - quitado, ~ cambiado (con los campos que difieren)", "",
                           "ASIGNOMT: 3 filas en la copia, 3 ahora; 1 añadidos, 1 quitados, 1 cambiados",
                           "  + M3 (Física)", "  - M2 (Lengua)", "  ~ M1 (Matemáticas II): NOMBRE",
                           "PROFT: 1 filas en la copia, 1 ahora; 0 añadidos, 0 quitados, 0 cambiados",
                           "AULAT: 0 filas en la copia, 0 ahora; 0 añadidos, 0 quitados, 0 cambiados",
                           "GRUPOST: 0 filas en la copia, 0 ahora; 0 añadidos, 0 quitados, 0 cambiados",
                           "DIASHORAST: 0 filas en la copia, 0 ahora; 0 añadidos, 0 quitados, 0 cambiados",
                           "ASIGT: 0 filas en la copia, 0 ahora; 0 añadidos, 0 quitados, 0 cambiados"}));
}

// Tables that one side lacks, and a backup that holds the same as the tables.
struct ChangesCase {
    // Also the test's name, through PrintTo and the name generator, so it must be a valid test
    // name: letters, digits and underscores.
    const char* name;
    // Applied after the backup exists: to the working directory to change the current tables, or
    // to the backup's folder to change the copy.
    std::function<void(const QString& htemp, const QString& backup)> change;
    QStringList wanted;  // lines after the introduction, its legend and an empty line
};

// Makes googletest print a failing case by its name rather than by its bytes.
void PrintTo(const ChangesCase& c, std::ostream* os) { *os << c.name; }

class VerCambiosCases : public BackupsTest, public ::testing::WithParamInterface<ChangesCase> {};

TEST_P(VerCambiosCases, SayWhatDiffers) {
    const ChangesCase& c = GetParam();
    // Exporting the same document twice leaves one backup equal to the current tables, so each
    // case starts from "no differences".
    Export(a_, "puente");
    Export(a_, "puente");
    const BackupInfo backup = ListBackups(htemp_.path()).first();
    c.change(htemp_.path(), backup.path);
    // The list is read again so that the BackupInfo describes the backup as the change left it.
    const BackupInfo reread = ListBackups(htemp_.path()).first();
    // "@reason": why the table engine refuses the backup's PROFT.
    QStringList wanted = c.wanted;
    if (!wanted.filter("@reason").isEmpty()) {
        // The engine's own message is captured by opening the damaged table the same way, so the
        // expected line follows whatever wording the engine throws.
        const QString reason = test::Caught([&] {
                                   Table proft(reread.path, "PROFT");
                                   proft.Open(OpenMode::Shared);
                               }).message();
        wanted.replaceInStrings("@reason", reason);
    }
    // Called directly, without a window, so each case checks only the text that Ver cambios would
    // show.
    EXPECT_EQ(BackupChangesLines(htemp_.path(), reread).mid(3), wanted);
}

// The end of a table's line when nothing in it differs.
const QString kSame = "0 añadidos, 0 quitados, 0 cambiados";
// Only the_same_tables closes with an empty line and the no-differences sentence. A missing table
// gets a line of its own, and a backup table that is missing or unreadable makes every current
// element count as added.
INSTANTIATE_TEST_SUITE_P(
    Cases, VerCambiosCases,
    ::testing::Values(
        ChangesCase{
            "the_same_tables", [](const QString&, const QString&) {},
            QStringList{
                "ASIGNOMT: 3 filas en la copia, 3 ahora; " + kSame, "PROFT: 1 filas en la copia, 1 ahora; " + kSame,
                "AULAT: 0 filas en la copia, 0 ahora; " + kSame, "GRUPOST: 0 filas en la copia, 0 ahora; " + kSame,
                "DIASHORAST: 0 filas en la copia, 0 ahora; " + kSame, "ASIGT: 0 filas en la copia, 0 ahora; " + kSame,
                "", "No hay diferencias: las tablas actuales tienen lo mismo que la copia."}},
        ChangesCase{"a_table_gone_since", [](const QString& h, const QString&) { QFile::remove(h + "/PROFT.DBF"); },
                    QStringList{"ASIGNOMT: 3 filas en la copia, 3 ahora; " + kSame,
                                "PROFT: está en la copia (1 filas) y ahora no existe",
                                "AULAT: 0 filas en la copia, 0 ahora; " + kSame,
                                "GRUPOST: 0 filas en la copia, 0 ahora; " + kSame,
                                "DIASHORAST: 0 filas en la copia, 0 ahora; " + kSame,
                                "ASIGT: 0 filas en la copia, 0 ahora; " + kSame}},
        ChangesCase{
            "a_table_the_backup_lacks", [](const QString&, const QString& b) { QFile::remove(b + "/PROFT.DBF"); },
            QStringList{
                "ASIGNOMT: 3 filas en la copia, 3 ahora; " + kSame, "PROFT: no está en la copia; ahora tiene 1 filas",
                "  + P1 (Ana,)", "AULAT: 0 filas en la copia, 0 ahora; " + kSame,
                "GRUPOST: 0 filas en la copia, 0 ahora; " + kSame, "DIASHORAST: 0 filas en la copia, 0 ahora; " + kSame,
                "ASIGT: 0 filas en la copia, 0 ahora; " + kSame}},
        ChangesCase{"a_damaged_table_in_the_backup",
                    [](const QString&, const QString& b) { WriteFile(b, "PROFT.DBF", "\x03"); },
                    QStringList{"ASIGNOMT: 3 filas en la copia, 3 ahora; " + kSame,
                                "PROFT: 0 filas en la copia, 1 ahora; 1 añadidos, 0 quitados, 0 cambiados",
                                "  La tabla de la copia no se puede leer (@reason): todos sus elementos cuentan como "
                                "añadidos.",
                                "  + P1 (Ana,)", "AULAT: 0 filas en la copia, 0 ahora; " + kSame,
                                "GRUPOST: 0 filas en la copia, 0 ahora; " + kSame,
                                "DIASHORAST: 0 filas en la copia, 0 ahora; " + kSame,
                                "ASIGT: 0 filas en la copia, 0 ahora; " + kSame}}),
    [](const auto& info) { return std::string(info.param.name); });

// A restore puts back the backup's tables and the record of their document
// byte for byte, and the restore of the backup it made undoes it.
TEST_F(BackupsTest, RestaurarPutsTheBackupBackByteForByteAndIsUndoneByASecondRestore) {
    // The first export makes no backup, so tablesOfA is taken before any backup exists.
    Export(a_, "ventana");
    const QMap<QString, QByteArray> tablesOfA = Tables();
    Export(b_, "ventana");
    const QMap<QString, QByteArray> tablesOfB = Tables();
    ASSERT_NE(tablesOfA, tablesOfB);
    // The newest and only backup, made by B's export, holds A's tables.
    const BackupInfo backupOfA = ListBackups(htemp_.path()).first();
    // Confirms both restores. Without these answers the scripted Ask answers no and nothing would
    // be restored.
    dialogs_.asks = {true, true};

    WithDialog([&](BackupsDialog& d) {
        // The newest backup is selected on opening, so this click restores backupOfA.
        QTest::mouseClick(d.BRestaurar, Qt::LeftButton);
        EXPECT_EQ(Tables(), tablesOfA);
        // The list now begins with the backup of what the restore replaced.
        ASSERT_EQ(d.ListaCopias->topLevelItemCount(), 2);
        EXPECT_EQ(Row(d, 0).value(3), "restauración");
        // After a restore the selection moves to the backup the restore just made, so the next
        // click undoes it.
        EXPECT_EQ(d.selectedBackup(), &d.backups().first());
        QTest::mouseClick(d.BRestaurar, Qt::LeftButton);
        // Restoring that new backup brings B's tables back, and the restore makes a third backup
        // of A's tables.
        EXPECT_EQ(Tables(), tablesOfB);
        EXPECT_EQ(d.ListaCopias->topLevelItemCount(), 3);
    });

    // Expected: "backups", then a question and a summary message for each of the two restores.
    ASSERT_EQ(dialogs_.log.size(), 5) << dialogs_.log.join('\n').toStdString();
    EXPECT_EQ(dialogs_.log[1], "ask:¿Restaurar la copia de seguridad del " + Shown(backupOfA.time) + " (" +
                                   backupOfA.name + ")?\n\nSus tablas reemplazarán a las de la carpeta de trabajo " +
                                   QDir::toNativeSeparators(htemp_.path()) +
                                   ". Antes, las tablas actuales se guardarán en una copia de seguridad nueva, de modo "
                                   "que podrá deshacer la restauración restaurando esa copia.");
    // The summary is the message's text after its prefix, one line per item.
    const QStringList summary = dialogs_.log[2].mid(QString("message:").size()).split('\n');
    EXPECT_EQ(summary.value(0), "Copia restaurada: " + backupOfA.name);
    EXPECT_TRUE(summary.contains("ASIGNOMT: 3 filas")) << summary.join('|').toStdString();
    // The last line names the document the restored tables came from and when they were exported,
    // taken from the backup's origin record.
    EXPECT_EQ(summary.last(), "Documento de las tablas restauradas: " + QDir::toNativeSeparators(a_) +
                                  " (exportadas el " + Shown(backupOfA.origin->time) + ")");
    EXPECT_TRUE(dialogs_.log[3].startsWith("ask:")) << dialogs_.log[3].toStdString();
    EXPECT_TRUE(dialogs_.log[4].startsWith("message:Copia restaurada: ")) << dialogs_.log[4].toStdString();

    // Both restores are in the run log, as the window's.
    const QStringList entries = ReadRunLog(htemp_.path());
    // Only the two restores are entries: the exports here ran through RunForward directly, and the
    // log holds none of them.
    ASSERT_EQ(entries.size(), 2);
    // ReadRunLog gives the newest entry first, so entries[1] is the first restore, the one that
    // put back backupOfA, run as "ventana".
    EXPECT_TRUE(entries[1].startsWith("==== ") && entries[1].section('\n', 0, 0).endsWith("| restaurar | ventana"));
    EXPECT_TRUE(entries[1].contains("\nCopia de seguridad restaurada: " + backupOfA.name + "\n"));
}

TEST_F(BackupsTest, ACancelledRestoreChangesNothing) {
    Export(a_, "ventana");
    Export(b_, "ventana");
    const QMap<QString, QByteArray> before = Snapshot(htemp_.path());
    WithDialog([&](BackupsDialog& d) {
        // Space on the focused button clicks it. The empty asks script then answers the question's
        // second button, so the restore is cancelled.
        d.BRestaurar->setFocus();
        QTest::keyClick(d.BRestaurar, Qt::Key_Space);
    });
    ASSERT_EQ(dialogs_.log.size(), 2);
    EXPECT_TRUE(dialogs_.log[1].startsWith("ask:¿Restaurar la copia")) << dialogs_.log[1].toStdString();
    // The full snapshot, log included: a cancelled restore writes not even the run log.
    EXPECT_EQ(Snapshot(htemp_.path()), before);
}

// A table held by Horalis: said as the runs say it, and nothing changes.
TEST_F(BackupsTest, ATableHeldByHoralisStopsTheRestoreWithNothingChanged) {
    Export(a_, "ventana");
    Export(b_, "ventana");
    const QMap<QString, QByteArray> before = Everything();
    dialogs_.asks = {true};
    WithDialog([&](BackupsDialog& d) {
        // The table is held only while this object lives, that is, during the click below.
        test::TableHeldElsewhere held(htemp_.path(), "GRUPOST", OpenMode::Exclusive);
        QTest::mouseClick(d.BRestaurar, Qt::LeftButton);
        // The list still has one row, so the refused restore made no backup of its own.
        EXPECT_EQ(d.ListaCopias->topLevelItemCount(), 1);
    });
    ASSERT_EQ(dialogs_.log.size(), 3);
    EXPECT_EQ(dialogs_.log[2], "error:La tabla 'GRUPOST' (" + QDir::toNativeSeparators(htemp_.filePath("GRUPOST.DBF")) +
                                   ") está en uso por otro programa. Cierre Horalis u otro programa que la tenga "
                                   "abierta y vuelva a intentarlo.");
    // Everything ignores the log, which the refused restore does write: a single entry whose
    // result is error.
    EXPECT_EQ(Everything(), before);
    const QStringList entries = ReadRunLog(htemp_.path());
    ASSERT_EQ(entries.size(), 1);
    EXPECT_TRUE(entries[0].contains("\nResultado: error\n")) << entries[0].toStdString();
}

// A backup removed since the list was read (by `puente` or by hand).
TEST_F(BackupsTest, ABackupGoneSinceTheListWasReadIsSaidAndTheListReadAgain) {
    Export(a_, "ventana");
    Export(b_, "ventana");
    const BackupInfo backup = ListBackups(htemp_.path()).first();
    const QMap<QString, QByteArray> tables = Tables();
    dialogs_.asks = {true};
    WithDialog([&](BackupsDialog& d) {
        // The folder is removed after the dialog has read its list, so the click finds a listed
        // backup that no longer exists.
        ASSERT_TRUE(QDir(backup.path).removeRecursively());
        QTest::mouseClick(d.BRestaurar, Qt::LeftButton);
        // The list is read again. The removed backup was the only one, so none remain and
        // Restaurar is disabled.
        EXPECT_EQ(d.ListaCopias->topLevelItemCount(), 0);
        EXPECT_FALSE(d.BRestaurar->isEnabled());
    });
    ASSERT_EQ(dialogs_.log.size(), 3);
    EXPECT_EQ(dialogs_.log[2], "error:No existe la copia de seguridad '" + backup.name +
                                   "' en la carpeta de trabajo '" + QDir::toNativeSeparators(htemp_.path()) + "'.");
    EXPECT_EQ(Tables(), tables);
}

TEST_F(BackupsTest, AbrirCarpetaOpensTheWorkingDirectory) {
    // Both outcomes of opening the folder, each with a new window. The log is cleared because it
    // accumulates across passes.
    for (const bool opens : {true, false}) {
        dialogs_.log.clear();
        dialogs_.folderOpens = opens;
        WithDialog([&](BackupsDialog& d) { QTest::mouseClick(d.BAbrirCarpeta, Qt::LeftButton); });
        // The seam receives the path as it is, while the error message shows it with native
        // separators.
        QStringList wanted{"backups", "folder:" + htemp_.path()};
        if (!opens)
            wanted << "error:No se puede abrir la carpeta \"" + QDir::toNativeSeparators(htemp_.path()) +
                          "\": no hay ningún explorador de archivos que la abra.";
        EXPECT_EQ(dialogs_.log, wanted);
    }
}

TEST_F(BackupsTest, VerRegistroShowsTheLogNewestEntryFirst) {
    WithDialog([&](BackupsDialog& d) { QTest::mouseClick(d.BVerRegistro, Qt::LeftButton); });
    EXPECT_EQ(dialogs_.log, (QStringList{"backups", "text:Registro de ejecuciones"}));
    // With no run yet, the view says there is no log and names the file it looked for.
    EXPECT_EQ(dialogs_.texts.value(0),
              "No hay registro de ejecuciones en " + QDir::toNativeSeparators(htemp_.filePath("puente.log")) + ".");

    // Three runs of the window: two forward runs, then a restore.
    dialogs_.files = {a_, b_};
    auto form = MakeWindow({});
    form->show();
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    QTest::mouseClick(form->BExportar, Qt::LeftButton);
    // Cleared so that only what the dialog does below is counted.
    dialogs_.log.clear();
    dialogs_.texts.clear();
    dialogs_.asks = {true};
    // Here the dialog is driven without being shown; the asks script confirms the one restore.
    dialogs_.onBackups = [&](BackupsDialog& d) {
        QTest::mouseClick(d.BRestaurar, Qt::LeftButton);
        QTest::mouseClick(d.BVerRegistro, Qt::LeftButton);
    };
    QTest::mouseClick(form->BCopias, Qt::LeftButton);
    ASSERT_EQ(dialogs_.texts.size(), 1);
    // Entries are separated by an empty line and shown newest first: the restore, then B's export,
    // then A's.
    const QStringList entries = dialogs_.texts[0].split("\n\n");
    ASSERT_EQ(entries.size(), 3) << dialogs_.texts[0].toStdString();
    EXPECT_TRUE(entries[0].section('\n', 0, 0).endsWith("| restaurar | ventana")) << entries[0].toStdString();
    EXPECT_TRUE(entries[1].contains("\nDocumento: " + QDir::toNativeSeparators(b_) + "\n")) << entries[1].toStdString();
    EXPECT_TRUE(entries[2].contains("\nDocumento: " + QDir::toNativeSeparators(a_) + "\n")) << entries[2].toStdString();
    // The view shows the run log as ReadRunLog reads it, entries joined by empty lines.
    EXPECT_EQ(dialogs_.texts[0], ReadRunLog(htemp_.path()).join("\n\n"));
}

// Keyboard only: the list has the focus, Enter shows the changes of the row
// chosen with the arrows, each button answers its access key, Escape closes.
TEST_F(BackupsTest, UsableFromTheKeyboard) {
    Export(a_, "puente");
    Export(b_, "puente");
    Export(a_, "puente");
    // Three exports leave two backups, newest first.
    const QList<BackupInfo> backups = ListBackups(htemp_.path());
    WithDialog([&](BackupsDialog& d) {
        d.activateWindow();
        ASSERT_TRUE(QTest::qWaitForWindowActive(&d));
        // The list has the focus on opening, so arrows and Enter act on it without a click.
        EXPECT_EQ(QApplication::focusWidget(), d.ListaCopias);
        // The selection starts on row 0, so one Down selects the older backup, row 1.
        QTest::keyClick(d.ListaCopias, Qt::Key_Down);
        EXPECT_EQ(d.selectedBackup()->name, backups[1].name);
        QTest::keyClick(d.ListaCopias, Qt::Key_Return);
        EXPECT_EQ(dialogs_.log.last(), "text:Cambios desde la copia del " + Shown(backups[1].time));

        QStringList keys;
        for (QPushButton* b : {d.BVerCambios, d.BRestaurar, d.BAbrirCarpeta, d.BVerRegistro, d.BCerrar}) {
            const QString text = b->text();
            // Exactly one '&' per caption, so each button has a single access key.
            ASSERT_EQ(text.count('&'), 1) << text.toStdString();
            keys << text.mid(text.indexOf('&') + 1, 1).toLower();
        }
        // removeDuplicates returns how many entries it removed, so 0 means every access key is
        // different.
        EXPECT_EQ(keys.removeDuplicates(), 0) << keys.join(' ').toStdString();
        // An access key clicks its button as a click of the mouse does, a moment later.
        const auto pressed = [&](int key, const QString& shown) {
            QTest::keyClick(&d, Qt::Key(key), Qt::AltModifier);
            // True once the log's last entry begins with `shown`, waiting at most two seconds.
            return QTest::qWaitFor([&] { return dialogs_.log.last().startsWith(shown); }, 2000);
        };
        // The empty asks script answers no, so the question is logged but nothing is restored. The
        // question names backups[1], the row chosen with Down.
        EXPECT_TRUE(pressed(Qt::Key_R, "ask:"));
        EXPECT_TRUE(
            dialogs_.log.last().startsWith("ask:¿Restaurar la copia de seguridad del " + Shown(backups[1].time)))
            << dialogs_.log.last().toStdString();
        EXPECT_TRUE(pressed(Qt::Key_G, "text:Registro de ejecuciones"));
        EXPECT_TRUE(pressed(Qt::Key_V, "text:Cambios desde la copia del " + Shown(backups[1].time)));
        QTest::keyClick(&d, Qt::Key_Escape);
        EXPECT_FALSE(d.isVisible());
        // Escape closes the dialog as rejected.
        EXPECT_EQ(d.result(), QDialog::Rejected);
    });
}

// The dialog takes the size its content needs in its font: at 96 dots per
// inch, and with the font that 192 dots per inch give (twice the pixels),
// every column shows its texts, every button its caption, the label all its
// lines, within the screen.
TEST_F(BackupsTest, SizedForItsContentAt96And192DotsPerInch) {
    Export(a_, "puente");
    Export(b_, "ventana");
    Export(a_, "puente");
    const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
    QSize at96;
    // Scale 2 doubles the font size (points, or pixels when the font has no point size) to stand
    // for 192 dots per inch.
    for (const int scale : {1, 2}) {
        SCOPED_TRACE(scale == 1 ? "96 dpi" : "192 dpi");
        // Built directly, without a window, so that its font can be set before it is shown.
        BackupsDialog d(htemp_.path(), dialogs_);
        QFont font = QApplication::font();
        if (font.pointSizeF() > 0)
            font.setPointSizeF(font.pointSizeF() * scale);
        else
            font.setPixelSize(font.pixelSize() * scale);
        d.setFont(font);
        d.show();
        ASSERT_TRUE(QTest::qWaitForWindowExposed(&d));
        const QSize wanted = d.sizeHint();
        // The width is the size hint capped at nine tenths of the available screen width, but
        // never below the minimum. With a 1920-pixel screen the cap is 1728, so a hint of 900
        // gives 900.
        EXPECT_EQ(d.width(), std::max(std::min(wanted.width(), screen.width() * 9 / 10), d.minimumWidth()));
        if (scale == 1) {
            at96 = d.size();
            // The 96 dpi hint must fit uncapped, or the checks below would measure a narrowed
            // dialog.
            EXPECT_LE(wanted.width(), screen.width() * 9 / 10) << "the test's screen is too small";
        } else {
            // Doubling the font must grow the hint by more than half of the 96 dpi size in both
            // directions, so the dialog follows its font rather than keeping a fixed size.
            EXPECT_GT(wanted.width(), at96.width() * 3 / 2);
            EXPECT_GT(wanted.height(), at96.height() * 3 / 2);
        }
        QTreeWidget* list = d.ListaCopias;
        for (int c = 0; c < list->columnCount(); ++c) {
            // (QTreeView's own measure of the column, public as the view's)
            const int content = static_cast<const QAbstractItemView*>(list)->sizeHintForColumn(c);
            EXPECT_GE(list->header()->sectionSize(c), content) << "column " << c;
            EXPECT_GE(list->header()->sectionSize(c), list->header()->sectionSizeHint(c)) << "column " << c;
        }
        for (int r = 0; r < list->topLevelItemCount(); ++r) {
            const QRect rect = list->visualItemRect(list->topLevelItem(r));
            // Each row must be at least two lines tall, since its row-count text spans two lines.
            EXPECT_GE(rect.height(), 2 * QFontMetrics(list->font()).lineSpacing()) << "row " << r;
        }
        // Scroll bars are checked only when the width was not capped by the screen.
        if (d.width() == wanted.width()) {
            EXPECT_FALSE(list->horizontalScrollBar()->isVisible());
            EXPECT_FALSE(list->verticalScrollBar()->isVisible());
        }
        for (QPushButton* b : d.findChildren<QPushButton*>()) {
            EXPECT_GE(b->width(), b->sizeHint().width()) << b->objectName().toStdString();
            EXPECT_GE(b->height(), b->sizeHint().height()) << b->objectName().toStdString();
        }
        // The label is tall enough for all its wrapped lines at its current width.
        EXPECT_GE(d.LabelCopias->height(), d.LabelCopias->heightForWidth(d.LabelCopias->width()));
        d.hide();
    }
}

// The question box and the read-only view that the seam's real side shows.
TEST(BackupsBoxes, TheQuestionBoxDefaultsToItsSafeChoice) {
    // Its No button is the default and the escape button, matching the scripted Ask, which answers
    // the second button when its script is empty.
    auto box = MakeQuestionBox(nullptr, "¿Seguir?", "Continuar", "Cancelar");
    EXPECT_EQ(box->windowTitle(), "PuenteHoralisZelta");
    EXPECT_EQ(box->text(), "¿Seguir?");
    EXPECT_EQ(box->icon(), QMessageBox::Question);
    ASSERT_EQ(box->buttons().size(), 2);
    EXPECT_EQ(box->button(QMessageBox::Yes)->text(), "Continuar");
    EXPECT_EQ(box->button(QMessageBox::No)->text(), "Cancelar");
    EXPECT_EQ(box->defaultButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->escapeButton(), box->button(QMessageBox::No));
    EXPECT_EQ(box->windowModality(), Qt::ApplicationModal);
}

TEST(BackupsBoxes, TheTextViewIsReadOnlyAndSizedForItsText) {
    const QString text =
        "==== 2026-01-10 09:30:05 | exportar | ventana\nDocumento: /docs/centro.xml\n"
        "Resultado: finalizado";
    auto view = MakeTextView(nullptr, "Registro de ejecuciones", text);
    EXPECT_EQ(view->windowTitle(), "Registro de ejecuciones");
    auto* pane = view->findChild<QPlainTextEdit*>("Texto");
    ASSERT_NE(pane, nullptr);
    EXPECT_TRUE(pane->isReadOnly());
    EXPECT_EQ(pane->toPlainText(), text);
    auto* close = view->findChild<QPushButton*>("BCerrar");
    ASSERT_NE(close, nullptr);
    EXPECT_EQ(close->text(), "&Cerrar");
    view->show();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(view.get()));
    // The longest line fits without scrolling.
    EXPECT_FALSE(pane->horizontalScrollBar()->isVisible());
    EXPECT_GE(pane->viewport()->width(), QFontMetrics(pane->font()).horizontalAdvance(text.section('\n', 0, 0)));
    // Select all and then a typed key: a read-only pane keeps its text unchanged.
    QTest::keyClick(pane, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(pane, Qt::Key_X);
    EXPECT_EQ(pane->toPlainText(), text);
    // Escape closes the view like its Cerrar button.
    QTest::keyClick(view.get(), Qt::Key_Escape);
    EXPECT_FALSE(view->isVisible());
}

// Qt's own words in the dialog's views, Spanish as in the rest of the window
// (its own words are Spanish already).
TEST(BackupsBoxes, QtsOwnWordsAreSpanish) {
    bool available = false;
    // Empty directory entries are skipped, since QDir("") would name the current directory.
    for (const QString& d : QtTranslationDirectories())
        available = available || (!d.isEmpty() && QFileInfo::exists(QDir(d).filePath("qtbase_es.qm")));
    if (!available) GTEST_SKIP() << "qtbase_es.qm is not installed (Debian: qt6-translations-l10n)";
    ASSERT_TRUE(InstallSpanishTranslation(*qApp));
    auto view = MakeTextView(nullptr, "Registro de ejecuciones", "==== 2026-01-10 09:30:05 | exportar | ventana");
    auto* pane = view->findChild<QPlainTextEdit*>("Texto");
    ASSERT_NE(pane, nullptr);
    // The menu is built after the translation is installed, so its captions come from the Spanish
    // catalogue.
    std::unique_ptr<QMenu> menu(pane->createStandardContextMenu());
    QStringList entries;
    for (QAction* a : menu->actions())
        if (!a->isSeparator()) entries << a->text().remove('&').section('\t', 0, 0);
    // The translators are looked up as direct children of the application and removed before the
    // checks, so later tests in this process run untranslated.
    for (QTranslator* t : qApp->findChildren<QTranslator*>(Qt::FindDirectChildrenOnly)) {
        QCoreApplication::removeTranslator(t);
        delete t;
    }
    EXPECT_TRUE(entries.contains("Copiar")) << entries.join('|').toStdString();
    EXPECT_TRUE(entries.contains("Seleccionar todo")) << entries.join('|').toStdString();
    // No English caption is left, so the Spanish catalogue covered the whole menu.
    EXPECT_FALSE(entries.contains("Copy")) << entries.join('|').toStdString();
}

}  // namespace
}  // namespace puente
