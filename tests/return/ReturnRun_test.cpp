/*
 * Tests the return run. The run reads SOLUC in a working directory, turns each placed row into a
 * dsolucion entry through the lookup tables, and writes a result document beside the chosen one.
 * The fixture copies small.xml into a folder of its own and runs the forward run into a second
 * temporary folder, so each test starts from the tables that run writes. Tests then supply or
 * build SOLUC, run, and check the report, the result file, and that no table is left held.
 * Standalone tests compare the streaming ResultWriter with a whole-tree build and check how the
 * result path is formed.
 */
#include "return/ReturnRun.h"

#include "common/Error.h"
#include "forward/ForwardRun.h"
#include "return/Solution.h"
#include "support/TestSupport.h"

#include <QTemporaryDir>

namespace puente {
namespace {

using test::Snapshot;

// The working directory after the forward run of small.xml, and a copy of
// that document in a folder of its own.
class ReturnRunTest : public ::testing::Test {
protected:
    void SetUp() override {
        // The document is named centro.xml, so the run's result is ResultadoHoraliscentro.xml in
        // the same folder, the name Result() gives.
        doc_ = docs_.filePath("centro.xml");
        // ASSERT_TRUE in SetUp ends the test early when the copy fails, so no test runs on a
        // missing document.
        ASSERT_TRUE(QFile::copy(QString(PUENTE_TEST_DATA) + "/forward/small.xml", doc_));
        // Fills htemp_ with the tables (GRUPOST, PROFT, AULAT, ASIGNOMT, ...) that the return run
        // looks codes up in.
        RunForward(doc_, htemp_.path());
    }
    // Runs on the fixture's own document and working directory; tests that need another document
    // call RunReturn directly.
    ReturnReport Run() { return RunReturn(doc_, htemp_.path()); }
    void UseSoluc(const QString& fixture) {
        // The copy is named SOLUC.DBF in upper case. QFile::copy does not overwrite, so a test
        // calls this at most once.
        ASSERT_TRUE(QFile::copy(QString(PUENTE_TEST_DATA) + "/return/" + fixture, htemp_.filePath("SOLUC.DBF")));
    }
    // A run that must end by an error: the error.
    Error FailingRun() {
        // Returns the error the run threw. If the run succeeds, a non-fatal failure is recorded
        // and an Internal error with an empty message comes back, so the caller's checks on kind
        // and message fail too instead of reading a missing value.
        try {
            Run();
        } catch (const Error& e) {
            return e;
        }
        ADD_FAILURE() << "the run did not fail";
        return Error(ErrorKind::Internal, QString());
    }
    // Every table of the working directory can be opened exclusively again.
    void ExpectNoTableHeld() {
        // Tables absent after a test, such as ASIGT when a failure case removes it, are skipped.
        // An exclusive open throws if the run left that table open or locked.
        for (const char* t : {"SOLUC", "GRUPOST", "PROFT", "AULAT", "ASIGNOMT", "ASIGT"}) {
            if (!QFile::exists(htemp_.filePath(QString(t) + ".DBF"))) continue;
            // A local in each pass, so each table is released before the next one is tried.
            Table table(htemp_.path(), t);
            EXPECT_NO_THROW(table.Open(OpenMode::Exclusive)) << t;
        }
    }
    QString Result() const { return docs_.filePath("ResultadoHoraliscentro.xml"); }

    // htemp_ is the working directory with the tables; docs_ holds the document and its result.
    // Keeping them apart lets the failure tests snapshot each folder separately.
    QTemporaryDir htemp_, docs_;
    QString doc_;
};

QStringList Attributes(const Element& e) {
    // Each attribute is rendered as "name=value" in the order attributeNames gives, with "?" for a
    // missing value. Tests compare these lists by position, so attribute order is part of what
    // they check.
    QStringList l;
    for (const QString& name : e.attributeNames()) l << name + "=" + e.attribute(name).value_or("?");
    return l;
}

TEST_F(ReturnRunTest, WritesOneEntryPerPlacedLesson) {
    UseSoluc("soluc_dbase3.dbf");
    // The fixture SOLUC holds rows that the run must write, rows with no day or hour, and a row
    // whose subject is not found. The report counts each kind.
    const ReturnReport report = Run();
    EXPECT_EQ(report.document, doc_);
    EXPECT_EQ(report.workingDirectory, htemp_.path());
    EXPECT_EQ(report.resultPath, Result());
    EXPECT_EQ(report.entries, 3);
    EXPECT_EQ(report.withoutDayOrHour, 3);
    EXPECT_EQ(report.subjectNotFound, 1);
    ExpectNoTableHeld();

    Document result;
    ASSERT_TRUE(result.load(Result()).ok());
    EXPECT_EQ(result.encoding(), "ISO-8859-1");
    const Element root = result.documentElement();
    const QStringList rootAttributes = Attributes(root);
    // Exactly five root attributes in this order. fecha_exportacion changes with each run, so only
    // its name is checked.
    ASSERT_EQ(rootAttributes.size(), 5);
    EXPECT_EQ(rootAttributes[0], "codigo_interno=28000001");
    EXPECT_EQ(rootAttributes[1], "nombre=IES Prueba");
    EXPECT_EQ(rootAttributes[2], "curso=2026");
    EXPECT_TRUE(rootAttributes[3].startsWith("fecha_exportacion=")) << rootAttributes[3].toStdString();
    EXPECT_EQ(rootAttributes[4], "version=3");
    // Only solucion_horario is kept under the root; the source document's other children are not
    // carried into the result.
    ASSERT_EQ(root.childElements().size(), 1);
    const QList<Element> entries = result.selectNodes("/centro/solucion_horario/dsolucion");
    ASSERT_EQ(entries.size(), 3);
    EXPECT_EQ(Attributes(entries[0]), (QStringList{"casig=M1", "cgrupo=G1", "cprofe=P1", "caula=A1", "cactiv=LECT",
                                                   "dia=1", "hora=1", "sesiones=1", "idcurso=1"}));
    // Lookups that find nothing are written as empty attributes, not left out, so every entry has
    // all nine.
    EXPECT_EQ(Attributes(entries[1]), (QStringList{"casig=M2", "cgrupo=", "cprofe=", "caula=", "cactiv=", "dia=3",
                                                   "hora=2", "sesiones=1", "idcurso="}));
    // sesiones keeps its text as stored ("111"); it is not parsed as a number.
    EXPECT_EQ(Attributes(entries[2]), (QStringList{"casig=M2", "cgrupo=G2", "cprofe=P2", "caula=A2", "cactiv=TXX",
                                                   "dia=5", "hora=6", "sesiones=111", "idcurso=1"}));
    // The chosen document itself is not written.
    EXPECT_EQ(test::ReadFile(doc_), test::ReadFile(QString(PUENTE_TEST_DATA) + "/forward/small.xml"));
}

// A SOLUC written by this engine, one record per case.
struct TranslationCase {
    // Shown by PrintTo as the case's name in test output.
    const char* name;
    QStringList soluc;                 // CODGRUPO, ASIG, TAREA, PROF, AULA
    // std::nullopt means the row must give no entry at all.
    std::optional<QStringList> entry;  // casig, cgrupo, cprofe, caula, cactiv, idcurso
};
// Lets googletest show the case by its name in failure messages instead of as raw bytes.
void PrintTo(const TranslationCase& c, std::ostream* os) { *os << c.name; }

class Translation : public ReturnRunTest, public ::testing::WithParamInterface<TranslationCase> {};

// Writes a one-row SOLUC, opens the four lookup tables the forward run made, and translates that
// single row. The expected entry always has dia 2, hora "3" and sesiones "11", with the rest taken
// from the case.
TEST_P(Translation, FollowsTheLookups) {
    const TranslationCase& c = GetParam();
    Table soluc(htemp_.path(), "SOLUC");
    soluc.CreateTable(test::kSolucFields);
    soluc.Open(OpenMode::Exclusive);
    soluc.Append();
    soluc.FieldByName("DIA").SetAsString("2");
    // HORA is set as a float but comes back in the entry as the text "3".
    soluc.FieldByName("HORA").SetAsFloat(3);
    soluc.FieldByName("SESIONES").SetAsString("11");
    const QStringList fields = {"CODGRUPO", "ASIG", "TAREA", "PROF", "AULA"};
    for (int i = 0; i < fields.size(); ++i) soluc.FieldByName(fields[i]).SetAsString(c.soluc[i]);
    soluc.Post();
    // Moves back to the row just written so it is the current record when it is translated.
    soluc.First();

    Table grupos(htemp_.path(), "GRUPOST"), profesores(htemp_.path(), "PROFT"), aulas(htemp_.path(), "AULAT"),
        materias(htemp_.path(), "ASIGNOMT");
    // The lookup tables are opened by the test; TranslateSolucRow receives them already open.
    for (Table* t : {&grupos, &profesores, &aulas, &materias}) t->Open(OpenMode::Exclusive);
    // Aggregate initialisation, so the order must follow SolucTables' members: SOLUC, then groups,
    // teachers, rooms and subjects.
    SolucTables tables{soluc, grupos, profesores, aulas, materias};
    const std::optional<DsolucionEntry> entry = TranslateSolucRow(tables);
    ASSERT_EQ(entry.has_value(), c.entry.has_value()) << c.name;
    if (!entry) return;
    const QStringList& e = *c.entry;
    // Expected entry: casig, cgrupo, cprofe, caula and cactiv from the case, then the fixed dia,
    // hora and sesiones, then idcurso.
    EXPECT_EQ(*entry, (DsolucionEntry{e[0], e[1], e[2], e[3], e[4], 2, "3", "11", e[5]})) << c.name;
}

// Traced from "everything found": ASIG MAT gives casig M1, CODGRUPO M1ESOA gives G1 with idcurso
// 1, PGR gives P1, AdI gives A1, and TAREA LCyL gives cactiv M2. The subject lookup is exact:
// "Mat" or " MAT" drop the row. A group not found empties both cgrupo and idcurso. "pgr" and
// "Aula" find nothing, so cprofe and caula are empty. A task not found is written as its own code,
// "T-99".
INSTANTIATE_TEST_SUITE_P(
    Cases, Translation,
    ::testing::Values(
        TranslationCase{"everything found",
                        {"M1ESOA", "MAT", "LCyL", "PGR", "AdI"},
                        QStringList{"M1", "G1", "P1", "A1", "M2", "1"}},
        TranslationCase{"subject not found", {"M1ESOA", "XX", "MAT", "PGR", "AdI"}, std::nullopt},
        TranslationCase{"subject in another letter case", {"M1ESOA", "Mat", "", "", ""}, std::nullopt},
        TranslationCase{"subject with a leading space", {"M1ESOA", " MAT", "", "", ""}, std::nullopt},
        TranslationCase{"group not found", {"M9", "MAT", "", "PGR", "AdI"}, QStringList{"M1", "", "P1", "A1", "", ""}},
        TranslationCase{"teacher and room not found",
                        {"M1ESOA", "MAT", "LECT", "pgr", "Aula"},
                        QStringList{"M1", "G1", "", "", "LECT", "1"}},
        TranslationCase{"task not found keeps its code",
                        {"M1ESOB", "LCyL", "T-99", "ANA", "Laborato"},
                        QStringList{"M2", "G2", "P2", "A2", "T-99", "1"}}));

// Codes that would read back alike from the tables (teachers Ω and Δ, both
// stored "?"; rooms "Abcdefg h" and "Abcdefg", both read back "Abcdefg")
// are numbered by the forward run, so each comes back as its own identifier.
TEST_F(ReturnRunTest, CodesStoredAlikeComeBackAsTheirOwnIdentifiers) {
    // A document whose teachers Ω and Δ both read back as "?", and whose rooms "Abcdefg h" and
    // "Abcdefg" both read back as "Abcdefg".
    const QString doc = test::WriteFile(
        docs_.path(), "alike.xml",
        QString("<centro codigo_interno='1' nombre='N' curso='C' version='1'>"
                "<materias><dmaterias abrev='MAT' nombre='M' codigo_actividad='T' codigo='M1'/></materias>"
                "<profesores><profesor abrev='Ω' codigo='P1'/><profesor abrev='Δ' codigo='P2'/></profesores>"
                "<aulas><daula nombre='Abcdefg h' codigo='A1'/><daula nombre='Abcdefg' codigo='A2'/></aulas>"
                "</centro>")
            .toUtf8());
    // Replaces the tables SetUp made with tables for this document, in the same working directory.
    RunForward(doc, htemp_.path());

    Table soluc(htemp_.path(), "SOLUC");
    soluc.CreateTable(test::kSolucFields);
    soluc.Open(OpenMode::Exclusive);
    // The second row uses the numbered forms "?1" and "Abcdefg1" that the forward run gives the
    // second of each pair.
    for (const auto& [prof, aula] : {std::pair{"?", "Abcdefg"}, std::pair{"?1", "Abcdefg1"}}) {
        soluc.Append();
        soluc.FieldByName("DIA").SetAsString("1");
        soluc.FieldByName("HORA").SetAsString("1");
        soluc.FieldByName("ASIG").SetAsString("MAT");
        soluc.FieldByName("PROF").SetAsString(prof);
        soluc.FieldByName("AULA").SetAsString(aula);
        soluc.Post();
    }
    // Closes SOLUC so the run finds it free.
    soluc.Close();

    RunReturn(doc, htemp_.path());
    Document result;
    // The result is named after alike.xml, beside it in docs_.
    ASSERT_TRUE(result.load(docs_.filePath("ResultadoHoralisalike.xml")).ok());
    QStringList got;
    for (const Element& e : result.selectNodes("/centro/solucion_horario/dsolucion"))
        got << e.attribute("cprofe").value_or("?") + " " + e.attribute("caula").value_or("?");
    // Each row maps back to its own teacher and room, in row order.
    EXPECT_EQ(got, (QStringList{"P1 A1", "P2 A2"}));
}

// SOLUC (and lookup tables) written by other programs: character fields
// padded with NULs end there, and any other character that XML cannot hold
// is written as '?' with a note naming the record, instead of stopping the
// run.
struct UnfitCase {
    const char* name;
    QList<QByteArray> soluc;  // CODGRUPO, ASIG, TAREA, PROF, AULA, SESIONES of record 2 (record 1 is not placed)
    QStringList entry;        // cgrupo, casig, cprofe, caula, cactiv, sesiones
    // The notes the report must carry, in order; empty when nothing had to be replaced.
    QStringList notes;
};
void PrintTo(const UnfitCase& c, std::ostream* os) { *os << c.name; }

class UnfitValues : public ReturnRunTest, public ::testing::WithParamInterface<UnfitCase> {};

TEST_P(UnfitValues, AreCutAtTheNulOrWrittenWithQuestionMarks) {
    // Only record 2 is placed. Its character fields can hold bytes after a NUL, and SESIONES is
    // wide enough for the longer cases.
    const UnfitCase& c = GetParam();
    {
        // A room whose identifier holds a control character.
        Table aulas(htemp_.path(), "AULAT");
        // Adds room ZZ, whose IDAULA holds a control character, for the lookup-table case. The
        // block closes AULAT before the run.
        aulas.Open(OpenMode::Exclusive);
        aulas.Append();
        aulas.FieldByName("ABREV").SetAsString("ZZ");
        aulas.FieldByName("IDAULA").SetAsString(QString::fromLatin1("A\x02"));
        aulas.Post();
    }
    Table soluc(htemp_.path(), "SOLUC");
    // SOLUC is built here rather than from kSolucFields, so that ten-byte character fields leave
    // room for bytes after a NUL.
    soluc.CreateTable({{"DIA", FieldKind::Integer, 0},
                       {"HORA", FieldKind::Integer, 0},
                       {"CODGRUPO", FieldKind::Character, 10},
                       {"ASIG", FieldKind::Character, 10},
                       {"TAREA", FieldKind::Character, 10},
                       {"PROF", FieldKind::Character, 10},
                       {"AULA", FieldKind::Character, 10},
                       {"SESIONES", FieldKind::Character, 20}});
    soluc.Open(OpenMode::Exclusive);
    soluc.Append();
    // Record 1 has day 0, so it is not placed. The single entry and each note therefore come from
    // record 2.
    soluc.FieldByName("DIA").SetAsString("0");
    soluc.Post();
    soluc.Append();
    soluc.FieldByName("DIA").SetAsString("2");
    soluc.FieldByName("HORA").SetAsString("3");
    const QStringList fields = {"CODGRUPO", "ASIG", "TAREA", "PROF", "AULA", "SESIONES"};
    // fromLatin1 maps each byte to one character, so NUL and control bytes reach the field
    // unchanged.
    for (int i = 0; i < fields.size(); ++i) soluc.FieldByName(fields[i]).SetAsString(QString::fromLatin1(c.soluc[i]));
    soluc.Post();
    soluc.Close();

    const ReturnReport report = Run();
    EXPECT_EQ(report.notes, c.notes);
    Document result;
    ASSERT_TRUE(result.load(Result()).ok());
    const QList<Element> entries = result.selectNodes("/centro/solucion_horario/dsolucion");
    ASSERT_EQ(entries.size(), 1);
    QStringList entry;
    for (const char* a : {"cgrupo", "casig", "cprofe", "caula", "cactiv", "sesiones"})
        entry << entries[0].attribute(a).value_or("<none>");
    EXPECT_EQ(entry, c.entry);
}

// A single NUL byte. In a C string literal a NUL would end the string, so values with a NUL are
// built by joining QByteArrays.
const QByteArray kNul(1, '\0');

// Traced from the first case: "M1ESOA\0xx" is read as M1ESOA and gives G1, and "11\0 9" gives
// sesiones "11", with no notes. Literals are split where the next character would otherwise extend
// a hex escape ("\x01" followed by "1"), or where two question marks would start a trigraph. A
// control byte becomes '?', and a note names the record, the attribute and the source field. A
// room found through ZZ gives "A?" from IDAULA.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnfitValues,
    ::testing::Values(
        UnfitCase{"NUL padding ends every value",
                  {"M1ESOA" + kNul + "xx", "MAT" + kNul + kNul + "LEN", "LECT" + kNul + "!", "PGR" + kNul + "\x01",
                   "AdI" + kNul + "ZZ", "11" + kNul + " 9"},
                  {"G1", "M1", "P1", "A1", "LECT", "11"},
                  {}},
        UnfitCase{"a control character in SESIONES",
                  {"M1ESOA", "MAT", "LECT", "PGR", "AdI",
                   "1\x01"
                   "1"},
                  {"G1", "M1", "P1", "A1", "LECT", "1?1"},
                  {"Registro 2 de SOLUC: el valor de sesiones (SESIONES de SOLUC) tiene caracteres que XML no "
                   "admite; se escribe '1?1'."}},
        UnfitCase{"control characters in a task code not found",
                  {"M1ESOA", "MAT", "T\x1b\x0c", "PGR", "AdI", "1"},
                  {"G1", "M1", "P1", "A1",
                   "T?"
                   "?",
                   "1"},
                  {"Registro 2 de SOLUC: el valor de cactiv (TAREA de SOLUC, o IDASIG de ASIGNOMT) tiene caracteres "
                   "que XML no admite; se escribe 'T?"
                   "?'."}},
        UnfitCase{"a control character in a lookup table",
                  {"M1ESOA", "MAT", "LECT", "PGR", "ZZ", "1"},
                  {"G1", "M1", "P1", "A?", "LECT", "1"},
                  {"Registro 2 de SOLUC: el valor de caula (IDAULA de AULAT) tiene caracteres que XML no admite; se "
                   "escribe 'A?'."}}));

struct NoInputCase {
    const char* name;
    // Whether the chosen document exists; when false, the run is given falta.xml, which does not
    // exist.
    bool documentThere;
    bool solucThere;
};
void PrintTo(const NoInputCase& c, std::ostream* os) { *os << c.name; }

class ReturnNoInput : public ReturnRunTest, public ::testing::WithParamInterface<NoInputCase> {};

TEST_P(ReturnNoInput, SaysSoAndWritesNothing) {
    const NoInputCase& c = GetParam();
    // SOLUC is only copied in when the case has one; otherwise the working directory has only the
    // forward run's tables.
    if (c.solucThere) UseSoluc("soluc_dbase3.dbf");
    const QString document = c.documentThere ? doc_ : docs_.filePath("falta.xml");
    const QMap<QString, QByteArray> before = Snapshot(htemp_.path());
    try {
        RunReturn(document, htemp_.path());
        ADD_FAILURE() << "the run did not fail";
    } catch (const Error& e) {
        EXPECT_EQ(e.kind(), ErrorKind::NoInput);
        EXPECT_EQ(e.message(), "No existe archivo XML o Solución.");
        // With no document, the error names the document even when SOLUC is also missing
        // ("neither"), so the document is checked first. Otherwise it names SOLUC.DBF.
        EXPECT_EQ(e.place().path, c.documentThere ? htemp_.filePath("SOLUC.DBF") : document);
    }
    // A refused run leaves every file in the working directory exactly as it was.
    EXPECT_EQ(Snapshot(htemp_.path()), before);
    EXPECT_FALSE(QFile::exists(Result()));
}

INSTANTIATE_TEST_SUITE_P(Cases, ReturnNoInput,
                         ::testing::Values(NoInputCase{"no document", false, true},
                                           NoInputCase{"no SOLUC", true, false}, NoInputCase{"neither", false, false}));

TEST_F(ReturnRunTest, SolucInAnotherLetterCaseIsFound) {
    // Only a lower-case soluc.dbf exists, yet all three entries are written.
    ASSERT_TRUE(QFile::copy(QString(PUENTE_TEST_DATA) + "/return/soluc_dbase3.dbf", htemp_.filePath("soluc.dbf")));
    EXPECT_EQ(Run().entries, 3);
}

struct FailureCase {
    const char* name;
    // Written over centro.xml before the run when not empty.
    QByteArray document;  // empty: the good document
    QString removeTable;  // a table taken away before the run
    ErrorKind kind;
    QString message;  // {doc}: the document's path, {dir}: the working directory;
                      // ending in "...": the message starts so
};
void PrintTo(const FailureCase& c, std::ostream* os) { *os << c.name; }

class ReturnFailure : public ReturnRunTest, public ::testing::WithParamInterface<FailureCase> {};

TEST_P(ReturnFailure, StopsCleanlyAndWritesNothing) {
    // Each failure must leave both folders byte-for-byte as they were and no table held.
    const FailureCase& c = GetParam();
    UseSoluc("soluc_dbase3.dbf");
    if (!c.document.isEmpty()) test::WriteFile(docs_.path(), "centro.xml", c.document);
    if (!c.removeTable.isEmpty()) QFile::remove(htemp_.filePath(c.removeTable + ".DBF"));
    // A result from before the run, so the test can check that a failed run leaves it untouched.
    test::WriteFile(docs_.path(), "ResultadoHoraliscentro.xml", "an earlier result");
    const QMap<QString, QByteArray> before = Snapshot(htemp_.path());
    const QMap<QString, QByteArray> docsBefore = Snapshot(docs_.path());
    const Error error = FailingRun();
    EXPECT_EQ(error.kind(), c.kind) << KindName(error.kind());
    const QString& message = error.message();
    // Placeholders are filled with the paths and passed through test::Native, to match the form in
    // which the run's messages give paths.
    QString expected = test::Native(QString(c.message).replace("{doc}", doc_).replace("{dir}", htemp_.path()));
    // For a trailing "...", only the start of the message is checked, because the text after it
    // comes from the XML parser or the file system.
    if (expected.endsWith("...")) {
        expected.chop(3);
        EXPECT_TRUE(message.startsWith(expected)) << message.toStdString();
    } else {
        EXPECT_EQ(message, expected);
    }
    EXPECT_EQ(Snapshot(htemp_.path()), before);
    EXPECT_EQ(Snapshot(docs_.path()), docsBefore);
    ExpectNoTableHeld();
}

// The first three cases reject the document's root or syntax. The last removes ASIGT after the
// forward run, so the run stops on a missing table.
INSTANTIATE_TEST_SUITE_P(
    Cases, ReturnFailure,
    ::testing::Values(
        FailureCase{"root not centro", "<escuela/>", "", ErrorKind::NotExchangeDocument,
                    "El archivo '{doc}' no es un documento de intercambio de ZELTA: su elemento raíz es 'escuela' y "
                    "debería ser 'centro'."},
        FailureCase{"root lacks version", "<centro codigo_interno='1' nombre='N' curso='C'/>", "",
                    ErrorKind::NotExchangeDocument,
                    "El documento no sirve para la importación: al elemento 'centro' le falta el atributo 'version'. "
                    "No se ha escrito nada."},
        FailureCase{"not well-formed", "<centro>", "", ErrorKind::NotWellFormed,
                    "El archivo '{doc}' no es un documento XML válido: ..."},
        FailureCase{"ASIGT missing", "", "ASIGT", ErrorKind::InputOutput,
                    "No existe la tabla 'ASIGT' ({dir}/ASIGT.DBF)..."}));

TEST_F(ReturnRunTest, ATableHeldByAnotherProgramStopsTheRun) {
    UseSoluc("soluc_dbase3.dbf");
    QString message;
    {
        // Held only inside this block. Its end releases AULAT before ExpectNoTableHeld checks the
        // tables.
        test::TableHeldElsewhere held(htemp_.path(), "AULAT", OpenMode::Shared);
        const Error error = FailingRun();
        EXPECT_EQ(error.kind(), ErrorKind::HeldElsewhere);
        message = error.message();
    }
    EXPECT_TRUE(message.contains("AULAT")) << message.toStdString();
    EXPECT_FALSE(QFile::exists(Result()));
    ExpectNoTableHeld();
}

TEST_F(ReturnRunTest, AFailedSaveLeavesTheEarlierResult) {
    UseSoluc("soluc_dbase3.dbf");
    // A folder at the result's path makes the save fail. The folder still standing afterwards
    // shows nothing replaced it.
    QDir(docs_.path()).mkdir("ResultadoHoraliscentro.xml");  // a folder where the file should go
    const Error error = FailingRun();
    EXPECT_EQ(error.kind(), ErrorKind::InputOutput);
    EXPECT_TRUE(error.message().contains("ResultadoHoraliscentro.xml")) << error.message().toStdString();
    EXPECT_TRUE(QFileInfo(Result()).isDir());
    ExpectNoTableHeld();
}

TEST_F(ReturnRunTest, AnEmptySolucGivesAnEmptySolucionHorario) {
    Table soluc(htemp_.path(), "SOLUC");
    // SOLUC has only DIA and HORA and no rows, so no entry can be written.
    soluc.CreateTable({{"DIA", FieldKind::Integer, 0}, {"HORA", FieldKind::Integer, 0}});
    // The document has a prolog, an extra root attribute otro, an old solucion_horario, and a
    // comment after the root.
    test::WriteFile(docs_.path(), "centro.xml",
                    "<?xml version='1.0'?>\n<centro codigo_interno=' 7 ' nombre='' curso='c' version='v' otro='x'>"
                    "<materias/><solucion_horario><dsolucion casig='old'/></solucion_horario></centro>\n"
                    "<!-- después -->\n");
    test::WriteFile(docs_.path(), "ResultadoHoraliscentro.xml", "an earlier result");
    // The earlier result is overwritten even when there are no entries.
    EXPECT_EQ(Run().entries, 0);
    const QString result = QString::fromUtf8(test::ReadFile(Result()));
    // The comment that followed the old root now stands before the new one.
    EXPECT_LT(result.indexOf("<!-- después -->"), result.indexOf("<centro")) << result.toStdString();
    Document doc;
    ASSERT_TRUE(doc.load(Result()).ok());
    const QStringList attributes = Attributes(doc.documentElement());
    ASSERT_EQ(attributes.size(), 5);
    // codigo_interno ' 7 ' comes out trimmed as "7". Index 3 (fecha_exportacion) is skipped, and
    // otro is not carried, since there are only five attributes.
    EXPECT_EQ(attributes.mid(0, 3), (QStringList{"codigo_interno=7", "nombre=", "curso=c"}));
    EXPECT_EQ(attributes[4], "version=v");
    const QList<Element> children = doc.documentElement().childElements();
    ASSERT_EQ(children.size(), 1);
    EXPECT_EQ(children[0].name(), "solucion_horario");
    EXPECT_TRUE(children[0].childElements().isEmpty());
    // The old dsolucion with casig 'old' is not carried.
    EXPECT_FALSE(result.contains("old"));
}

// Root attributes that the document's internal DTD subset gives a value are
// carried like the root's own.
struct RootDefaultCase {
    const char* name;
    QByteArray document;
    QStringList attributes;  // of the result's root, fecha_exportacion left out
};
void PrintTo(const RootDefaultCase& c, std::ostream* os) { *os << c.name; }

class RootDefaults : public ReturnRunTest, public ::testing::WithParamInterface<RootDefaultCase> {};

TEST_P(RootDefaults, AreCarriedIntoTheResult) {
    const RootDefaultCase& c = GetParam();
    Table soluc(htemp_.path(), "SOLUC");
    soluc.CreateTable({{"DIA", FieldKind::Integer, 0}, {"HORA", FieldKind::Integer, 0}});
    test::WriteFile(docs_.path(), "centro.xml", c.document);
    // SOLUC is empty, so only the root attributes differ between cases.
    Run();
    Document result;
    ASSERT_TRUE(result.load(Result()).ok());
    QStringList attributes = Attributes(result.documentElement());
    ASSERT_EQ(attributes.size(), 5);
    // Drops fecha_exportacion, which varies with each run, leaving the four fixed attributes to
    // compare.
    attributes.removeAt(3);
    EXPECT_EQ(attributes, c.attributes);
}

// A DTD default supplies a missing version, a #FIXED course is trimmed from " 2026 " to "2026",
// and an attribute written on the root takes precedence over the DTD default.
INSTANTIATE_TEST_SUITE_P(
    Cases, RootDefaults,
    ::testing::Values(RootDefaultCase{"a default version",
                                      "<!DOCTYPE centro [<!ATTLIST centro version CDATA \"9\">]>\n"
                                      "<centro codigo_interno='1' nombre='N' curso='C'/>",
                                      {"codigo_interno=1", "nombre=N", "curso=C", "version=9"}},
                      RootDefaultCase{"a fixed course, trimmed",
                                      "<!DOCTYPE centro [<!ATTLIST centro curso CDATA #FIXED \" 2026 \">]>\n"
                                      "<centro codigo_interno='1' nombre='N' version='3'/>",
                                      {"codigo_interno=1", "nombre=N", "curso=2026", "version=3"}},
                      RootDefaultCase{"the root's own value wins",
                                      "<!DOCTYPE centro [<!ATTLIST centro version CDATA \"9\">]>\n"
                                      "<centro codigo_interno='1' nombre='N' curso='C' version='8'/>",
                                      {"codigo_interno=1", "nombre=N", "curso=C", "version=8"}}));

// The result built as a tree: the root replaced by a new `centro` with one
// empty `solucion_horario`, one dsolucion per entry with its nine
// attributes, in order.
Element RebuildCentro(Document& document) {
    // Read before the old root is removed, because the values come from it.
    const CentroValues values = ResultCentro(document);
    document.removeChild(document.documentElement());
    Element centro = document.createElement("centro");
    centro.setAttribute("codigo_interno", values.codigoInterno);
    centro.setAttribute("nombre", values.nombre);
    centro.setAttribute("curso", values.curso);
    centro.setAttribute("fecha_exportacion", values.fechaExportacion);
    centro.setAttribute("version", values.version);
    document.appendChild(centro);
    Element solucion = document.createElement("solucion_horario");
    centro.appendChild(solucion);
    // Returns the empty solucion_horario that AppendDsolucion fills.
    return solucion;
}

void AppendDsolucion(Document& document, Element solucionHorario, const DsolucionEntry& entry) {
    // The attributes are set in the same order as in the result the run writes, since the
    // comparison is byte for byte.
    Element e = document.createElement(QStringLiteral("dsolucion"));
    e.setAttribute(QStringLiteral("casig"), entry.casig);
    e.setAttribute(QStringLiteral("cgrupo"), entry.cgrupo);
    e.setAttribute(QStringLiteral("cprofe"), entry.cprofe);
    e.setAttribute(QStringLiteral("caula"), entry.caula);
    e.setAttribute(QStringLiteral("cactiv"), entry.cactiv);
    e.setAttribute(QStringLiteral("dia"), qint64(entry.dia));
    e.setAttribute(QStringLiteral("hora"), entry.hora);
    e.setAttribute(QStringLiteral("sesiones"), entry.sesiones);
    e.setAttribute(QStringLiteral("idcurso"), entry.idcurso);
    solucionHorario.appendChild(e);
}

// The result written as the entries come equals the one the whole tree
// gives (RebuildCentro, AppendDsolucion, save), the date aside.
QByteArray WithoutDate(QByteArray bytes) {
    // When the date attribute is present, its value is removed and the empty quotes are kept. The
    // offset 19 is the length of `fecha_exportacion="`, so the cut starts just after the opening
    // quote and runs to the closing one.
    const qsizetype at = bytes.indexOf("fecha_exportacion=\"");
    if (at < 0) return bytes;
    const qsizetype end = bytes.indexOf('"', at + 19);
    return bytes.remove(at + 19, end - at - 19);
}

TEST(ResultWriter, WritesWhatTheWholeTreeSaved) {
    // The first document, in ISO-8859-1, has a comment and a processing instruction before the
    // root, entities in nombre, padded values, a child element and a trailing comment. The second,
    // in windows-1252, has a DTD default for version and no child.
    const QByteArray kDocuments[] = {
        "<?xml version='1.0' encoding='ISO-8859-1'?>\n<!-- antes \xd1 -->\n<?zelta v='2'?>\n"
        "<centro codigo_interno=' 41 ' nombre='IES \xd1"
        "and\xfa &amp; &lt;x&gt;' curso=' 2025 ' version='1.0'>"
        "<materias><dmaterias codigo='M1'/></materias></centro>\n<!-- despu\xe9s -->\n",
        "<?xml version='1.0' encoding='windows-1252'?>\n<!DOCTYPE centro [<!ATTLIST centro version CDATA '9'>]>\n"
        "<centro codigo_interno='1' nombre='\x80' curso='c'/>",
    };
    // The entries hold XML special characters, quotes, a tab, and characters outside Latin-1, so
    // the streaming writer's escaping must match the whole tree's save for each of them.
    const QList<DsolucionEntry> entries = {
        {"M1", "1\u00baA", "P1", "", "T1", 3, "2", "1", "ESO"},
        {"A&B", "<g>", "\"p\"", "tab\tx", "\u20ac \u4e2d", 5, "12.5", "2", "Bachiller \u00d1"},
    };
    for (const QByteArray& bytes : kDocuments) {
        // Each document is tried with no entries and with both entries.
        for (qsizetype n : {qsizetype(0), entries.size()}) {
            QTemporaryDir dir;
            Document whole;
            ASSERT_TRUE(whole.loadFromBytes(bytes).ok());
            Element solucion = RebuildCentro(whole);
            for (qsizetype i = 0; i < n; ++i) AppendDsolucion(whole, solucion, entries[i]);
            whole.save(dir.filePath("whole.xml"));

            Document head;
            // Loads only the head of the document, which is all the streaming writer is given.
            ASSERT_TRUE(head.loadFromBytes(bytes, QString(), Reading::HeadOnly).ok());
            ResultWriter writer(head, dir.filePath("streamed.xml"), ResultCentro(head));
            for (qsizetype i = 0; i < n; ++i) writer.append(entries[i]);
            // The streamed file is only checked after commit.
            writer.commit();
            EXPECT_EQ(WithoutDate(test::ReadFile(dir.filePath("streamed.xml"))),
                      WithoutDate(test::ReadFile(dir.filePath("whole.xml"))));
        }
    }
}

struct PathCase {
    const char* name;
    PathStyle style;
    QString chosen;
    QString result;
};

// PathStyle decides what separates folders: under Windows a backslash, a slash or a drive's colon;
// under POSIX only a slash. The result name is "ResultadoHoralis" placed before the file name,
// with the extension's case kept.
TEST(ResultadoPath, PutsTheResultBesideTheChosenDocument) {
    const QList<PathCase> cases = {
        {"windows folder", PathStyle::Windows, "D:\\Datos\\centro.xml", "D:\\Datos\\ResultadoHoraliscentro.xml"},
        {"windows drive only", PathStyle::Windows, "D:centro.xml", "D:ResultadoHoraliscentro.xml"},
        {"windows slash", PathStyle::Windows, "C:/Datos/centro.XML", "C:/Datos/ResultadoHoraliscentro.XML"},
        {"bare name", PathStyle::Windows, "centro.xml", "ResultadoHoraliscentro.xml"},
        {"posix", PathStyle::Posix, "/home/ana/centro.XML", "/home/ana/ResultadoHoraliscentro.XML"},
        {"posix keeps backslashes in names", PathStyle::Posix, "/tmp/a\\b.xml", "/tmp/ResultadoHoralisa\\b.xml"},
        {"posix colon", PathStyle::Posix, "/tmp/c:d.xml", "/tmp/ResultadoHoralisc:d.xml"},
    };
    for (const PathCase& c : cases) EXPECT_EQ(ResultadoPath(c.chosen, c.style), c.result) << c.name;
}

}  // namespace
}  // namespace puente
