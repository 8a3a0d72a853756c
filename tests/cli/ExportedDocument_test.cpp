// `puente importar` against the record of the document the tables were
// exported from: the same document goes through in silence, another one is
// warned about on standard error and in --json, and --estricto refuses it
// with nothing written; without a record nothing is said.
#include "CliTestSupport.h"

#include "run/DocumentRecord.h"

#include <QFileInfo>
#include <QJsonDocument>
#include <QJsonObject>

#include <functional>
#include <optional>

namespace puente {
namespace {

using test::Native;
using test::ReadFile;

const QString kConsequence =
    "El resultado puede llevar identificadores que ZELTA lea como otras materias, grupos o profesores.";

class ExportedDocumentTest : public CliTest {
protected:
    void SetUp() override {
        centro_ = docs_.filePath("centro.xml");
        // The copy, not kSmall itself, is what gets exported, so the record names a path inside
        // the documents folder that the cases can choose again.
        ASSERT_TRUE(QFile::copy(kSmall, centro_));
        // Another document with the same identifiers: the return run goes
        // through with it, and only the record tells it apart.
        QByteArray other = ReadFile(kSmall);
        // Only the school name differs, so the return run still works with otro.xml and just the
        // comparison with the record can tell the two apart.
        other.replace("IES Prueba", "IES Otro");
        otro_ = test::WriteFile(docs_.path(), "otro.xml", other);
        // An ASSERT here stops every case whose export failed, since all the cases rely on these
        // tables and on the record this run writes.
        ASSERT_EQ(RunTool({"exportar", centro_, "--htemp", htemp_.path(), "--quiet"}).status, kExitDone);
        // SOLUC.DBF is the input importar needs; without it importar stops with kExitNoInput
        // before any comparison, as NoCheckBeforeTheInputIsThere shows.
        ASSERT_TRUE(QFile::copy(QString(PUENTE_TEST_DATA) + "/return/soluc_dbase3.dbf", htemp_.filePath("SOLUC.DBF")));
    }
    // What is said of a chosen document other than the exported one.
    QString Difference(const QString& exported, const QString& chosen) const {
        // The time is read back from the record, not taken from a clock, so the expected text
        // names the record's own minute; this dereferences the record, so it is called only when a
        // record exists.
        const QDateTime time = ReadDocumentRecord(htemp_.path())->time;
        return QString(
                   "Las tablas de Horalis de la carpeta de trabajo se exportaron el %1 desde el documento '%2', "
                   "y el documento elegido, '%3', es otro.")
            .arg(time.toString("dd/MM/yyyy 'a las' HH:mm"), Native(exported), Native(chosen));
    }
    // importar writes "ResultadoHoralis" plus the chosen file's name into the documents folder:
    // for otro.xml, that is ResultadoHoralisotro.xml.
    QString Result(const QString& name) const { return docs_.filePath("ResultadoHoralis" + name); }
    QString LastLogEntry() const {
        const QString log = QString::fromUtf8(ReadFile(htemp_.filePath("puente.log")));
        // The log holds the entries of several runs (the setup's export and each importar here),
        // so only the text from the last "==== " on, the latest run's entry, is checked.
        return log.mid(log.lastIndexOf("==== "));
    }

    QString centro_, otro_;
};

enum class Found { None, Same, Other };

struct CheckCase {
    const char* name;
    // Runs with the working folder and the documents folder before the record is read, so it can
    // change or remove the record the case then expects.
    std::function<void(const QString& htemp, const QString& docs)> before;  // what happens first; may be empty
    const char* chosen;                                                     // in the documents folder
    bool strict;
    int status;
    Found found;  // what the comparison finds: no record, the same document, another one
};

// Lets gtest print a case by its name instead of dumping the struct's bytes.
void PrintTo(const CheckCase& c, std::ostream* os) { *os << c.name; }

class ImportarChecksTheDocument : public ExportedDocumentTest, public ::testing::WithParamInterface<CheckCase> {};

TEST_P(ImportarChecksTheDocument, AsTheRecordSays) {
    const CheckCase& c = GetParam();
    if (c.before) c.before(htemp_.path(), docs_.path());
    const QString chosen = docs_.filePath(c.chosen);
    const std::optional<DocumentRecord> record = ReadDocumentRecord(htemp_.path());
    // Checks that the setup and `before` left the record state the case claims, so a wrong
    // precondition fails here and not later as a mismatched message.
    ASSERT_EQ(record.has_value(), c.found != Found::None);
    QStringList args{"importar", chosen, "--htemp", htemp_.path()};
    if (c.strict) args << "--estricto";

    const Outcome text = RunTool(args);
    EXPECT_EQ(text.status, c.status) << text.err.toStdString();
    // The difference text is empty unless another document was found; when found is not None, the
    // assertion above has already shown a record exists.
    const QString difference = c.found == Found::Other ? Difference(record->document, chosen) : QString();
    if (c.status == kExitDone) {
        // Stderr must be exactly the warning, then the final line: "Aviso: ", the difference, a
        // space, kConsequence and a newline. With the same document, or with no record, only the
        // final line is printed.
        const QString warning = difference.isEmpty() ? QString() : "Aviso: " + difference + " " + kConsequence + "\n";
        EXPECT_EQ(text.err, warning + "Proceso finalizado\n");
        EXPECT_TRUE(QFileInfo::exists(Result(c.chosen)));
        EXPECT_TRUE(text.out.startsWith("Resultado: ")) << text.out.toStdString();
    } else {
        // Only another_document_strict reaches this branch: the error names the difference, ends
        // by saying nothing was written, and no result file may exist.
        EXPECT_EQ(text.err, "Error: " + difference + " No se ha escrito nada.\n");
        EXPECT_FALSE(QFileInfo::exists(Result(c.chosen)));
    }
    // The run log says what the comparison found.
    const QString logged = c.found == Found::None
                               ? QString("Documento exportado: sin registro")
                               : QString("Documento exportado: %1 (%2), %3")
                                     .arg(Native(record->document), record->time.toString("dd/MM/yyyy HH:mm:ss"),
                                          c.found == Found::Same ? "el mismo" : "otro documento");
    EXPECT_TRUE(LastLogEntry().contains("\n" + logged + "\n")) << LastLogEntry().toStdString();
    EXPECT_TRUE(LastLogEntry().contains(c.status == kExitDone ? "\nResultado: finalizado\n" : "\nResultado: error\n"));
    // Removing the first run's result lets the --json run below write its result afresh.
    QFile::remove(Result(c.chosen));

    args << "--json";
    const Outcome json = RunTool(args);
    EXPECT_EQ(json.status, c.status);
    const QJsonObject o = QJsonDocument::fromJson(json.out.toUtf8()).object();
    EXPECT_EQ(o["resultado"].toString(), c.status == kExitDone ? "hecho" : "error");
    if (c.status != kExitDone) {
        EXPECT_EQ(o["tipo_error"].toString(), "not_exported_document");
    }
    const QJsonValue coincide = o["coincide"], exported = o["documento_exportado"];
    // Without a record both fields are present but null; a missing key would read as undefined,
    // not null, and that is what NoCheckBeforeTheInputIsThere expects instead.
    if (c.found == Found::None) {
        EXPECT_TRUE(coincide.isNull()) << json.out.toStdString();
        EXPECT_TRUE(exported.isNull()) << json.out.toStdString();
        return;
    }
    ASSERT_TRUE(coincide.isBool()) << json.out.toStdString();
    EXPECT_EQ(coincide.toBool(), c.found == Found::Same);
    // The fields of documento_exportado mirror the record: path, size, SHA-256 and the time in ISO
    // form.
    EXPECT_EQ(exported["documento"].toString(), Native(record->document));
    EXPECT_EQ(exported["tamano"].toInteger(), record->size);
    EXPECT_EQ(exported["sha256"].toString(), QString::fromLatin1(record->sha256));
    EXPECT_EQ(QDateTime::fromString(exported["fecha"].toString(), Qt::ISODate), record->time);
}

// Another forward run, then the restore of the backup it made: the tables,
// and the record, are those of centro.xml again.
void ExportOtherThenRestore(const QString& htemp, const QString& docs) {
    // Exporting otro.xml overwrites the tables and the record; restaurar brings back the ones from
    // centro.xml, so centro.xml must then be found the same and otro.xml another.
    ASSERT_EQ(RunTool({"exportar", docs + "/otro.xml", "--htemp", htemp, "--quiet"}).status, kExitDone);
    ASSERT_EQ(RunTool({"restaurar", "--htemp", htemp, "--quiet"}).status, kExitDone);
}

// Tables exported by another program, or by an earlier version.
void RemoveRecord(const QString& htemp, const QString&) {
    // With the record gone, importar goes on even with --estricto and reports no record at all.
    ASSERT_TRUE(QFile::remove(htemp + "/puente-documento.json"));
}

void CopyCentro(const QString&, const QString& docs) {
    // A copy with the same bytes under another name must be found the same, even with --estricto,
    // so the match does not rest on the path.
    ASSERT_TRUE(QFile::copy(docs + "/centro.xml", docs + "/copia de centro.xml"));
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ImportarChecksTheDocument,
    ::testing::Values(CheckCase{"the_same_document", {}, "centro.xml", false, kExitDone, Found::Same},
                      CheckCase{"the_same_document_strict", {}, "centro.xml", true, kExitDone, Found::Same},
                      CheckCase{"the_same_bytes_renamed", CopyCentro, "copia de centro.xml", true, kExitDone,
                                Found::Same},
                      CheckCase{"another_document_warned", {}, "otro.xml", false, kExitDone, Found::Other},
                      CheckCase{"another_document_strict", {}, "otro.xml", true, kExitError, Found::Other},
                      CheckCase{"no_record", RemoveRecord, "otro.xml", true, kExitDone, Found::None},
                      CheckCase{"after_a_restore_the_restored_document", ExportOtherThenRestore, "centro.xml", true,
                                kExitDone, Found::Same},
                      CheckCase{"after_a_restore_another_document", ExportOtherThenRestore, "otro.xml", false,
                                kExitDone, Found::Other}),
    [](const auto& info) { return std::string(info.param.name); });

// The input is checked before the document: with SOLUC.DBF gone, even a strict run on another
// document ends as sin_entrada, and neither comparison field nor any warning appears.
TEST_F(ExportedDocumentTest, NoCheckBeforeTheInputIsThere) {
    QFile::remove(htemp_.filePath("SOLUC.DBF"));
    const Outcome r = RunTool({"importar", otro_, "--htemp", htemp_.path(), "--json", "--estricto"});
    EXPECT_EQ(r.status, kExitNoInput);
    const QJsonObject o = QJsonDocument::fromJson(r.out.toUtf8()).object();
    EXPECT_EQ(o["resultado"].toString(), "sin_entrada");
    EXPECT_FALSE(o.contains("coincide"));
    EXPECT_FALSE(o.contains("documento_exportado"));
    EXPECT_FALSE(r.err.contains("Aviso")) << r.err.toStdString();
}

TEST_F(ExportedDocumentTest, EstrictoOnlyWithImportar) {
    // Every command other than importar refuses --estricto as a usage error, whatever its other
    // arguments.
    for (const QStringList& args : {QStringList{"exportar", centro_, "--estricto"}, QStringList{"copias", "--estricto"},
                                    QStringList{"restaurar", "--estricto"}}) {
        const Outcome r = RunTool(args + QStringList{"--htemp", htemp_.path()});
        EXPECT_EQ(r.status, kExitUsage) << args.join(' ').toStdString();
        EXPECT_TRUE(r.err.startsWith("--estricto solo vale con importar.\n")) << r.err.toStdString();
    }
    EXPECT_TRUE(RunTool({"--help"}).out.contains("--estricto"));
}

}  // namespace
}  // namespace puente
