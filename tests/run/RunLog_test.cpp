// The run log: one entry per run in its fixed layout, renewed at 1 MiB, and
// a log that cannot be written said, never thrown.
#include "run/RunLog.h"

#include "common/Messages.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

#include <functional>

namespace puente {
namespace {

using test::ReadFile;
using test::WriteFile;

// A fixed time, so that whole entry texts can be compared exactly.
const QDateTime kTime(QDate(2026, 1, 10), QTime(9, 30, 5));

// A forward run's report turned into an entry. The name passed to LogEntryOf appears as the
// header's last field.
RunLogEntry ForwardEntry() {
    ForwardReport report;
    report.document = "/docs/centro.xml";
    report.workingDirectory = "/h";
    // With 3 rows the entry prints "filas", and with 1 row "fila". The one note is listed after
    // the backup line, indented and prefixed with its table.
    report.tables = {TableReport{"ASIGNOMT", 3, {"Materia 2 sin código"}}, TableReport{"PROFT", 1, {}}};
    report.backup = "20260110-093005";
    RunLogEntry entry = LogEntryOf(report, "puente");
    entry.time = kTime;
    return entry;
}

// The paths of an entry are written with the system's separators (test::Native).
TEST(RunLogTest, EntriesOfEachKindOfRun) {
    // The whole text goes through test::Native because the path is its only part containing
    // slashes.
    EXPECT_EQ(RunLogText(ForwardEntry()), test::Native("==== 2026-01-10 09:30:05 | exportar | puente\n"
                                                       "Documento: /docs/centro.xml\n"
                                                       "Resultado: finalizado\n"
                                                       "ASIGNOMT: 3 filas\n"
                                                       "PROFT: 1 fila\n"
                                                       "Copia de seguridad de las tablas reemplazadas: 20260110-093005\n"
                                                       "  - ASIGNOMT: Materia 2 sin código\n"
                                                       "\n"));

    // A return run's entry prints "Resultado:" twice, once for the outcome and once for the result
    // file. The count left unset is printed as 0.
    ReturnReport back;
    back.document = "/docs/centro.xml";
    back.resultPath = "/docs/ResultadoHoraliscentro.xml";
    back.entries = 7;
    back.withoutDayOrHour = 1;
    RunLogEntry entry = LogEntryOf(back, "ventana");
    entry.time = kTime;
    EXPECT_EQ(RunLogText(entry), test::Native("==== 2026-01-10 09:30:05 | importar | ventana\n"
                                              "Documento: /docs/centro.xml\n"
                                              "Resultado: finalizado\n"
                                              "Resultado: /docs/ResultadoHoraliscentro.xml\n"
                                              "Entradas dsolucion escritas: 7\n"
                                              "Registros de SOLUC sin día u hora (pasados por alto): 1\n"
                                              "Registros de SOLUC cuya materia no está en ASIGNOMT (sin entrada): 0\n"
                                              "\n"));

    // A restore's entry has no Documento line. A table the backup lacked is listed as removed,
    // after the restored ones.
    RestoreReport restore;
    restore.restored = "20260110-093005";
    restore.backup = "20260110-093100";
    restore.tables = {BackupTable{"PROFT", 2}};
    restore.removed = {"ASIGT"};
    entry = LogEntryOf(restore, "puente");
    entry.time = kTime;
    EXPECT_EQ(RunLogText(entry),
              "==== 2026-01-10 09:30:05 | restaurar | puente\n"
              "Resultado: finalizado\n"
              "Copia de seguridad restaurada: 20260110-093005\n"
              "PROFT: 2 filas\n"
              "ASIGT: quitada (la copia de seguridad no la contenía)\n"
              "Copia de seguridad de las tablas reemplazadas: 20260110-093100\n"
              "\n");

    // A failed run: its error, on one line whatever line ends its text has.
    entry = LogEntryOf(messages::kLogDirectionForward, "/docs/roto.xml", "puente",
                       Error(ErrorKind::NotWellFormed, "El archivo no es XML:\r\nfalta </centro>"));
    // The error's \r\n becomes a single space, so the error stays on one line.
    entry.time = kTime;
    EXPECT_EQ(RunLogText(entry),
              "==== 2026-01-10 09:30:05 | exportar | puente\n"
              "Documento: " + test::Native("/docs/roto.xml") + "\n"
              "Resultado: error\n"
              "Error: El archivo no es XML: falta </centro>\n"
              "\n");
    // A return run without input is logged with the outcome "sin entrada" rather than "error",
    // even with an empty document path.
    EXPECT_EQ(LogEntryOf(messages::kLogDirectionReturn, "", "puente", messages::NoReturnInput("/h/SOLUC.DBF")).outcome,
              "sin entrada");
}

TEST(RunLogTest, OneEntryPerRunAppended) {
    QTemporaryDir htemp;
    // Earlier contents are kept in front of the appended entries.
    WriteFile(htemp.path(), "puente.log", "earlier entries\n\n");
    QString reason;
    for (int i = 0; i < 3; ++i)
        EXPECT_TRUE(AppendRunLog(htemp.path(), ForwardEntry(), &reason)) << reason.toStdString();
    const QByteArray entry = RunLogText(ForwardEntry()).toUtf8();
    EXPECT_EQ(ReadFile(htemp.filePath("puente.log")), "earlier entries\n\n" + entry + entry + entry);
    // Well under the limit, no older log is made.
    EXPECT_FALSE(QFileInfo::exists(htemp.filePath("puente.log.1")));
}

struct RenewalCase {
    const char* name;
    qint64 logSize;  // bytes of the log before the entry; -1: an entry short of the limit
    bool renewed;
};
void PrintTo(const RenewalCase& c, std::ostream* os) { *os << c.name; }

class RunLogRenewal : public ::testing::TestWithParam<RenewalCase> {};

TEST_P(RunLogRenewal, AtOneMebibyteTheLogBecomesTheOlderOne) {
    const RenewalCase& c = GetParam();
    QTemporaryDir htemp;
    const QByteArray entry = RunLogText(ForwardEntry()).toUtf8();
    // With -1, the earlier log is sized so that it plus the entry ends exactly at kRunLogLimit.
    // "the entry just fits" thus shows that reaching the limit exactly does not renew.
    const qint64 size = c.logSize >= 0 ? c.logSize : kRunLogLimit - entry.size();
    const QByteArray earlier(size, 'x');
    WriteFile(htemp.path(), "puente.log", earlier);
    // An older log already exists, so a renewal is seen replacing it.
    WriteFile(htemp.path(), "puente.log.1", "the older log, replaced");
    QString reason;
    EXPECT_TRUE(AppendRunLog(htemp.path(), ForwardEntry(), &reason)) << reason.toStdString();
    // On renewal, the full log becomes puente.log.1, replacing the previous one, and puente.log
    // holds only the new entry.
    if (c.renewed) {
        EXPECT_EQ(ReadFile(htemp.filePath("puente.log")), entry);
        EXPECT_EQ(ReadFile(htemp.filePath("puente.log.1")), earlier);
    } else {
        EXPECT_EQ(ReadFile(htemp.filePath("puente.log")), earlier + entry);
        EXPECT_EQ(ReadFile(htemp.filePath("puente.log.1")), "the older log, replaced");
    }
    // Whichever way it goes, the current log never ends above the limit.
    EXPECT_LE(QFileInfo(htemp.filePath("puente.log")).size(), kRunLogLimit);
}

// The rows bound the rule: a log whose size plus the entry exceeds kRunLogLimit is renewed first.
// A log already at the limit renews too, since any entry takes it over.
INSTANTIATE_TEST_SUITE_P(Cases, RunLogRenewal,
                         ::testing::Values(RenewalCase{"small", 100, false},
                                           RenewalCase{"the entry just fits", -1, false},
                                           RenewalCase{"one byte over", kRunLogLimit - 10, true},
                                           RenewalCase{"at the limit", kRunLogLimit, true}),
                         [](const ::testing::TestParamInfo<RenewalCase>& info) {
                             return "Case" + std::to_string(info.index);
                         });

struct UnwritableCase {
    const char* name;
    // Builds the failing situation under the temporary base and returns the working directory to
    // log into.
    std::function<QString(const QString& base)> prepare;  // gives the working directory
    QString reasonStart;
    bool entryWritten;
};
void PrintTo(const UnwritableCase& c, std::ostream* os) { *os << c.name; }

class RunLogUnwritable : public ::testing::TestWithParam<UnwritableCase> {};

TEST_P(RunLogUnwritable, ReturnsFalseWithTheReasonAndThrowsNothing) {
    const UnwritableCase& c = GetParam();
    QTemporaryDir base;
    const QString dir = c.prepare(base.path());
    QString reason;
    // Preset to true, so a false can only come from the call itself.
    bool written = true;
    EXPECT_NO_THROW(written = AppendRunLog(dir, ForwardEntry(), &reason));
    EXPECT_FALSE(written);
    // {log} stands for the log's path in the system's separators, as the message gives it.
    EXPECT_TRUE(reason.startsWith(QString(c.reasonStart).replace("{log}", test::Native(dir + "/puente.log"))))
        << reason.toStdString();
    EXPECT_EQ(ReadFile(dir + "/puente.log").endsWith(RunLogText(ForwardEntry()).toUtf8()), c.entryWritten);
    // Unless the entry was written, the call creates nothing: the directory stays a folder, or
    // stays absent.
    EXPECT_TRUE(c.entryWritten || QFileInfo(dir).isDir() || !QFileInfo::exists(dir));  // nothing made
}

INSTANTIATE_TEST_SUITE_P(
    Cases, RunLogUnwritable,
    ::testing::Values(
        UnwritableCase{"no working directory", [](const QString& b) { return b + "/HTEMP"; },
                       "No se pudo escribir el registro de ejecuciones '{log}': no existe la carpeta de trabajo",
                       false},
        UnwritableCase{"the log is a folder",
                       [](const QString& b) {
                           // mkpath makes puente.log a folder, so the log file cannot be opened.
                           QDir().mkpath(b + "/puente.log");
                           return b;
                       },
                       "No se pudo escribir el registro de ejecuciones '{log}': ", false},
        UnwritableCase{"the older log is a folder that cannot be replaced",
                       [](const QString& b) {
                           // The log is already at the limit, so this append must first renew it.
                           WriteFile(b, "puente.log", QByteArray(kRunLogLimit, 'x'));
                           // The inner folder keeps puente.log.1 from being replaced by the
                           // rename. Renewal fails, yet the third row expects the entry to still
                           // be appended to the full log.
                           QDir().mkpath(b + "/puente.log.1/dentro");
                           return b;
                       },
                       "No se pudo renovar el registro de ejecuciones '{log}'", true}),
    [](const ::testing::TestParamInfo<UnwritableCase>& info) { return "Case" + std::to_string(info.index); });

// A renewal that fails says the system's reason in Spanish. Renaming the log
// onto a folder fails with "is a directory" where the C++ library reports a C
// error code (libstdc++, MinGW's included), and with "access denied" where it
// reports the system's own (MSVC on Windows); a C code read as a Windows one
// would give unrelated words ("Not ready." for EISDIR).
TEST(RunLogTest, ARenewalThatFailsSaysWhyInSpanish) {
    QTemporaryDir htemp;
    // The same setup as the third unwritable case, here to read the reason itself.
    WriteFile(htemp.path(), "puente.log", QByteArray(kRunLogLimit, 'x'));
    QDir().mkpath(htemp.filePath("puente.log.1/dentro"));
    QString reason;
    EXPECT_FALSE(AppendRunLog(htemp.path(), ForwardEntry(), &reason));
    const QString start =
        "No se pudo renovar el registro de ejecuciones '" + test::Native(htemp.filePath("puente.log")) + "' (";
    ASSERT_TRUE(reason.startsWith(start)) << reason.toStdString();
    // The system's reason is the text between the opening parenthesis and the first closing one.
    const QString why = reason.mid(start.size()).section(')', 0, 0);
    // Either of the two Spanish wordings passes, depending on which error code the C++ library
    // reports.
    EXPECT_TRUE(why == "es un directorio" || why == "permiso denegado") << why.toStdString();
}

}  // namespace
}  // namespace puente
